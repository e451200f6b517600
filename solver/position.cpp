#include "solver/position.h"

#include <algorithm>
#include <bit>
#include <cstring>

namespace solver {

namespace {

constexpr int offsets[4] = {1, -1, stride, -stride};
// How far from its stones an open area is kept.
constexpr int closeDistance = 3;

struct Keys {
  std::uint64_t stone[3][cellCount] = {};
  std::uint64_t ko[cellCount] = {};
  std::uint64_t whiteToMove = 0;
  std::uint64_t passPending = 0;
  constexpr Keys() {
    // A fixed seed: hashes, and so searches, are the same on every run.
    std::uint64_t state = 0x5a4e4452454c2121ULL;
    auto next = [&] {
      state += 0x9e3779b97f4a7c15ULL;
      std::uint64_t z = state;
      z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ULL;
      z = (z ^ (z >> 27)) * 0x94d049bb133111ebULL;
      return z ^ (z >> 31);
    };
    for (auto& colour : stone)
      for (std::uint64_t& k : colour) k = next();
    for (std::uint64_t& k : ko) k = next();
    whiteToMove = next();
    passPending = next();
  }
};

// Made by the compiler: a look-up is a load, with no guard of a first use to pass.
constexpr Keys keys{};

}  // namespace

std::uint64_t stoneKey(int colour, int cell) {
  return keys.stone[colour][cell];
}

std::uint64_t Position::stateHash() const {
  std::uint64_t h = stoneHash;
  if (koCell >= 0) h ^= keys.ko[koCell];
  if (lastPassed) h ^= keys.passPending;
  return h;
}

std::string cellName(int cell) {
  if (cell == passMove) return "pass";
  return std::string(1, GoBoard::numberToLetter(columnOf(cell))) + std::to_string(rowOf(cell));
}

bool makeProblem(int width, int height, const std::vector<BoardPoint>& black,
                 const std::vector<BoardPoint>& white, const std::vector<BoardPoint>& play,
                 int defender, Problem& problem, std::string& error) {
  problem = Problem{};
  problem.width = width;
  problem.height = height;
  problem.defender = defender;
  problem.attacker = opponent(defender);
  // The corner the stones and the moves span: beyond it the attacker is taken to own the board.
  int columns = 1, rows = 1;
  for (const std::vector<BoardPoint>* points : {&black, &white, &play})
    for (const BoardPoint& s : *points)
      if (s.column >= 1 && s.column <= width && s.row >= 1 && s.row <= height) {
        columns = std::max(columns, s.column);
        rows = std::max(rows, s.row);
      }
  Position& p = problem.start;
  std::memset(p.cells, edgeCell, sizeof p.cells);
  for (int r = 1; r <= 19; ++r)
    for (int c = 1; c <= 19; ++c)
      p.cells[cellOf(c, r)] = c <= columns && r <= rows ? emptyCell : openCell;
  int outside = 0;
  for (const std::vector<BoardPoint>* stones : {&black, &white})
    for (const BoardPoint& s : *stones) {
      if (s.column < 1 || s.column > width || s.row < 1 || s.row > height) {
        ++outside;
        continue;
      }
      // A point given twice keeps its first stone, as the trainer places them.
      std::int8_t& cell = p.cells[cellOf(s.column, s.row)];
      if (cell == emptyCell) cell = stones == &black ? blackCell : whiteCell;
    }
  if (outside > 0)
    problem.notes.push_back(std::to_string(outside) +
                            " setup stone(s) outside the region left out");

  // The defender's area: its stones and the empty points they reach.
  int stack[cellCount];
  int top = 0;
  for (int cell = 0; cell < cellCount; ++cell)
    if (p.cells[cell] == defender) {
      problem.inRegion[cell] = true;
      stack[top++] = cell;
    }
  if (top == 0) {
    error = std::string("no ") + (defender == blackCell ? "Black" : "White") +
            " stones to live or to kill";
    return false;
  }
  while (top > 0) {
    const int cell = stack[--top];
    for (const int d : offsets) {
      const int n = cell + d;
      if (problem.inRegion[n]) continue;
      if (p.cells[n] == emptyCell || p.cells[n] == defender) {
        problem.inRegion[n] = true;
        stack[top++] = n;
      }
    }
  }
  // An area the surrounding stones leave open (it reaches past the corner they span) is closed
  // near the defender: points at most three steps from its stones through the area, and the
  // book's moves with the points beside them. Beyond that the attacker is taken to own the
  // board.
  bool open = false;
  for (int cell = 0; cell < cellCount && !open; ++cell)
    if (problem.inRegion[cell])
      for (const int d : offsets) open = open || p.cells[cell + d] == openCell;
  if (open) {
    int distance[cellCount];
    std::fill(distance, distance + cellCount, 1000);
    int queue[cellCount];
    int head = 0, tail = 0;
    for (int cell = 0; cell < cellCount; ++cell)
      if (p.cells[cell] == defender) {
        distance[cell] = 0;
        queue[tail++] = cell;
      }
    while (head < tail) {
      const int cell = queue[head++];
      for (const int d : offsets) {
        const int n = cell + d;
        if (problem.inRegion[n] && distance[n] > distance[cell] + 1) {
          distance[n] = distance[cell] + 1;
          queue[tail++] = n;
        }
      }
    }
    bool hinted[cellCount] = {};
    // The book's moves, and the points beside them: the room those moves are played for.
    for (const BoardPoint& m : play)
      if (m.column >= 1 && m.column <= 19 && m.row >= 1 && m.row <= 19) {
        const int cell = cellOf(m.column, m.row);
        hinted[cell] = true;
        for (const int d : offsets) hinted[cell + d] = true;
      }
    for (int cell = 0; cell < cellCount; ++cell)
      if (problem.inRegion[cell] && distance[cell] > closeDistance && !hinted[cell])
        problem.inRegion[cell] = false;
    problem.notes.push_back(
        std::string("the surrounding stones leave the ") +
        (defender == blackCell ? "Black" : "White") +
        " area open: it is closed three points from its stones and beside the book's moves");
  }

  // Attacker chains with no liberty outside the area are inside it, capturable like any other;
  // the rest are walls, taken as safe.
  bool seen[cellCount] = {};
  int chain[cellCount];
  for (int cell = 0; cell < cellCount; ++cell) {
    if (p.cells[cell] != problem.attacker || seen[cell]) continue;
    int size = 0;
    bool outsideLiberty = false, touchesArea = false;
    chain[size++] = cell;
    seen[cell] = true;
    for (int i = 0; i < size; ++i)
      for (const int d : offsets) {
        const int n = chain[i] + d;
        if (p.cells[n] == problem.attacker && !seen[n]) {
          seen[n] = true;
          chain[size++] = n;
        } else if (p.cells[n] == openCell || (p.cells[n] == emptyCell && !problem.inRegion[n])) {
          outsideLiberty = true;
        } else if (problem.inRegion[n]) {
          touchesArea = true;
        }
      }
    const bool inside = touchesArea && !outsideLiberty;
    for (int i = 0; i < size; ++i) {
      problem.inRegion[chain[i]] = inside;
      problem.wall[chain[i]] = !inside;
    }
  }
  for (int cell = 0; cell < cellCount; ++cell) {
    if (!problem.inRegion[cell]) {
      if (p.cells[cell] == emptyCell) p.cells[cell] = openCell;
      continue;
    }
    if (problem.regionSize == maxRegionPoints) {
      error = "the region has more than " + std::to_string(maxRegionPoints) + " points";
      return false;
    }
    problem.regionCells[problem.regionSize++] = cell;
  }
  p.stoneHash = 0;
  for (int cell = 0; cell < cellCount; ++cell)
    if (p.cells[cell] == blackCell || p.cells[cell] == whiteCell) {
      p.stoneHash ^= stoneKey(p.cells[cell], cell);
      if (problem.inRegion[cell]) p.stones[p.cells[cell]] += 1;
    }
  p.toMove = blackCell;
  return true;
}

Rules::Rules(const Problem& problem, bool byWalks) : problem_(problem) {
  int last = 0;
  for (int cell = 0; cell < cellCount; ++cell) {
    const int value = problem.start.cells[cell];
    if (problem.inRegion[cell] || value == blackCell || value == whiteCell) last = cell;
    if (value == edgeCell) continue;
    for (const int d : offsets) {
      const int n = cell + d;
      if (n >= 0 && n < cellCount && (problem.start.cells[n] == openCell || problem.wall[n]))
        besideSafety_[cell] = true;
    }
  }
  usedCells_ = std::min(cellCount, last + stride + 1);
  small_ = problem.regionSize <= 64 && !byWalks;
  std::fill(bitOf_, bitOf_ + cellCount, std::int8_t{-1});
  if (small_) {
    for (int i = 0; i < problem.regionSize; ++i)
      bitOf_[problem.regionCells[i]] = static_cast<std::int8_t>(i);
    for (int i = 0; i < problem.regionSize; ++i) {
      const int cell = problem.regionCells[i];
      for (const int d : offsets)
        if (bitOf_[cell + d] >= 0) neighbours_[i] |= std::uint64_t{1} << bitOf_[cell + d];
      if (besideSafety_[cell]) besideSafetyBits_ |= std::uint64_t{1} << i;
    }
  }
}

std::uint64_t Rules::around(std::uint64_t set) const {
  std::uint64_t next = 0;
  for (; set != 0; set &= set - 1) next |= neighbours_[std::countr_zero(set)];
  return next;
}

std::uint64_t Rules::flood(std::uint64_t seed, std::uint64_t set) const {
  std::uint64_t reached = seed, frontier = seed;
  while (frontier != 0) {
    frontier = around(frontier) & set & ~reached;
    reached |= frontier;
  }
  return reached;
}

std::uint64_t Rules::pointsOf(const Position& position, int colour) const {
  std::uint64_t points = 0;
  for (int i = 0; i < problem_.regionSize; ++i)
    points |= std::uint64_t{position.cells[problem_.regionCells[i]] == colour} << i;
  return points;
}

Rules::AttackerSets Rules::attackerSets(const Position& position) const {
  AttackerSets sets;
  sets.points = pointsOf(position, problem_.attacker);
  sets.beside = around(sets.points);
  return sets;
}

Rules::AttackerSets Rules::withAttackerOn(const AttackerSets& sets, int cell) const {
  const int bit = bitOf_[cell];
  return AttackerSets{sets.points | std::uint64_t{1} << bit, sets.beside | neighbours_[bit]};
}

bool Rules::deathPossible(const AttackerSets& sets) const {
  // The first count of defenderCannotLiveSmall.
  const std::uint64_t region = ~std::uint64_t{0} >> (64 - problem_.regionSize);
  std::uint64_t open = region & ~sets.points & ~sets.beside & ~besideSafetyBits_;
  // At most three bits: none left once the lowest three are taken away.
  open &= open - 1;
  open &= open - 1;
  open &= open - 1;
  return open == 0;
}

int Rules::eyeRoom(const AttackerSets& sets) const {
  const std::uint64_t region = ~std::uint64_t{0} >> (64 - problem_.regionSize);
  return std::popcount(region & ~sets.points & ~sets.beside & ~besideSafetyBits_);
}

void Rules::nextMark() {
  if (++generation_ == 0) {
    std::memset(mark_, 0, sizeof mark_);
    generation_ = 1;
  }
}

bool Rules::hasLiberty(const Position& position, int cell) {
  const int colour = position.cells[cell];
  nextMark();
  int top = 0;
  stack_[top++] = cell;
  mark_[cell] = generation_;
  while (top > 0) {
    const int at = stack_[--top];
    if (problem_.wall[at]) return true;
    for (const int d : offsets) {
      const int n = at + d;
      const int value = position.cells[n];
      if (value == emptyCell || (value == openCell && colour == problem_.attacker)) return true;
      if (value == colour && mark_[n] != generation_) {
        mark_[n] = generation_;
        stack_[top++] = n;
      }
    }
  }
  return false;
}

int Rules::liberties(const Position& position, int cell, int cap) {
  const int colour = position.cells[cell];
  nextMark();
  const std::uint32_t chainMark = generation_;
  nextMark();
  const std::uint32_t libertyMark = generation_;
  int top = 0, count = 0;
  stack_[top++] = cell;
  mark_[cell] = chainMark;
  while (top > 0) {
    const int at = stack_[--top];
    if (problem_.wall[at]) return cap;
    for (const int d : offsets) {
      const int n = at + d;
      const int value = position.cells[n];
      if (value == openCell && colour == problem_.attacker) return cap;
      if (value == emptyCell && mark_[n] != libertyMark) {
        mark_[n] = libertyMark;
        if (++count >= cap) return cap;
      } else if (value == colour && mark_[n] != chainMark) {
        mark_[n] = chainMark;
        stack_[top++] = n;
      }
    }
  }
  return count;
}

int Rules::removeChain(Position& position, int cell) {
  const int colour = position.cells[cell];
  int top = 0, removed = 0;
  stack_[top++] = cell;
  position.cells[cell] = emptyCell;
  while (top > 0) {
    const int at = stack_[--top];
    position.stoneHash ^= stoneKey(colour, at);
    removed_[removedCount_++] = at;
    ++removed;
    for (const int d : offsets) {
      const int n = at + d;
      if (position.cells[n] == colour) {
        position.cells[n] = emptyCell;
        stack_[top++] = n;
      }
    }
  }
  position.stones[colour] -= removed;
  return removed;
}

bool Rules::libertyBeside(const Position& position, int cell, int colour) const {
  if (problem_.wall[cell]) return true;
  for (const int d : offsets) {
    const int value = position.cells[cell + d];
    if (value == emptyCell || (value == openCell && colour == problem_.attacker)) return true;
  }
  return false;
}

bool Rules::play(Position& position, int move, int koMaster) {
  placed_ = -1;
  removedCount_ = 0;
  const int side = position.toMove, other = opponent(side);
  if (move == passMove) {
    position.lastMove = passMove;
    position.lastTookOne = false;
    position.lastPassed = true;
    position.koCell = -1;
    position.toMove = other;
    position.stoneHash ^= keys.whiteToMove;
    return true;
  }
  if (!problem_.inRegion[move] || position.cells[move] != emptyCell) return false;
  position.cells[move] = static_cast<std::int8_t>(side);
  placed_ = move;
  position.stoneHash ^= stoneKey(side, move);
  position.stones[side] += 1;
  int captured = 0, capturedCell = -1;
  for (const int d : offsets) {
    const int n = move + d;
    if (position.cells[n] == other && !libertyBeside(position, n, other) &&
        !hasLiberty(position, n)) {
      captured += removeChain(position, n);
      capturedCell = n;
    }
  }
  if (captured == 0 && !libertyBeside(position, move, side) && !hasLiberty(position, move))
    return false;
  // The trainer's ko: a move may not take back, as the only stone it captures, the stone that
  // just captured exactly one.
  if (captured == 1 && position.lastTookOne && capturedCell == position.lastMove &&
      side != koMaster)
    return false;
  position.koCell = -1;
  if (captured == 1) {
    bool single = true;
    for (const int d : offsets) single = single && position.cells[move + d] != side;
    if (single && liberties(position, move, 2) == 1) position.koCell = capturedCell;
  }
  position.lastMove = move;
  position.lastTookOne = captured == 1;
  position.lastPassed = false;
  position.toMove = other;
  position.stoneHash ^= keys.whiteToMove;
  return true;
}

namespace {

// Everything of a position but its cells.
void copyState(Position& to, const Position& from) {
  to.stoneHash = from.stoneHash;
  to.toMove = from.toMove;
  to.lastMove = from.lastMove;
  to.lastTookOne = from.lastTookOne;
  to.lastPassed = from.lastPassed;
  to.koCell = from.koCell;
  for (int colour = 0; colour < 3; ++colour) to.stones[colour] = from.stones[colour];
}

}  // namespace

void Rules::assign(Position& to, const Position& from) const {
  std::memcpy(to.cells, from.cells, static_cast<std::size_t>(usedCells_));
  copyState(to, from);
}

void Rules::takeBack(Position& position, const Position& before) const {
  if (placed_ >= 0) position.cells[placed_] = emptyCell;
  for (int i = 0; i < removedCount_; ++i) position.cells[removed_[i]] = before.cells[removed_[i]];
  copyState(position, before);
}

bool Rules::defenderCannotLiveSmall(const Position& position) const {
  // The walk below, in sets. A point beside a wall or the outside is in besideSafetyBits_; the
  // walls are the only attacker stones outside the region, and the points beside them are left
  // out as beside safety anyway, so the region's attacker stones are all the counts need.
  const std::uint64_t attacker = pointsOf(position, problem_.attacker);
  const std::uint64_t region = ~std::uint64_t{0} >> (64 - problem_.regionSize);
  const std::uint64_t surelyInside = region & ~attacker & ~around(attacker) & ~besideSafetyBits_;
  if (std::popcount(surelyInside) > 3) return false;
  const std::uint64_t safe = flood(attacker & besideSafetyBits_, attacker);
  const std::uint64_t inside = region & ~safe & ~besideSafetyBits_ & ~around(safe);
  const int insideCount = std::popcount(inside);
  if (insideCount < 2) return true;
  if (insideCount == 2) return (neighbours_[std::countr_zero(inside)] & inside) != 0;
  if (insideCount > 3) return false;
  // Three points: one eye when one of them, beside both others, is the attacker's or is taken
  // now (a grid has no three points each beside the other two, so there is one such at most).
  for (std::uint64_t rest = inside; rest != 0; rest &= rest - 1) {
    const int i = std::countr_zero(rest);
    if (std::popcount(neighbours_[i] & inside) != 2) continue;
    const int middle = problem_.regionCells[i];
    if (position.cells[middle] == problem_.attacker) return true;
    bool allEmpty = true;
    for (std::uint64_t point = inside; point != 0; point &= point - 1)
      allEmpty =
          allEmpty && position.cells[problem_.regionCells[std::countr_zero(point)]] == emptyCell;
    return allEmpty && position.toMove == problem_.attacker && position.koCell != middle;
  }
  return false;
}

bool Rules::defenderCannotLive(const Position& position) {
  if (small_) return defenderCannotLiveSmall(position);
  const int attacker = problem_.attacker;
  // A point next to a wall or the outside; most positions fail here, before any chain walk.
  auto besideSafety = [&](int cell) { return besideSafety_[cell]; };
  // More than three points with no attacker stone near are more than the rule below allows.
  int surelyInside = 0;
  for (int i = 0; i < problem_.regionSize; ++i) {
    const int cell = problem_.regionCells[i];
    if (position.cells[cell] == attacker) continue;
    bool attackerNear = false;
    for (const int d : offsets) attackerNear = attackerNear || position.cells[cell + d] == attacker;
    if (!attackerNear && !besideSafety(cell) && ++surelyInside > 3) return false;
  }
  // The attacker's safe stones: its region chains that reach a wall or the outside.
  nextMark();
  int top = 0;
  for (int i = 0; i < problem_.regionSize; ++i) {
    const int cell = problem_.regionCells[i];
    if (position.cells[cell] == attacker && besideSafety(cell)) {
      mark_[cell] = generation_;
      stack_[top++] = cell;
    }
  }
  while (top > 0) {
    const int at = stack_[--top];
    for (const int d : offsets) {
      const int n = at + d;
      if (position.cells[n] == attacker && problem_.inRegion[n] && mark_[n] != generation_) {
        mark_[n] = generation_;
        stack_[top++] = n;
      }
    }
  }
  // The points no safe stone or the outside touches: only they can ever be eyes, and only on
  // them can an attacker stone be unsafe (one beside a safe stone or the outside is safe). The
  // attacker fills every other point for good. What is left must hold one eye at most: one
  // point, two side by side, or three in a row or bent whose middle the attacker holds or takes
  // now; the attacker then takes it from inside, never as a ko (the stones around are many).
  int inside[3] = {-1, -1, -1};
  int insideCount = 0;
  for (int i = 0; i < problem_.regionSize; ++i) {
    const int cell = problem_.regionCells[i];
    if (mark_[cell] == generation_) continue;
    bool touches = besideSafety(cell);
    for (const int d : offsets) touches = touches || mark_[cell + d] == generation_;
    if (touches) continue;
    if (insideCount == 3) return false;
    inside[insideCount++] = cell;
  }
  auto beside = [](int a, int b) {
    const int apart = a - b;
    return apart == 1 || apart == -1 || apart == stride || apart == -stride;
  };
  if (insideCount < 2) return true;
  if (insideCount == 2) return beside(inside[0], inside[1]);
  for (int m = 0; m < 3; ++m) {
    const int a = inside[(m + 1) % 3], b = inside[(m + 2) % 3], middle = inside[m];
    if (!beside(middle, a) || !beside(middle, b)) continue;
    if (position.cells[middle] == attacker) return true;
    return position.cells[middle] == emptyCell && position.cells[a] == emptyCell &&
           position.cells[b] == emptyCell && position.toMove == attacker &&
           position.koCell != middle;
  }
  return false;
}

bool Rules::defenderAliveSmall(const Position& position) const {
  // The walk below, in sets. The region's points beside a wall or the outside are those whose
  // area is not enclosed (the defender has no stone outside the region).
  std::uint64_t own = 0, empty = 0;
  for (int i = 0; i < problem_.regionSize; ++i) {
    const int value = position.cells[problem_.regionCells[i]];
    own |= std::uint64_t{value == problem_.defender} << i;
    empty |= std::uint64_t{value == emptyCell} << i;
  }
  if (own == 0) return false;
  const std::uint64_t region = ~std::uint64_t{0} >> (64 - problem_.regionSize);
  // The areas that could be vital to a chain: enclosed (one open to a wall or the outside never
  // counts), and every empty point beside some chain. A chain needs two; with fewer, no chain is
  // looked at.
  std::uint64_t candidates[64];
  int candidateCount = 0;
  const std::uint64_t besideOwn = around(own);
  const std::uint64_t others = region & ~own;
  for (std::uint64_t rest = others; rest != 0;) {
    const std::uint64_t area = flood(rest & (~rest + 1), others);
    rest &= ~area;
    if ((area & besideSafetyBits_) == 0 && (area & besideOwn) != 0 &&
        (area & empty & ~besideOwn) == 0)
      candidates[candidateCount++] = area;
  }
  if (candidateCount < 2) return false;
  std::uint64_t chainLiberties[64];  // the points beside each chain
  int chainCount = 0;
  for (std::uint64_t rest = own; rest != 0; ++chainCount) {
    const std::uint64_t chain = flood(rest & (~rest + 1), own);
    chainLiberties[chainCount] = around(chain);
    rest &= ~chain;
  }
  struct Area {
    std::uint64_t borders;  // chains next to it, as bits by chain
    std::uint64_t vital;    // chains every one of its empty points is beside
  };
  Area areas[64];
  int areaCount = 0;
  for (int c = 0; c < candidateCount; ++c) {
    const std::uint64_t area = candidates[c];
    std::uint64_t borders = 0, vital = 0;
    for (int x = 0; x < chainCount; ++x) {
      if ((chainLiberties[x] & area) == 0) continue;
      borders |= std::uint64_t{1} << x;
      if ((area & empty & ~chainLiberties[x]) == 0) vital |= std::uint64_t{1} << x;
    }
    if (vital != 0) areas[areaCount++] = Area{borders, vital};
  }
  // A chain needs two areas vital to it: with fewer such areas there is none.
  if (areaCount < 2) return false;
  std::uint64_t alive = chainCount == 64 ? ~std::uint64_t{0} : (std::uint64_t{1} << chainCount) - 1;
  std::uint64_t areaLive =
      areaCount == 64 ? ~std::uint64_t{0} : (std::uint64_t{1} << areaCount) - 1;
  for (bool changed = true; changed;) {
    changed = false;
    for (int x = 0; x < chainCount; ++x) {
      const std::uint64_t bit = std::uint64_t{1} << x;
      if ((alive & bit) == 0) continue;
      int vitalAreas = 0;
      for (int a = 0; a < areaCount && vitalAreas < 2; ++a)
        if ((areaLive >> a & 1) != 0 && (areas[a].vital & bit) != 0) ++vitalAreas;
      if (vitalAreas < 2) {
        alive &= ~bit;
        changed = true;
      }
    }
    for (int a = 0; a < areaCount; ++a)
      if ((areaLive >> a & 1) != 0 && (areas[a].borders & ~alive) != 0) {
        areaLive &= ~(std::uint64_t{1} << a);
        changed = true;
      }
  }
  return alive != 0;
}

bool Rules::unconditionallyAlive(const Position& position, int colour) {
  if (small_ && colour == problem_.defender) return defenderAliveSmall(position);
  // Chains of the colour, numbered; more than 64 is beyond the masks and answered "no".
  int chainOf[cellCount];
  int chainCount = 0;
  std::fill(chainOf, chainOf + usedCells_, -1);
  for (int i = 0; i < problem_.regionSize; ++i) {
    const int cell = problem_.regionCells[i];
    if (position.cells[cell] != colour || chainOf[cell] >= 0) continue;
    if (chainCount == 64) return false;
    int top = 0;
    stack_[top++] = cell;
    chainOf[cell] = chainCount;
    while (top > 0) {
      const int at = stack_[--top];
      for (const int d : offsets) {
        const int n = at + d;
        if (position.cells[n] == colour && chainOf[n] < 0) {
          chainOf[n] = chainCount;
          stack_[top++] = n;
        }
      }
    }
    ++chainCount;
  }
  if (chainCount == 0) return false;

  // The areas the chains enclose alone: connected points of the region that are not the
  // colour's stones, touching neither a wall nor the outside.
  struct Area {
    std::uint64_t borders;  // chains next to it
    std::uint64_t vital;    // chains every one of its empty points is a liberty of
  };
  Area areas[maxRegionPoints];
  int areaCount = 0;
  int areaOf[cellCount];
  std::fill(areaOf, areaOf + usedCells_, -1);
  for (int i = 0; i < problem_.regionSize; ++i) {
    const int cell = problem_.regionCells[i];
    if (position.cells[cell] == colour || areaOf[cell] >= 0) continue;
    bool enclosed = true;
    std::uint64_t borders = 0, vital = ~std::uint64_t{0};
    int top = 0;
    stack_[top++] = cell;
    areaOf[cell] = areaCount;
    while (top > 0) {
      const int at = stack_[--top];
      std::uint64_t next = 0;
      for (const int d : offsets) {
        const int n = at + d;
        const int value = position.cells[n];
        if (value == edgeCell) continue;
        if (value == colour) {
          next |= std::uint64_t{1} << chainOf[n];
        } else if (!problem_.inRegion[n]) {
          enclosed = false;  // a wall, or the outside
        } else if (areaOf[n] < 0) {
          areaOf[n] = areaCount;
          stack_[top++] = n;
        }
      }
      borders |= next;
      if (position.cells[at] == emptyCell) vital &= next;
    }
    if (enclosed)
      areas[areaCount] = Area{borders, vital & borders};
    else
      areas[areaCount] = Area{0, 0};
    ++areaCount;
  }

  std::uint64_t alive = chainCount == 64 ? ~std::uint64_t{0} : (std::uint64_t{1} << chainCount) - 1;
  bool areaLive[maxRegionPoints];
  for (int a = 0; a < areaCount; ++a) areaLive[a] = areas[a].borders != 0;
  for (bool changed = true; changed;) {
    changed = false;
    for (int x = 0; x < chainCount; ++x) {
      const std::uint64_t bit = std::uint64_t{1} << x;
      if ((alive & bit) == 0) continue;
      int vitalAreas = 0;
      for (int a = 0; a < areaCount && vitalAreas < 2; ++a)
        if (areaLive[a] && (areas[a].vital & bit) != 0) ++vitalAreas;
      if (vitalAreas < 2) {
        alive &= ~bit;
        changed = true;
      }
    }
    for (int a = 0; a < areaCount; ++a)
      if (areaLive[a] && (areas[a].borders & ~alive) != 0) {
        areaLive[a] = false;
        changed = true;
      }
  }
  return alive != 0;
}

}  // namespace solver
