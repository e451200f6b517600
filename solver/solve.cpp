#include "solver/solve.h"

#include <algorithm>
#include <deque>
#include <memory>
#include <utility>

namespace solver {

namespace {

// A short search to see whether a won position needs no more answers.
constexpr std::int64_t settleBudget = 20'000;
// A refutation shows White's winning reply and a few moves after it, ending on White's move.
constexpr int refutationDepth = 9;

int toCell(const BoardPoint& point) {
  if (GoBoard::isPass(point.column, point.row)) return passMove;
  if (point.column < 1 || point.column > 19 || point.row < 1 || point.row > 19) return -1;
  return cellOf(point.column, point.row);
}

BoardPoint toPoint(int cell) {
  if (cell == passMove) return PassPoint;
  return BoardPoint{columnOf(cell), rowOf(cell)};
}

bool nextToStone(const Position& position, int cell) {
  for (int dr = -1; dr <= 1; ++dr)
    for (int dc = -1; dc <= 1; ++dc) {
      const int value = position.cells[cell + dr * stride + dc];
      if (value == blackCell || value == whiteCell) return true;
    }
  return false;
}

class TreeBuilder {
 public:
  TreeBuilder(Search& search, const SolveOptions& options)
      : s_(search), options_(options), start_(search.nodes()) {
    nodes_.push_back(Node{-1, 0, false, search.problem().start, {}});
  }

  // With `refutationsFirst`, the natural wrong first moves' refutations are written before the
  // correct lines' other White defences; else after them, in what room is left.
  void build(const std::vector<FirstMove>& firstMoves, Solution& solution, bool refutationsFirst);
  std::vector<ProblemNode> written() const;
  // Whether the nodes allowed for writing the tree are spent.
  bool spent() const { return options_.treeNodes > 0 && s_.nodes() - start_ >= options_.treeNodes; }
  // Whether a choice met a move that captures beside the outside (see capturesThroughOutside).
  bool metOutsideCapture() const { return metOutsideCapture_; }

 private:
  struct Node {
    int move;
    int depth;
    bool success;
    Position position;  // after the move
    std::vector<int> children;
  };

  int room() const { return options_.maxNodes - static_cast<int>(nodes_.size()) + 1; }
  int add(int parent, int move, bool success = false);
  bool settled(const Position& position, int prover);
  void correctLine(int node);
  // Black's answer to White's move at the node: the book's where it wins, else one after which
  // the line can end, else the cheapest proof.
  int answerTo(int defence);
  void refutation(int node, Verdict verdict);
  // Whether the move captures stones beside a point outside the region. The model gives that
  // point to the attacker; on the trainer's board it is empty, a liberty, so nothing is taken
  // there and a later move of the line onto those stones is refused. Such a move is written only
  // where no other wins.
  bool capturesThroughOutside(const Position& position, int move);
  // The moves that capture nothing beside the outside, where there are any; else all of them.
  std::vector<int> plainWhereAny(const Position& position, std::vector<int> moves);
  // Of the prover's winning moves, the one whose proof read back from the table is smallest (the
  // first where none is held whole). The table's work, which ordered them, is only the effort of
  // whichever search found a proof (this one, or the one with the sides swapped).
  int smallestProof(const Position& position, const std::vector<int>& moves, int prover);
  int preferredAt(int node) const;

