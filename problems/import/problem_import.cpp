// Problems from SGF game trees; see problem_import.h.
#include "problems/import/problem_import.h"

#include <algorithm>
#include <array>
#include <utility>

#include "board/go_board.h"

namespace sgfimport {

namespace {

// Each board array below is sized boardSide + 2, so points 1..19 index directly and index 0 is
// never used.
constexpr int boardSide = 19;

// Where a tree was refused and why; Builder keeps the first one set by fail, and importTree turns
// it into a Refusal.
struct Failure {
  Location at;
  std::string message;
};

// Renders a property as it would be written in SGF for messages, e.g. B with value "cd" gives size
// 1 + 4 = 5, plain, so "B[cd]"; a value over 20 characters, a non-printable byte or a total over
// 40 sends each value through quoted with limit 20 and the whole through quoted with limit 40.
std::string written(const Property& p) {
  // Nearly always a point or two: nothing to escape or cut, so no quoting is needed.
  std::size_t size = p.name.size();
  bool plain = true;
  for (const std::string& v : p.values) {
    // Two more for each value's brackets, so size is the exact length of the plain form.
    size += v.size() + 2;
    plain = plain && v.size() <= 20;
    for (const char c : v) plain = plain && c >= 0x20 && c < 0x7F;
  }
  if (plain && size <= 40) {
    std::string out;
    out.reserve(size);
    out += p.name;
    for (const std::string& v : p.values) {
      out += '[';
      out += v;
      out += ']';
    }
    return out;
  }
  std::string out = p.name;
  for (const std::string& v : p.values) out += "[" + quoted(v, 20) + "]";
  return quoted(out, 40);
}

bool contains(std::string_view text, std::string_view word) {
  return text.find(word) != std::string_view::npos;
}

// A word in any case where it stands alone or glued to other words.
bool containsAnyCase(std::string_view text, std::string_view word) {
  // Only the text is folded to lower case, so `word` must already be lower case, as every caller's
  // is; "correct" also matches inside "incorrect".
  if (word.size() > text.size()) return false;
  for (std::size_t i = 0; i + word.size() <= text.size(); ++i) {
    bool same = true;
    for (std::size_t k = 0; k < word.size() && same; ++k) {
      char c = text[i + k];
      if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
      same = c == word[k];
    }
    if (same) return true;
  }
  return false;
}

struct Transform {
  // Applied by apply in this order: flip columns, flip rows, then transpose.
  bool transpose, flipColumns, flipRows;
};

// The board of a tree: columns and rows, and its points.
struct Board {
  int columns = boardSide, rows = boardSide;
  // Letters a..z give 1..26 and A..Z give 27..52, e.g. "cd" is column 3, row 4; anything outside
  // the board's columns and rows, such as "tt" (20, 20) on a 19 x 19 board, is refused and leaves
  // p untouched.
  bool point(std::string_view value, BoardPoint& p) const {
    if (value.size() != 2) return false;
    const int c = value[0] >= 'a' && value[0] <= 'z'   ? value[0] - 'a' + 1
                  : value[0] >= 'A' && value[0] <= 'Z' ? value[0] - 'A' + 27
                                                       : 0;
    const int r = value[1] >= 'a' && value[1] <= 'z'   ? value[1] - 'a' + 1
                  : value[1] >= 'A' && value[1] <= 'Z' ? value[1] - 'A' + 27
                                                       : 0;
    if (c < 1 || c > columns || r < 1 || r > rows) return false;
    p = BoardPoint{c, r};
    return true;
  }
};

// One move of the flattened tree; moves_ holds them in pre-order, linked by parent and children
// indexes.
struct Move {
  // Depth 1 is the first move, so odd depths are the side to play and even depths the opponent's
  // replies.
  int depth;
  Colour colour;
  BoardPoint point;  // PassPoint for a pass
  int sgfNode;       // -1 for a pass put in to keep the colours alternating
  std::string comment;
  int parent;  // index into the move list, -1 for a first move
  std::vector<int> children;
  int mark = 0;  // +1 correct, -1 wrong
};

// Builds one ImportedProblem from one game tree; the stages in build share the builder's fields
// and must run in that order.
class Builder {
 public:
  // The tree and options are held by reference, so both must outlive the builder.
  Builder(const GameTree& tree, int index, const ImportOptions& options)
      : tree_(tree), options_(options) {
    problem_.index = index;
    problem_.at = tree.at;
  }

  bool build(ImportedProblem& out, Failure& failure) {
    // Order matters: readRoot sets the board size every later point is read against, gatherSetup
    // finds the first moves readMoves starts from, judge may trim the tree and fill otherPoints_
    // before orient measures it, and fit needs orient's transform.
    if (!readRoot() || !gatherSetup() || !readMoves() || !judge() || !orient() || !fit()) {
      failure = failure_;
      return false;
    }
    out = std::move(problem_);
    return true;
  }

 private:
  // Records the fault and returns false so each stage can write `return fail(...)`; a later fail
  // overwrites an earlier one.
  bool fail(Location at, std::string message) {
    failure_ = Failure{at, std::move(message)};
    return false;
  }

  const Node& node(int i) const { return tree_.nodes[static_cast<std::size_t>(i)]; }

  static bool hasMove(const Node& n) { return find(n, "B") != nullptr || find(n, "W") != nullptr; }

