// zandrel-record: problem records for authors. Encodes SGF problems into record lines, decodes
// records back to SGF, shows them as a diagram and a tree, and checks them as the trainer will
// play them. Output is written only when every input was good.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <iostream>
#include <new>
#include <optional>
#include <sstream>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "board/go_board.h"
#include "problems/import/problem_import.h"
#include "problems/record_writer.h"
#include "tools/common/program_info.h"
#include "tools/record/problem_source.h"
#include "tools/record/record_check.h"
#include "tools/record/solver_commands.h"

namespace {

const char* const usage =
    "usage: zandrel-record encode [--complete] FILE.sgf...  one record line per SGF problem\n"
    "       zandrel-record decode RECORD-OR-FILE...   the records as SGF\n"
    "       zandrel-record show RECORD-OR-FILE...     region diagram and tree\n"
    "       zandrel-record check RECORD-OR-FILE...    replay and judge every problem\n"
    "       zandrel-record check --prove [--seconds S] RECORD-OR-FILE...\n"
    "                                                 prove every line of every tree\n"
    "       zandrel-record solve [--seconds S] FILE.sgf...  SGF with a proven, complete tree\n"
    "A FILE of records holds one record a line; an argument that names no file is a record.\n"
    "check --prove also takes SGF files. --complete replaces each tree the solver proves by its\n"
    "complete tree, the book's line first. --seconds limits each search (default: 20 million\n"
    "nodes). Files of up to 16 MiB are read; an empty file is refused.\n";

// The largest input read: far beyond any problem or catalogue, and small enough to hold at once.
constexpr std::size_t largestInput = std::size_t{16} << 20;
const char* const tooLarge = "too large: the tool reads at most 16 MiB";

// Closes a descriptor on every path out.
struct Descriptor {
  int fd;
  ~Descriptor() {
    if (fd >= 0) close(fd);
  }
};

// The whole file, at most largestInput bytes of it. A FIFO without a writer reads as empty
// rather than waiting for one; an endless device is cut at the bound.
bool readFile(const std::string& path, std::string& text, std::string& error) {
  auto refuse = [&](const std::string& why) {
    error = path + ": " + why;
    return false;
  };
  // O_NONBLOCK lets the open of a FIFO with no writer return at once instead of blocking; the flag
  // is cleared again below before any read. The Descriptor closes the file on every return that
  // follows, and a failed open leaves fd negative, so nothing is closed.
  const Descriptor file{open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC)};
  if (file.fd < 0) return refuse(std::string("cannot read: ") + std::strerror(errno));
  struct stat info {};
  if (fstat(file.fd, &info) != 0)
    return refuse(std::string("cannot read: ") + std::strerror(errno));
  if (S_ISDIR(info.st_mode)) return refuse("cannot read: it is a folder");
  // Only a regular file has a size worth trusting here; pipes and devices are held to the bound by
  // the running count in the read loop instead.
  if (S_ISREG(info.st_mode) && static_cast<std::uintmax_t>(info.st_size) > largestInput)
    return refuse(tooLarge);
  // Only the open must not wait; reads wait for a writer's data as usual.
  const int flags = fcntl(file.fd, F_GETFL);
  if (flags < 0 || fcntl(file.fd, F_SETFL, flags & ~O_NONBLOCK) != 0)
    return refuse(std::string("cannot read: ") + std::strerror(errno));
  text.clear();
  // Reserving the reported size lets a regular file be read without the string growing again and
  // again; other inputs grow as they arrive.
  if (S_ISREG(info.st_mode)) text.reserve(static_cast<std::size_t>(info.st_size));
  char buffer[1 << 16];
  for (;;) {
    const ssize_t got = read(file.fd, buffer, sizeof buffer);
    if (got == 0) break;
    if (got < 0) {
      if (errno == EINTR) continue;
      return refuse(std::string("cannot read: ") + std::strerror(errno));
    }
    // Written as a subtraction so the sum cannot overflow: with 16 MiB minus 10 bytes already
    // held, a read of 64 KiB is refused, while a read of 10 bytes is still taken.
    if (static_cast<std::size_t>(got) > largestInput - text.size()) return refuse(tooLarge);
    text.append(buffer, static_cast<std::size_t>(got));
  }
  // An empty result covers both an empty file and a FIFO whose writer never wrote, and both are
  // refused.
  if (text.empty()) return refuse("the input is empty");
  return true;
}

