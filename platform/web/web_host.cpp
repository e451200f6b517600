// The browser host: the C++ half. The page's side (canvas, pointer and keys, Web Audio,
// localStorage, Web Locks) is web_host.js; these functions are its imports.
#include "platform/web/web.h"

#include <emscripten.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "platform/core/framebuffer.h"
#include "platform/host.h"

extern "C" {
bool zandrel_web_start(int width, int height);
bool zandrel_web_poll_event(int* fields);
// Returns when an event is queued; the page runs meanwhile (ASYNCIFY).
void zandrel_web_wait_event();
// Returns once the page has shown the screen presented so far (ASYNCIFY).
void zandrel_web_first_frame();
// `pixels`: the whole screen as the canvas's RGBA bytes, of which the rectangle changed.
void zandrel_web_present(const std::uint32_t* pixels, int width, int height, int left, int top,
                         int right, int bottom);
void zandrel_web_sleeping(int milliseconds);
void zandrel_web_awake();
void zandrel_web_set_cursor(int cursor, bool visible);
bool zandrel_web_play_wave(int clipId, const unsigned char* data, std::size_t size);
void zandrel_web_beep(unsigned kind);
int zandrel_web_language();
int zandrel_web_load_settings(char* buffer, int capacity);
bool zandrel_web_save_settings(const char* text, int length);
// Returns an InstanceClaim; waits for the Web Locks answer (ASYNCIFY).
int zandrel_web_claim_instance(const char16_t* name);
void zandrel_web_release_instance();
// Waits for the Web Locks answer (ASYNCIFY).
bool zandrel_web_instance_held_elsewhere(const char16_t* name);
void zandrel_web_program_ended(int code);
// Returns when the page has written the collection it opens at start, if any, into the file
// system and handed its paths over (ASYNCIFY).
void zandrel_web_start_collection();
void zandrel_web_collection_opened(int opened, int skipped, const char* messages);
// left < 0: no entry has the focus.
void zandrel_web_entry_focus(int left, int top, int right, int bottom, const char16_t* text,
                             bool digitsOnly);
void zandrel_web_screen_changed(bool kept);
void zandrel_web_show_words(const char* title, const char* collection, const char* problem,
                            const char* task, const char* comment, const char* progress,
                            const char* state);
}

namespace platform::web {
// The paths of the files the page handed over to be opened, taken at EventKind::open.
std::vector<std::string> pathsToOpen;
// Those files' bytes, by path: the program has no file system of its own (the runtime's would be
// set up at every start, for the few visits that open a collection).
std::vector<std::pair<std::string, std::string>> givenFiles;
// What waits for the first screen (afterFirstScreen); done once the first wait has shown it.
void (*firstScreenWork)() = nullptr;
bool firstScreenShown = false;
}  // namespace platform::web

// Called by the page for each file it hands over, before zandrel_web_open_files names them; the
// bytes are copied.
extern "C" EMSCRIPTEN_KEEPALIVE void zandrel_web_give_file(const char* path, const char* data,
                                                           int size) {
  platform::web::givenFiles.emplace_back(path, std::string(data, size > 0 ? size : 0));
}

// Called by the page when the files it handed over are no longer to be opened.
extern "C" EMSCRIPTEN_KEEPALIVE void zandrel_web_forget_files() {
  platform::web::givenFiles.clear();
  platform::web::givenFiles.shrink_to_fit();
}

// Called by the page after it handed files over (one path a line); it queues EventKind::open
// next. They replace paths not yet taken, whose files the page has taken back.
extern "C" EMSCRIPTEN_KEEPALIVE void zandrel_web_open_files(const char* paths) {
  std::vector<std::string>& taken = platform::web::pathsToOpen;
  taken.clear();
  for (const char* line = paths; *line != '\0';) {
    const char* end = line;
    while (*end != '\0' && *end != '\n') ++end;
    if (end != line) taken.emplace_back(line, end);
    line = *end == '\n' ? end + 1 : end;
  }
}