  Search& s_;
  const SolveOptions& options_;
  std::vector<Node> nodes_;
  std::deque<std::pair<int, int>> pending_;  // (Black node, White defence) still to answer
  std::int64_t start_;
  bool cut_ = false;  // a correct line ended before its goal was settled
  bool metOutsideCapture_ = false;
};

int TreeBuilder::add(int parent, int move, bool success) {
  Position position = nodes_[static_cast<std::size_t>(parent)].position;
  s_.rules().play(position, move, 0);
  const int depth = nodes_[static_cast<std::size_t>(parent)].depth + 1;
  nodes_.push_back(Node{move, depth, success, position, {}});
  const int index = static_cast<int>(nodes_.size()) - 1;
  nodes_[static_cast<std::size_t>(parent)].children.push_back(index);
  return index;
}

// The book's move at the node's depth, when the line to the node is the book's line.
int TreeBuilder::preferredAt(int node) const {
  std::vector<int> line;
  for (int n = node; n > 0;) {
    line.push_back(nodes_[static_cast<std::size_t>(n)].move);
    int parent = 0;
    for (std::size_t p = 0; p < nodes_.size(); ++p)
      for (const int c : nodes_[p].children)
        if (c == n) parent = static_cast<int>(p);
    n = parent;
  }
  std::reverse(line.begin(), line.end());
  if (line.size() >= options_.preferred.size()) return -1;
  for (std::size_t i = 0; i < line.size(); ++i)
    if (toCell(options_.preferred[i]) != line[i]) return -1;
  return toCell(options_.preferred[line.size()]);
}

// Whether the prover's win from the position (the opponent to move) holds even when the
// opponent moves twice in a row: no further answer is needed.
bool TreeBuilder::settled(const Position& position, int prover) {
  if (s_.winnerAt(position) == prover) return true;
  const int master = opponent(prover);
  bool held = true;
  // A short look: a position that needs a long proof to hold is not settled.
  const std::int64_t nodes = s_.budgetNodes();
  const double seconds = s_.budgetSeconds();
  s_.setBudget(std::min(nodes, settleBudget), seconds);
  for (const int move : s_.legalMoves(position)) {
    if (move == passMove) continue;
    Position child = position;
    if (!s_.rules().play(child, move, master)) continue;
    if (s_.winnerAt(child) == prover) continue;
    s_.rules().play(child, passMove, 0);
    child.lastPassed = false;  // a move elsewhere, not the first of two passes
    if (s_.prove(child, prover, master) != Outcome::proven) {
      held = false;
      break;
    }
  }
  s_.setBudget(nodes, seconds);
  return held;
}

bool TreeBuilder::capturesThroughOutside(const Position& position, int move) {
  if (move == passMove || !options_.avoidOutsideCaptures) return false;
  Position child = position;
  if (!s_.rules().play(child, move, 0)) return false;
  const Problem& problem = s_.problem();
  for (int i = 0; i < problem.regionSize; ++i) {
    const int cell = problem.regionCells[i];
    if (position.cells[cell] == emptyCell || child.cells[cell] != emptyCell) continue;
    for (const int d : {1, -1, stride, -stride})
      if (problem.start.cells[cell + d] == openCell) {
        metOutsideCapture_ = true;
        return true;
      }
  }
  return false;
}

std::vector<int> TreeBuilder::plainWhereAny(const Position& position, std::vector<int> moves) {
  std::vector<int> plain;
  for (const int move : moves)
    if (!capturesThroughOutside(position, move)) plain.push_back(move);
  return plain.empty() ? moves : plain;
}

int TreeBuilder::smallestProof(const Position& position, const std::vector<int>& moves,
                               int prover) {
  int best = moves[0];
  std::int64_t least = 0;
  for (const int move : moves) {
    Position child = position;
    if (!s_.rules().play(child, move, 0)) continue;
    const std::int64_t size = s_.proofSize(child, prover, opponent(prover));
    if (size > 0 && (least == 0 || size < least)) {
      least = size;
      best = move;
    }
  }
  return best;
}

int TreeBuilder::answerTo(int defence) {
  const Position& position = nodes_[static_cast<std::size_t>(defence)].position;
  std::vector<int> answers = s_.winningMoves(position, blackCell, whiteCell);
  if (answers.empty()) return -1;
  // Only answers the trainer's board plays as the model does, where there are any.
  answers = plainWhereAny(position, std::move(answers));
  const int preferred = preferredAt(defence);
  if (std::find(answers.begin(), answers.end(), preferred) != answers.end()) return preferred;
  for (const int answer : answers) {
    Position child = position;
    if (answer != passMove && s_.rules().play(child, answer, 0) && settled(child, blackCell))
      return answer;
  }
  return smallestProof(position, answers, blackCell);
}

void TreeBuilder::correctLine(int node) {
  for (;;) {
    Node& here = nodes_[static_cast<std::size_t>(node)];
    const Position position = here.position;
    // Where the record or the budget allows no more, the line ends on a proven position, but
    // the tree is then not complete unless the win there is settled.
    const bool full = here.depth + 2 > options_.maxDepth || room() < 2 || spent();
    const bool done = settled(position, blackCell);
    if (full || done) {
      here.success = true;
      cut_ = cut_ || !done;
      return;
    }
    // White's defences, the hardest (the largest proof) first; a pass only where nothing else is
    // legal.
    std::vector<std::pair<std::uint32_t, int>> defences;
    const int book = preferredAt(node);
    for (const int move : s_.legalMoves(position)) {
      Position child = position;
      if (!s_.rules().play(child, move, 0)) continue;
      if (move == passMove && !defences.empty()) continue;
      if (s_.prove(child, blackCell, whiteCell) != Outcome::proven) continue;
      std::uint32_t weight = s_.work(child, blackCell, whiteCell);
      if (move == book) weight = 0xffffffff;
      defences.emplace_back(weight, move);
    }
    if (defences.empty()) {
      here.success = true;
      return;
    }
    std::stable_sort(defences.begin(), defences.end(),
                     [](const auto& a, const auto& b) { return a.first > b.first; });
    for (std::size_t i = 1; i < defences.size(); ++i)
      pending_.emplace_back(node, defences[i].second);
    const int defence = add(node, defences[0].second);
    const int answer = answerTo(defence);
    if (answer < 0) {
      // Cannot happen for a proven position; end the line where it is sure.
      nodes_.pop_back();
      nodes_[static_cast<std::size_t>(node)].children.pop_back();
      nodes_[static_cast<std::size_t>(node)].success = true;
      return;
    }
    node = add(defence, answer);
  }
}

void TreeBuilder::refutation(int node, Verdict verdict) {
  // After a ko move White shows the reply that wins when White wins the ko, one the trainer's
  // board plays as the model does where there is one.
  if (verdict == Verdict::ko) {
    const Position position = nodes_[static_cast<std::size_t>(node)].position;
    int shown = -1;
    for (const int move : s_.legalMoves(position)) {
      Position child = position;
      if (!s_.rules().play(child, move, 0)) continue;
      if (s_.prove(child, blackCell, whiteCell) != Outcome::disproven) continue;
      if (!capturesThroughOutside(position, move)) {
        shown = move;
        break;
      }
      if (shown < 0) shown = move;
    }
    if (shown >= 0) add(node, shown);
    return;
  }
  for (;;) {
    const Position position = nodes_[static_cast<std::size_t>(node)].position;
    const std::vector<int> replies = s_.winningMoves(position, whiteCell, blackCell);
    if (replies.empty() || room() < 1 || spent()) return;
    // White's win with the smallest proof among those the trainer's board plays as the model
    // does, if any.
    const int shown = smallestProof(position, plainWhereAny(position, replies), whiteCell);
    const bool endsGame = shown == passMove && position.lastPassed;
    const int reply = add(node, shown);
    const Node& answered = nodes_[static_cast<std::size_t>(reply)];
    if (endsGame || answered.depth + 2 > refutationDepth || room() < 2 ||
        settled(answered.position, whiteCell))
      return;
    // Black's most stubborn try: the one White's proof is largest against, among the tries
    // the trainer's board plays as the model does where there are any.
    std::pair<std::uint64_t, int> hardest{0, -1};
    for (const int move : s_.legalMoves(answered.position)) {
      if (move == passMove) continue;
      Position child = answered.position;
      if (!s_.rules().play(child, move, 0)) continue;
      if (s_.prove(child, whiteCell, blackCell) != Outcome::proven) continue;
      const std::uint64_t weight =
          s_.work(child, whiteCell, blackCell) +
          (capturesThroughOutside(answered.position, move) ? 0 : std::uint64_t{1} << 32);
      if (hardest.second < 0 || weight > hardest.first) hardest = {weight, move};
    }
    if (hardest.second < 0) return;
    node = add(reply, hardest.second);
  }
}

void TreeBuilder::build(const std::vector<FirstMove>& firstMoves, Solution& solution,
                        bool refutationsFirst) {
  const int book = options_.preferred.empty() ? -1 : toCell(options_.preferred[0]);
  std::vector<std::pair<std::uint32_t, int>> correct;
  std::vector<std::pair<int, FirstMove>> others;
  const Position& root = nodes_[0].position;
  for (const FirstMove& m : firstMoves) {
    const int cell = toCell(m.point);
    if (m.verdict == Verdict::correct) {
      Position child = root;
      s_.rules().play(child, cell, 0);
      correct.emplace_back(cell == book ? 0 : 1 + s_.work(child, blackCell, whiteCell), cell);
    } else if (m.verdict == Verdict::wrong || m.verdict == Verdict::ko) {
      const bool natural = cell != passMove && nextToStone(root, cell);
      others.emplace_back(natural ? 0 : 1, m);
    }
  }
  std::stable_sort(correct.begin(), correct.end());
  std::stable_sort(others.begin(), others.end(),
                   [](const auto& a, const auto& b) { return a.first < b.first; });
  // Every White defence still to answer, in the order met.
  auto drain = [&] {
    while (!pending_.empty() && room() >= 2 && !spent()) {
      const auto [node, defence] = pending_.front();
      pending_.pop_front();
      if (nodes_[static_cast<std::size_t>(node)].depth + 2 > options_.maxDepth) continue;
      const int reply = add(node, defence);
      const int answer = answerTo(reply);
      if (answer < 0) {
        nodes_.pop_back();
        nodes_[static_cast<std::size_t>(node)].children.pop_back();
        continue;
      }
      correctLine(add(reply, answer));
    }
  };
  // The first correct move (the book's, else the cheapest) gets its whole tree before anything
  // else but the refutations of the natural wrong moves.
  if (!correct.empty() && room() >= 1) correctLine(add(0, correct[0].second));
  auto refute = [&](const FirstMove& m) {
    if (room() < 2 || spent()) return;
    const int node = add(0, toCell(m.point));
    refutation(node, m.verdict);
    ++solution.refutations;
  };
  std::size_t next = 0;
  if (refutationsFirst)
    for (; next < others.size() && others[next].first == 0; ++next) refute(others[next].second);
  drain();
  solution.everyDefence = pending_.empty() && !cut_;
  // Another correct first move gets its whole tree where it fits, else it ends at once: a correct
  // move must not read as a failure, and its proof is the solver's.
  for (std::size_t i = 1; i < correct.size() && room() >= 1; ++i) {
    if (spent()) {
      add(0, correct[i].second, true);
      continue;
    }
    const std::size_t mark = nodes_.size();
    const bool cutBefore = cut_;
    correctLine(add(0, correct[i].second));
    drain();
    if (pending_.empty() && cut_ == cutBefore) continue;
    cut_ = cutBefore;
    pending_.clear();
    nodes_.resize(mark);
    nodes_[0].children.pop_back();
    add(0, correct[i].second, true);
  }
  for (; next < others.size(); ++next) refute(others[next].second);
}

std::vector<ProblemNode> TreeBuilder::written() const {
  std::vector<ProblemNode> out;
  std::vector<int> stack(nodes_[0].children.rbegin(), nodes_[0].children.rend());
  while (!stack.empty()) {
    const Node& n = nodes_[static_cast<std::size_t>(stack.back())];
    stack.pop_back();
    const BoardPoint point = toPoint(n.move);
    out.push_back(ProblemNode{n.depth, point.column, point.row,
                              static_cast<Flag>(n.children.empty() && n.success ? 1 : 0)});
    for (auto it = n.children.rbegin(); it != n.children.rend(); ++it) stack.push_back(*it);
  }
  return out;
}

}  // namespace

// A table in proportion to the region; for a search that only judges, also no larger than a short
// budget can fill: setting up tens of megabytes was a large part of a search of 20,000 nodes.
// Sixteen entries a node leave collisions, which cost a search nodes, rare; budgets above 65,536
// nodes keep the region's table. A tree is written from what the table holds, so its searches
// keep the region's table whatever their budget: the same trees as before.
int tableBitsFor(const Problem& problem, const Budget& budget, bool writesTree) {
  const int regionBits = problem.regionSize <= 10 ? 14 : problem.regionSize <= 16 ? 18 : 21;
  if (writesTree) return regionBits;
  int budgetBits = 14;
  // The table's entries over sixteen, not the budget times sixteen: a budget in seconds leaves
  // the nodes all but unlimited (2^60), and their product wrapped round to the smallest table.
  while (budgetBits < regionBits && (std::int64_t{1} << budgetBits) / 16 < budget.nodes)
    ++budgetBits;
  return std::min(regionBits, budgetBits);
}

const char* goalName(Goal goal) {
  return goal == Goal::live ? "live" : "kill";
}

std::optional<Goal> goalOfTask(const std::string& task) {
  if (task.rfind("Black to live", 0) == 0) return Goal::live;
  if (task.rfind("Black to kill", 0) == 0) return Goal::kill;
  return std::nullopt;
}

std::string lineText(const Line& line) {
  std::string text;
  for (std::size_t i = 0; i < line.size(); ++i) {
    if (i > 0) text += ' ';
    text += i % 2 == 0 ? "B " : "W ";
    text += cellName(toCell(line[i]));
  }
  return text;
}

bool solve(const Setup& setup, Goal goal, const SolveOptions& options, Solution& solution,
           std::string& error) {
  solution = Solution{};
  solution.goal = goal;
  auto problem = std::make_unique<Problem>();
  if (!makeProblem(setup.width, setup.height, setup.black, setup.white, setup.play,
                   goal == Goal::live ? blackCell : whiteCell, *problem, error))
    return false;
  solution.notes = problem->notes;
  solution.regionSize = problem->regionSize;
  for (int i = 0; i < problem->regionSize; ++i)
    solution.emptyPoints += problem->start.cells[problem->regionCells[i]] == emptyCell;
  auto search =
      std::make_unique<Search>(*problem, tableBitsFor(*problem, options.budget, options.writeTree));
  search->setBudget(options.budget.nodes, options.budget.seconds);
  search->setProgress(options.budget.progress);
  const Position& root = problem->start;
  // The book's line is the search's hint: its moves are followed first wherever the search is
  // on it, as the book is right far more often than the first numbers can tell.
  std::vector<int> bookCells;
  for (const BoardPoint& point : options.preferred) bookCells.push_back(toCell(point));
  const std::vector<int> bookAfterFirst =
      bookCells.empty() ? std::vector<int>{}
                        : std::vector<int>(bookCells.begin() + 1, bookCells.end());
  search->setHint(bookCells);
  solution.preferredInRegion =
      !bookCells.empty() &&
      (bookCells[0] == passMove || (bookCells[0] > 0 && problem->inRegion[bookCells[0]]));
  solution.verdict = search->judge(root);
  if (solution.verdict == Verdict::correct)
    solution.proofSize = search->proofSize(root, blackCell, whiteCell);
  else if (solution.verdict == Verdict::wrong)
    solution.proofSize = search->proofSize(root, whiteCell, blackCell);
  // Where the whole position's search runs out, the book's first move is proved alone: when it
  // reaches the goal so does the problem, and its one search is spared the others' (the whole
  // position's spreads over every first move alike while none stands out). Only then: what the
  // table holds decides the tree's answers, and a judged position keeps the tree it had.
  if (const int book = bookCells.empty() ? -1 : bookCells[0];
      solution.verdict == Verdict::unknown && book >= 0) {
    search->setHint(bookAfterFirst);
    if (Position child = root; search->rules().play(child, book, 0) &&
                               search->prove(child, blackCell, whiteCell) == Outcome::proven) {
      solution.verdict = Verdict::correct;
      const std::int64_t below = search->proofSize(child, blackCell, whiteCell);
      solution.proofSize = below > 0 ? below + 1 : 0;
    }
  }
  if (options.judgeFirstMoves || options.writeTree) {
    for (const int move : search->legalMoves(root)) {
      Position child = root;
      search->rules().play(child, move, 0);
      search->setHint(!bookCells.empty() && move == bookCells[0] ? bookAfterFirst
                                                                 : std::vector<int>{});
      solution.firstMoves.push_back(FirstMove{toPoint(move), search->judge(child)});
    }
  }
  search->setHint({});
  if (options.writeTree) {
    TreeBuilder builder(*search, options);
    builder.build(solution.firstMoves, solution, true);
    solution.tree = builder.written();
    solution.outsideCaptureMet = builder.metOutsideCapture();
    solution.treeOutOfBudget = builder.spent();
    // Where the refutations leave the correct lines too little room, those lines come first: a
    // tree that answers every defence, with the refutations that still fit.
    if (!solution.everyDefence && !solution.treeOutOfBudget) {
      TreeBuilder again(*search, options);
      Solution second = solution;
      second.refutations = 0;
      again.build(second.firstMoves, second, false);
      if (second.everyDefence) {
        second.tree = again.written();
        second.outsideCaptureMet = again.metOutsideCapture();
        second.treeOutOfBudget = again.spent();
        solution = std::move(second);
      }
    }
  }
  solution.searched = search->nodes();
  return true;
}

namespace {

// Whether a correct leaf lies at or below each node.
std::vector<bool> reachesSuccess(const std::vector<ProblemNode>& nodes) {
  std::vector<bool> reaches(nodes.size(), false);
  for (std::size_t i = nodes.size(); i-- > 0;) {
    const bool leaf = i + 1 == nodes.size() || nodes[i + 1].depth <= nodes[i].depth;
    if (leaf) {
      reaches[i] = nodes[i].success != 0;
      continue;
    }
    for (std::size_t j = i + 1; j < nodes.size() && nodes[j].depth > nodes[i].depth; ++j)
      if (nodes[j].depth == nodes[i].depth + 1 && reaches[j]) reaches[i] = true;
  }
  return reaches;
}

}  // namespace

bool checkTree(const Setup& setup, std::optional<Goal> goal, const std::vector<ProblemNode>& nodes,
               const Budget& budget, TreeCheck& result, std::string& error) {
  result = TreeCheck{};
  const std::vector<bool> reaches = reachesSuccess(nodes);
  std::unique_ptr<Problem> problem;
  std::unique_ptr<Search> search;
  auto setUp = [&](Goal g, std::string& why) {
    auto p = std::make_unique<Problem>();
    if (!makeProblem(setup.width, setup.height, setup.black, setup.white, setup.play,
                     g == Goal::live ? blackCell : whiteCell, *p, why))
      return false;
    problem = std::move(p);
    search = std::make_unique<Search>(*problem, tableBitsFor(*problem, budget));
    search->setBudget(budget.nodes, budget.seconds);
    search->setProgress(budget.progress);
    return true;
  };
  if (goal) {
    if (!setUp(*goal, error)) return false;
    result.goal = *goal;
    result.goalReason = "from the task";
  } else {
    // The goal the book's first correct move serves.
    std::size_t first = nodes.size();
    for (std::size_t i = 0; i < nodes.size(); ++i)
      if (nodes[i].depth == 1 && reaches[i]) {
        first = i;
        break;
      }
    if (first == nodes.size()) {
      error = "no correct line to take the goal from";
      return false;
    }
    const int move = toCell(BoardPoint{nodes[first].column, nodes[first].row});
    Verdict best = Verdict::unknown;
    std::string why, reasons;
    bool found = false;
    for (const Goal g : {Goal::live, Goal::kill}) {
      if (!setUp(g, why)) {
        reasons += std::string(reasons.empty() ? "" : "; ") + goalName(g) + ": " + why;
        continue;
      }
      Position child = problem->start;
      if (!search->rules().play(child, move, 0)) {
        reasons += std::string(reasons.empty() ? "" : "; ") + goalName(g) +
                   ": the first correct move is outside the region";
        continue;
      }
      const Verdict v = search->judge(child);
      const auto rank = [](Verdict x) {
        return x == Verdict::correct ? 3 : x == Verdict::ko ? 2 : x == Verdict::unknown ? 1 : 0;
      };
      if (!found || rank(v) > rank(best)) {
        best = v;
        result.goal = g;
        found = true;
      }
    }
    if (!found) {
      error = reasons.empty() ? "the first correct move is illegal" : reasons;
      return false;
    }
    if (!setUp(result.goal, error)) return false;
    result.goalReason = std::string("the book's first move B ") + cellName(move) + " is " +
                        verdictName(best) + " for Black to " + goalName(result.goal);
  }
  Search& s = *search;
  std::vector<Position> positions(static_cast<std::size_t>(maxRecordDepth) + 2);
  std::vector<bool> over(positions.size(), false);
  positions[0] = problem->start;
  Line line;
  std::vector<int> firstMoves;
  for (std::size_t i = 0; i < nodes.size(); ++i) {
    const ProblemNode& n = nodes[i];
    const std::size_t depth = static_cast<std::size_t>(std::clamp(n.depth, 1, maxRecordDepth));
    line.resize(depth - 1);
    line.push_back(BoardPoint{n.column, n.row});
    if (over[depth - 1]) {
      over[depth] = true;
      continue;
    }
    const int move = toCell(BoardPoint{n.column, n.row});
    Position position = positions[depth - 1];
    const bool endsGame = move == passMove && position.lastPassed;
    if (move < 0 || !s.rules().play(position, move, 0)) {
      const bool outside = move > 0 && !problem->inRegion[move];
      result.disagreements.push_back(Disagreement{
          line, outside ? "outside the solver's region: not judged" : "illegal by the rules"});
      over[depth] = true;
      continue;
    }
    positions[depth] = position;
    over[depth] = endsGame;
    if (depth == 1) firstMoves.push_back(move);
    if (depth % 2 == 0) continue;
    Verdict verdict;
    if (endsGame)
      verdict = problem->defender == blackCell ? Verdict::correct : Verdict::wrong;
    else
      verdict = s.judge(position);
    ++result.judged;
    if (reaches[i] && verdict != Verdict::correct) {
      std::string what = std::string("marked correct, but it is ") + verdictName(verdict);
      if (verdict != Verdict::unknown && !endsGame) {
        for (const int reply : s.legalMoves(position)) {
          Position child = position;
          if (!s.rules().play(child, reply, 0)) continue;
          if (s.prove(child, blackCell, whiteCell) == Outcome::disproven) {
            what += ": White answers W " + cellName(reply);
            break;
          }
        }
      }
      result.disagreements.push_back(Disagreement{line, what, verdict == Verdict::unknown});
    } else if (!reaches[i] && verdict == Verdict::correct) {
      result.disagreements.push_back(
          Disagreement{line, "marked wrong, but it reaches the goal against every defence"});
    }
  }
  for (const int move : s.legalMoves(problem->start)) {
    if (std::find(firstMoves.begin(), firstMoves.end(), move) != firstMoves.end()) continue;
    Position child = problem->start;
    s.rules().play(child, move, 0);
    if (s.judge(child) == Verdict::correct)
      result.disagreements.push_back(
          Disagreement{Line{toPoint(move)}, "a correct first move the tree leaves out"});
  }
  result.searched = s.nodes();
  return true;
}

Verdict judgeLine(const Setup& setup, Goal goal, const Line& line, const Budget& budget,
                  std::string& error) {
  auto problem = std::make_unique<Problem>();
  if (!makeProblem(setup.width, setup.height, setup.black, setup.white, setup.play,
                   goal == Goal::live ? blackCell : whiteCell, *problem, error))
    return Verdict::unknown;
  auto search = std::make_unique<Search>(*problem, tableBitsFor(*problem, budget));
  search->setBudget(budget.nodes, budget.seconds);
  search->setProgress(budget.progress);
  Position position = problem->start;
  for (std::size_t i = 0; i < line.size(); ++i) {
    const int move = toCell(line[i]);
    const bool endsGame = move == passMove && position.lastPassed;
    if (move < 0 || !search->rules().play(position, move, 0)) {
      error = "the line's move " + std::to_string(i + 1) + " is illegal";
      return Verdict::unknown;
    }
    if (endsGame) return problem->defender == blackCell ? Verdict::correct : Verdict::wrong;
  }
  error.clear();
  return search->judge(position);
}

}  // namespace solver
