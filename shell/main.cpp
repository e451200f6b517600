// The desktop program: without arguments the ten built-in problems; with SGF files or folders,
// or the names of the library's books, their problems as the collection of this run.
#include <cstdio>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "problems/collection_files.h"
#include "problems/library_books.h"
#include "shell/shell.h"
#include "tools/common/program_info.h"

namespace {

// `zandrel --library`: each book's name, its problem count and its file, a book a line.
int listLibrary(int argc) {
  if (argc > 2) {
    std::fprintf(stderr, "zandrel: --library takes no arguments (see zandrel --help)\n");
    return 2;
  }
  const std::vector<collection::Book> books = collection::libraryBooks();
  if (books.empty()) {
    std::string folders;
    for (const std::string& f : collection::libraryFolders()) folders += "\n  " + f;
    std::fprintf(stderr, "zandrel: no library found; looked in:%s\n", folders.c_str());
    return 1;
  }
  for (const collection::Book& book : books) {
    const collection::Opened opened = collection::openPaths({book.path});
    std::printf("%-16s %5d problems  %s\n", book.name.c_str(), opened.records.size(),
                book.path.c_str());
  }
  if (std::fflush(stdout) != 0 || std::ferror(stdout)) {
    std::fprintf(stderr, "zandrel: cannot write the list to standard output\n");
    return 1;
  }
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  // --help and --version answer before any window opens.
  const int answered =
      program_info::answerStandardOption(argc, argv, "zandrel", program_info::zandrelHelp);
  if (answered >= 0) return answered;
  if (argc >= 2 && std::strcmp(argv[1], "--library") == 0) return listLibrary(argc);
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
  paths = collection::resolveBookNames(paths);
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
