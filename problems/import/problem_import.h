// From the game trees of an SGF file to problems the trainer can pose: the setup gathered into
// the root, the problem turned into the top-left corner with Black to play, every leaf judged
// correct or wrong, and the tree cut to what a record carries. Names, the task and the comments
// are kept beside the record.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "problems/import/sgf_reader.h"
#include "problems/record_writer.h"

namespace sgfimport {

// How the correct leaves were found.
enum class Rule {
  marked,       // the file marks correct lines (comments, TE, GB/GW)
  wrongMarked,  // the file marks only wrong lines: the others are correct
  mainLine,     // nothing is marked: the main line is correct, with the opponent's other
                // replies along it (the book's answered defences); the player's other moves wrong
};
const char* ruleName(Rule rule);

struct ImportedNode {
  ProblemNode node;     // depth, move (in the trainer's corner) and the success flag
  Location at;          // of the SGF node
  std::string written;  // the move as written, e.g. "W[ba]"
  std::string comment;  // in UTF-8, as the file has it
};

struct ImportedProblem {
  int index = 0;  // 1-based, in the file's order of game trees
  Location at;    // of the game tree
  int width = minRegionSide, height = minRegionSide;
  std::vector<BoardPoint> black, white;
  std::vector<ImportedNode> nodes;  // pre-order, the root left out
  std::string title;                // GN, else N of the root
  std::string task;                 // "Black to live", ... (colours as posed), or ""
  std::string rootComment;          // colours as in the file
  Rule rule = Rule::marked;
  bool coloursSwapped = false;
  // What was changed to make the problem playable: turned, colours swapped, cut to fit.
  std::vector<std::string> changes;
  // The points of the book's lines left out (ImportOptions::mainLineAlone), as posed: they still
  // mark out where the book plays.
  std::vector<BoardPoint> otherPoints;

  ProblemDescription description(std::vector<ProblemNode>& storage) const;
};

struct Refusal {
  int index = 0;  // the problem
  Location at;
  std::string message;
};

struct ImportResult {
  std::vector<ImportedProblem> problems;
  std::vector<Refusal> refused;
  std::vector<Collection::Note> notes;  // of the reading
  std::string charset;
  int treeCount = 0;
};

struct ImportOptions {
  // Where nothing is marked, the main line alone, ending on the player's move: the other lines,
  // and a last reply of the opponent that it does not answer, are left out (their points are kept
  // in otherPoints). For a tool that writes the whole tree again from a proof and takes only the
  // setup and the book's line from here.
  bool mainLineAlone = false;
};

// Every problem of an SGF text.
ImportResult importProblems(std::string_view text, const ImportOptions& options = {});

// One game tree of a collection (index: its place, 1-based) to a problem; false, with why, when
// it cannot be posed. Trees are independent: callers may import them on several threads.
bool importTree(const GameTree& tree, int index, ImportedProblem& problem, Refusal& refusal,
                const ImportOptions& options = {});

// Whether a comment marks its line correct, or wrong (a wrong mark wins: "Incorrect").
bool commentMarksCorrect(std::string_view comment);
bool commentMarksWrong(std::string_view comment);

// The task a root comment states ("Black to live", "White to kill: ko", in English, Chinese or
// Japanese), as an English sentence for the side that plays; "" when it states none.
std::string taskOf(std::string_view comment, bool swapColours);

}  // namespace sgfimport
