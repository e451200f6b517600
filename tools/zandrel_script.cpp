// zandrel-script: runs the real program code on the headless host, driven by a script of commands
// (one a line) from a file or standard input. After each command the message loop runs until idle.
#include <sys/stat.h>

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <fstream>
#include <iostream>
#include <memory>
#include <new>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "board/go_board.h"
#include "platform/core/system.h"
#include "platform/headless/headless.h"
#include "platform/platform.h"
#include "problems/collection_files.h"
#include "problems/library_books.h"
#include "resources/ids.h"
#include "resources/settings_key.h"
#include "shell/interface_strings.h"
#include "shell/progress.h"
#include "shell/shell.h"
#include "tools/common/program_info.h"
#include "tools/play_session.h"
#include "view/status_banner.h"

namespace {

// Carries a failed line's exit status and text up to main, which prints them with the script name
// and line number and returns the status.
struct ScriptError {
  int status;
  std::string message;
};

// Status 2 marks a bad script line, such as wrong usage or a value out of range. Callers reporting
// a failure of the run itself, from the session, the settings or the host, pass 1.
[[noreturn]] void fail(const std::string& message, int status = 2) {
  throw ScriptError{status, message};
}

// The program run by the script, and what the script has seen of it.
struct Script {
  // The settings and the language are the host's, as the script's own commands set them.
  play::Session session{play::Session::Start{std::nullopt, std::nullopt, true}};
  // Set by runCommand for every command after the four setup commands (screen, lang, saved,
  // collection). Once it is set, screen is refused.
  bool anythingDone = false;            // a command other than screen and lang ran
  // Filled by recordNotification and emptied by each dump.
  std::vector<unsigned> notifications;  // handled since the last dump
  // Set before the session begins, so a start-up that fails is never tried again, and lang, saved
  // and collection are refused from then on.
  bool started = false;
  // False before start, so the main loop keeps reading setup lines. Once it turns true, main stops
  // reading and returns the session's exit code.
  bool ended() const { return started && !session.running(); }
};

// Keeps only message ids from notifyMoveAccepted to notifyProblemOpened, in the order they arrive,
// and returns true for every message.
bool recordNotification(void* context, const platform::Message& message) {
  if (message.id >= notifyMoveAccepted && message.id <= notifyProblemOpened)
    static_cast<Script*>(context)->notifications.push_back(message.id);
  return true;
}

// A box that opens with no answer given ("dialog") is closed with Escape, so "About" closes at
// once.
bool escapeBox(void*, play::Event& event) {
  // Installed by main with a null context, which is never read.
  event.kind = play::Kind::answer;
  event.keys = {platform::key::escape};
  return true;
}

// Runs the message loop until nothing is left to do, or the quit.
void runUntilIdle(Script& script) {
  // An empty text from run means the loop went idle. Any other text ends the script with status 1.
  const std::string failure = script.session.run();
  if (!failure.empty()) fail(failure, 1);
}

void ensureStarted(Script& script) {
  if (script.started) return;
  // Set before begin runs: see the started field.
  script.started = true;
  // A start-up that stops ends the script with its code.
  const std::string failure = script.session.begin();
  // A failure text while the session still runs is an error with status 1. When start-up stopped
  // the program, ended() turns true and main returns the session's code instead.
  if (failure.empty() || !script.session.running()) return;
  fail(failure, 1);
}

// Takes an optional leading '-' and then digits only, so "+5", " 5" and "5x" are refused. The
// 12-character cap keeps the value below 10^12, so the sum can't overflow long long; "-2147483648"
// has 11 characters and passes. A value with leading zeros past 12 characters is refused even when
// it would fit. On refusal, out is left as it was.
bool parseInt(const std::string& text, long long low, long long high, long long& out) {
  if (text.empty() || text.size() > 12) return false;
  std::size_t i = text[0] == '-' ? 1 : 0;
  // A lone "-" is refused here.
  if (i == text.size()) return false;
  long long value = 0;
  for (; i < text.size(); ++i) {
    if (text[i] < '0' || text[i] > '9') return false;
    value = value * 10 + (text[i] - '0');
  }
  if (text[0] == '-') value = -value;
  if (value < low || value > high) return false;
  out = value;
  return true;
}

// The length of the well-formed UTF-8 sequence at text[at], or 0 when none starts there.
std::size_t utf8Length(std::string_view text, std::size_t at) {
  // Reads past the end as 0, which is no continuation byte, so a sequence cut short at the end of
  // the text gives 0.
  const auto byte = [&](std::size_t i) {
    return i < text.size() ? static_cast<unsigned char>(text[i]) : 0u;
  };
  const unsigned c = byte(at);
  // Control characters also count as length 1; the callers escape those themselves.
  if (c < 0x80) return 1;
  const auto continuation = [&](std::size_t i, unsigned low = 0x80, unsigned high = 0xBF) {
    return byte(i) >= low && byte(i) <= high;
  };
  // 0xC0 and 0xC1 could only start overlong forms, so two-byte sequences start at 0xC2. For
  // example, C3 A9 gives 2.
  if (c >= 0xC2 && c <= 0xDF) return continuation(at + 1) ? 2 : 0;
  if (c >= 0xE0 && c <= 0xEF) {
    // No overlong forms, no surrogates.
    const unsigned low = c == 0xE0 ? 0xA0 : 0x80, high = c == 0xED ? 0x9F : 0xBF;
    return continuation(at + 1, low, high) && continuation(at + 2) ? 3 : 0;
  }
  if (c >= 0xF0 && c <= 0xF4) {
    // After 0xF0 the second byte must be at least 0x90 to rule out overlong forms. After 0xF4 it
    // must be at most 0x8F, which keeps the code point at or below U+10FFFF.
    const unsigned low = c == 0xF0 ? 0x90 : 0x80, high = c == 0xF4 ? 0x8F : 0xBF;
    return continuation(at + 1, low, high) && continuation(at + 2) && continuation(at + 3) ? 4 : 0;
  }
  // Bytes 0x80 to 0xC1 and 0xF5 to 0xFF never start a sequence.
  return 0;
}

void appendEscape(std::string& out, unsigned code) {
  char buffer[8];
  std::snprintf(buffer, sizeof buffer, "\\u%04x", code);
  out += buffer;
}

// A JSON string of UTF-8 text; a byte of no well-formed sequence becomes the character of its
// value (\u0080..\u00ff), so the output is always valid UTF-8.
std::string jsonString(std::string_view text) {
  std::string out = "\"";
  for (std::size_t i = 0; i < text.size();) {
    const unsigned char c = static_cast<unsigned char>(text[i]);
    const std::size_t length = utf8Length(text, i);
    // A quote or backslash is one byte, so it falls through to the single-byte step below.
    if (c == '"' || c == '\\') {
      out += '\\';
      out += static_cast<char>(c);
    } else if (c < 0x20 || c == 0x7F || length == 0) {
      appendEscape(out, c);
    } else {
      // A whole well-formed sequence is copied unchanged, and the index skips past all of its
      // bytes.
      out.append(text, i, length);
      i += length;
      continue;
    }
    i += 1;
  }
  return out + "\"";
}

// A JSON string of the game object's byte texts: each byte is the character of its value, so
// a byte of 0x80 and up is \u0080..\u00ff rather than part of a UTF-8 sequence.
std::string jsonBytes(std::string_view text) {
  std::string out = "\"";
  for (const char byte : text) {
    const unsigned char c = static_cast<unsigned char>(byte);
    if (c == '"' || c == '\\') {
      out += '\\';
      out += byte;
    } else if (c < 0x20 || c >= 0x7F) {
      appendEscape(out, c);
    } else {
      out += byte;
    }
  }
  return out + "\"";
}

// A zero-terminated text of a fixed array, never read past the array.
std::string_view cText(const char* text, std::size_t capacity) {
  // If no terminator lies within capacity, all capacity bytes are taken.
  return std::string_view(text, strnlen(text, capacity));
}

// A word or line of the script as a message quotes it: control characters and bytes of no
// UTF-8 sequence as \xNN, and cut after 80 characters with "...".
std::string quoted(std::string_view text) {
  // Counts characters, not bytes. A multibyte sequence counts as one, and an escaped byte counts
  // as one even though it writes four bytes.
  constexpr int longest = 80;
  std::string out;
  int characters = 0;
  for (std::size_t i = 0; i < text.size();) {
    // Checked before each character is added, so a text of exactly 80 characters gets no "...",
    // while one of 81 gives the first 80 followed by "...".
    if (characters == longest) return out + "...";
    const unsigned char c = static_cast<unsigned char>(text[i]);
    const std::size_t length = utf8Length(text, i);
    if (c < 0x20 || c == 0x7F || length == 0) {
      char buffer[8];
      std::snprintf(buffer, sizeof buffer, "\\x%02x", c);
      out += buffer;
      i += 1;
    } else {
      out.append(text, i, length);
      i += length;
    }
    ++characters;
  }
  return out;
}

std::string jsonPoint(const BoardPoint& p) {
  // Written as [column, row].
  std::string text = "[";
  text += std::to_string(p.column);
  text += ", ";
  text += std::to_string(p.row);
  text += ']';
  return text;
}

std::string utf8(const char16_t* text) {
  std::string out;
  // A null pointer yields an empty string.
  for (; text != nullptr && *text != 0; ++text) {
    char32_t c = *text;
    // Joins a high surrogate with a following low one; for example, D83D DE00 gives U+1F600 and
    // four bytes. At the end of the text, text[1] is the terminator, which fails the test. A
    // surrogate without a partner is encoded as three bytes on its own.
    if (c >= 0xD800 && c < 0xDC00 && text[1] >= 0xDC00 && text[1] < 0xE000)
      c = 0x10000 + ((c - 0xD800) << 10) + (*++text - 0xDC00);
    if (c < 0x80) {
      out += static_cast<char>(c);
    } else if (c < 0x800) {
      out += static_cast<char>(0xC0 | (c >> 6));
      out += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
      out += static_cast<char>(0xE0 | (c >> 12));
      out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
      out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
      out += static_cast<char>(0xF0 | (c >> 18));
      out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
      out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
      out += static_cast<char>(0x80 | (c & 0x3F));
    }
  }
  return out;
}

const char* cursorName(platform::Cursor cursor) {
  switch (cursor) {
    case platform::Cursor::hand:
      return "hand";
    case platform::Cursor::hourglass:
      return "hourglass";
    // Any cursor other than hand and hourglass is reported as arrow.
    default:
      return "arrow";
  }
}

// Each item is written with <<, and when quoted is true it then becomes a JSON string. Sounds are
// listed quoted; notifications and sleeps are listed as written.
template <typename T>
std::string jsonList(const std::vector<T>& items, bool quoted) {
  std::string out = "[";
  for (std::size_t i = 0; i < items.size(); ++i) {
    std::ostringstream item;
    item << items[i];
    out += (i > 0 ? ", " : "") + (quoted ? jsonString(item.str()) : item.str());
  }
  return out + "]";
}

const char16_t* softKeyCaption() {
  // States 1 and 2 choose their captions, and every other value shows the hint caption.
  switch (shell::state.softKeyState) {
    case 1:
      return shell::strings.nextVariationCaption;
    case 2:
      return shell::strings.nextProblemCaption;
    default:
      return shell::strings.hintCaption;
  }
}

const char* resultName(shell::progress::Result r) {
  static const char* const names[] = {"none", "tried", "solvedAfterHelp", "solvedFirstTry"};
  // Masking with 3 keeps the index inside the four names; for example, 5 gives index 1, "tried".
  return names[r & 3];
}

// Writes the program's state as one JSON object on one line of standard output, then empties the
// notification list.
void dump(Script& script) {
  const GoBoard& b = goBoard;
  platform::headless::Record record = platform::headless::takeRecord();
  std::ostringstream out;
  out << "{\"problemNumber\": " << b.problemNumber << ", \"problemCount\": " << b.problemCount
      << ", \"problemLoaded\": " << int{b.problemLoaded}
      << ", \"setupText\": " << jsonBytes(cText(b.setupText, sizeof b.setupText))
      << ", \"treeText\": " << jsonBytes(cText(b.treeText, sizeof b.treeText))
      << ", \"nodeCount\": " << b.nodeCount << ", \"sideToMove\": " << b.sideToMove
      << ", \"moveNumber\": " << b.moveNumber
      << ", \"history\": " << jsonBytes(cText(b.history, sizeof b.history))
      << ", \"lastMove\": " << jsonPoint(b.lastMove)
      << ", \"markedPoint\": " << jsonPoint(b.markedPoint)
      << ", \"columnsShown\": " << b.columnsShown << ", \"rowsShown\": " << b.rowsShown
      << ", \"cellSize\": " << b.cellSize << ", \"stoneRadius\": " << b.stoneRadius
      << ", \"currentNode\": " << b.currentNode << ", \"currentDepth\": " << b.currentDepth
      << ", \"solved\": " << int{b.solved} << ", \"failed\": " << int{b.failed}
      << ", \"variationPending\": " << int{b.variationPending}
      << ", \"offTree\": " << int{b.offTree} << ", \"branchNode\": " << b.branchNode
      << ", \"branchChild\": " << b.branchChild << ", \"freePlay\": " << b.freePlay
      << ", \"soundOn\": " << int{b.soundOn}
      << ", \"softKey\": " << jsonString(utf8(softKeyCaption()))
      << ", \"banner\": " << jsonString(utf8(banner::standingText()))
      << ", \"title\": " << jsonString(collection::title(b.problemNumber))
      << ", \"task\": " << jsonString(platform::frameText().task)
      << ", \"comment\": " << jsonString(platform::frameText().comment)
      << ", \"progress\": {\"solved\": " << shell::progress::solvedCount() << ", \"state\": \""
      << resultName(shell::progress::result(b.problemNumber))
      << "\", \"lastDay\": " << shell::progress::lastDay(b.problemNumber)
      << ", \"text\": " << jsonString(platform::frameText().progress) << "}"
      << ", \"windowTitle\": " << jsonString(platform::frameText().title) << ", \"cursor\": \""
      << cursorName(platform::headless::cursor()) << "\", \"board\": [";
  // Rows and columns are indexed from 1 up to the counts shown. Each row becomes one string, with
  // X for black, O for white and '.' for anything else.
  for (int row = 1; row <= b.rowsShown; ++row) {
    std::string line;
    for (int column = 1; column <= b.columnsShown; ++column) {
      const Colour c = GoBoard::cellColour(b.cells[column][row]);
      line += c == black ? 'X' : c == white ? 'O' : '.';
    }
    out << (row > 1 ? ", " : "") << jsonString(line);
  }
  out << "], \"sounds\": " << jsonList(record.sounds, true)
      << ", \"notifications\": " << jsonList(script.notifications, false)
      << ", \"sleeps\": " << jsonList(record.sleeps, false) << "}";
  script.notifications.clear();
  std::cout << out.str() << '\n';
}

// words is never empty, because main skips lines without words.
void runCommand(Script& script, const std::vector<std::string>& words) {
  const std::string& command = words[0];
  const std::size_t arguments = words.size() - 1;
  // Requires exactly n arguments; otherwise the usage text fails with status 2.
  auto expectArguments = [&](std::size_t n, const char* usage) {
    if (arguments != n) fail(std::string("usage: ") + usage);
  };

  if (command == "screen") {
    expectArguments(2, "screen WIDTH HEIGHT");
    if (script.anythingDone) fail("screen must come before anything else");
    long long w, h;
    if (!parseInt(words[1], platform::minScreenWidth, platform::maxScreenSide, w) ||
        !parseInt(words[2], platform::minScreenHeight, platform::maxScreenSide, h))
      fail("screen needs a width from " + std::to_string(platform::minScreenWidth) +
           " and a height from " + std::to_string(platform::minScreenHeight) + ", each up to " +
           std::to_string(platform::maxScreenSide));
    // Set first, because the rebuild below reads this size.
    platform::setScreenSize(static_cast<int>(w), static_cast<int>(h));
    // The game object read the screen when it was built: build it again for the new screen.
    std::destroy_at(&goBoard);
    std::construct_at(&goBoard);
    return;
  }
  // Does not set anythingDone, so screen may still follow.
  if (command == "lang") {
    expectArguments(1, "lang en|zh");
    if (script.started) fail("lang must come before the program starts");
    if (words[1] == "en")
      platform::headless::setLanguage(platform::languageEnglish);
    else if (words[1] == "zh")
      platform::headless::setLanguage(platform::languageChinese);
    else
      fail("lang must be en or zh");
    return;
  }

  if (command == "saved") {
    expectArguments(1, "saved N|none");
    if (script.started) fail("saved must come before the program starts");
    if (words[1] == "none") {
      // "none" clears the settings rather than writing a number.
      platform::headless::clearSettings();
      return;
    }
    long long value;
    // The bound is the largest uint32 value, so the cast below keeps the number unchanged.
    if (!parseInt(words[1], 0, 4294967295LL, value))
      fail("saved needs a whole number from 0 to 4294967295, or none");
    platform::Key key = nullptr;
    // The number of the collection opened before, if any, as the program reads it.
    if (!platform::createKey(collection::settingsKey(), key) ||
        !platform::setValue(key, settings::problemNumberValue, static_cast<std::uint32_t>(value)) ||
        !platform::closeKey(key))
      fail("the settings could not be written", 1);
    return;
  }

  // Takes one or more paths, each a separate word, since splitWords has no quoting.
  if (command == "collection") {
    if (arguments == 0) fail("usage: collection PATH...");
    if (script.started) fail("collection must come before the program starts");
    collection::Records records;
    // Book names as the program takes them, so scripts reach the library as the player does.
    if (!collection::openAndTell(collection::resolveBookNames({words.begin() + 1, words.end()}),
                                 records))
      fail("no problem could be opened", 1);
    collection::use(std::move(records));
    return;
  }

  // Set even when the line goes on to fail, but any failure ends the run anyway.
  script.anythingDone = true;
  if (command == "drop") {
    if (arguments == 0) fail("usage: drop PATH...");
    ensureStarted(script);
    // Starts the program first, then queues the open request for the loop that runs after this
    // command.
    if (!platform::headless::requestOpen({words.begin() + 1, words.end()}))
      fail("the input queue is full", 1);
  } else if (command == "start") {
    expectArguments(0, "start");
    if (script.started) fail("the program has started already");
    ensureStarted(script);
  } else if (command == "command") {
    expectArguments(1, "command ID");
    long long id;
    if (!parseInt(words[1], 0, 65535, id)) fail("command needs an id from 0 to 65535");
    ensureStarted(script);
    // Only posted here; main's runUntilIdle after runCommand delivers it.
    platform::postMessage(shell::state.mainWindow, platform::msg::command,
                          static_cast<platform::WParam>(id), 0);
  } else if (command == "softkey") {
    expectArguments(0, "softkey");
    ensureStarted(script);
    platform::postMessage(shell::state.mainWindow, platform::msg::command, ids::command::softKey,
                          0);
  } else if (command == "dialog") {
    expectArguments(1, "dialog TEXT|cancel");
    std::vector<int> keys;
    if (words[1] == "cancel") {
      keys.push_back(platform::key::escape);
    } else {
      for (char c : words[1]) keys.push_back(static_cast<unsigned char>(c));
      keys.push_back(platform::key::enter);
    }
    script.session.answerNextBox(keys);
  } else if (command == "quit") {
    expectArguments(0, "quit");
    ensureStarted(script);
    // Once the loop handles the quit, the session stops, ended() turns true, and main reads no
    // further lines.
    platform::postMessage(shell::state.mainWindow, platform::msg::command, ids::command::quit, 0);
  } else if (command == "paint") {
    expectArguments(0, "paint");
    ensureStarted(script);
    // The whole window is invalidated without erasing. Nothing is done while the game object has
    // no window.
    if (goBoard.mainWindow != nullptr) platform::invalidateRect(goBoard.mainWindow, nullptr, false);
  } else if (command == "png") {
    expectArguments(1, "png PATH");
    ensureStarted(script);
    // Runs the loop first so that pending paints reach the image before it is written.
    runUntilIdle(script);
    std::string error;
    if (!platform::headless::writePng(words[1], error)) {
      // The message names the path as the script gave it: quote it as any script text.
      const std::size_t at = error.find(words[1]);
      // Only the first occurrence of the path in the message is replaced.
      if (at != std::string::npos) error.replace(at, words[1].size(), quoted(words[1]));
      fail(error, 1);
    }
  } else if (command == "problem") {
    expectArguments(1, "problem RECORD");
    ensureStarted(script);
    if (!goBoard.openRecord(words[1].c_str()))
      fail("problem needs a record text of fewer than 8192 characters from \"0\" to \"o\"");
  } else if (command == "play") {
    expectArguments(2, "play COLUMN ROW");
    long long column, row;
    // Any integers: the rules refuse what is off the board.
    if (!parseInt(words[1], INT_MIN, INT_MAX, column) || !parseInt(words[2], INT_MIN, INT_MAX, row))
      fail("play needs a column and a row, each a whole number that fits in 32 bits");
    if (!goBoard.playMove(static_cast<int>(column), static_cast<int>(row), true))
      std::cout << "refused\n";
  } else if (command == "tap" || command == "move" || command == "secondary") {
    expectArguments(2, (command + " X Y").c_str());
    long long x, y;
    // The ±100000 bound keeps y plus the top bar's height within int.
    if (!parseInt(words[1], -100000, 100000, x) || !parseInt(words[2], -100000, 100000, y))
      fail(command + " needs client pixel coordinates, two whole numbers");
    ensureStarted(script);
    using platform::host::EventKind;
    // The script counts y from below the top bar, so the bar's height is added to reach the host's
    // coordinates.
    const int dx = static_cast<int>(x), dy = static_cast<int>(y) + platform::topBarHeight;
    if (command == "tap") {
      // A tap is a stylus down followed by a stylus up at the same point.
      platform::headless::pushEvent({EventKind::stylusDown, dx, dy, 0});
      platform::headless::pushEvent({EventKind::stylusUp, dx, dy, 0});
    } else {
      platform::headless::pushEvent(
          {command == "move" ? EventKind::stylusMove : EventKind::secondaryUp, dx, dy, 0});
    }
  } else if (command == "key") {
    if (arguments > 1) fail("usage: key [CODE]");
    // With no argument, the code is 13.
    long long code = 13;
    if (arguments == 1 && !parseInt(words[1], 0, INT_MAX, code))
      fail("key needs a key code, a whole number from 0");
    ensureStarted(script);
    platform::headless::pushEvent({platform::host::EventKind::key, 0, 0, static_cast<int>(code)});
  } else if (command == "dump") {
    expectArguments(0, "dump");
    // Runs the loop first, so the dump shows the effect of everything posted so far.
    runUntilIdle(script);
    dump(script);
  } else {
    // Quoting shows odd bytes as \xNN and cuts a long word.
    fail("unknown command \"" + quoted(command) + "\"");
  }
}

// The longest line taken: far beyond any command, and a bound on what one line can cost.
constexpr std::size_t longestLine = std::size_t{64} << 10;

// end means the input finished with nothing read; a last line without "\n" still comes back as
// line.
enum class LineRead { line, end, tooLong };

// The next line without its "\n", read a character at a time so that a long line is refused
// before it is held, and a driver's line is taken as soon as it arrives.
LineRead readLine(std::istream& in, std::string& line) {
  line.clear();
  std::streambuf& buffer = *in.rdbuf();
  for (;;) {
    // Reads from the stream buffer directly, so nothing waits for more input than one character.
    const int c = buffer.sbumpc();
    if (c == std::char_traits<char>::eof()) {
      return line.empty() ? LineRead::end : LineRead::line;
    }
    if (c == '\n') return LineRead::line;
    // Tested before a character is added, so a line of exactly 65536 characters followed by "\n"
    // is taken, and only a 65537th character makes it too long. The rest of a long line stays
    // unread, but main fails at once.
    if (line.size() == longestLine) return LineRead::tooLong;
    line += static_cast<char>(c);
  }
}

std::vector<std::string> splitWords(const std::string& line) {
  std::istringstream in(line);
  std::vector<std::string> words;
  // Splits on any run of whitespace, with no quoting; the >> extraction never yields an empty
  // word.
  for (std::string word; in >> word;) words.push_back(word);
  return words;
}

const char* const help =
    "usage: zandrel-script [FILE]\n"
    "Runs the trainer without a window, one command a line from FILE or standard input:\n"
    "screen W H, lang en|zh, saved N|none, start, problem RECORD, play C R, tap X Y, move X Y,\n"
    "secondary X Y, key [CODE], command ID, softkey, dialog TEXT|cancel, paint, png PATH, dump,\n"
    "quit. A bad line ends the run with its line number and status 2.\n"
    "\n"
    "  --help     show this help and exit\n"
    "  --version  show the version and exit\n"
    "\n"
    "The commands are described in zandrel-script(1).\n";

}  // namespace

