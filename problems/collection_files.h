// Opening a collection from SGF files and folders: every problem the importer takes and the
// trainer can play becomes a record; what cannot be opened is told, with its place.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "problems/collection.h"

namespace collection {

// How a collection's settings key is named: by the paths opened (stable on a desktop), or by
// the problems' contents (where paths mean nothing, as for files dropped into a browser).
enum class KeyBy { paths, content };

// A file larger than this is refused rather than read.
constexpr std::uintmax_t maxFileBytes = 16u << 20;

struct Opened {
  Records records;
  // One line for each problem skipped and each file or folder that could not be read, as
  // "FILE:LINE:COLUMN: problem N: skipped: why" or "PATH: why".
  std::vector<std::string> messages;
  int skipped = 0;
};

// The problems in these files and folders (a folder's SGF files, also in its subfolders, in
// natural order), in the order given.
Opened openPaths(const std::vector<std::string>& paths, KeyBy keyBy = KeyBy::paths);

// A file's path and bytes, read already: for a program without a file system (the browser's),
// whose files are handed over in memory.
struct FileText {
  std::string path;
  std::string text;
};

// The problems in these files, in the order given, as openPaths opens the same files from disk
// (the same records and messages, each named by its path).
Opened openTexts(const std::vector<FileText>& files, KeyBy keyBy = KeyBy::content);

// The paths made absolute, so that another copy (with another working folder) finds them.
std::vector<std::string> absolutePaths(const std::vector<std::string>& paths);

// Opens the files and folders for the program: what cannot be opened is told on stderr, with a
// count of the problems skipped; false, after saying so, when no problem could be opened.
bool openAndTell(const std::vector<std::string>& paths, Records& records);

// The built-in problems' words (titles, tasks, comments), from their files built into the
// program; for collection::setBuiltInWords.
Records builtInWords();

// Natural order: runs of digits compare as numbers, so "2.sgf" comes before "10.sgf".
bool naturalLess(std::string_view a, std::string_view b);

}  // namespace collection
