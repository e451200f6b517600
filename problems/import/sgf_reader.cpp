// The tolerant SGF reader: one pass over the bytes, an explicit stack of open trees.
#include "problems/import/sgf_reader.h"

#ifdef __EMSCRIPTEN__
#include <emscripten.h>

#include <cstdlib>
#else
#include <iconv.h>
#endif

#include <cerrno>
#include <cstring>
#include <memory>
#include <unordered_map>

#ifdef __EMSCRIPTEN__
// The browser's own decoders (the Encoding Standard's, which also answer each bad sequence with
// U+FFFD): the C library's conversion tables would more than double the page. Returns the text
// in UTF-8, allocated with malloc, or null when the browser knows no such charset.
// clang-format off
EM_JS(char*, zandrel_decode_charset, (const char* label, const char* bytes, int size), {
  try {
    var decoder = new TextDecoder(UTF8ToString(label));
    var text = decoder.decode(HEAPU8.subarray(bytes, bytes + size));
    var length = lengthBytesUTF8(text) + 1;
    var out = _malloc(length);
    if (out) stringToUTF8(text, out, length);
    return out;
  } catch (e) {
    return 0;
  }
});
// clang-format on
#endif

namespace sgfimport {

namespace {

constexpr std::size_t maxNameLength = 16;

char upper(char c) {
  return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
}

bool sameName(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i)
    if (upper(a[i]) != upper(b[i])) return false;
  return true;
}

bool isSpace(char c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v';
}

// The value of the first CA property of the text, read without knowing the charset (its value
// is plain ASCII).
std::string_view declaredCharset(std::string_view text) {
  for (std::size_t at = text.find("CA["); at != std::string_view::npos;
       at = text.find("CA[", at + 1)) {
    // A name ends before "CA": an upper-case letter before it makes another property.
    if (at > 0 && text[at - 1] >= 'A' && text[at - 1] <= 'Z') continue;
    const std::size_t end = text.find(']', at + 3);
    if (end == std::string_view::npos || end - at > 40) return {};
    return text.substr(at + 3, end - at - 3);
  }
  return {};
}

// The charset the text is read in: the declared one, else UTF-8 if it is valid, else GB18030
// if it decodes whole, else Latin-1.
Charset chooseCharset(std::string_view text, std::string& note) {
  const std::string_view declared = declaredCharset(text);
  Charset charset = Charset::utf8;
  if (!declared.empty()) {
    if (charsetFromName(declared, charset)) return charset;
    note = "CA[" + quoted(declared) + "] names no charset this reader knows: read as ";
  }
  if (isValidUtf8(text))
    charset = Charset::utf8;
  else if (toUtf8(text, Charset::gb18030).find("\xEF\xBF\xBD") == std::string::npos)
    charset = Charset::gb18030;
  else
    charset = Charset::latin1;
  if (!note.empty()) note += charsetName(charset);
  return charset;
}

}  // namespace

// The reader's state: kept between batches, since a batch ends only between game trees.
class Reader {
 public:
  Reader(std::string_view text, Charset charset) : text_(text), charset_(charset) {}

  // Reads into out until the text ends or out holds maxTrees trees; false once the text has
  // been read to its end.
  bool run(Collection& out, std::size_t maxTrees) {
    out_ = &out;
    while (true) {
      if (stack_.empty() && out_->trees.size() >= maxTrees) return true;
      skipSpace();
      if (at_ >= text_.size()) break;
      const char c = text_[at_];
      if (c == '(') {
        openTree();
      } else if (c == ')') {
        closeTree();
      } else if (c == ';' && !stack_.empty()) {
        startNode();
      } else if (!stack_.empty() && isNameCharacter(c)) {
        if (!readProperty()) {
          abandonTree();
        }
      } else if (!stack_.empty()) {
        note("\"" + quoted(text_.substr(at_, 1)) + "\" where a node or a property belongs", false);
        advance();
      } else {
        advance();  // text outside any game tree
      }
    }
    if (!stack_.empty()) {
      note("the game tree begun at line " + std::to_string(tree().at.line) +
               " is not closed: it ends with the text",
           false);
      while (!stack_.empty()) closeTree();
    }
    return false;
  }

