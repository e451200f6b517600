#include "solver/search.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <new>
#include <unordered_set>
#include <utility>

#if defined(__linux__)
#include <sys/mman.h>
#endif

namespace solver {

namespace {

constexpr std::uint32_t infinity = 0x3fffffff;
// Deeper than any line a record can hold, and than any region's sensible play.
constexpr int maxDepth = maxSearchDepth;
constexpr int offsets[4] = {1, -1, stride, -stride};
// The first proof number of a move looked at only when the others fail.
constexpr std::uint32_t lateMove = 16;
// How far a hinted move is followed first: until its number is this many times its best
// sibling's. The book's move is right in most problems, and the numbers alone do not tell it
// from the others.
constexpr std::uint32_t hintWeight = 8;
// The most nodes a copy of a sibling's solution may take: a few times what finding it took, as
// a copy that fails is work lost.
std::uint32_t simulationBudget(std::uint32_t work) {
  return std::max<std::uint32_t>(work * 4, 16);
}
// Room beside the defender's stones that makes its life about as likely as its death.
constexpr int roomForLife = 10;

// A sum of proof numbers, kept below infinity unless one of them is: a large sum is not a
// disproof, and must not read as one (the search would stop with nothing solved).
std::uint32_t add(std::uint32_t a, std::uint32_t b) {
  if (a >= infinity || b >= infinity) return infinity;
  const std::uint64_t sum = std::uint64_t{a} + b;
  return sum >= infinity - 1 ? infinity - 1 : static_cast<std::uint32_t>(sum);
}

// Tables from this size on come straight from the kernel: zero already, backed only where touched,
// and in 2 MB pages where the kernel can. Their searches are long and land anywhere in tens of
// megabytes; with small pages the zeroing took a fault every 4 kB and the look-ups missed the
// address cache as well as the data cache. Smaller tables are zeroed here, in memory the
// allocator hands out again from one search to the next.
#if defined(__linux__)
constexpr std::size_t kernelTable = std::size_t{32} << 20;
#endif

// The table's memory, every entry empty, from a 64-byte boundary.
void* takeZeroed(std::size_t bytes) {
#if defined(__linux__)
  if (bytes >= kernelTable) {
    constexpr std::size_t hugePage = std::size_t{2} << 20;
    // Over-asked by a page so that the table can start on a 2 MB boundary.
    const std::size_t asked = bytes + hugePage;
    void* mapped = mmap(nullptr, asked, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (mapped == MAP_FAILED) throw std::bad_alloc();
    char* const begin = static_cast<char*>(mapped);
    const std::size_t lead =
        (hugePage - reinterpret_cast<std::uintptr_t>(begin) % hugePage) % hugePage;
    if (lead > 0) munmap(begin, lead);
    munmap(begin + lead + bytes, hugePage - lead);
    char* const table = begin + lead;
#if defined(MADV_HUGEPAGE)
    madvise(table, bytes, MADV_HUGEPAGE);  // a hint: without it the table still works
#endif
    return table;
  }
#endif
  void* table = std::aligned_alloc(64, bytes);
  if (table == nullptr) throw std::bad_alloc();
  std::memset(table, 0, bytes);
  return table;
}

}  // namespace

void Search::TableRelease::operator()(Bucket* table) const {
#if defined(__linux__)
  if (bytes >= kernelTable) {
    munmap(table, bytes);
    return;
  }
#endif
  std::free(table);
}

const char* verdictName(Verdict verdict) {
  switch (verdict) {
    case Verdict::correct:
      return "correct";
    case Verdict::ko:
      return "ko";
    case Verdict::wrong:
      return "wrong";
    case Verdict::unknown:
      return "unknown";
  }
  return "unknown";
}

Search::Search(const Problem& problem, int tableBits)
    : problem_(problem),
      rules_(problem),
      table_(static_cast<Bucket*>(takeZeroed(sizeof(Bucket) << (tableBits - 1))),
             TableRelease{sizeof(Bucket) << (tableBits - 1)}),
      bucketMask_((std::uint64_t{1} << (tableBits - 1)) - 1),
      frames_(maxDepth + 1) {
  path_.reserve(maxDepth + 2);
  for (Frame& f : frames_) f.child = problem.start;
}

void Search::setBudget(std::int64_t nodes, double seconds) {
  budgetNodes_ = nodes;
  budgetSeconds_ = seconds;
}

void Search::setProgress(std::function<void(std::int64_t)> progress, std::int64_t every) {
  progress_ = std::move(progress);
  progressEvery_ = std::max<std::int64_t>(1, every);
}

std::uint64_t Search::keyOf(const Position& position) const {
  return position.stateHash() ^ configKey_;
}

void Search::prefetch(std::uint64_t key) const {
#if defined(__GNUC__) || defined(__clang__)
  __builtin_prefetch(&table_[(key >> 1) & bucketMask_]);  // a bucket is one cache line
#else
  (void)key;
#endif
}

bool Search::find(std::uint64_t key, Entry& entry) const {
  const Bucket& bucket = table_[(key >> 1) & bucketMask_];
  const int slot = bucket.key[0] == key ? 0 : bucket.key[1] == key ? 1 : -1;
  if (slot < 0) return false;
  entry = Entry{bucket.pn[slot],
                bucket.dn[slot],
                bucket.work[slot],
                (bucket.flags[slot] & 1) != 0,
                (bucket.flags[slot] & 2) != 0,
                static_cast<int>(bucket.flags[slot] >> 8),
                bucket.pathTail[slot]};
  return true;
}

bool Search::look(std::uint64_t key, Entry& entry) const {
  const bool found = find(key, entry);
  if (found && (entry.pn == 0 || (entry.dn == 0 && !entry.onPath))) return true;
  if (opponentsWins_ == 0) return found;
  Entry mirror;
  if (!find(key ^ opponentsWins_, mirror)) return found;
  if (mirror.pn == 0) {
    entry = Entry{infinity, 0, mirror.work, false, mirror.koFree};
    return true;
  }
  if (mirror.dn == 0 && !mirror.onPath && mirror.koFree) {
    entry = Entry{0, infinity, mirror.work, false, true};
    return true;
  }
  return found;
}

void Search::configure(int prover, int koMaster) {
  prover_ = prover;
  koMaster_ = koMaster;
  configKey_ = stoneKey(prover, 0) ^ (koMaster != 0 ? stoneKey(koMaster, stride - 1) : 0);
  const int other = opponent(prover);
  opponentsWins_ = (searched_ & (1u << (other * 3 + prover))) == 0
                       ? 0
                       : configKey_ ^ stoneKey(other, 0) ^ stoneKey(prover, stride - 1);
}

std::uint64_t Search::pathHash(int from) const {
  std::uint64_t hash = 0;
  for (std::size_t i = static_cast<std::size_t>(from); i < path_.size(); ++i)
    hash = (hash ^ path_[i]) * 0x9e3779b97f4a7c15ULL;
  return hash;
}

void Search::store(std::uint64_t key, std::uint32_t pn, std::uint32_t dn, std::uint32_t work,
                   bool onPath, bool koFree, int tailLength, std::uint64_t tail) {
  Bucket& bucket = table_[(key >> 1) & bucketMask_];
  // Solved entries are kept before open ones: the trees are written from them.
  auto worth = [&](int slot) {
    const bool solved = (bucket.pn[slot] == 0 || bucket.dn[slot] == 0) && bucket.key[slot] != 0;
    return std::uint64_t{bucket.work[slot]} + (solved ? 1ULL << 32 : 0);
  };
  const int slot = bucket.key[0] == key   ? 0
                   : bucket.key[1] == key ? 1
                   : worth(0) <= worth(1) ? 0
                                          : 1;
  bucket.key[slot] = key;
  bucket.pn[slot] = pn;
  bucket.dn[slot] = dn;
  bucket.work[slot] = work;
  bucket.flags[slot] = (onPath ? 1 : 0) | (koFree ? 2 : 0) |
                       (onPath ? static_cast<std::uint32_t>(tailLength) << 8 : 0);
  bucket.pathTail[slot] = onPath ? tail : 0;
}

int Search::winnerAt(const Position& position, bool lookForLife, bool lookForDeath) {
  if (position.stones[problem_.defender] == 0) return problem_.attacker;
  // Unless the attacker has just passed: then the defender ends the game by passing back.
  const bool defenderMayEnd = position.lastPassed && position.toMove == problem_.defender;
  if (lookForDeath && !defenderMayEnd && rules_.defenderCannotLive(position))
    return problem_.attacker;
  if (lookForLife && rules_.unconditionallyAlive(position, problem_.defender))
    return problem_.defender;
  return 0;
}

int Search::endsAtOnce(const Position& parent, const Position& child, int move) const {
  // Two passes end the game with the defender's stones; and after the attacker's pass the
  // defender can always pass back, so that pass never helps the attacker.
  if (move == passMove && (parent.lastPassed || parent.toMove == problem_.attacker))
    return problem_.defender;
  if (child.stones[problem_.defender] == 0) return problem_.attacker;
  return 0;
}

int Search::defenderRoom(const Position& position) const {
  int room = 0;
  for (int i = 0; i < problem_.regionSize; ++i)
    if (besideDefender(position, problem_.regionCells[i])) ++room;
  return room;
}

bool Search::besideDefender(const Position& position, int cell) const {
  if (position.cells[cell] != emptyCell) return false;
  for (const int d : offsets)
    if (position.cells[cell + d] == problem_.defender) return true;
  return false;
}

bool Search::fillsOwnEye(const Position& position, int cell) const {
  int own = 0;
  for (const int d : offsets) {
    const int value = position.cells[cell + d];
    if (value == position.toMove)
      ++own;
    else if (value != edgeCell)
      return false;
  }
  return own > 0;
}

int Search::orderMoves(const Position& position, int* moves) {
  const int side = position.toMove;
  // A neighbour's part of a point's score, and in fields above it the counts the score's
  // exception needs: stones of the side's own (bits 8 up), and those with the board's edge
  // (bits 4 to 7). Summed over the four neighbours without a branch.
  constexpr int ownOrEdge = 1 << 4, own = 1 << 8;
  int part[8] = {};
  part[emptyCell] = 3;
  part[edgeCell] = ownOrEdge;
  part[side] = 1 + ownOrEdge + own;
  part[opponent(side)] = 2;
  // Eye shape: the point with the most empty neighbours is the vital point of a space; a point
  // at the stones is where the fighting is. Filling one's own one-point eye comes last. Scores
  // run from -1 to 12; the moves are laid out by score, the highest first, and in the region's
  // order within one score.
  constexpr int lowest = -1, scoreCount = 14;
  std::int8_t scores[maxRegionPoints];
  int cells[maxRegionPoints];
  int perScore[scoreCount] = {};
  int count = 0;
  for (int i = 0; i < problem_.regionSize; ++i) {
    const int cell = problem_.regionCells[i];
    if (position.cells[cell] != emptyCell) continue;
    const int sum = part[position.cells[cell + 1]] + part[position.cells[cell - 1]] +
                    part[position.cells[cell + stride]] + part[position.cells[cell - stride]];
    const int score = (sum & (own - ownOrEdge)) == 4 * ownOrEdge && sum >= own ? -1 : sum & 15;
    scores[count] = static_cast<std::int8_t>(score);
    cells[count++] = cell;
    ++perScore[score - lowest];
  }
  int start[scoreCount];
  for (int s = scoreCount - 1, at = 0; s >= 0; --s) {
    start[s] = at;
    at += perScore[s];
  }
  for (int i = 0; i < count; ++i) moves[start[scores[i] - lowest]++] = cells[i];
  moves[count++] = passMove;
  return count;
}

bool Search::outOfBudget() {
  if (aborted_) return true;
  if (callNodes_ >= budgetNodes_) aborted_ = true;
  if (budgetSeconds_ > 0 && (callNodes_ & 1023) == 0) {
    const double spent = static_cast<double>(std::clock() - started_) / CLOCKS_PER_SEC;
    if (spent >= budgetSeconds_) aborted_ = true;
  }
  return aborted_;
}

Search::Numbers Search::mid(const Position& position, int depth, std::uint32_t thresholdPn,
                            std::uint32_t thresholdDn, int room, const Rules::AttackerSets* sets) {
  countNode();
  const std::uint64_t key = keyOf(position);
  // The attacker's moves never make the defender unconditionally alive, so life is looked for
  // only after the defender's.
  // With the attacker's sets handed down, the test of death is known: the parent gave it its
  // children after the attacker's moves already, and its first count rules most others out.
  const bool deathKnown =
      sets != nullptr && (position.toMove == problem_.defender || !rules_.deathPossible(*sets));
  const int winner =
      winnerAt(position, depth == 0 || position.toMove == problem_.attacker, !deathKnown);
  if (winner != 0) {
    const Numbers end{winner == prover_ ? 0 : infinity, winner == prover_ ? infinity : 0, 1, clean,
                      true};
    store(key, end.pn, end.dn, 1, false, true);
    return end;
  }
  Frame& f = frames_[static_cast<std::size_t>(depth)];
  const bool proverMoves = position.toMove == prover_;
  int moves[maxRegionPoints + 1];
  const int moveCount = orderMoves(position, moves);
  path_.push_back(position.stoneHash);
  ++onPath_[position.stoneHash & pathFilterMask];
  f.count = 0;
  const bool judgeChildren = rules_.smallRegion();
  if (room < 0 && !judgeChildren) room = defenderRoom(position);
  // One copy for all the children, of the cells a stone can reach: each move is played on it
  // and taken back.
  Position& child = f.child;
  rules_.assign(child, position);
  // Children are judged by the test of death as they are made, where it can find anything: a
  // child where the defender is dead is settled without a visit of its own.
  const Rules::AttackerSets attackerHere = !judgeChildren    ? Rules::AttackerSets{}
                                           : sets != nullptr ? *sets
                                                             : rules_.attackerSets(position);
  for (int i = 0; i < moveCount; ++i) {
    if (!rules_.play(child, moves[i], koMaster_)) {
      rules_.takeBack(child, position);
      continue;
    }
    const int at = f.count++;
    f.moves[at] = moves[i];
    f.fixed[at] = true;
    f.lean[at] = clean;
    f.koFree[at] = true;
    int fixedWinner = endsAtOnce(position, child, moves[i]);
    if (judgeChildren) {
      Rules::AttackerSets& childSets = f.sets[at];
      childSets = moves[i] == passMove ? attackerHere
                  : position.toMove == problem_.attacker
                      ? rules_.withAttackerOn(attackerHere, moves[i])
                  : child.stones[problem_.attacker] == position.stones[problem_.attacker]
                      ? attackerHere
                      : rules_.attackerSets(child);
      if (fixedWinner == 0 && moves[i] != passMove && position.toMove == problem_.attacker &&
          rules_.deathPossible(childSets) && rules_.defenderCannotLive(child))
        fixedWinner = problem_.attacker;
    }
    const auto again = fixedWinner != 0 || onPath_[child.stoneHash & pathFilterMask] == 0
                           ? path_.end()
                           : std::find(path_.begin(), path_.end(), child.stoneHash);
    if (fixedWinner != 0) {
      // the game's end: its winner below
    } else if (depth + 1 >= maxDepth || again != path_.end()) {
      fixedWinner = opponent(prover_);  // a cycle, or too deep: never part of a proof
      f.koFree[at] = false;
      f.lean[at] = again != path_.end() ? static_cast<int>(again - path_.begin()) : 0;
    } else {
      f.fixed[at] = false;
      f.koFree[at] = false;
      f.keys[at] = keyOf(child);
      // The prover filling its own one-point eye is looked at last: it is hardly ever the way
      // to win, but a disproof must have tried it.
      const bool ownEye = proverMoves && moves[i] != passMove && fillsOwnEye(position, moves[i]);
      // The first numbers lean on the defender's room to make eyes: a cramped defender is quick
      // to kill and slow to live. On a small region the room is where eyes can still be, read
      // from the attacker's sets: that tells the attacker's moves that take eye space from
      // those that do not. Else it is the empty points beside the defender's stones, counted
      // from the node's, for the move's point and its neighbours, unless the move captured.
      int childRoom = room;
      if (judgeChildren) {
        childRoom = rules_.eyeRoom(f.sets[at]);
      } else if (moves[i] != passMove) {
        if (child.stones[blackCell] + child.stones[whiteCell] !=
            position.stones[blackCell] + position.stones[whiteCell] + 1) {
          childRoom = defenderRoom(child);
        } else {
          childRoom -= besideDefender(position, moves[i]) ? 1 : 0;
          if (position.toMove == problem_.defender)
            for (const int d : offsets)
              if (problem_.inRegion[moves[i] + d] && !besideDefender(position, moves[i] + d) &&
                  besideDefender(child, moves[i] + d))
                ++childRoom;
        }
      }
      f.room[at] = childRoom;
      const int cramped =
          prover_ == problem_.attacker ? childRoom : std::max(0, roomForLife - childRoom);
      f.pn[at] = std::max<std::uint32_t>(ownEye ? lateMove : 1, 1 + 2 * cramped);
      f.dn[at] = 1 + 2 * std::max(0, roomForLife - cramped);
      prefetch(f.keys[at]);
      if (opponentsWins_ != 0) prefetch(f.keys[at] ^ opponentsWins_);
    }
    if (fixedWinner != 0) {
      f.pn[at] = fixedWinner == prover_ ? 0 : infinity;
      f.dn[at] = fixedWinner == prover_ ? infinity : 0;
    }
    rules_.takeBack(child, position);
  }
  // The table is read once every child's entry is on its way from memory: the look-ups miss the
  // cache, and waiting for each in turn was most of a node's time.
  // A disproof found on another path may have leaned on that path's positions (a cycle back to
  // one counts as the prover's loss): it is searched again here rather than believed, unless
  // the positions it leans on end this path too, in the same order.
  for (int i = 0; i < f.count; ++i) {
    if (f.fixed[i]) continue;
    if (Entry e; look(f.keys[i], e)) {
      if (e.dn == 0 && e.onPath) {
        const int from = static_cast<int>(path_.size()) - e.tailLength;
        if (e.tailLength == 0 || from < 0 || pathHash(from) != e.tail) continue;
        f.lean[i] = from;
      }
      f.pn[i] = e.pn;
      f.dn[i] = e.dn;
      f.koFree[i] = e.koFree;
    }
  }
  std::uint32_t work = 1;
  std::uint32_t pn = 0, dn = 0;
  // On the hint's line, its move is followed while its number is under hintWeight times the
  // best of the others'.
  int hinted = -1;
  if (hinted_[depth] && static_cast<std::size_t>(depth) < hint_.size())
    for (int i = 0; i < f.count; ++i)
      if (f.moves[i] == hint_[static_cast<std::size_t>(depth)]) hinted = i;
  for (;;) {
    // The node's numbers from its children's, and the child to follow. Only the child searched
    // last changes between passes; the others are read from the frame.
    pn = proverMoves ? infinity : 0;
    dn = proverMoves ? 0 : infinity;
    int best = -1;
    std::uint32_t bestValue = infinity + 1, secondValue = infinity;
    for (int i = 0; i < f.count; ++i) {
      const std::uint32_t cpn = f.pn[i], cdn = f.dn[i];
      const std::uint32_t value = proverMoves ? cpn : cdn;
      if (proverMoves) {
        pn = std::min(pn, cpn);
        dn = add(dn, cdn);
      } else {
        pn = add(pn, cpn);
        dn = std::min(dn, cdn);
      }
      if (value < bestValue) {
        secondValue = bestValue;
        bestValue = value;
        best = i;
      } else if (value < secondValue) {
        secondValue = value;
      }
    }
    if (outOfBudget() || pn >= thresholdPn || dn >= thresholdDn || best < 0 || f.fixed[best]) break;
    // The 1 + 1/4 trick: a child keeps the search a little past its sibling's number, which
    // saves most of the returns to the parent.
    // The hint's move goes first while its number is under hintWeight times its best rival's,
    // and within the node's own threshold (else it would come straight back).
    std::uint32_t rival = secondValue;
    bool followHint = hinted == best;
    if (hinted >= 0 && hinted != best && !f.fixed[hinted]) {
      const std::uint32_t own = proverMoves ? f.pn[hinted] : f.dn[hinted];
      if (own != 0 && own < (proverMoves ? thresholdPn : thresholdDn) &&
          (own + hintWeight - 1) / hintWeight < bestValue) {
        rival = bestValue;
        best = hinted;
        followHint = true;
      }
    }
    const std::uint32_t second = static_cast<std::uint32_t>(std::min<std::uint64_t>(
        (std::uint64_t{rival} + rival / 4) * (followHint ? hintWeight : 1), infinity - 1));
    std::uint32_t childPn, childDn;
    if (proverMoves) {
      childPn = std::min(thresholdPn, second + 1);
      childDn = thresholdDn >= infinity
                    ? infinity
                    : static_cast<std::uint32_t>(thresholdDn - (dn - f.dn[best]));
    } else {
      childDn = std::min(thresholdDn, second + 1);
      childPn = thresholdPn >= infinity
                    ? infinity
                    : static_cast<std::uint32_t>(thresholdPn - (pn - f.pn[best]));
    }
    rules_.play(child, f.moves[best], koMaster_);
    hinted_[depth + 1] = best == hinted;
    const Numbers result = mid(child, depth + 1, childPn, childDn, f.room[best],
                               judgeChildren ? &f.sets[best] : nullptr);
    rules_.assign(child, position);
    f.pn[best] = result.pn;
    f.dn[best] = result.dn;
    f.lean[best] = result.lean;
    f.koFree[best] = result.koFree;
    work = add(work, result.work);
    // Where every child must be settled the same way, the others may fall as this one did.
    if (proverMoves ? result.dn == 0 && result.lean == clean : result.pn == 0)
      simulateSiblings(position, depth, best, proverMoves ? opponent(prover_) : prover_,
                       simulationBudget(result.work));
  }
  path_.pop_back();
  --onPath_[position.stoneHash & pathFilterMask];
  // A disproof leans on the path above it when the prover's every move, or the opponent's best
  // refutation, comes back to a position above this one; a cycle back to this very position is
  // a loss for the prover on any path. A proof never leans on the path (a cycle is never part of
  // one).
  int lean = clean;
  if (dn == 0) {
    int refutation = -1;
    for (int i = 0; i < f.count; ++i) {
      if (f.dn[i] != 0) continue;
      if (proverMoves)
        lean = std::min(lean, f.lean[i]);
      else
        refutation = std::max(refutation, f.lean[i]);
    }
    if (!proverMoves) lean = refutation;
    if (lean >= depth) lean = clean;
  }
  // The positions the disproof leans on: the path's from `lean` to this node's parent.
  const int tailLength = lean != clean ? depth - lean : 0;
  const std::uint64_t tail = lean != clean ? pathHash(lean) : 0;
  // A solution holds whichever side wins kos when the lines it stands on do: every child's
  // for the loser to move, one winning child's for the winner. Where a ko may be retaken, the
  // other ko rule takes the retake from the side to move or gives it: the winner's move must be
  // another, and the loser must have had the retake, and lost with it too.
  bool koFree = false;
  if (pn == 0 || dn == 0) {
    const bool moverWins = (pn == 0) == proverMoves;
    const int retake = position.koCell >= 0 ? position.koCell : -1;
    koFree = !moverWins && (retake < 0 || position.toMove == koMaster_);
    for (int i = 0; i < f.count; ++i) {
      const bool childWon = pn == 0 ? f.pn[i] == 0 : f.dn[i] == 0;
      if (moverWins && childWon && f.koFree[i] && f.moves[i] != retake) koFree = true;
      if (!moverWins && !f.koFree[i]) koFree = false;
    }
  }
  if (!aborted_) store(key, pn, dn, work, lean != clean, koFree, tailLength, tail);
  return Numbers{pn, dn, work, lean, koFree};
}

int Search::settled(const Position& parent, const Position& child, int move, int winner,
                    std::uint32_t& work, bool& koFree) {
  work = 1;
  koFree = true;
  int end = endsAtOnce(parent, child, move);
  if (end == 0 && onPath_[child.stoneHash & pathFilterMask] != 0 &&
      std::find(path_.begin(), path_.end(), child.stoneHash) != path_.end())
    return -1;  // a cycle: never carried over, either way
  if (end != 0) return end == winner ? 2 : -1;
  // The table before the game's end: the ends mid met are in it, and looking is cheaper.
  if (Entry e; look(keyOf(child), e)) {
    work = e.work;
    koFree = e.koFree;
    const bool proved = e.pn == 0, disproved = e.dn == 0 && !e.onPath;
    if (winner == prover_ ? proved : disproved) return 1;
    if (winner == prover_ ? disproved : proved) return -1;
    return 0;
  }
  end = winnerAt(child, child.toMove == problem_.attacker);
  return end == 0 ? 0 : end == winner ? 2 : -1;
}

bool Search::simulate(const Position& x, const Position& y, int a, int b, int depth, int winner,
                      std::int64_t& budget, bool& koFree) {
  koFree = false;
  if (--budget < 0 || depth >= maxDepth || outOfBudget()) return false;
  countNode();
  const std::int64_t before = budget;
  auto swapped = [&](int move) { return move == a ? b : move == b ? a : move; };
  int moves[maxRegionPoints + 1];
  const int count = orderMoves(y, moves);
  path_.push_back(y.stoneHash);
  ++onPath_[y.stoneHash & pathFilterMask];
  Position xc = x, yc = y;
  std::uint32_t work = 0;
  bool held = true;
  // Whether the copy holds under either ko rule, as mid counts it.
  const int retake = y.koCell;
  bool free = false, lineFree = false;
  if (y.toMove == winner) {
    // A move already settled at y; else the one that wins at x, copied.
    bool found = false;
    for (int i = 0; i < count && !found; ++i) {
      if (rules_.play(yc, moves[i], koMaster_))
        found = settled(y, yc, moves[i], winner, work, lineFree) > 0;
      if (found) free = lineFree && moves[i] != retake;
      rules_.assign(yc, y);
    }
    if (!found) {
      int xMoves[maxRegionPoints + 1];
      const int xCount = orderMoves(x, xMoves);
      int chosen = -1;
      std::uint32_t least = 0;
      for (int i = 0; i < xCount; ++i) {
        if (rules_.play(xc, xMoves[i], koMaster_) &&
            settled(x, xc, xMoves[i], winner, work, lineFree) == 1 &&
            (chosen < 0 || work < least)) {
          chosen = xMoves[i];
          least = work;
        }
        rules_.assign(xc, x);
      }
      held = chosen >= 0 && rules_.play(xc, chosen, koMaster_) &&
             rules_.play(yc, swapped(chosen), koMaster_) &&
             settled(y, yc, swapped(chosen), winner, work, lineFree) == 0 &&
             simulate(xc, yc, a, b, depth + 1, winner, budget, lineFree);
      free = held && lineFree && swapped(chosen) != retake;
    }
  } else {
    // Every move of the loser's: those the table or the end settles first, so that a line that
    // cannot carry over stops the copy before any is followed.
    free = retake < 0 || y.toMove == koMaster_;
    int open[maxRegionPoints + 1];
    int openCount = 0;
    for (int i = 0; i < count && held; ++i) {
      if (rules_.play(yc, moves[i], koMaster_)) {
        const int r = settled(y, yc, moves[i], winner, work, lineFree);
        if (r < 0) held = false;
        if (r == 0) open[openCount++] = moves[i];
        if (r > 0) free = free && lineFree;
      }
      rules_.assign(yc, y);
    }
    for (int i = 0; i < openCount && held; ++i) {
      const int m = swapped(open[i]);
      held = rules_.play(xc, m, koMaster_) && settled(x, xc, m, winner, work, lineFree) > 0 &&
             rules_.play(yc, open[i], koMaster_) &&
             simulate(xc, yc, a, b, depth + 1, winner, budget, lineFree);
      free = free && lineFree;
      rules_.assign(xc, x);
      rules_.assign(yc, y);
    }
  }
  path_.pop_back();
  --onPath_[y.stoneHash & pathFilterMask];
  if (held && !aborted_) {
    const std::uint32_t size =
        static_cast<std::uint32_t>(std::min<std::int64_t>(before - budget + 1, infinity - 1));
    store(keyOf(y), winner == prover_ ? 0 : infinity, winner == prover_ ? infinity : 0, size, false,
          free);
    koFree = free;
  }
  return held && !aborted_;
}

void Search::simulateSiblings(const Position& position, int depth, int solvedChild, int winner,
                              std::uint32_t budget) {
  Frame& f = frames_[static_cast<std::size_t>(depth)];
  Position x = position, y = position;
  const int a = f.moves[solvedChild];
  if (a == passMove || !rules_.play(x, a, koMaster_)) return;
  for (int i = 0; i < f.count; ++i) {
    if (i == solvedChild || f.fixed[i] || f.pn[i] == 0 || f.dn[i] == 0) continue;
    const int b = f.moves[i];
    rules_.assign(y, position);
    if (b == passMove || !rules_.play(y, b, koMaster_)) continue;
    std::uint32_t work = 0;
    bool koFree = false;
    const int r = settled(position, y, b, winner, work, koFree);
    std::int64_t left = budget;
    if (r > 0 || (r == 0 && simulate(x, y, a, b, depth + 1, winner, left, koFree))) {
      f.pn[i] = winner == prover_ ? 0 : infinity;
      f.dn[i] = winner == prover_ ? infinity : 0;
      f.lean[i] = clean;
      f.koFree[i] = koFree;
    }
  }
}

Outcome Search::prove(const Position& position, int prover, int koMaster) {
  searched_ |= 1u << (prover * 3 + koMaster);
  configure(prover, koMaster);
  path_.clear();
  std::fill(std::begin(onPath_), std::end(onPath_), std::uint8_t{0});
  hinted_[0] = !hint_.empty();
  callNodes_ = 0;
  aborted_ = false;
  started_ = std::clock();
  const std::uint64_t key = keyOf(position);
  for (;;) {
    // A disproof that an earlier search found below a position of its path may have leaned on
    // that path: from here it is searched again.
    if (Entry e; look(key, e)) {
      if (e.pn == 0) return Outcome::proven;
      if (e.dn == 0 && !e.onPath) return Outcome::disproven;
    }
    if (aborted_) return Outcome::unknown;
    mid(position, 0, infinity, infinity);
    if (aborted_) return Outcome::unknown;
  }
}

Verdict Search::judge(const Position& position) {
  const Outcome forBlack = prove(position, blackCell, whiteCell);
  if (forBlack == Outcome::proven) return Verdict::correct;
  const Outcome forWhite = prove(position, whiteCell, blackCell);
  if (forWhite == Outcome::proven) return Verdict::wrong;
  if (forBlack == Outcome::unknown || forWhite == Outcome::unknown) return Verdict::unknown;
  return Verdict::ko;
}

std::vector<int> Search::legalMoves(const Position& position) {
  int moves[maxRegionPoints + 1];
  const int count = orderMoves(position, moves);
  std::vector<int> legal;
  for (int i = 0; i < count; ++i) {
    Position child = position;
    if (rules_.play(child, moves[i], 0)) legal.push_back(moves[i]);
  }
  return legal;
}

std::uint32_t Search::work(const Position& position, int prover, int koMaster) {
  configure(prover, koMaster);
  Entry e;
  return look(keyOf(position), e) ? e.work : 0;
}

std::int64_t Search::proofSize(const Position& position, int prover, int koMaster) {
  configure(prover, koMaster);
  std::unordered_set<std::uint64_t> seen;
  const std::int64_t size = proofBelow(position, 0, seen);
  return size < 0 ? 0 : size;
}

std::int64_t Search::proofBelow(const Position& position, int depth,
                                std::unordered_set<std::uint64_t>& seen) {
  // A position met on two lines is one position of the proof.
  if (!seen.insert(keyOf(position)).second) return 0;
  // The ends as the search sees them (life looked for where it looks for it).
  const int winner = winnerAt(position, depth == 0 || position.toMove == problem_.attacker);
  if (winner != 0) return winner == prover_ ? 1 : -1;
  if (depth >= maxDepth) return -1;
  int moves[maxRegionPoints + 1];
  const int count = orderMoves(position, moves);
  const bool proverMoves = position.toMove == prover_;
  std::int64_t size = 1;
  int best = -1;
  std::uint32_t bestWork = 0;
  for (int i = 0; i < count; ++i) {
    Position child = position;
    if (!rules_.play(child, moves[i], koMaster_)) continue;
    // An end of the game is the cheapest entry to replace in the table, so it is looked at
    // again rather than looked up.
    int fixedWinner = endsAtOnce(position, child, moves[i]);
    if (fixedWinner == 0) fixedWinner = winnerAt(child, child.toMove == problem_.attacker);
    if (proverMoves) {
      if (fixedWinner == prover_) return size + 1;  // an end of the game in one move
      Entry e;
      if (fixedWinner == 0 && look(keyOf(child), e) && e.pn == 0 &&
          (best < 0 || e.work < bestWork)) {
        best = moves[i];
        bestWork = e.work;
      }
    } else if (fixedWinner == prover_) {
      size += 1;
    } else {
      Entry e;
      if (fixedWinner != 0 || !look(keyOf(child), e) || e.pn != 0) return -1;
      const std::int64_t below = proofBelow(child, depth + 1, seen);
      if (below < 0) return -1;
      size += below;
    }
  }
  if (proverMoves) {
    if (best < 0) return -1;
    Position child = position;
    rules_.play(child, best, koMaster_);
    const std::int64_t below = proofBelow(child, depth + 1, seen);
    if (below < 0) return -1;
    size += below;
  }
  return size;
}

std::vector<int> Search::winningMoves(const Position& position, int prover, int koMaster) {
  std::vector<int> moves;
  if (position.toMove != prover) {
    for (const int m : legalMoves(position)) {
      Position child = position;
      if (rules_.play(child, m, koMaster)) moves.push_back(m);
    }
    return moves;
  }
  std::vector<std::pair<std::uint32_t, int>> found;
  int candidates[maxRegionPoints + 1];
  const int count = orderMoves(position, candidates);
  for (int i = 0; i < count; ++i) {
    Position child = position;
    if (!rules_.play(child, candidates[i], koMaster)) continue;
    if (candidates[i] == passMove && position.lastPassed) {
      if (problem_.defender == prover) found.emplace_back(0, candidates[i]);
      continue;
    }
    if (prove(child, prover, koMaster) == Outcome::proven)
      found.emplace_back(work(child, prover, koMaster), candidates[i]);
  }
  // A pass last: a move on the board shows more.
  std::stable_sort(found.begin(), found.end(), [](const auto& a, const auto& b) {
    return std::make_pair(a.second == passMove, a.first) <
           std::make_pair(b.second == passMove, b.first);
  });
  for (const auto& f : found) moves.push_back(f.second);
  return moves;
}

}  // namespace solver