  // Checks GM and SZ on the root and takes the title, preferring GN to N; missing properties keep
  // the defaults (Go, 19 x 19, no title).
  bool readRoot() {
    const Node& root = node(0);
    if (const Property* gm = find(root, "GM"); gm != nullptr && !gm->values.empty()) {
      std::string v = gm->values[0];
      while (!v.empty() && v.back() == ' ') v.pop_back();
      if (v != "1" && !v.empty()) return fail(gm->at, "GM[" + quoted(v) + "]: not a game of Go");
    }
    if (const Property* sz = find(root, "SZ"); sz != nullptr && !sz->values.empty()) {
      const std::string& v = sz->values[0];
      int columns = 0, rows = 0;
      const std::size_t colon = v.find(':');
      auto number = [](std::string_view s, int& n) {
        while (!s.empty() && s.front() == ' ') s.remove_prefix(1);
        while (!s.empty() && s.back() == ' ') s.remove_suffix(1);
        // At most three digits after trimming spaces, so the value cannot overflow; "1000" or "-9"
        // is not a size.
        if (s.empty() || s.size() > 3) return false;
        n = 0;
        for (char c : s) {
          if (c < '0' || c > '9') return false;
          n = n * 10 + (c - '0');
        }
        return true;
      };
      // "9" gives 9 x 9 through the comma expression that copies columns into rows; "13:9" gives
      // 13 columns and 9 rows.
      const bool ok = colon == std::string::npos
                          ? number(v, columns) && (rows = columns, true)
                          : number(std::string_view(v).substr(0, colon), columns) &&
                                number(std::string_view(v).substr(colon + 1), rows);
      if (!ok) return fail(sz->at, "SZ[" + quoted(v) + "]: not a board size");
      // Accepted sizes are 2..19 on each side, checked after parsing so the message can tell too
      // large from too small.
      if (columns > boardSide || rows > boardSide)
        return fail(sz->at, "SZ[" + quoted(v) + "]: boards larger than 19 x 19 are not taken");
      if (columns < 2 || rows < 2) return fail(sz->at, "SZ[" + quoted(v) + "]: too small a board");
      board_.columns = columns;
      board_.rows = rows;
    }
    if (const Property* gn = find(root, "GN"); gn != nullptr && !gn->values.empty())
      problem_.title = gn->values[0];
    else if (const Property* n = find(root, "N"); n != nullptr && !n->values.empty())
      problem_.title = n->values[0];
    return true;
  }

  // The rectangles of a point-list property, each value a point or a compressed rectangle
  // "aa:cc" given to `visit` as its two corners; false, with the fault, at a value that is none.
  template <typename Visit>
  bool eachRectangle(const Property& p, Visit visit) {
    for (const std::string& value : p.values) {
      // An empty value names no point and is skipped rather than refused.
      if (value.empty()) continue;  // AE[] and the like: nothing
      const std::size_t colon = value.find(':');
      BoardPoint a{}, b{};
      // A single point is given as a rectangle whose two corners are the same point.
      const bool ok = colon == std::string::npos
                          ? board_.point(value, a) && board_.point(value, b)
                          : board_.point(std::string_view(value).substr(0, colon), a) &&
                                board_.point(std::string_view(value).substr(colon + 1), b);
      if (!ok)
        return fail(p.at, p.name + "[" + quoted(value) + "]: not a point of the " +
                              std::to_string(board_.columns) + " x " + std::to_string(board_.rows) +
                              " board");
      visit(a, b);
    }
    return true;
  }

  // Each point of the property's values (a rectangle given many times costs time, never memory).
  template <typename Visit>
  bool eachPoint(const Property& p, Visit visit) {
    // Walks every point between the corners whichever way round they are written, so "cc:aa"
    // covers the same nine points as "aa:cc".
    return eachRectangle(p, [&](BoardPoint a, BoardPoint b) {
      for (int c = std::min(a.column, b.column); c <= std::max(a.column, b.column); ++c)
        for (int r = std::min(a.row, b.row); r <= std::max(a.row, b.row); ++r)
          visit(BoardPoint{c, r});
    });
  }

  // The corners of each point or rectangle only: enough for a bounding box.
  bool corners(const Property& p, std::vector<BoardPoint>& out) {
    // Keeps a corner from being pushed twice, e.g. for a single point whose four corners coincide.
    bool seen[boardSide + 2][boardSide + 2] = {};
    return eachRectangle(p, [&](BoardPoint a, BoardPoint b) {
      for (const BoardPoint& q : {a, b, BoardPoint{a.column, b.row}, BoardPoint{b.column, a.row}})
        if (!seen[q.column][q.row]) {
          seen[q.column][q.row] = true;
          out.push_back(q);
        }
    });
  }

  // Accepts B, b, 1, Black, black for Black and W, w, 2, White, white for White; every other value
  // is refused with its place.
  bool colourValue(const Property& p, Colour& colour) {
    if (p.values.empty()) return fail(p.at, "PL without a value");
    std::string v = p.values[0];
    if (v == "B" || v == "b" || v == "1" || v == "Black" || v == "black") {
      colour = black;
    } else if (v == "W" || v == "w" || v == "2" || v == "White" || v == "white") {
      colour = white;
    } else {
      return fail(p.at, "PL[" + quoted(v) + "] names no colour");
    }
    return true;
  }