// What went wrong, for a message.
std::string failureText(const std::exception& failure) {
  // Out-of-memory gets a fixed message in place of the library's own what() text; every other
  // exception reports its what().
  if (dynamic_cast<const std::bad_alloc*>(&failure) != nullptr) return "out of memory";
  return failure.what();
}

// ---- encode ----

struct EncodeCounts {
  // problems counts each game tree found, plus one for each file that could not be read or threw,
  // so problems minus taken is the number of skips the summary reports.
  int problems = 0, taken = 0;
  int lost = 0;  // parts of files that could not be read
};

// Every problem of one SGF file; what is skipped is said, with its place.
void encodeFile(const std::string& path, std::string& out, std::vector<std::string>& messages,
                EncodeCounts& counts, bool complete) {
  std::string text, error;
  if (!readFile(path, text, error)) {
    messages.push_back(error);
    // An unreadable file counts as one problem that was not taken, so encode ends with status 1.
    counts.problems += 1;
    return;
  }
  const sgfimport::ImportResult result = sgfimport::importProblems(text);
  auto at = [&](const sgfimport::Location& l) {
    return path + ":" + std::to_string(l.line) + ":" + std::to_string(l.column) + ": ";
  };
  for (const sgfimport::Collection::Note& n : result.notes) {
    messages.push_back(at(n.at) + (n.lost ? "" : "warning: ") + n.message);
    if (n.lost) counts.lost += 1;
  }
  if (result.treeCount == 0) {
    messages.push_back(path + ": no game tree: not an SGF file");
    counts.problems += 1;
    return;
  }
  // Only a file holding several trees prefixes its messages with "problem N: "; a single problem's
  // messages carry just the file position.
  const bool collection = result.treeCount > 1;
  auto problemName = [&](int index) {
    return collection ? "problem " + std::to_string(index) + ": " : std::string();
  };
  std::size_t refused = 0;
  // Each problem is taken by value because --complete rewrites the copy's tree and appends the
  // solver's note to its changes before the copy is encoded.
  for (sgfimport::ImportedProblem p : result.problems) {
    if (complete) {
      std::string note;
      record::completeImported(p, solver::Budget{}, note);
      p.changes.push_back(note);
    }
    // Refusals are merged in by index so messages keep file order: with problems 1 and 3 taken and
    // problem 2 refused, the "skipped" line for 2 is printed just before problem 3's messages.
    while (refused < result.refused.size() && result.refused[refused].index < p.index) {
      const sgfimport::Refusal& r = result.refused[refused++];
      messages.push_back(at(r.at) + problemName(r.index) + "skipped: " + r.message);
    }
    std::string line;
    std::vector<std::string> warnings, errors;
    const std::string place = at(p.at) + problemName(p.index);
    if (record::encodeImported(p, path, problemName(p.index), line, warnings, errors)) {
      out += line + "\n";
      counts.taken += 1;
      std::string taken = place + "taken: " + sgfimport::ruleName(p.rule);
      for (const std::string& c : p.changes) taken += "; " + c;
      messages.push_back(taken);
    } else {
      for (const std::string& e : errors) messages.push_back(e);
    }
    for (const std::string& w : warnings) messages.push_back(w);
  }
  // Refusals whose index lies beyond the last accepted problem are reported here, after the loop.
  while (refused < result.refused.size()) {
    const sgfimport::Refusal& r = result.refused[refused++];
    messages.push_back(at(r.at) + problemName(r.index) + "skipped: " + r.message);
  }
  counts.problems += result.treeCount;
}

