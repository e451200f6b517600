#include "tools/library/library_build.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "tools/record/problem_source.h"
#include "tools/record/record_check.h"
#include "tools/record/solver_commands.h"

namespace library {

namespace {

// Writing one problem's tree may search this many times a search's budget: a tree on a large
// area, where each of its nodes proves every move there, took over ten minutes on one problem.
constexpr std::int64_t treeBudgets = 250;
// At most this many first moves left unjudged are judged again, with this many times the budget.
constexpr int retriedMoves = 8;
constexpr std::int64_t retriedBudgets = 8;

Outcome leftOut(int index, const std::string& category, const std::string& reason) {
  Outcome out;
  out.index = index;
  out.category = category;
  out.reason = reason;
  return out;
}

std::string moveName(const BoardPoint& p) {
  return record::pointName(p.column, p.row);
}

// A centre position: nothing of it (stones and the book's moves) on the three lines next to the
// top or the left edge, where the importer turned its nearest edges. The solver's closed area
// would be a guess there: the defender could run out.
bool centrePosition(const solver::Setup& setup) {
  auto nearEdge = [](const BoardPoint& p) { return p.column <= 3 || p.row <= 3; };
  for (const auto* points : {&setup.black, &setup.white, &setup.play})
    for (const BoardPoint& p : *points)
      if (!GoBoard::isPass(p.column, p.row) && nearEdge(p)) return false;
  return true;
}

// The short kind of a reason the solver's model gives for not posing a problem.
std::string notPosedCategory(const std::string& error) {
  if (error.rfind("no ", 0) == 0) return "not life and death: no stones to live or to kill";
  if (error.rfind("the region has more", 0) == 0) return "too large an area for the solver";
  return "not posed by the solver";
}

bool sameNodes(const std::vector<ProblemNode>& a, const std::vector<sgfimport::ImportedNode>& b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    const ProblemNode& n = b[i].node;
    if (a[i].depth != n.depth || a[i].column != n.column || a[i].row != n.row ||
        (a[i].success != 0) != (n.success != 0))
      return false;
  }
  return true;
}

int unjudgedMoves(const solver::Solution& solution) {
  int count = 0;
  for (const solver::FirstMove& m : solution.firstMoves)
    count += m.verdict == solver::Verdict::unknown ? 1 : 0;
  return count;
}

}  // namespace

double gradeScore(std::int64_t work, int lineLength) {
  return std::log10(static_cast<double>(std::max<std::int64_t>(work, 1))) + lineLength / 2.0;
}

int gradeOf(double score) {
  // A two-move answer found in a hundred nodes scores about 3; a ten-move one needing a
  // million nodes about 11.
  return std::clamp(static_cast<int>(std::floor(score)) - 2, 1, maxGrade);
}

std::string bookTitle(const std::string& stem) {
  std::string title;
  bool start = true;
  for (const char c : stem) {
    if (c == '-' || c == '_') {
      title += ' ';
      start = true;
      continue;
    }
    title += start && c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
    start = false;
  }
  return title;
}

Outcome refused(const sgfimport::Refusal& refusal) {
  const std::string& m = refusal.message;
  std::string category = "not representable: " + m;
  if (m.find("holds no moves") != std::string::npos)
    category = "not a problem: no moves";
  else if (m.find("the reply") != std::string::npos)
    category = "not representable: a reply of the opponent that no line answers";
  else if (m.find("no line ends correct") != std::string::npos)
    category = "beyond the record's limits: no correct line within 77 moves";
  return leftOut(
      refusal.index, category,
      std::to_string(refusal.at.line) + ":" + std::to_string(refusal.at.column) + ": " + m);
}

