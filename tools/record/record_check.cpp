// Record texts read back with the trainer's own reader, and the checks of a problem: its format,
// its lines replayed by the trainer's rules and layout, and whether "Success" can be reached.
#include "tools/record/record_check.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "board/go_board.h"
#include "problems/problem_record.h"
#include "problems/record_writer.h"

namespace record {

namespace {

// The trainer copies a record into a buffer of 8192 characters, its terminating zero included,
// and refuses one that would fill it.
constexpr std::size_t longestRecord = 8190;
// Bytes of 0xFF after a record show whether reading it needed bytes it does not hold.
constexpr int probeBytes = 2048;

// Reads consecutive letter pairs as column and row. An odd trailing character is ignored, and a
// length of one or less gives no points.
std::vector<BoardPoint> pointsOf(const char* pairs, int length) {
  std::vector<BoardPoint> points;
  for (int i = 0; i + 1 < length; i += 2)
    points.push_back(
        BoardPoint{GoBoard::letterToNumber(pairs[i]), GoBoard::letterToNumber(pairs[i + 1])});
  return points;
}

// Only points of the full 19 x 19 board count; pass coordinates fall outside this range.
bool isBoardPoint(const BoardPoint& p) {
  return p.column >= 1 && p.column <= 19 && p.row >= 1 && p.row <= 19;
}

// Each node's parent as the trainer finds it: the nearest earlier node one level up; 0 for the
// root's children, -1 when there is none.
std::vector<int> parentsOf(const Problem& problem) {
  // parents[0], the root, stays -1. For node depths 1,2,2,1: node 2 gets parent 1, node 3 passes
  // node 2 (depth 2) and gets 1, node 4 gets 0. A first node at depth 2 finds no depth-1 node and
  // gets -1.
  const int count = static_cast<int>(problem.nodes.size());
  std::vector<int> parents(static_cast<std::size_t>(count) + 1, -1);
  for (int i = 1; i <= count; ++i) {
    const int depth = problem.nodes[static_cast<std::size_t>(i) - 1].depth;
    for (int m = i - 1; m >= 0; --m) {
      const int d = m == 0 ? 0 : problem.nodes[static_cast<std::size_t>(m) - 1].depth;
      if (d == depth - 1) {
        parents[static_cast<std::size_t>(i)] = m;
        break;
      }
    }
  }
  return parents;
}

// Children of node i (0 the root) as the trainer finds them: the later nodes one level deeper,
// up to the first later node that is not deeper.
std::vector<int> childrenOf(const Problem& problem, int node) {
  // For node depths 1,2,3,2,1, node 1's children are nodes 2 and 4: node 3 is deeper but not one
  // level deeper, and the scan stops at node 5.
  std::vector<int> children;
  const int depth = node == 0 ? 0 : problem.nodes[static_cast<std::size_t>(node) - 1].depth;
  for (int i = node + 1; i <= static_cast<int>(problem.nodes.size()); ++i) {
    const int d = problem.nodes[static_cast<std::size_t>(i) - 1].depth;
    if (d <= depth) break;
    if (d == depth + 1) children.push_back(i);
  }
  return children;
}

// The trainer's board, with the problem open and the position at its setup.
struct Trainer {
  // The board holds the position; the problem holds the tree as the trainer indexed it, filled by
  // checkPlay.
  GoBoard board;
  Problem problem;

  // Plays node's move as the trainer would, a tree pass at its substitute point.
  bool play(int node) {
    // passSubstitute replaces the pass coordinates in column and row with the point the board uses
    // for it, so the board decides legality there. The result is playMove's verdict.
    const ProblemNode& n = problem.nodes[static_cast<std::size_t>(node) - 1];
    int column = n.column, row = n.row;
    if (GoBoard::isPass(column, row)) board.passSubstitute(column, row);
    return board.playMove(column, row, false);
  }

