// A problem in the trainer's terms, as the writer takes it and as SGF text.
#include "tools/record/problem_source.h"

#include <algorithm>

namespace record {

namespace {

char sgfLetter(int n) {
  return static_cast<char>('a' + n - 1);
}

std::string sgfPoint(const BoardPoint& p) {
  if (GoBoard::isPass(p.column, p.row)) return "tt";
  return std::string{sgfLetter(p.column), sgfLetter(p.row)};
}

}  // namespace

Problem fromImported(const sgfimport::ImportedProblem& imported) {
  Problem p;
  p.width = imported.width;
  p.height = imported.height;
  p.black = imported.black;
  p.white = imported.white;
  for (const sgfimport::ImportedNode& n : imported.nodes) {
    p.nodes.push_back(n.node);
    p.sources.push_back(NodeSource{n.at.line, n.written});
  }
  p.otherPoints = imported.otherPoints;
  return p;
}

ProblemDescription describe(const Problem& p) {
  return ProblemDescription{p.width,        p.height,
                            p.black.data(), static_cast<int>(p.black.size()),
                            p.white.data(), static_cast<int>(p.white.size()),
                            p.nodes.data(), static_cast<int>(p.nodes.size())};
}

std::string toSgf(const Problem& p) {
  std::string out = "(;FF[4]GM[1]SZ[19]PL[B]VW[aa:";
  out += sgfLetter(p.width);
  out += sgfLetter(p.height);
  out += "]";
  auto list = [&](const char* name, const std::vector<BoardPoint>& stones) {
    if (stones.empty()) return;
    out += name;
    for (const BoardPoint& s : stones) {
      out += '[';
      out += sgfPoint(s);
      out += ']';
    }
  };
  list("AB", p.black);
  list("AW", p.white);

  // Children of each node (index 0 the root, node i at i); the tree's shape is in the depths.
  const std::size_t count = p.nodes.size();
  std::vector<std::vector<std::size_t>> children(count + 1);
  std::vector<std::size_t> lastAtDepth{0};
  for (std::size_t i = 0; i < count; ++i) {
    // A malformed depth hangs its node where it can, rather than outside the tree.
    const std::size_t depth = static_cast<std::size_t>(
        std::clamp(p.nodes[i].depth, 1, static_cast<int>(lastAtDepth.size())));
    lastAtDepth.resize(depth);
    children[lastAtDepth[depth - 1]].push_back(i + 1);
    lastAtDepth.push_back(i + 1);
  }
  // Pre-order output with an explicit stack: "(" before and ")" after each variation.
  struct Step {
    std::size_t node;
    bool open;   // start the node in a variation of its own
    bool close;  // this step only closes a variation
  };
  std::vector<Step> steps;
  auto pushChildren = [&](std::size_t node) {
    const std::vector<std::size_t>& c = children[node];
    const bool variations = c.size() > 1 || node == 0;
    for (auto it = c.rbegin(); it != c.rend(); ++it) {
      if (variations) steps.push_back(Step{0, false, true});
      steps.push_back(Step{*it, variations, false});
    }
  };
  pushChildren(0);
  while (!steps.empty()) {
    const Step step = steps.back();
    steps.pop_back();
    if (step.close) {
      out += ")";
      continue;
    }
    const ProblemNode& n = p.nodes[step.node - 1];
    if (step.open) out += n.depth == 1 ? "\n(" : "(";
    out += n.depth % 2 == 1 ? ";B[" : ";W[";
    out += sgfPoint(BoardPoint{n.column, n.row}) + "]";
    if (children[step.node].empty()) out += n.success ? "C[Correct]" : "C[Wrong]";
    pushChildren(step.node);
  }
  return out + ")\n";
}

std::string pointName(int column, int row) {
  if (GoBoard::isPass(column, row)) return "pass";
  std::string name(1, GoBoard::numberToLetter(column));
  name += std::to_string(row);
  return name;
}

}  // namespace record
