// The registry store over the headless host's settings text, and the single-instance claim over
// its simulated other copy.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include "platform/core/system.h"
#include "platform/headless/headless.h"
#include "platform/platform.h"
#include "platform/posix/settings_file.h"
#include "resources/settings_key.h"

using namespace platform;

namespace {

// These tests run the registry-style key calls against the headless host, where the settings are
// text held by the host or, when ZANDREL_REGISTRY names one, a file. They check the exact text
// written: a section header built from the key path, and lines like "name"=dword: followed by
// eight hex digits. readNumber and writeNumber replay the program's start and exit, opening or
// creating the key, reading or setting the value, then closing it. A further group calls the POSIX
// settings-file reader and writer directly, and the last group checks the single-instance claim
// and the raising of the other copy. The fixtures reset the environment variable and the stored
// text both before and after each test.
const char16_t* const path = settings::keyPath;
const char16_t* const name = settings::problemNumberValue;
const std::string header = settings::keySection;

// Every expected text is built from this header line, so a change to the key's header changes them
// all.
std::string withHeader(const std::string& lines) {
  return header + "\n" + lines;
}

class RegistryTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Unsetting the variable makes the host's own text the store, not a file; TearDown does the
    // same, so even a failed test leaves nothing behind for the next one.
    unsetenv("ZANDREL_REGISTRY");
    headless::clearSettings();
    headless::setSettingsSaveFails(false);
  }
  void TearDown() override {
    unsetenv("ZANDREL_REGISTRY");
    headless::clearSettings();
    headless::setSettingsSaveFails(false);
  }

  // What the program reads at start: none when the key or the value is missing.
  static std::optional<std::uint32_t> readNumber() {
    Key key = nullptr;
    // openKey fails when the key's section is absent, and then there is no key to close.
    if (!openKey(path, key)) return std::nullopt;
    std::uint32_t value = 0;
    bool found = queryValue(key, name, value);
    // The close is checked on both the found and the missing path, so each opened key is given
    // back.
    EXPECT_TRUE(closeKey(key));
    return found ? std::optional<std::uint32_t>(value) : std::nullopt;
  }

  // What the program does at exit; the result of closeKey.
  static bool writeNumber(std::uint32_t value) {
    Key key = nullptr;
    if (!createKey(path, key)) return false;
    // setValue is expected to succeed even when saving later fails; the save's outcome surfaces as
    // closeKey's result, which FailedSaveIsReportedAndChangesNothing relies on.
    EXPECT_TRUE(setValue(key, name, value));
    return closeKey(key);
  }
};

TEST_F(RegistryTest, FirstRunHasNoKey) {
  Key key = nullptr;
  // With nothing stored at all, and then with empty text, there is no section, so the key does not
  // open.
  EXPECT_FALSE(openKey(path, key));
  headless::setSettingsText("");
  EXPECT_FALSE(openKey(path, key));
  EXPECT_EQ(readNumber(), std::nullopt);
}

TEST_F(RegistryTest, WrittenNumberIsReadBackAndStoredAsText) {
  ASSERT_TRUE(writeNumber(7));
  // The value is written as eight lower-case hex digits, so 7 becomes 00000007.
  EXPECT_EQ(headless::settingsText(), withHeader("\"CurrentProblemNo\"=dword:00000007\n"));
  EXPECT_EQ(readNumber(), 7u);
  // A value with the top bit set and hex letters checks unsigned, lower-case formatting.
  ASSERT_TRUE(writeNumber(0xdeadbeef));
  EXPECT_EQ(headless::settingsText(), withHeader("\"CurrentProblemNo\"=dword:deadbeef\n"));
  EXPECT_EQ(readNumber(), 0xdeadbeefu);
}