  // A position of the line being checked, to come back to at a branch without a replay.
  struct Snapshot {
    // Every board field this tool changes by playing, copied whole so that restore brings back
    // exactly the branching position.
    int cells[boardArraySize][boardArraySize];
    int labels[boardArraySize][boardArraySize];
    BoardPoint lastMove;
    Colour sideToMove;
    int moveNumber;
    int lastCaptureCount;
    std::string history;
  };
  void save(Snapshot& s) const {
    std::memcpy(s.cells, board.cells, sizeof s.cells);
    std::memcpy(s.labels, board.groupLabel, sizeof s.labels);
    s.lastMove = board.lastMove;
    s.sideToMove = board.sideToMove;
    s.moveNumber = board.moveNumber;
    s.lastCaptureCount = board.lastCaptureCount;
    s.history.assign(board.history);
  }
  // The history is copied back with its terminating zero (size() + 1). variationPending is cleared
  // on every restore.
  void restore(const Snapshot& s) {
    std::memcpy(board.cells, s.cells, sizeof s.cells);
    std::memcpy(board.groupLabel, s.labels, sizeof s.labels);
    board.lastMove = s.lastMove;
    board.sideToMove = s.sideToMove;
    board.moveNumber = s.moveNumber;
    board.lastCaptureCount = s.lastCaptureCount;
    std::memcpy(board.history, s.history.c_str(), s.history.size() + 1);
    board.variationPending = 0;
  }

