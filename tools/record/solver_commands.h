// The record tool's use of the solver: a problem solved into SGF with a proven tree, an imported
// problem completed, and a tree proved or refuted.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "problems/import/problem_import.h"
#include "solver/solve.h"
#include "tools/record/problem_source.h"

namespace record {

// The goal of a problem: from its task; else the one the book's first correct move serves (both
// are tried); else the one Black can reach. `reason` says which rule decided.
bool chooseGoal(const solver::Setup& setup, const std::string& task, const solver::Line& bookLine,
                const solver::Budget& budget, solver::Goal& goal, std::string& reason,
                std::string& error);

// The problem's setup as the solver takes it.
solver::Setup setupOf(const Problem& problem);

// The text as an SGF value: "]" and "\" escaped.
std::string sgfText(const std::string& text);

// The first line of a tree that ends correct, from the root.
solver::Line firstCorrectLine(const std::vector<ProblemNode>& nodes);

struct Solved {
  solver::Solution solution;
  std::string goalReason;
  Problem tree;  // setup and the proven tree
  std::string sgf;
};

// Solves an imported problem and writes its tree. False, with the reason, when the solver's
// model cannot pose it.
bool solveImported(const sgfimport::ImportedProblem& imported, const solver::Budget& budget,
                   Solved& solved, std::string& error);

// The first moves by verdict, for messages: "correct B2; ko A1; wrong C1 D1".
std::string firstMovesText(const solver::Solution& solution);

// Replaces an imported problem's tree by the solver's complete tree, keeping the book's line
// first, when the solver proves the problem; `note` says what was done or why not.
bool completeImported(sgfimport::ImportedProblem& imported, const solver::Budget& budget,
                      std::string& note);

}  // namespace record