  // Setup of one node onto the position: AB and AW place, AE clears.
  bool applySetup(const Node& n) {
    // Points already set by an earlier property of this same node; cleared for each node.
    bool setHere[boardSide + 2][boardSide + 2] = {};
    for (const Property& p : n.properties) {
      if (p.name != "AB" && p.name != "AW" && p.name != "AE") continue;
      const int value = p.name == "AB" ? black : p.name == "AW" ? white : empty;
      const bool ok = eachPoint(p, [&](BoardPoint q) {
        // A point given twice in one node keeps its first stone, as the trainer does.
        if (setHere[q.column][q.row]) return;
        setHere[q.column][q.row] = true;
        int& cell = position_[q.column][q.row];
        // setupOrder_ records when each stone first appears so fit can list setup stones in file
        // order; a stone replaced by the other colour keeps its place.
        if (cell == empty && value != empty) setupOrder_.push_back(q);
        // AE on an occupied point removes that point from setupOrder_; it must be there because
        // every occupied cell was pushed when first filled.
        if (cell != empty && value == empty)
          setupOrder_.erase(std::find_if(setupOrder_.begin(), setupOrder_.end(), [&](BoardPoint o) {
            return o.column == q.column && o.row == q.row;
          }));
        cell = value;
      });
      if (!ok) return false;
    }
    // A later PL in the setup chain replaces an earlier one; readMoves only compares the last with
    // the first move.
    if (const Property* pl = find(n, "PL")) {
      Colour c = empty;
      if (!colourValue(*pl, c)) return false;
      declared_ = c;
      declaredAt_ = pl->at;
    }
    if (const Property* c = find(n, "C"); c != nullptr && !c->values.empty()) {
      // Comments of all setup nodes are joined with newlines into the root comment that taskOf
      // reads.
      if (!problem_.rootComment.empty()) problem_.rootComment += "\n";
      problem_.rootComment += c->values[0];
    }
    return true;
  }

  // Treats the root and any chain of single-child, move-free nodes below it as one setup, then
  // records which nodes hold the first moves.
  bool gatherSetup() {
    int at = 0;
    if (!applySetup(node(0))) return false;
    // Nodes before the first move belong to the root.
    while (!hasMove(node(at)) && node(at).children.size() == 1) {
      const int next = node(at).children[0];
      if (hasMove(node(next))) break;
      at = next;
      if (!applySetup(node(at))) return false;
    }
    // Only true when the root holds a move itself: the root is then the one first move.
    if (hasMove(node(at))) {
      firstMoves_.push_back(at);
    } else {
      // Several children at the end of the chain are alternative first moves, each started on by
      // readMoves.
      firstMoves_ = node(at).children;
      setupEnd_ = at;
    }
    return true;
  }

  // The tree's moves in pre-order; nodes without a move are folded into the move above them.
  bool readMoves() {
    // The side to play: PL, else the colour of the first move.
    Colour first = empty;
    // Takes the colour from the first start that reaches a move by following first children; PL
    // never decides it, only produces a change note when it disagrees.
    for (int start : firstMoves_) {
      int n = start;
      // A first node without a move (a comment) leads to the moves below it.
      while (!hasMove(node(n)) && !node(n).children.empty()) n = node(n).children[0];
      if (const Property* b = find(node(n), "B")) {
        (void)b;
        first = black;
      } else if (find(node(n), "W") != nullptr) {
        first = white;
      }
      if (first != empty) break;
    }
    if (first == empty) return fail(node(0).at, "the game tree holds no moves");
    toPlay_ = first;
    if (declared_ != empty && declared_ != first) {
      problem_.changes.push_back(
          std::string("PL says ") + (declared_ == black ? "Black" : "White") +
          " plays, but the first move is " + (first == black ? "Black" : "White") +
          "'s: the moves are followed");
    }

    // A tree node waiting on the explicit stack; parentMove and depth are those of the move it
    // would hang under.
    struct Pending {
      int sgfNode;
      int parentMove;
      int depth;  // of the parent move
    };
    std::vector<Pending> pending;
    // Pushed in reverse so the first child is popped first, keeping moves_ in the file's
    // pre-order.
    for (auto it = firstMoves_.rbegin(); it != firstMoves_.rend(); ++it)
      pending.push_back(Pending{*it, -1, 0});
    while (!pending.empty()) {
      const Pending p = pending.back();
      pending.pop_back();
      const Node& n = node(p.sgfNode);
      for (const char* setup : {"AB", "AW", "AE"})
        if (const Property* s = find(n, setup)) {
          bool any = false;
          for (const std::string& v : s->values) any = any || !v.empty();
          // Setup properties with only empty values, such as AE[], are allowed inside the tree;
          // any real point is refused.
          if (any)
            return fail(s->at, std::string("setup ") + written(*s) +
                                   " inside the tree: a record's setup is the root's alone");
        }
      const Property* b = find(n, "B");
      const Property* w = find(n, "W");
      if (b != nullptr && w != nullptr) return fail(n.at, "a node with both B and W");
      int parent = p.parentMove;
      int depth = p.depth;
      if (b == nullptr && w == nullptr) {
        // A node without a move: its comment joins the move above, its children take its place.
        if (const Property* c = find(n, "C"); c != nullptr && !c->values.empty()) {
          // A comment before any move has no move to join and is dropped here.
          if (parent >= 0) {
            std::string& to = moves_[static_cast<std::size_t>(parent)].comment;
            if (!to.empty()) to += "\n";
            to += c->values[0];
          }
        }
        // A folded node's mark only fills a move that has none yet.
        if (parent >= 0) foldedMarks(parent, n);
        for (auto it = n.children.rbegin(); it != n.children.rend(); ++it)
          pending.push_back(Pending{*it, parent, depth});
        continue;
      }
      const Property& mp = b != nullptr ? *b : *w;
      const Colour colour = b != nullptr ? black : white;
      BoardPoint point = PassPoint;
      const std::string value = mp.values.empty() ? "" : mp.values[0];
      if (mp.values.size() > 1) return fail(mp.at, "move " + written(mp) + ": more than one value");
      // An empty value is a pass; "tt" is a pass only when it is no point of the board, which on
      // every accepted board up to 19 x 19 is the case.
      const bool pass = value.empty() || (value == "tt" && board_.columns <= boardSide &&
                                          board_.rows <= boardSide && !board_.point(value, point));
      if (!pass && !board_.point(value, point))
        return fail(mp.at, "move " + written(mp) + ": not a point of the " +
                               std::to_string(board_.columns) + " x " +
                               std::to_string(board_.rows) + " board");
      if (pass) point = PassPoint;
      if (const Property* pl = find(n, "PL")) {
        Colour c = empty;
        if (!colourValue(*pl, c)) return false;
        if (c != colour)
          return fail(pl->at, written(*pl) + " before " + written(mp) +
                                  ": the side to move disagrees with the move");
      }
      // Odd depths belong to the side that moves first; negating toPlay_ gives the other side, so
      // with Black first depth 2 expects White.
      const Colour expected = (depth + 1) % 2 == 1 ? toPlay_ : -toPlay_;
      if (colour != expected) {
        // The same colour twice: the other side passed in between.
        parent = addMove(parent, depth + 1, expected, PassPoint, -1);
        depth += 1;
        if (!insertedPass_) {
          insertedPass_ = true;
          problem_.changes.push_back("a pass put in where one colour plays twice in a row (line " +
                                     std::to_string(n.at.line) + ")");
        }
      }
      // A move's own comment replaces anything; folded comments from later move-free nodes are
      // appended to it afterwards.
      const int index = addMove(parent, depth + 1, colour, point, p.sgfNode);
      Move& m = moves_[static_cast<std::size_t>(index)];
      if (const Property* c = find(n, "C"); c != nullptr && !c->values.empty())
        m.comment = c->values[0];
      m.mark = markOf(n);
      for (auto it = n.children.rbegin(); it != n.children.rend(); ++it)
        pending.push_back(Pending{*it, index, depth + 1});
    }
    // Still possible after a first colour was found when, for example, every node holding a move
    // lies under a branch not reached from the start nodes.
    if (moves_.empty()) return fail(node(0).at, "the game tree holds no moves");
    return true;
  }