Outcome buildProblem(const sgfimport::ImportedProblem& p, const std::string& title,
                     const solver::Budget& budget) {
  const int index = p.index;
  std::vector<ProblemNode> storage;
  char text[recordTextCapacity];
  RecordFault fault{};
  if (!writeProblemRecord(p.description(storage), text, sizeof text, fault))
    return leftOut(index, "beyond the record's limits", fault.message);
  const record::Problem book = record::fromImported(p);
  const solver::Setup setup = record::setupOf(book);
  const solver::Line bookLine = record::firstCorrectLine(book.nodes);
  if (bookLine.empty() || GoBoard::isPass(bookLine[0].column, bookLine[0].row))
    return leftOut(index, "not a problem: no first move", "the book's correct line has no move");
  const BoardPoint bookFirst = bookLine[0];
  if (centrePosition(setup))
    return leftOut(index, "a centre position",
                   "no stone on the three lines next to an edge: the solver's closed area "
                   "would not hold");

  // The goal: the task's, else each in turn, judged alone on a fresh table.
  const std::optional<solver::Goal> stated = solver::goalOfTask(p.task);
  std::vector<solver::Goal> goals;
  if (stated)
    goals.push_back(*stated);
  else
    goals = {solver::Goal::live, solver::Goal::kill};
  solver::SolveOptions quick;
  quick.budget = budget;
  quick.judgeFirstMoves = false;
  quick.writeTree = false;
  quick.preferred = bookLine;
  struct Tried {
    solver::Goal goal;
    solver::Solution solution;
    std::string error;
  };
  std::vector<Tried> tried;
  for (const solver::Goal g : goals) {
    Tried t{g, {}, {}};
    if (!solver::solve(setup, g, quick, t.solution, t.error))
      t.solution.verdict = solver::Verdict::unknown;
    tried.push_back(std::move(t));
  }
  auto any = [&](solver::Verdict v) {
    for (const Tried& t : tried)
      if (t.error.empty() && t.solution.verdict == v) return true;
    return false;
  };
  auto verdicts = [&] {
    std::string s;
    for (const Tried& t : tried) {
      s += std::string(s.empty() ? "" : ", ") + "Black to " + solver::goalName(t.goal) + ": ";
      s += t.error.empty() ? std::string(solver::verdictName(t.solution.verdict)) : t.error;
      if (t.error.empty())
        s += " (region " + std::to_string(t.solution.regionSize) + " points, " +
             std::to_string(t.solution.emptyPoints) + " empty)";
    }
    return s;
  };
  if (!any(solver::Verdict::correct)) {
    bool posed = false;
    for (const Tried& t : tried) posed = posed || t.error.empty();
    if (!posed) return leftOut(index, notPosedCategory(tried[0].error), verdicts());
    if (any(solver::Verdict::unknown))
      return leftOut(index, "the solver's budget ran out",
                     verdicts() + "; " + std::to_string(budget.nodes) + " nodes a search");
    if (any(solver::Verdict::ko))
      return leftOut(index, "a ko whose status depends on threats", verdicts());
    // The book plays where the solver does not read: its win lies beyond the area (a capture
    // of a chain the model takes as a safe wall, say), and the solver's proof says nothing of it.
    if (stated && !tried[0].solution.preferredInRegion)
      return leftOut(index, "the book's move lies outside the solver's area",
                     verdicts() + "; the book's first move " + moveName(bookFirst) +
                         " is not in the area the solver reads");
    if (stated) {
      Outcome out = leftOut(index, "the solver disagrees with the book", verdicts());
      out.disagrees = "the solver proves that Black cannot " +
                      std::string(solver::goalName(*stated)) + " (the book plays " +
                      moveName(bookFirst) + ")";
      return out;
    }
    return leftOut(index, "not life and death: the book's move neither lives nor kills",
                   verdicts());
  }

  // The full solve, for each goal Black reaches: the book's first move decides between two.
  solver::SolveOptions full;
  full.budget = budget;
  full.preferred = bookLine;
  full.treeNodes = treeBudgets * budget.nodes;
  Outcome kept;
  bool found = false;
  std::string lastReason, lastCategory;
  for (const Tried& t : tried) {
    if (!t.error.empty() || t.solution.verdict != solver::Verdict::correct) continue;
    // The first moves judged before the tree is written: writing it is the costly part, and
    // wasted where the book's move rules the problem out.
    solver::SolveOptions judging = full;
    judging.writeTree = false;
    solver::Solution solution;
    std::string error;
    bool posed = solver::solve(setup, t.goal, judging, solution, error);
    // A few first moves the budget left unjudged are judged again, once, with a larger one: the
    // problem is proved, and they are all that keeps it out. The larger budget then holds for
    // its tree and its check too.
    if (const int unknown = unjudgedMoves(solution);
        posed && unknown > 0 && unknown <= retriedMoves) {
      judging.budget.nodes *= retriedBudgets;
      posed = solver::solve(setup, t.goal, judging, solution, error);
    }
    solver::SolveOptions writing = full;
    writing.budget = judging.budget;
    if (!posed) {
      lastCategory = notPosedCategory(error);
      lastReason = error;
      continue;
    }
    const std::string goalText = std::string("Black to ") + solver::goalName(t.goal);
    const std::string moves = record::firstMovesText(solution);
    // Where even a pass reaches the goal, every move does: the solver's area holds nothing of
    // what the book asks (its problem lies outside it), and the trainer would pose no problem.
    bool passWins = false;
    for (const solver::FirstMove& m : solution.firstMoves)
      passWins = passWins || (GoBoard::isPass(m.point.column, m.point.row) &&
                              m.verdict == solver::Verdict::correct);
    if (passWins) {
      lastCategory = "not a problem: the goal holds without a move";
      lastReason = goalText + " holds even after a pass (" + moves + ")";
      continue;
    }
    solver::Verdict bookVerdict = solver::Verdict::unknown;
    bool inRegion = false;
    for (const solver::FirstMove& m : solution.firstMoves)
      if (m.point.column == bookFirst.column && m.point.row == bookFirst.row) {
        inRegion = true;
        bookVerdict = m.verdict;
      }
    // A first move the budget left unjudged may be a correct one, which the tree would then
    // call a failure.
    std::string unjudged;
    for (const solver::FirstMove& m : solution.firstMoves)
      if (m.verdict == solver::Verdict::unknown) unjudged += " " + moveName(m.point);
    if (!unjudged.empty()) {
      lastCategory = "the solver's budget ran out";
      lastReason = goalText + ": first moves left unjudged:" + unjudged + " (" + moves + ")";
      continue;
    }
    if (!inRegion) {
      lastCategory = "the book's move lies outside the solver's area";
      lastReason = goalText + ": the book's first move " + moveName(bookFirst) +
                   " is not in the area the solver reads (" + moves + ")";
      continue;
    }
    std::string disagrees;
    if (bookVerdict == solver::Verdict::ko || bookVerdict == solver::Verdict::unknown) {
      lastCategory = bookVerdict == solver::Verdict::ko ? "a ko whose status depends on threats"
                                                        : "the solver's budget ran out";
      lastReason = goalText + ": the book's first move " + moveName(bookFirst) + " is " +
                   solver::verdictName(bookVerdict) + " (" + moves + ")";
      continue;
    }
    if (bookVerdict == solver::Verdict::wrong) {
      if (!stated) {
        lastCategory = "not life and death: the book's move neither lives nor kills";
        lastReason = goalText + " is correct, but not by the book's first move " +
                     moveName(bookFirst) + " (" + moves + ")";
        continue;
      }
      disagrees = "the book plays " + moveName(bookFirst) + ", which the solver proves wrong (" +
                  moves + ")";
    }
    // The tree first goes round captures only the model makes (see avoidOutsideCaptures);
    // where that tree fails what follows and such a capture was met, it is written again as the
    // search's choices give it.
    for (const bool avoid : {true, false}) {
      writing.avoidOutsideCaptures = avoid;
      if (!avoid && !solution.outsideCaptureMet) break;
      if (!solver::solve(setup, t.goal, writing, solution, error)) {
        lastCategory = notPosedCategory(error);
        lastReason = error;
        continue;
      }
      if (!solution.everyDefence && solution.treeOutOfBudget) {
        lastCategory = "the solver's budget ran out";
        lastReason = goalText + ": writing the tree took more than " +
                     std::to_string(writing.treeNodes) + " nodes";
        continue;
      }
      if (!solution.everyDefence) {
        lastCategory = "beyond the record's limits: the complete tree is too large";
        lastReason = goalText + ": the tree was cut at " + std::to_string(solution.tree.size()) +
                     " nodes before every White defence was answered";
        continue;
      }
      record::Problem tree = book;
      tree.nodes = solution.tree;
      tree.sources.clear();
      RecordFault treeFault{};
      if (!writeProblemRecord(record::describe(tree), text, sizeof text, treeFault)) {
        lastCategory = "beyond the record's limits";
        lastReason = goalText + ": " + treeFault.message;
        continue;
      }
      kept.index = index;
      kept.kept = true;
      kept.goal = solver::goalName(t.goal);
      kept.disagrees = disagrees;
      kept.work = t.solution.searched;
      kept.lineLength = static_cast<int>(record::firstCorrectLine(solution.tree).size());
      kept.score = gradeScore(kept.work, kept.lineLength);
      kept.grade = gradeOf(kept.score);
      std::string comment = goalText + ". Grade " + std::to_string(kept.grade) + " of " +
                            std::to_string(maxGrade) + ".";
      if (!disagrees.empty())
        comment += " The book plays " + moveName(bookFirst) + ", which fails here.";
      std::string sgf = record::toSgf(tree);
      const std::size_t at = sgf.find("PL[B]");
      sgf.insert(at + 5, "GN[" + record::sgfText(title + " " + std::to_string(index)) + "]C[" +
                             record::sgfText(comment) + "]");
      // What the trainer will read must be what was proved.
      const sgfimport::ImportResult back = sgfimport::importProblems(sgf);
      if (back.problems.size() != 1 || !sameNodes(solution.tree, back.problems[0].nodes) ||
          back.problems[0].task != goalText) {
        lastCategory = "internal: the written tree does not read back";
        lastReason = goalText;
        continue;
      }
      // The trainer plays every line on its board by its rules, which see the whole board where
      // the solver sees its area with the outside open: a move legal there may be suicide here.
      {
        std::string line;
        std::vector<std::string> warnings, errors;
        if (!record::encodeImported(back.problems[0], title, "", line, warnings, errors)) {
          lastCategory = "the trainer's rules refuse a move of the proved tree";
          lastReason = goalText + ": " + (errors.empty() ? std::string() : errors[0]);
          continue;
        }
      }
      // The proof again, as `make library-check` and `check --prove` make it: from the written
      // tree, whose moves (not the book's) now mark out the area the solver reads. Where the
      // verdict hangs on that area, the problem is not proved as the trainer poses it.
      const record::Problem shipped = record::fromImported(back.problems[0]);
      solver::TreeCheck check;
      if (!solver::checkTree(record::setupOf(shipped), t.goal, shipped.nodes, judging.budget, check,
                             error) ||
          !check.disagreements.empty()) {
        // Where every line the check disagrees on is one its budget left unknown, the budget ran
        // out; a verdict that differs is the area's doing.
        bool allUnknown = !check.disagreements.empty();
        for (const solver::Disagreement& d : check.disagreements)
          allUnknown = allUnknown && d.outOfBudget;
        lastCategory = allUnknown ? "the solver's budget ran out"
                                  : "the proof depends on the area the solver reads";
        lastReason = goalText + ": the written tree checked on its own moves' area: " +
                     (check.disagreements.empty() ? error
                                                  : solver::lineText(check.disagreements[0].line) +
                                                        ": " + check.disagreements[0].what);
        continue;
      }
      kept.sgf = sgf;
      found = true;
      break;
    }
    if (found) break;
  }
  if (!found) return leftOut(index, lastCategory, lastReason);
  return kept;
}