int encode(std::vector<std::string> files) {
  // --complete is recognised only as the first argument; anywhere else it is treated as a file
  // name.
  const bool complete = !files.empty() && files[0] == "--complete";
  if (complete) files.erase(files.begin());
  if (files.empty()) {
    std::cerr << usage;
    return 2;
  }
  std::string out;
  std::vector<std::string> messages;
  EncodeCounts counts;
  for (const std::string& path : files) {
    try {
      encodeFile(path, out, messages, counts, complete);
    } catch (const std::exception& failure) {
      messages.push_back(path + ": " + failureText(failure));
      counts.problems += 1;
    }
  }
  // The encoded lines go to stdout, and only then are the messages written to stderr, in the order
  // they were gathered.
  std::cout << out;
  for (const std::string& m : messages) std::cerr << m << '\n';
  const int skipped = counts.problems - counts.taken;
  // The summary and status 1 appear when any problem was skipped or any part of a file was lost,
  // even if every problem was encoded.
  if (skipped > 0 || counts.lost > 0) {
    std::cerr << "zandrel-record: " << counts.taken << " of " << counts.problems
              << " problems encoded, " << skipped << " skipped";
    if (counts.lost > 0)
      std::cerr << "; " << counts.lost << " part(s) of the files could not be read";
    std::cerr << "\n";
    return 1;
  }
  return 0;
}

// ---- records from arguments ----

// The arguments' files, read whole; each line of a file, and each argument that names no file,
// is a record. Records are taken one at a time from here rather than copied out, so a file of
// many short lines costs no more than its text.
struct RecordSources {
  // A Source is either a whole file, to be split into lines later, or one argument that is itself
  // a record.
  struct Source {
    std::string name;  // the file, or empty for a record given as an argument
    std::string text;
    std::size_t argument;  // 1-based
  };
  std::vector<Source> sources;
  // Filled in only after all arguments have been read, by walking every line once; show uses it to
  // decide whether to print problem headers.
  std::size_t count = 0;  // records in all
};

// One record and where it came from, valid while its RecordSources lives.
struct RecordInput {
  std::string_view text;
  // Points at the name stored in its Source, so a RecordInput stays valid only while the sources
  // vector is left unchanged.
  const std::string* file;  // null for an argument
  std::size_t number;       // the line of the file, or the argument's position

  std::string origin() const {
    return file != nullptr ? *file + ":" + std::to_string(number)
                           : "argument " + std::to_string(number);
  }
};

bool looksLikeRecord(const std::string& text) {
  if (text.empty()) return false;
  // A record is accepted only if every character lies between '0' and 'o' inclusive; anything else
  // that is not a file becomes an error.
  for (const char c : text)
    if (c < '0' || c > 'o') return false;
  return true;
}

// Calls visit(record) for each line of a file source (without its "\r"), or for the argument.
template <typename Visit>
void forEachLine(const RecordSources::Source& source, Visit visit) {
  if (source.name.empty()) {
    visit(RecordInput{source.text, nullptr, source.argument});
    return;
  }
  const std::string_view text = source.text;
  std::size_t number = 0;
  for (std::size_t at = 0; at < text.size();) {
    std::size_t end = text.find('\n', at);
    if (end == std::string_view::npos) end = text.size();
    std::string_view line = text.substr(at, end - at);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    visit(RecordInput{line, &source.name, ++number});
    at = end + 1;
  }
}

// Visits records in argument order, and within a file in line order; the numbering used by show,
// check and proveAll depends on this.
template <typename Visit>
void forEachRecord(const RecordSources& records, Visit visit) {
  for (const RecordSources::Source& source : records.sources) forEachLine(source, visit);
}