 private:
  struct Open {
    int parent;  // the node the variation hangs from, -1 for a tree's first sequence
    int last;    // the last node of the sequence so far, -1 before its first
  };

  static bool isNameCharacter(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }

  Location here() const { return Location{line_, static_cast<int>(at_ - lineStart_) + 1}; }

  void advance() {
    if (text_[at_] == '\n') {
      ++line_;
      lineStart_ = at_ + 1;
    }
    ++at_;
  }

  void skipSpace() {
    while (at_ < text_.size() && isSpace(text_[at_])) advance();
  }

  void note(const std::string& message, bool lost) {
    out_->notes.push_back(Collection::Note{here(), message, lost});
  }

  GameTree& tree() { return out_->trees.back(); }

  void openTree() {
    if (stack_.empty()) {
      out_->trees.push_back(GameTree{{}, here()});
      stack_.push_back(Open{-1, -1});
    } else {
      const Open& outer = stack_.back();
      stack_.push_back(Open{outer.last, -1});
    }
    advance();
  }

  void closeTree() {
    if (stack_.empty()) {
      advance();
      return;
    }
    const bool outermost = stack_.size() == 1;
    stack_.pop_back();
    if (at_ < text_.size() && text_[at_] == ')') advance();
    if (outermost) finishTree();
  }

  // A tree that ends without a node is no tree.
  void finishTree() {
    names_.clear();
    if (tree().nodes.empty()) out_->trees.pop_back();
  }

  void abandonTree() {
    // The rest of the text after an unclosed value is the value: nothing more can be read.
    at_ = text_.size();
  }

  void startNode() {
    Open& open = stack_.back();
    const int index = static_cast<int>(tree().nodes.size());
    const int parent = open.last >= 0 ? open.last : open.parent;
    if (parent < 0 && index > 0) {
      // A second sequence at the top of one tree: SGF allows one root; hang it from the root.
      note("a second root in one game tree: taken as a variation of the first", false);
      tree().nodes[0].children.push_back(index);
    } else if (parent >= 0) {
      tree().nodes[static_cast<std::size_t>(parent)].children.push_back(index);
    }
    tree().nodes.push_back(Node{{}, {}, here()});
    open.last = index;
    names_.clear();
    advance();
  }

  bool readProperty() {
    const Location start = here();
    std::string name;
    while (at_ < text_.size() && isNameCharacter(text_[at_])) {
      // FF[3] long names: the upper-case letters are the name.
      if (text_[at_] >= 'A' && text_[at_] <= 'Z' && name.size() < maxNameLength) name += text_[at_];
      advance();
    }
    skipSpace();
    if (at_ >= text_.size() || text_[at_] != '[') {
      note("property " + quoted(name) + " without a value", false);
      return true;
    }
    if (stack_.back().last < 0) {
      // Properties before the first node of a sequence: give them a node of their own.
      note("a property before the node's \";\"", false);
      startNodeHere();
    }
    Node& node = tree().nodes[static_cast<std::size_t>(stack_.back().last)];
    Property* property = nullptr;
    if (!name.empty()) {
      // A few properties are looked through; a node of many (a generated file) is indexed, so
      // that reading stays linear.
      std::size_t index = node.properties.size();
      if (node.properties.size() < indexedFrom) {
        for (std::size_t k = 0; k < node.properties.size(); ++k)
          if (node.properties[k].name == name) index = k;
      } else {
        if (names_.empty())
          for (std::size_t k = 0; k < node.properties.size(); ++k)
            names_.emplace(node.properties[k].name, k);
        const auto found = names_.find(name);
        if (found != names_.end()) index = found->second;
      }
      if (index == node.properties.size()) {
        if (node.properties.size() >= indexedFrom) names_.emplace(name, index);
        if (node.properties.empty()) node.properties.reserve(2);
        node.properties.push_back(Property{name, {}, start});
      }
      property = &node.properties[index];
    }
    while (true) {
      skipSpace();
      if (at_ >= text_.size() || text_[at_] != '[') break;
      std::string value;
      if (!readValue(value)) return false;
      if (property != nullptr) property->values.push_back(std::move(value));
    }
    return true;
  }

