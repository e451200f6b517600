// The problems of this run: the ten built into the program, or a collection opened from SGF files.
// The game opens problem n of it exactly as it opens a built-in one; where a collection's problems
// came from and its settings key live here, beside the game object, never inside it.
#pragma once

#include <cstdint>
#include <string>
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

  int size() const { return static_cast<int>(starts.size()); }
  // Appends one record text.
  void add(const char* record);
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

// The settings key of the run's problem number: the program's own key for the built-in problems
// (their stored value stays where it always was), a key of its own below it for each collection.
const char16_t* settingsKey();

// A 64-bit FNV-1a hash of the bytes, as 16 lower-case hex digits: a collection's id.
std::string hashId(const std::string& bytes);

}  // namespace collection
