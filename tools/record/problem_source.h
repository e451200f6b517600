// Problems as the record tool handles them (the importer makes them from SGF): the writer's
// description, and SGF text again.
#pragma once

#include <string>
#include <vector>

#include "problems/import/problem_import.h"
#include "problems/record_writer.h"

namespace record {

// Where a tree node came from, to name it in messages.
struct NodeSource {
  int line = 0;      // the SGF line of its ";"
  std::string move;  // as written there, e.g. "W[ba]"
};

struct Problem {
  int width = 3;
  int height = 3;
  std::vector<BoardPoint> black;
  std::vector<BoardPoint> white;
  std::vector<ProblemNode> nodes;   // pre-order, root left out
  std::vector<NodeSource> sources;  // per node, when the problem came from SGF
  // Points of the book's lines the import left out: the solver's area still takes them in.
  std::vector<BoardPoint> otherPoints;
};

// The record tool's copy of an imported problem.
Problem fromImported(const sgfimport::ImportedProblem& imported);

// The writer's view of the problem; valid while the problem lives and is not changed.
ProblemDescription describe(const Problem& problem);

// The problem as SGF text: setup, the tree with "C[Correct]" on correct leaves, the region as VW.
std::string toSgf(const Problem& problem);

// A point as the tool shows it: column letter and row number ("C1"), or "pass".
std::string pointName(int column, int row);

}  // namespace record
