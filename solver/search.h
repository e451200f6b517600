// Depth-first proof-number search over a Problem's positions, with a transposition table. A
// search proves one side's win under a ko rule: the other side may be given every ko (it may
// retake at once, as if it always had a threat). Proofs are exact; a position met again on the
// path counts as a loss for the side being proved, so a proof never leans on a cycle, and a
// result that needs a ko to be won comes out as ko.
#pragma once

#include <cstddef>
#include <cstdint>
#include <ctime>
#include <functional>
#include <memory>
#include <unordered_set>
#include <vector>

#include "solver/position.h"

namespace solver {

// What Black gets from a position with correct play on both sides.
enum class Verdict {
  correct,  // Black reaches the goal whatever White does, White winning every ko
  ko,       // Black reaches it only when it wins a ko (or a cycle of them)
  wrong,    // White stops it even when Black wins every ko
  unknown,  // the search ran out of its budget
};
const char* verdictName(Verdict verdict);

// Who reached the goal where the game ends: the defender's stones all captured, the defender
// unconditionally alive, or two passes in a row (the defender keeps stones: life or seki).
enum class Outcome { proven, disproven, unknown };

// The deepest line a search follows.
constexpr int maxSearchDepth = 160;

class Search {
 public:
  // A table of 2^tableBits entries (32 bytes each), taken here once.
  Search(const Problem& problem, int tableBits = 20);

  // The most nodes (and seconds of processor time, 0 for no limit) one call of prove() may spend.
  void setBudget(std::int64_t nodes, double seconds = 0);
  // Called with nodes() after every `every` nodes, for a long search's progress.
  void setProgress(std::function<void(std::int64_t)> progress, std::int64_t every = 1 << 20);
  std::int64_t budgetNodes() const { return budgetNodes_; }
  double budgetSeconds() const { return budgetSeconds_; }

  // A line of moves from the position the next searches start at (the book's, say): where the
  // search is on it, its move there is followed first, until its number is eight times its
  // best sibling's. Only the order changes; a proof is as exact. Empty for none.
  void setHint(std::vector<int> line) { hint_ = std::move(line); }

  // Black's result from the position.
  Verdict judge(const Position& position);
  // Whether `prover` reaches its goal from the position when `koMaster` (0 for none) wins kos.
  Outcome prove(const Position& position, int prover, int koMaster);

  // The prover's moves from a proven position with the prover to move, the cheapest proof
  // first; the opponent's legal moves (pass last) where the opponent is to move.
  std::vector<int> winningMoves(const Position& position, int prover, int koMaster);
  // Legal moves of the side to move, in the search's order, pass last.
  std::vector<int> legalMoves(const Position& position);
  // The work the table holds for a position (0 when unknown): a rough size of its proof.
  std::uint32_t work(const Position& position, int prover, int koMaster);

  // The positions of a proof of the prover's win read back from the table: at the prover's
  // turns its cheapest proven move, at the opponent's every legal move. 0 when the table does
  // not hold a whole proof (the position is not proven, or entries were replaced). How small a
  // proof is beside the nodes it took to find shows how much of a search was spent elsewhere.
  std::int64_t proofSize(const Position& position, int prover, int koMaster);

  // Whether the game is over at the position, and if so who reached the goal: the winner's
  // colour, or 0 when it goes on. Life is looked for only with `lookForLife`, death only with
  // `lookForDeath`.
  int winnerAt(const Position& position, bool lookForLife = true, bool lookForDeath = true);

  std::int64_t nodes() const { return totalNodes_; }
  const Problem& problem() const { return problem_; }
  Rules& rules() { return rules_; }

 private:
  // Two entries of the table, their keys first: one 64-byte cache line, from a 64-byte
  // boundary. An empty entry's key is 0.
  struct alignas(64) Bucket {
    std::uint64_t key[2];
    std::uint32_t pn[2], dn[2];
    std::uint32_t work[2];
    // Bit 0: a disproof that holds only on the path it was found on (see mid). Bit 1: a solution
    // that met no ko and no repetition on the way, and so holds whichever side wins kos. Bits 8
    // up: for a disproof bound to its path, how many positions at the path's end it leans on.
    std::uint32_t flags[2];
    // For a disproof bound to its path, the hash of those positions in their order (pathHash).
    std::uint64_t pathTail[2];
  };
  // What the table holds for a key.
  struct Entry {
    std::uint32_t pn, dn, work;
    bool onPath, koFree;
    int tailLength = 0;
    std::uint64_t tail = 0;
  };
  // A node's children on the way down: made once, re-read from the table on every pass.
  struct Frame {
    int moves[maxRegionPoints + 1];
    std::uint64_t keys[maxRegionPoints + 1];
    std::uint32_t pn[maxRegionPoints + 1];
    std::uint32_t dn[maxRegionPoints + 1];
    bool fixed[maxRegionPoints + 1];
    int lean[maxRegionPoints + 1];
    bool koFree[maxRegionPoints + 1];
    int room[maxRegionPoints + 1];                  // the child's room for eyes (see mid)
    Rules::AttackerSets sets[maxRegionPoints + 1];  // the child's, from the node's (small regions)
    int count;
    Position child;  // each child in turn; a position of the problem from the start
  };

  // Gives back the table's memory, as it was taken.
  struct TableRelease {
    std::size_t bytes;
    void operator()(Bucket* table) const;
  };