  void startNodeHere() {
    Open& open = stack_.back();
    const int index = static_cast<int>(tree().nodes.size());
    if (open.parent >= 0)
      tree().nodes[static_cast<std::size_t>(open.parent)].children.push_back(index);
    tree().nodes.push_back(Node{{}, {}, here()});
    open.last = index;
    names_.clear();
  }

  // Reads "[...]" into value (decoded to UTF-8). False when the value is never closed.
  bool readValue(std::string& value) {
    const Location start = here();
    advance();  // "["
    std::string raw;
    while (at_ < text_.size()) {
      const unsigned char c = static_cast<unsigned char>(text_[at_]);
      if (c == ']') {
        advance();
        value = charset_ == Charset::utf8 ? std::move(raw) : toUtf8(raw, charset_);
        if (charset_ == Charset::utf8 && !isValidUtf8(value))
          value = toUtf8(value, Charset::latin1);
        return true;
      }
      if (startsDoubleByte(charset_, c) && at_ + 1 < text_.size()) {
        raw += text_[at_];
        advance();
        raw += text_[at_];
        advance();
        continue;
      }
      if (c == '\\' && at_ + 1 < text_.size()) {
        advance();
        // A soft line break: "\" before a line break is removed with it.
        if (text_[at_] == '\r' || text_[at_] == '\n') {
          const char first = text_[at_];
          advance();
          if (at_ < text_.size() && (text_[at_] == '\r' || text_[at_] == '\n') &&
              text_[at_] != first)
            advance();
          continue;
        }
        raw += text_[at_];
        advance();
        continue;
      }
      // A run of plain bytes is copied at once: values are most of a file's bytes.
      const std::size_t from = at_;
      std::size_t to = at_ + 1;
      while (to < text_.size() && text_[to] != ']' && text_[to] != '\\' &&
             !startsDoubleByte(charset_, static_cast<unsigned char>(text_[to])))
        ++to;
      raw.append(text_.data() + from, to - from);
      for (std::size_t n = from; n < to; ++n)
        if (text_[n] == '\n') {
          ++line_;
          lineStart_ = n + 1;
        }
      at_ = to;
    }
    at_ = text_.size();
    out_->notes.push_back(
        Collection::Note{start, "a value opened here is never closed: the rest is lost", true});
    return false;
  }

  std::string_view text_;
  Charset charset_;
  Collection* out_ = nullptr;
  std::size_t at_ = 0;
  int line_ = 1;
  std::size_t lineStart_ = 0;
  std::vector<Open> stack_;
  // The current node's properties by name, once it has indexedFrom of them.
  static constexpr std::size_t indexedFrom = 16;
  std::unordered_map<std::string, std::size_t> names_;
};

namespace {
// Charset chosen for the text and the note about it, once, for every batch.
Charset prepare(std::string_view& text, std::string& note) {
  // A byte order mark says UTF-8 whatever CA says.
  if (text.substr(0, 3) == "\xEF\xBB\xBF") text.remove_prefix(3);
  return chooseCharset(text, note);
}
}  // namespace

Collection readCollection(std::string_view text) {
  Collection out;
  CollectionReader reader(text);
  reader.next(out, static_cast<std::size_t>(-1));
  return out;
}