TEST_F(RegistryTest, StoredTextsRead) {
  const std::optional<std::uint32_t> missing;
  // Each text replaces the whole store and is read through the start path; a missing result means
  // the value counts as absent. Exactly eight hex digits are accepted in either case, and names
  // and the section match ignoring case. The last line naming the value decides, and if that line
  // is malformed the value is absent rather than an earlier good one. A text with invalid or
  // overlong UTF-8, UTF-16 bytes or a NUL is unreadable as a whole.
  struct Case {
    const char* what;
    std::string text;
    std::optional<std::uint32_t> expected;
  } cases[] = {
      {"zero", withHeader("\"CurrentProblemNo\"=dword:00000000\n"), 0u},
      {"top bit set", withHeader("\"CurrentProblemNo\"=dword:80000000\n"), 0x80000000u},
      {"all ones", withHeader("\"CurrentProblemNo\"=dword:ffffffff\n"), 0xffffffffu},
      {"upper-case hex", withHeader("\"CurrentProblemNo\"=dword:0000002A\n"), 42u},
      {"no final line break", withHeader("\"CurrentProblemNo\"=dword:00000007"), 7u},
      {"CRLF", header + "\r\n\"CurrentProblemNo\"=dword:00000007\r\n", 7u},
      {"byte order mark", "\xef\xbb\xbf" + withHeader("\"CurrentProblemNo\"=dword:00000007\n"), 7u},
      {"blanks around", withHeader("  \"CurrentProblemNo\" = dword:00000007  \n"), 7u},
      {"names in other case",
       "[hkey_current_user\\SOFTWARE\\kelvaro\\zandrel]\n\"currentproblemno\"=dword:00000007\n",
       7u},
      {"last line decides",
       withHeader("\"CurrentProblemNo\"=dword:00000001\n\"CurrentProblemNo\"=dword:00000002\n"),
       2u},
      {"repeated section",
       withHeader("\"CurrentProblemNo\"=dword:00000001\n[Other]\n") + header +
           "\n\"Else\"=dword:00000003\n",
       1u},
      {"other lines around",
       "; kept\n" +
           withHeader("@=\"x\"\n\"Other\"=dword:00000003\ngarbage\n"
                      "\"CurrentProblemNo\"=dword:00000009\n") +
           "\n[Other]\n\"CurrentProblemNo\"=dword:00000004\n",
       9u},
      {"seven digits", withHeader("\"CurrentProblemNo\"=dword:0000007\n"), missing},
      {"nine digits", withHeader("\"CurrentProblemNo\"=dword:000000007\n"), missing},
      {"bad hex", withHeader("\"CurrentProblemNo\"=dword:0000000g\n"), missing},
      {"sign", withHeader("\"CurrentProblemNo\"=dword:-0000007\n"), missing},
      {"no data", withHeader("\"CurrentProblemNo\"=dword:\n"), missing},
      {"string value", withHeader("\"CurrentProblemNo\"=\"7\"\n"), missing},
      {"binary value", withHeader("\"CurrentProblemNo\"=hex:07,00,00,00\n"), missing},
      {"eight-byte value", withHeader("\"CurrentProblemNo\"=hex(b):07,00,00,00,00,00,00,00\n"),
       missing},
      {"no equals sign", withHeader("\"CurrentProblemNo\" dword:00000007\n"), missing},
      {"open quote", withHeader("\"CurrentProblemNo=dword:00000007\n"), missing},
      {"malformed last line",
       withHeader("\"CurrentProblemNo\"=dword:00000007\n\"CurrentProblemNo\"=dword:7\n"), missing},
      {"truncated value", withHeader("\"CurrentProblemNo\"=dword:000"), missing},
      {"truncated header", "[HKEY_CURRENT_USER\\Software\\Kel", missing},
      {"other section only", "[HKEY_CURRENT_USER\\Software\\Kelvaro]\n\"CurrentProblemNo\"=dword:7",
       missing},
      {"deleted key", "[-HKEY_CURRENT_USER\\Software\\Kelvaro\\Zandrel]\n", missing},
      {"garbage", "\x01\x02 not a settings file at all\n\n]]][[[\n", missing},
      {"not UTF-8", withHeader("\"CurrentProblemNo\"=dword:00000007\n; caf\xe9\n"), missing},
      {"overlong UTF-8", withHeader("\"CurrentProblemNo\"=dword:00000007\n; \xc0\xaf\n"), missing},
      {"UTF-16", std::string("\xff\xfe[\0H\0", 6), missing},
      {"NUL byte", withHeader("\"CurrentProblemNo\"=dword:00000007\n") + '\0' + "\n", missing},
  };
  for (const Case& c : cases) {
    headless::setSettingsText(c.text);
    EXPECT_EQ(readNumber(), c.expected) << c.what;
  }
}

