// Files and folders to a collection: listed, read within a bound, imported and checked as the
// record tool's encode checks them, so the trainer never poses a problem it cannot finish.
#include "problems/collection_files.h"

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <exception>
#include <filesystem>
#include <iterator>
#include <mutex>
#include <system_error>
#include <thread>
#include <utility>

#if defined(__GLIBC__)
#include <malloc.h>
#endif

#include "platform/platform.h"
#include "problems/catalogue.h"
#include "problems/import/problem_import.h"
#include "tools/record/record_check.h"

namespace collection {

namespace fs = std::filesystem;

namespace {

bool isDigit(char c) {
  return c >= '0' && c <= '9';
}

char lowerAscii(char c) {
  return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

bool hasSgfExtension(const fs::path& path) {
  const std::string ext = path.extension().string();
  return ext.size() == 4 && ext[0] == '.' && lowerAscii(ext[1]) == 's' &&
         lowerAscii(ext[2]) == 'g' && lowerAscii(ext[3]) == 'f';
}

std::string reason(const std::error_code& error) {
  std::string text = error.message();
  return text.empty() ? "unknown error" : text;
}

// The SGF files below a folder, in natural order of their paths within it.
void listFolder(const fs::path& folder, std::vector<fs::path>& files, Opened& opened) {
  std::vector<std::string>& messages = opened.messages;
  std::error_code error;
  fs::recursive_directory_iterator it(folder, error), end;
  if (error) {
    messages.push_back(folder.string() + ": cannot read the folder: " + reason(error));
    opened.skipped += 1;
    return;
  }
  std::vector<fs::path> found;
  for (; it != end; it.increment(error)) {
    if (error) {
      messages.push_back(folder.string() + ": cannot read all of the folder: " + reason(error));
      opened.skipped += 1;
      break;
    }
    std::error_code statusError;
    if (it->is_regular_file(statusError) && hasSgfExtension(it->path()))
      found.push_back(it->path());
  }
  std::sort(found.begin(), found.end(), [](const fs::path& a, const fs::path& b) {
    return naturalLess(a.generic_string(), b.generic_string());
  });
  if (found.empty() && !error) {
    messages.push_back(folder.string() + ": no SGF files (*.sgf) in the folder");
    opened.skipped += 1;
  }
  files.insert(files.end(), found.begin(), found.end());
}

// The file's bytes; false, with a message, when it cannot be read or is too large.
bool readFile(const fs::path& path, std::string& text, std::vector<std::string>& messages) {
  std::error_code error;
  const std::uintmax_t size = fs::file_size(path, error);
  if (error) {
    messages.push_back(path.string() + ": cannot read: " + reason(error));
    return false;
  }
  if (size > maxFileBytes) {
    messages.push_back(path.string() + ": too large (" + std::to_string(size) +
                       " bytes; at most 16 MiB)");
    return false;
  }
  // C's files rather than a stream: streams bring the locale machinery into the browser's page.
  std::FILE* in = std::fopen(path.c_str(), "rb");
  if (in == nullptr) {
    messages.push_back(path.string() + ": cannot open the file");
    return false;
  }
  text.clear();
  char buffer[16384];
  std::size_t got;
  while ((got = std::fread(buffer, 1, sizeof buffer, in)) > 0 && text.size() <= maxFileBytes)
    text.append(buffer, got);
  const bool failed = std::ferror(in) != 0;
  std::fclose(in);
  if (failed || text.size() > maxFileBytes) {
    messages.push_back(path.string() + ": cannot read the whole file");
    return false;
  }
  return true;
}

// The record with the words its file gives: the title (the file name and the problem's number
// where the file names none), the task, the comments.
void addWithWords(Records& records, const std::string& line, const sgfimport::ImportedProblem& p,
                  const fs::path& path, bool several) {
  std::string title = p.title;
  if (title.empty()) {
    title = path.stem().string();
    if (several) title += " " + std::to_string(p.index);
  }
  std::vector<std::pair<int, std::string_view>> comments;
  comments.emplace_back(0, p.rootComment);
  for (std::size_t i = 0; i < p.nodes.size(); ++i)
    comments.emplace_back(static_cast<int>(i) + 1, p.nodes[i].comment);
  records.add(line.c_str(), title, p.task, comments);
}

// What became of one game tree: refused by the importer, refused by the check, or a record.
struct Outcome {
  bool imported = false;
  sgfimport::ImportedProblem problem;
  sgfimport::Refusal refusal;
  bool encoded = false;
  std::string line;
  std::vector<std::string> errors;
};

// work(i) for every i below count, on every core the machine has when there is enough of it:
// importing and checking are most of the time a large collection takes to open, and trees are
// independent. The calling thread first does first() (reading the next trees), then takes part.
// The browser's program has one thread.
template <typename Work, typename First>
void forEachIndex(std::size_t count, Work work, First first) {
#if defined(__EMSCRIPTEN__)
  first();
  for (std::size_t i = 0; i < count; ++i) work(i);
#else
  constexpr std::size_t perThread = 64;
  const std::size_t cores = std::max(1u, std::thread::hardware_concurrency());
  const std::size_t threads = std::min({cores, std::size_t{8}, count / perThread});
  if (threads < 2) {
    first();
    for (std::size_t i = 0; i < count; ++i) work(i);
    return;
  }
  // Taken a few at a time, so that a thread left with hard problems does not hold up the end.
  constexpr std::size_t few = 16;
  std::atomic<std::size_t> next{0};
  std::mutex failedLock;
  std::exception_ptr failed;
  auto fail = [&] {
    const std::lock_guard<std::mutex> hold(failedLock);
    if (!failed) failed = std::current_exception();
    next = count;
  };
  auto run = [&] {
    try {
      for (std::size_t from; (from = next.fetch_add(few)) < count;)
        for (std::size_t i = from; i < std::min(count, from + few); ++i) work(i);
    } catch (...) {
      fail();
    }
  };
  std::vector<std::thread> others;
  others.reserve(threads - 1);
  for (std::size_t t = 1; t < threads; ++t) others.emplace_back(run);
  try {
    first();
  } catch (...) {
    fail();
  }
  run();
  for (std::thread& t : others) t.join();
  if (failed) std::rethrow_exception(failed);
#endif
}

// Every problem of one file's text that the trainer can play; `path` names the file.
void openText(const fs::path& path, const std::string& text, Opened& opened) {
  const std::string name = path.string();
  auto at = [&](const sgfimport::Location& l) {
    return name + ":" + std::to_string(l.line) + ":" + std::to_string(l.column) + ": ";
  };
  bool several = false;
  auto label = [&](int index) {
    return several ? "problem " + std::to_string(index) + ": " : std::string();
  };
  // Told in this order, as the record tool tells them: what of the file was lost, the problems
  // the importer refused, then those the check refused.
  std::vector<std::string> lost, refused, failed;
  // A batch of trees at a time, so that a large file is never held whole as trees.
  constexpr std::size_t batchTrees = 1024;
  sgfimport::CollectionReader reader(text);
  std::vector<Outcome> outcomes;
  int trees = 0;
  // The screen's size is read once here, before any thread's board asks for it.
  (void)platform::screenWidth();
  // Two batches: the next is read while the threads import and check this one.
  sgfimport::Collection batches[2];
  bool more = reader.next(batches[0], batchTrees);
  for (int current = 0; more; current = 1 - current) {
    const sgfimport::Collection& batch = batches[current];
    for (const sgfimport::Collection::Note& n : batch.notes)
      if (n.lost) lost.push_back(at(n.at) + n.message);
    if (trees == 0) several = batch.trees.size() > 1;
    outcomes.clear();
    outcomes.resize(batch.trees.size());
    forEachIndex(
        outcomes.size(),
        [&](std::size_t i) {
          Outcome& o = outcomes[i];
          const int index = trees + static_cast<int>(i) + 1;
          o.imported = sgfimport::importTree(batch.trees[i], index, o.problem, o.refusal);
          if (!o.imported) return;
          std::vector<std::string> warnings;
          o.encoded =
              record::encodeImported(o.problem, name, label(index), o.line, warnings, o.errors);
        },
        [&] { more = reader.next(batches[1 - current], batchTrees); });
    for (Outcome& o : outcomes) {
      if (!o.imported) {
        refused.push_back(at(o.refusal.at) + label(o.refusal.index) +
                          "skipped: " + o.refusal.message);
        opened.skipped += 1;
      } else if (o.encoded) {
        addWithWords(opened.records, o.line, o.problem, path, several);
      } else {
        opened.skipped += 1;
        failed.insert(failed.end(), o.errors.begin(), o.errors.end());
      }
    }
    trees += static_cast<int>(batch.trees.size());
  }
  std::vector<std::string>& messages = opened.messages;
  messages.insert(messages.end(), lost.begin(), lost.end());
  if (trees == 0) {
    messages.push_back(name + ": no game tree: not an SGF file");
    opened.skipped += 1;
    return;
  }
  messages.insert(messages.end(), refused.begin(), refused.end());
  messages.insert(messages.end(), failed.begin(), failed.end());
}

// Every problem of one file that the trainer can play.
void openFile(const fs::path& path, Opened& opened) {
  std::string text;
  if (!readFile(path, text, opened.messages)) {
    opened.skipped += 1;
    return;
  }
  openText(path, text, opened);
}

// The collection's key and the end of an opening: the program runs on for hours with only the
// records, so their growth's slack goes, and so do the megabytes that reading and checking left
// free in the threads' heaps.
void finishOpening(Opened& opened, KeyBy keyBy, const std::string& keyText) {
  opened.records.id = hashId(keyBy == KeyBy::paths ? keyText : opened.records.texts);
  opened.records.shrinkToFit();
#if defined(__GLIBC__)
  malloc_trim(0);
#endif
}

}  // namespace

bool naturalLess(std::string_view a, std::string_view b) {
  std::size_t i = 0, j = 0;
  while (i < a.size() && j < b.size()) {
    if (isDigit(a[i]) && isDigit(b[j])) {
      std::size_t i0 = i, j0 = j;
      while (i0 < a.size() && a[i0] == '0') ++i0;
      while (j0 < b.size() && b[j0] == '0') ++j0;
      std::size_t i1 = i0, j1 = j0;
      while (i1 < a.size() && isDigit(a[i1])) ++i1;
      while (j1 < b.size() && isDigit(b[j1])) ++j1;
      // More significant digits is larger; equal lengths compare digit by digit.
      if (i1 - i0 != j1 - j0) return i1 - i0 < j1 - j0;
      const int c = a.substr(i0, i1 - i0).compare(b.substr(j0, j1 - j0));
      if (c != 0) return c < 0;
      // "01" and "1": the one with fewer leading zeros first, for a total order.
      if (i0 - i != j0 - j) return i0 - i < j0 - j;
      i = i1;
      j = j1;
      continue;
    }
    const char x = lowerAscii(a[i]), y = lowerAscii(b[j]);
    if (x != y) return static_cast<unsigned char>(x) < static_cast<unsigned char>(y);
    ++i;
    ++j;
  }
  if (a.size() - i != b.size() - j) return a.size() - i < b.size() - j;
  return a < b;
}

Opened openPaths(const std::vector<std::string>& paths, KeyBy keyBy) {
  Opened opened;
  std::string keyText;
  for (const std::string& given : paths) {
    std::vector<fs::path> files;
    const fs::path path(given);
    std::error_code error;
    const fs::file_status status = fs::status(path, error);
    if (error || !fs::exists(status)) {
      opened.messages.push_back(given + ": cannot open: " +
                                (error ? reason(error) : std::string("no such file or folder")));
      opened.skipped += 1;
      continue;
    }
    if (fs::is_directory(status)) {
      listFolder(path, files, opened);
    } else if (fs::is_regular_file(status)) {
      files.push_back(path);
    } else {
      opened.messages.push_back(given + ": cannot open: not a file or a folder");
      opened.skipped += 1;
      continue;
    }
    std::error_code canonicalError;
    const fs::path absolute = fs::weakly_canonical(fs::absolute(path), canonicalError);
    keyText += (canonicalError ? path : absolute).string();
    keyText += '\n';
    if (!opened.records.name.empty()) opened.records.name += ", ";
    opened.records.name += given;
    for (const fs::path& file : files) openFile(file, opened);
  }
  finishOpening(opened, keyBy, keyText);
  return opened;
}

Opened openTexts(const std::vector<FileText>& files, KeyBy keyBy) {
  Opened opened;
  std::string keyText;
  for (const FileText& file : files) {
    keyText += file.path;
    keyText += '\n';
    if (!opened.records.name.empty()) opened.records.name += ", ";
    opened.records.name += file.path;
    // As readFile refuses it from disk.
    if (file.text.size() > maxFileBytes) {
      opened.messages.push_back(file.path + ": too large (" + std::to_string(file.text.size()) +
                                " bytes; at most 16 MiB)");
      opened.skipped += 1;
      continue;
    }
    openText(fs::path(file.path), file.text, opened);
  }
  finishOpening(opened, keyBy, keyText);
  return opened;
}

std::vector<std::string> absolutePaths(const std::vector<std::string>& paths) {
  std::vector<std::string> absolute;
  for (const std::string& path : paths) {
    std::error_code error;
    const fs::path made = fs::absolute(path, error);
    absolute.push_back(error ? path : made.lexically_normal().string());
  }
  return absolute;
}

Records builtInWords() {
  Records words;
  for (int n = 1; n <= catalogueSize; ++n) {
    const sgfimport::ImportResult result = sgfimport::importProblems(ProblemSources[n]);
    if (result.problems.empty()) {
      words.add(ProblemCatalogue[n]);
      continue;
    }
    addWithWords(words, ProblemCatalogue[n], result.problems[0], fs::path(ProblemSourceNames[n]),
                 false);
  }
  return words;
}

bool openAndTell(const std::vector<std::string>& paths, Records& records) {
  Opened opened = openPaths(absolutePaths(paths));
  for (const std::string& m : opened.messages) std::fprintf(stderr, "%s\n", m.c_str());
  const int taken = opened.records.size();
  if (taken == 0) {
    std::fprintf(stderr, "zandrel: no problem could be opened from %s\n",
                 paths.size() == 1 ? paths[0].c_str() : "the files and folders given");
    return false;
  }
  if (opened.skipped > 0)
    std::fprintf(stderr, "zandrel: %d of %d problems opened, %d skipped\n", taken,
                 taken + opened.skipped, opened.skipped);
  records = std::move(opened.records);
  return true;
}

}  // namespace collection
