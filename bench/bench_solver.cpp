// Speed of the solver: the ten built-in problems proved together (each from its record: the
// region made, the table allocated, the verdict searched), and written into complete trees.
#include <benchmark/benchmark.h>

#include <optional>
#include <string>
#include <vector>

#include "problems/catalogue.h"
#include "solver/solve.h"
#include "tools/record/record_check.h"
#include "tools/record/solver_commands.h"

namespace {

struct Posed {
  solver::Setup setup;
  solver::Goal goal;
  solver::Line book;
};

// The catalogue's problems with the goal their first correct move serves, found once.
std::vector<Posed> catalogue() {
  std::vector<Posed> posed;
  for (int n = 1; n <= catalogueSize; ++n) {
    record::RecordContents contents;
    std::string error;
    if (!record::readRecord(ProblemCatalogue[n], contents, error)) return {};
    Posed p;
    p.setup = record::setupOf(contents.problem);
    p.book = record::firstCorrectLine(contents.problem.nodes);
    std::string reason;
    if (!record::chooseGoal(p.setup, "", p.book, solver::Budget{}, p.goal, reason, error))
      return {};
    posed.push_back(p);
  }
  return posed;
}

void solveTheTenBuiltInProblems(benchmark::State& state) {
  const std::vector<Posed> problems = catalogue();
  solver::SolveOptions options;
  options.judgeFirstMoves = false;
  options.writeTree = false;
  int proved = 0;
  for (auto _ : state) {
    proved = 0;
    for (const Posed& p : problems) {
      solver::Solution solution;
      std::string error;
      if (solver::solve(p.setup, p.goal, options, solution, error))
        proved += solution.verdict == solver::Verdict::correct;
    }
    benchmark::DoNotOptimize(proved);
  }
  if (proved != catalogueSize) state.SkipWithError("a built-in problem was not proved");
  state.counters["proved"] = proved;
}
BENCHMARK(solveTheTenBuiltInProblems)->Unit(benchmark::kMillisecond);

// Every first move judged and the complete tree written, as `zandrel-record solve` does.
void writeTheTenBuiltInTrees(benchmark::State& state) {
  const std::vector<Posed> problems = catalogue();
  std::size_t nodes = 0;
  for (auto _ : state) {
    nodes = 0;
    for (const Posed& p : problems) {
      solver::SolveOptions options;
      options.preferred = p.book;
      solver::Solution solution;
      std::string error;
      if (solver::solve(p.setup, p.goal, options, solution, error)) nodes += solution.tree.size();
    }
    benchmark::DoNotOptimize(nodes);
  }
  state.counters["nodes"] = static_cast<double>(nodes);
}
BENCHMARK(writeTheTenBuiltInTrees)->Unit(benchmark::kMillisecond);

}  // namespace
