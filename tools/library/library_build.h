// The library's build: each problem of a classical collection imported, its goal found, proved by
// the solver within a node budget and written with its complete tree, its task and a grade; or
// left out with the reason. Everything here is deterministic: the same sources and the same
// solver give the same bytes.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "problems/import/problem_import.h"
#include "solver/solve.h"

namespace library {

// One source problem's fate.
struct Outcome {
  int index = 0;          // the problem's place in its book, 1-based (the SGF game tree)
  bool kept = false;      // proved and written
  std::string category;   // why it was left out, in short, for the counts ("" when kept)
  std::string reason;     // why, in full, for the list
  std::string sgf;        // the game tree, when kept
  std::string disagrees;  // where the solver and the book differ ("" when they agree)
  std::int64_t work = 0;  // nodes of the proof of the problem (judged alone, fresh table)
  int lineLength = 0;     // moves of the tree's first correct line
  double score = 0;       // the grade before rounding: work and depth
  int grade = 0;          // 1 (easiest) to maxGrade
  std::string goal;       // "live" or "kill", when found
};

constexpr int maxGrade = 9;

// The grade's measure: log10 of the proof's nodes plus half the first correct line's moves.
double gradeScore(std::int64_t work, int lineLength);

// The score on the fixed scale 1..maxGrade (fixed, so a grade keeps its meaning as the library
// grows).
int gradeOf(double score);

// The book's name for its file's stem ("gokyo-shumyo" -> "Gokyo Shumyo").
std::string bookTitle(const std::string& stem);

// Judges one imported problem of the book (named for titles) within the budget a search.
Outcome buildProblem(const sgfimport::ImportedProblem& problem, const std::string& title,
                     const solver::Budget& budget);

// An outcome for a problem the importer could not make a record of.
Outcome refused(const sgfimport::Refusal& refusal);

// Spearman's rank correlation of two equally long series (ties take their mean rank); 0 for
// fewer than two values or a constant series.
double rankCorrelation(const std::vector<double>& x, const std::vector<double>& y);

}  // namespace library
