// The solver's board: an enclosed life-and-death problem in fixed arrays, played by the trainer's
// rules (captures, no suicide, the trainer's simple ko, passes). A position is a small value:
// copying it is how a move is made and taken back, so nothing here allocates.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "board/go_board.h"

namespace solver {

// Board cells, 1-based columns and rows with a ring around: index = row * stride + column.
constexpr int stride = 21;
constexpr int cellCount = stride * stride;
// The most points a region may have: far beyond what an exact search finishes in time.
constexpr int maxRegionPoints = 96;
constexpr int passMove = 0;  // the cell index 0 is in the ring, never a point

enum Cell : std::int8_t {
  emptyCell = 0,
  blackCell = 1,
  whiteCell = 2,
  edgeCell = 3,  // off the board
  openCell = 4,  // outside the region: never played; the attacker's ground, a liberty for it only
};

// The other colour of blackCell or whiteCell.
inline int opponent(int colour) {
  return 3 - colour;
}
inline int cellOf(int column, int row) {
  return row * stride + column;
}
inline int columnOf(int cell) {
  return cell % stride;
}
inline int rowOf(int cell) {
  return cell / stride;
}

// What a game state is made of; the problem's fixed parts (the region, the walls) are in Problem.
struct Position {
  std::int8_t cells[cellCount];
  std::uint64_t stoneHash = 0;  // the stones and the side to move
  int toMove = blackCell;
  int lastMove = -1;         // the last move's cell, passMove for a pass, -1 for none
  bool lastTookOne = false;  // the last move captured exactly one stone
  bool lastPassed = false;
  int koCell = -1;            // where a recapture may be banned, for the hash; -1 for none
  int stones[3] = {0, 0, 0};  // stones of each colour inside the region

  // The hash of the whole game state: stones, side to move, ko and a pending pass.
  std::uint64_t stateHash() const;
};

// How a problem's setup became a region: its notes say what the model changed or assumed.
struct Problem {
  int width = 0, height = 0;
  int attacker = whiteCell, defender = blackCell;
  bool inRegion[cellCount] = {};
  bool wall[cellCount] = {};  // attacker stones taken as safe
  int regionCells[maxRegionPoints] = {};
  int regionSize = 0;
  Position start;
  std::vector<std::string> notes;
};

// Builds the region for the defender's colour inside the corner the stones and the points of
// `play` (the book's moves) span: the defender's stones, and every empty point and attacker
// chain they reach without crossing an attacker chain that keeps a liberty outside (a wall).
// False, with the reason, when the defender has no stones or the region is too large.
bool makeProblem(int width, int height, const std::vector<BoardPoint>& black,
                 const std::vector<BoardPoint>& white, const std::vector<BoardPoint>& play,
                 int defender, Problem& problem, std::string& error);

// Scratch space for the rules' chain walks, reused across moves, and what the problem's fixed
// parts (the region, the walls, the outside) make of each cell, read once at construction.
class Rules {
 public:
  // With `byWalks`, the static tests walk the chains whatever the region's size: the sets of
  // bits they use on regions of up to 64 points are checked against them.
  explicit Rules(const Problem& problem, bool byWalks = false);

  // Plays a move (a region cell or passMove) for the side to move. False, with `position`
  // unchanged in meaning but possibly written, when illegal: outside the region, occupied,
  // suicide, or the recapture of a ko by a side other than koMaster (0 for none).
  bool play(Position& position, int move, int koMaster);
  // Makes `position` again what it was before the last play() on it (legal or refused), given
  // that earlier position: a few cells and fields written instead of the whole copied.
  void takeBack(Position& position, const Position& before) const;
  // Makes `to`, which already holds a position of this problem, the position `from`: the cells
  // no stone ever reaches are the same in both and are left as they are.
  void assign(Position& to, const Position& from) const;
  // Whether the chain at the cell has a liberty (a wall chain always has).
  bool hasLiberty(const Position& position, int cell);
  // Number of liberties of the chain at the cell, counting at most `cap`.
  int liberties(const Position& position, int cell, int cap);
  // Whether some chain of `colour` is alive even if its opponent moves forever (Benson).
  bool unconditionallyAlive(const Position& position, int colour);
  // Whether the defender loses whatever it does: of the region points not held by the attacker's
  // safe stones (walls and the chains joined to them or to the outside) the ones that touch
  // neither such a stone nor the outside, the only possible eyes, hold one eye at most (one
  // point, two side by side, or a three whose middle the attacker holds or takes at once).
  bool defenderCannotLive(const Position& position);

  const Problem& problem() const { return problem_; }

  // For judging children as they are made, on regions of at most 64 points: the attacker's
  // points and the points beside them, as bits; the same once the attacker has played on a cell
  // (whatever it captured: the region's points are the same); and whether the test of death can
  // find the defender dead with them, which needs at most three region points that touch no
  // attacker stone, no wall and not the outside. Most positions fail that at once.
  struct AttackerSets {
    std::uint64_t points = 0, beside = 0;
  };
  bool smallRegion() const { return small_; }
  AttackerSets attackerSets(const Position& position) const;
  AttackerSets withAttackerOn(const AttackerSets& sets, int cell) const;
  bool deathPossible(const AttackerSets& sets) const;
  // The region points where the defender can still make eyes: those no attacker stone holds or
  // touches, nor a wall or the outside. Its stones there count too: they are its room as well.
  int eyeRoom(const AttackerSets& sets) const;

 private:
  int removeChain(Position& position, int cell);
  void nextMark();
  // Whether the stone on the cell has a liberty of its own, or is a wall's: most chains found
  // with a liberty are found so, without a walk.
  bool libertyBeside(const Position& position, int cell, int colour) const;
  // The region points of a region of at most 64, as bits in the order of regionCells: the
  // points next to the set's, and the set's points joined to `seed`'s through the set.
  std::uint64_t around(std::uint64_t set) const;
  std::uint64_t flood(std::uint64_t seed, std::uint64_t set) const;
  // The region points of a small region holding `colour` (bits as above).
  std::uint64_t pointsOf(const Position& position, int colour) const;
  // The two static tests on a small region, in bits: the same answers as the walks, for less.
  bool defenderCannotLiveSmall(const Position& position) const;
  bool defenderAliveSmall(const Position& position) const;

  const Problem& problem_;
  std::uint32_t mark_[cellCount] = {};
  std::uint32_t generation_ = 0;
  int stack_[cellCount] = {};
  // The last play(): the cell it put a stone on (-1 for none) and the stones it took off.
  int placed_ = -1;
  int removed_[maxRegionPoints] = {};
  int removedCount_ = 0;
  // Cells beside a wall or the outside; neither ever changes during a search.
  bool besideSafety_[cellCount] = {};
  // Cells from here on never hold a stone nor touch one: per-position scratch stops here.
  int usedCells_ = cellCount;
  // A region of at most 64 points: its neighbours and the points beside a wall or the outside
  // as bits; for it the static tests work on sets of points at once.
  bool small_ = false;
  std::uint64_t neighbours_[64] = {};
  std::int8_t bitOf_[cellCount] = {};  // a cell's point in those bits, -1 outside the region
  std::uint64_t besideSafetyBits_ = 0;
};

// The Zobrist key of a stone of a colour on a cell.
std::uint64_t stoneKey(int colour, int cell);

// A point in the tool's notation ("C3", or "pass").
std::string cellName(int cell);

}  // namespace solver
