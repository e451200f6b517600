#include "tests/solver/oracle.h"

#include <map>
#include <set>
#include <utility>

namespace oracle {

namespace {

// A state: the cells, who moves, the trainer's ko memory and a pending pass.
struct State {
  std::string cells;
  char toMove = 'X';
  int lastMove = -1;  // -1 none, -2 a pass
  bool lastTookOne = false;
  bool lastPassed = false;
  bool operator<(const State& o) const {
    return std::tie(cells, toMove, lastMove, lastTookOne, lastPassed) <
           std::tie(o.cells, o.toMove, o.lastMove, o.lastTookOne, o.lastPassed);
  }
};

char other(char c) {
  return c == 'X' ? 'O' : 'X';
}

class Searcher {
 public:
  Searcher(const Game& game, char prover, char koMaster)
      : g_(game), prover_(prover), koMaster_(koMaster), attacker_(other(game.defender)) {}

  // Whether the prover wins; `clean` is cleared when the answer leaned on a cycle or the
  // depth limit (and so holds only for this path).
  bool wins(const State& s, int depth, bool& clean);

  bool play(const State& s, int move, State& out) const;

 private:
  std::vector<int> neighbours(int p) const {
    std::vector<int> n;
    const int r = p / g_.width, c = p % g_.width;
    if (r > 0) n.push_back(p - g_.width);
    if (c > 0) n.push_back(p - 1);
    if (r + 1 < g_.height) n.push_back(p + g_.width);
    if (c + 1 < g_.width) n.push_back(p + 1);
    return n;
  }
  bool onOuterSide(int p) const {
    return p % g_.width == g_.width - 1 || p / g_.width == g_.height - 1;
  }
  // The chain at p, and whether it has a liberty (the outer wall always has: the board goes on
  // beyond it, and it is the attacker's).
  bool chainLives(const std::string& cells, int p, std::vector<int>& chain) const {
    const char colour = cells[static_cast<std::size_t>(p)];
    std::set<int> seen{p};
    chain.assign(1, p);
    bool free = false;
    for (std::size_t i = 0; i < chain.size(); ++i) {
      if (colour == attacker_ && onOuterSide(chain[i])) free = true;
      for (const int n : neighbours(chain[i])) {
        const char v = cells[static_cast<std::size_t>(n)];
        if (v == '.') free = true;
        if (v == colour && seen.insert(n).second) chain.push_back(n);
      }
    }
    return free;
  }

  const Game& g_;
  char prover_, koMaster_, attacker_;
  std::map<State, bool> known_;  // answers that hold on every path
  std::set<std::pair<std::string, char>> path_;
};

bool Searcher::play(const State& s, int move, State& out) const {
  out = s;
  out.toMove = other(s.toMove);
  if (move == g_.width * g_.height) {
    out.lastMove = -2;
    out.lastTookOne = false;
    out.lastPassed = true;
    return true;
  }
  if (s.cells[static_cast<std::size_t>(move)] != '.') return false;
  out.cells[static_cast<std::size_t>(move)] = s.toMove;
  int captured = 0, capturedAt = -1;
  std::vector<int> chain;
  for (const int n : neighbours(move)) {
    if (out.cells[static_cast<std::size_t>(n)] != other(s.toMove)) continue;
    if (chainLives(out.cells, n, chain)) continue;
    for (const int q : chain) out.cells[static_cast<std::size_t>(q)] = '.';
    captured += static_cast<int>(chain.size());
    capturedAt = n;
  }
  if (captured == 0 && !chainLives(out.cells, move, chain)) return false;
  if (captured == 1 && s.lastTookOne && capturedAt == s.lastMove && s.toMove != koMaster_)
    return false;
  out.lastMove = move;
  out.lastTookOne = captured == 1;
  out.lastPassed = false;
  return true;
}

bool Searcher::wins(const State& s, int depth, bool& clean) {
  if (s.cells.find(g_.defender) == std::string::npos) return attacker_ == prover_;
  if (const auto it = known_.find(s); it != known_.end()) return it->second;
  if (depth > 40 || path_.count({s.cells, s.toMove}) > 0) {
    clean = false;
    return false;  // a cycle, or too deep: not a win for the side being proved
  }
  path_.insert({s.cells, s.toMove});
  const bool proverMoves = s.toMove == prover_;
  bool result = !proverMoves;
  bool allClean = true;  // the answer holds on every path
  for (int move = 0; move <= g_.width * g_.height; ++move) {
    State next;
    if (!play(s, move, next)) continue;
    bool childClean = true;
    const bool childWins = move == g_.width * g_.height && s.lastPassed
                               ? g_.defender == prover_
                               : wins(next, depth + 1, childClean);
    if (proverMoves && childWins) {
      result = true;  // a win is a win on every path
      break;
    }
    if (!proverMoves && !childWins) {
      result = false;
      allClean = childClean;
      break;
    }
    if (proverMoves) allClean = allClean && childClean;
  }
  path_.erase({s.cells, s.toMove});
  if (result || allClean) known_[s] = result;
  if (!result && !allClean) clean = false;
  return result;
}

Result judgeState(const Game& game, const State& start) {
  {
    Searcher black(game, 'X', 'O');
    bool clean = true;
    if (black.wins(start, 0, clean)) return Result::correct;
  }
  Searcher white(game, 'O', 'X');
  bool clean = true;
  if (white.wins(start, 0, clean)) return Result::wrong;
  return Result::ko;
}

}  // namespace

Result judge(const Game& game) {
  State start;
  start.cells = game.cells;
  return judgeState(game, start);
}

Result judgeAfter(const Game& game, int move) {
  State start;
  start.cells = game.cells;
  State next;
  Searcher rules(game, 'X', 0);
  if (!rules.play(start, move, next)) return Result::illegal;
  return judgeState(game, next);
}

}  // namespace oracle