namespace platform::host {

// web_host.js sends these numbers for the event kinds and returns these for the claim.
static_assert(static_cast<int>(EventKind::stylusDown) == 1);
static_assert(static_cast<int>(EventKind::stylusMove) == 2);
static_assert(static_cast<int>(EventKind::stylusUp) == 3);
static_assert(static_cast<int>(EventKind::secondaryUp) == 4);
static_assert(static_cast<int>(EventKind::key) == 5);
static_assert(static_cast<int>(EventKind::activate) == 8);
static_assert(static_cast<int>(EventKind::open) == 9);
static_assert(static_cast<int>(EventKind::resize) == 10);
static_assert(static_cast<int>(InstanceClaim::claimed) == 0);
static_assert(static_cast<int>(InstanceClaim::heldByAnother) == 1);
static_assert(static_cast<int>(InstanceClaim::failed) == 2);

namespace {

bool anotherCopyAsked = false;
// What the canvas shows, as its RGBA bytes, each part converted when it is presented: the page
// draws from here (the framebuffer may already hold the next drawing, not yet presented).
std::unique_ptr<std::uint32_t[]> canvasPixels;
std::size_t canvasPixelCount = 0;

}  // namespace

bool start(int width, int height) {
  return zandrel_web_start(width, height);
}

bool pollEvent(InputEvent& event) {
  int fields[4];
  if (!zandrel_web_poll_event(fields)) return false;
  event = InputEvent{static_cast<EventKind>(fields[0]), fields[1], fields[2], fields[3]};
  return true;
}

bool waitEvent(InputEvent& event) {
  // Input can always come in a page, so the wait never gives up.
  while (!pollEvent(event)) {
    if (!web::firstScreenShown) {
      web::firstScreenShown = true;
      zandrel_web_first_frame();
      if (web::firstScreenWork != nullptr) std::exchange(web::firstScreenWork, nullptr)();
      continue;
    }
    zandrel_web_wait_event();
  }
  return true;
}

void present(const std::uint32_t* pixels, int width, int height, const Rect& changed) {
  const int left = changed.left < 0 ? 0 : changed.left;
  const int top = changed.top < 0 ? 0 : changed.top;
  const int right = changed.right > width ? width : changed.right;
  const int bottom = changed.bottom > height ? height : changed.bottom;
  if (right <= left || bottom <= top) return;
  const std::size_t size = static_cast<std::size_t>(width) * static_cast<std::size_t>(height);
  if (size != canvasPixelCount) {
    canvasPixels.reset(new std::uint32_t[size]);
    canvasPixelCount = size;
    // Opaque black, as the canvas starts: the page draws the bounds of the parts presented,
    // which may hold pixels never presented.
    core::fillWords(canvasPixels.get(), size, 0xff000000u);
  }
  // 0x00RRGGBB words become the canvas's R, G, B, A bytes: on little-endian memory that is
  // 0xAABBGGRR. Converted here rather than by the page's script, which runs it far slower; two
  // pixels at a time, as the browser runs this loop unoptimised at the first screens.
  constexpr std::uint64_t lowBytes = 0x000000ff000000ffu, greens = 0x0000ff000000ff00u,
                          alphas = 0xff000000ff000000u;
  for (int y = top; y < bottom; ++y) {
    const std::uint32_t* from = pixels + static_cast<std::size_t>(y) * width;
    std::uint32_t* to = canvasPixels.get() + static_cast<std::size_t>(y) * width;
    int x = left;
    for (; x + 1 < right; x += 2) {
      std::uint64_t p;
      std::memcpy(&p, from + x, sizeof p);
      p = alphas | (p & lowBytes) << 16 | (p & greens) | (p >> 16 & lowBytes);
      std::memcpy(to + x, &p, sizeof p);
    }
    if (x < right) {
      const std::uint32_t p = from[x];
      to[x] = 0xff000000u | (p & 0xffu) << 16 | (p & 0xff00u) | (p >> 16 & 0xffu);
    }
  }
  zandrel_web_present(canvasPixels.get(), width, height, left, top, right, bottom);
}

void sleep(int milliseconds) {
  // The canvas already holds what was drawn; the browser shows it while this yields.
  zandrel_web_sleeping(milliseconds);
  emscripten_sleep(static_cast<unsigned>(milliseconds));
  zandrel_web_awake();
}

std::uint32_t ticks() {
  return static_cast<std::uint32_t>(static_cast<std::uint64_t>(emscripten_get_now()));
}

void setCursor(Cursor cursor, bool visible) {
  zandrel_web_set_cursor(static_cast<int>(cursor), visible);
}

bool playWave(int clipId, const unsigned char* data, std::size_t size) {
  if (data == nullptr || size == 0) return false;
  return zandrel_web_play_wave(clipId, data, size);
}

void beep(unsigned kind) {
  zandrel_web_beep(kind);
}

int language() {
  return zandrel_web_language();
}

// A tab cannot be brought to the front from a page script.
void raiseWindow() {}

// A phone shows its keyboard only for an element of the page: the page lays a real input over
// the entry and passes what is typed there on as keys.
void entryFocus(const Rect* rect, const char16_t* text, bool digitsOnly) {
  if (rect == nullptr) {
    zandrel_web_entry_focus(-1, -1, -1, -1, u"", false);
    return;
  }
  zandrel_web_entry_focus(rect->left, rect->top, rect->right, rect->bottom,
                          text != nullptr ? text : u"", digitsOnly);
}

int loadSettings(char* buffer, int capacity) {
  return zandrel_web_load_settings(buffer, capacity);
}

bool saveSettings(const char* text, int length) {
  return length >= 0 && zandrel_web_save_settings(text, length);
}

InstanceClaim claimInstance(const char16_t* name) {
  return static_cast<InstanceClaim>(zandrel_web_claim_instance(name));
}

void releaseInstance() {
  zandrel_web_release_instance();
}

bool otherInstanceRunning(const char16_t* name) {
  return zandrel_web_instance_held_elsewhere(name);
}

// The other tab cannot be raised; the request is remembered so that this tab says why it stops.
bool raiseOtherInstance(const char16_t* name) {
  if (!otherInstanceRunning(name)) return false;
  anotherCopyAsked = true;
  return true;
}

bool openInOtherInstance(const char16_t* name, const std::vector<std::string>&) {
  return raiseOtherInstance(name);
}

// The page shows the words as its own text, around the canvas.
void showFrameText(const FrameText& t) {
  zandrel_web_show_words(t.title, t.collection, t.problem, t.task, t.comment, t.progress, t.state);
}

bool takeOpenPaths(std::vector<std::string>& paths) {
  paths = std::exchange(web::pathsToOpen, {});
  return !paths.empty();
}

}  // namespace platform::host

namespace platform::web {

bool anotherTabAsked() {
  return host::anotherCopyAsked;
}

void programEnded(int code) {
  zandrel_web_program_ended(code);
}

std::vector<std::string> startCollection() {
  zandrel_web_start_collection();
  std::vector<std::string> paths;
  host::takeOpenPaths(paths);
  return paths;
}

std::vector<std::pair<std::string, std::string>> takeGivenFiles() {
  return std::exchange(givenFiles, {});
}

void afterFirstScreen(void (*work)()) {
  firstScreenWork = work;
}

void screenChanged(bool kept) {
  zandrel_web_screen_changed(kept);
}

void collectionOpened(int opened, int skipped, const std::vector<std::string>& messages) {
  std::string text;
  for (const std::string& m : messages) {
    text += m;
    text += '\n';
  }
  zandrel_web_collection_opened(opened, skipped, text.c_str());
}

}  // namespace platform::web
