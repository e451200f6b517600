// The in-memory host for tests and tools.
#include "platform/headless/headless.h"

#include <png.h>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <utility>

#include "platform/core/framebuffer.h"
#include "platform/core/system.h"
#include "platform/posix/settings_file.h"

namespace platform::headless {
namespace {

// A queue in a fixed array: the newest `capacity` entries, with a count of the ones lost.
template <typename T, int capacity>
struct Ring {
  // Ring slots in use run from `first` (the oldest) through (first + count - 1) % capacity (the
  // newest). `dropped` counts entries overwritten since the last clear().
  T entries[capacity];
  int first = 0;
  int count = 0;
  int dropped = 0;

  bool empty() const { return count == 0; }
  bool full() const { return count == capacity; }
  // Appends the entry; when full, the oldest makes room.
  void push(const T& entry) {
    // Full case, with capacity 4, first 2 and count 4: first becomes 3 and count 3, so the new
    // entry lands at (3 + 3) % 4 = 2, the slot of the oldest entry just lost.
    if (full()) {
      first = (first + 1) % capacity;
      --count;
      ++dropped;
    }
    entries[(first + count) % capacity] = entry;
    ++count;
  }
  // Does not check for emptiness itself; every caller here tests empty() first.
  T pop() {
    const T entry = entries[first];
    first = (first + 1) % capacity;
    --count;
    return entry;
  }
  // Also zeroes `dropped`, so the losses that takeRecord reports cover only the span since the
  // previous take.
  void clear() { first = count = dropped = 0; }
};

// A clip played, or a beep of a kind.
struct Sound {
  // `beep` selects which of `clip` or `kind` carries meaning; takeRecord turns the entry into its
  // text form.
  bool beep;
  int clip;
  unsigned kind;
};

// What takeRecord() hands over, kept without allocating.
struct Recording {
  Ring<int, recordCapacity> sleeps;
  Ring<Sound, recordCapacity> sounds;
  Ring<Cursor, recordCapacity> cursors;
  int presents = 0;
};

// State shared by the headless controls and the platform::host functions below. pushEvent and
// requestOpen fill `events`; pollEvent and waitEvent drain it. A negative languageId means the
// language is read from the environment on first use. `clock` is the virtual time in milliseconds,
// advanced only by sleep(), and it wraps as a uint32.
Ring<host::InputEvent, eventCapacity> events;
int languageId = -1;
std::uint32_t clock = 0;
Recording record;
Rect presented{0, 0, 0, 0};
Cursor shownCursor = Cursor::arrow;
bool audioAvailable = true;
bool (*waitHook)() = nullptr;
std::function<void(int)> sleepHook;

struct FileCloser {
  void operator()(std::FILE* f) const {
    if (f != nullptr) std::fclose(f);
  }
};

}  // namespace

bool pushEvent(const host::InputEvent& event) {
  // Input is never lost silently: a full queue refuses the new event and says so.
  if (events.full()) return false;
  events.push(event);
  return true;
}

void setWaitHook(bool (*hook)()) {
  waitHook = hook;
}

void setLanguage(int id) {
  languageId = id;
}

// Each ring is popped oldest-first into a vector reserved to its count. Sounds become text: clip 7
// gives "7", beep kind 0 gives "beep", kind 0x30 gives "beep 48".
Record takeRecord() {
  Record taken;
  taken.sleeps.reserve(static_cast<std::size_t>(record.sleeps.count));
  while (!record.sleeps.empty()) taken.sleeps.push_back(record.sleeps.pop());
  taken.sounds.reserve(static_cast<std::size_t>(record.sounds.count));
  while (!record.sounds.empty()) {
    const Sound sound = record.sounds.pop();
    if (!sound.beep)
      taken.sounds.push_back(std::to_string(sound.clip));
    else if (sound.kind == 0)
      taken.sounds.push_back("beep");
    else
      taken.sounds.push_back("beep " + std::to_string(sound.kind));
  }
  taken.cursors.reserve(static_cast<std::size_t>(record.cursors.count));
  while (!record.cursors.empty()) taken.cursors.push_back(record.cursors.pop());
  taken.presents = record.presents;
  // Summed before the clears below, which zero the counts.
  taken.dropped = record.sleeps.dropped + record.sounds.dropped + record.cursors.dropped;
  record.sleeps.clear();
  record.sounds.clear();
  record.cursors.clear();
  record.presents = 0;
  return taken;
}

Rect lastPresented() {
  return presented;
}

Cursor cursor() {
  return shownCursor;
}

void setAudioAvailable(bool available) {
  audioAvailable = available;
}

void setSleepHook(std::function<void(int)> hook) {
  sleepHook = std::move(hook);
}

// `pixels` is row-major, width * height entries. Each 0x00RRGGBB value is split into three bytes,
// so 0x00336699 becomes 0x33, 0x66, 0x99. FileCloser closes the file on every return path.
bool writePngPixels(const std::string& path, const std::uint32_t* pixels, int width, int height,
                    std::string& error) {
  std::unique_ptr<std::FILE, FileCloser> file(std::fopen(path.c_str(), "wb"));
  if (!file) {
    error = "cannot write " + path;
    return false;
  }
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  // When png is null, info stays null, so one check covers both allocation failures;
  // png_destroy_write_struct is given the possibly null png.
  png_infop info = png != nullptr ? png_create_info_struct(png) : nullptr;
  if (info == nullptr) {
    png_destroy_write_struct(&png, nullptr);
    error = "out of memory writing " + path;
    return false;
  }
  std::vector<png_byte> row(static_cast<std::size_t>(width) * 3);
  // libpng longjmps back here on any write error. The row buffer is allocated before this point.
  if (setjmp(png_jmpbuf(png))) {
    png_destroy_write_struct(&png, &info);
    error = "cannot write " + path;
    return false;
  }
  png_init_io(png, file.get());
  png_set_IHDR(png, info, static_cast<png_uint_32>(width), static_cast<png_uint_32>(height), 8,
               PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
               PNG_FILTER_TYPE_DEFAULT);
  png_write_info(png, info);
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      std::uint32_t p = pixels[y * width + x];
      row[x * 3] = static_cast<png_byte>(p >> 16);
      row[x * 3 + 1] = static_cast<png_byte>(p >> 8);
      row[x * 3 + 2] = static_cast<png_byte>(p);
    }
    png_write_row(png, row.data());
  }
  png_write_end(png, nullptr);
  png_destroy_write_struct(&png, &info);
  // Checked because the encoded bytes may still sit in the stdio buffer, and a write failure would
  // surface only here.
  if (std::fflush(file.get()) != 0) {
    error = "cannot write " + path;
    return false;
  }
  return true;
}

