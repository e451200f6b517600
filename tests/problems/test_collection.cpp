// Collections: files and folders opened as the run's problems, in natural order, what cannot be
// opened told with its place, and the settings key each collection keeps its number under.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <utility>
#include <vector>

#include "problems/catalogue.h"
#include "problems/collection.h"
#include "problems/collection_files.h"
#include "problems/import/problem_import.h"
#include "resources/settings_key.h"
#include "tools/record/record_check.h"

namespace {

namespace fs = std::filesystem;

// Every ordered pair is compared, including each name with itself. naturalLess must hold exactly
// when the first name comes earlier in the list, so it is a strict order. Runs of digits compare
// as numbers (2 < 10), digits come before letters ("10.sgf" < "a/1.sgf", "a/1" < "a/b"), and "a/…"
// before "Problem 9" requires letters to be compared regardless of case.
TEST(Collection, NaturalOrderComparesNumbersAsNumbers) {
  const std::vector<std::string> sorted = {
      "1.sgf",
      "2.sgf",
      "10.sgf",
      "a/1.sgf",
      "a/b/2.sgf",
      "Problem 9.sgf",
      "problem 10.sgf",
      "problem 010.sgf",  // equal as numbers: fewer leading zeros first
      "z.sgf"};
  for (std::size_t i = 0; i < sorted.size(); ++i)
    for (std::size_t k = 0; k < sorted.size(); ++k)
      EXPECT_EQ(collection::naturalLess(sorted[i], sorted[k]), i < k)
          << sorted[i] << " / " << sorted[k];
}

// A folder of its own for each test, removed afterwards.
class CollectionFiles : public ::testing::Test {
 protected:
  // A folder under the build directory named after the current test. It is removed before and
  // after the test, so files left by an earlier run cannot change the result.
  fs::path root;

  void SetUp() override {
    root = fs::path(ZANDREL_BINARY_DIR) / "test-collections" /
           ::testing::UnitTest::GetInstance()->current_test_info()->name();
    fs::remove_all(root);
    fs::create_directories(root);
  }
  void TearDown() override { fs::remove_all(root); }

  // Parent folders are created, as "sub/1.SGF" needs, and the text is written in binary so its
  // bytes land unchanged. Returns the full path.
  fs::path write(const std::string& name, const std::string& text) {
    const fs::path path = root / name;
    fs::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary) << text;
    return path;
  }
  static std::string catalogueFile(const char* name) {
    std::ifstream in(std::string(ZANDREL_SOURCE_DIR) + "/problems/sgf/" + name);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  }
};

// The subfolder's file is found despite its upper-case extension, and notes.txt is ignored even
// though its content is SGF.
TEST_F(CollectionFiles, AFolderIsItsSgfFilesInNaturalOrderAlsoInSubfolders) {
  write("10.sgf", catalogueFile("10-second-line-five.sgf"));
  write("2.sgf", catalogueFile("02-bent-three.sgf"));
  write("sub/1.SGF", catalogueFile("01-straight-three.sgf"));
  write("notes.txt", "(;AB[aa];B[bb]C[Correct])");
  const collection::Opened opened = collection::openPaths({root.string()});
  // The streamed message is evaluated only when the expectation fails, that is, when there is a
  // message to show.
  EXPECT_TRUE(opened.messages.empty()) << opened.messages[0];
  ASSERT_EQ(opened.records.size(), 3);
  // "10.sgf" < "2.sgf" as text; as numbers 2 comes first, and the subfolder after the files.
  auto recordAt = [&](int n) {
    // starts[n - 1] is the offset of record n in texts. Reading it as a C string requires each
    // record to end in a NUL.
    return std::string(opened.records.texts.c_str() + opened.records.starts[n - 1]);
  };
  EXPECT_EQ(recordAt(1), ProblemCatalogue[2]);
  EXPECT_EQ(recordAt(2), ProblemCatalogue[10]);
  EXPECT_EQ(recordAt(3), ProblemCatalogue[1]);
}