CollectionReader::CollectionReader(std::string_view text) {
  std::string note;
  const Charset charset = prepare(text, note);
  charset_ = charsetName(charset);
  if (!note.empty()) firstNotes_.push_back(Collection::Note{Location{1, 1}, note, false});
  reader_ = std::make_unique<Reader>(text, charset);
}

CollectionReader::~CollectionReader() = default;

bool CollectionReader::next(Collection& batch, std::size_t maxTrees) {
  batch.trees.clear();
  batch.notes = std::move(firstNotes_);
  firstNotes_.clear();
  batch.charset = charset_;
  if (done_) return false;
  done_ = !reader_->run(batch, maxTrees == 0 ? 1 : maxTrees);
  return !batch.trees.empty() || !batch.notes.empty() || !done_;
}

const Property* find(const Node& node, const char* name) {
  // Names are one or two letters mostly: the first letter rules most out without a compare.
  for (const Property& p : node.properties)
    if (p.name[0] == name[0] && p.name == name) return &p;
  return nullptr;
}

// ---- text ----

bool charsetFromName(std::string_view name, Charset& charset) {
  while (!name.empty() && isSpace(name.front())) name.remove_prefix(1);
  while (!name.empty() && isSpace(name.back())) name.remove_suffix(1);
  struct Known {
    const char* name;
    Charset charset;
  };
  static const Known known[] = {
      {"UTF-8", Charset::utf8},           {"UTF8", Charset::utf8},
      {"US-ASCII", Charset::utf8},        {"ASCII", Charset::utf8},
      {"GB18030", Charset::gb18030},      {"GBK", Charset::gb18030},
      {"GB2312", Charset::gb18030},       {"EUC-CN", Charset::gb18030},
      {"CP936", Charset::gb18030},        {"BIG5", Charset::big5},
      {"BIG-5", Charset::big5},           {"CP950", Charset::big5},
      {"SHIFT_JIS", Charset::shiftJis},   {"SHIFT-JIS", Charset::shiftJis},
      {"SJIS", Charset::shiftJis},        {"CP932", Charset::shiftJis},
      {"EUC-KR", Charset::eucKr},         {"CP949", Charset::eucKr},
      {"KS_C_5601-1987", Charset::eucKr}, {"ISO-8859-1", Charset::latin1},
      {"ISO8859-1", Charset::latin1},     {"LATIN1", Charset::latin1},
      {"LATIN-1", Charset::latin1},       {"WINDOWS-1252", Charset::windows1252},
      {"CP1252", Charset::windows1252},
  };
  for (const Known& k : known)
    if (sameName(name, k.name)) {
      charset = k.charset;
      return true;
    }
  return false;
}

const char* charsetName(Charset charset) {
  switch (charset) {
    case Charset::utf8:
      return "UTF-8";
    case Charset::gb18030:
      return "GB18030";
    case Charset::big5:
      return "BIG5";
    case Charset::shiftJis:
      return "CP932";
    case Charset::eucKr:
      return "CP949";
    case Charset::latin1:
      return "ISO-8859-1";
    case Charset::windows1252:
      return "WINDOWS-1252";
  }
  return "UTF-8";
}

bool isValidUtf8(std::string_view s) {
  std::size_t i = 0;
  while (i < s.size()) {
    const unsigned char c = static_cast<unsigned char>(s[i]);
    int extra = 0;
    unsigned minimum = 0;
    unsigned code = 0;
    if (c < 0x80) {
      ++i;
      continue;
    } else if ((c & 0xE0) == 0xC0) {
      extra = 1, minimum = 0x80, code = c & 0x1F;
    } else if ((c & 0xF0) == 0xE0) {
      extra = 2, minimum = 0x800, code = c & 0x0F;
    } else if ((c & 0xF8) == 0xF0) {
      extra = 3, minimum = 0x10000, code = c & 0x07;
    } else {
      return false;
    }
    for (int k = 1; k <= extra; ++k) {
      if (i + static_cast<std::size_t>(k) >= s.size()) return false;
      const unsigned char t = static_cast<unsigned char>(s[i + static_cast<std::size_t>(k)]);
      if ((t & 0xC0) != 0x80) return false;
      code = (code << 6) | (t & 0x3F);
    }
    if (code < minimum || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) return false;
    i += static_cast<std::size_t>(extra) + 1;
  }
  return true;
}

