/*
 * Finds the problem library's folders, lists its books and turns book names into their files.
 * libraryFolders gives the ordered folders, and both libraryBooks and bookPath walk them in that
 * order, so the first folder holding a name wins. resolveBookNames calls bookPath only for
 * arguments that are not existing paths. Filesystem errors are read as absence, never thrown.
 */
#include "problems/library_books.h"

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <set>
#include <system_error>

namespace collection {

namespace fs = std::filesystem;

namespace {

// The folder of the running program; empty where the system does not say (the browser).
fs::path programFolder() {
  std::error_code error;
  // Reading the link target through the error_code overload gives an empty path on systems without
  // /proc instead of throwing.
  const fs::path program = fs::read_symlink("/proc/self/exe", error);
  return error ? fs::path() : program.parent_path();
}

// The source tree a build folder was configured from, as its CMake cache names it; empty when
// the folder is not a build folder.
fs::path sourceTreeOf(const fs::path& buildFolder) {
  // A folder without the cache leaves the stream failed, so the loop reads nothing and the empty
  // path is returned.
  std::ifstream cache(buildFolder / "CMakeCache.txt");
  const std::string key = "CMAKE_HOME_DIRECTORY:INTERNAL=";
  for (std::string line; std::getline(cache, line);)
    if (line.rfind(key, 0) == 0) return fs::path(line.substr(key.size()));
  return {};
}

bool isSgf(const fs::path& path) {
  return path.extension() == ".sgf";
}

}  // namespace

std::vector<std::string> libraryFolders() {
  std::vector<std::string> folders;
  if (const char* chosen = std::getenv("ZANDREL_LIBRARY"); chosen != nullptr && *chosen != '\0')
    folders.emplace_back(chosen);
  const fs::path here = programFolder();
  // Without the program's folder, only the ZANDREL_LIBRARY folder, if any, can be offered.
  if (here.empty()) return folders;
  if (const fs::path source = sourceTreeOf(here); !source.empty())
    folders.push_back((source / "problems" / "library").string());
  // A program in /usr/bin gives /usr/share/zandrel/library.
  folders.push_back((here.parent_path() / "share" / "zandrel" / "library").string());
  return folders;
}

std::vector<Book> libraryBooks() {
  std::vector<Book> books;
  std::set<std::string> names;
  for (const std::string& folder : libraryFolders()) {
    std::error_code error;
    std::vector<Book> here;
    // A missing or unreadable folder sets the error, which ends the loop with nothing taken from
    // it.
    for (fs::directory_iterator it(folder, error), end; !error && it != end; it.increment(error)) {
      std::error_code statusError;
      if (!it->is_regular_file(statusError) || !isSgf(it->path())) continue;
      const std::string name = it->path().stem().string();
      // Only names from earlier folders are checked here; within one folder each stem is already
      // unique.
      if (names.count(name) == 0) here.push_back(Book{name, it->path().string()});
    }
    std::sort(here.begin(), here.end(),
              [](const Book& a, const Book& b) { return a.name < b.name; });
    // Names enter the set only after the whole folder is read.
    for (const Book& b : here) names.insert(b.name);
    books.insert(books.end(), here.begin(), here.end());
  }
  return books;
}

std::string bookPath(const std::string& name) {
  // These names could reach outside a library folder, so none of them is looked up.
  if (name.empty() || name.find('/') != std::string::npos || name == "." || name == "..") return "";
  for (const std::string& folder : libraryFolders()) {
    const fs::path file = fs::path(folder) / (name + ".sgf");
    std::error_code error;
    if (fs::is_regular_file(file, error)) return file.string();
  }
  return "";
}

std::vector<std::string> resolveBookNames(const std::vector<std::string>& arguments) {
  std::vector<std::string> resolved;
  for (const std::string& argument : arguments) {
    std::error_code error;
    // An error from exists counts as not a path, so the name is still tried as a book.
    const bool isPath = fs::exists(fs::path(argument), error);
    const std::string book = isPath ? std::string() : bookPath(argument);
    resolved.push_back(book.empty() ? argument : book);
  }
  return resolved;
}

}  // namespace collection