int main(int argc, char** argv) {
  // A value of 0 or more means a standard option such as --help was answered, and that value is
  // the exit status.
  const int answered = program_info::answerStandardOption(argc, argv, "zandrel-script", help);
  if (answered >= 0) return answered;
  // Both are set before any command runs, since collection and drop open books through them.
  shell::setCollectionOpener(collection::openAndTell);
  collection::setBuiltInWords(collection::builtInWords());
  if (argc > 2) {
    std::fprintf(stderr, "usage: zandrel-script [FILE]\n");
    return 2;
  }
  std::ifstream file;
  std::string name = "<stdin>";
  if (argc == 2) {
    name = argv[1];
    struct stat info {};
    // A folder gets its own message before the open is tried.
    if (stat(name.c_str(), &info) == 0 && S_ISDIR(info.st_mode)) {
      std::fprintf(stderr, "zandrel-script: %s: cannot read: it is a folder\n", name.c_str());
      return 2;
    }
    // Binary mode keeps a "\r" at the line end, which the loop strips, so CRLF scripts work.
    file.open(name, std::ios::binary);
    if (!file) {
      std::fprintf(stderr, "zandrel-script: cannot open %s: %s\n", name.c_str(),
                   std::strerror(errno));
      return 2;
    }
  }
  std::istream& in = argc == 2 ? static_cast<std::istream&>(file) : std::cin;

  Script script;
  // Both are installed before the first command, so the start-up itself is observed and any box it
  // opens is answered.
  script.session.setObserver(recordNotification, &script);
  script.session.setAnswerSource(escapeBox, nullptr);
  std::string line;
  int lineNumber = 0;
  try {
    // Stops reading once the program has ended, for example after quit, leaving any later lines
    // unread.
    while (!script.ended()) {
      const LineRead read = readLine(in, line);
      if (read == LineRead::end) break;
      // Counted before the length check, so a line that is too long is reported under its own
      // number.
      ++lineNumber;
      if (read == LineRead::tooLong)
        fail("line too long: at most " + std::to_string(longestLine) + " characters");
      if (!line.empty() && line.back() == '\r') line.pop_back();
      std::vector<std::string> words = splitWords(line);
      // Only a first word that begins with '#' makes a comment line; a '#' later on the line is an
      // ordinary word.
      if (words.empty() || words[0][0] == '#') continue;
      runCommand(script, words);
      runUntilIdle(script);
      // Flushed after every command, so a driver reading standard output sees each result as soon
      // as its command runs.
      std::cout.flush();
    }
  } catch (const ScriptError& error) {
    std::cout.flush();
    std::fprintf(stderr, "zandrel-script: %s:%d: %s\n", name.c_str(), lineNumber,
                 error.message.c_str());
    return error.status;
  } catch (const std::exception& failure) {
    std::cout.flush();
    // A std::bad_alloc is reported as "out of memory"; any other exception shows its what() text.
    // Both give status 1.
    const bool memory = dynamic_cast<const std::bad_alloc*>(&failure) != nullptr;
    std::fprintf(stderr, "zandrel-script: %s:%d: %s\n", name.c_str(), lineNumber,
                 memory ? "out of memory" : failure.what());
    return 1;
  }
  // If the script runs out of lines while the program is still running, the status is 0.
  return script.ended() ? script.session.exitCode() : 0;
}
