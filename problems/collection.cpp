// The run's problems: the built-in catalogue unless a collection was opened.
#include "problems/collection.h"

#include <algorithm>
#include <cstring>
#include <utility>

#include "problems/catalogue.h"
#include "resources/settings_key.h"

namespace collection {

namespace {

// An empty `starts` is what marks the built-in problems in use: size, record, title, task, comment
// and settingsKey all branch on it.
Records opened;
Records builtInWords;
// The collection's key: the program's key, "\Collections\", the id (ASCII), NUL.
constexpr int keyCapacity = sizeof settings::keyPath / sizeof(char16_t) + 64;
char16_t collectionKey[keyCapacity];

// Copies one char16_t at a time and stops while one slot is still free, so the closing NUL always
// fits; an id too long for the key is cut short. Each id char is widened on its own, which only
// holds for ASCII.
void makeKey(const std::string& id) {
  int n = 0;
  auto append = [&](const char16_t* text) {
    for (; *text != 0 && n + 1 < keyCapacity; ++text) collectionKey[n++] = *text;
  };
  append(settings::keyPath);
  append(u"\\Collections\\");
  for (char c : id)
    if (n + 1 < keyCapacity) collectionKey[n++] = static_cast<char16_t>(c);
  collectionKey[n] = 0;
}

}  // namespace

void Records::shrinkToFit() {
  texts.shrink_to_fit();
  starts.shrink_to_fit();
  pool.shrink_to_fit();
  words.shrink_to_fit();
  commentNodes.shrink_to_fit();
  commentTexts.shrink_to_fit();
}

void Records::add(const char* record) {
  starts.push_back(static_cast<std::uint32_t>(texts.size()));
  // The record's NUL is copied too, so record(n) can return a C string pointing into `texts`.
  texts.append(record, std::strlen(record) + 1);
  words.push_back(Words{});
}

std::uint32_t Records::keep(std::string_view text) {
  // Offset 0 is the NUL that `pool` starts with, so every empty word shares it and costs nothing.
  if (text.empty()) return 0;
  const auto at = static_cast<std::uint32_t>(pool.size());
  pool.append(text);
  pool.push_back('\0');
  return at;
}

void Records::add(const char* record, std::string_view title, std::string_view task,
                  const std::vector<std::pair<int, std::string_view>>& comments) {
  add(record);
  Words& w = words.back();
  w.title = keep(title);
  w.task = keep(task);
  w.firstComment = static_cast<std::uint32_t>(commentNodes.size());
  for (const auto& [node, text] : comments) {
    // Empty comments are not stored, so commentCount counts only the stored ones, and comment()
    // gives "" for those nodes.
    if (text.empty()) continue;
    commentNodes.push_back(static_cast<std::uint32_t>(node));
    commentTexts.push_back(keep(text));
    w.commentCount += 1;
  }
}

std::string_view Records::title(int n) const {
  if (n < 1 || n > static_cast<int>(words.size())) return {};
  return pool.c_str() + words[static_cast<std::size_t>(n) - 1].title;
}

std::string_view Records::task(int n) const {
  if (n < 1 || n > static_cast<int>(words.size())) return {};
  return pool.c_str() + words[static_cast<std::size_t>(n) - 1].task;
}

std::string_view Records::comment(int n, int node) const {
  if (n < 1 || n > static_cast<int>(words.size()) || node < 0) return {};
  const Words& w = words[static_cast<std::size_t>(n) - 1];
  const auto begin = commentNodes.begin() + w.firstComment;
  const auto end = begin + w.commentCount;
  // Binary search within this record's slice: comments must have been added in ascending node
  // order. For example, with nodes {0, 3, 7}, node 3 is found at slice position 1, while node 4
  // lands on 7 and gives "".
  const auto found = std::lower_bound(begin, end, static_cast<std::uint32_t>(node));
  if (found == end || *found != static_cast<std::uint32_t>(node)) return {};
  // The distance from commentNodes.begin(), not from `begin`, is the index into the parallel
  // commentTexts.
  return pool.c_str() + commentTexts[static_cast<std::size_t>(found - commentNodes.begin())];
}

int size() {
  return opened.starts.empty() ? catalogueSize : opened.size();
}

const char* record(int n) {
  if (opened.starts.empty()) return n >= 1 && n <= catalogueSize ? ProblemCatalogue[n] : nullptr;
  if (n < 1 || n > opened.size()) return nullptr;
  return opened.texts.c_str() + opened.starts[static_cast<std::size_t>(n) - 1];
}

bool builtIn() {
  return opened.starts.empty();
}

const Records& current() {
  return opened;
}

namespace {
const Records& wordsSource() {
  return opened.starts.empty() ? builtInWords : opened;
}
}  // namespace

std::string_view title(int n) {
  return wordsSource().title(n);
}

std::string_view task(int n) {
  return wordsSource().task(n);
}

std::string_view comment(int n, int node) {
  return wordsSource().comment(n, node);
}

void setBuiltInWords(Records words) {
  builtInWords = std::move(words);
}

const std::string& name() {
  return opened.name;
}

// Records with no record leave `starts` empty, which every query treats as the built-in problems.
// The key is still rebuilt from the id but goes unused.
void use(Records records) {
  opened = std::move(records);
  opened.shrinkToFit();
  makeKey(opened.id);
}

void useBuiltIn() {
  // collectionKey keeps its old text, but settingsKey ignores it while `starts` is empty.
  opened = Records{};
}

const char16_t* settingsKey() {
  return opened.starts.empty() ? settings::keyPath : collectionKey;
}

std::string hashId(const std::string& bytes) {
  // 64-bit FNV-1a: the standard offset basis, then XOR each byte and multiply by the FNV prime.
  std::uint64_t hash = 14695981039346656037ull;
  for (char c : bytes) hash = (hash ^ static_cast<unsigned char>(c)) * 1099511628211ull;
  static const char digits[] = "0123456789abcdef";
  std::string id(16, '0');
  // Writes from the last digit, taking the low nibble each time, so 16 digits hold all 64 bits.
  for (int i = 15; i >= 0; --i, hash >>= 4) id[static_cast<std::size_t>(i)] = digits[hash & 15];
  return id;
}

}  // namespace collection
