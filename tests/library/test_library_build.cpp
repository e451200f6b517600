// The library build's decisions on small problems: what is kept and how it is written, why a
// problem is left out, the grade and the rank correlation the figures report.
#include "tools/library/library_build.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "problems/import/problem_import.h"

namespace {

// The built-in straight three: Black lives only at B1 ("ba").
const std::string straightThree = "AB[da][ab][bb][cb][db]AW[ea][eb][ac][bc][cc][dc][ec]";

// Black's two-point eye in the corner, White's wall around it open to the board: dead.
const std::string twoPointEye = "AB[ca][ab][bb][cb]AW[da][db][ac][bc][cc][dc]";

library::Outcome build(const std::string& sgf, std::int64_t nodes = 200'000) {
  const sgfimport::ImportResult imported = sgfimport::importProblems(sgf);
  EXPECT_EQ(imported.problems.size(), 1u) << sgf;
  if (imported.problems.empty()) return {};
  solver::Budget budget;
  budget.nodes = nodes;
  return library::buildProblem(imported.problems[0], "Test Book", budget);
}

TEST(LibraryBuild, KeepsAProvedProblemWithItsTaskGradeAndTheBooksMoveFirst) {
  const library::Outcome out =
      build("(;SZ[19]C[Black to live.]" + straightThree + ";B[ba]C[Correct])");
  ASSERT_TRUE(out.kept) << out.category << ": " << out.reason;
  EXPECT_EQ(out.goal, "live");
  EXPECT_TRUE(out.disagrees.empty());
  EXPECT_GE(out.grade, 1);
  EXPECT_LE(out.grade, library::maxGrade);
  // What the trainer reads back: one problem, its title and task, the book's move first, and a
  // refuted wrong move.
  const sgfimport::ImportResult back = sgfimport::importProblems(out.sgf);
  ASSERT_EQ(back.problems.size(), 1u);
  const sgfimport::ImportedProblem& p = back.problems[0];
  EXPECT_EQ(p.title, "Test Book 1");
  EXPECT_EQ(p.task, "Black to live");
  EXPECT_NE(p.rootComment.find("Grade " + std::to_string(out.grade) + " of 9."), std::string::npos)
      << p.rootComment;
  ASSERT_FALSE(p.nodes.empty());
  EXPECT_EQ(p.nodes[0].written, "B[ba]");
  EXPECT_NE(out.sgf.find("C[Wrong]"), std::string::npos) << out.sgf;
}

TEST(LibraryBuild, TheBooksWrongMoveIsListedAndTheSolversProvedAnswerKept) {
  const library::Outcome out =
      build("(;SZ[19]C[Black to live.]" + straightThree + ";B[aa]C[Correct])");
  ASSERT_TRUE(out.kept) << out.category << ": " << out.reason;
  EXPECT_NE(out.disagrees.find("the book plays A1"), std::string::npos) << out.disagrees;
  const sgfimport::ImportResult back = sgfimport::importProblems(out.sgf);
  ASSERT_EQ(back.problems.size(), 1u);
  EXPECT_NE(back.problems[0].rootComment.find("The book plays A1"), std::string::npos);
  // The solver's correct move leads; the book's is refuted.
  EXPECT_EQ(back.problems[0].nodes[0].written, "B[ba]");
  EXPECT_TRUE(back.problems[0].nodes[0].node.success || back.problems[0].nodes.size() > 1);
}

TEST(LibraryBuild, WithoutATaskTheGoalIsTheOneTheBooksMoveServes) {
  const library::Outcome out = build("(;SZ[19]" + straightThree + ";B[ba])");
  ASSERT_TRUE(out.kept) << out.category << ": " << out.reason;
  EXPECT_EQ(out.goal, "live");
  EXPECT_EQ(sgfimport::importProblems(out.sgf).problems[0].task, "Black to live");
}

TEST(LibraryBuild, LeavesOutWhatItCannotProveAndSaysWhy) {
  struct Case {
    const char* what;
    std::string sgf;
    std::int64_t nodes;
    std::string category;
  };
  const std::vector<Case> cases = {
      // White's three on the edge: one node a search judges neither the kill nor the first
      // moves.
      {"a budget too small",
       "(;SZ[19]C[Black to kill.]AB[fa][fb][ac][bc][cc][dc][ec][fc]AW[aa][ea][ab][bb][cb][db][eb]"
       ";B[ca])",
       1, "the solver's budget ran out"},
      // The same at twelve nodes: proved, but the check of the written tree runs out (not a
      // verdict the area changed).
      {"a budget too small for the check",
       "(;SZ[19]C[Black to kill.]AB[fa][fb][ac][bc][cc][dc][ec][fc]AW[aa][ea][ab][bb][cb][db][eb]"
       ";B[ca])",
       12, "the solver's budget ran out"},
      {"nothing to kill", "(;SZ[19]C[Black to kill.]AB[ca][cb][bc][ac];B[bb])", 200'000,
       "not life and death: no stones to live or to kill"},
      {"stones far from both edges", "(;SZ[19]AB[ee][fe][ef]AW[ge][gf][fg];B[ff])", 200'000,
       "a centre position"},
      {"Black alive already (two eyes): even a pass lives",
       "(;SZ[19]C[Black to live.]AB[ba][da][ab][bb][cb][db][ac][bc][cc][dc][ad][bd][cd][dd]"
       "AW[ea][eb][ec][ed][ae][be][ce][de][ee];B[aa])",
       200'000, "not a problem: the goal holds without a move"},
      // White's stones are a wall open to the board: the area around them to kill in does not
      // reach Black's own eye, where the book plays.
      {"the task cannot be done", "(;SZ[19]C[Black to kill.]" + straightThree + ";B[ba])", 200'000,
       "the book's move lies outside the solver's area"},
      // Black's two-point eye is dead. The book plays in it, where the solver reads and proves
      // it fails; or beyond White's wall, where the solver does not read at all.
      {"the solver proves the task cannot be done",
       "(;SZ[19]C[Black to live.]" + twoPointEye + ";B[aa]C[Correct])", 200'000,
       "the solver disagrees with the book"},
      {"the task cannot be done where the solver reads, and the book plays beyond it",
       "(;SZ[19]C[Black to live.]" + twoPointEye + ";B[ea]C[Correct])", 200'000,
       "the book's move lies outside the solver's area"},
  };
  for (const Case& c : cases) {
    const library::Outcome out = build(c.sgf, c.nodes);
    EXPECT_FALSE(out.kept) << c.what;
    EXPECT_EQ(out.category, c.category) << c.what << ": " << out.reason;
    EXPECT_FALSE(out.reason.empty()) << c.what;
    EXPECT_TRUE(out.sgf.empty()) << c.what;
  }
}

// Guanzi Pu 387 (White plays first; posed with the colours swapped, Black to kill). Its tree,
// written round the captures only the solver's model makes (beside a point outside its area),
// runs into one that nothing avoids, and the trainer refuses a later move; written as the
// search's choices give it, the tree holds. The problem is kept with that tree.
TEST(LibraryBuild, ATreeWrittenRoundModelOnlyCapturesIsWrittenAgainWhereItFails) {
  const library::Outcome out =
      build("(;SZ[19]AB[cq][cp][bp][ao][bn][dn][dm][cl]AW[aq][ap][bq][cr][bs][dq][dp][do];W[cn])",
            40'000);
  ASSERT_TRUE(out.kept) << out.category << ": " << out.reason;
  EXPECT_EQ(out.goal, "kill");
}

TEST(LibraryBuild, ARefusalOfTheImporterKeepsItsPlaceAndKind) {
  const sgfimport::ImportResult imported = sgfimport::importProblems("(;SZ[19]AB[aa])");
  ASSERT_EQ(imported.refused.size(), 1u);
  const library::Outcome out = library::refused(imported.refused[0]);
  EXPECT_FALSE(out.kept);
  EXPECT_EQ(out.index, 1);
  EXPECT_EQ(out.category, "not a problem: no moves");
  EXPECT_EQ(out.reason.rfind("1:", 0), 0u) << out.reason;
}

TEST(LibraryBuild, GradesGrowWithWorkAndDepthOnAFixedScale) {
  EXPECT_EQ(library::gradeOf(library::gradeScore(100, 2)), 1);
  EXPECT_EQ(library::gradeOf(library::gradeScore(0, 0)), 1);
  EXPECT_EQ(library::gradeOf(library::gradeScore(1'000'000'000, 40)), library::maxGrade);
  int previous = 0;
  for (int depth = 1; depth <= 21; depth += 2) {
    const int grade = library::gradeOf(library::gradeScore(10'000, depth));
    EXPECT_GE(grade, previous) << depth;
    previous = grade;
  }
  EXPECT_LT(library::gradeScore(1'000, 5), library::gradeScore(100'000, 5));
}

TEST(LibraryBuild, RankCorrelation) {
  struct Case {
    std::vector<double> x, y;
    double expected;
  };
  const std::vector<Case> cases = {
      {{1, 2, 3, 4}, {10, 20, 30, 40}, 1},
      {{1, 2, 3, 4}, {9, 5, 2, 1}, -1},
      {{1, 2, 3, 4}, {1, 1, 2, 2}, 0.894427},  // ties take their mean rank
      {{1, 2, 3, 4}, {5, 5, 5, 5}, 0},         // a constant says nothing
      {{1}, {1}, 0},
      {{1, 2, 3, 4, 5}, {2, 1, 4, 3, 5}, 0.8},
  };
  for (const Case& c : cases)
    EXPECT_NEAR(library::rankCorrelation(c.x, c.y), c.expected, 1e-5) << c.expected;
}

TEST(LibraryBuild, BookTitles) {
  EXPECT_EQ(library::bookTitle("gokyo-shumyo"), "Gokyo Shumyo");
  EXPECT_EQ(library::bookTitle("xuanxuan-qijing"), "Xuanxuan Qijing");
  EXPECT_EQ(library::bookTitle("mine_2"), "Mine 2");
}

}  // namespace
TEST(LibraryBuild, AFewUnjudgedFirstMovesAreJudgedAgainWithALargerBudget) {
  // The built-in one-one point: its pass takes more than 64 nodes to judge, and at most 320. At
  // 40 a search the pass is left unjudged, and eight times that judges it; at 8, eight times
  // that still leaves moves unjudged, the pass among them.
  const std::string oneOnePoint =
      "(;SZ[19]C[Black to live.]AB[bb][cb][db][ac][bc][cc]AW[fa][eb][fb][dc][ec][fc][ad][bd][cd]"
      "[dd];B[aa]C[Correct])";
  const library::Outcome judged = build(oneOnePoint, 40);
  EXPECT_TRUE(judged.kept) << judged.category << ": " << judged.reason;
  const library::Outcome left = build(oneOnePoint, 8);
  EXPECT_FALSE(left.kept);
  EXPECT_EQ(left.category, "the solver's budget ran out");
  const std::size_t unjudged = left.reason.find("first moves left unjudged: ");
  EXPECT_NE(unjudged, std::string::npos) << left.reason;
  EXPECT_LT(left.reason.find(" pass (", unjudged), left.reason.find(" (correct")) << left.reason;
}