  void foldedMarks(int move, const Node& n) {
    Move& m = moves_[static_cast<std::size_t>(move)];
    if (m.mark == 0) m.mark = markOf(n);
  }

  // Appends a move and links it both ways; a move without a parent becomes one of roots_ in the
  // order added.
  int addMove(int parent, int depth, Colour colour, BoardPoint point, int sgfNode) {
    const int index = static_cast<int>(moves_.size());
    moves_.push_back(Move{depth, colour, point, sgfNode, "", parent, {}, 0});
    if (parent >= 0)
      moves_[static_cast<std::size_t>(parent)].children.push_back(index);
    else
      roots_.push_back(index);
    return index;
  }

  // +1 when the node marks its line correct, -1 wrong, 0 neither.
  int markOf(const Node& n) const {
    // Later checks override earlier ones: a comment gives the start, BM makes it wrong, TE
    // correct, and GB or GW alone decides last, good for the side to play being correct, e.g. GW
    // with Black to play gives -1.
    int mark = 0;
    if (const Property* c = find(n, "C"); c != nullptr && !c->values.empty()) {
      if (commentMarksWrong(c->values[0]))
        mark = -1;
      else if (commentMarksCorrect(c->values[0]))
        mark = 1;
    }
    if (find(n, "BM") != nullptr) mark = -1;
    if (find(n, "TE") != nullptr) mark = 1;
    const bool goodForBlack = find(n, "GB") != nullptr, goodForWhite = find(n, "GW") != nullptr;
    if (goodForBlack != goodForWhite) mark = (goodForBlack ? black : white) == toPlay_ ? 1 : -1;
    return mark;
  }

  // Picks the rule by what the file marks anywhere, then decides success for each leaf only; inner
  // moves stay false.
  bool judge() {
    bool anyCorrect = false, anyWrong = false;
    for (const Move& m : moves_) {
      anyCorrect = anyCorrect || m.mark > 0;
      anyWrong = anyWrong || m.mark < 0;
    }
    problem_.rule = anyCorrect ? Rule::marked : anyWrong ? Rule::wrongMarked : Rule::mainLine;
    if (problem_.rule == Rule::mainLine && options_.mainLineAlone) keepMainLineAlone();
    success_.assign(moves_.size(), false);
    for (std::size_t i = 0; i < moves_.size(); ++i) {
      if (!moves_[i].children.empty()) continue;
      int nearest = 0;
      bool mainLine = true;
      // Walks from the leaf up to its first move, keeping the first nonzero mark seen, so the mark
      // nearest the leaf wins.
      for (int at = static_cast<int>(i); at >= 0;
           at = moves_[static_cast<std::size_t>(at)].parent) {
        const Move& m = moves_[static_cast<std::size_t>(at)];
        if (nearest == 0) nearest = m.mark;
        const std::vector<int>& siblings =
            m.parent >= 0 ? moves_[static_cast<std::size_t>(m.parent)].children : roots_;
        // The opponent's other replies along the main line are the book's answered defences:
        // only the player's other moves leave it.
        mainLine = mainLine && (siblings.front() == at || m.colour != toPlay_);
      }
      switch (problem_.rule) {
        case Rule::marked:
          // Under marked, an unmarked leaf under no mark fails; under wrongMarked the same leaf
          // succeeds.
          success_[i] = nearest > 0;
          break;
        case Rule::wrongMarked:
          success_[i] = nearest >= 0;
          break;
        case Rule::mainLine:
          success_[i] = mainLine;
          break;
      }
    }
    return true;
  }

