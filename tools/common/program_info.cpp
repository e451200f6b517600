/*
 * The version string shared by the project's programs, the desktop program's --help text, and the
 * handling of a leading --help or --version that a program's main can call before reading its own
 * arguments. answerStandardOption looks only at argv[1]: it prints either the help text it is
 * given or printVersion's block, and turns a failed write into an exit status. A return of -1
 * tells the caller the option was neither, so it goes on as usual.
 */
#include "tools/common/program_info.h"

#include <cstring>

#include "zandrel_version.h"

namespace program_info {

const char* const version = ZANDREL_VERSION;

const char* const zandrelHelp =
    "usage: zandrel [--help] [--version] [--library] [--] [FILE|FOLDER|BOOK]...\n"
    "The Go problem trainer. Without arguments it opens the ten built-in problems; with SGF\n"
    "files or folders of them (a folder's SGF files, also in subfolders, in natural order),\n"
    "those problems are the collection of the run, and the problem number is kept per\n"
    "collection. A BOOK is a collection of the installed library of classical problems, named\n"
    "as --library lists it (e.g. gokyo-shumyo); a file or folder of that name comes first.\n"
    "Problems that cannot be opened are listed on stderr and skipped. When a copy runs\n"
    "already, it opens them instead.\n"
    "\n"
    "  --help     show this help and exit\n"
    "  --version  show the version and exit\n"
    "  --library  list the library's books (name, problem count, file) and exit\n"
    "\n"
    "The keys, the settings file and the environment variables are in zandrel(1).\n";

void printVersion(std::FILE* out, const char* program) {
  std::fprintf(out,
               "%s %s\n"
               "Copyright (c) 2026 The Zandrel developers\n"
               "License MIT: <https://opensource.org/licenses/MIT>\n"
               "This is free software: you are free to change and redistribute it.\n"
               "There is NO WARRANTY, to the extent permitted by law.\n",
               program, version);
}

// Only the first argument is an option here: "zandrel FILE --help" returns -1 and FILE is opened,
// while "zandrel --help FILE" prints nothing on stdout and returns 2.
int answerStandardOption(int argc, char** argv, const char* program, const char* help) {
  if (argc < 2) return -1;
  const char* option = argv[1];
  const bool wantsHelp = std::strcmp(option, "--help") == 0;
  if (!wantsHelp && std::strcmp(option, "--version") != 0) return -1;
  if (argc > 2) {
    std::fprintf(stderr, "%s: %s takes no arguments (see %s --help)\n", program, option, program);
    return 2;
  }
  if (wantsHelp)
    std::fputs(help, stdout);
  else
    printVersion(stdout, program);
  // A full disk or a closed pipe is reported, not taken for an answer given.
  if (std::fflush(stdout) != 0 || std::ferror(stdout)) {
    // Status 1 keeps a write failure apart from the usage error's 2, so a script can tell them
    // apart.
    std::fprintf(stderr, "%s: cannot write the answer to standard output\n", program);
    return 1;
  }
  return 0;
}

}  // namespace program_info
