// The tolerant importer on small SGF fixtures, one feature each, and on the catalogue's own files.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "problems/import/problem_import.h"
#include "problems/record_writer.h"

namespace {

using sgfimport::ImportedProblem;
using sgfimport::ImportOptions;
using sgfimport::importProblems;
using sgfimport::ImportResult;
using sgfimport::Rule;

// The problem as a short text: region, setup ("X" then "O" points as letters) and the tree
// ("depth point flag" per node).
std::string shape(const ImportedProblem& p) {
  // The region's width and height come first, then the black setup points after "X" and the white
  // after "O"; for example, two stones at b1 and c1 with a move at a1 read "4x3 Xba Oca 1aa+".
  std::string out = std::to_string(p.width) + "x" + std::to_string(p.height) + " X";
  // Columns and rows are 1-based: column 2, row 1 becomes "ba".
  auto letters = [](int c, int r) {
    // Any point in column 20 is written "tt" whatever its row, which is how the expected shapes
    // below show a pass ("1tt+").
    if (c == 20) return std::string("tt");
    return std::string{static_cast<char>('a' + c - 1), static_cast<char>('a' + r - 1)};
  };
  for (const BoardPoint& b : p.black) out += letters(b.column, b.row);
  out += " O";
  for (const BoardPoint& w : p.white) out += letters(w.column, w.row);
  // Each node is its depth and point, with "+" when it is a success; nodes are listed in the
  // importer's order, so a branching tree reads like "1aa 2ba 3ca 4da+ 3ea+".
  for (const sgfimport::ImportedNode& n : p.nodes) {
    out += " " + std::to_string(n.node.depth) + letters(n.node.column, n.node.row);
    if (n.node.success) out += "+";
  }
  return out;
}

// Anything but exactly one problem gives the count and every refusal message instead of a shape,
// so a failed comparison says why and r.problems[0] is never read from an empty vector.
std::string onlyShape(const std::string& sgf) {
  const ImportResult r = importProblems(sgf);
  if (r.problems.size() != 1) {
    std::string why = std::to_string(r.problems.size()) + " problems";
    for (const auto& f : r.refused) why += "; refused: " + f.message;
    return why;
  }
  return shape(r.problems[0]);
}

// The expected width and height are those of the region the importer reports, not the board size:
// a 19 x 19 file yields "4x3" or "3x3" here, and corner or side problems are turned to the top
// left first.
TEST(Import, ReadsTheWaysRealFilesAreWritten) {
  struct Case {
    const char* what;
    std::string sgf;
    std::string shape;
  };
  const Case cases[] = {
      {"plain", "(;SZ[19]AB[ba]AW[ca];B[aa]C[Correct])", "4x3 Xba Oca 1aa+"},
      {"a property given twice in a node is one", "(;AB[ba]AW[ca]AB[bb];B[aa]C[RIGHT])",
       "4x3 Xbabb Oca 1aa+"},
      {"setup in the nodes before the first move", "(;GM[1]FF[3];AW[ca]AB[ba];B[aa]C[RIGHT])",
       "4x3 Xba Oca 1aa+"},
      {"FF[3] long names", "(;AddBlack[ba]AddWhite[ca];Black[aa]Comment[correct])",
       "4x3 Xba Oca 1aa+"},
      {"text before, between and after trees, and no final bracket",
       "garbage\n(;AB[ba];B[aa]C[Correct]", "3x3 Xba O 1aa+"},
      {"markup and game information never refuse",
       "(;GN[x]KM[6.5]AP[x]VW[]AB[ba]LB[aa:1]TR[bb]SQ[cc]MA[dd]CR[ee]AR[aa:bb]LN[aa:cc]DD[]"
       ";B[aa]C[Correct]N[n]MN[3])",
       "3x3 Xba O 1aa+"},
      {"AE is applied", "(;AB[ba][ca];AE[ca];B[aa]C[Correct])", "3x3 Xba O 1aa+"},
      {"a pass is a pass", "(;AB[ba];B[]C[Correct])", "3x3 Xba O 1tt+"},
      {"tt is a pass", "(;AB[ba];B[tt]C[Correct])", "3x3 Xba O 1tt+"},
      {"the same colour twice: the other passed", "(;AB[ba];B[aa];B[ca]C[Correct])",
       "4x3 Xba O 1aa 2tt 3ca+"},
      {"a comment node folds into the move above", "(;AB[ba];B[aa];C[Correct])", "3x3 Xba O 1aa+"},
      {"PL[1]", "(;AB[ba]PL[1];B[aa]C[Correct])", "3x3 Xba O 1aa+"},
      {"PL[W] swaps the colours", "(;AB[ba]AW[ca]PL[W];W[aa]C[Correct])", "4x3 Xca Oba 1aa+"},
      {"a PL inside the tree that agrees", "(;AB[ba];PL[B]B[aa]C[Correct])", "3x3 Xba O 1aa+"},
      {"a problem in the bottom-right corner is turned", "(;AB[rs];B[ss]C[Correct])",
       "3x3 Xba O 1aa+"},
      {"a side problem with its edge on the left goes on top",
       "(;AB[aj][ak]AW[bj];B[al]C[Correct])", "11x3 Xjaia Ojb 1ha+"},
      {"a corner of a small board, clear of its far edges", "(;SZ[9]AB[ba];B[aa]C[Correct])",
       "3x3 Xba O 1aa+"},
      {"a point given twice keeps its first stone", "(;AB[ba]AW[ba]AW[ca];B[aa]C[Correct])",
       "4x3 Xba Oca 1aa+"},
  };
  // Streaming the case's description names the failing case, since the comparison messages alone
  // do not identify it.
  for (const Case& c : cases) EXPECT_EQ(onlyShape(c.sgf), c.shape) << c.what;
}

// Each case checks the leaves' success marks and also which Rule the importer says it used to
// decide them.
TEST(Import, JudgesLeavesByMarksOrElseByTheMainLine) {
  struct Case {
    const char* what;
    const char* sgf;
    std::string shape;
    Rule rule;
  };
  const Case cases[] = {
      {"comments in several languages, glued to words",
       "(;AB[ka];(;B[aa]C[sekiRIGHT])(;B[ba]C[Incorrect])(;B[ca]C[\xe6\xad\xa3\xe8\xa7\xa3])"
       "(;B[da]C[\xe5\xa4\xb1\xe8\xb4\xa5])(;B[ea]C[\xe4\xb8\x8d\xe6\xad\xa3\xe8\xa7\xa3]))",
       "12x3 Xka O 1aa+ 1ba 1ca+ 1da 1ea", Rule::marked},
      {"TE, BM, and GB/GW for the side that plays",
       "(;AB[ka];(;B[aa]TE[1])(;B[ba]BM[1])(;B[ca]GB[1])(;B[da]GW[1]))",
       "12x3 Xka O 1aa+ 1ba 1ca+ 1da", Rule::marked},
      {"a mark above the last branching holds for the lines below it",
       "(;AB[ka];B[aa]C[Correct];W[ba](;B[ca];W[da])(;B[ea]))", "12x3 Xka O 1aa 2ba 3ca 4da+ 3ea+",
       Rule::marked},
      {"only wrong lines marked: the others are correct",
       "(;AB[ka];(;B[aa])(;B[ba];W[ca]C[Wrong]))", "12x3 Xka O 1aa+ 1ba 2ca", Rule::wrongMarked},
      {"nothing marked: the main line", "(;AB[ka];(;B[aa];W[ba];B[ca])(;B[da];W[ea]))",
       "12x3 Xka O 1aa 2ba 3ca+ 1da 2ea", Rule::mainLine},
      {"nothing marked: the opponent's other replies along the main line are answered defences, "
       "the player's other moves below them wrong",
       "(;AB[ka];B[aa](;W[ba];B[ca])(;W[da](;B[ea])(;B[fa];W[ga];B[ha])))",
       "12x3 Xka O 1aa 2ba 3ca+ 2da 3ea+ 3fa 4ga 5ha", Rule::mainLine},
  };
  // ASSERT_EQ returns from the whole test, so one failing case skips the rest; the first refusal
  // message, if any, says why the tree was not imported.
  for (const Case& c : cases) {
    const ImportResult r = importProblems(c.sgf);
    ASSERT_EQ(r.problems.size(), 1u)
        << c.what << ": " << (r.refused.empty() ? "" : r.refused[0].message);
    EXPECT_EQ(shape(r.problems[0]), c.shape) << c.what;
    EXPECT_EQ(r.problems[0].rule, c.rule) << c.what;
  }
}

// Each case checks the first move's comment as UTF-8 and also the charset name the importer
// reports; a declared "gb2312" is reported as GB18030 and "Shift_JIS" as CP932.
TEST(Import, DecodesTextInTheCharsetTheFileDeclaresOrTheFirstThatReadsIt) {
  struct Case {
    const char* what;
    std::string sgf;
    std::string comment;  // of the first move, in UTF-8
    std::string charset;
  };
  const Case cases[] = {
      {"UTF-8 without CA", "(;AB[ba];B[aa]C[\xe6\xad\xa3\xe8\xa7\xa3])", "\xe6\xad\xa3\xe8\xa7\xa3",
       "UTF-8"},
      {"GB2312 declared", "(;CA[gb2312]AB[ba];B[aa]C[\xd5\xfd\xbd\xe2])",
       "\xe6\xad\xa3\xe8\xa7\xa3", "GB18030"},
      {"GB18030 found without CA", "(;AB[ba];B[aa]C[\xd5\xfd\xbd\xe2])", "\xe6\xad\xa3\xe8\xa7\xa3",
       "GB18030"},
      // "表" is 0x95 0x5C: the trail byte is no escape, and "]" after it still ends the value.
      {"Shift_JIS trail byte 0x5C", "(;CA[Shift_JIS]AB[ba];B[aa]C[\x95\x5c])", "\xe8\xa1\xa8",
       "CP932"},
      {"Latin-1 as the last resort", "(;AB[ba];B[aa]C[caf\xe9\xff\xfe])",
       "caf\xc3\xa9\xc3\xbf\xc3\xbe", "ISO-8859-1"},
  };
  for (const Case& c : cases) {
    const ImportResult r = importProblems(c.sgf);
    ASSERT_EQ(r.problems.size(), 1u) << c.what;
    // Exactly one node is required, so nodes[0] is the single move whose comment holds the encoded
    // text.
    ASSERT_EQ(r.problems[0].nodes.size(), 1u) << c.what;
    EXPECT_EQ(r.problems[0].nodes[0].comment, c.comment) << c.what;
    EXPECT_EQ(r.charset, c.charset) << c.what;
  }
}

// The task is stated for the side that plays after any colour swap: a white-to-play file saying
// "White to kill" yields "Black to kill". A comment that is not a task leaves the task empty, and
// the title comes from GN or N.
TEST(Import, StatesTheTaskForTheSideThatPlays) {
  struct Case {
    const char* sgf;
    const char* task;
    const char* title;
  };
  const Case cases[] = {
      {"(;GN[One]C[Black to live]AB[ba];B[aa])", "Black to live", "One"},
      {"(;C[White to kill]AW[ba];W[aa])", "Black to kill", ""},
      {"(;C[\xe9\xbb\x91\xe5\x85\x88\xe6\xb4\xbb]AB[ba];B[aa])", "Black to live", ""},
      {"(;C[Black to play: ko]AB[ba];B[aa])", "Black to play: ko", ""},
      {"(;N[n]C[A fine shape.]AB[ba];B[aa])", "", "n"},
  };
  for (const Case& c : cases) {
    const ImportResult r = importProblems(c.sgf);
    ASSERT_EQ(r.problems.size(), 1u) << c.sgf;
    EXPECT_EQ(r.problems[0].task, c.task) << c.sgf;
    EXPECT_EQ(r.problems[0].title, c.title) << c.sgf;
  }
}

// Each case must produce no problem and exactly one refusal, whose message holds the case's text.
TEST(Import, RefusesWhatNoRecordCanPoseAndSaysWhereAndWhy) {
  struct Case {
    const char* what;
    const char* sgf;
    int line, column;
    const char* message;
  };
  const Case cases[] = {
      {"another game", "(;GM[2];B[aa])", 1, 3, "GM[2]: not a game of Go"},
      {"a large board", "(;SZ[21];B[aa])", 1, 3, "SZ[21]: boards larger than 19 x 19"},
      {"a point off the board", "(;\nAB[zz];B[aa])", 2, 1, "AB[zz]: not a point of the 19 x 19"},
      {"setup inside the tree", "(;AB[ba];B[aa];AW[ca]W[da])", 1, 16, "setup AW[ca] inside"},
      {"a PL that disagrees", "(;AB[ba];B[aa];PL[B]W[ca])", 1, 16, "the side to move disagrees"},
      {"no correct line", "(;AB[ba];B[aa]C[Wrong])", 1, 2, "no line ends correct"},
      {"a reply no line answers", "(;AB[ka];B[aa](;W[ba];B[ca]C[Correct])(;W[ea];B[da]C[Wrong]))",
       1, 1, "the reply W[ea] has no answer that ends correct"},
      {"no moves", "(;AB[ba])", 1, 2, "holds no moves"},
      {"far edges of a small board", "(;SZ[5]AB[ac][ec];B[cc]C[Correct])", 1, 2,
       "reaches an edge that a 19 x 19 board does not have"},
  };
  for (const Case& c : cases) {
    const ImportResult r = importProblems(c.sgf);
    EXPECT_TRUE(r.problems.empty()) << c.what;
    ASSERT_EQ(r.refused.size(), 1u) << c.what;
    if (c.line != 1 || c.column != 1) {
      EXPECT_EQ(r.refused[0].at.line, c.line) << c.what;
      EXPECT_EQ(r.refused[0].at.column, c.column) << c.what;
    }
    // The message is matched as a substring, so the importer may add detail around the quoted
    // words.
    EXPECT_NE(r.refused[0].message.find(c.message), std::string::npos)
        << c.what << ": " << r.refused[0].message;
  }
}

// With mainLineAlone, an unmarked book keeps only its main line. Every move left out is still
// counted in otherPoints.
TEST(Import, TheMainLineAloneWhenAskedForABookThatMarksNothing) {
  // A tool that writes the tree again from a proof may ask for an unmarked book's main line
  // alone, ending on the player's move.
  ImportOptions alone;
  alone.mainLineAlone = true;
  struct Case {
    const char* sgf;
    const char* line;  // the moves as written, the last one correct
    bool changed;
    std::size_t otherPoints;  // of the moves left out: they still mark where the book plays
  };
  // otherPoints counts the left-out moves. In the first case W[ea] B[da] W[fa] B[ga] make 4, and
  // in the second W[da] and W[ea] make 2. A tree with one line loses nothing, so it has no changes
  // and 0 points.
  const Case cases[] = {
      {"(;AB[ka];B[aa](;W[ba];B[ca])(;W[ea];B[da];W[fa];B[ga]))", "B[aa] W[ba] B[ca]", true, 4},
      {"(;AB[ka];B[aa](;W[ba];B[ca];W[da])(;W[ea]))", "B[aa] W[ba] B[ca]", true, 2},
      {"(;AB[ka];B[aa](;W[ba];B[ca])(;W[ea]))", "B[aa] W[ba] B[ca]", true, 1},
      {"(;AB[ka];B[aa];W[ba];B[ca])", "B[aa] W[ba] B[ca]", false, 0},
      {"(;AB[ka](;B[aa];W[ba];B[ca])(;B[ea]))", "B[aa] W[ba] B[ca]", true, 1},
  };
  for (const Case& c : cases) {
    const ImportResult r = importProblems(c.sgf, alone);
    ASSERT_EQ(r.problems.size(), 1u) << c.sgf;
    const ImportedProblem& p = r.problems[0];
    std::string line;
    // The kept moves are joined with single spaces from their written form, as the file spelled
    // them, for comparison with the case's line.
    for (const auto& n : p.nodes) line += (line.empty() ? "" : " ") + n.written;
    EXPECT_EQ(line, c.line) << c.sgf;
    EXPECT_TRUE(p.nodes.back().node.success) << c.sgf;
    // Changes are reported exactly when something was left out.
    EXPECT_EQ(!p.changes.empty(), c.changed) << c.sgf;
    EXPECT_EQ(p.otherPoints.size(), c.otherPoints) << c.sgf;
  }
  // The region a problem spans takes them in, turned as the problem is: here the book's far move
  // at the bottom right (S19) is the left-out line's.
  const ImportResult far = importProblems("(;AB[ka];B[aa](;W[ba];B[ca])(;W[ea];B[ss]))", alone);
  ASSERT_EQ(far.problems.size(), 1u);
  EXPECT_EQ(far.problems[0].width, 19);
  EXPECT_EQ(far.problems[0].height, 19);
  ASSERT_EQ(far.problems[0].otherPoints.size(), 2u);
  EXPECT_EQ(far.problems[0].otherPoints[1].column, 19);
  EXPECT_EQ(far.problems[0].otherPoints[1].row, 19);
  // The trainer's own import keeps every line.
  const ImportResult whole = importProblems(cases[0].sgf);
  ASSERT_EQ(whole.problems.size(), 1u);
  EXPECT_EQ(whole.problems[0].nodes.size(), 7u);
  EXPECT_TRUE(whole.problems[0].otherPoints.empty());
  // Marks decide where there are any: nothing is left out.
  const ImportResult marked =
      importProblems("(;AB[ka];B[aa](;W[ba];B[ca]C[Correct])(;W[ea];B[da]C[Correct]))", alone);
  ASSERT_EQ(marked.problems.size(), 1u);
  EXPECT_EQ(marked.problems[0].nodes.size(), 5u);
}

// The second tree is refused for its off-board point, while the first and third are still
// imported. Indices are 1-based tree positions in the collection, so the problems keep 1 and 3.
TEST(Import, ACollectionIsEveryTreeAndABadOneCostsOnlyItself) {
  const ImportResult r = importProblems(
      "(;AB[ba];B[aa]C[Correct])\n(;AB[zz];B[aa])\n(;AW[ba]PL[W];W[aa]C[Correct])\n");
  EXPECT_EQ(r.treeCount, 3);
  ASSERT_EQ(r.problems.size(), 2u);
  EXPECT_EQ(r.problems[0].index, 1);
  EXPECT_EQ(r.problems[1].index, 3);
  EXPECT_TRUE(r.problems[1].coloursSwapped);
  ASSERT_EQ(r.refused.size(), 1u);
  EXPECT_EQ(r.refused[0].index, 2);
  EXPECT_EQ(r.refused[0].at.line, 2);
}

// A reading as text: every tree, node, property and value with its place, then the notes.
std::string dumped(const std::vector<sgfimport::GameTree>& trees,
                   const std::vector<sgfimport::Collection::Note>& notes) {
  // Places, child indices, property names and values are all written out, so two readings give the
  // same text only when they agree on every one of these.
  std::ostringstream out;
  for (const sgfimport::GameTree& t : trees) {
    out << "(" << t.at.line << ":" << t.at.column;
    for (const sgfimport::Node& n : t.nodes) {
      out << " ;" << n.at.line << ":" << n.at.column << "{";
      for (int c : n.children) out << c << ",";
      out << "}";
      for (const sgfimport::Property& p : n.properties) {
        out << p.name << "@" << p.at.line << ":" << p.at.column;
        for (const std::string& v : p.values) out << "[" << v << "]";
      }
    }
    out << ")\n";
  }
  for (const sgfimport::Collection::Note& n : notes)
    out << n.at.line << ":" << n.at.column << (n.lost ? " lost " : " ") << n.message << "\n";
  return out.str();
}

TEST(Import, ReadingInBatchesOfTreesGivesTheWholeReading) {
  // Faults a batch could break on: text between trees, an empty tree, a second root, a property
  // before its node, several values, an escape and a soft line break, a tree left open at the
  // end; and a value never closed, which ends the reading in the middle of a batch.
  const std::vector<std::string> texts = {
      "junk (;GM[1]C[a\\]b\\\nc];B[aa]) () (;AB[aa][ab](;W[ba])(;W[bb]))\n"
      "x(;B[cc];W[dd])(;C[second]) B[ee]) (AB[ff];B[gg]) (;B[hh](;W[ii]",
      "(;B[aa])(;W[bb])(;B[cc]C[never closed) (;B[dd])",
  };
  // The text read whole is the reference; each batch size must reproduce its dump exactly.
  for (const std::string& text : texts) {
    const sgfimport::Collection whole = sgfimport::readCollection(text);
    const std::string expected = dumped(whole.trees, whole.notes);
    // A size of 1 makes every tree its own batch, while 100 exceeds the tree count so one batch
    // holds them all; 2 and 3 split the trees at different points.
    for (const std::size_t size : {1, 2, 3, 100}) {
      sgfimport::CollectionReader reader(text);
      sgfimport::Collection batch;
      std::vector<sgfimport::GameTree> trees;
      std::vector<sgfimport::Collection::Note> notes;
      // The trees and notes of each batch are appended in order, and the loop ends when next
      // returns false.
      while (reader.next(batch, size)) {
        EXPECT_LE(batch.trees.size(), size);
        // Every batch reports the whole text's charset, so the charset does not depend on which
        // trees fall in a batch.
        EXPECT_EQ(batch.charset, whole.charset);
        trees.insert(trees.end(), batch.trees.begin(), batch.trees.end());
        notes.insert(notes.end(), batch.notes.begin(), batch.notes.end());
      }
      EXPECT_EQ(dumped(trees, notes), expected) << "batches of " << size << " trees";
    }
  }
}

TEST(Import, ATreeTooLargeIsCutKeepingTheCorrectLinesFirst) {
  // 700 wrong first moves, then the correct one last: the correct line survives the cut.
  std::string sgf = "(;SZ[19]AB[ss]";
  // Points run through columns a to r and rows a to r, changing row every 18 moves; for example, i
  // = 19 gives "bb". After 324 moves the points repeat.
  for (int i = 0; i < 700; ++i) {
    const char c = static_cast<char>('a' + i % 18), r = static_cast<char>('a' + (i / 18) % 18);
    sgf += std::string("(;B[") + c + r + "]C[Wrong])";
  }
  // The only correct move comes last, after all 700 wrong branches.
  sgf += "(;B[sr]C[Correct]))";
  const ImportResult r = importProblems(sgf);
  ASSERT_EQ(r.problems.size(), 1u) << (r.refused.empty() ? "" : r.refused[0].message);
  const ImportedProblem& p = r.problems[0];
  // The tree is cut to exactly maxRecordNodes nodes, and the correct line must be among those
  // kept.
  EXPECT_EQ(static_cast<int>(p.nodes.size()), maxRecordNodes);
  EXPECT_TRUE(std::any_of(p.nodes.begin(), p.nodes.end(),
                          [](const sgfimport::ImportedNode& n) { return n.node.success != 0; }));
  EXPECT_TRUE(std::any_of(p.changes.begin(), p.changes.end(), [](const std::string& c) {
    return c.find("cut to fit") != std::string::npos;
  }));
  // The cut problem must still produce a record that fits recordTextCapacity; any fault message is
  // printed on failure.
  std::vector<ProblemNode> storage;
  char text[recordTextCapacity];
  RecordFault fault{};
  EXPECT_TRUE(writeProblemRecord(p.description(storage), text, sizeof text, fault))
      << fault.message;
}

TEST(Import, TheCataloguesOwnFilesGiveItsRecords) {
  // ZANDREL_SOURCE_DIR is a compile-time definition naming the source tree where the SGF files and
  // catalogue.txt live.
  const std::filesystem::path dir = std::filesystem::path(ZANDREL_SOURCE_DIR) / "problems";
  std::vector<std::filesystem::path> files;
  for (const auto& e : std::filesystem::directory_iterator(dir / "sgf")) files.push_back(e.path());
  // The directory order is unspecified, so the files are sorted to pair the nth file with the nth
  // line of catalogue.txt.
  std::sort(files.begin(), files.end());
  std::ifstream catalogue(dir / "catalogue.txt");
  for (const auto& file : files) {
    // The file is read in binary, so its bytes reach charset detection unchanged.
    std::ifstream in(file, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    const ImportResult r = importProblems(text.str());
    ASSERT_EQ(r.problems.size(), 1u) << file;
    std::vector<ProblemNode> storage;
    char record[recordTextCapacity];
    RecordFault fault{};
    ASSERT_TRUE(
        writeProblemRecord(r.problems[0].description(storage), record, sizeof record, fault));
    std::string expected;
    // Each file consumes one catalogue line, so a missing or extra file shifts every comparison
    // after it.
    std::getline(catalogue, expected);
    EXPECT_EQ(record, expected) << file;
  }
}

}  // namespace
