// The solver: its rules against the trainer's, small positions it must prove (board diagrams),
// trees it must refute, the trees it writes, and its verdicts against a plain exhaustive search.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <limits>
#include <memory>
#include <optional>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "board/go_board.h"
#include "problems/catalogue.h"
#include "problems/import/problem_import.h"
#include "solver/solve.h"
#include "tests/solver/oracle.h"
#include "tools/record/problem_source.h"
#include "tools/record/record_check.h"
#include "tools/record/solver_commands.h"

namespace {

using solver::Goal;
using solver::Verdict;

// ---- diagrams: one line a row, row 1 first; X Black, O White, . empty ----

struct Diagram {
  solver::Setup setup;
  std::vector<std::string> rows;
};

Diagram diagram(const char* text) {
  Diagram d;
  std::string line;
  for (const char* p = text;; ++p) {
    if (*p == '\n' || *p == '\0') {
      if (!line.empty()) d.rows.push_back(line);
      line.clear();
      if (*p == '\0') break;
    } else if (*p != ' ') {
      line += *p;
    }
  }
  d.setup.height = static_cast<int>(d.rows.size());
  d.setup.width = static_cast<int>(d.rows[0].size());
  for (int r = 1; r <= d.setup.height; ++r)
    for (int c = 1; c <= d.setup.width; ++c) {
      const char ch = d.rows[static_cast<std::size_t>(r - 1)][static_cast<std::size_t>(c - 1)];
      if (ch == 'X') d.setup.black.push_back(BoardPoint{c, r});
      if (ch == 'O') d.setup.white.push_back(BoardPoint{c, r});
    }
  return d;
}

BoardPoint at(const char* name) {
  if (std::string(name) == "pass") return PassPoint;
  return BoardPoint{name[0] - 'A' + 1, std::atoi(name + 1)};
}

Verdict after(const solver::Setup& setup, Goal goal, std::vector<const char*> moves) {
  solver::Line line;
  for (const char* m : moves) line.push_back(at(m));
  std::string error;
  const Verdict v = solver::judgeLine(setup, goal, line, solver::Budget{}, error);
  EXPECT_EQ(error, "");
  return v;
}

// A tree in the record's node form from "depth move mark" triples: mark 1 a correct leaf.
std::vector<ProblemNode> tree(std::vector<std::tuple<int, const char*, int>> nodes) {
  std::vector<ProblemNode> out;
  for (const auto& [depth, move, success] : nodes) {
    const BoardPoint p = at(move);
    out.push_back(ProblemNode{depth, p.column, p.row, static_cast<Flag>(success)});
  }
  return out;
}

std::string disagreements(const solver::TreeCheck& check) {
  std::string text;
  for (const solver::Disagreement& d : check.disagreements)
    text += solver::lineText(d.line) + ": " + d.what + "\n";
  return text;
}

// Black's straight three in the corner: the middle point makes two eyes.
const char* const straightThree = R"(
  . . . X O
  X X X X O
  O O O O O)";

// White's straight three: Black kills at the middle.
const char* const whiteStraightThree = R"(
  . . . O X
  O O O O X
  X X X X X)";

// Black and White share the two liberties A1 and E1: whoever fills one is captured, and the
// four stones Black would then take leave it a straight four, alive. Neither plays: seki.
const char* const seki = R"(
  . O O O . X O
  X X X X X X O
  O O O O O O O)";

TEST(SolverVerdicts, SmallPositionsFromDiagrams) {
  struct Case {
    const char* name;
    const char* board;
    Goal goal;
    std::vector<const char*> moves;
    Verdict verdict;
  };
  const std::vector<Case> cases = {
      {"straight three: the vital point lives",
       straightThree,
       Goal::live,
       {"B1"},
       Verdict::correct},
      {"straight three: the end point dies", straightThree, Goal::live, {"A1"}, Verdict::wrong},
      {"straight three: the other end dies", straightThree, Goal::live, {"C1"}, Verdict::wrong},
      {"straight three: a pass dies", straightThree, Goal::live, {"pass"}, Verdict::wrong},
      {"straight three: the problem", straightThree, Goal::live, {}, Verdict::correct},
      {"White's three: the vital point kills",
       whiteStraightThree,
       Goal::kill,
       {"B1"},
       Verdict::correct},
      {"White's three: the end lets it live",
       whiteStraightThree,
       Goal::kill,
       {"A1"},
       Verdict::wrong},
      {"seki counts as life: passing keeps it", seki, Goal::live, {"pass"}, Verdict::correct},
      {"seki: filling a shared liberty dies", seki, Goal::live, {"A1"}, Verdict::wrong},
      {"seki: so does the other one", seki, Goal::live, {"E1"}, Verdict::wrong},
  };
  for (const Case& c : cases)
    EXPECT_EQ(after(diagram(c.board).setup, c.goal, c.moves), c.verdict) << c.name;
}

// Black lives only by a ko, at D1; the verdicts are the exhaustive search's.
const char* const koForLife = R"(
  . X . . O
  X X X . O
  O O O O O)";