bool gatherRecords(const std::vector<std::string>& arguments, RecordSources& records) {
  bool ok = true;
  for (std::size_t a = 0; a < arguments.size(); ++a) {
    const std::string& argument = arguments[a];
    struct stat info {};
    // An argument that stat cannot find is taken as a record if it looks like one; an existing
    // path is always read as a file, even when its name would also pass as a record.
    if (stat(argument.c_str(), &info) != 0) {
      if (looksLikeRecord(argument)) {
        records.sources.push_back(RecordSources::Source{"", argument, a + 1});
      } else {
        std::cerr << argument << ": no such file, and not a record text\n";
        ok = false;
      }
      // Every argument is looked at even after a failure, so one run reports every bad argument
      // before the caller stops with status 1.
      continue;
    }
    std::string text, error;
    try {
      if (!readFile(argument, text, error)) {
        std::cerr << error << '\n';
        ok = false;
        continue;
      }
    } catch (const std::exception& failure) {
      std::cerr << argument << ": " << failureText(failure) << '\n';
      ok = false;
      continue;
    }
    records.sources.push_back(RecordSources::Source{argument, std::move(text), a + 1});
  }
  for (const RecordSources::Source& source : records.sources)
    forEachLine(source, [&](const RecordInput&) { ++records.count; });
  return ok;
}

// ---- decode and show ----

// Reads a record for decode and show; false after a message on stderr.
bool readForDisplay(const RecordInput& input, record::RecordContents& contents, bool strict) {
  std::string error;
  // readRecord takes a std::string, so the view is copied first.
  if (!record::readRecord(std::string(input.text), contents, error)) {
    std::cerr << input.origin() << ": " << error << '\n';
    return false;
  }
  // show passes false so that it can still draw a record whose format checks fail; decode passes
  // true and refuses such records.
  if (!strict) return true;
  const std::vector<record::Finding> faults = record::checkFormat(contents);
  for (const record::Finding& f : faults)
    std::cerr << input.origin() << ": "
              << record::describe(f, [&](int n) { return record::nodeName(contents.problem, n); })
              << '\n';
  return faults.empty();
}

int decode(const RecordSources& records) {
  std::string out;
  bool ok = true;
  // Nothing is printed until every record has decoded; a single failure leaves stdout empty and
  // returns 1.
  forEachRecord(records, [&](const RecordInput& input) {
    try {
      record::RecordContents contents;
      if (!readForDisplay(input, contents, true)) {
        ok = false;
        return;
      }
      out += record::toSgf(contents.problem);
    } catch (const std::exception& failure) {
      std::cerr << input.origin() << ": " << failureText(failure) << '\n';
      ok = false;
    }
  });
  if (!ok) return 1;
  std::cout << out;
  return 0;
}

std::string showProblem(const record::RecordContents& contents) {
  const record::Problem& p = contents.problem;
  std::ostringstream out;
  out << "region " << p.width << " x " << p.height << ", " << p.black.size() << " Black and "
      << p.white.size() << " White setup stones, " << p.nodes.size()
      << (p.nodes.size() == 1 ? " node\n" : " nodes\n");
  // Indexed [column][row] from 1, with index 0 unused. Black is placed before White, so when a
  // point is given to both, the Black stone is shown.
  char board[20][20] = {};
  std::string outside;
  for (const std::vector<BoardPoint>* stones : {&p.black, &p.white})
    for (const BoardPoint& s : *stones) {
      const char mark = stones == &p.black ? 'X' : 'O';
      // A point given twice shows its first stone, as the trainer places it.
      if (s.column >= 1 && s.column <= p.width && s.row >= 1 && s.row <= p.height) {
        if (board[s.column][s.row] == 0) board[s.column][s.row] = mark;
      } else
        outside += std::string(" ") + mark + " " + record::pointName(s.column, s.row);
    }
  out << "   ";
  for (int c = 1; c <= p.width; ++c) out << ' ' << GoBoard::numberToLetter(c);
  out << '\n';
  for (int r = 1; r <= p.height; ++r) {
    // Row numbers are right-aligned to three characters, " 5" with two leading spaces and "12"
    // with one, so the columns stay in line with the letter header.
    out << (r < 10 ? "  " : " ") << r;
    for (int c = 1; c <= p.width; ++c) out << ' ' << (board[c][r] != 0 ? board[c][r] : '.');
    out << '\n';
  }
  if (!outside.empty()) out << "outside the region:" << outside << '\n';
  for (std::size_t i = 0; i < p.nodes.size(); ++i) {
    const ProblemNode& n = p.nodes[i];
    // A node is a leaf when the next node is no deeper. For depths 1, 2, 1, the first node has a
    // child, and the second and third are leaves.
    const bool leaf = i + 1 == p.nodes.size() || p.nodes[i + 1].depth <= n.depth;
    // Each depth below the first indents two more spaces, capped at 400, and odd depths are
    // Black's moves.
    out << std::string(static_cast<std::size_t>(std::clamp(n.depth - 1, 0, 200)) * 2, ' ')
        << (n.depth % 2 != 0 ? "B " : "W ") << record::pointName(n.column, n.row);
    // Leaves show their outcome; an inner node shows its success flag only when the flag is set.
    if (leaf)
      out << (n.success ? " correct" : " wrong");
    else if (n.success)
      out << " (flag 1)";
    out << '\n';
  }
  return out.str();
}