  // The main line alone, ending on the player's move: every other line and a last reply of the
  // opponent taken out of the list.
  void keepMainLineAlone() {
    // The first-child chain from the first root, which is the file's main line.
    std::vector<int> line;
    for (int at = roots_.empty() ? -1 : roots_.front(); at >= 0;
         at = moves_[static_cast<std::size_t>(at)].children.empty()
                  ? -1
                  : moves_[static_cast<std::size_t>(at)].children.front())
      line.push_back(at);
    // A line of one move is kept even when it is the opponent's; otherwise a last opponent move is
    // dropped so the line ends on the player.
    const bool endsOnReply =
        line.size() > 1 && moves_[static_cast<std::size_t>(line.back())].colour != toPlay_;
    if (endsOnReply) line.pop_back();
    // Nothing to leave out: the tree already is its main line.
    if (line.size() == moves_.size()) return;
    std::vector<char> onLine(moves_.size(), 0);
    for (const int at : line) onLine[static_cast<std::size_t>(at)] = 1;
    // Points of the dropped moves are kept so orient still sizes the region to include them and
    // fit can pass them on.
    for (std::size_t i = 0; i < moves_.size(); ++i)
      if (!onLine[i] && !GoBoard::isPass(moves_[i].point.column, moves_[i].point.row))
        otherPoints_.push_back(moves_[i].point);
    std::vector<Move> kept;
    for (std::size_t i = 0; i < line.size(); ++i) {
      // Rebuilt as a chain with fresh indexes 0..n-1, so parent is i - 1 and the only root is 0.
      Move m = std::move(moves_[static_cast<std::size_t>(line[i])]);
      m.parent = static_cast<int>(i) - 1;
      m.children.clear();
      if (i + 1 < line.size()) m.children.push_back(static_cast<int>(i) + 1);
      kept.push_back(std::move(m));
    }
    problem_.changes.push_back(
        std::string("the main line alone") +
        (endsOnReply ? ", without its last move (a reply it does not answer)" : "") + ": " +
        std::to_string(moves_.size() - kept.size()) + " of " + std::to_string(moves_.size()) +
        " moves left out");
    moves_ = std::move(kept);
    roots_ = {0};
  }

  // Every point the problem uses, on the file's board.
  std::vector<BoardPoint> usedPoints() const {
    // Setup stones, every non-pass move, and the points of lines keepMainLineAlone dropped, all in
    // file coordinates.
    std::vector<BoardPoint> used;
    for (int c = 1; c <= board_.columns; ++c)
      for (int r = 1; r <= board_.rows; ++r)
        if (position_[c][r] != empty) used.push_back(BoardPoint{c, r});
    for (const Move& m : moves_)
      if (!GoBoard::isPass(m.point.column, m.point.row)) used.push_back(m.point);
    used.insert(used.end(), otherPoints_.begin(), otherPoints_.end());
    return used;
  }

  BoardPoint apply(const Transform& t, BoardPoint p) const {
    // A pass has no place on the board and passes through every transform unchanged.
    if (GoBoard::isPass(p.column, p.row)) return p;
    if (t.flipColumns) p.column = board_.columns + 1 - p.column;
    if (t.flipRows) p.row = board_.rows + 1 - p.row;
    if (t.transpose) std::swap(p.column, p.row);
    return p;
  }