TEST_F(RegistryTest, WritingKeepsEveryOtherLine) {
  const std::string ours = "\"CurrentProblemNo\"=dword:00000009";
  // A missing before means no stored text at all, and after is the exact text expected. A value is
  // replaced in place, even a malformed or continued one, or it is added after the last non-blank
  // line of the key's section. Without a section, one is appended after a blank line, with no
  // extra blank line when one is already there. Line endings and a byte order mark follow the
  // existing text, and a final line break is supplied.
  struct Case {
    const char* what;
    std::optional<std::string> before;
    std::string after;
  } cases[] = {
      {"nothing stored", std::nullopt, withHeader(ours + "\n")},
      {"empty", "", withHeader(ours + "\n")},
      {"other section, no final line break", "[Other]\n\"A\"=dword:00000001",
       "[Other]\n\"A\"=dword:00000001\n\n" + withHeader(ours + "\n")},
      {"other section, blank line at the end", "[Other]\n\n",
       "[Other]\n\n" + withHeader(ours + "\n")},
      {"value added at the end of its section",
       "; comment\n" + withHeader("\"A\"=dword:00000001\n; note\n\n[Other]\n\"B\"=\"b\"\n"),
       "; comment\n" +
           withHeader("\"A\"=dword:00000001\n; note\n" + ours + "\n\n[Other]\n\"B\"=\"b\"\n")},
      {"value replaced in place",
       withHeader("\"A\"=dword:00000001\n\"CurrentProblemNo\"=dword:00000007\ngarbage\n"),
       withHeader("\"A\"=dword:00000001\n" + ours + "\ngarbage\n")},
      {"malformed value replaced", withHeader("\"currentproblemno\"=\"seven\"\n"),
       withHeader(ours + "\n")},
      {"continued value replaced whole",
       withHeader("\"CurrentProblemNo\"=hex:07,00,\\\n  00,00\n\"A\"=dword:00000001\n"),
       withHeader(ours + "\n\"A\"=dword:00000001\n")},
      {"last of duplicates replaced",
       withHeader("\"CurrentProblemNo\"=dword:00000001\n[X]\n") + header +
           "\n\"CurrentProblemNo\"=dword:00000002\n",
       withHeader("\"CurrentProblemNo\"=dword:00000001\n[X]\n") + header + "\n" + ours + "\n"},
      {"added to the last repeated section", withHeader("\"A\"=\"a\"\n[X]\n") + header + "\n",
       withHeader("\"A\"=\"a\"\n[X]\n") + header + "\n" + ours + "\n"},
      {"CRLF kept", "[Other]\r\n\"A\"=dword:00000001\r\n",
       "[Other]\r\n\"A\"=dword:00000001\r\n\r\n" + header + "\r\n" + ours + "\r\n"},
      {"byte order mark kept", "\xef\xbb\xbf", "\xef\xbb\xbf" + withHeader(ours + "\n")},
      {"truncated last line kept", withHeader("\"A\"=dword:0000"),
       withHeader("\"A\"=dword:0000\n" + ours + "\n")},
  };
  for (const Case& c : cases) {
    if (c.before)
      headless::setSettingsText(*c.before);
    else
      headless::clearSettings();
    // Every write must succeed and then read back 9 through the start path.
    EXPECT_TRUE(writeNumber(9)) << c.what;
    EXPECT_EQ(headless::settingsText(), c.after) << c.what;
    EXPECT_EQ(readNumber(), 9u) << c.what;
  }
}

