// zandrel-solver-survey: the solver over whole collections, for the long runs (`make
// solver-long`): how many problems it proves within a time limit, how long each took, how large
// their regions and written trees are. One line a problem on stdout, a summary at the end.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <fstream>
#include <iostream>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "problems/import/problem_import.h"
#include "problems/record_writer.h"
#include "solver/solve.h"
#include "tools/record/problem_source.h"
#include "tools/record/solver_commands.h"

namespace {

// Printed to stderr for an unknown option, a missing value or no files; main then returns 2.
const char* const usage =
    "usage: zandrel-solver-survey [--seconds S] [--nodes N] [--trees] [--regions] [--from N]\n"
    "                             [--count N] [--every N] [--empty-max N] [--empty-min N]\n"
    "                             [--no-hint] FILE.sgf...\n"
    "Judges every problem the importer can make a record of, each search limited to S seconds\n"
    "(default 1), or to N nodes with --nodes (then without a time limit unless --seconds is\n"
    "given too: node counts do not follow the machine's load). A decided problem's line ends\n"
    "with the size of its proof (\"proof N\", positions) where the table holds it whole: the\n"
    "nodes searched beyond it went to lines the proof does not need. --trees also writes each\n"
    "proven tree and counts its nodes. --from and --count take a slice of the problems, in\n"
    "order over all files; --every N every Nth of them.\n"
    "--regions draws each problem's region as the solver poses it (X O stones, + empty, # walls).\n"
    "--empty-max N leaves out problems whose regions (for either goal) have more than N empty\n"
    "points, before any search; --empty-min N those where a region has fewer than N.\n"
    "The search follows the book's correct line first where it is on it, as `solve` does;\n"
    "--no-hint leaves the line out, to judge the problems from the position alone.\n";

// The fewest empty points the region has for either goal; a large number when neither is posed.
int fewestEmptyPoints(const solver::Setup& setup) {
  // When makeProblem fails for both defenders, 1 << 20 remains, so --empty-max leaves the problem
  // out and --empty-min keeps it.
  int fewest = 1 << 20;
  // Black as defender is the live goal and White the kill goal, as drawRegion maps them; the
  // smaller empty count wins.
  for (const int defender : {solver::blackCell, solver::whiteCell}) {
    auto problem = std::make_unique<solver::Problem>();
    std::string error;
    if (!solver::makeProblem(setup.width, setup.height, setup.black, setup.white, setup.play,
                             defender, *problem, error))
      continue;
    int empty = 0;
    // Only cells listed in regionCells are counted; the comparison adds 1 for each empty one.
    for (int i = 0; i < problem->regionSize; ++i)
      empty += problem->start.cells[problem->regionCells[i]] == solver::emptyCell;
    fewest = std::min(fewest, empty);
  }
  return fewest;
}

// The region the solver poses, row 1 first: where the search may play and what it takes as safe.
void drawRegion(const solver::Setup& setup, solver::Goal goal) {
  // Prints nothing when the region cannot be posed for this goal.
  auto problem = std::make_unique<solver::Problem>();
  std::string error;
  if (!solver::makeProblem(setup.width, setup.height, setup.black, setup.white, setup.play,
                           goal == solver::Goal::live ? solver::blackCell : solver::whiteCell,
                           *problem, error))
    return;
  // The drawing spans from column and row 1 to the largest column and row of any region cell, each
  // capped at 19. Walls and stones beyond that extent are not drawn.
  int columns = 1, rows = 1;
  for (int i = 0; i < problem->regionSize; ++i) {
    columns = std::max(columns, solver::columnOf(problem->regionCells[i]) + 1);
    rows = std::max(rows, solver::rowOf(problem->regionCells[i]) + 1);
  }
  for (int r = 1; r <= std::min(rows, 19); ++r) {
    std::string text = "  ";
    for (int c = 1; c <= std::min(columns, 19); ++c) {
      const int cell = solver::cellOf(c, r);
      const int value = problem->start.cells[cell];
      // In the region an empty point is "+". Outside it a wall is "#" even over a stone, and other
      // points show their stone or ".". A row might read "  X + + # ".
      const char stone = value == solver::blackCell ? 'X' : value == solver::whiteCell ? 'O' : 0;
      if (problem->inRegion[cell])
        text += stone != 0 ? stone : '+';
      else if (problem->wall[cell])
        text += '#';
      else
        text += stone != 0 ? stone : '.';
      text += ' ';
    }
    std::cout << text << '\n';
  }
}

// Processor time, as the search's budget counts it: the figures do not follow the machine's load.
double secondsSince(std::clock_t start) {
  return static_cast<double>(std::clock() - start) / CLOCKS_PER_SEC;
}

// Whether the searches had a time limit: always, unless only a node budget was asked for.
bool budgetSecondsShown(long long nodeLimit, bool timed) {
  // False only for --nodes without --seconds. For example, --nodes 5000 alone gives false, and the
  // summary shows only the node count.
  return nodeLimit <= 0 || timed;
}

}  // namespace

