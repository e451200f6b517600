// The run's problems: the built-in catalogue unless a collection was opened.
#include "problems/collection.h"

#include <cstring>
#include <utility>

#include "problems/catalogue.h"
#include "resources/settings_key.h"

namespace collection {

namespace {

Records opened;
// The collection's key: the program's key, "\Collections\", the id (ASCII), NUL.
constexpr int keyCapacity = sizeof settings::keyPath / sizeof(char16_t) + 64;
char16_t collectionKey[keyCapacity];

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

void Records::add(const char* record) {
  starts.push_back(static_cast<std::uint32_t>(texts.size()));
  texts.append(record, std::strlen(record) + 1);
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

void use(Records records) {
  opened = std::move(records);
  opened.texts.shrink_to_fit();
  opened.starts.shrink_to_fit();
  makeKey(opened.id);
}

void useBuiltIn() {
  opened = Records{};
}

const char16_t* settingsKey() {
  return opened.starts.empty() ? settings::keyPath : collectionKey;
}

std::string hashId(const std::string& bytes) {
  std::uint64_t hash = 14695981039346656037ull;
  for (char c : bytes) hash = (hash ^ static_cast<unsigned char>(c)) * 1099511628211ull;
  static const char digits[] = "0123456789abcdef";
  std::string id(16, '0');
  for (int i = 15; i >= 0; --i, hash >>= 4) id[static_cast<std::size_t>(i)] = digits[hash & 15];
  return id;
}

}  // namespace collection