// Where the whole position's search runs out, the book's first move is proved alone. Whatever
// that move is (right, wrong, a pass, a point outside the area, off the board), the verdict is
// then the full search's or unknown, never another; and on one node a search the straight
// three's vital point is proved where the whole position is not.
TEST(SolverVerdicts, TheBooksMoveProvedAloneKeepsTheVerdictExact) {
  struct Case {
    const char* board;
    Goal goal;
    BoardPoint book;
  };
  const BoardPoint offTheBoard{20, 20};
  // Two points of eye space: Black cannot live.
  const char* const twoPoints = R"(
    . . X O
    X X X O
    O O O O)";
  const std::vector<Case> cases = {
      {twoPoints, Goal::live, at("A1")},
      {twoPoints, Goal::live, at("B1")},
      {straightThree, Goal::live, at("B1")},
      {straightThree, Goal::live, at("A1")},
      {straightThree, Goal::live, at("pass")},
      {straightThree, Goal::live, at("E3")},
      {straightThree, Goal::live, offTheBoard},
      {whiteStraightThree, Goal::kill, at("B1")},
      {whiteStraightThree, Goal::kill, at("C1")},
      {seki, Goal::live, at("pass")},
      {seki, Goal::live, at("A1")},
      {koForLife, Goal::live, at("D1")},
      {koForLife, Goal::live, at("A1")},
  };
  for (const Case& c : cases) {
    const solver::Setup setup = diagram(c.board).setup;
    solver::SolveOptions plain;
    solver::Solution expected;
    std::string error;
    ASSERT_TRUE(solver::solve(setup, c.goal, plain, expected, error)) << error;
    for (const std::int64_t nodes : {std::int64_t{1}, std::int64_t{20'000'000}}) {
      solver::SolveOptions book;
      book.budget.nodes = nodes;
      book.judgeFirstMoves = false;
      book.writeTree = false;
      book.preferred = {c.book};
      solver::Solution solution;
      ASSERT_TRUE(solver::solve(setup, c.goal, book, solution, error)) << error;
      if (solution.verdict != Verdict::unknown || nodes > 1) {
        EXPECT_EQ(solution.verdict, expected.verdict)
            << c.board << " " << c.book.column << "," << c.book.row << " " << nodes;
      }
    }
  }
  solver::SolveOptions tiny;
  tiny.budget.nodes = 1;
  tiny.judgeFirstMoves = false;
  tiny.writeTree = false;
  solver::Solution alone, whole;
  std::string error;
  ASSERT_TRUE(solver::solve(diagram(straightThree).setup, Goal::live, tiny, whole, error));
  tiny.preferred = {at("B1")};
  ASSERT_TRUE(solver::solve(diagram(straightThree).setup, Goal::live, tiny, alone, error));
  EXPECT_EQ(whole.verdict, Verdict::unknown);
  EXPECT_EQ(alone.verdict, Verdict::correct);
}

// One search judges the problem and then each first move, keeping its table: a disproof found
// below a position of an earlier search's path may have leaned on that path (a repetition counted
// as the prover's loss), and must not decide that position when a later search starts there.
// In this corner the problem's search meets C1's ko with such a disproof; C1 alone kills.
TEST(SolverVerdicts, FirstMovesJudgedAfterTheProblemAsEachAlone) {
  const char* const board = R"(
    O O . O X
    O O O X X
    . O . . X
    X X X X X)";
  const solver::Setup setup = diagram(board).setup;
  solver::SolveOptions options;
  options.writeTree = false;
  solver::Solution solution;
  std::string error;
  ASSERT_TRUE(solver::solve(setup, Goal::kill, options, solution, error)) << error;
  ASSERT_FALSE(solution.firstMoves.empty());
  bool sawC1 = false;
  for (const solver::FirstMove& m : solution.firstMoves) {
    std::string why;
    const Verdict alone = solver::judgeLine(setup, Goal::kill, {m.point}, solver::Budget{}, why);
    EXPECT_EQ(m.verdict, alone) << m.point.column << "," << m.point.row << " " << why;
    if (m.point.column == 3 && m.point.row == 1) {
      sawC1 = true;
      EXPECT_EQ(m.verdict, Verdict::correct);
    }
  }
  EXPECT_TRUE(sawC1);
}