TEST_F(RegistryTest, TextThatCannotBeKeptIsNeverReplaced) {
  const std::string small = withHeader("\"CurrentProblemNo\"=dword:00000005\n");
  const std::size_t store = platform::settingsTextCapacity;
  // This text exceeds the store by more than 6 KiB of comment.
  const std::string huge = small + "; " + std::string(store + 6 * 1024, 'x') + "\n";
  // One byte under the limit: readable, but no room to add the value.
  const std::string other = withHeader("\"Other\"=dword:00000005\n");
  // The sizes add up to other.size() + 2 + (store-1-other.size()-3) + 1 = store-1, and the value
  // is not there yet.
  const std::string full = other + "; " + std::string(store - 1 - other.size() - 3, 'x') + "\n";
  ASSERT_EQ(full.size(), store - 1);
  struct Case {
    const char* what;
    std::string text;
    std::optional<std::uint32_t> read;
  } cases[] = {
      {"larger than the store", huge, std::nullopt},
      {"no room for the value", full, std::nullopt},
      {"not UTF-8", small + "\xff\n", std::nullopt},
  };
  for (const Case& c : cases) {
    headless::setSettingsText(c.text);
    EXPECT_EQ(readNumber(), c.read) << c.what;
    // The write is refused as a whole, and the stored text stays byte for byte as loaded.
    EXPECT_FALSE(writeNumber(9)) << c.what;
    EXPECT_EQ(headless::settingsText(), c.text) << c.what;
  }
}

TEST_F(RegistryTest, FailedSaveIsReportedAndChangesNothing) {
  headless::setSettingsText(withHeader("\"CurrentProblemNo\"=dword:00000003\n"));
  headless::setSettingsSaveFails(true);
  // The close reports the failed save, and the earlier stored value 3 still reads back.
  EXPECT_FALSE(writeNumber(9));
  EXPECT_EQ(readNumber(), 3u);
  headless::clearSettings();
  EXPECT_FALSE(writeNumber(9));
  // With nothing stored, a failed save leaves no text at all, not even an empty one.
  EXPECT_EQ(headless::settingsText(), std::nullopt);
  headless::setSettingsSaveFails(false);
  EXPECT_TRUE(writeNumber(9));
  EXPECT_EQ(readNumber(), 9u);
}

TEST_F(RegistryTest, KeysAndNames) {
  Key key = nullptr;
  // Key paths that cannot stand in a section header, and broken UTF-16.
  const char16_t brokenSurrogate[] = {u'A', 0xd800, u'B', 0};
  // The bad paths are an empty path, brackets that would close or open a header early, and a line
  // break.
  for (const char16_t* bad : {u"", u"Soft]ware", u"Soft[ware", u"Line\nBreak",
                              static_cast<const char16_t*>(brokenSurrogate)}) {
    EXPECT_FALSE(createKey(bad, key));
    EXPECT_FALSE(openKey(bad, key));
  }
  // A written value reads back before the key is closed; a name with quote and backslash is
  // escaped in the text; a name outside ASCII is stored as UTF-8.
  ASSERT_TRUE(createKey(u"Software\\Kelvaro\\Zandrel\\Ünïcode", key));
  ASSERT_TRUE(setValue(key, u"a\"b\\c", 1));
  ASSERT_TRUE(setValue(key, u"围棋", 2));
  ASSERT_TRUE(setValue(key, u"", 3));
  // Names match ignoring case, so this replaces the first value, while the text keeps the first
  // spelling, as the expected text below shows.
  ASSERT_TRUE(setValue(key, u"A\"B\\C", 4));  // the same name as the first
  std::uint32_t value = 0;
  EXPECT_TRUE(queryValue(key, u"a\"b\\c", value));
  EXPECT_EQ(value, 4u);
  ASSERT_TRUE(closeKey(key));
  // The path and names are stored as UTF-8, with a backslash before each quote and backslash in a
  // name. Values appear in the order their names were first set, and the empty name is written as
  // @.
  EXPECT_EQ(headless::settingsText(),
            "[HKEY_CURRENT_USER\\Software\\Kelvaro\\Zandrel\\\xc3\x9c"
            "n\xc3\xaf"
            "code]\n\"a\\\"b\\\\c\"=dword:00000004\n\"\xe5\x9b\xb4\xe6\xa3\x8b\"=dword:00000002\n"
            "@=dword:00000003\n");
  // Key paths also match ignoring case.
  ASSERT_TRUE(openKey(u"software\\kelvaro\\zandrel\\Ünïcode", key));
  struct Stored {
    const char16_t* name;
    std::uint32_t value;
  } stored[] = {{u"a\"b\\c", 4}, {u"围棋", 2}, {u"", 3}};
  for (const Stored& s : stored) {
    EXPECT_TRUE(queryValue(key, s.name, value)) << s.value;
    EXPECT_EQ(value, s.value);
  }
  EXPECT_FALSE(queryValue(key, u"missing", value));
  // A key opened for reading takes no writes.
  EXPECT_FALSE(setValue(key, u"x", 1));
  EXPECT_TRUE(closeKey(key));
  // A closed key is no key.
  EXPECT_FALSE(queryValue(key, u"", value));
  EXPECT_FALSE(closeKey(key));
  EXPECT_FALSE(closeKey(nullptr));
  // A key created but given no value still creates its section.
  headless::clearSettings();
  ASSERT_TRUE(createKey(path, key));
  ASSERT_TRUE(closeKey(key));
  // createKey followed by a close with no values writes only the header line.
  EXPECT_EQ(headless::settingsText(), header + "\n");
  EXPECT_TRUE(openKey(path, key));
  EXPECT_TRUE(closeKey(key));
}

