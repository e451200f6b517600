/*
 * Connects the record tool's problems to the solver. setupOf turns a problem into the solver's
 * setup, firstCorrectLine takes the book's correct line, and chooseGoal settles whether Black
 * lives or kills. solveImported runs the solver and writes the proven tree as SGF with a comment
 * summing up the result. completeImported builds on solveImported and replaces an imported
 * problem's nodes only when the verdict is correct. Failures come back as false with a message in
 * error or note.
 */
#include "tools/record/solver_commands.h"

#include <algorithm>

namespace record {

namespace {

// Orders verdicts from best for Black to worst, so chooseGoal can keep the goal whose probe came
// out best.
int rank(solver::Verdict v) {
  switch (v) {
    case solver::Verdict::correct:
      return 3;
    case solver::Verdict::ko:
      return 2;
    case solver::Verdict::unknown:
      return 1;
    case solver::Verdict::wrong:
      return 0;
  }
  return 0;
}

}  // namespace

// Inside an SGF value only "]" and "\" need escaping: "a]b" becomes "a\]b".
std::string sgfText(const std::string& text) {
  std::string out;
  for (const char c : text) {
    if (c == ']' || c == '\\') out += '\\';
    out += c;
  }
  return out;
}

// Puts every non-pass node's point into setup.play, then otherPoints. A point used by several
// nodes is added once for each of them.
solver::Setup setupOf(const Problem& problem) {
  solver::Setup setup{problem.width, problem.height, problem.black, problem.white, {}};
  for (const ProblemNode& n : problem.nodes)
    if (!GoBoard::isPass(n.column, n.row)) setup.play.push_back(BoardPoint{n.column, n.row});
  setup.play.insert(setup.play.end(), problem.otherPoints.begin(), problem.otherPoints.end());
  return setup;
}

// Walks the nodes in stored order by depth; path holds the points from depth 1 down to the current
// node. A depth below 1 counts as 1, and a node more than one level below the path is skipped. A
// node is a leaf when the next node is not deeper. Example: depths 1, 2, 2 with success only on
// the third give path [p0,p1], then resize to [p0], push p2, and return [p0,p2].
solver::Line firstCorrectLine(const std::vector<ProblemNode>& nodes) {
  std::vector<BoardPoint> path;
  for (std::size_t i = 0; i < nodes.size(); ++i) {
    const int depth = std::max(1, nodes[i].depth);
    if (static_cast<std::size_t>(depth) > path.size() + 1) continue;
    path.resize(static_cast<std::size_t>(depth) - 1);
    path.push_back(BoardPoint{nodes[i].column, nodes[i].row});
    const bool leaf = i + 1 == nodes.size() || nodes[i + 1].depth <= nodes[i].depth;
    if (leaf && nodes[i].success != 0) return path;
  }
  return {};
}

bool chooseGoal(const solver::Setup& setup, const std::string& task, const solver::Line& bookLine,
                const solver::Budget& budget, solver::Goal& goal, std::string& reason,
                std::string& error) {
  // A goal stated by the task is used without any search.
  if (const std::optional<solver::Goal> stated = solver::goalOfTask(task)) {
    goal = *stated;
    reason = "the task \"" + task + "\"";
    return true;
  }
  // Only the book's first move is probed. Without a book line the probe is empty, and the position
  // itself is judged.
  const solver::Line probe = bookLine.empty() ? solver::Line{} : solver::Line{bookLine[0]};
  int bestRank = -1;
  std::string reasons;
  // Live is tried before kill. A goal whose judgeLine leaves a reason cannot be posed and is only
  // reported. Because the test is strictly greater, a tie keeps live: ko for live beats ko for
  // kill.
  for (const solver::Goal g : {solver::Goal::live, solver::Goal::kill}) {
    std::string why;
    const solver::Verdict v = solver::judgeLine(setup, g, probe, budget, why);
    if (!why.empty()) {
      reasons += std::string(reasons.empty() ? "" : "; ") + solver::goalName(g) + ": " + why;
      continue;
    }
    if (rank(v) > bestRank) {
      bestRank = rank(v);
      goal = g;
      if (probe.empty())
        reason = std::string("no task; Black to ") + solver::goalName(g) + " is " +
                 solver::verdictName(v);
      else
        reason = "no task; the book's first move " + solver::lineText(probe) + " is " +
                 solver::verdictName(v) + " for Black to " + solver::goalName(g);
    }
  }
  // Neither goal could be posed: the reasons, joined as "live: ...; kill: ...", become the error.
  if (bestRank < 0) {
    error = reasons;
    return false;
  }
  return true;
}

std::string firstMovesText(const solver::Solution& solution) {
  std::string text;
  for (const solver::Verdict v : {solver::Verdict::correct, solver::Verdict::ko,
                                  solver::Verdict::unknown, solver::Verdict::wrong}) {
    std::string moves;
    for (const solver::FirstMove& m : solution.firstMoves)
      if (m.verdict == v) moves += " " + pointName(m.point.column, m.point.row);
    if (moves.empty()) continue;
    text += std::string(text.empty() ? "" : "; ") + solver::verdictName(v) + moves;
  }
  return text;
}

// The book's line is passed as preferred. The result keeps the book's setup but replaces its nodes
// with the solver's tree and drops its sources.
bool solveImported(const sgfimport::ImportedProblem& imported, const solver::Budget& budget,
                   Solved& solved, std::string& error) {
  const Problem book = fromImported(imported);
  const solver::Setup setup = setupOf(book);
  const solver::Line bookLine = firstCorrectLine(book.nodes);
  solver::Goal goal;
  if (!chooseGoal(setup, imported.task, bookLine, budget, goal, solved.goalReason, error))
    return false;
  solver::SolveOptions options;
  options.budget = budget;
  options.preferred = bookLine;
  if (!solver::solve(setup, goal, options, solved.solution, error)) return false;
  solved.tree = book;
  solved.tree.nodes = solved.solution.tree;
  solved.tree.sources.clear();
  const solver::Solution& s = solved.solution;
  std::string comment = std::string("Black to ") + solver::goalName(goal) + ": " +
                        solver::verdictName(s.verdict) + " (goal: " + solved.goalReason +
                        "). First moves: " + firstMovesText(s) + ".";
  if (goal == solver::Goal::live) comment += " Seki counts as life.";
  if (s.verdict == solver::Verdict::ko) comment += " The best Black gets is a ko.";
  for (const std::string& note : s.notes) comment += " " + note + ".";
  std::string sgf = toSgf(solved.tree);
  // The comment goes right after the first "PL[B]" in toSgf's text; without that text no comment
  // is added.
  const std::size_t at = sgf.find("PL[B]");
  if (at != std::string::npos) sgf.insert(at + 5, "C[" + sgfText(comment) + "]");
  solved.sgf = sgf;
  return true;
}

// Only a correct verdict replaces imported.nodes. A failed solve, or a ko, unknown or wrong
// verdict, leaves imported as it was and says why in note. Each new node takes imported.at as its
// place.
bool completeImported(sgfimport::ImportedProblem& imported, const solver::Budget& budget,
                      std::string& note) {
  Solved solved;
  std::string error;
  if (!solveImported(imported, budget, solved, error)) {
    note = "not completed: " + error;
    return false;
  }
  if (solved.solution.verdict != solver::Verdict::correct) {
    note = std::string("not completed: the solver finds it ") +
           solver::verdictName(solved.solution.verdict) + " for Black to " +
           solver::goalName(solved.solution.goal);
    return false;
  }
  std::vector<sgfimport::ImportedNode> nodes;
  for (const ProblemNode& n : solved.solution.tree) {
    sgfimport::ImportedNode node;
    node.node = n;
    node.at = imported.at;
    nodes.push_back(node);
  }
  imported.nodes = std::move(nodes);
  note = "completed by the solver (Black to " +
         std::string(solver::goalName(solved.solution.goal)) + ", " +
         std::to_string(solved.solution.tree.size()) + " nodes" +
         (solved.solution.everyDefence ? ", every defence answered" : "") + ")";
  return true;
}

}  // namespace record
