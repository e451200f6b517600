// Opening a collection of 10,000 problems in one file (the ten built-in problems' files, each a
// thousand times), as `zandrel FILE` opens it: reading, importing, checking each problem as the
// record tool's encode does, and keeping the records. Also reported: the heap the opened
// collection keeps (`keptBytes`), the program's cost beyond its own.
#include <benchmark/benchmark.h>
#include <malloc.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "problems/collection_files.h"

namespace {

namespace fs = std::filesystem;

const fs::path& tenThousandProblems() {
  static const fs::path path = [] {
    std::string problems;
    for (const fs::directory_entry& e :
         fs::directory_iterator(fs::path(ZANDREL_SOURCE_DIR) / "problems" / "sgf")) {
      std::ifstream in(e.path(), std::ios::binary);
      std::stringstream text;
      text << in.rdbuf();
      problems += text.str();
    }
    const fs::path file = fs::temp_directory_path() / "zandrel-bench-10000.sgf";
    std::ofstream out(file, std::ios::binary);
    for (int i = 0; i < 1000; ++i) out << problems;
    return file;
  }();
  return path;
}

void openTenThousandProblems(benchmark::State& state) {
  const std::string path = tenThousandProblems().string();
  int problems = 0;
  std::size_t kept = 0;
  for (auto _ : state) {
    const std::size_t before = mallinfo2().uordblks;
    collection::Opened opened = collection::openPaths({path});
    kept = mallinfo2().uordblks - before;
    problems = opened.records.size();
    benchmark::DoNotOptimize(opened);
  }
  if (problems != 10000) state.SkipWithError("the file did not open as 10,000 problems");
  state.counters["problems"] = problems;
  state.counters["keptBytes"] = static_cast<double>(kept);
}
// Opening uses every core: the wall-clock time is what the player waits, and the processor time
// of the whole process (every thread) is the work.
BENCHMARK(openTenThousandProblems)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->MeasureProcessCPUTime();

}  // namespace