  // Into the top-left corner: the turn of the board that leaves the smallest region, a side
  // problem with its edge on top; a smaller board only where the problem keeps clear of the edges
  // a 19 x 19 board does not have there.
  bool orient() {
    const std::vector<BoardPoint> used = usedPoints();
    const Property* vw = find(node(0), "VW");
    std::vector<BoardPoint> view;
    // VW with one empty value shows the whole board and is ignored; otherwise only the corners of
    // its rectangles are read, which bound the view.
    if (vw != nullptr && !(vw->values.size() == 1 && vw->values[0].empty()))
      if (!corners(*vw, view)) return false;
    int best = -1;
    long bestArea = 0;
    int bestTop = 0, bestLeft = 0;
    int bestWidth = 0, bestHeight = 0;
    std::string farEdgeFault;
    // All eight turns and reflections of the board: bit 1 flips columns, bit 2 flips rows, bit 4
    // transposes; k = 0 leaves the board as it is.
    for (int k = 0; k < 8; ++k) {
      const Transform t{(k & 4) != 0, (k & 1) != 0, (k & 2) != 0};
      const int columns = t.transpose ? board_.rows : board_.columns;
      const int rows = t.transpose ? board_.columns : board_.rows;
      int maxC = 1, maxR = 1, minC = boardSide, minR = boardSide;
      for (const BoardPoint& p : used) {
        const BoardPoint q = apply(t, p);
        maxC = std::max(maxC, q.column);
        maxR = std::max(maxR, q.row);
        minC = std::min(minC, q.column);
        minR = std::min(minR, q.row);
      }
      // The far edges of a smaller board are not edges of the trainer's board: keep a line free.
      if ((columns < boardSide && maxC > columns - 2) || (rows < boardSide && maxR > rows - 2)) {
        if (farEdgeFault.empty())
          farEdgeFault = "on the " + std::to_string(board_.columns) + " x " +
                         std::to_string(board_.rows) +
                         " board the problem reaches an edge that a 19 x 19 board does not have "
                         "there, however it is turned";
        continue;
      }
      // The region runs from the top-left corner to the furthest point, so points far from the
      // corner cost area.
      int width = maxC, height = maxR;
      if (!view.empty()) {
        width = height = 1;
        for (const BoardPoint& p : view) {
          const BoardPoint q = apply(t, p);
          width = std::max(width, q.column);
          height = std::max(height, q.row);
        }
        // The view may widen the region but never cut off a used point.
        width = std::max(width, maxC);
        height = std::max(height, maxR);
      } else {
        // One line of margin shows that the board goes on.
        if (width < boardSide) width += 1;
        if (height < boardSide) height += 1;
      }
      // The smallest region; of equal ones, the problem nearest the top edge, then the left.
      const long area = static_cast<long>(width) * height;
      if (best < 0 || area < bestArea ||
          (area == bestArea && (minR < bestTop || (minR == bestTop && minC < bestLeft)))) {
        best = k;
        bestArea = area;
        bestTop = minR;
        bestLeft = minC;
        bestWidth = width;
        bestHeight = height;
      }
    }
    // Every turn broke the far-edge rule, so the first such message is the fault.
    if (best < 0) return fail(node(0).at, farEdgeFault);
    transform_ = Transform{(best & 4) != 0, (best & 1) != 0, (best & 2) != 0};
    // The region is kept within the record's side limits whatever the problem used.
    problem_.width = std::clamp(bestWidth, minRegionSide, maxRegionSide);
    problem_.height = std::clamp(bestHeight, minRegionSide, maxRegionSide);
    if (best != 0) problem_.changes.push_back("turned into the top-left corner");
    return true;
  }

  // Whether "Success" can come at the move: a player's move succeeds when White has no reply or
  // every reply can be answered; White's when some answer succeeds.
  bool solvable(int move, const std::vector<char>& kept) const {
    const Move& m = moves_[static_cast<std::size_t>(move)];
    bool anyChild = false, all = true, some = false;
    for (int c : m.children) {
      if (!kept[static_cast<std::size_t>(c)]) continue;
      anyChild = true;
      const bool s = solvable(c, kept);
      all = all && s;
      some = some || s;
    }
    // A kept move with no kept children counts as a leaf; success_ is true only for leaves of the
    // full tree, so a line cut short never succeeds.
    if (!anyChild) return success_[static_cast<std::size_t>(move)];
    return m.depth % 2 == 1 ? all : some;
  }

