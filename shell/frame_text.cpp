// The words around the device screen: the window's title, the collection, the problem and its
// task, the author's comment on the position reached, and the progress. Composed into fixed
// arrays after every message that may change them, so playing allocates nothing.
#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <string_view>

#include "board/go_board.h"
#include "problems/collection.h"
#include "shell/interface_strings.h"
#include "shell/progress.h"
#include "shell/shell.h"

namespace shell {

namespace {

// Ends out[0..N) at a whole UTF-8 character where it was filled to the last byte: a cut inside a
// character takes the character's first bytes away too.
template <std::size_t N>
void endAtWholeCharacter(char (&out)[N]) {
  std::size_t end = std::strlen(out);
  if (end != N - 1) return;
  while (end > 0 && (static_cast<unsigned char>(out[end - 1]) & 0xc0) == 0x80) --end;
  if (end > 0 && (static_cast<unsigned char>(out[end - 1]) & 0x80) != 0) --end;
  out[end] = '\0';
}

// Appends printf-style text to out[0..capacity), cut at a whole UTF-8 character.
template <std::size_t N>
void add(char (&out)[N], const char* format, ...) {
  const std::size_t used = std::strlen(out);
  va_list arguments;
  va_start(arguments, format);
  std::vsnprintf(out + used, N - used, format, arguments);
  va_end(arguments);
  endAtWholeCharacter(out);
}

// The same for plain text (up to a zero byte, as printf's "%s" takes it), without printf: this
// runs after every message, and the browser runs printf slowly until it has compiled it twice.
template <std::size_t N>
void addText(char (&out)[N], std::string_view text) {
  text = text.substr(0, text.find('\0'));
  const std::size_t used = std::strlen(out);
  const std::size_t length = std::min(text.size(), N - 1 - used);
  if (length > 0) std::memcpy(out + used, text.data(), length);  // data() may be null
  out[used + length] = '\0';
  endAtWholeCharacter(out);
}

// The interface's window title in UTF-8.
template <std::size_t N>
void addWindowTitle(char (&out)[N]) {
  for (const char16_t* c = strings.windowTitle; *c != 0; ++c) {
    const unsigned u = *c;
    char bytes[3];
    std::size_t length = 1;
    if (u < 0x80) {
      bytes[0] = static_cast<char>(u);
    } else if (u < 0x800) {
      bytes[0] = static_cast<char>(0xc0 | (u >> 6));
      bytes[1] = static_cast<char>(0x80 | (u & 0x3f));
      length = 2;
    } else {
      bytes[0] = static_cast<char>(0xe0 | (u >> 12));
      bytes[1] = static_cast<char>(0x80 | ((u >> 6) & 0x3f));
      bytes[2] = static_cast<char>(0x80 | (u & 0x3f));
      length = 3;
    }
    addText(out, std::string_view(bytes, length));
  }
}

// The task in the interface's language.
std::string_view taskText(std::string_view task) {
  if (useChinese == 0) return task;
  if (task == "Black to live") return "黑先活";
  if (task == "Black to kill") return "黑先杀";
  if (task == "Black to play: ko") return "黑先劫";
  if (task == "Black to play") return "黑先";
  return task;
}

// The comment of the position reached: the node's own, else the move before it (a wrong move's
// comment often stands on the move, its refutation on the reply).
std::string_view commentReached(int n) {
  const int node = goBoard.currentNode;
  std::string_view text = collection::comment(n, node);
  if (!text.empty() || node <= 0) return text;
  const int depth = goBoard.nodeDepth[node];
  for (int k = node - 1; k >= 0; --k)
    if (goBoard.nodeDepth[k] < depth) return collection::comment(n, k);
  return text;
}

bool frameTextHeld = false;

}  // namespace

void holdFrameText(bool held) {
  frameTextHeld = held;
  if (!held && state.mainWindow != nullptr) updateFrameText();
}

void updateFrameText() {
  if (frameTextHeld) return;
  platform::FrameText t{};
  const int n = goBoard.problemNumber;
  const int count = goBoard.problemCount;
  const bool chinese = useChinese != 0;
  const std::string_view task = taskText(collection::task(n));

  addWindowTitle(t.title);
  if (goBoard.problemLoaded != 0) {
    add(t.title, " — %d/%d", n, count);
    if (!task.empty()) {
      addText(t.title, " · ");
      addText(t.title, task);
    }
  }
  if (collection::builtIn())
    addText(t.collection, chinese ? "内置题目" : "Built-in problems");
  else
    addText(t.collection, collection::name());
  if (goBoard.problemLoaded != 0) {
    add(t.problem, chinese ? "第 %d 题，共 %d 题" : "Problem %d of %d", n, count);
    const std::string_view title = collection::title(n);
    if (!title.empty()) {
      addText(t.problem, chinese ? "：" : ": ");
      addText(t.problem, title);
    }
    addText(t.task, task);
    addText(t.comment, commentReached(n));
    addText(t.state, progress::resultText(progress::result(n)));
  }
  const int solved = progress::solvedCount();
  if (solved == count && count > 0)
    add(t.progress, chinese ? "全部 %d 题已解出" : "All %d problems solved", count);
  else
    add(t.progress, chinese ? "已解出 %d / %d" : "%d of %d solved", solved, count);
  platform::setFrameText(t);
}

}  // namespace shell