int show(const RecordSources& records) {
  std::string out;
  bool ok = true;
  std::size_t i = 0;
  forEachRecord(records, [&](const RecordInput& input) {
    ++i;
    try {
      record::RecordContents contents;
      if (!readForDisplay(input, contents, false)) {
        ok = false;
        return;
      }
      // The "problem N" headers appear only when there are several records; every header after the
      // first is preceded by a blank line.
      if (records.count > 1) out += (i > 1 ? "\nproblem " : "problem ") + std::to_string(i) + "\n";
      out += showProblem(contents);
    } catch (const std::exception& failure) {
      std::cerr << input.origin() << ": " << failureText(failure) << '\n';
      ok = false;
    }
  });
  if (!ok) return 1;
  std::cout << out;
  return 0;
}

// ---- check ----

int check(const RecordSources& records) {
  bool allGood = true;
  std::size_t i = 0;
  forEachRecord(records, [&](const RecordInput& input) {
    // The numbering counts every record visited, blank lines in files included, so N matches the
    // position among all records.
    std::string line = "problem " + std::to_string(++i) + ": ";
    record::RecordContents contents;
    std::string error;
    std::vector<std::string> faults;
    try {
      // checkPlay takes the raw record text, while the other checks use the parsed contents, so
      // the text is kept whole.
      const std::string text(input.text);
      // When reading fails, the later checks are skipped and the read error is the only fault
      // listed.
      if (!record::readRecord(text, contents, error)) {
        faults.push_back(error);
      } else {
        auto name = [&](int n) { return record::nodeName(contents.problem, n); };
        for (const record::Finding& f : record::checkFormat(contents))
          faults.push_back(record::describe(f, name));
        const record::PlayFindings play = record::checkPlay(text);
        for (const record::Finding& f : play.illegal) faults.push_back(record::describe(f, name));
        for (const record::Finding& f : play.hidden) faults.push_back(record::describe(f, name));
        for (const record::Finding& f : record::checkSolvable(contents.problem))
          faults.push_back(record::describe(f, name));
      }
    } catch (const std::exception& failure) {
      faults.push_back(failureText(failure));
    }
    // On success, contents is known to be filled, because any failure adds a fault.
    if (faults.empty()) {
      const record::Problem& p = contents.problem;
      line += "ok (" + std::to_string(p.nodes.size()) + (p.nodes.size() == 1 ? " node" : " nodes") +
              ", depth " + std::to_string(record::treeDepth(p)) + ", region " +
              std::to_string(p.width) + "x" + std::to_string(p.height) + ")";
    } else {
      allGood = false;
      line += "FAIL: ";
      for (std::size_t k = 0; k < faults.size(); ++k) line += (k > 0 ? "; " : "") + faults[k];
    }
    std::cout << line << '\n';
  });
  return allGood ? 0 : 1;
}

// ---- solve and check --prove ----