TEST_F(CollectionFiles, WhatCannotBeOpenedIsToldWithItsPlaceAndTheRestOpens) {
  const fs::path mixed = write("mixed.sgf",
                               "(;AB[cc];B[bb]C[Correct])\n"
                               "(;AB[aa])\n"
                               "(;AW[cc]AB[dd];B[zz])\n");
  const fs::path notSgf = write("hello.sgf", "hello");
  const fs::path large = root / "large.sgf";
  std::ofstream(large).close();
  fs::resize_file(large, collection::maxFileBytes + 1);
  const fs::path fifo = root / "fifo.sgf";
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  const fs::path empty = root / "empty";
  fs::create_directories(empty);
  const std::string missing = (root / "missing.sgf").string();

  const collection::Opened opened = collection::openPaths(
      {mixed.string(), notSgf.string(), large.string(), fifo.string(), empty.string(), missing});
  EXPECT_EQ(opened.records.size(), 1);
  const std::vector<std::string> expected = {
      mixed.string() + ":2:2: problem 2: skipped: the game tree holds no moves",
      mixed.string() + ":3:16: problem 3: skipped: move B[zz]: not a point of the 19 x 19 board",
      notSgf.string() + ": no game tree: not an SGF file",
      large.string() + ": too large (16777217 bytes; at most 16 MiB)",
      fifo.string() + ": cannot open: not a file or a folder",
      empty.string() + ": no SGF files (*.sgf) in the folder",
      missing + ": cannot open: No such file or directory",
  };
  EXPECT_EQ(opened.messages, expected);
  // The message for large.sgf shows that maxFileBytes + 1 is 16777217, so the bound is 16 MiB.
  EXPECT_EQ(opened.skipped, 7);
}

TEST_F(CollectionFiles, FilesHandedOverInMemoryOpenAsTheSameFilesFromDisk) {
  // The browser's program has no file system: its files come as texts and must give the same
  // records, words, key and messages (each named by the path given) as read from disk.
  const std::vector<std::pair<std::string, std::string>> files = {
      {"0/mixed.sgf", "(;AB[cc];B[bb]C[Correct])\n(;AB[aa])\n(;GN[Named]AW[cc]AB[dd];B[zz])\n"},
      {"1/hello.sgf", "hello"},
      {"2/set.sgf", catalogueFile("07-connect-and-live.sgf") + catalogueFile("02-bent-three.sgf")},
      {"3/set.sgf", catalogueFile("10-second-line-five.sgf")},
  };
  std::vector<std::string> paths;
  std::vector<collection::FileText> texts;
  for (const auto& [name, text] : files) {
    paths.push_back(write(name, text).string());
    texts.push_back({paths.back(), text});
  }
  // The disk reading is keyed by content so that its id can equal the in-memory one.
  const collection::Opened fromDisk = collection::openPaths(paths, collection::KeyBy::content);
  const collection::Opened inMemory = collection::openTexts(texts);
  ASSERT_EQ(inMemory.records.size(), 4);
  EXPECT_EQ(inMemory.records.texts, fromDisk.records.texts);
  EXPECT_EQ(inMemory.records.starts, fromDisk.records.starts);
  EXPECT_EQ(inMemory.records.id, fromDisk.records.id);
  EXPECT_EQ(inMemory.records.name, fromDisk.records.name);
  for (int n = 1; n <= inMemory.records.size(); ++n) {
    EXPECT_EQ(inMemory.records.title(n), fromDisk.records.title(n)) << n;
    EXPECT_EQ(inMemory.records.task(n), fromDisk.records.task(n)) << n;
    EXPECT_EQ(inMemory.records.comment(n, 0), fromDisk.records.comment(n, 0)) << n;
  }
  // The first tree of mixed.sgf has no GN, so its title is the file's stem and the problem number.
  EXPECT_EQ(inMemory.records.title(1), "mixed 1");
  EXPECT_EQ(inMemory.messages, fromDisk.messages);
  // Two skipped trees from mixed.sgf and the non-SGF hello.sgf make three messages.
  ASSERT_EQ(inMemory.messages.size(), 3u);
  EXPECT_EQ(inMemory.messages[2], paths[1] + ": no game tree: not an SGF file");
  EXPECT_EQ(inMemory.skipped, fromDisk.skipped);

  // A text over the bound (the page hands over a byte more than that to tell) is refused as
  // such a file is.
  const collection::Opened large = collection::openTexts(
      {{"big.sgf", std::string(collection::maxFileBytes + 1, ' ')}, texts[3]});
  // The oversized text is refused with the same message a file would get, and the next text still
  // opens: one record, one skip.
  EXPECT_EQ(large.records.size(), 1);
  EXPECT_EQ(large.messages,
            std::vector<std::string>{"big.sgf: too large (16777217 bytes; at most 16 MiB)"});
  EXPECT_EQ(large.skipped, 1);
}