// The static verdict of death: it fires only where at most one point, or two side by side, of
// those the defender could use touch neither the attacker's safe stones nor the outside, and the
// search's verdicts stay exact around it.
TEST(SolverStatic, DeathWhereAtMostOneEyeCanBeMade) {
  struct Case {
    const char* name;
    const char* board;
    Goal goal;
    bool fires;
  };
  const std::vector<Case> cases = {
      {"a strip on the first line under the wall", R"(
        . X . X . O
        O O O O O O)",
       Goal::live, true},
      {"White's strip, Black to kill", R"(
        . O . O . X
        X X X X X X)",
       Goal::kill, true},
      {"an attacker stone joined to the wall holds its point", R"(
        . X O X . O
        O O O O O O)",
       Goal::live, true},
      {"two rows: A1 and B1 the only inside points, side by side", R"(
        . X . O
        X X . O
        O O O O)",
       Goal::live, true},
      {"A1 the only inside point (White kills at B2)", R"(
        . X O
        X . O
        O O O)",
       Goal::live, true},
      {"a straight three, Black to play its middle", R"(
        . . . X O
        X X X X O
        O O O O O)",
       Goal::live, false},
      {"a straight three whose middle White holds", R"(
        . O . X O
        X X X X O
        O O O O O)",
       Goal::live, true},
      {"a White stone Black could capture", R"(
        . X O X . O
        X X X X X O
        O O O O O O)",
       Goal::live, false},
      {"two eyes", R"(
        . X . X O
        X X X X O
        O O O O O)",
       Goal::live, false},
      {"an open side: the outside touches every point", R"(
        . X .
        O O O)",
       Goal::live, true},
  };
  for (const Case& c : cases) {
    const solver::Setup setup = diagram(c.board).setup;
    auto problem = std::make_unique<solver::Problem>();
    std::string error;
    ASSERT_TRUE(solver::makeProblem(setup.width, setup.height, setup.black, setup.white, {},
                                    c.goal == Goal::live ? solver::blackCell : solver::whiteCell,
                                    *problem, error))
        << c.name << ": " << error;
    for (const bool byWalks : {false, true}) {
      solver::Rules rules(*problem, byWalks);
      EXPECT_EQ(rules.defenderCannotLive(problem->start), c.fires) << c.name << " " << byWalks;
    }
  }
  // The verdicts: Black cannot live in the strip; Black kills White's, but not by passing, which
  // lets White end the game with its stones.
  const solver::Setup strip = diagram(cases[0].board).setup;
  EXPECT_EQ(after(strip, Goal::live, {}), Verdict::wrong);
  const solver::Setup whiteStrip = diagram(cases[1].board).setup;
  EXPECT_EQ(after(whiteStrip, Goal::kill, {}), Verdict::correct);
  EXPECT_EQ(after(whiteStrip, Goal::kill, {"pass"}), Verdict::wrong);
  EXPECT_EQ(after(diagram(cases[4].board).setup, Goal::live, {"pass"}), Verdict::wrong);
  EXPECT_EQ(after(diagram(cases[8].board).setup, Goal::live, {"pass"}), Verdict::correct);
  // The straight three: Black lives at its middle, and dies when White gets there first.
  EXPECT_EQ(after(diagram(cases[5].board).setup, Goal::live, {}), Verdict::correct);
  EXPECT_EQ(after(diagram(cases[5].board).setup, Goal::live, {"pass"}), Verdict::wrong);
  EXPECT_EQ(after(diagram(cases[6].board).setup, Goal::live, {}), Verdict::wrong);
}

// The catalogue's problem 9 (Black to live in the corner): A1 lives; B1 dies, since White's
// answer D1 and then E1, filling White's own point, leaves Black one eye.
solver::Setup oneOnePoint() {
  std::ifstream in(std::string(ZANDREL_SOURCE_DIR) + "/problems/sgf/09-one-one-point.sgf");
  std::stringstream text;
  text << in.rdbuf();
  const sgfimport::ImportResult result = sgfimport::importProblems(text.str());
  EXPECT_EQ(result.problems.size(), 1u);
  return record::setupOf(record::fromImported(result.problems.at(0)));
}

TEST(SolverVerdicts, AResultThatNeedsAKoIsKoNeverCorrect) {
  const solver::Setup ko = diagram(koForLife).setup;
  EXPECT_EQ(after(ko, Goal::live, {}), Verdict::ko);
  EXPECT_EQ(after(ko, Goal::live, {"D1"}), Verdict::ko);
  EXPECT_EQ(after(ko, Goal::live, {"D2"}), Verdict::wrong);
  EXPECT_EQ(after(ko, Goal::live, {"C1"}), Verdict::wrong);

  const solver::Setup setup = oneOnePoint();
  EXPECT_EQ(after(setup, Goal::live, {"A1"}), Verdict::correct);
  // White's proof needs W E1, a point that is White's own eye: a search that never let the
  // side being proved fill its own eye called this a ko.
  EXPECT_EQ(after(setup, Goal::live, {"B1"}), Verdict::wrong);
  solver::TreeCheck check;
  std::string error;
  ASSERT_TRUE(solver::checkTree(
      setup, Goal::live,
      tree({{1, "A1", 0}, {2, "B1", 0}, {3, "C1", 1}, {1, "B1", 0}, {2, "D1", 0}, {3, "A1", 1}}),
      solver::Budget{}, check, error))
      << error;
  EXPECT_NE(disagreements(check).find("B B1 W D1 B A1: marked correct, but it is"),
            std::string::npos)
      << disagreements(check);
}

