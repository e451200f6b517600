// Speed of the SGF importer on the four classical collections (2,787 problems), read once into
// memory; the whole of importing and writing every record is timed.
#include <benchmark/benchmark.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "problems/import/problem_import.h"
#include "problems/record_writer.h"

namespace {

// Reads each collection whole, in the listed order, from the library source folder; a file that
// cannot be opened yields an empty text, which imports no problems.
std::vector<std::string> classicalCollections() {
  std::vector<std::string> texts;
  for (const char* name : {"xuanxuan-qijing", "guanzi-pu", "gokyo-shumyo", "gokyo-seimyo"}) {
    std::ifstream in(std::string(ZANDREL_LIBRARY_SOURCES) + "/" + name + ".sgf", std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    texts.push_back(text.str());
  }
  return texts;
}

void encodeTheFourClassicalCollections(benchmark::State& state) {
  const std::vector<std::string> texts = classicalCollections();
  // Declared outside the timed loop, so every description call in every iteration is handed the
  // same vector.
  std::vector<ProblemNode> storage;
  char record[recordTextCapacity];
  int written = 0;
  for (auto _ : state) {
    // Reset each iteration so the counter reports the records of one pass over the four texts, not
    // the sum over all iterations.
    written = 0;
    for (const std::string& text : texts) {
      const sgfimport::ImportResult result = sgfimport::importProblems(text);
      for (const sgfimport::ImportedProblem& p : result.problems) {
        RecordFault fault{};
        // The fault is fresh for each problem; what writeProblemRecord returns is summed into
        // `written`, the reported records counter.
        written += writeProblemRecord(p.description(storage), record, sizeof record, fault);
      }
    }
    benchmark::DoNotOptimize(written);
  }
  // A zero total means no text yielded a record, which the benchmark takes as the collections not
  // being found.
  if (written == 0) state.SkipWithError("no record written: the collections were not found");
  state.counters["records"] = written;
}
BENCHMARK(encodeTheFourClassicalCollections)->Unit(benchmark::kMillisecond);

}  // namespace
