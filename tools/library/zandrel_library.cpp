// zandrel-library: builds the library of proven classical problems (`make library`) from the
// books' SGF files: one collection a book, the list of problems left out and why, and the
// figures. The output depends only on the sources, the budget and the solver, never on the
// machine's speed or the number of jobs.
#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <map>
#include <mutex>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "problems/import/problem_import.h"
#include "tools/library/library_build.h"

namespace {

// Printed to standard output for --help (exit 0) and to standard error after a bad argument (exit
// 2).
const char* const usage =
    "usage: zandrel-library [--nodes N] [--jobs J] [--every N] --out DIR BOOK.sgf...\n"
    "Proves every problem of each book the trainer can pose (each search limited to N nodes,\n"
    "default 200000) on J threads (default 1), and writes DIR/BOOK.sgf (the proven problems,\n"
    "each with its complete tree, task and grade), DIR/left-out.txt (every problem left out and\n"
    "why), DIR/disagreements.txt (where the solver and a book differ) and DIR/figures.txt.\n"
    "--every N takes every Nth problem of each book (a sample).\n";

// One book file and what became of it. Outcomes holds one entry per sampled game tree, in the
// book's order, so the files are written in that order however the threads finish.
struct Book {
  std::string path;
  std::string stem;
  std::string title;
  sgfimport::ImportResult imported;
  int trees = 0;
  std::vector<library::Outcome> outcomes;  // by the problem's place in the book
};

// One problem to prove. The book pointer stays valid because the books vector is complete before
// any job is made. The slot indexes a placeholder already in book->outcomes, so each worker writes
// only its own entry.
struct Job {
  Book* book;
  std::size_t slot;
  const sgfimport::ImportedProblem* problem;
};

// Accepts only 1 to 15 decimal digits, so atoll cannot overflow, and rejects zero. "0", "-3", "+5"
// and "" are all refused.
bool parseCount(const std::string& text, long long& value) {
  if (text.empty() || text.size() > 15) return false;
  for (const char c : text)
    if (c < '0' || c > '9') return false;
  value = std::atoll(text.c_str());
  return value > 0;
}

// Formats a number with a given count of decimals: fixed(0.4567, 2) gives "0.46".
std::string fixed(double value, int decimals) {
  char text[32];
  std::snprintf(text, sizeof text, "%.*f", decimals, value);
  return text;
}

// The stream is checked after close(), so a failure while flushing also counts. A failure is
// reported and returned rather than ending the run, so the remaining files are still written.
bool writeFile(const std::string& path, const std::string& text) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << text;
  out.close();
  if (!out) {
    std::cerr << "zandrel-library: " << path << ": cannot write\n";
    return false;
  }
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  const std::vector<std::string> args(argv + 1, argv + argc);
  // With every = 1 each problem is taken. A count option given twice keeps its last value.
  long long nodes = 200'000, jobs = 1, every = 1;
  std::string outDir;
  std::vector<Book> books;
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string& a = args[i];
    if (a == "--help") {
      std::cout << usage;
      return 0;
    }
    // These options take the next argument. --out accepts any text, while the counts must pass
    // parseCount.
    if (a == "--nodes" || a == "--jobs" || a == "--every" || a == "--out") {
      if (i + 1 >= args.size()) {
        std::cerr << "zandrel-library: " << a << " needs a value\n" << usage;
        return 2;
      }
      const std::string& value = args[++i];
      if (a == "--out") {
        outDir = value;
        continue;
      }
      long long n = 0;
      if (!parseCount(value, n)) {
        std::cerr << "zandrel-library: " << a << " " << value << ": not a positive number\n";
        return 2;
      }
      (a == "--nodes" ? nodes : a == "--jobs" ? jobs : every) = n;
    } else if (!a.empty() && a[0] == '-') {
      std::cerr << "zandrel-library: unknown option " << a << "\n" << usage;
      return 2;
    } else {
      // Any argument not starting with '-' is a book. Its stem is the part after the last '/' with
      // a trailing ".sgf" removed: "books/gokyo-shumyo.sgf" gives "gokyo-shumyo". A name of
      // exactly ".sgf" keeps it because of the length test.
      Book book;
      book.path = a;
      const std::size_t slash = a.find_last_of('/');
      book.stem = a.substr(slash == std::string::npos ? 0 : slash + 1);
      if (book.stem.size() > 4 && book.stem.compare(book.stem.size() - 4, 4, ".sgf") == 0)
        book.stem.resize(book.stem.size() - 4);
      book.title = library::bookTitle(book.stem);
      books.push_back(std::move(book));
    }
  }
  // At least one book and an output folder are required.
  if (books.empty() || outDir.empty()) {
    std::cerr << usage;
    return 2;
  }
  // The folder is made, and found writable, before the long work rather than after it.
  {
    // An existing folder is not an error for create_directories. The same error_code is reused for
    // removing the probe, and that result is not checked.
    std::error_code failure;
    std::filesystem::create_directories(outDir, failure);
    const std::string probe = outDir + "/.zandrel-library-probe";
    std::ofstream test(probe, std::ios::binary | std::ios::trunc);
    if (failure || !test) {
      std::cerr << "zandrel-library: " << outDir << ": cannot write there"
                << (failure ? ": " + failure.message() : std::string()) << "\n";
      return 1;
    }
    test.close();
    std::filesystem::remove(probe, failure);
  }

  // Every book is read and imported before any proving starts, so an unreadable file or an empty
  // book stops the run at once.
  std::vector<Job> work;
  for (Book& book : books) {
    std::ifstream in(book.path, std::ios::binary);
    if (!in) {
      std::cerr << "zandrel-library: " << book.path << ": cannot read\n";
      return 1;
    }
    std::stringstream text;
    text << in.rdbuf();
    // The solver writes every tree again: the books' main lines are all it takes from them.
    sgfimport::ImportOptions options;
    options.mainLineAlone = true;
    book.imported = sgfimport::importProblems(text.str(), options);
    // Importer notes are printed as file:line:column messages but do not stop the run; only a book
    // with no game trees does.
    if (!book.imported.notes.empty() || book.imported.treeCount == 0) {
      for (const sgfimport::Collection::Note& note : book.imported.notes)
        std::cerr << book.path << ":" << note.at.line << ":" << note.at.column << ": "
                  << note.message << "\n";
      if (book.imported.treeCount == 0) {
        std::cerr << "zandrel-library: " << book.path << ": no game trees\n";
        return 1;
      }
    }
    // The tree count, not the problem count, drives the loop below, so refused and unread trees
    // still get an entry.
    book.trees = book.imported.treeCount;
  }
  // Each sampled tree index gets exactly one outcome: a placeholder with a job, the importer's
  // refusal, or "not read".
  for (Book& book : books) {
    std::map<int, const sgfimport::ImportedProblem*> byIndex;
    for (const sgfimport::ImportedProblem& p : book.imported.problems) byIndex[p.index] = &p;
    std::map<int, const sgfimport::Refusal*> refusals;
    for (const sgfimport::Refusal& r : book.imported.refused) refusals[r.index] = &r;
    for (int index = 1; index <= book.trees; ++index) {
      // The sample starts at the first tree: every = 3 takes trees 1, 4, 7, and so on.
      if ((index - 1) % every != 0) continue;
      // The slot is taken before the push, so it is the index of the placeholder pushed next.
      const std::size_t slot = book.outcomes.size();
      if (const auto p = byIndex.find(index); p != byIndex.end()) {
        book.outcomes.emplace_back();
        work.push_back(Job{&book, slot, p->second});
      } else if (const auto r = refusals.find(index); r != refusals.end()) {
        book.outcomes.push_back(library::refused(*r->second));
      } else {
        // A tree the importer neither made a problem of nor refused is still counted and listed.
        library::Outcome lost;
        lost.index = index;
        lost.category = "not read";
        lost.reason = "the importer returned nothing for this game tree";
        book.outcomes.push_back(lost);
      }
    }
  }

  solver::Budget budget;
  budget.nodes = nodes;
  budget.seconds = 0;  // nodes only: the same bytes on any machine
  // Each fetch_add hands out a distinct job index without a lock. Results go to fixed slots, so
  // the output does not depend on which thread takes which job.
  std::atomic<std::size_t> next{0};
  std::mutex progress;
  std::size_t done = 0;
  auto worker = [&] {
    for (;;) {
      const std::size_t i = next.fetch_add(1);
      if (i >= work.size()) return;
      const Job& job = work[i];
      library::Outcome outcome = library::buildProblem(*job.problem, job.book->title, budget);
      // The lock serialises the progress counter and the standard-error line. The outcome is moved
      // into its slot under the same lock; the outcome vectors are not resized while workers run.
      const std::lock_guard<std::mutex> lock(progress);
      ++done;
      std::cerr << "[" << done << "/" << work.size() << "] " << job.book->stem << " "
                << outcome.index << ": "
                << (outcome.kept ? "kept, Black to " + outcome.goal + ", grade " +
                                       std::to_string(outcome.grade)
                                 : outcome.category)
                << "\n";
      job.book->outcomes[job.slot] = std::move(outcome);
    }
  };
  std::vector<std::thread> threads;
  // jobs - 1 extra threads are started and the main thread runs the same worker, so --jobs 1 runs
  // everything on the main thread.
  for (long long t = 1; t < jobs; ++t) threads.emplace_back(worker);
  worker();
  for (std::thread& t : threads) t.join();

  std::string leftOut =
      "# Every problem of the books left out of the library, and why (zandrel-library, " +
      std::to_string(nodes) + " nodes a search).\n";
  std::string disagreements =
      "# Where the solver and a book differ. A problem is kept only when the solver proves its "
      "own answer.\n";
  // The sample note appears only when every > 1, so a full run's header names just the node
  // budget.
  std::string figures =
      "# The library's figures (zandrel-library, " + std::to_string(nodes) + " nodes a search" +
      (every > 1 ? ", every " + std::to_string(every) + "th problem" : "") + ").\n";
  int totalTrees = 0, totalKept = 0;
  bool ok = true;
  // Books are walked in command-line order and outcomes in book order, which keeps every output
  // file deterministic.
  for (const Book& book : books) {
    std::string sgf;
    std::map<std::string, int> categories;
    std::vector<double> place, grade;
    int kept = 0;
    std::map<int, int> grades;
    for (const library::Outcome& o : book.outcomes) {
      const std::string where = book.stem + " " + std::to_string(o.index);
      // A disagreement is listed whether the problem was kept or left out.
      if (!o.disagrees.empty())
        disagreements += where + ": " + (o.kept ? "kept: " : "left out: ") + o.disagrees + "\n";
      if (!o.kept) {
        categories[o.category] += 1;
        leftOut += where + ": " + o.category + ": " + o.reason + "\n";
        continue;
      }
      ++kept;
      sgf += o.sgf;
      // The book position and grade pairs of the kept problems feed the rank correlation.
      place.push_back(o.index);
      grade.push_back(o.grade);
      grades[o.grade] += 1;
    }
    // The totals count sampled trees, so with --every they cover only the sample.
    totalTrees += static_cast<int>(book.outcomes.size());
    totalKept += kept;
    figures += "\n" + book.title + " (" + book.stem + ".sgf): " + std::to_string(kept) + " of " +
               std::to_string(book.outcomes.size()) + " problems kept\n";
    // Categories come out in std::map key order, alphabetical, and grades in ascending order, for
    // example "1: 3, 4: 2".
    for (const auto& [what, n] : categories)
      figures += "  left out, " + what + ": " + std::to_string(n) + "\n";
    std::string spread;
    for (const auto& [g, n] : grades)
      spread += (spread.empty() ? "" : ", ") + std::to_string(g) + ": " + std::to_string(n);
    figures += "  grades: " + (spread.empty() ? std::string("none") : spread) + "\n";
    // A correlation needs at least two kept problems; with fewer the text says so instead.
    figures += "  rank correlation of grade with the book's order: " +
               (kept >= 2 ? fixed(library::rankCorrelation(place, grade), 2)
                          : std::string("too few problems")) +
               "\n";
    // writeFile is called before "&& ok", so every file is still attempted after one fails. A book
    // with nothing kept still gets an empty SGF file.
    ok = writeFile(outDir + "/" + book.stem + ".sgf", sgf) && ok;
  }
  figures += "\nIn all: " + std::to_string(totalKept) + " of " + std::to_string(totalTrees) +
             " problems kept\n";
  ok = writeFile(outDir + "/left-out.txt", leftOut) && ok;
  ok = writeFile(outDir + "/disagreements.txt", disagreements) && ok;
  ok = writeFile(outDir + "/figures.txt", figures) && ok;
  std::cerr << "zandrel-library: " << totalKept << " of " << totalTrees << " problems kept\n";
  // Exit status 1 when any output file could not be written.
  return ok ? 0 : 1;
}