// The book's line is followed first. The library's problems of Gokyo Shumyo are proved with
// their lines within the library's budget, 40 000 nodes a search (its first, with 18 empty
// points, took over 300 000 without the line when this was written). A hinted move followed past
// its node's threshold would come straight back, again and again, and spend the budget.
TEST(SolverSearch, TheBooksLineIsFollowedFirst) {
  std::ifstream in(std::string(ZANDREL_SOURCE_DIR) + "/problems/library/gokyo-shumyo.sgf",
                   std::ios::binary);
  ASSERT_TRUE(in);
  std::stringstream text;
  text << in.rdbuf();
  const sgfimport::ImportResult books = sgfimport::importProblems(text.str());
  ASSERT_FALSE(books.problems.empty());
  for (std::size_t n = 0; n < books.problems.size(); ++n) {
    const record::Problem book = record::fromImported(books.problems[n]);
    const std::optional<Goal> goal = solver::goalOfTask(books.problems[n].task);
    ASSERT_TRUE(goal) << n;
    solver::SolveOptions options;
    options.budget.nodes = 40'000;
    options.judgeFirstMoves = false;
    options.writeTree = false;
    options.preferred = record::firstCorrectLine(book.nodes);
    solver::Solution solution;
    std::string error;
    ASSERT_TRUE(solver::solve(record::setupOf(book), *goal, options, solution, error)) << error;
    EXPECT_EQ(solution.verdict, Verdict::correct) << "problem " << n + 1;
    EXPECT_LE(solution.searched, 2 * 40'000) << "problem " << n + 1;
  }
}

// A long search tells its progress now and then, with the nodes searched so far, never more
// often than asked; and the same search without a listener gives the same verdict.
TEST(SolverSearch, ReportsProgressEverySoManyNodes) {
  const solver::Setup setup = diagram(koForLife).setup;
  solver::Problem problem;
  std::string error;
  ASSERT_TRUE(solver::makeProblem(setup.width, setup.height, setup.black, setup.white, {},
                                  solver::blackCell, problem, error))
      << error;
  std::vector<std::int64_t> told;
  solver::Search search(problem, 14);
  search.setProgress([&](std::int64_t nodes) { told.push_back(nodes); }, 8);
  EXPECT_EQ(search.judge(problem.start), Verdict::ko);
  ASSERT_FALSE(told.empty());
  EXPECT_EQ(told.size(), static_cast<std::size_t>(search.nodes() / 8));
  for (std::size_t i = 0; i < told.size(); ++i) EXPECT_EQ(told[i], 8 * std::int64_t(i + 1));

  solver::Search quiet(problem, 14);
  EXPECT_EQ(quiet.judge(problem.start), Verdict::ko);
  EXPECT_EQ(quiet.nodes(), search.nodes());
}

// The table follows the region, and is smaller only where the budget's nodes could not fill it.
// A budget in seconds leaves the nodes all but unlimited: that must keep the region's table
// (the nodes times sixteen once wrapped round to the smallest, and long searches crawled).
TEST(SolverSearch, TheTableFollowsTheRegionUnlessTheBudgetIsSmall) {
  struct Case {
    int regionSize;
    std::int64_t nodes;
    bool writesTree;
    int bits;
  };
  const Case cases[] = {
      {8, 20'000'000, false, 14},
      {16, 20'000'000, false, 18},
      {40, 20'000'000, false, 21},
      {40, 1'000, false, 14},
      {40, 65'536, false, 20},
      {40, 65'537, false, 21},
      {40, 1'000, true, 21},
      {40, std::int64_t{1} << 60, false, 21},
      {40, std::numeric_limits<std::int64_t>::max(), false, 21},
  };
  auto problem = std::make_unique<solver::Problem>();
  for (const Case& c : cases) {
    problem->regionSize = c.regionSize;
    solver::Budget budget;
    budget.nodes = c.nodes;
    EXPECT_EQ(solver::tableBitsFor(*problem, budget, c.writesTree), c.bits)
        << c.regionSize << " points, " << c.nodes << " nodes" << (c.writesTree ? ", tree" : "");
  }
}

TEST(SolverCheck, NamesEachDisagreementWithItsLine) {
  const solver::Setup setup = diagram(straightThree).setup;
  struct Case {
    const char* name;
    std::vector<ProblemNode> nodes;
    std::string expected;  // the whole report
  };
  const std::vector<Case> cases = {
      {"the book's tree",
       tree({{1, "B1", 1}, {1, "A1", 0}, {2, "B1", 0}, {1, "C1", 0}, {2, "B1", 0}}), ""},
      {"a wrong answer marked correct",
       tree({{1, "A1", 0}, {2, "C1", 0}, {3, "B1", 1}, {1, "B1", 1}}),
       "B A1: marked correct, but it is wrong: White answers W B1\n"
       "B A1 W C1 B B1: marked correct, but it is wrong: White answers W C1\n"},
      {"the correct move marked wrong and left out of the right place",
       tree({{1, "A1", 0}, {2, "B1", 0}, {1, "C1", 0}, {2, "B1", 0}, {3, "A1", 0}, {1, "pass", 1}}),
       "B pass: marked correct, but it is wrong: White answers W B1\n"
       "B B1: a correct first move the tree leaves out\n"},
      {"a line that works marked wrong", tree({{1, "B1", 0}, {1, "A1", 1}}),
       "B B1: marked wrong, but it reaches the goal against every defence\n"
       "B A1: marked correct, but it is wrong: White answers W B1\n"},
  };
  for (const Case& c : cases) {
    solver::TreeCheck check;
    std::string error;
    ASSERT_TRUE(solver::checkTree(setup, Goal::live, c.nodes, solver::Budget{}, check, error))
        << c.name << ": " << error;
    EXPECT_EQ(disagreements(check), c.expected) << c.name;
  }
}

TEST(SolverCheck, TakesTheGoalTheBooksFirstMoveServes) {
  for (const char* board : {straightThree, whiteStraightThree}) {
    solver::TreeCheck check;
    std::string error;
    ASSERT_TRUE(solver::checkTree(diagram(board).setup, std::nullopt, tree({{1, "B1", 1}}),
                                  solver::Budget{}, check, error))
        << error;
    EXPECT_EQ(check.goal, board == straightThree ? Goal::live : Goal::kill) << check.goalReason;
    EXPECT_EQ(disagreements(check), "");
  }
}

// Every catalogue problem: solved, its tree is a record the trainer plays to "Success", and the
// solver's own check of it finds nothing.
TEST(SolverTrees, TheCatalogueSolvedIntoCompleteProvenRecords) {
  for (int n = 0; n < catalogueSize; ++n) {
    record::RecordContents contents;
    std::string error;
    ASSERT_TRUE(record::readRecord(ProblemCatalogue[n + 1], contents, error)) << error;
    const record::Problem& book = contents.problem;
    solver::TreeCheck bookCheck;
    ASSERT_TRUE(solver::checkTree(record::setupOf(book), std::nullopt, book.nodes, solver::Budget{},
                                  bookCheck, error))
        << n << ": " << error;
    EXPECT_EQ(disagreements(bookCheck), "") << "problem " << n + 1;

    solver::SolveOptions options;
    options.preferred = record::firstCorrectLine(book.nodes);
    solver::Solution solution;
    ASSERT_TRUE(solver::solve(record::setupOf(book), bookCheck.goal, options, solution, error));
    EXPECT_EQ(solution.verdict, Verdict::correct) << n;
    EXPECT_TRUE(solution.everyDefence) << n;
    ASSERT_FALSE(solution.tree.empty());
    // The book's first move leads.
    EXPECT_EQ(solution.tree[0].column, options.preferred[0].column) << n;
    EXPECT_EQ(solution.tree[0].row, options.preferred[0].row) << n;

    record::Problem written = book;
    written.nodes = solution.tree;
    std::vector<ProblemNode> storage;
    char text[recordTextCapacity];
    RecordFault fault{};
    ASSERT_TRUE(writeProblemRecord(record::describe(written), text, sizeof text, fault))
        << n << ": " << fault.message;
    const record::PlayFindings play = record::checkPlay(text);
    EXPECT_TRUE(play.illegal.empty()) << n;
    EXPECT_TRUE(record::checkSolvable(written).empty()) << n;

    solver::TreeCheck own;
    ASSERT_TRUE(solver::checkTree(record::setupOf(written), bookCheck.goal, written.nodes,
                                  solver::Budget{}, own, error));
    EXPECT_EQ(disagreements(own), "") << "problem " << n + 1;
  }
}

// The solver gives the points outside its area to White, so that a Black chain beside one can be
// captured there; on the trainer's board that point is empty and nothing is taken. The tree must
// win by lines the trainer plays as the solver did where it can: here Black's G1 stone (next to
// the empty H1) was taken in a refutation, and White's next move on G1 refused.
TEST(SolverTrees, LinesAvoidCapturesThatOnlyTheModelMakes) {
  const Diagram d = diagram(R"(
    . X . . . . . .
    O X . . . X O .
    . O X X X O O .
    . O X O O . . .
    . . O . . . . .
    . . . O . . . .
    . . . . . . . .)");
  solver::SolveOptions options;
  options.preferred = {at("F1")};
  options.budget.nodes = 200'000;
  solver::Solution solution;
  std::string error;
  ASSERT_TRUE(solver::solve(d.setup, Goal::live, options, solution, error)) << error;
  ASSERT_EQ(solution.verdict, Verdict::correct);
  EXPECT_TRUE(solution.everyDefence);
  EXPECT_GT(solution.refutations, 0);
  record::Problem written;
  written.width = d.setup.width;
  written.height = d.setup.height;
  written.black = d.setup.black;
  written.white = d.setup.white;
  written.nodes = solution.tree;
  char text[recordTextCapacity];
  RecordFault fault{};
  ASSERT_TRUE(writeProblemRecord(record::describe(written), text, sizeof text, fault))
      << fault.message;
  const record::PlayFindings play = record::checkPlay(text);
  std::string refused;
  for (const record::Finding& f : play.illegal) refused += f.message + "\n";
  EXPECT_EQ(refused, "");
}

// A tree stopped by the record's size or by the nodes allowed for writing it is never called
// complete, and what it holds is still proven.
TEST(SolverTrees, ATreeCutShortIsNeverCalledComplete) {
  record::RecordContents contents;
  std::string error;
  // The second-line five: its first move leaves White defences to answer.
  ASSERT_TRUE(record::readRecord(ProblemCatalogue[10], contents, error)) << error;
  const record::Problem& book = contents.problem;
  const solver::Setup setup = record::setupOf(book);
  solver::TreeCheck bookCheck;
  ASSERT_TRUE(
      solver::checkTree(setup, std::nullopt, book.nodes, solver::Budget{}, bookCheck, error));
  struct Case {
    const char* name;
    int maxNodes;
    std::int64_t treeNodes;
    bool outOfBudget;
  };
  for (const Case& c : {Case{"two entries", 2, 0, false}, Case{"three entries", 3, 0, false},
                        Case{"one node to write it", maxRecordNodes, 1, true}}) {
    solver::SolveOptions options;
    options.preferred = record::firstCorrectLine(book.nodes);
    options.maxNodes = c.maxNodes;
    options.treeNodes = c.treeNodes;
    solver::Solution solution;
    ASSERT_TRUE(solver::solve(setup, bookCheck.goal, options, solution, error)) << error;
    EXPECT_EQ(solution.verdict, Verdict::correct) << c.name;
    EXPECT_FALSE(solution.everyDefence) << c.name;
    EXPECT_EQ(solution.treeOutOfBudget, c.outOfBudget) << c.name;
    ASSERT_FALSE(solution.tree.empty()) << c.name;
    solver::TreeCheck own;
    ASSERT_TRUE(
        solver::checkTree(setup, bookCheck.goal, solution.tree, solver::Budget{}, own, error));
    // A record too small to hold every correct first move leaves some out; nothing it holds
    // may be wrong.
    for (const solver::Disagreement& d : own.disagreements)
      EXPECT_TRUE(c.maxNodes < maxRecordNodes &&
                  d.what == "a correct first move the tree leaves out")
          << c.name << ": " << solver::lineText(d.line) << ": " << d.what;
  }
}

// ---- the rules against the trainer's game object ----

// The static tests as sets of bits (regions of up to 64 points) and as chain walks: the same
// answers in every position random play reaches in the catalogue's regions, for either defender.
TEST(SolverStatic, SetsOfPointsAgreeWithTheWalks) {
  std::mt19937 random(26);
  int deaths = 0, lives = 0, positions = 0;
  for (int n = 0; n < catalogueSize; ++n) {
    record::RecordContents contents;
    std::string error;
    ASSERT_TRUE(record::readRecord(ProblemCatalogue[n + 1], contents, error));
    const record::Problem& book = contents.problem;
    for (const int defender : {solver::blackCell, solver::whiteCell}) {
      auto problem = std::make_unique<solver::Problem>();
      if (!solver::makeProblem(book.width, book.height, book.black, book.white, {}, defender,
                               *problem, error))
        continue;
      ASSERT_LE(problem->regionSize, 64);
      solver::Rules sets(*problem), walks(*problem, true);
      for (int game = 0; game < 200; ++game) {
        solver::Position position = problem->start;
        for (int step = 0; step < 80 && position.stones[defender] > 0; ++step) {
          const int pick = static_cast<int>(random() % (problem->regionSize + 1));
          const int cell =
              pick >= problem->regionSize ? solver::passMove : problem->regionCells[pick];
          solver::Position next = position;
          if (!sets.play(next, cell, 0)) continue;
          // The attacker's sets the search hands from a position to its child, against the
          // child's own; and the filter before the test of death never hides a death.
          const solver::Rules::AttackerSets handed =
              position.toMove != problem->attacker || cell == solver::passMove
                  ? sets.attackerSets(position)
                  : sets.withAttackerOn(sets.attackerSets(position), cell);
          position = next;
          ++positions;
          const solver::Rules::AttackerSets own = sets.attackerSets(position);
          if (next.toMove == defender && cell != solver::passMove) {
            ASSERT_EQ(handed.points, own.points) << "problem " << n + 1;
            ASSERT_EQ(handed.beside, own.beside) << "problem " << n + 1;
          }
          const bool death = walks.defenderCannotLive(position);
          if (death) {
            ASSERT_TRUE(sets.deathPossible(own)) << "problem " << n + 1;
          }
          const bool life = walks.unconditionallyAlive(position, defender);
          ASSERT_EQ(sets.defenderCannotLive(position), death)
              << "problem " << n + 1 << " after " << solver::cellName(cell);
          ASSERT_EQ(sets.unconditionallyAlive(position, defender), life)
              << "problem " << n + 1 << " after " << solver::cellName(cell);
          deaths += death;
          lives += life;
        }
      }
    }
  }
  EXPECT_GT(positions, 20000);
  EXPECT_GT(deaths, 0) << "random play never met a static death";
  EXPECT_GT(lives, 0) << "random play never met unconditional life";
  RecordProperty("deaths", deaths);
  RecordProperty("lives", lives);
}

// Whether two positions are the same game state, every cell and field.
bool samePosition(const solver::Position& a, const solver::Position& b) {
  return std::equal(std::begin(a.cells), std::end(a.cells), std::begin(b.cells)) &&
         a.stoneHash == b.stoneHash && a.toMove == b.toMove && a.lastMove == b.lastMove &&
         a.lastTookOne == b.lastTookOne && a.lastPassed == b.lastPassed && a.koCell == b.koCell &&
         std::equal(std::begin(a.stones), std::end(a.stones), std::begin(b.stones));
}

// Random moves inside each catalogue problem's region, each tried on both boards: both must
// take or refuse it alike (ko included) and leave the same stones; taking the move back, taken
// or refused, must give the position it was played from, and assigning the position to the
// problem's start must give it whole.
TEST(SolverRules, AgreeWithTheTrainersOnRandomPlay) {
  std::mt19937 random(20261213);
  int closedAreas = 0, totalKoRefusals = 0;
  for (int n = 0; n < catalogueSize; ++n) {
    record::RecordContents contents;
    std::string error;
    ASSERT_TRUE(record::readRecord(ProblemCatalogue[n + 1], contents, error));
    const record::Problem& book = contents.problem;
    for (const int defender : {solver::blackCell, solver::whiteCell}) {
      auto problem = std::make_unique<solver::Problem>();
      // The side whose area the surrounding stones close: the defender the problem poses.
      if (!solver::makeProblem(book.width, book.height, book.black, book.white, {}, defender,
                               *problem, error) ||
          !problem->notes.empty())
        continue;
      ++closedAreas;
      solver::Rules rules(*problem);
      GoBoard trainer;
      ASSERT_TRUE(trainer.openRecord(ProblemCatalogue[n + 1]));
      int koRefusals = 0;
      for (int game = 0; game < 30; ++game) {
        trainer.resetPosition(false);
        solver::Position position = problem->start;
        for (int step = 0; step < 120; ++step) {
          const int pick = static_cast<int>(random() % (problem->regionSize + 2));
          const int cell =
              pick >= problem->regionSize ? solver::passMove : problem->regionCells[pick];
          const BoardPoint p = cell == solver::passMove
                                   ? PassPoint
                                   : BoardPoint{solver::columnOf(cell), solver::rowOf(cell)};
          solver::Position next = position;
          const bool solverTakes = rules.play(next, cell, 0);
          const bool trainerTakes = trainer.playMove(p.column, p.row, false);
          ASSERT_EQ(solverTakes, trainerTakes)
              << "problem " << n + 1 << " move " << solver::cellName(cell);
          solver::Position back = next;
          rules.takeBack(back, position);
          ASSERT_TRUE(samePosition(back, position))
              << "problem " << n + 1 << " move " << solver::cellName(cell) << " taken back";
          solver::Position copy = problem->start;
          rules.assign(copy, next);
          ASSERT_TRUE(samePosition(copy, next))
              << "problem " << n + 1 << " move " << solver::cellName(cell) << " assigned";
          if (!solverTakes) {
            koRefusals += position.koCell == cell;
            continue;
          }
          position = next;
          for (int i = 0; i < problem->regionSize; ++i) {
            const int c = problem->regionCells[i];
            const int stone = position.cells[c] == solver::blackCell   ? black
                              : position.cells[c] == solver::whiteCell ? white
                                                                       : empty;
            ASSERT_EQ(GoBoard::cellColour(trainer.cells[solver::columnOf(c)][solver::rowOf(c)]),
                      stone)
                << "problem " << n + 1 << " at " << solver::cellName(c);
          }
        }
      }
      totalKoRefusals += koRefusals;
    }
  }
  EXPECT_GE(closedAreas, catalogueSize);
  EXPECT_GT(totalKoRefusals, 0) << "random play never met a ko";
}

// ---- against the exhaustive search ----

// Random tiny corners: the last row and column the attacker's wall, inside a few stones of
// each colour and 2 to `maxEmpty` empty points. The solver's verdict on the problem and on every
// first move must be the exhaustive search's. Gives the number of kos met.
int compareWithTheExhaustiveSearch(unsigned seed, int maxEmpty, int corners) {
  std::mt19937 random(seed);
  std::mt19937 hints(11);  // apart, so that the corners drawn stay the same
  int compared = 0, kos = 0;
  std::int64_t proofs = 0;
  for (int round = 0; round < 100 * corners && compared < corners; ++round) {
    oracle::Game game;
    game.width = 3 + static_cast<int>(random() % 3);
    game.height = 3 + static_cast<int>(random() % 2);
    game.defender = random() % 2 == 0 ? 'X' : 'O';
    const char attacker = game.defender == 'X' ? 'O' : 'X';
    game.cells.assign(static_cast<std::size_t>(game.width * game.height), '.');
    int empties = 0, defenders = 0;
    for (int r = 0; r < game.height; ++r)
      for (int c = 0; c < game.width; ++c) {
        char& cell = game.cells[static_cast<std::size_t>(r * game.width + c)];
        if (r == game.height - 1 || c == game.width - 1) {
          cell = attacker;
          continue;
        }
        const unsigned roll = random() % 10;
        cell = roll < 4 ? '.' : roll < 8 ? game.defender : attacker;
        empties += cell == '.';
        defenders += cell == game.defender;
      }
    if (empties < 2 || empties > maxEmpty || defenders == 0) continue;
    solver::Setup setup;
    setup.width = game.width;
    setup.height = game.height;
    for (int i = 0; i < game.width * game.height; ++i) {
      const BoardPoint p{i % game.width + 1, i / game.width + 1};
      if (game.cells[static_cast<std::size_t>(i)] == 'X') setup.black.push_back(p);
      if (game.cells[static_cast<std::size_t>(i)] == 'O') setup.white.push_back(p);
    }
    const Goal goal = game.defender == 'X' ? Goal::live : Goal::kill;
    std::string error;
    auto problem = std::make_unique<solver::Problem>();
    // Setups with a chain already without liberties are no positions; the solver's model
    // must also see the same closed area.
    if (!solver::makeProblem(setup.width, setup.height, setup.black, setup.white, {},
                             game.defender == 'X' ? solver::blackCell : solver::whiteCell, *problem,
                             error) ||
        !problem->notes.empty())
      continue;
    solver::Rules rules(*problem);
    bool sane = true;
    for (int i = 0; i < game.width * game.height; ++i)
      if (game.cells[static_cast<std::size_t>(i)] == '.' &&
          !problem->inRegion[solver::cellOf(i % game.width + 1, i / game.width + 1)])
        sane = false;  // an empty point the defender cannot reach: not the same game
    for (int i = 0; i < problem->regionSize; ++i) {
      const int c = problem->regionCells[i];
      if (problem->start.cells[c] != solver::emptyCell && !rules.hasLiberty(problem->start, c))
        sane = false;
    }
    if (!sane) continue;
    ++compared;
    auto toVerdict = [](oracle::Result r) {
      return r == oracle::Result::correct ? Verdict::correct
             : r == oracle::Result::ko    ? Verdict::ko
                                          : Verdict::wrong;
    };
    const Verdict whole = after(setup, goal, {});
    EXPECT_EQ(whole, toVerdict(oracle::judge(game))) << game.cells;
    kos += whole == Verdict::ko;
    // A hint only orders the search: a line of random points followed first, right or wrong,
    // leaves every verdict as it was, the position's and each first move's.
    {
      const auto randomLine = [&] {
        std::vector<int> line;
        for (int i = 0; i < 6; ++i)
          line.push_back(solver::cellOf(1 + static_cast<int>(hints() % (game.width - 1)),
                                        1 + static_cast<int>(hints() % (game.height - 1))));
        return line;
      };
      solver::Search search(*problem);
      search.setHint(randomLine());
      EXPECT_EQ(search.judge(problem->start), whole) << game.cells << " hinted";
      for (const int move : search.legalMoves(problem->start)) {
        solver::Position child = problem->start;
        rules.play(child, move, 0);
        search.setHint(randomLine());
        const int index = move == solver::passMove
                              ? game.width * game.height
                              : (solver::rowOf(move) - 1) * game.width + solver::columnOf(move) - 1;
        EXPECT_EQ(search.judge(child), toVerdict(oracle::judgeAfter(game, index)))
            << game.cells << " hinted, move " << index;
      }
      // solve() gives the book's line for a verdict alone.
      solver::SolveOptions hinted;
      hinted.judgeFirstMoves = false;
      hinted.writeTree = false;
      for (const int cell : randomLine())
        hinted.preferred.push_back(BoardPoint{solver::columnOf(cell), solver::rowOf(cell)});
      solver::Solution solution;
      EXPECT_TRUE(solver::solve(setup, goal, hinted, solution, error)) << error;
      EXPECT_EQ(solution.verdict, whole) << game.cells << " hinted solve";
    }
    // A decided position's proof can be read back whole from the table: the search's ends,
    // passes and captures seen the same way, and no entry of the proof missing.
    if (whole == Verdict::correct || whole == Verdict::wrong) {
      solver::SolveOptions quick;
      quick.judgeFirstMoves = false;
      quick.writeTree = false;
      solver::Solution solution;
      EXPECT_TRUE(solver::solve(setup, goal, quick, solution, error)) << error;
      EXPECT_GT(solution.proofSize, 0) << game.cells;
      proofs += solution.proofSize;
    }
    for (int move = 0; move <= game.width * game.height; ++move) {
      const oracle::Result expected = oracle::judgeAfter(game, move);
      if (expected == oracle::Result::illegal) continue;
      const BoardPoint p = move == game.width * game.height
                               ? PassPoint
                               : BoardPoint{move % game.width + 1, move / game.width + 1};
      std::string why;
      const Verdict got = solver::judgeLine(setup, goal, {p}, solver::Budget{}, why);
      EXPECT_EQ(got, toVerdict(expected))
          << game.cells << " width " << game.width << " move " << move << " " << why;
    }
  }
  EXPECT_EQ(compared, corners);
  ::testing::Test::RecordProperty("proofPositions", static_cast<int>(proofs));
  return kos;
}

TEST(SolverOracle, AgreesWithAnExhaustiveSearchOnTinyCorners) {
  RecordProperty("kos", compareWithTheExhaustiveSearch(7, 5, 300));
}

// Corners of up to seven empty points, where repetitions and kos are many more: a minute or so,
// run by `make solver-long`. Judging a problem and then its first moves with one table once
// called a killing move ko in one of these (seed 1).
TEST(SolverOracle, DISABLED_AgreesOnLargerCorners) {
  for (const unsigned seed : {1u, 2u, 3u})
    RecordProperty("kos" + std::to_string(seed), compareWithTheExhaustiveSearch(seed, 7, 300));
}

}  // namespace