TEST_F(RegistryTest, KeysRunOutWithoutHarm) {
  Key keys[8] = {};
  int opened = 0;
  while (opened < 8 && createKey(path, keys[opened])) ++opened;
  EXPECT_GE(opened, 1);
  EXPECT_LT(opened, 8);
  for (int i = 0; i < opened; ++i) EXPECT_TRUE(closeKey(keys[i]));
  // Every one was given back.
  for (int i = 0; i < opened; ++i) EXPECT_TRUE(createKey(path, keys[i]));
  for (int i = 0; i < opened; ++i) EXPECT_TRUE(closeKey(keys[i]));
}

TEST_F(RegistryTest, RegistryFileNamedByTheEnvironment) {
  // The folder name carries the process id, so parallel test runs do not share a file.
  const std::filesystem::path folder = std::filesystem::path(::testing::TempDir()) /
                                       ("zandrel_registry_" + std::to_string(getpid()));
  const std::string file = (folder / "settings.reg").string();
  // The folder is removed first, so the save below has to create it.
  std::filesystem::remove_all(folder);
  setenv("ZANDREL_REGISTRY", file.c_str(), 1);
  EXPECT_EQ(readNumber(), std::nullopt);
  ASSERT_TRUE(writeNumber(7));
  EXPECT_EQ(readNumber(), 7u);
  // The file holds the text; the memory of the host was not used.
  std::ifstream in(file, std::ios::binary);
  std::stringstream content;
  content << in.rdbuf();
  EXPECT_EQ(content.str(), withHeader("\"CurrentProblemNo\"=dword:00000007\n"));
  // The host's own text stays unset when a file is named.
  EXPECT_EQ(headless::settingsText(), std::nullopt);
  std::filesystem::remove_all(folder);
}

// The settings file could not be read at start (here a folder stands in its place: unreadable
// for root too); by the exit it reads again. The number the program saves then comes from a run
// that never saw the stored one, so the file is left as it is; each problem is said once.
TEST_F(RegistryTest, FileUnreadableAtStartIsNotSavedOver) {
  namespace fs = std::filesystem;
  const fs::path folder =
      fs::path(::testing::TempDir()) / ("zandrel_unreadable_" + std::to_string(getpid()));
  const fs::path file = folder / "settings.reg";
  fs::remove_all(folder);
  // A directory is created at the file's own path, so the first read fails.
  fs::create_directories(file);
  setenv("ZANDREL_REGISTRY", file.c_str(), 1);
  ::testing::internal::CaptureStderr();
  EXPECT_EQ(readNumber(), std::nullopt);
  fs::remove(file);
  const std::string stored = withHeader("\"CurrentProblemNo\"=dword:00000007\n");
  std::ofstream(file, std::ios::binary) << stored;
  // Because the start read failed, the save is refused instead of overwriting the stored text.
  EXPECT_FALSE(writeNumber(1));
  // The store stays unread for the rest of the run: this read reports nothing even though the file
  // now holds 7.
  EXPECT_EQ(readNumber(), std::nullopt);
  const std::string said = ::testing::internal::GetCapturedStderr();
  std::ifstream in(file, std::ios::binary);
  std::stringstream content;
  content << in.rdbuf();
  EXPECT_EQ(content.str(), stored);
  // One line for the read, one for the save refused.
  std::istringstream lines(said);
  std::vector<std::string> messages;
  for (std::string line; std::getline(lines, line);) messages.push_back(line);
  // There must be exactly two lines: the first names the file, the second says the value was not
  // saved.
  ASSERT_EQ(messages.size(), 2u) << said;
  EXPECT_NE(messages[0].find(file.string()), std::string::npos) << said;
  EXPECT_NE(messages[1].find("not saved"), std::string::npos) << said;
  fs::remove_all(folder);
}