TEST_F(CollectionFiles, ALargeFileOpensAsReadingItWholeOnOneBoardWould) {
  // More trees than a batch, and enough for every core: the records, the numbers in the
  // messages and their order must be those of one reading checked on one board.
  std::vector<std::string> problems;
  // The four good problems are cycled by n % 4. The 3 bad trees among 2600 leave 2597 records.
  for (const char* name : {"01-straight-three.sgf", "05-bent-three-edge.sgf",
                           "09-one-one-point.sgf", "10-second-line-five.sgf"})
    problems.push_back(catalogueFile(name));
  std::string text;
  for (int n = 1; n <= 2600; ++n) {
    if (n == 7 || n == 1500)
      text += "(;AB[aa])\n";  // no moves
    else if (n == 2222)
      text += "(;AW[cc]AB[dd];B[zz])\n";  // off the board
    else
      text += problems[static_cast<std::size_t>(n) % problems.size()];
  }
  const fs::path file = write("large.sgf", text);
  const collection::Opened opened = collection::openPaths({file.string()});

  // The expected records come from importing the whole text at once and encoding each problem
  // under the file's path. Every record must match byte for byte.
  const sgfimport::ImportResult result = sgfimport::importProblems(text);
  std::vector<std::string> records;
  for (const sgfimport::ImportedProblem& p : result.problems) {
    std::string line;
    std::vector<std::string> warnings, errors;
    ASSERT_TRUE(record::encodeImported(p, file.string(), "", line, warnings, errors));
    records.push_back(line);
  }
  ASSERT_EQ(opened.records.size(), 2597);
  ASSERT_EQ(static_cast<int>(records.size()), 2597);
  for (int n = 1; n <= 2597; ++n)
    ASSERT_STREQ(opened.records.texts.c_str() + opened.records.starts[n - 1],
                 records[static_cast<std::size_t>(n) - 1].c_str())
        << "record " << n;
  ASSERT_EQ(opened.messages.size(), 3u);
  // Messages number problems by their place in the file, not by the record they would have become.
  EXPECT_NE(opened.messages[0].find("problem 7: skipped"), std::string::npos);
  EXPECT_NE(opened.messages[1].find("problem 1500: skipped"), std::string::npos);
  EXPECT_NE(opened.messages[2].find("problem 2222: skipped"), std::string::npos);
  EXPECT_EQ(opened.skipped, 3);
}

TEST_F(CollectionFiles, TheKeyFollowsThePathsOrTheContents) {
  const fs::path a = write("a.sgf", catalogueFile("03-pyramid-four.sgf"));
  const fs::path b = write("b.sgf", catalogueFile("03-pyramid-four.sgf"));
  const auto id = [](const std::vector<std::string>& paths, collection::KeyBy by) {
    return collection::openPaths(paths, by).records.id;
  };
  using collection::KeyBy;
  // The paths key treats "root/./a.sgf" as "root/a.sgf", tells apart two files with the same
  // content, and depends on the order of the paths. The content key is the same for identical
  // texts. A key is 16 characters long.
  EXPECT_EQ(id({a.string()}, KeyBy::paths), id({(root / "." / "a.sgf").string()}, KeyBy::paths));
  EXPECT_NE(id({a.string()}, KeyBy::paths), id({b.string()}, KeyBy::paths));
  EXPECT_NE(id({a.string(), b.string()}, KeyBy::paths), id({b.string(), a.string()}, KeyBy::paths));
  EXPECT_EQ(id({a.string()}, KeyBy::content), id({b.string()}, KeyBy::content));
  EXPECT_EQ(id({a.string()}, KeyBy::paths).size(), 16u);
}

TEST(Collection, TheRunUsesTheBuiltInProblemsUntilACollectionIsOpened) {
  collection::useBuiltIn();
  EXPECT_TRUE(collection::builtIn());
  // Records are numbered from 1, and a number past the end gives nullptr.
  EXPECT_EQ(collection::size(), catalogueSize);
  EXPECT_STREQ(collection::record(catalogueSize), ProblemCatalogue[catalogueSize]);
  EXPECT_EQ(collection::record(catalogueSize + 1), nullptr);
  EXPECT_EQ(std::u16string(collection::settingsKey()), std::u16string(settings::keyPath));

  collection::Records records;
  records.add(ProblemCatalogue[4]);
  records.add(ProblemCatalogue[7]);
  records.id = "0123456789abcdef";
  collection::use(records);
  EXPECT_FALSE(collection::builtIn());
  EXPECT_EQ(collection::size(), 2);
  EXPECT_STREQ(collection::record(2), ProblemCatalogue[7]);
  EXPECT_EQ(collection::record(0), nullptr);
  EXPECT_EQ(collection::record(3), nullptr);
  EXPECT_EQ(std::u16string(collection::settingsKey()),
            std::u16string(settings::keyPath) + u"\\Collections\\0123456789abcdef");
  // Restores the built-in problems for the tests that run after this one in the same process.
  collection::useBuiltIn();
}

}  // namespace
