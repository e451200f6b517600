// A tolerant reader of SGF collections as problem files are written in practice: every game tree
// of a file, properties given twice in a node merged, FF[3] long names shortened, text in the
// charset the file declares (or the first one that reads it whole) decoded to UTF-8, and each
// node's place in the file kept for messages. Linear in the input.
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace sgfimport {

// A place in the input, 1-based; column counts bytes.
struct Location {
  int line = 0;
  int column = 0;
};

// A property's values: the first kept inline, since nearly every property has one, so that
// reading a large collection does not allocate for each of them.
class Values {
 public:
  class const_iterator {
   public:
    const_iterator(const Values* values, std::size_t at) : values_(values), at_(at) {}
    const std::string& operator*() const { return (*values_)[at_]; }
    const std::string* operator->() const { return &(*values_)[at_]; }
    const_iterator& operator++() {
      ++at_;
      return *this;
    }
    bool operator==(const const_iterator& other) const { return at_ == other.at_; }
    bool operator!=(const const_iterator& other) const { return at_ != other.at_; }

   private:
    const Values* values_;
    std::size_t at_;
  };

  std::size_t size() const { return first_.has ? more_.size() + 1 : 0; }
  bool empty() const { return !first_.has; }
  const std::string& operator[](std::size_t i) const { return i == 0 ? first_.text : more_[i - 1]; }
  const_iterator begin() const { return const_iterator(this, 0); }
  const_iterator end() const { return const_iterator(this, size()); }
  void push_back(std::string value) {
    if (!first_.has) {
      first_.text = std::move(value);
      first_.has = true;
    } else {
      more_.push_back(std::move(value));
    }
  }

 private:
  struct First {
    std::string text;
    bool has = false;
  } first_;
  std::vector<std::string> more_;
};

struct Property {
  std::string name;  // upper-case letters only
  Values values;     // escapes resolved, soft line breaks removed, in UTF-8
  Location at;       // of the name's first letter
};

struct Node {
  std::vector<Property> properties;
  std::vector<int> children;  // indexes into GameTree::nodes, in file order
  Location at;                // of the node's ";"
};

// One game tree; node 0 is its root.
struct GameTree {
  std::vector<Node> nodes;
  Location at;  // of its "("
};

struct Collection {
  std::vector<GameTree> trees;
  std::string charset;  // the one the text was read in, as named by charsetName
  // Faults of the text that cost a tree or a part of one, and what was repaired.
  struct Note {
    Location at;
    std::string message;
    bool lost;  // something of the file could not be read
  };
  std::vector<Note> notes;
};

// Every game tree of an SGF text. Text before the first tree and between trees is skipped; a
// tree left open at the end of the text is closed there (with a note); a tree with an unclosed
// value or a node outside any tree is cut where the fault lies.
Collection readCollection(std::string_view text);

class Reader;

// The same reading a few game trees at a time, so that a large collection is never held whole
// as trees. The text must outlive the reader.
class CollectionReader {
 public:
  explicit CollectionReader(std::string_view text);
  ~CollectionReader();
  CollectionReader(const CollectionReader&) = delete;
  CollectionReader& operator=(const CollectionReader&) = delete;

  // The next trees, at most maxTrees (fewer only at the end of the text), and the notes met
  // while reading them, in place of the batch's; false when nothing was left to read. The
  // batches together are what readCollection gives.
  bool next(Collection& batch, std::size_t maxTrees);

 private:
  std::unique_ptr<Reader> reader_;
  std::string charset_;
  std::vector<Collection::Note> firstNotes_;
  bool done_ = false;
};

// The node's property, or null when it has none.
const Property* find(const Node& node, const char* name);

// ---- text ----

enum class Charset { utf8, gb18030, big5, shiftJis, eucKr, latin1, windows1252 };

// The charset a CA value names, false when it names none this reader knows.
bool charsetFromName(std::string_view name, Charset& charset);
const char* charsetName(Charset charset);
// The bytes in UTF-8; what does not decode becomes U+FFFD.
std::string toUtf8(std::string_view bytes, Charset charset);
bool isValidUtf8(std::string_view bytes);
// Whether the byte starts a two-byte character whose second byte may be "\" or "]" (then it is
// part of the character, not SGF syntax).
bool startsDoubleByte(Charset charset, unsigned char byte);

// The text with line breaks and other control characters escaped, cut to `limit` bytes (on a
// character boundary) with "..." when longer; for quoting values in messages.
std::string quoted(std::string_view text, std::size_t limit = 60);

}  // namespace sgfimport