int main(int argc, char** argv) {
  std::vector<std::string> args(argv + 1, argv + argc);
  double limit = 1;
  bool timed = false;
  long long nodeLimit = 0;
  bool trees = false, regions = false, hint = true;
  long from = 0, count = -1, every = 1, emptyMax = -1, emptyMin = -1;
  std::vector<std::string> files;
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string& a = args[i];
    // One of these seven options given last has no value to take. It falls through to the "-"
    // branch and prints the usage.
    if ((a == "--nodes" || a == "--seconds" || a == "--from" || a == "--count" || a == "--every" ||
         a == "--empty-max" || a == "--empty-min") &&
        i + 1 < args.size()) {
      const std::string& text = args[++i];
      // A whole number for all but the seconds; a count of nodes or problems at least 1.
      char* end = nullptr;
      // The whole text must parse, so "1e3" is taken as 1000 while "10x" is refused. NaN fails
      // !(value >= least). --seconds must be above 0, and the others must be whole. "--from 0" is
      // accepted; "--every 0" is refused.
      const double value = std::strtod(text.c_str(), &end);
      const bool whole = a != "--seconds";
      const double least = a == "--nodes" || a == "--every" || a == "--count" ? 1 : 0;
      if (end == text.c_str() || *end != '\0' || !(value >= least) || value > 1e15 ||
          (whole && value != std::floor(value)) || (!whole && !(value > 0))) {
        std::cerr << "zandrel-solver-survey: " << a << ": \"" << text << "\" is not "
                  << (whole ? "a whole number of at least " + std::to_string(int(least))
                            : std::string("a number of seconds"))
                  << '\n';
        return 2;
      }
      if (a == "--nodes") nodeLimit = static_cast<long long>(value);
      if (a == "--seconds") {
        limit = value;
        timed = true;
      }
      if (a == "--from") from = static_cast<long>(value);
      if (a == "--count") count = static_cast<long>(value);
      if (a == "--every") every = static_cast<long>(value);
      if (a == "--empty-max") emptyMax = static_cast<long>(value);
      if (a == "--empty-min") emptyMin = static_cast<long>(value);
    } else if (a == "--trees") {
      trees = true;
    } else if (a == "--regions") {
      regions = true;
    } else if (a == "--no-hint") {
      hint = false;
    } else if (!a.empty() && a[0] == '-') {
      std::cerr << usage;
      return 2;
    } else {
      files.push_back(a);
    }
  }
  // No file is an error with exit status 2, as for a bad option.
  if (files.empty() || !(limit > 0)) {
    std::cerr << usage;
    return 2;
  }
  // outcomes counts problems by verdict name or not-posed kind, printed in key order. provedTimes
  // holds the first solve's seconds for decided problems only.
  std::map<std::string, int> outcomes;
  std::vector<double> provedTimes;
  std::vector<std::size_t> treeSizes;
  int problems = 0, completeTrees = 0, bookAgrees = 0, bookJudged = 0;
  // Counts every problem that gets a record, across all files in order, so --from, --count and
  // --every slice one sequence over all files.
  long index = -1;
  for (const std::string& path : files) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
      // A file that cannot be read ends the run with status 1 and no summary; lines already
      // printed for earlier files stay.
      std::cerr << path << ": cannot read\n";
      return 1;
    }
    std::stringstream text;
    text << in.rdbuf();
    const sgfimport::ImportResult result = sgfimport::importProblems(text.str());
    std::vector<ProblemNode> storage;
    for (const sgfimport::ImportedProblem& p : result.problems) {
      char record[recordTextCapacity];
      RecordFault fault{};
      // A problem without a record is skipped before index counts it, so it takes no place in the
      // slice.
      if (!writeProblemRecord(p.description(storage), record, sizeof record, fault)) continue;
      ++index;
      // Example: --from 10 --count 5 --every 2 keeps indexes 10, 12 and 14.
      if (index < from || (count >= 0 && index >= from + count) || (index - from) % every != 0)
        continue;
      const record::Problem book = record::fromImported(p);
      const solver::Setup setup = record::setupOf(book);
      // These filters run before any search and before problems is counted, so problems they leave
      // out do not appear in the summary.
      if (emptyMax >= 0 && fewestEmptyPoints(setup) > emptyMax) continue;
      if (emptyMin >= 0 && fewestEmptyPoints(setup) < emptyMin) continue;
      ++problems;
      const solver::Line bookLine = record::firstCorrectLine(book.nodes);
      solver::Budget budget;
      // With only --nodes, seconds is 0, meaning no time limit as the usage says, and nodes is the
      // limit. Otherwise seconds is limit, and without --nodes the node budget is 1 << 60.
      budget.seconds = nodeLimit > 0 && !timed ? 0 : limit;
      budget.nodes = nodeLimit > 0 ? nodeLimit : std::int64_t{1} << 60;
      std::string line = path.substr(path.find_last_of('/') + 1) + " " + std::to_string(p.index);
      solver::Goal goal;
      std::string reason, error;
      // The goal is chosen on a short budget; the problem's own judgement gets the full one.
      solver::Budget choosing = budget;
      // Example: --seconds 4 --nodes 1000 chooses with 0.25 s and 250 nodes; --nodes 3 alone with
      // 0 s and 1 node.
      if (budget.seconds > 0) choosing.seconds = std::min(limit, 0.25);
      if (nodeLimit > 0) choosing.nodes = std::max<std::int64_t>(1, nodeLimit / 4);
      if (!record::chooseGoal(setup, p.task, bookLine, choosing, goal, reason, error)) {
        // The model cannot pose it: say the first reason, shortened to its kind.
        std::string kind = error.substr(error.find(": ") + 2);
        kind = kind.substr(0, kind.find(':'));
        if (kind.rfind("the region has more", 0) == 0) kind = "region too large";
        outcomes["not posed: " + kind] += 1;
        std::cout << line << " not-posed " << error << '\n';
        continue;
      }
      solver::SolveOptions options;
      options.budget = budget;
      // The timed solve looks for the verdict only; a tree is written in a second solve, and only
      // with --trees.
      options.judgeFirstMoves = false;
      options.writeTree = false;
      if (hint) options.preferred = bookLine;
      solver::Solution solution;
      const std::clock_t start = std::clock();
      if (!solver::solve(setup, goal, options, solution, error)) {
        outcomes["not posed"] += 1;
        std::cout << line << " not-posed " << error << '\n';
        continue;
      }
      // Processor time of the main solve alone; choosing the goal and judging the book's move are
      // outside it.
      const double spent = secondsSince(start);
      outcomes[solver::verdictName(solution.verdict)] += 1;
      // Unknown verdicts are left out, so the "decided within" counts cover only decided problems.
      if (solution.verdict != solver::Verdict::unknown) provedTimes.push_back(spent);
      // The book's first move is judged alone with the full budget and compared with the whole
      // problem's verdict. bookJudged counts only decided problems that have a book line.
      if (!bookLine.empty() && solution.verdict != solver::Verdict::unknown) {
        std::string why;
        const solver::Verdict first =
            solver::judgeLine(setup, goal, solver::Line{bookLine[0]}, budget, why);
        ++bookJudged;
        if (first == solution.verdict) ++bookAgrees;
      }
      line += " region " + std::to_string(solution.regionSize) + " empty " +
              std::to_string(solution.emptyPoints) + " " + solver::goalName(goal) + " " +
              solver::verdictName(solution.verdict) + " " + std::to_string(spent) + "s " +
              std::to_string(solution.searched) + " nodes";
      if (solution.proofSize > 0) line += " proof " + std::to_string(solution.proofSize);
      // The second solve always prefers the book's line, even with --no-hint, and its time is not
      // measured.
      if (trees && solution.verdict == solver::Verdict::correct) {
        options.writeTree = true;
        options.preferred = bookLine;
        solver::Solution full;
        if (solver::solve(setup, goal, options, full, error)) {
          treeSizes.push_back(full.tree.size());
          // everyDefence adds 1 when true.
          completeTrees += full.everyDefence;
          line += " tree " + std::to_string(full.tree.size()) +
                  (full.everyDefence ? " complete" : " cut");
        }
      }
      // The flush shows each problem's line as soon as it is done during a long run.
      std::cout << line << '\n' << std::flush;
      if (regions) drawRegion(setup, goal);
    }
  }
  std::sort(provedTimes.begin(), provedTimes.end());
  // Counts decided searches of at most s seconds. For example, times 0.4, 2.5 and 70 give 1, 2 and
  // 2 for 1, 10 and 60 s.
  auto within = [&](double s) {
    return std::count_if(provedTimes.begin(), provedTimes.end(), [&](double t) { return t <= s; });
  };
  std::cout << "problems " << problems << "\n";
  for (const auto& [what, n] : outcomes) std::cout << "  " << what << ": " << n << "\n";
  std::cout << "decided within 1 s: " << within(1) << ", 10 s: " << within(10)
            << ", 60 s: " << within(60) << " (limit ";
  // Example outputs: "(limit 1 s a search)", "(limit 2 s, 5000 nodes a search)" or "(limit 5000
  // nodes a search)".
  if (budgetSecondsShown(nodeLimit, timed)) std::cout << limit << " s";
  if (budgetSecondsShown(nodeLimit, timed) && nodeLimit > 0) std::cout << ", ";
  if (nodeLimit > 0) std::cout << nodeLimit << " nodes";
  std::cout << " a search)\n";
  std::cout << "the book's first move has the problem's verdict: " << bookAgrees << " of "
            << bookJudged << "\n";
  if (!treeSizes.empty()) {
    // After sorting, the median is the upper middle for an even count (sizes 3, 5, 8, 10 give 8),
    // and the mean is rounded down by integer division.
    std::sort(treeSizes.begin(), treeSizes.end());
    std::size_t total = 0;
    for (const std::size_t s : treeSizes) total += s;
    std::cout << "trees written: " << treeSizes.size() << ", nodes median "
              << treeSizes[treeSizes.size() / 2] << ", mean " << total / treeSizes.size()
              << ", largest " << treeSizes.back() << ", every defence answered in " << completeTrees
              << "\n";
  }
  return 0;
}