bool writePng(const std::string& path, std::string& error) {
  // Fails until the framebuffer has been created.
  if (framebuffer::pixels() == nullptr) {
    error = "the screen has not been started";
    return false;
  }
  return writePngPixels(path, framebuffer::pixels(), framebuffer::width(), framebuffer::height(),
                        error);
}

bool readPng(const std::string& path, std::vector<std::uint32_t>& pixels, int& width, int& height,
             std::string& error) {
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_file(&image, path.c_str())) {
    error = "cannot read " + path + ": " + image.message;
    return false;
  }
  // The simplified API converts whatever the file holds into 3-byte RGB. A row stride of 0 passed
  // to png_image_finish_read means tightly packed rows, matching PNG_IMAGE_SIZE and the i * 3
  // indexing below.
  image.format = PNG_FORMAT_RGB;
  std::vector<png_byte> buffer(PNG_IMAGE_SIZE(image));
  if (!png_image_finish_read(&image, nullptr, buffer.data(), 0, nullptr)) {
    error = "cannot read " + path + ": " + image.message;
    png_image_free(&image);
    return false;
  }
  width = static_cast<int>(image.width);
  height = static_cast<int>(image.height);
  pixels.resize(static_cast<std::size_t>(width) * static_cast<std::size_t>(height));
  for (std::size_t i = 0; i < pixels.size(); ++i)
    pixels[i] = (std::uint32_t{buffer[i * 3]} << 16) | (std::uint32_t{buffer[i * 3 + 1]} << 8) |
                buffer[i * 3 + 2];
  return true;
}

}  // namespace platform::headless

namespace platform::host {

// No screen is opened, so start always succeeds; the pixels stay in the core framebuffer that
// writePng reads.
bool start(int, int) {
  return true;
}

// The hook runs only when the queue is empty, and its return value is ignored. A false result from
// pollEvent then means idle, with no input to come.
bool waitEvent(InputEvent& event) {
  if (headless::events.empty() && headless::waitHook != nullptr) headless::waitHook();
  return pollEvent(event);
}

bool pollEvent(InputEvent& event) {
  if (headless::events.empty()) return false;
  event = headless::events.pop();
  return true;
}

// Only the rectangle and a count are kept; the pixels are not read here.
void present(const std::uint32_t*, int, int, const Rect& changed) {
  headless::presented = changed;
  ++headless::record.presents;
}

// The hook runs before the clock moves, so ticks() inside it still gives the time before the
// pause: at 1000, sleep(250) shows 1000 to the hook and 1250 afterward.
void sleep(int milliseconds) {
  if (headless::sleepHook) headless::sleepHook(milliseconds);
  headless::clock += static_cast<std::uint32_t>(milliseconds);
  headless::record.sleeps.push(milliseconds);
}

std::uint32_t ticks() {
  return headless::clock;
}

// Visibility is ignored; every call is recorded, including repeats of the same shape.
void setCursor(Cursor cursor, bool) {
  headless::shownCursor = cursor;
  headless::record.cursors.push(cursor);
}

bool playWave(int clipId, const unsigned char* data, std::size_t size) {
  // A clip is recorded only when it would have started.
  if (!headless::audioAvailable || data == nullptr || size == 0) return false;
  headless::record.sounds.push(headless::Sound{false, clipId, 0});
  return true;
}

void beep(unsigned kind) {
  headless::record.sounds.push(headless::Sound{true, 0, kind});
}

int language() {
  // setLanguage(-1) makes the next call re-read the environment.
  if (headless::languageId < 0) headless::languageId = languageFromEnvironment();
  return headless::languageId;
}

void raiseWindow() {}

// Scripts type into the entry as keys.
void entryFocus(const Rect*, const char16_t*, bool) {}

}  // namespace platform::host

