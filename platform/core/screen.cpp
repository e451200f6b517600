// Screen size and language, read from the environment once.
#include "platform/core/system.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <initializer_list>

#include "platform/host.h"

namespace platform {
namespace {

int screenW = 0;
int screenH = 0;

// Parses a whole decimal number in [low, high]; false on anything else.
bool parseBounded(const char* begin, const char* end, int low, int high, int& out) {
  // At most five digits keeps the value far from int overflow; leading zeros pass, so "0240" reads
  // as 240, and an empty range fails.
  if (begin == end || end - begin > 5) return false;
  int value = 0;
  for (const char* p = begin; p != end; ++p) {
    if (*p < '0' || *p > '9') return false;
    value = value * 10 + (*p - '0');
  }
  if (value < low || value > high) return false;
  out = value;
  return true;
}

void readScreenSize() {
  // The environment is read only while the width is 0, so a setScreenSize call made before the
  // first query wins over ZANDREL_SCREEN.
  if (screenW != 0) return;
  int w = 240, h = 320;
  const char* value = std::getenv("ZANDREL_SCREEN");
  // An unset variable keeps 240x320; a variable that is set but fails to parse, even an empty one,
  // ends the process with status 2.
  if (value != nullptr && !parseScreenSize(value, w, h)) {
    std::fprintf(stderr,
                 "zandrel: ZANDREL_SCREEN must be WIDTHxHEIGHT, the width from %d and the height "
                 "from %d (the smallest screen the menus and dialogs fit), each up to %d (got "
                 "\"%s\")\n",
                 minScreenWidth, minScreenHeight, maxScreenSide, value);
    std::exit(2);
  }
  screenW = w;
  screenH = h;
}

}  // namespace

bool parseScreenSize(const char* text, int& width, int& height) {
  // Splits at the first 'x': "240x320" gives 240 and 320, while "240x320x1" fails because the
  // height part holds a non-digit.
  const char* x = std::strchr(text, 'x');
  if (x == nullptr) return false;
  int w, h;
  if (!parseBounded(text, x, minScreenWidth, maxScreenSide, w)) return false;
  if (!parseBounded(x + 1, x + std::strlen(x), minScreenHeight, maxScreenSide, h)) return false;
  width = w;
  height = h;
  return true;
}

void setScreenSize(int width, int height) {
  screenW = width;
  screenH = height;
}

int screenWidth() {
  readScreenSize();
  return screenW;
}

int screenHeight() {
  readScreenSize();
  return screenH;
}

int languageFromEnvironment() {
  for (const char* name : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
    const char* value = std::getenv(name);
    if (value == nullptr || *value == '\0') continue;
    // The first non-empty variable decides alone: LC_ALL=C with LANG=zh_CN still yields English.
    return std::strncmp(value, "zh", 2) == 0 ? languageChinese : languageEnglish;
  }
  return languageEnglish;
}

int defaultLanguageId() {
  return host::language();
}

}  // namespace platform