// A symbolic link at the settings path is written through, also when its target does not exist
// yet; a relative link is read from the link's own folder.
TEST(SettingsFileTest, SaveWritesThroughDanglingLinks) {
  namespace fs = std::filesystem;
  const fs::path folder =
      fs::path(::testing::TempDir()) / ("zandrel_links_" + std::to_string(getpid()));
  fs::remove_all(folder);
  fs::create_directories(folder / "config");
  fs::create_directories(folder / "dotfiles");
  const fs::path file = folder / "config" / "Zandrel.reg";
  const std::string text = "[HKEY_CURRENT_USER\\Software\\Kelvaro\\Zandrel]\n";
  struct Case {
    std::string link;  // what the link says
    fs::path reached;  // the file the save must write
  };
  const Case cases[] = {
      {(folder / "dotfiles" / "absolute.reg").string(), folder / "dotfiles" / "absolute.reg"},
      {"../dotfiles/relative.reg", folder / "dotfiles" / "relative.reg"},
      {"chained.reg", folder / "dotfiles" / "end.reg"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.link);
    // Removing the link from the previous case leaves its target in place.
    fs::remove(file);
    fs::create_symlink(c.link, file);
    if (c.link == "chained.reg")
      fs::create_symlink("../dotfiles/end.reg", folder / "config" / c.link);
    ASSERT_TRUE(platform::posix::writeSettingsFile(file.c_str(), text.data(),
                                                   static_cast<int>(text.size())));
    // The settings path itself must still be a link afterwards, not replaced by a regular file.
    EXPECT_TRUE(fs::is_symlink(file));
    ASSERT_TRUE(fs::is_regular_file(c.reached));
    std::ifstream in(c.reached, std::ios::binary);
    std::stringstream content;
    content << in.rdbuf();
    EXPECT_EQ(content.str(), text);
  }
  fs::remove_all(folder);
}

