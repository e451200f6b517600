// A problem solved and its tree written: the status, every first move judged, and a proven tree
// in the record's limits; and a tree checked against the solver.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "board/go_board.h"
#include "problems/record_writer.h"
#include "solver/search.h"

namespace solver {

// What Black is asked to do: keep its stones (seki counts as life) or capture White's.
enum class Goal { live, kill };
const char* goalName(Goal goal);

// The goal a task sentence states ("Black to live", "Black to kill"); none for others.
std::optional<Goal> goalOfTask(const std::string& task);

// A problem as the importer and the records give it: the top-left region, Black to play.
struct Setup {
  int width = 0, height = 0;
  std::vector<BoardPoint> black, white;
  std::vector<BoardPoint> play;  // points the book plays: the region reaches them
};

// How much one search (one position judged) may spend.
struct Budget {
  std::int64_t nodes = 20'000'000;
  double seconds = 0;  // 0: no limit
  // Told the nodes searched so far, now and then (about a million apart): a long search's
  // progress. Empty for none.
  std::function<void(std::int64_t)> progress;
};

struct FirstMove {
  BoardPoint point;
  Verdict verdict;
};

struct Solution {
  Goal goal = Goal::live;
  Verdict verdict = Verdict::unknown;  // of the problem: Black's best first move
  std::vector<FirstMove> firstMoves;   // every legal first move, judged (when asked for)
  std::vector<ProblemNode> tree;       // pre-order, root left out
  bool everyDefence = false;           // every White defence of the correct lines is answered
  bool treeOutOfBudget = false;        // writing the tree stopped at options.treeNodes
  int refutations = 0;                 // wrong first moves shown with White's winning reply
  // Writing the tree met a move that captures beside a point outside the area among those it
  // chose from (see SolveOptions::avoidOutsideCaptures): without the option it may differ.
  bool outsideCaptureMet = false;
  std::vector<std::string> notes;  // what the model assumed for this problem
  std::int64_t searched = 0;       // nodes
  // Positions of the proof the verdict rests on (correct: Black's, wrong: White's), read back
  // from the search's table; 0 for ko and unknown, or where the table no longer holds it whole.
  std::int64_t proofSize = 0;
  // Whether the preferred line's first move (the book's) is a point the search may play, or a
  // pass; false also without one.
  bool preferredInRegion = false;
  int regionSize = 0;   // points the search may play
  int emptyPoints = 0;  // of them, empty at the start
};

struct SolveOptions {
  Budget budget;
  bool judgeFirstMoves = true;
  bool writeTree = true;
  int maxNodes = maxRecordNodes;
  int maxDepth = maxRecordDepth;
  // A line to follow where it is right (the book's): its moves come first in the tree.
  std::vector<BoardPoint> preferred;
  // The most nodes writing the tree may search, 0 for no limit: on a large area each node of
  // the tree proves every move there, and one tree took over ten minutes.
  std::int64_t treeNodes = 0;
  // The model gives the points outside the area to the attacker, so a chain beside one can be
  // captured there; on the trainer's board the point is empty and nothing is taken, so a later
  // move of the line onto those stones is refused. With this, the tree's choices (Black's
  // answers, White's refutations, Black's tries) take such a capture only where nothing else
  // wins. A line that goes round it may reach further out, and the area read from the tree's
  // own moves with it.
  bool avoidOutsideCaptures = true;
};

// The table's size for a search of the problem on the budget, as bits of its entry count: the
// region's (larger for larger regions), smaller only where the budget's nodes cannot fill it.
// Trees are always written with the region's table.
int tableBitsFor(const Problem& problem, const Budget& budget, bool writesTree = false);

// Solves the problem for the goal. False, with the reason, when the model cannot pose it (no
// stones to live or kill, too large).
bool solve(const Setup& setup, Goal goal, const SolveOptions& options, Solution& solution,
           std::string& error);

// Moves from the root, pass as PassPoint.
using Line = std::vector<BoardPoint>;

// A place where a tree and the solver disagree: the line to the node and what is wrong there.
struct Disagreement {
  Line line;
  std::string what;
  bool outOfBudget = false;  // the line's verdict is unknown: the budget ran out, not a finding
};

struct TreeCheck {
  Goal goal = Goal::live;
  std::string goalReason;  // how the goal was found
  int judged = 0;          // Black moves judged
  std::vector<Disagreement> disagreements;
  std::int64_t searched = 0;
};

// Checks every Black move of the tree: one marked correct (a correct leaf below it) must win
// against every White defence, one marked wrong must not; a correct first move the tree does
// not hold is named. Without a goal, the one the tree's first correct move serves is taken.
// False, with the reason, when the tree cannot be checked at all.
bool checkTree(const Setup& setup, std::optional<Goal> goal, const std::vector<ProblemNode>& nodes,
               const Budget& budget, TreeCheck& result, std::string& error);

// Black's result after the line (from the root, Black first); unknown with the reason in error
// when the model cannot pose the problem or the line is illegal.
Verdict judgeLine(const Setup& setup, Goal goal, const Line& line, const Budget& budget,
                  std::string& error);

// "B C3 W D2 ..." for a line.
std::string lineText(const Line& line);

}  // namespace solver
