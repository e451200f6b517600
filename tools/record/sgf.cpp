// SGF reading without recursion, so a deeply nested file cannot exhaust the stack.
#include "tools/record/sgf.h"

#include <cstring>
#include <string>
#include <unordered_set>
#include <utility>

namespace sgf {

namespace {

// Only the six ASCII whitespace bytes count as space, with no locale involved, so bytes of UTF-8
// text are never skipped as space.
bool isSpace(char c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f';
}

// Only ASCII letters count. Any other byte, including a UTF-8 byte, ends a property name or the
// properties of a node.
bool isUpper(char c) {
  return c >= 'A' && c <= 'Z';
}

bool isLower(char c) {
  return c >= 'a' && c <= 'z';
}

// Reads the text in one pass with an explicit stack of frames. "(" pushes a frame, ")" pops it,
// and ";" appends a node whose parent is the frame's last node, or, for a variation's first node,
// the node the variation hangs from. at_, line_ and lineStart_ track the place for messages.
class Parser {
 public:
  Parser(const std::string& text, Tree& tree, std::string& error)
      : text_(text), tree_(tree), error_(error) {}

  // tree_ is cleared first, so after a failure it holds the nodes read before the fault. Example:
  // "(;B[aa](;W[bb])(;W[cc]))" gives node 0 with children 1 and 2, because both inner frames
  // attach to node 0.
  bool run() {
    tree_.nodes.clear();
    // A byte-order mark is not part of the game.
    if (text_.compare(0, 3, "\xEF\xBB\xBF") == 0) at_ = 3;
    bool gameSeen = false;
    for (;;) {
      skipSpace();
      if (at_ >= text_.size()) break;
      const char c = text_[at_];
      // Outside every tree only "(" may come, and only once. The outer frame hangs from no node
      // (attach -1).
      if (frames_.empty()) {
        if (c != '(') return fail(std::string("unexpected ") + shown(c) + " outside the game tree");
        if (gameSeen) return fail("a second game tree: one problem a file");
        gameSeen = true;
        frames_.push_back(Frame{-1, -1, false});
        ++at_;
        continue;
      }
      Frame& frame = frames_.back();
      // A variation needs a node before it in its sequence. Once a variation has opened, the
      // sequence is marked, so a later ";" at this level is refused.
      if (c == '(') {
        if (frame.last < 0) return fail("a variation before the first node of its tree");
        frame.variations = true;
        frames_.push_back(Frame{frame.last, -1, false});
        ++at_;
      } else if (c == ')') {
        // An empty "()" is refused because its frame never got a node.
        if (frame.last < 0) return fail("a game tree without nodes");
        frames_.pop_back();
        ++at_;
      } else if (c == ';') {
        if (frame.variations) return fail("a node after the variations of its sequence");
        ++at_;
        if (!readNode(frame)) return false;
      } else {
        return fail(std::string("unexpected ") + shown(c));
      }
    }
    // Reaching the end with frames left means a ")" is missing. With no game seen, the text held
    // only space or a byte-order mark.
    if (!frames_.empty()) return fail("the file ends inside a game tree: a \")\" is missing");
    if (!gameSeen) return fail("no game tree: an SGF file starts with \"(;\"");
    return true;
  }

 private:
  struct Frame {
    int attach;  // the node this tree's first node hangs from; -1 for the root
    int last;    // the last node of the sequence so far
    // Set once a "(" opens inside this sequence; after that only more variations or ")" may
    // follow.
    bool variations;
  };

  // Control bytes and non-ASCII bytes are shown by number: a tab gives "byte 9".
  static std::string shown(char c) {
    if (static_cast<unsigned char>(c) < 32 || static_cast<unsigned char>(c) >= 127)
      return "byte " + std::to_string(static_cast<unsigned char>(c));
    return std::string("\"") + c + "\"";
  }

  bool fail(const std::string& message) { return failAt(at_, message); }

  // The message at a place of the current line, as "LINE:COLUMN: message".
  bool failAt(std::size_t at, const std::string& message) {
    // The column counts bytes from lineStart_, so `at` must lie on line_. This is why readValue
    // restores both before failing at its "[".
    error_ = std::to_string(line_) + ":" + std::to_string(at - lineStart_ + 1) + ": " + message;
    return false;
  }

  void skipSpace() {
    while (at_ < text_.size() && isSpace(text_[at_])) advance();
  }