// Takes "--seconds S" from the front of the arguments into the budget; false after a message.
bool takeBudget(std::vector<std::string>& arguments, solver::Budget& budget) {
  // The option may be given more than once, and the last value wins. A valid value turns the node
  // limit up to 2^60, so time becomes the real limit: "--seconds 5" gives 5 seconds in place of
  // the default node budget.
  while (!arguments.empty() && arguments[0] == "--seconds") {
    if (arguments.size() < 2) {
      std::cerr << "--seconds needs a number\n" << usage;
      return false;
    }
    char* end = nullptr;
    const double seconds = std::strtod(arguments[1].c_str(), &end);
    // The whole argument must parse as a number. !(seconds > 0) also rejects NaN, so values are
    // accepted only when greater than 0 and at most 1e6.
    if (end == arguments[1].c_str() || *end != '\0' || !(seconds > 0) || seconds > 1e6) {
      std::cerr << "--seconds: \"" << arguments[1] << "\" is not a number of seconds\n";
      return false;
    }
    budget.seconds = seconds;
    budget.nodes = std::int64_t{1} << 60;
    arguments.erase(arguments.begin(), arguments.begin() + 2);
  }
  if (arguments.empty()) {
    std::cerr << usage;
    return false;
  }
  return true;
}

// A long search's progress on a terminal: one line on stderr, written over in place and cleared
// when the problem is done. Nothing where stderr is a file or a pipe, so logs stay as they were.
class ProgressLine {
 public:
  // Progress is drawn only when stderr is a terminal, so begin never installs a callback when
  // output goes to a file or a pipe.
  ProgressLine() : shown_(isatty(STDERR_FILENO) != 0) {}
  ~ProgressLine() { end(); }
  ProgressLine(const ProgressLine&) = delete;
  ProgressLine& operator=(const ProgressLine&) = delete;

  // The budget's searches for the problem at `place` report here.
  void begin(solver::Budget& budget, const std::string& place) {
    // Clears any line still shown for an earlier problem before the new one starts.
    end();
    if (!shown_) return;
    place_ = place;
    started_ = std::chrono::steady_clock::now();
    // The callback captures this object, and the budget keeps it after end(), so a later search
    // with the same budget reports here again.
    budget.progress = [this](std::int64_t nodes) { show(nodes); };
  }
  void end() {
    if (!written_) return;
    // A carriage return followed by the ANSI erase-to-end-of-line sequence removes the progress
    // text without moving to a new line.
    std::cerr << "\r\033[K" << std::flush;
    written_ = false;
  }

 private:
  void show(std::int64_t nodes) {
    const auto seconds = std::chrono::duration_cast<std::chrono::seconds>(
                             std::chrono::steady_clock::now() - started_)
                             .count();
    // Shows whole millions of nodes and whole seconds since begin; each call writes over the
    // previous one.
    std::cerr << '\r' << place_ << "searching: " << nodes / 1'000'000 << " million nodes, "
              << seconds << " s\033[K" << std::flush;
    written_ = true;
  }

  bool shown_;
  bool written_ = false;
  std::string place_;
  std::chrono::steady_clock::time_point started_;
};