// A save killed half-way leaves its temporary file; the next save removes it, but never one that
// another process is still writing, nor anything else in the folder.
TEST(SettingsFileTest, SaveRemovesOnlyAbandonedTemporaries) {
  namespace fs = std::filesystem;
  const fs::path folder =
      fs::path(::testing::TempDir()) / ("zandrel_sweep_" + std::to_string(getpid()));
  fs::remove_all(folder);
  fs::create_directories(folder);
  const auto touch = [&](const char* name) { std::ofstream(folder / name) << "x"; };
  touch("Zandrel.reg.saving-abc123");   // abandoned: removed
  touch("Zandrel.reg.saving-ABC999");   // abandoned: removed
  touch("Zandrel.reg.saving-busy01");   // locked by a save under way: kept
  touch("Zandrel.reg.backup");          // the user's: kept
  touch("Zandrel.reg.saving-1234567");  // not a name a save makes: kept
  touch("Other.reg.saving-abc123");     // another file's: kept
  fs::create_symlink("Other.reg.saving-abc123", folder / "Zandrel.reg.saving-link01");
  // The exclusive lock on this temporary is held across the whole save and is released when busy
  // is closed.
  const int busy = open((folder / "Zandrel.reg.saving-busy01").c_str(), O_RDONLY | O_CLOEXEC);
  ASSERT_GE(busy, 0);
  ASSERT_EQ(flock(busy, LOCK_EX), 0);

  const std::string text = "[HKEY_CURRENT_USER\\Software\\Kelvaro\\Zandrel]\n";
  const std::string file = (folder / "Zandrel.reg").string();
  ASSERT_TRUE(
      platform::posix::writeSettingsFile(file.c_str(), text.data(), static_cast<int>(text.size())));
  close(busy);

  std::set<std::string> left;
  for (const fs::directory_entry& entry : fs::directory_iterator(folder))
    left.insert(entry.path().filename().string());
  EXPECT_EQ(left, (std::set<std::string>{"Zandrel.reg", "Zandrel.reg.saving-busy01",
                                         "Zandrel.reg.backup", "Zandrel.reg.saving-1234567",
                                         "Other.reg.saving-abc123", "Zandrel.reg.saving-link01"}));
  char buffer[256];
  // The reader returns the number of bytes read, which must equal the text's length.
  ASSERT_EQ(platform::posix::readSettingsFile(file.c_str(), buffer, sizeof buffer),
            static_cast<int>(text.size()));
  EXPECT_EQ(std::string(buffer, text.size()), text);
  fs::remove_all(folder);
}

class InstanceTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // This returns the headless host to no claim and no other copy, and discards any raise
    // requests counted before.
    resetState();
    headless::setOtherInstance(false);
    headless::takeRaiseRequests();
  }
  void TearDown() override {
    headless::setOtherInstance(false);
    resetState();
  }
};

TEST_F(InstanceTest, FirstCopyOwnsTheClaimUntilItsLastHandleCloses) {
  bool existed = true;
  // existed starts true so the test shows the call sets it to false.
  Mutex first = createNamedMutex(u"ZANDREL", existed);
  ASSERT_NE(first, nullptr);
  EXPECT_FALSE(existed);
  EXPECT_TRUE(headless::instanceClaimed());
  // Its own claim is no other copy (start-up looks for one right after claiming).
  EXPECT_EQ(findWindow(u"ZANDREL", u"Zandrel"), nullptr);
  // The same copy asking again (a second session in one process) owns it again.
  Mutex second = createNamedMutex(u"ZANDREL", existed);
  ASSERT_NE(second, nullptr);
  EXPECT_FALSE(existed);
  // The claim lasts until both handles of this copy are closed, not just the first.
  closeHandle(second);
  EXPECT_TRUE(headless::instanceClaimed());
  closeHandle(first);
  EXPECT_FALSE(headless::instanceClaimed());
  // An empty name yields no mutex.
  EXPECT_EQ(createNamedMutex(u"", existed), nullptr);
}

TEST_F(InstanceTest, SecondCopyFindsAndRaisesTheFirst) {
  // This simulates another copy that already holds the claim.
  headless::setOtherInstance(true);
  bool existed = false;
  Mutex mutex = createNamedMutex(u"ZANDREL", existed);
  ASSERT_NE(mutex, nullptr);
  EXPECT_TRUE(existed);
  // existed is set, and this copy does not take the claim.
  EXPECT_FALSE(headless::instanceClaimed());
  closeHandle(mutex);
  Window other = findWindow(u"ZANDREL", u"Zandrel");
  ASSERT_NE(other, nullptr);
  auto marked = reinterpret_cast<Window>(reinterpret_cast<std::uintptr_t>(other) | 1);
  EXPECT_TRUE(bringToForeground(marked));
  // The raise of the other copy's window, passed with its low bit set, is counted exactly once.
  EXPECT_EQ(headless::takeRaiseRequests(), 1);
  // Once the first copy has ended, nothing answers.
  headless::setOtherInstance(false);
  // Once the other copy has ended, the window is not found, a raise with the kept handle fails,
  // and no request is counted.
  EXPECT_EQ(findWindow(u"ZANDREL", u"Zandrel"), nullptr);
  EXPECT_FALSE(bringToForeground(marked));
  EXPECT_EQ(headless::takeRaiseRequests(), 0);
}

}  // namespace