// The settings (in memory, or the file ZANDREL_REGISTRY names) and the simulated single instance.
namespace platform::headless {
namespace {

std::optional<std::string> heldSettings;
bool settingsSaveFails = false;
bool otherInstance = false;
bool claimed = false;
int raiseRequests = 0;
std::vector<std::vector<std::string>> openRequestsSent;
std::vector<std::string> pathsToOpen;

// The settings file ZANDREL_REGISTRY names, or null to keep the settings in memory.
const char* settingsFile() {
  // An empty value counts as unset.
  const char* path = std::getenv("ZANDREL_REGISTRY");
  return path != nullptr && path[0] != '\0' ? path : nullptr;
}

}  // namespace

void setSettingsText(const std::string& text) {
  heldSettings = text;
}

void clearSettings() {
  heldSettings.reset();
}

std::optional<std::string> settingsText() {
  return heldSettings;
}

void setSettingsSaveFails(bool fails) {
  settingsSaveFails = fails;
}

void setOtherInstance(bool running) {
  otherInstance = running;
}

bool instanceClaimed() {
  return claimed;
}

int takeRaiseRequests() {
  int taken = raiseRequests;
  raiseRequests = 0;
  return taken;
}

std::vector<std::vector<std::string>> takeOpenRequestsSent() {
  return std::exchange(openRequestsSent, {});
}

bool requestOpen(std::vector<std::string> paths) {
  // The paths are queued only if the event was, and they accumulate until takeOpenPaths. Two
  // requests before a take hand over both lists together, and the second open event then finds
  // none waiting.
  if (!pushEvent(host::InputEvent{host::EventKind::open, 0, 0, 0})) return false;
  pathsToOpen.insert(pathsToOpen.end(), paths.begin(), paths.end());
  return true;
}

}  // namespace platform::headless

namespace platform::host {

// A named file takes precedence over the held text. The text must fit with one byte to spare:
// capacity 10 takes at most 9 characters. It is copied without a terminator, and the length is
// returned.
int loadSettings(char* buffer, int capacity) {
  if (const char* path = headless::settingsFile())
    return posix::readSettingsFile(path, buffer, capacity);
  if (!headless::heldSettings) return -1;
  const std::string& text = *headless::heldSettings;
  if (capacity <= 0 || text.size() > static_cast<std::size_t>(capacity - 1)) return -2;
  text.copy(buffer, text.size());
  return static_cast<int>(text.size());
}

bool saveSettings(const char* text, int length) {
  // Checked before the file branch, so the simulated failure also covers a real file and leaves
  // the stored text untouched.
  if (headless::settingsSaveFails || length < 0) return false;
  if (const char* path = headless::settingsFile())
    return posix::writeSettingsFile(path, text, length);
  headless::heldSettings = std::string(text, static_cast<std::size_t>(length));
  return true;
}

InstanceClaim claimInstance(const char16_t*) {
  // Never returns InstanceClaim::failed.
  if (headless::otherInstance) return InstanceClaim::heldByAnother;
  headless::claimed = true;
  return InstanceClaim::claimed;
}

void releaseInstance() {
  headless::claimed = false;
}

bool otherInstanceRunning(const char16_t*) {
  // False once this copy holds the claim itself.
  return headless::otherInstance && !headless::claimed;
}

// Nothing is sent; each request only increments the count that takeRaiseRequests hands over.
bool raiseOtherInstance(const char16_t*) {
  if (!otherInstanceRunning(nullptr)) return false;
  ++headless::raiseRequests;
  return true;
}

bool openInOtherInstance(const char16_t*, const std::vector<std::string>& paths) {
  if (!otherInstanceRunning(nullptr)) return false;
  headless::openRequestsSent.push_back(paths);
  return true;
}

// The headless host has no frame: the words are read with platform::frameText().
void showFrameText(const FrameText&) {}

// The exchange leaves the pending list empty, so each batch of paths is handed out once.
bool takeOpenPaths(std::vector<std::string>& paths) {
  paths = std::exchange(headless::pathsToOpen, {});
  return !paths.empty();
}

}  // namespace platform::host
