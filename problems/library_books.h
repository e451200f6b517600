// The library of proven classical problems as the program finds it: its folders, its books, and
// a book opened by its collection name ("gokyo-shumyo") as a file is opened by its path.
#pragma once

#include <string>
#include <vector>

namespace collection {

// A book of the library: its collection name (the file's name without ".sgf") and its file.
struct Book {
  std::string name;
  std::string path;
};

// The folders that may hold the library, in the order names are looked up: the one
// ZANDREL_LIBRARY names (when set and not empty); the source tree's problems/library when the
// program runs from its build folder (beside a CMakeCache.txt), so a developer sees the books
// `make library` just wrote; and share/zandrel/library under the program's installation prefix.
std::vector<std::string> libraryFolders();

// Every book of the library, in folder order and by name within a folder; a name that an
// earlier folder holds already is left out, as a name look-up never reaches it.
std::vector<Book> libraryBooks();

// The file of the book so named (a name without "/"), or "" when no library folder holds it.
std::string bookPath(const std::string& name);

// The program's arguments with each book name that is not also a path replaced by the book's
// file: a path always wins, so what opened before opens the same.
std::vector<std::string> resolveBookNames(const std::vector<std::string>& arguments);

}  // namespace collection