std::string toUtf8(std::string_view bytes, Charset charset) {
  std::string out;
  if (charset == Charset::latin1) {
    for (char ch : bytes) {
      const unsigned char c = static_cast<unsigned char>(ch);
      if (c < 0x80) {
        out += ch;
      } else {
        out += static_cast<char>(0xC0 | (c >> 6));
        out += static_cast<char>(0x80 | (c & 0x3F));
      }
    }
    return out;
  }
  if (charset == Charset::utf8) {
    if (isValidUtf8(bytes)) return std::string(bytes);
    return toUtf8(bytes, Charset::latin1);
  }
#ifdef __EMSCRIPTEN__
  // The Encoding Standard's names for the same charsets (CP932 is its shift_jis, CP949 its
  // euc-kr).
  const char* label = charset == Charset::shiftJis ? "shift_jis"
                      : charset == Charset::eucKr  ? "euc-kr"
                                                   : charsetName(charset);
  char* decoded = zandrel_decode_charset(label, bytes.data(), static_cast<int>(bytes.size()));
  if (decoded == nullptr) return toUtf8(bytes, Charset::latin1);
  out = decoded;
  std::free(decoded);
  return out;
#else
  iconv_t converter = iconv_open("UTF-8", charsetName(charset));
  if (converter == reinterpret_cast<iconv_t>(-1)) return toUtf8(bytes, Charset::latin1);
  out.reserve(bytes.size() * 2);
  std::string input(bytes);
  char* in = input.data();
  std::size_t inLeft = input.size();
  char buffer[4096];
  while (inLeft > 0) {
    char* outPtr = buffer;
    std::size_t outLeft = sizeof buffer;
    const std::size_t result = iconv(converter, &in, &inLeft, &outPtr, &outLeft);
    out.append(buffer, sizeof buffer - outLeft);
    if (result == static_cast<std::size_t>(-1)) {
      if (errno == E2BIG) continue;
      // An invalid or cut sequence: one replacement character, and on after its first byte.
      out += "\xEF\xBF\xBD";
      ++in;
      --inLeft;
      iconv(converter, nullptr, nullptr, nullptr, nullptr);
    }
  }
  iconv_close(converter);
  return out;
#endif
}

bool startsDoubleByte(Charset charset, unsigned char c) {
  switch (charset) {
    case Charset::shiftJis:
      return (c >= 0x81 && c <= 0x9F) || (c >= 0xE0 && c <= 0xFC);
    case Charset::gb18030:
    case Charset::big5:
    case Charset::eucKr:
      return c >= 0x81 && c <= 0xFE;
    default:
      return false;
  }
}

std::string quoted(std::string_view text, std::size_t limit) {
  std::string out;
  std::size_t i = 0;
  for (; i < text.size() && out.size() < limit; ++i) {
    const unsigned char c = static_cast<unsigned char>(text[i]);
    if (c == '\n') {
      out += "\\n";
    } else if (c == '\r') {
      out += "\\r";
    } else if (c == '\t') {
      out += "\\t";
    } else if (c < 0x20 || c == 0x7F) {
      static const char hex[] = "0123456789abcdef";
      out += "\\x";
      out += hex[c >> 4];
      out += hex[c & 15];
    } else {
      out += static_cast<char>(c);
    }
  }
  // Never end inside a UTF-8 character.
  if (i < text.size()) {
    while (i < text.size() && (static_cast<unsigned char>(text[i]) & 0xC0) == 0x80) {
      out += text[i];
      ++i;
    }
    if (i < text.size()) out += "...";
  }
  return out;
}

}  // namespace sgfimport