int solveFiles(std::vector<std::string> files) {
  solver::Budget budget;
  // Returns status 2 for a bad or missing --seconds and for an empty file list, after printing the
  // message.
  if (!takeBudget(files, budget)) return 2;
  ProgressLine progress;
  std::string out;
  bool ok = true;
  for (const std::string& path : files) {
    std::string text, error;
    try {
      if (!readFile(path, text, error)) {
        std::cerr << error << '\n';
        ok = false;
        continue;
      }
      // The tree written is the solver's: of a book that marks nothing, the main line is all it
      // needs (the other lines' points still mark out its area), and a last reply it leaves
      // unanswered is no reason to skip the problem.
      sgfimport::ImportOptions options;
      options.mainLineAlone = true;
      const sgfimport::ImportResult result = sgfimport::importProblems(text, options);
      auto at = [&](const sgfimport::Location& l) {
        return path + ":" + std::to_string(l.line) + ":" + std::to_string(l.column) + ": ";
      };
      if (result.treeCount == 0) {
        std::cerr << path << ": no game tree: not an SGF file\n";
        ok = false;
        continue;
      }
      for (const sgfimport::Refusal& r : result.refused) {
        std::cerr << at(r.at) << "problem " << r.index << ": skipped: " << r.message << '\n';
        ok = false;
      }
      for (const sgfimport::ImportedProblem& p : result.problems) {
        const std::string place = at(p.at) + "problem " + std::to_string(p.index) + ": ";
        // Only the changes that begin "the main line alone" are shown; other import changes are
        // not printed here.
        for (const std::string& change : p.changes)
          if (change.rfind("the main line alone", 0) == 0)
            std::cerr << place << "note: " << change << '\n';
        record::Solved solved;
        progress.begin(budget, place);
        const bool solvedOne = record::solveImported(p, budget, solved, error);
        // The progress line is cleared before the verdict line is written, so the two do not mix
        // on the terminal.
        progress.end();
        if (!solvedOne) {
          std::cerr << place << "not solved: " << error << '\n';
          ok = false;
          continue;
        }
        const solver::Solution& s = solved.solution;
        std::cerr << place << "Black to " << solver::goalName(s.goal) << ": "
                  << solver::verdictName(s.verdict) << " (" << solved.goalReason << "); "
                  << record::firstMovesText(s) << "; tree " << s.tree.size() << " nodes, depth "
                  << record::treeDepth(solved.tree)
                  << (s.everyDefence ? ", every defence answered" : ", cut to the record's limits")
                  << ", " << s.refutations << " refutations, " << s.searched << " nodes searched\n";
        // A problem that is solved but not judged correct still has its SGF written; it only turns
        // the status to 1.
        if (s.verdict != solver::Verdict::correct) ok = false;
        out += solved.sgf;
      }
    } catch (const std::exception& failure) {
      std::cerr << path << ": " << failureText(failure) << '\n';
      ok = false;
    }
  }
  std::cout << out;
  return ok ? 0 : 1;
}

// One problem proved: its lines on stdout; false when the solver disagrees or cannot decide.
bool proveOne(const std::string& place, const record::Problem& problem, const std::string& task,
              const solver::Budget& budget, ProgressLine& progress) {
  solver::TreeCheck check;
  std::string error;
  // Records pass an empty task, so the goal comes from whatever goalOfTask makes of it; checkTree
  // then reports the goal it used in check.goal.
  const std::optional<solver::Goal> goal = solver::goalOfTask(task);
  const bool checked =
      solver::checkTree(record::setupOf(problem), goal, problem.nodes, budget, check, error);
  // Clears the line that proveShown started before any result is printed.
  progress.end();
  if (!checked) {
    std::cout << place << "FAIL: cannot prove: " << error << '\n';
    return false;
  }
  const std::string what = std::string("Black to ") + solver::goalName(check.goal) + " (" +
                           check.goalReason + "), " + std::to_string(check.judged) +
                           " Black moves judged";
  if (check.disagreements.empty()) {
    std::cout << place << "proved: " << what << '\n';
    return true;
  }
  std::cout << place << "DISAGREES: " << what << '\n';
  for (const solver::Disagreement& d : check.disagreements)
    std::cout << "  " << solver::lineText(d.line) << ": " << d.what << '\n';
  return false;
}

bool looksLikeSgf(const std::string& text) {
  // Skips any mix of whitespace and the UTF-8 byte-order-mark bytes, then asks only that the first
  // remaining character be '('.
  const std::size_t first = text.find_first_not_of(" \t\r\n\xef\xbb\xbf");
  return first != std::string::npos && text[first] == '(';
}

