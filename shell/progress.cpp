// Progress per problem: one 32-bit entry each, (day << 2) | result, kept in memory for the run and
// stored as one binary value under the run's settings key, so that a large collection costs one
// value rather than one a problem.
#include "shell/progress.h"

#include <ctime>
#include <vector>

#include "board/go_board.h"
#include "problems/collection.h"
#include "shell/interface_strings.h"

namespace shell::progress {

namespace {

constexpr char16_t valueName[] = u"Progress";
std::vector<std::uint32_t> entries;
bool changed = false;
int openProblem = 0;
bool helped = false;  // since the problem was opened: a takeback, a hint or a failure

std::uint32_t today() {
  const std::time_t now = std::time(nullptr);
  return now > 0 ? static_cast<std::uint32_t>(now / 86400) : 0;
}

std::uint32_t* entry(int n) {
  if (n < 1 || n > static_cast<int>(entries.size())) return nullptr;
  return &entries[static_cast<std::size_t>(n) - 1];
}

void record(Result r) {
  std::uint32_t* e = entry(openProblem);
  if (e == nullptr || goBoard.freePlay != 0) return;
  const auto best = static_cast<Result>(*e & 3u);
  const std::uint32_t updated = (today() << 2) | static_cast<std::uint32_t>(r > best ? r : best);
  if (updated != *e) {
    *e = updated;
    changed = true;
  }
}

}  // namespace

void load() {
  entries.assign(static_cast<std::size_t>(collection::size()), 0);
  changed = false;
  openProblem = 0;
  helped = false;
  std::vector<unsigned char> bytes;
  platform::Key key = nullptr;
  if (!platform::openKey(collection::settingsKey(), key)) return;
  if (platform::queryBinaryValue(key, valueName, bytes))
    for (std::size_t i = 0; i < entries.size() && 4 * i + 3 < bytes.size(); ++i)
      entries[i] = static_cast<std::uint32_t>(bytes[4 * i]) |
                   static_cast<std::uint32_t>(bytes[4 * i + 1]) << 8 |
                   static_cast<std::uint32_t>(bytes[4 * i + 2]) << 16 |
                   static_cast<std::uint32_t>(bytes[4 * i + 3]) << 24;
  platform::closeKey(key);
}

bool save() {
  if (!changed) return true;
  // Only up to the last problem attempted: the rest reads back as none.
  std::size_t used = entries.size();
  while (used > 0 && entries[used - 1] == 0) --used;
  std::vector<unsigned char> bytes(4 * used);
  for (std::size_t i = 0; i < used; ++i)
    for (int b = 0; b < 4; ++b)
      bytes[4 * i + static_cast<std::size_t>(b)] =
          static_cast<unsigned char>(entries[i] >> (8 * b));
  platform::Key key = nullptr;
  if (!platform::createKey(collection::settingsKey(), key)) return false;
  const bool set = platform::setBinaryValue(key, valueName, bytes);
  const bool stored = platform::closeKey(key) && set;
  if (stored) changed = false;
  return stored;
}

Result result(int n) {
  const std::uint32_t* e = entry(n);
  return e == nullptr ? none : static_cast<Result>(*e & 3u);
}

std::uint32_t lastDay(int n) {
  const std::uint32_t* e = entry(n);
  return e == nullptr ? 0 : *e >> 2;
}

int solvedCount() {
  int count = 0;
  for (std::uint32_t e : entries) count += (e & 3u) >= solvedAfterHelp;
  return count;
}

void problemOpened(int n) {
  // The same problem again (a replay, the next variation) is the same attempt; a problem tried
  // before without success can no longer be solved at the first try.
  if (n != openProblem) helped = result(n) == tried;
  openProblem = n;
}

void moveMade() {
  record(tried);
}

void helpTaken() {
  helped = true;
}

void failed() {
  helped = true;
  record(tried);
}

void solved() {
  record(helped ? solvedAfterHelp : solvedFirstTry);
}

int nextUnsolved(int n) {
  const int count = static_cast<int>(entries.size());
  for (int k = 1; k <= count; ++k) {
    const int m = (n - 1 + k) % count + 1;
    if (result(m) < solvedAfterHelp) return m;
  }
  return 0;
}

const char* resultText(Result r) {
  static const char* const english[] = {"Not tried yet", "Tried, not solved",
                                        "Solved after a takeback, a hint or a failed try",
                                        "Solved at the first try"};
  static const char* const chinese[] = {"尚未尝试", "已尝试，未解出", "悔棋、提示或失败后解出",
                                        "一次解出"};
  return (useChinese != 0 ? chinese : english)[r & 3];
}

}  // namespace shell::progress
