// The desktop program: without arguments the ten built-in problems; with SGF files or folders,
// their problems as the collection of this run.
#include <cstdio>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "problems/collection_files.h"
#include "shell/shell.h"
#include "tools/common/program_info.h"

int main(int argc, char** argv) {
  // --help and --version answer before any window opens.
  const int answered =
      program_info::answerStandardOption(argc, argv, "zandrel", program_info::zandrelHelp);
  if (answered >= 0) return answered;
  std::vector<std::string> paths;
  bool optionsEnd = false;
  for (int i = 1; i < argc; ++i) {
    const char* arg = argv[i];
    if (!optionsEnd && std::strcmp(arg, "--") == 0) {
      optionsEnd = true;
    } else if (!optionsEnd && arg[0] == '-' && arg[1] != '\0') {
      std::fprintf(stderr, "zandrel: unknown option \"%s\" (a file named so: -- %s)\n%s", arg, arg,
                   program_info::zandrelHelp);
      return 2;
    } else {
      paths.emplace_back(arg);
    }
  }
  shell::setCollectionOpener(collection::openAndTell);
  collection::setBuiltInWords(collection::builtInWords());
  if (!paths.empty()) {
    collection::Records records;
    if (!collection::openAndTell(paths, records)) return 2;
    collection::use(std::move(records));
    // A copy that runs already opens them in place of this one.
    platform::setPathsForOtherCopy(collection::absolutePaths(paths));
  }
  return shell::programMain();
}
