// Every command stays reachable on every accepted screen: the menu bar's buttons, the popup's
// items and the boxes fit the screen in both languages, with every soft-key caption.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include "board/go_board.h"
#include "platform/core/system.h"
#include "platform/core/widgets.h"
#include "platform/headless/headless.h"
#include "platform/platform.h"
#include "resources/ids.h"
#include "shell/shell.h"

namespace {

using platform::Rect;
using platform::core::LaidOut;

// The inner rectangle must be non-empty as well as inside: a button of zero width counts as not
// fitting.
bool within(const Rect& inner, const Rect& outer) {
  return inner.left >= outer.left && inner.top >= outer.top && inner.right <= outer.right &&
         inner.bottom <= outer.bottom && inner.right > inner.left && inner.bottom > inner.top;
}

std::string text(const Rect& r) {
  return "(" + std::to_string(r.left) + ", " + std::to_string(r.top) + ", " +
         std::to_string(r.right) + ", " + std::to_string(r.bottom) + ")";
}

// What did not fit, as messages; the boxes are looked at from the wait hook while they are up.
std::vector<std::string> problems;
// The wait hook takes no arguments, so the size under test is kept here for checkBox.
int screenW = 0, screenH = 0;

// Entry 0 of the modal layout is the box itself, and the other entries are its items, which must
// lie inside it.
void checkBox(const char* what) {
  LaidOut laid[32];
  const int n = platform::core::modalLayout(laid, 32);
  if (n == 0) {
    problems.push_back(std::string(what) + ": no box opened");
    return;
  }
  // Between the top bar and the menu bar: nothing of the bar is covered.
  const Rect area{0, platform::topBarHeight, screenW, screenH - platform::core::menuBarReserved()};
  if (!within(laid[0].rect, area))
    problems.push_back(std::string(what) + " " + text(laid[0].rect) + " leaves " + text(area));
  for (int i = 1; i < n; ++i)
    if (!within(laid[i].rect, laid[0].rect))
      problems.push_back(std::string(what) + ": item " + std::to_string(laid[i].id) + " " +
                         text(laid[i].rect) + " leaves the box " + text(laid[0].rect));
}

// This names the box being opened, for checkBox's messages; it is set before each command is
// posted.
const char* openedBox = "";
// This runs while a box waits for input: the box is checked, then Escape is queued to close it, so
// runUntilIdle can return.
bool inspectAndClose() {
  checkBox(openedBox);
  platform::headless::pushEvent({platform::host::EventKind::key, 0, 0, platform::key::escape});
  return true;
}

// A tap is a stylus down and up at the rectangle's centre, handled before returning.
void tapDevice(const Rect& r) {
  const int x = (r.left + r.right) / 2, y = (r.top + r.bottom) / 2;
  platform::headless::pushEvent({platform::host::EventKind::stylusDown, x, y, 0});
  platform::headless::pushEvent({platform::host::EventKind::stylusUp, x, y, 0});
  shell::runUntilIdle();
}

// The bar must show at least four buttons. Each must lie in the bottom strip of menuBarHeight and
// be at least as wide as its caption needs.
void checkBar(const char* state) {
  LaidOut bar[8];
  const int n = platform::core::menuBarLayout(bar, 8);
  if (n < 4) problems.push_back(std::string(state) + ": the bar has " + std::to_string(n));
  const Rect barArea{0, screenH - platform::menuBarHeight, screenW, screenH};
  for (int i = 0; i < n; ++i) {
    if (!within(bar[i].rect, barArea) || bar[i].rect.right - bar[i].rect.left < bar[i].needed)
      problems.push_back(std::string(state) + ": button " + std::to_string(bar[i].id) + " at " +
                         text(bar[i].rect) + " needs " + std::to_string(bar[i].needed));
  }
}

// With no menu button in the bar, no popup is checked. Otherwise the popup must be tall enough for
// its items, stay between the top bar and the menu bar, and hold every item; Escape then closes
// it.
void checkPopup() {
  LaidOut bar[8];
  const int n = platform::core::menuBarLayout(bar, 8);
  const LaidOut* menu =
      std::find_if(bar, bar + n, [](const LaidOut& b) { return b.id == ids::command::menu; });
  if (menu == bar + n) return;
  tapDevice(menu->rect);
  LaidOut laid[20];
  const int count = platform::core::popupLayout(laid, 20);
  const Rect area{0, platform::topBarHeight, screenW, screenH - platform::core::menuBarReserved()};
  if (count == 0) {
    problems.push_back("the popup did not open");
  } else {
    if (!within(laid[0].rect, area) || laid[0].rect.bottom - laid[0].rect.top < laid[0].needed)
      problems.push_back("popup " + text(laid[0].rect) + " needs height " +
                         std::to_string(laid[0].needed) + " within " + text(area));
    for (int i = 1; i < count; ++i)
      if (!within(laid[i].rect, laid[0].rect))
        problems.push_back("popup item " + std::to_string(laid[i].id) + " " + text(laid[i].rect) +
                           " leaves the popup");
  }
  platform::headless::pushEvent({platform::host::EventKind::key, 0, 0, platform::key::escape});
  shell::runUntilIdle();
}

// Each call starts the shell afresh at the given size and language. It checks the bar in three
// states, then the popup and the two boxes, and returns every message gathered.
std::vector<std::string> checkScreen(int w, int h, int language) {
  problems.clear();
  screenW = w;
  screenH = h;
  platform::setScreenSize(w, h);
  platform::headless::setLanguage(language);
  platform::headless::setWaitHook(inspectAndClose);
  if (!shell::restart().running) return {"the program did not start"};
  shell::runUntilIdle();
  checkBar("hint");
  checkPopup();
  const struct {
    unsigned notification;
    const char* state;
  } states[] = {{notifyVariationWaiting, "next variation"}, {notifySolved, "next problem"}};
  for (const auto& s : states) {
    // These notifications put the bar into its next-variation and next-problem states, so those
    // captions are measured too.
    platform::postMessage(goBoard.mainWindow, s.notification, 0, 0);
    shell::runUntilIdle();
    checkBar(s.state);
  }
  const struct {
    int command;
    const char* what;
  } boxes[] = {{ids::command::selectProblem, "the selection dialog"},
               {ids::command::aboutMenu, "the About box"}};
  for (const auto& b : boxes) {
    openedBox = b.what;
    platform::postMessage(goBoard.mainWindow, platform::msg::command,
                          static_cast<platform::WParam>(b.command), 0);
    // The box opens inside this call, and inspectAndClose checks it and closes it.
    shell::runUntilIdle();
  }
  // The hook, the window and the platform state are cleared, so the next screen starts from
  // nothing.
  platform::headless::setWaitHook(nullptr);
  goBoard.mainWindow = nullptr;
  platform::resetState();
  return problems;
}

TEST(ScreenFit, EveryCommandIsReachableOnEveryAcceptedScreen) {
  using platform::maxScreenSide;
  const int minW = platform::minScreenWidth, minH = platform::minScreenHeight;
  std::vector<std::pair<int, int>> screens;
  // Near the smallest accepted sizes pixel by pixel, then across the range.
  for (int w = minW; w < minW + 40; ++w) screens.emplace_back(w, minH);
  for (int h = minH; h < minH + 40; ++h) screens.emplace_back(minW, h);
  // From there, steps of 97 pixels up to maxScreenSide try each side as a width, as a square, and
  // as a height.
  for (int side = minW + 40; side <= maxScreenSide; side += 97) {
    screens.emplace_back(side, minH);
    screens.emplace_back(std::max(side, minW), std::max(side, minH));
    if (side >= minH) screens.emplace_back(minW, side);
  }
  screens.emplace_back(maxScreenSide, maxScreenSide);
  for (int language : {platform::languageEnglish, platform::languageChinese})
    for (const auto& [w, h] : screens) {
      const std::vector<std::string> found = checkScreen(w, h, language);
      // The streamed message is evaluated only when the expectation fails, so front() is reached
      // only when found holds a message.
      EXPECT_TRUE(found.empty()) << w << "x" << h
                                 << (language == platform::languageEnglish ? " in English: "
                                                                           : " in Chinese: ")
                                 << found.front();
    }
  // The 240 x 320 screen is restored for the tests that follow.
  platform::setScreenSize(240, 320);
}

// Each screen one pixel below the minimum must report at least one thing that does not fit.
TEST(ScreenFit, TheSmallestAcceptedScreenIsTheSmallestThatFits) {
  // One pixel less either way loses a command: the range is what the interface needs.
  EXPECT_FALSE(checkScreen(platform::minScreenWidth - 1, 320, platform::languageEnglish).empty())
      << "the bar's captions need the width";
  EXPECT_FALSE(checkScreen(240, platform::minScreenHeight - 1, platform::languageEnglish).empty())
      << "the selection dialog needs the height";
  platform::setScreenSize(240, 320);
}

}  // namespace