  // The record's limits: setup stones, depth and entries; a tree too large keeps its correct
  // lines and then the first refutations.
  bool fit() {
    // When White plays first every stone's colour is swapped so the record always has Black to
    // play.
    const bool swap = toPlay_ == white;
    problem_.coloursSwapped = swap;
    if (swap) problem_.changes.push_back("colours swapped: White played the problem");
    // In the file's order, which the record keeps.
    for (const BoardPoint& p : setupOrder_) {
      const BoardPoint q = apply(transform_, p);
      ((position_[p.column][p.row] == black) != swap ? problem_.black : problem_.white)
          .push_back(q);
    }
    const int setupCount = static_cast<int>(problem_.black.size() + problem_.white.size());
    if (setupCount > maxSetupStones ||
        static_cast<int>(problem_.black.size()) > maxStonesOfColour ||
        static_cast<int>(problem_.white.size()) > maxStonesOfColour)
      return fail(node(0).at, std::to_string(setupCount) +
                                  " setup stones: a record holds at most 382, 255 of a colour");

    const std::size_t count = moves_.size();
    std::vector<char> kept(count, 0);
    std::vector<char> correctLine(count, 0);
    // Marks each correct leaf and its ancestors; the walk stops at a move already marked because
    // everything above it is marked too.
    for (std::size_t i = 0; i < count; ++i)
      if (success_[i] && moves_[i].children.empty())
        for (int at = static_cast<int>(i); at >= 0 && !correctLine[static_cast<std::size_t>(at)];
             at = moves_[static_cast<std::size_t>(at)].parent)
          correctLine[static_cast<std::size_t>(at)] = 1;
    int budget = maxRecordNodes;
    bool deep = false;
    // Correct lines first, whole, in the file's order.
    auto keepPath = [&](int leaf) {
      std::vector<int> path;
      for (int at = leaf; at >= 0 && !kept[static_cast<std::size_t>(at)];
           at = moves_[static_cast<std::size_t>(at)].parent)
        path.push_back(at);
      if (static_cast<int>(path.size()) > budget) return false;
      for (int at : path) kept[static_cast<std::size_t>(at)] = 1;
      budget -= static_cast<int>(path.size());
      return true;
    };
    std::vector<int> order;  // pre-order
    {
      std::vector<int> stack(roots_.rbegin(), roots_.rend());
      while (!stack.empty()) {
        const int at = stack.back();
        stack.pop_back();
        order.push_back(at);
        const std::vector<int>& c = moves_[static_cast<std::size_t>(at)].children;
        for (auto it = c.rbegin(); it != c.rend(); ++it) stack.push_back(*it);
      }
    }
    bool cut = false;
    for (int at : order) {
      const Move& m = moves_[static_cast<std::size_t>(at)];
      // Moves deeper than the record allows are never kept, and so neither is anything below them.
      if (m.depth > maxRecordDepth) {
        deep = true;
        continue;
      }
      if (correctLine[static_cast<std::size_t>(at)] && m.children.empty() && !keepPath(at))
        cut = true;
    }
    // Then every other line, a refutation's first line before the next refutation's.
    for (int at : order) {
      if (kept[static_cast<std::size_t>(at)]) continue;
      const Move& m = moves_[static_cast<std::size_t>(at)];
      if (m.depth > maxRecordDepth) continue;
      const bool parentKept = m.parent < 0 || kept[static_cast<std::size_t>(m.parent)];
      if (!parentKept) continue;
      if (budget == 0) {
        cut = true;
        break;
      }
      kept[static_cast<std::size_t>(at)] = 1;
      budget -= 1;
    }
    // Any move within depth left out means the tree was cut, including lines skipped by keepPath.
    for (std::size_t i = 0; i < count; ++i)
      if (!kept[i] && moves_[i].depth <= maxRecordDepth) cut = true;
    if (deep) problem_.changes.push_back("lines deeper than 77 moves cut there");
    if (cut)
      problem_.changes.push_back("cut to fit a record: " + std::to_string(maxRecordNodes - budget) +
                                 " of " + std::to_string(count) + " moves kept");

    // The problem is playable when any kept first move can lead to success under solvable's rules.
    bool anyRoot = false, solved = false;
    for (int r : roots_) {
      if (!kept[static_cast<std::size_t>(r)]) continue;
      anyRoot = true;
      solved = solved || solvable(r, kept);
    }
    if (!anyRoot) return fail(node(0).at, "no move fits a record");
    if (!solved) {
      bool anyCorrect = false;
      for (std::size_t i = 0; i < count; ++i) anyCorrect = anyCorrect || (kept[i] && success_[i]);
      if (!anyCorrect)
        return fail(node(0).at,
                    std::string("\"Success\" can never come: no line ends correct (") +
                        ruleName(problem_.rule) + ")" +
                        (deep ? ": the lines longer than a record's 77 moves were cut" : ""));
      // The first reply of the opponent that no line of the tree answers.
      for (int at : order) {
        const Move& m = moves_[static_cast<std::size_t>(at)];
        // Even depths are the opponent's replies; the first kept one without a successful answer
        // is named as the fault.
        if (!kept[static_cast<std::size_t>(at)] || m.depth % 2 != 0 || solvable(at, kept)) continue;
        // A put-in pass has no node of its own, so the fault is placed at the root.
        const Location where = m.sgfNode >= 0 ? node(m.sgfNode).at : node(0).at;
        const Property* mp =
            m.sgfNode >= 0 ? find(node(m.sgfNode), m.colour == black ? "B" : "W") : nullptr;
        return fail(where, "\"Success\" can never come: the reply " +
                               (mp != nullptr ? written(*mp) : std::string("pass")) +
                               " has no answer that ends correct (" + ruleName(problem_.rule) +
                               ")");
      }
      return fail(node(0).at, "\"Success\" can never come");
    }

    // Emits kept moves in pre-order, which is the order the record's nodes must keep, each with
    // its depth and turned point.
    for (int at : order) {
      if (!kept[static_cast<std::size_t>(at)]) continue;
      const Move& m = moves_[static_cast<std::size_t>(at)];
      bool leaf = true;
      // A move counts as a leaf when none of its children were kept.
      for (int c : m.children) leaf = leaf && !kept[static_cast<std::size_t>(c)];
      const BoardPoint q = apply(transform_, m.point);
      ImportedNode n;
      n.node = ProblemNode{m.depth, q.column, q.row,
                           Flag{leaf && success_[static_cast<std::size_t>(at)]}};
      if (m.sgfNode >= 0) {
        const Node& s = node(m.sgfNode);
        n.at = s.at;
        const Property* mp = find(s, m.colour == black ? "B" : "W");
        n.written = mp != nullptr ? written(*mp) : "";
      } else {
        n.written = m.colour == black ? "B[] (put in)" : "W[] (put in)";
      }
      n.comment = m.comment;
      problem_.nodes.push_back(std::move(n));
    }
    for (const BoardPoint& p : otherPoints_) problem_.otherPoints.push_back(apply(transform_, p));
    // The task is read from the setup comments and uses the swapped colour when the colours were
    // swapped.
    problem_.task = taskOf(problem_.rootComment, swap);
    return true;
  }