  // Every step that can pass a newline goes through here, so line_ and lineStart_ stay in step
  // with at_.
  void advance() {
    if (text_[at_] == '\n') {
      ++line_;
      lineStart_ = at_ + 1;
    }
    ++at_;
  }

  // Appends the node before reading its properties, so indexes follow file order. The reference
  // `node` is taken only after the push_back, which may move the vector's elements. Stops at the
  // first non-letter, leaving ";", "(" or ")" to run.
  bool readNode(Frame& frame) {
    const int index = static_cast<int>(tree_.nodes.size());
    const int parent = frame.last >= 0 ? frame.last : frame.attach;
    tree_.nodes.push_back(Node{});
    tree_.nodes.back().line = line_;
    if (parent >= 0) tree_.nodes[static_cast<std::size_t>(parent)].children.push_back(index);
    frame.last = index;
    Node& node = tree_.nodes.back();
    // Names seen in this node: a node of many properties is read in linear time.
    names_.clear();
    for (;;) {
      skipSpace();
      if (at_ >= text_.size()) return true;
      const char c = text_[at_];
      if (!isUpper(c) && !isLower(c)) return true;
      Property property;
      const std::size_t nameAt = at_;
      while (at_ < text_.size() && (isUpper(text_[at_]) || isLower(text_[at_]))) {
        // FF[3] allowed lower-case letters in names ("AddBlack"); they carry no meaning.
        if (isUpper(text_[at_])) property.name += text_[at_];
        ++at_;
      }
      // A name of lower-case letters only, such as "add", leaves no capitals and is refused.
      if (property.name.empty()) return fail("a property name without capital letters");
      skipSpace();
      while (at_ < text_.size() && text_[at_] == '[') {
        std::string value;
        if (!readValue(property.name, value)) return false;
        property.values.push_back(value);
        skipSpace();
      }
      // Each property needs at least one "[...]"; an empty "[]" gives an empty string.
      if (property.values.empty()) return fail("property " + property.name + " has no value");
      // The message points at the start of the repeated name, not at the values just read.
      if (!names_.insert(property.name).second)
        return failAt(nameAt, "property " + property.name + " appears twice in one node");
      node.properties.push_back(std::move(property));
    }
  }

  // Reads from "[" to the first unescaped "]". A backslash keeps the next character ("\]" gives
  // "]"). A backslash before a line end removes it, taking "\r\n" or "\n\r" as one but not "\n\n".
  // A backslash as the text's last byte is kept as a plain character.
  bool readValue(const std::string& name, std::string& value) {
    const int startLine = line_;
    const std::size_t startAt = at_, startLineStart = lineStart_;
    ++at_;  // "["
    while (at_ < text_.size()) {
      const char c = text_[at_];
      if (c == ']') {
        ++at_;
        return true;
      }
      if (c == '\\' && at_ + 1 < text_.size()) {
        advance();
        const char escaped = text_[at_];
        if (escaped == '\n' || escaped == '\r') {
          // A soft line break: the escaped line end (one or two characters) disappears.
          advance();
          if (at_ < text_.size() && (text_[at_] == '\n' || text_[at_] == '\r') &&
              text_[at_] != escaped)
            advance();
          continue;
        }
        value += escaped;
        advance();
        continue;
      }
      value += c;
      advance();
    }
    // The position goes back to the opening "[", so the message points where the value began
    // rather than at the end of the file.
    line_ = startLine;
    lineStart_ = startLineStart;
    return failAt(startAt, "the value of " + name + " is never closed by \"]\"");
  }

  // References to the caller's objects; the Parser lives only inside parse, so they outlive it.
  const std::string& text_;
  Tree& tree_;
  std::string& error_;
  std::size_t at_ = 0;
  int line_ = 1;
  std::size_t lineStart_ = 0;  // where line_ begins in text_
  std::vector<Frame> frames_;
  std::unordered_set<std::string> names_;
};

}  // namespace

bool parse(const std::string& text, Tree& tree, std::string& error) {
  return Parser(text, tree, error).run();
}

// Linear search, first match. readNode refuses a name twice in one node, so in a parsed tree the
// first match is the only one.
const Property* find(const Node& node, const char* name) {
  for (const Property& property : node.properties)
    if (property.name == name) return &property;
  return nullptr;
}

}  // namespace sgf
