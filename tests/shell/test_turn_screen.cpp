// A screen that turns or changes size while the program runs (a phone's browser): the board is
// laid out for the new size with the position, the walk and the verdict kept, exactly as a
// program started at that size shows them; boxes and menus finish first.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "board/go_board.h"
#include "platform/core/framebuffer.h"
#include "platform/core/system.h"
#include "platform/headless/headless.h"
#include "platform/platform.h"
#include "resources/ids.h"
#include "shell/shell.h"

namespace {

using platform::host::EventKind;

std::vector<int> observed;  // what the screen observer heard: 1 kept, 0 restarted
void observe(bool kept) {
  observed.push_back(kept ? 1 : 0);
}

void startAt(int w, int h) {
  platform::setScreenSize(w, h);
  platform::headless::setLanguage(platform::languageEnglish);
  platform::headless::clearSettings();
  shell::setScreenObserver(observe);
  observed.clear();
  ASSERT_TRUE(shell::restart().running);
  shell::runUntilIdle();
}

void finish() {
  shell::setScreenObserver(nullptr);
  goBoard.mainWindow = nullptr;
  platform::resetState();
  platform::setScreenSize(240, 320);
}

// Taps the point of the shown board, in device pixels at the present layout.
void tapPoint(int column, int row) {
  const int x = goBoard.columnToX(column), y = goBoard.rowToY(row) + platform::topBarHeight;
  platform::headless::pushEvent({EventKind::stylusDown, x, y, 0});
  platform::headless::pushEvent({EventKind::stylusUp, x, y, 0});
  shell::runUntilIdle();
}

void turnTo(int w, int h) {
  platform::headless::pushEvent({EventKind::resize, w, h, 0});
  shell::runUntilIdle();
}

std::vector<std::uint32_t> screen() {
  const std::uint32_t* p = platform::framebuffer::pixels();
  return std::vector<std::uint32_t>(
      p, p + platform::framebuffer::width() * platform::framebuffer::height());
}

// Where two screens of the present width differ: the bounding box of the differing pixels.
std::string differences(const std::vector<std::uint32_t>& a, const std::vector<std::uint32_t>& b) {
  if (a.size() != b.size()) return "sizes differ";
  const int w = platform::framebuffer::width();
  int left = w, top = 1 << 30, right = -1, bottom = -1, count = 0;
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (a[i] == b[i]) continue;
    const int x = static_cast<int>(i) % w, y = static_cast<int>(i) / w;
    ++count;
    left = x < left ? x : left;
    right = x > right ? x : right;
    top = y < top ? y : top;
    bottom = y > bottom ? y : bottom;
  }
  return std::to_string(count) + " pixels differ within (" + std::to_string(left) + ", " +
         std::to_string(top) + ") to (" + std::to_string(right) + ", " + std::to_string(bottom) +
         ")";
}

struct Shown {
  std::string history;
  int node;
  int cell;
  std::vector<std::uint32_t> pixels;
};

Shown shown() {
  return Shown{goBoard.history, goBoard.currentNode, goBoard.cellSize, screen()};
}

TEST(TurnScreen, ThePositionStaysAndTheScreenIsThatOfTheNewSize) {
  struct Case {
    int fromW, fromH, toW, toH;
  };
  // Portrait to landscape and back, a phone's viewport, and sizes beyond the accepted range
  // (taken at the nearest accepted size).
  const Case cases[] = {
      {300, 400, 400, 300}, {400, 300, 300, 400}, {390, 808, 844, 354}, {240, 320, 100, 5000}};
  for (const Case& c : cases) {
    const std::string name = std::to_string(c.fromW) + "x" + std::to_string(c.fromH) + " to " +
                             std::to_string(c.toW) + "x" + std::to_string(c.toH);
    const int w = c.toW < platform::minScreenWidth ? platform::minScreenWidth : c.toW;
    const int h = c.toH > platform::maxScreenSide ? platform::maxScreenSide : c.toH;
    // The same play at the new size from the start: a wrong move (1, 1), answered.
    startAt(w, h);
    tapPoint(1, 1);
    const Shown expected = shown();
    ASSERT_GT(expected.history.size(), 2u) << name << ": the move was not answered";
    finish();

    startAt(c.fromW, c.fromH);
    tapPoint(1, 1);
    const Shown before = shown();
    turnTo(c.toW, c.toH);
    const Shown after = shown();
    EXPECT_EQ(platform::framebuffer::width(), w) << name;
    EXPECT_EQ(platform::framebuffer::height(), h) << name;
    EXPECT_EQ(after.history, before.history) << name;
    EXPECT_EQ(after.node, before.node) << name;
    EXPECT_EQ(after.cell, expected.cell) << name;
    EXPECT_TRUE(after.pixels == expected.pixels)
        << name
        << ": not the screen of a fresh start: " << differences(after.pixels, expected.pixels);
    EXPECT_EQ(observed, std::vector<int>{1}) << name;
    // The same size again changes nothing and is not reported.
    turnTo(c.toW, c.toH);
    EXPECT_EQ(observed.size(), 1u) << name;
    finish();
  }
}

TEST(TurnScreen, AnOpenBoxFinishesOnTheOldScreen) {
  startAt(300, 400);
  const std::vector<std::uint32_t> board = screen();
  // The selection dialog is up when the screen turns: it stays as it was laid out until it is
  // cancelled, and only then does the screen change.
  std::vector<int> sizesWhileOpen;
  static std::vector<int>* seen = &sizesWhileOpen;
  platform::headless::setWaitHook([] {
    seen->push_back(platform::framebuffer::width());
    if (seen->size() == 1) {
      platform::headless::pushEvent({EventKind::resize, 400, 300, 0});
    } else {
      platform::headless::pushEvent({EventKind::key, 0, 0, platform::key::escape});
    }
    return true;
  });
  platform::postMessage(goBoard.mainWindow, platform::msg::command,
                        static_cast<platform::WParam>(ids::command::selectProblem), 0);
  shell::runUntilIdle();
  platform::headless::setWaitHook(nullptr);
  EXPECT_EQ(sizesWhileOpen, (std::vector<int>{300, 300}));
  EXPECT_EQ(platform::framebuffer::width(), 400);
  EXPECT_EQ(observed, std::vector<int>{1});
  finish();
  startAt(400, 300);
  const std::vector<std::uint32_t> fresh = screen();
  finish();
  startAt(300, 400);
  turnTo(400, 300);
  EXPECT_TRUE(screen() == fresh) << "the plain board after the turn is not a fresh start's: "
                                 << differences(screen(), fresh);
  EXPECT_FALSE(board == fresh);
  finish();
}

TEST(TurnScreen, StonesBeyondTheNewBoardRestartTheProblem) {
  // Free play on a tall screen, a stone on the lowest shown row: a wide screen shows fewer rows.
  startAt(240, 600);
  goBoard.toggleFreePlay();
  shell::runUntilIdle();
  const int lowest = goBoard.rowsShown;
  tapPoint(1, lowest);
  ASSERT_NE(goBoard.cells[1][lowest], 0) << "the stone was not placed";
  turnTo(600, 300);
  ASSERT_LT(goBoard.rowsShown, lowest);
  EXPECT_EQ(observed, std::vector<int>{0});
  EXPECT_EQ(goBoard.history[0], '\0') << "the problem restarts from its setup";
  finish();
}

}  // namespace
