// The problems of this run: the ten built into the program, or a collection opened from SGF files.
// The game opens problem n of it exactly as it opens a built-in one; where a collection's problems
// came from and its settings key live here, beside the game object, never inside it.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace collection {

// A collection as opened: its record texts and the name of its settings key.
struct Records {
  // The record texts, each ending with a NUL; problem n starts at starts[n - 1].
  std::string texts;
  std::vector<std::uint32_t> starts;
  // Names the collection in the settings (16 hex digits); see keyFor.
  std::string id;
  // What was opened, for people: the paths as given, or the file names.
  std::string name;

  // The words beside each record (its title, its task, its nodes' comments), kept in one pool
  // of NUL-terminated texts so that a large collection costs little beyond its words.
  struct Words {
    std::uint32_t title = 0, task = 0;  // offsets into `pool` (0: the empty text)
    std::uint32_t firstComment = 0;     // index into commentNodes / commentTexts
    std::uint32_t commentCount = 0;
  };
  std::string pool = std::string(1, '\0');
  std::vector<Words> words;
  std::vector<std::uint32_t> commentNodes;  // the node (0 the root, then the record's order)
  std::vector<std::uint32_t> commentTexts;  // offsets into `pool`

  int size() const { return static_cast<int>(starts.size()); }
  // Appends one record text, without words.
  void add(const char* record);
  // Appends one record text with its words; `comments` pairs a node with its comment, in node
  // order.
  void add(const char* record, std::string_view title, std::string_view task,
           const std::vector<std::pair<int, std::string_view>>& comments);
  // Gives back every container's unused capacity: a collection is kept for hours once opened.
  void shrinkToFit();
  // The words of problem n (1-based); "" where there are none.
  std::string_view title(int n) const;
  std::string_view task(int n) const;
  std::string_view comment(int n, int node) const;

 private:
  std::uint32_t keep(std::string_view text);
};

// The run's problem count: the collection's size, or the built-in ten.
int size();
// The record of problem n (1-based); null beyond the run's problems.
const char* record(int n);
// Whether the run uses the built-in problems.
bool builtIn();
// The run's collection (empty while the built-in problems are used).
const Records& current();
// Makes `records` the run's problems (at least one); the built-in ones when it holds none.
void use(Records records);
void useBuiltIn();

// The words of the run's problem n: from the collection, or for the built-in problems from
// their files when setBuiltInWords gave them ("" otherwise).
std::string_view title(int n);
std::string_view task(int n);
std::string_view comment(int n, int node);
// The built-in problems' words (their records are compiled in; only the words are used).
void setBuiltInWords(Records words);
// What the run's problems are called: the collection's name, or "" for the built-in ones.
const std::string& name();

// The settings key of the run's problem number: the program's own key for the built-in problems
// (their stored value stays where it always was), a key of its own below it for each collection.
const char16_t* settingsKey();

// A 64-bit FNV-1a hash of the bytes, as 16 lower-case hex digits: a collection's id.
std::string hashId(const std::string& bytes);

}  // namespace collection