int proveAll(std::vector<std::string> arguments) {
  solver::Budget budget;
  if (!takeBudget(arguments, budget)) return 2;
  ProgressLine progress;
  // One problem proved, with its progress shown while it runs.
  auto proveShown = [&](const std::string& place, const record::Problem& problem,
                        const std::string& task) {
    progress.begin(budget, place);
    return proveOne(place, problem, task, budget, progress);
  };
  bool allGood = true;
  std::vector<std::string> recordArguments;
  for (const std::string& argument : arguments) {
    struct stat info {};
    std::string text, error;
    // Anything that cannot be found, cannot be read or does not start like SGF is handed on to the
    // record path, which reports its own error if it is neither.
    if (stat(argument.c_str(), &info) != 0 || !readFile(argument, text, error) ||
        !looksLikeSgf(text)) {
      recordArguments.push_back(argument);
      continue;
    }
    try {
      const sgfimport::ImportResult result = sgfimport::importProblems(text);
      for (const sgfimport::Refusal& r : result.refused) {
        std::cout << argument << ":" << r.at.line << ":" << r.at.column << ": problem " << r.index
                  << ": FAIL: " << r.message << '\n';
        allGood = false;
      }
      for (const sgfimport::ImportedProblem& p : result.problems) {
        const std::string place = argument + ":" + std::to_string(p.at.line) + ":" +
                                  std::to_string(p.at.column) + ": problem " +
                                  std::to_string(p.index) + ": ";
        // proveShown is evaluated before && so every problem is proved even after an earlier
        // failure.
        allGood = proveShown(place, record::fromImported(p), p.task) && allGood;
      }
    } catch (const std::exception& failure) {
      std::cout << argument << ": FAIL: " << failureText(failure) << '\n';
      allGood = false;
    }
  }
  // SGF files are proved first, in argument order, and records after, so output is not in argument
  // order when the two are mixed.
  if (recordArguments.empty()) return allGood ? 0 : 1;
  RecordSources records;
  // A bad record argument stops the run before any record is proved, although the SGF results
  // above are already printed.
  if (!gatherRecords(recordArguments, records)) return 1;
  std::size_t i = 0;
  forEachRecord(records, [&](const RecordInput& input) {
    const std::string place = "problem " + std::to_string(++i) + " (" + input.origin() + "): ";
    record::RecordContents contents;
    std::string error;
    try {
      if (!record::readRecord(std::string(input.text), contents, error)) {
        std::cout << place << "FAIL: " << error << '\n';
        allGood = false;
        return;
      }
      allGood = proveShown(place, contents.problem, "") && allGood;
    } catch (const std::exception& failure) {
      std::cout << place << "FAIL: " << failureText(failure) << '\n';
      allGood = false;
    }
  });
  return allGood ? 0 : 1;
}

int run(std::vector<std::string> arguments) {
  if (arguments.size() < 2) {
    // -h or --help are handled here only when given alone; any other single argument gets the
    // usage text on stderr and status 2.
    if (arguments.size() == 1 && (arguments[0] == "-h" || arguments[0] == "--help")) {
      std::cout << usage;
      return 0;
    }
    std::cerr << usage;
    return 2;
  }
  const std::string command = arguments[0];
  arguments.erase(arguments.begin());
  if (command == "encode") return encode(arguments);
  if (command == "solve") return solveFiles(arguments);
  // With at least two arguments at the start, arguments[0] still exists after the command is
  // removed.
  if (command == "check" && arguments[0] == "--prove") {
    arguments.erase(arguments.begin());
    return proveAll(arguments);
  }
  if (command != "decode" && command != "show" && command != "check") {
    std::cerr << "unknown command \"" << command << "\"\n" << usage;
    return 2;
  }
  // decode, show and check share the same reading of arguments into records, and any bad argument
  // ends with status 1 before the command runs.
  RecordSources records;
  if (!gatherRecords(arguments, records)) return 1;
  if (command == "decode") return decode(records);
  if (command == "show") return show(records);
  return check(records);
}

}  // namespace

// Every failure, wherever it arises, ends in a message and a non-zero status.
int main(int argc, char** argv) {
  const std::string help = std::string(usage) +
                           "\n  --help     show this help and exit\n"
                           "  --version  show the version and exit\n";
  // A non-negative result means the standard option was answered, and that result is the exit
  // status; otherwise the arguments go to run.
  const int answered =
      program_info::answerStandardOption(argc, argv, "zandrel-record", help.c_str());
  if (answered >= 0) return answered;
  try {
    // argv[0] is dropped, so run sees the command first.
    return run(std::vector<std::string>(argv + 1, argv + argc));
  } catch (const std::exception& failure) {
    std::fprintf(stderr, "zandrel-record: %s\n", failureText(failure).c_str());
  } catch (...) {
    std::fprintf(stderr, "zandrel-record: an unexpected failure\n");
  }
  return 1;
}