  const GameTree& tree_;
  const ImportOptions& options_;
  ImportedProblem problem_;
  Failure failure_;
  Board board_;
  // The setup position in file coordinates, each cell empty, black or white.
  int position_[boardSide + 2][boardSide + 2] = {};
  std::vector<BoardPoint> setupOrder_;
  // Colour named by the last PL in the setup chain, empty when none.
  Colour declared_ = empty;
  Location declaredAt_;
  // The side that plays the problem, taken from the first move.
  Colour toPlay_ = black;
  std::vector<int> firstMoves_;
  int setupEnd_ = 0;
  // The flattened move tree in pre-order; its indexes are used by roots_, success_ and the parent
  // and children links.
  std::vector<Move> moves_;
  // Points of dropped lines, in file coordinates until fit turns them.
  std::vector<BoardPoint> otherPoints_;  // of the lines the main line alone left out
  std::vector<int> roots_;
  // Indexed like moves_; filled by judge after any trimming, so the indexes match the kept tree.
  std::vector<bool> success_;
  Transform transform_{false, false, false};
  bool insertedPass_ = false;
};

}  // namespace

const char* ruleName(Rule rule) {
  switch (rule) {
    case Rule::marked:
      return "the lines the file marks correct";
    case Rule::wrongMarked:
      return "every line the file does not mark wrong";
    case Rule::mainLine:
      return "nothing is marked: the main line";
  }
  // Only reached for a value outside the three rules.
  return "";
}

// The returned description points into black, white and storage, so it stays valid only while this
// problem and storage are left unchanged.
ProblemDescription ImportedProblem::description(std::vector<ProblemNode>& storage) const {
  storage.clear();
  for (const ImportedNode& n : nodes) storage.push_back(n.node);
  return ProblemDescription{width,          height,
                            black.data(),   static_cast<int>(black.size()),
                            white.data(),   static_cast<int>(white.size()),
                            storage.data(), static_cast<int>(storage.size())};
}

// English words in any case or the listed words in other scripts, matched anywhere, even inside
// longer words.
bool commentMarksWrong(std::string_view c) {
  return containsAnyCase(c, "wrong") || containsAnyCase(c, "incorrect") || contains(c, "失败") ||
         contains(c, "失敗") || contains(c, "不正解") || contains(c, "错") || contains(c, "錯") ||
         contains(c, "不正确") || contains(c, "誤");
}

bool commentMarksCorrect(std::string_view c) {
  // Wrong is checked first because "correct" is found inside "incorrect"; a comment naming both is
  // wrong.
  if (commentMarksWrong(c)) return false;
  return contains(c, "RIGHT") || containsAnyCase(c, "correct") || contains(c, "正解") ||
         contains(c, "正确") || contains(c, "正確");
}

// Reads the side named first and the goal written after it, e.g. "White to kill" with swapColours
// gives "Black to kill"; no side name or no goal word gives an empty task.
std::string taskOf(std::string_view comment, bool swapColours) {
  // The side named first, and the goal after it.
  struct Side {
    std::string_view text;
    Colour colour;
  };
  static const Side sides[] = {{"Black", black}, {"black", black}, {"White", white},
                               {"white", white}, {"黑", black},    {"黒", black},
                               {"白", white}};
  std::size_t first = std::string_view::npos;
  Colour colour = empty;
  for (const Side& s : sides) {
    const std::size_t at = comment.find(s.text);
    // Of all names found, the earliest in the comment wins, whatever their order in the table.
    if (at != std::string_view::npos && at < first) {
      first = at;
      colour = s.colour;
    }
  }
  if (colour == empty) return "";
  // Goal words are searched only from the side name on, so words before it do not count.
  const std::string_view rest = comment.substr(first);
  const bool ko = containsAnyCase(rest, " ko") || contains(rest, "劫") || contains(rest, "コウ");
  std::string goal;
  // The checks run in order, so a comment naming both living and killing gets "live"; a ko alone
  // gives "play" with the ko note.
  if (containsAnyCase(rest, "to live") || contains(rest, "先活") || contains(rest, "活") ||
      contains(rest, "生き"))
    goal = "live";
  else if (containsAnyCase(rest, "to kill") || contains(rest, "杀") || contains(rest, "殺") ||
           contains(rest, "死") || containsAnyCase(rest, "to capture"))
    goal = "kill";
  else if (containsAnyCase(rest, "to play") || containsAnyCase(rest, "to move") ||
           contains(rest, "先") || containsAnyCase(rest, " ko"))
    goal = "play";
  else
    return "";
  const Colour player = swapColours ? -colour : colour;
  std::string task = std::string(player == black ? "Black" : "White") + " to " + goal;
  if (ko) task += ": ko";
  return task;
}

bool importTree(const GameTree& tree, int index, ImportedProblem& problem, Refusal& refusal,
                const ImportOptions& options) {
  Failure failure;
  // A refused tree yields a Refusal carrying its 1-based index and the fault's place.
  if (Builder(tree, index, options).build(problem, failure)) return true;
  refusal = Refusal{index, failure.at, failure.message};
  return false;
}

// Reads every game tree in the text and imports each on its own, so one refused tree never stops
// the others.
ImportResult importProblems(std::string_view text, const ImportOptions& options) {
  ImportResult result;
  const Collection collection = readCollection(text);
  result.notes = collection.notes;
  result.charset = collection.charset;
  result.treeCount = static_cast<int>(collection.trees.size());
  for (std::size_t i = 0; i < collection.trees.size(); ++i) {
    ImportedProblem problem;
    Refusal refusal;
    // Trees are numbered from 1 in the order the collection holds them.
    if (importTree(collection.trees[i], static_cast<int>(i) + 1, problem, refusal, options))
      result.problems.push_back(std::move(problem));
    else
      result.refused.push_back(std::move(refusal));
  }
  return result;
}

}  // namespace sgfimport
