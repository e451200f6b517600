// A plain exhaustive search of tiny life-and-death positions, written apart from the solver to
// check it: no proof numbers, no unconditional life, no move ordering or pruning, its own board.
// The game is the solver's: a diagram whose last row and last column are the attacker's outer
// wall (never captured), the top and left sides the board's edges; the trainer's capture, suicide
// and ko rules; the attacker wins when the defender has no stones left, the defender when two
// passes end the game.
#pragma once

#include <string>
#include <vector>

namespace oracle {

enum class Result { correct, ko, wrong, illegal };

struct Game {
  int width = 0, height = 0;
  std::string cells;  // row by row from the top: '.', 'X' (Black), 'O' (White)
  char defender = 'X';
};

// Black's result from the game's start (Black to play), and after a first move of Black's (index
// row * width + column, 0-based; width * height for a pass); illegal for a move the rules refuse.
Result judge(const Game& game);
Result judgeAfter(const Game& game, int move);

}  // namespace oracle