double rankCorrelation(const std::vector<double>& x, const std::vector<double>& y) {
  const std::size_t n = x.size();
  if (n < 2 || y.size() != n) return 0;
  auto ranks = [n](const std::vector<double>& v) {
    std::vector<std::size_t> order(n);
    for (std::size_t i = 0; i < n; ++i) order[i] = i;
    std::stable_sort(order.begin(), order.end(),
                     [&](std::size_t a, std::size_t b) { return v[a] < v[b]; });
    std::vector<double> r(n);
    for (std::size_t i = 0; i < n;) {
      std::size_t j = i;
      while (j + 1 < n && v[order[j + 1]] == v[order[i]]) ++j;
      const double mean = (static_cast<double>(i) + static_cast<double>(j)) / 2 + 1;
      for (std::size_t k = i; k <= j; ++k) r[order[k]] = mean;
      i = j + 1;
    }
    return r;
  };
  const std::vector<double> rx = ranks(x), ry = ranks(y);
  double mx = 0, my = 0;
  for (std::size_t i = 0; i < n; ++i) {
    mx += rx[i];
    my += ry[i];
  }
  mx /= static_cast<double>(n);
  my /= static_cast<double>(n);
  double sxy = 0, sxx = 0, syy = 0;
  for (std::size_t i = 0; i < n; ++i) {
    sxy += (rx[i] - mx) * (ry[i] - my);
    sxx += (rx[i] - mx) * (rx[i] - mx);
    syy += (ry[i] - my) * (ry[i] - my);
  }
  if (sxx == 0 || syy == 0) return 0;
  return sxy / std::sqrt(sxx * syy);
}

}  // namespace library