  std::uint64_t keyOf(const Position& position) const;
  // Whether the table holds the key, and if so what.
  bool find(std::uint64_t key, Entry& entry) const;
  // What the table holds for a key as this search reads it: its own entry where that is
  // solved, else a solution of the search with the sides swapped that holds here too (see
  // opponentsWins_), else its own open entry.
  bool look(std::uint64_t key, Entry& entry) const;
  // Sets the prover, the ko master and the keys that go with them.
  void configure(int prover, int koMaster);
  // Asks for the key's bucket to be brought into the cache ahead of its look-up.
  void prefetch(std::uint64_t key) const;
  void store(std::uint64_t key, std::uint32_t pn, std::uint32_t dn, std::uint32_t work,
             bool onPath = false, bool koFree = false, int tailLength = 0, std::uint64_t tail = 0);
  // The hash of the path's positions from `from` to its end, in their order: a disproof bound to
  // its path holds again where the same positions end the path, as its cycles come back to them.
  std::uint64_t pathHash(int from) const;
  // The side to move's empty region points, the likeliest first, then the pass.
  int orderMoves(const Position& position, int* moves);
  // Who a move ends the game for at once, before its position is looked at: the defender after
  // a second pass or the attacker's pass, the attacker when no defender stone is left; 0 if not.
  int endsAtOnce(const Position& parent, const Position& child, int move) const;
  // The empty region points beside the defender's stones: its room to make eyes.
  int defenderRoom(const Position& position) const;
  // Whether the cell is empty and beside a defender stone.
  bool besideDefender(const Position& position, int cell) const;
  // Whether a move fills a one-point eye of the side to move (its stones and the edge around).
  bool fillsOwnEye(const Position& position, int cell) const;
  // A result that leans on no position of the path above it.
  static constexpr int clean = 1 << 20;
  struct Numbers {
    std::uint32_t pn, dn, work;
    int lean = clean;     // a disproof's shallowest depth of the path it holds for only (see mid)
    bool koFree = false;  // a solution that met no ko and no repetition (see Bucket)
  };
  // One df-pn step: searches below the position until its numbers reach a threshold.
  // `room` is the position's defenderRoom (not needed on a small region), or -1 to count it
  // here; `sets` its attacker's sets (Rules::attackerSets), or null to make them here.
  Numbers mid(const Position& position, int depth, std::uint32_t thresholdPn,
              std::uint32_t thresholdDn, int room = -1, const Rules::AttackerSets* sets = nullptr);
  bool outOfBudget();
  // Counts a node searched, and tells the progress when its time has come.
  void countNode() {
    ++callNodes_;
    if (++totalNodes_ % progressEvery_ == 0 && progress_) progress_(totalNodes_);
  }
  // How the table or the game's end settles a child of a node for `winner`, as mid reads it: 2
  // an end won by the winner, 1 a solution for it in the table, -1 settled against it (or a
  // cycle), 0 open. `work` is the table's work for a solution, `koFree` whether it holds under
  // either ko rule.
  int settled(const Position& parent, const Position& child, int move, int winner,
              std::uint32_t& work, bool& koFree);
  // After a child of the node at `depth` is settled for `winner`, where every child must be
  // settled so: tries to settle each open sibling by copying the settled child's solution
  // (Kawano's simulation). Updates the frame's numbers of those it settles.
  void simulateSiblings(const Position& position, int depth, int solvedChild, int winner,
                        std::uint32_t budget);
  // Whether `y` is won for `winner` the way `x` is in the table: the winner's moves copied from
  // x's solution, each of the loser's moves at y answered as the same move at x is. Stores the
  // positions it settles; false as soon as a line does not carry over, or `budget` runs out.
  // y differs from x by the loser's move `b` where x has `a`: a move on one of the two points is
  // copied onto the other, so that the two lines stay the same position once both are played.
  // `koFree`: whether the copy holds under either ko rule.
  bool simulate(const Position& x, const Position& y, int a, int b, int depth, int winner,
                std::int64_t& budget, bool& koFree);
  // proofSize below the position at the depth; -1 where the table's proof is broken off.
  std::int64_t proofBelow(const Position& position, int depth,
                          std::unordered_set<std::uint64_t>& seen);

  const Problem& problem_;
  Rules rules_;
  std::unique_ptr<Bucket[], TableRelease> table_;
  std::uint64_t bucketMask_;  // a key's bucket is its bits from the second up
  std::vector<Frame> frames_;
  std::vector<std::uint64_t> path_;
  // How many positions of the path have each value of a hash's low bits: most children's are
  // not there at all, and need no look along the path.
  static constexpr std::uint64_t pathFilterMask = 255;
  std::uint8_t onPath_[pathFilterMask + 1] = {};
  int prover_ = blackCell;
  int koMaster_ = 0;
  std::uint64_t configKey_ = 0;
  // The prover's opponent's wins when the prover wins every ko are the prover's losses under
  // any ko rule; the table holds such wins once that search has run. So are that search's
  // losses for the opponent where no ko was met on the way: they are the prover's wins. A key
  // of this search's and this mask give that search's key for the same position; 0 before that
  // search has run.
  std::uint64_t opponentsWins_ = 0;
  // The (prover, ko master) pairs searched so far, as bits.
  unsigned searched_ = 0;
  std::vector<int> hint_;
  bool hinted_[maxSearchDepth + 1] = {};  // whether the path to each depth is the hint's
  std::int64_t budgetNodes_ = 20'000'000;
  double budgetSeconds_ = 0;
  std::int64_t callNodes_ = 0;
  std::int64_t totalNodes_ = 0;
  std::function<void(std::int64_t)> progress_;
  std::int64_t progressEvery_ = 1 << 20;
  std::clock_t started_ = 0;  // processor time: a busy machine does not shrink a budget
  bool aborted_ = false;
};

}  // namespace solver
