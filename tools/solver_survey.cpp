// zandrel-solver-survey: the solver over whole collections, for the long runs (`make
// solver-long`): how many problems it proves within a time limit, how long each took, how large
// their regions and written trees are. One line a problem on stdout, a summary at the end.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <fstream>
#include <iostream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "problems/import/problem_import.h"
#include "problems/record_writer.h"
#include "solver/solve.h"
#include "tools/record/problem_source.h"
#include "tools/record/solver_commands.h"

namespace {

const char* const usage =
    "usage: zandrel-solver-survey [--seconds S] [--trees] [--from N] [--count N] [--every N]\n"
    "                             FILE.sgf...\n"
    "Judges every problem the importer can make a record of, each search limited to S seconds\n"
    "(default 1); with --trees also writes each proven tree and counts its nodes. --from and\n"
    "--count take a slice of the problems, in order over all files; --every N every Nth of them.\n";

// Processor time, as the search's budget counts it: the figures do not follow the machine's load.
double secondsSince(std::clock_t start) {
  return static_cast<double>(std::clock() - start) / CLOCKS_PER_SEC;
}

}  // namespace

int main(int argc, char** argv) {
  std::vector<std::string> args(argv + 1, argv + argc);
  double limit = 1;
  bool trees = false;
  long from = 0, count = -1, every = 1;
  std::vector<std::string> files;
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string& a = args[i];
    if ((a == "--seconds" || a == "--from" || a == "--count" || a == "--every") &&
        i + 1 < args.size()) {
      const double value = std::atof(args[++i].c_str());
      if (a == "--seconds") limit = value;
      if (a == "--from") from = static_cast<long>(value);
      if (a == "--count") count = static_cast<long>(value);
      if (a == "--every") every = std::max(1L, static_cast<long>(value));
    } else if (a == "--trees") {
      trees = true;
    } else if (!a.empty() && a[0] == '-') {
      std::cerr << usage;
      return 2;
    } else {
      files.push_back(a);
    }
  }
  if (files.empty() || !(limit > 0)) {
    std::cerr << usage;
    return 2;
  }
  std::map<std::string, int> outcomes;
  std::vector<double> provedTimes;
  std::vector<std::size_t> treeSizes;
  int problems = 0, completeTrees = 0, bookAgrees = 0, bookJudged = 0;
  long index = -1;
  for (const std::string& path : files) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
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
      if (!writeProblemRecord(p.description(storage), record, sizeof record, fault)) continue;
      ++index;
      if (index < from || (count >= 0 && index >= from + count) || (index - from) % every != 0)
        continue;
      ++problems;
      const record::Problem book = record::fromImported(p);
      const solver::Setup setup = record::setupOf(book);
      const solver::Line bookLine = record::firstCorrectLine(book.nodes);
      solver::Budget budget;
      budget.seconds = limit;
      budget.nodes = std::int64_t{1} << 60;
      std::string line = path.substr(path.find_last_of('/') + 1) + " " + std::to_string(p.index);
      solver::Goal goal;
      std::string reason, error;
      // The goal is chosen on a short budget; the problem's own judgement gets the full one.
      solver::Budget choosing = budget;
      choosing.seconds = std::min(limit, 0.25);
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
      options.judgeFirstMoves = false;
      options.writeTree = false;
      solver::Solution solution;
      const std::clock_t start = std::clock();
      if (!solver::solve(setup, goal, options, solution, error)) {
        outcomes["not posed"] += 1;
        std::cout << line << " not-posed " << error << '\n';
        continue;
      }
      const double spent = secondsSince(start);
      outcomes[solver::verdictName(solution.verdict)] += 1;
      if (solution.verdict != solver::Verdict::unknown) provedTimes.push_back(spent);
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
      if (trees && solution.verdict == solver::Verdict::correct) {
        options.writeTree = true;
        options.preferred = bookLine;
        solver::Solution full;
        if (solver::solve(setup, goal, options, full, error)) {
          treeSizes.push_back(full.tree.size());
          completeTrees += full.everyDefence;
          line += " tree " + std::to_string(full.tree.size()) +
                  (full.everyDefence ? " complete" : " cut");
        }
      }
      std::cout << line << '\n' << std::flush;
    }
  }
  std::sort(provedTimes.begin(), provedTimes.end());
  auto within = [&](double s) {
    return std::count_if(provedTimes.begin(), provedTimes.end(), [&](double t) { return t <= s; });
  };
  std::cout << "problems " << problems << "\n";
  for (const auto& [what, n] : outcomes) std::cout << "  " << what << ": " << n << "\n";
  std::cout << "decided within 1 s: " << within(1) << ", 10 s: " << within(10)
            << ", 60 s: " << within(60) << " (limit " << limit << " s a search)\n";
  std::cout << "the book's first move has the problem's verdict: " << bookAgrees << " of "
            << bookJudged << "\n";
  if (!treeSizes.empty()) {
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
