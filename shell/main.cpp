// The desktop program: without arguments the ten built-in problems; with SGF files or folders,
// their problems as the collection of this run.
#include <cstdio>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "problems/collection_files.h"
#include "shell/shell.h"

namespace {

const char* const usage =
    "usage: zandrel [--help] [--version] [--] [FILE|FOLDER]...\n"
    "\n"
    "Without arguments: the ten built-in problems. With SGF files or folders (their SGF files,\n"
    "also in subfolders, in natural order): every problem in them, as the collection of this\n"
    "run; the problem number is kept per collection. Problems that cannot be opened are listed\n"
    "on stderr and skipped. When a copy runs already, it opens them instead.\n";

}  // namespace

int main(int argc, char** argv) {
  std::vector<std::string> paths;
  bool optionsEnd = false;
  for (int i = 1; i < argc; ++i) {
    const char* arg = argv[i];
    if (!optionsEnd && std::strcmp(arg, "--") == 0) {
      optionsEnd = true;
    } else if (!optionsEnd && std::strcmp(arg, "--help") == 0) {
      std::fputs(usage, stdout);
      return 0;
    } else if (!optionsEnd && std::strcmp(arg, "--version") == 0) {
      std::printf("zandrel %s\n", ZANDREL_VERSION);
      return 0;
    } else if (!optionsEnd && arg[0] == '-' && arg[1] != '\0') {
      std::fprintf(stderr, "zandrel: unknown option \"%s\"\n%s", arg, usage);
      return 2;
    } else {
      paths.emplace_back(arg);
    }
  }
  shell::setCollectionOpener(collection::openAndTell);
  if (!paths.empty()) {
    collection::Records records;
    if (!collection::openAndTell(paths, records)) return 2;
    collection::use(std::move(records));
    // A copy that runs already opens them in place of this one.
    platform::setPathsForOtherCopy(collection::absolutePaths(paths));
  }
  return shell::programMain();
}