  // The position after the moves leading to node; false when one of them is refused.
  bool replayTo(const std::vector<int>& parents, int node) {
    // Walks up from node to the root through parents, then plays the line root first from the
    // reset setup. It stops at the first refused move, leaving the board part-way.
    std::vector<int> line;
    for (int i = node; i > 0; i = parents[static_cast<std::size_t>(i)]) line.push_back(i);
    board.resetPosition(false);
    for (auto it = line.rbegin(); it != line.rend(); ++it)
      if (!play(*it)) return false;
    return true;
  }
};

// Points off the 19 x 19 board read as edge, so chain walks stop at the border. Cells are indexed
// [column][row].
Colour colourAt(const GoBoard& b, int column, int row) {
  if (column < 1 || column > 19 || row < 1 || row > 19) return edge;
  return GoBoard::cellColour(b.cells[column][row]);
}

// The stones of the chain at (column, row) and whether it has a liberty, with `extra` placed.
bool chainHasLiberty(const GoBoard& b, int column, int row, const BoardPoint& extra,
                     Colour extraColour, std::vector<BoardPoint>* stones) {
  // Overlays the stone being tried, so a move can be tested without playing it.
  auto colour = [&](int c, int r) {
    return c == extra.column && r == extra.row ? extraColour : colourAt(b, c, r);
  };
  const Colour own = colour(column, row);
  // 21 x 21 covers indices 0..20, so marking neighbours of border points stays in range.
  bool seen[21][21] = {};
  std::vector<BoardPoint> todo{{column, row}};
  seen[column][row] = true;
  bool liberty = false;
  while (!todo.empty()) {
    const BoardPoint p = todo.back();
    todo.pop_back();
    if (stones != nullptr) stones->push_back(p);
    const BoardPoint next[4] = {
        {p.column - 1, p.row}, {p.column + 1, p.row}, {p.column, p.row - 1}, {p.column, p.row + 1}};
    for (const BoardPoint& q : next) {
      const Colour c = colour(q.column, q.row);
      // A liberty is noted but the walk goes on, so stones always receives the whole chain.
      if (c == empty) liberty = true;
      if (c == own && !seen[q.column][q.row]) {
        seen[q.column][q.row] = true;
        todo.push_back(q);
      }
    }
  }
  return liberty;
}

// Why the rules refuse the side to move a stone at (column, row).
std::string whyRefused(const GoBoard& b, int column, int row) {
  // The tests run from cheapest to most specific: off the shown board, point occupied, then
  // captures by the placed stone.
  if (!b.onShownBoard(column, row))
    return "off the shown board (" + std::to_string(b.columnsShown) + " x " +
           std::to_string(b.rowsShown) + " shown)";
  if (colourAt(b, column, row) != empty) return "the point is taken";
  const BoardPoint here{column, row};
  int captured = 0;
  BoardPoint capture{0, 0};
  const BoardPoint next[4] = {
      {column - 1, row}, {column + 1, row}, {column, row - 1}, {column, row + 1}};
  bool seen[21][21] = {};
  for (const BoardPoint& q : next) {
    // Only opposing chains next to the point are tested. seen keeps a chain that touches the point
    // on two sides from being counted twice.
    if (colourAt(b, q.column, q.row) != -b.sideToMove || seen[q.column][q.row]) continue;
    std::vector<BoardPoint> stones;
    if (!chainHasLiberty(b, q.column, q.row, here, b.sideToMove, &stones)) {
      captured += static_cast<int>(stones.size());
      capture = stones.front();
    }
    for (const BoardPoint& s : stones) seen[s.column][s.row] = true;
  }
  // Called only for a move the board refused. A refused move on an empty, shown point that
  // captures nothing is taken as suicide.
  if (captured == 0) return "suicide";
  // A single-stone capture of the stone just played, right after a move that itself captured
  // exactly one stone, is reported as an immediate ko retake.
  if (captured == 1 && b.lastCaptureCount == 1 && capture.column == b.lastMove.column &&
      capture.row == b.lastMove.row)
    return "it retakes a ko at once";
  return "refused by the rules";
}

}  // namespace

// Rejects an empty text, one too long for the trainer's buffer, or one with a character outside
// the record range, before any decoding. Positions in messages are 1-based: a "z" at the fifth
// character gives "character 5 ("z") ...".
bool readRecord(const std::string& text, RecordContents& contents, std::string& error) {
  contents = RecordContents{};
  if (text.empty()) {
    error = "an empty record";
    return false;
  }
  if (text.size() > longestRecord) {
    error = std::to_string(text.size()) + " characters: the trainer takes at most " +
            std::to_string(longestRecord);
    return false;
  }
  for (std::size_t i = 0; i < text.size(); ++i)
    if (text[i] < recordFirstChar || text[i] > recordLastChar) {
      const unsigned char c = static_cast<unsigned char>(text[i]);
      char what[16];
      if (c >= 32 && c < 127)
        std::snprintf(what, sizeof what, "\"%c\"", c);
      else
        std::snprintf(what, sizeof what, "byte %u", static_cast<unsigned>(c));
      char message[96];
      std::snprintf(message, sizeof message,
                    "character %zu (%s) is not a record character \"0\"..\"o\"",
                    static_cast<std::size_t>(i + 1), what);
      error = message;
      return false;
    }
  std::vector<unsigned char> bytes(text.begin(), text.end());
  bytes.push_back(0);
  // The decoded bytes are read back from the same buffer afterwards, and count is how many are
  // valid.
  const int count = decodeRecordText(reinterpret_cast<char*>(bytes.data()));
  // A text length of the form 4k + 1 is flagged as a stray final character.
  contents.strayCharacter = text.size() % 4 == 1;
  contents.byteCount = count;
  // Bytes past the decoded count read as zero, so a short record still yields header fields for
  // checkFormat to judge.
  auto byte = [&](int i) {
    return i < count ? static_cast<unsigned>(bytes[static_cast<std::size_t>(i)]) : 0u;
  };
  // The header is taken big-endian from the first eight bytes. White count is the low 8 bits of
  // the first word, width bits 12..16, height bits 17..21, entry count bits 13..21 of the second,
  // black count bits 22..29.
  const unsigned first = byte(0) << 24 | byte(1) << 16 | byte(2) << 8 | byte(3);
  const unsigned second = byte(4) << 24 | byte(5) << 16 | byte(6) << 8 | byte(7);
  contents.whiteCount = static_cast<int>(first & 255u);
  contents.widthField = static_cast<int>((first >> 12) & 31u);
  contents.heightField = static_cast<int>((first >> 17) & 31u);
  contents.entryCount = static_cast<int>((second >> 13) & 511u);
  contents.blackCount = static_cast<int>((second >> 22) & 255u);

  // The record is read twice: once followed by 2048 bytes of 0xFF, once exactly as long as it is.
  // If the texts differ, reading used bytes past the record's end.
  GoBoard board;
  bytes.resize(static_cast<std::size_t>(count) + probeBytes, 0xFF);
  board.readProblemRecord(bytes.data(), count + probeBytes);
  const std::string probedSetup = board.setupText, probedTree = board.treeText;
  board.readProblemRecord(bytes.data(), count);
  contents.setupText = board.setupText;
  contents.treeText = board.treeText;
  contents.endsEarly = probedSetup != contents.setupText || probedTree != contents.treeText;

  Problem& p = contents.problem;
  p.width = board.problemWidth;
  p.height = board.problemHeight;
  // The reader always writes the blank and the bar, whatever the record holds.
  const int blank = GoBoard::findChar(board.setupText, ' ');
  const int bar = GoBoard::findChar(board.setupText, '|');
  // Black points are the setup text before the blank; white points lie between the blank and the
  // bar.
  p.black = pointsOf(board.setupText, blank);
  p.white = pointsOf(board.setupText + blank + 1, bar - blank - 1);
  // Tree text comes in 6-character entries. The first entry is skipped, and only complete entries
  // are read. Each entry gives the depth as a character offset from '0', the column letter, the
  // row letter, and '1' for a correct node.
  for (std::size_t at = 6; at + 5 < contents.treeText.size(); at += 6) {
    const char* entry = board.treeText + at;
    p.nodes.push_back(ProblemNode{static_cast<signed char>(entry[0]) - 48,
                                  GoBoard::letterToNumber(entry[1]),
                                  GoBoard::letterToNumber(entry[2]), Flag{entry[3] == '1'}});
  }
  return true;
}

// Any index outside 1..size is named the root. A depth-2 node at column 3, row 1, numbered 3,
// gives "node 3 (move 2, W C1)".
std::string nodeName(const Problem& problem, int node) {
  if (node < 1 || node > static_cast<int>(problem.nodes.size())) return "the root";
  const ProblemNode& n = problem.nodes[static_cast<std::size_t>(node) - 1];
  return "node " + std::to_string(node) + " (move " + std::to_string(n.depth) + ", " +
         (n.depth % 2 != 0 ? "B " : "W ") + pointName(n.column, n.row) + ")";
}

// Zero for a tree with no nodes.
int treeDepth(const Problem& problem) {
  int depth = 0;
  for (const ProblemNode& n : problem.nodes) depth = std::max(depth, n.depth);
  return depth;
}

// Collects every finding rather than stopping at the first. Node 0 marks record-wide findings, and
// "%1" in a message stands for the finding's node, named when the finding is described.
std::vector<Finding> checkFormat(const RecordContents& c) {
  std::vector<Finding> found;
  const Problem& p = c.problem;
  auto add = [&](int node, const std::string& message) {
    found.push_back(Finding{node, 0, message});
  };
  if (c.widthField < minRegionSide || c.widthField > maxRegionSide ||
      c.heightField < minRegionSide || c.heightField > maxRegionSide)
    add(0, "region fields " + std::to_string(c.widthField) + " x " + std::to_string(c.heightField) +
               " are outside 3..19");
  if (c.blackCount + c.whiteCount > maxSetupStones)
    add(0, std::to_string(c.blackCount + c.whiteCount) + " setup stones: at most " +
               std::to_string(maxSetupStones) + " fit the setup text");
  if (c.entryCount > maxRecordEntries)
    add(0, std::to_string(c.entryCount) + " tree entries: the trainer indexes at most " +
               std::to_string(maxRecordEntries));
  // With fewer than 8 bytes the header itself is short, so ending early is reported only when the
  // header is complete.
  if (c.byteCount < 8)
    add(0, "the record holds " + std::to_string(c.byteCount) + " bytes, fewer than its header");
  else if (c.endsEarly)
    add(0, "the record ends before its last node");
  if (c.strayCharacter) add(0, "the last character carries no bits");

  // One grid covers both colours, so a point given as both black and white is also reported as
  // given twice.
  bool taken[21][21] = {};
  for (const std::vector<BoardPoint>* stones : {&p.black, &p.white})
    for (const BoardPoint& s : *stones) {
      const std::string name = pointName(s.column, s.row);
      if (!isBoardPoint(s)) {
        add(0, "setup stone " + name + " is not on the board");
        continue;
      }
      if (taken[s.column][s.row]) add(0, "setup point " + name + " is given twice");
      taken[s.column][s.row] = true;
    }

  // The first node must be at depth 1, and each later node at most one deeper than the one before.
  // Depths 1,3 are flagged at node 2 as "at depth 3 follows depth 1".
  int previous = 0;
  for (std::size_t i = 0; i < p.nodes.size(); ++i) {
    const int node = static_cast<int>(i) + 1;
    const ProblemNode& n = p.nodes[i];
    const std::string depth = std::to_string(n.depth);
    if (node == 1 && n.depth != 1)
      add(node, "node 1 is at depth " + depth + ": the first node must be at depth 1");
    else if (n.depth < 1 || n.depth > previous + 1)
      add(node, "node " + std::to_string(node) + " at depth " + depth + " follows depth " +
                    std::to_string(previous));
    if (n.depth > maxRecordDepth)
      add(node, "node " + std::to_string(node) + " is at depth " + depth + ": at most " +
                    std::to_string(maxRecordDepth));
    // A pass is accepted as a move even though it is not a board point.
    if (!isBoardPoint(BoardPoint{n.column, n.row}) && !GoBoard::isPass(n.column, n.row))
      add(node, "%1 names no point");
    previous = n.depth;
  }
  return found;
}

// Opens the record with the trainer's own openRecord and checks what it indexed. It reports
// unplayable setup stones and chains and refused tree moves, then player moves hidden behind an
// earlier sibling.
PlayFindings checkPlay(const std::string& text) {
  PlayFindings found;
  Trainer trainer;
  GoBoard& b = trainer.board;
  if (!b.openRecord(text.c_str())) {
    found.illegal.push_back(Finding{0, 0, "the trainer refuses to open the record"});
    return found;
  }
  Problem& p = trainer.problem;
  // The nodes the trainer indexed, as it indexed them.
  for (int i = 1; i < b.nodeCount; ++i) {
    const char* entry = b.treeText + b.nodeOffset[i];
    p.nodes.push_back(ProblemNode{b.nodeDepth[i], GoBoard::letterToNumber(entry[1]),
                                  GoBoard::letterToNumber(entry[2]), Flag{entry[3] == '1'}});
  }

  // Opening the record left the position at its setup.
  const int blank = GoBoard::findChar(b.setupText, ' ');
  // With no blank, or one beyond the setup length, the whole setup text is read as one colour's
  // points.
  const int split = blank < 0 || blank > b.setupLength ? b.setupLength : blank;
  std::vector<BoardPoint> setup = pointsOf(b.setupText, split);
  if (split < b.setupLength) {
    const std::vector<BoardPoint> white =
        pointsOf(b.setupText + split + 1, b.setupLength - split - 1);
    setup.insert(setup.end(), white.begin(), white.end());
  }
  // Stones on the 19 x 19 board but outside the shown region are reported; stones off the board
  // entirely are left to checkFormat.
  for (const BoardPoint& s : setup)
    if (isBoardPoint(s) && !b.onShownBoard(s.column, s.row))
      found.illegal.push_back(Finding{
          0, 0,
          "setup stone " + pointName(s.column, s.row) + " lies off the shown board (" +
              std::to_string(b.columnsShown) + " x " + std::to_string(b.rowsShown) + " shown)"});
  // Each setup chain is tested once; checked marks all its stones after the first is seen.
  bool checked[21][21] = {};
  for (int c = 1; c <= 19; ++c)
    for (int r = 1; r <= 19; ++r) {
      if (colourAt(b, c, r) == empty || checked[c][r]) continue;
      std::vector<BoardPoint> stones;
      if (!chainHasLiberty(b, c, r, BoardPoint{0, 0}, empty, &stones))
        found.illegal.push_back(
            Finding{0, 0, "the setup chain at " + pointName(c, r) + " has no liberty"});
      for (const BoardPoint& s : stones) checked[s.column][s.row] = true;
    }

  const std::vector<int> parents = parentsOf(p);
  const int count = static_cast<int>(p.nodes.size());
  // A refused node marks all its descendants refused, so one illegal move yields one finding, not
  // one per descendant.
  std::vector<bool> refused(static_cast<std::size_t>(count) + 1, false);
  // In pre-order a node's parent lies on the line to the node before it: the positions of that
  // line's branching nodes are kept, so no line is ever replayed from the setup.
  std::vector<int> childCount(static_cast<std::size_t>(count) + 1, 0);
  for (int i = 1; i <= count; ++i)
    if (parents[static_cast<std::size_t>(i)] >= 0)
      ++childCount[static_cast<std::size_t>(parents[static_cast<std::size_t>(i)])];
  // One snapshot per depth is enough: in pre-order, a later branching node at the same depth only
  // replaces one whose subtree is finished. keptNode records whose position each snapshot holds,
  // so an outdated snapshot is never restored.
  std::vector<Trainer::Snapshot> kept(static_cast<std::size_t>(treeDepth(p)) + 1);
  std::vector<int> keptNode(kept.size(), -1);
  // Depth 0 holds the setup, the root's position.
  trainer.save(kept[0]);
  keptNode[0] = 0;
  // The node whose position the board shows. -1 after a failed replay forces the next node to
  // restore or replay.
  int shownNode = 0;
  for (int i = 1; i <= count; ++i) {
    const int parent = parents[static_cast<std::size_t>(i)];
    if (parent < 0 || refused[static_cast<std::size_t>(parent)]) {
      refused[static_cast<std::size_t>(i)] = true;  // reported at its ancestor, or by the format
      continue;
    }
    // When the parent is the node just played, the board already shows it. Otherwise the parent's
    // snapshot is used if it is the parent's own, and the line is replayed only as a last resort.
    if (parent != shownNode) {
      const std::size_t depth =
          parent == 0
              ? 0
              : static_cast<std::size_t>(p.nodes[static_cast<std::size_t>(parent) - 1].depth);
      if (depth < keptNode.size() && keptNode[depth] == parent) {
        trainer.restore(kept[depth]);
      } else if (!trainer.replayTo(parents, parent)) {
        // A failed replay marks the node refused without a finding of its own.
        refused[static_cast<std::size_t>(i)] = true;
        shownNode = -1;
        continue;
      }
    }
    shownNode = parent;
    if (trainer.play(i)) {
      shownNode = i;
      const std::size_t depth =
          static_cast<std::size_t>(p.nodes[static_cast<std::size_t>(i) - 1].depth);
      // Only nodes with more than one child are saved, because a single child follows immediately
      // in pre-order and needs no return.
      if (childCount[static_cast<std::size_t>(i)] > 1 && depth < kept.size()) {
        trainer.save(kept[depth]);
        keptNode[depth] = i;
      }
    } else {
      // A refused move changes nothing, so the position still shows why.
      const ProblemNode& n = p.nodes[static_cast<std::size_t>(i) - 1];
      int column = n.column, row = n.row;
      std::string shown;
      // A tree pass is tried at its substitute point, so whyRefused examines that point and the
      // message says where it was shown.
      if (GoBoard::isPass(column, row)) {
        b.passSubstitute(column, row);
        shown = " (the pass is shown at " + pointName(column, row) + ")";
      }
      refused[static_cast<std::size_t>(i)] = true;
      found.illegal.push_back(
          Finding{i, 0, "%1 is illegal: " + whyRefused(b, column, row) + shown});
    }
  }

  // The player's move is found as the first child it matches; a tree pass matches both the
  // real pass and a stone on its substitute point.
  for (int parent = 0; parent <= count; ++parent) {
    // Only the root and nodes at even depth are considered: their children are at odd depth,
    // Black's moves, where the first matching child wins. Refused parents are skipped, since their
    // lines were already reported.
    const int depth = parent == 0 ? 0 : p.nodes[static_cast<std::size_t>(parent) - 1].depth;
    if (depth % 2 != 0 || refused[static_cast<std::size_t>(parent)]) continue;
    const std::vector<int> children = childrenOf(p, parent);
    // A single child cannot be shadowed.
    if (children.size() < 2) continue;
    // Only a tree pass needs the position: its substitute point depends on it.
    bool passes = false;
    // Only children before the last can shadow a sibling, so only their passes call for the
    // position.
    for (std::size_t e = 0; e + 1 < children.size(); ++e) {
      const ProblemNode& earlier = p.nodes[static_cast<std::size_t>(children[e]) - 1];
      passes = passes || GoBoard::isPass(earlier.column, earlier.row);
    }
    // The replay puts the board at the parent's position, so passSubstitute gives the substitute
    // point in force there. If it fails, the parent is skipped.
    if (passes && !trainer.replayTo(parents, parent)) continue;
    // Each later child is compared with every earlier one, and the first match is reported.
    // Children C3, C3 give one finding for the second; an earlier pass whose substitute is C3 also
    // hides a later C3.
    for (std::size_t k = 1; k < children.size(); ++k) {
      const ProblemNode& n = p.nodes[static_cast<std::size_t>(children[k]) - 1];
      for (std::size_t e = 0; e < k; ++e) {
        const ProblemNode& earlier = p.nodes[static_cast<std::size_t>(children[e]) - 1];
        int c = earlier.column, r = earlier.row;
        bool takes = c == n.column && r == n.row;
        if (!takes && GoBoard::isPass(c, r) && !GoBoard::isPass(n.column, n.row)) {
          b.passSubstitute(c, r);
          takes = c == n.column && r == n.row;
        }
        if (takes) {
          found.hidden.push_back(Finding{children[k], children[e],
                                         "%1 can never be played: %2 takes the same move first"});
          break;
        }
      }
    }
  }
  return found;
}

// Marks, from the last node back, every node with a correct leaf below it. Node i is a leaf when
// it is the last node or the next node is not deeper. Parents precede children in pre-order, so
// each node's mark is final before its parent is reached.
std::vector<Finding> checkSolvable(const Problem& p) {
  std::vector<Finding> found;
  const int count = static_cast<int>(p.nodes.size());
  const std::vector<int> parents = parentsOf(p);
  std::vector<bool> reachesCorrect(static_cast<std::size_t>(count) + 1, false);
  for (int i = count; i >= 1; --i) {
    const std::size_t at = static_cast<std::size_t>(i);
    const bool leaf = i == count || p.nodes[at].depth <= p.nodes[at - 1].depth;
    if (leaf && p.nodes[at - 1].success) reachesCorrect[at] = true;
    const int parent = parents[at];
    if (reachesCorrect[at] && parent >= 0) reachesCorrect[static_cast<std::size_t>(parent)] = true;
  }
  // If no line at all ends correct, the single finding says so and the per-reply check is skipped.
  if (!reachesCorrect[0]) {
    found.push_back(Finding{0, 0, "no line ends correct: \"Success\" can never come"});
    return found;
  }
  // After each Black move that can still lead to a correct leaf, every White reply must too.
  // Otherwise that correct move can be answered with a line that never reaches "Success".
  for (int i = 1; i <= count; ++i) {
    const ProblemNode& n = p.nodes[static_cast<std::size_t>(i) - 1];
    if (n.depth % 2 == 0 || !reachesCorrect[static_cast<std::size_t>(i)]) continue;
    for (const int reply : childrenOf(p, i))
      if (!reachesCorrect[static_cast<std::size_t>(reply)])
        found.push_back(Finding{reply, i,
                                "after the correct %2, the reply %1 reaches no correct leaf: "
                                "\"Success\" can never come"});
  }
  return found;
}

// Runs four steps in order: encode with the writer, replay the written text in the trainer, check
// that the tree can be solved, then warn about hidden moves. Only writer refusals, illegal play
// and unsolvable lines stop it. line is set only on success.
bool encodeImported(const sgfimport::ImportedProblem& imported, const std::string& path,
                    const std::string& label, std::string& line, std::vector<std::string>& warnings,
                    std::vector<std::string>& errors) {
  const Problem problem = fromImported(imported);
  // Messages read "path:line:column: label"; node 0 or below uses the problem's own location.
  auto located = [&](int node) {
    const sgfimport::Location at =
        node < 1 ? imported.at : imported.nodes[static_cast<std::size_t>(node) - 1].at;
    return path + ":" + std::to_string(at.line) + ":" + std::to_string(at.column) + ": " + label;
  };
  auto moveName = [&](int node) {
    if (node < 1) return std::string("the root");
    const sgfimport::ImportedNode& n = imported.nodes[static_cast<std::size_t>(node) - 1];
    return "move " + std::to_string(n.node.depth) + " " + n.written;
  };
  // The finding's own node is named by its move; any other node referenced also gets its SGF line
  // and column.
  auto explain = [&](const Finding& f, const char* kind) {
    return located(f.node) + kind + describe(f, [&](int node) {
             if (node == f.node || node < 1) return moveName(node);
             const sgfimport::ImportedNode& n = imported.nodes[static_cast<std::size_t>(node) - 1];
             return moveName(node) + " at " + std::to_string(n.at.line) + ":" +
                    std::to_string(n.at.column);
           });
  };
  std::vector<ProblemNode> storage;
  char recordText[recordTextCapacity];
  RecordFault refusal{};
  // The writer fills recordText, bounded by the buffer's size, or explains a refusal in refusal,
  // naming the node when it is above 0.
  if (!writeProblemRecord(imported.description(storage), recordText, sizeof recordText, refusal)) {
    std::string message = located(refusal.node) + "skipped: " + refusal.message;
    if (refusal.node > 0) message += " (" + moveName(refusal.node) + ")";
    errors.push_back(message);
    return false;
  }
  // The written text itself is replayed, so the checks see what the trainer will read.
  const PlayFindings play = checkPlay(recordText);
  for (const Finding& f : play.illegal) errors.push_back(explain(f, "skipped: "));
  if (!play.illegal.empty()) return false;
  // Solvability is judged on the imported tree, whose nodes are the ones the messages name.
  const std::vector<Finding> unsolvable = checkSolvable(problem);
  for (const Finding& f : unsolvable) errors.push_back(explain(f, "skipped: "));
  if (!unsolvable.empty()) return false;
  for (const Finding& f : play.hidden) warnings.push_back(explain(f, "warning: "));
  line = recordText;
  return true;
}

}  // namespace record
