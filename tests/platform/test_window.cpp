// The window, message and paint behaviour of the platform core, on the headless host.
#include <gtest/gtest.h>

#include <cstdlib>
#include <vector>

#include "platform/core/framebuffer.h"
#include "platform/core/system.h"
#include "platform/headless/headless.h"
#include "platform/platform.h"

using namespace platform;

namespace {

// One entry per message the recording procedure received, kept in arrival order so a test can
// check the ids and parameters after pumping.
struct Seen {
  unsigned id;
  WParam wParam;
  LParam lParam;
};
// Shared by every test in the file. SetUp clears it before creating the window, so the create
// message of the current test's window is its first entry.
std::vector<Seen> seen;
std::vector<Rect> paintAreas;
bool paintErased = false;
bool windowExistedAtCreate = false;

// Logs every message before handling it. On create it asks findWindow, with any title, whether the
// window can already be found. On paint it records the area and samples its top-left pixel. Every
// other message goes to the default procedure, which is how close ends up destroying the window.
Result recordingProcedure(Window window, unsigned message, WParam wParam, LParam lParam) {
  seen.push_back(Seen{message, wParam, lParam});
  if (message == msg::create) windowExistedAtCreate = findWindow(u"TEST", nullptr) != nullptr;
  if (message == msg::paint) {
    Rect area{};
    Surface s = beginPaint(window, &area);
    // Client coordinates start below the top bar, so the framebuffer row is topBarHeight plus
    // area.top. For area {0, 0, 8, 8} on a screen w pixels wide, the sampled index is topBarHeight
    // * w.
    paintAreas.push_back(area);
    // The erase paints white; the screen starts black.
    paintErased =
        framebuffer::pixels()[(topBarHeight + area.top) * framebuffer::width() + area.left] ==
        rgb(255, 255, 255);
    // Returning 0 here without calling the default procedure leaves validation to beginPaint and
    // endPaint. The merge test's second pump expects no further paint.
    endPaint(window, s);
    return 0;
  }
  return defaultWindowProcedure(window, message, wParam, lParam);
}

class WindowTest : public ::testing::Test {
 protected:
  // The class is registered and the window created on every SetUp, after resetState and after seen
  // is cleared. Each test therefore starts from its own create message.
  void SetUp() override {
    ASSERT_TRUE(start());
    resetState();
    seen.clear();
    paintAreas.clear();
    ASSERT_TRUE(registerWindowClass(u"TEST", recordingProcedure, 0));
    window = createWindow(u"TEST", u"Title");
    ASSERT_NE(window, nullptr);
  }
  void TearDown() override { resetState(); }

  // Runs the loop until idle; returns the ids handled.
  std::vector<unsigned> pump() {
    std::size_t before = seen.size();
    Message m{};
    while (peekMessage(m)) {
      if (m.id == msg::quit) {
        quitCode = static_cast<int>(m.wParam);
        break;
      }
      dispatchMessage(m);
    }
    std::vector<unsigned> ids;
    for (std::size_t i = before; i < seen.size(); ++i) ids.push_back(seen[i].id);
    return ids;
  }

  // Down and up at the same point in device coordinates, which include the top bar, unlike the
  // client coordinates that messages carry.
  void tapDevice(int x, int y) {
    headless::pushEvent(host::InputEvent{host::EventKind::stylusDown, x, y, 0});
    headless::pushEvent(host::InputEvent{host::EventKind::stylusUp, x, y, 0});
  }

  Window window = nullptr;
  // Stays -1 unless pump meets a quit message.
  int quitCode = -1;
};

// Create is handled synchronously inside createWindow, so seen already holds it when SetUp
// returns.
TEST_F(WindowTest, CreationIsHandledBeforeCreateReturns) {
  ASSERT_FALSE(seen.empty());
  EXPECT_EQ(seen.front().id, msg::create);
  EXPECT_TRUE(windowExistedAtCreate);
  EXPECT_EQ(findWindow(u"TEST", u"Title"), window);
  EXPECT_EQ(findWindow(u"TEST", u"Other"), nullptr);
  // A second window of any title is refused while the first one exists.
  EXPECT_EQ(createWindow(u"TEST", u"Second"), nullptr) << "one main window only";
}

// sendMessage runs the procedure at once, so msg::user + 9 is recorded before pumping. The two
// posted messages then arrive in the order they were posted.
TEST_F(WindowTest, PostedMessagesArriveInOrderAndSentOnesAtOnce) {
  postMessage(window, msg::user + 2, 0, 0);
  postMessage(window, msg::user + 5, 0, 0);
  EXPECT_EQ(sendMessage(window, msg::user + 9, 0, 0), 0);
  EXPECT_EQ(seen.back().id, msg::user + 9);
  EXPECT_EQ(pump(), (std::vector<unsigned>{msg::user + 2, msg::user + 5}));
}

// The first pump drains whatever showing the window queued. Clearing paintAreas afterwards keeps
// only the paint under test.
TEST_F(WindowTest, InvalidationsMergeIntoOnePaintAfterThePostedMessages) {
  showWindow(window, 1);
  pump();
  paintAreas.clear();
  Rect a{10, 10, 20, 20}, b{30, 5, 40, 15};
  invalidateRect(window, &a, false);
  postMessage(window, msg::user, 0, 0);
  invalidateRect(window, &b, false);
  // Paint comes after the posted message even though an invalidation was made before it was
  // posted. The two rectangles merge into one paint whose area bounds both: left min(10, 30) = 10,
  // top min(10, 5) = 5, right max(20, 40) = 40, bottom max(20, 15) = 20.
  EXPECT_EQ(pump(), (std::vector<unsigned>{msg::user, msg::paint}));
  ASSERT_EQ(paintAreas.size(), 1u);
  EXPECT_EQ(paintAreas[0].left, 10);
  EXPECT_EQ(paintAreas[0].top, 5);
  EXPECT_EQ(paintAreas[0].right, 40);
  EXPECT_EQ(paintAreas[0].bottom, 20);
  EXPECT_TRUE(pump().empty()) << "the paint validated the area";
}

TEST_F(WindowTest, PaintSurfaceIsClippedToTheInvalidArea) {
  showWindow(window, 1);
  pump();
  Rect a{0, 0, 4, 4}, b{10, 0, 14, 4};
  invalidateRect(window, &a, false);
  invalidateRect(window, &b, false);
  Surface s = beginPaint(window, nullptr);
  Brush red = createSolidBrush(rgb(255, 0, 0));
  fillRect(s, Rect{0, 0, 20, 4}, red);
  endPaint(window, s);
  deleteBrush(red);
  const std::uint32_t* px = framebuffer::pixels();
  const int w = framebuffer::width();
  EXPECT_EQ(px[topBarHeight * w + 2], rgb(255, 0, 0));
  EXPECT_NE(px[topBarHeight * w + 7], rgb(255, 0, 0)) << "between the two rectangles";
  EXPECT_EQ(px[topBarHeight * w + 12], rgb(255, 0, 0));
}

// The window surface paints the area black first. After an invalidation without erase, the sampled
// pixel stays black and paintErased is false. With erase it becomes white.
TEST_F(WindowTest, EraseIsDoneOnlyWhenAsked) {
  showWindow(window, 1);
  pump();
  // Paint everything black, then invalidate without and with erase.
  Surface s = getWindowSurface(window);
  Brush blackBrush = createSolidBrush(rgb(0, 0, 0));
  fillRect(s, clientRect(window), blackBrush);
  releaseWindowSurface(window, s);
  deleteBrush(blackBrush);
  Rect r{0, 0, 8, 8};
  invalidateRect(window, &r, false);
  pump();
  EXPECT_FALSE(paintErased);
  invalidateRect(window, &r, true);
  pump();
  EXPECT_TRUE(paintErased);
}

// The first takeRecord discards earlier presents so that only the release is counted. The
// presented rectangle is in device coordinates: client {5, 0, 9, 3} becomes {5, topBarHeight, 9,
// topBarHeight + 3}. The row just above, inside the top bar, keeps its colour.
TEST_F(WindowTest, WindowSurfaceDrawsBelowTheTopBarAndPresentsWhatChanged) {
  Surface s = getWindowSurface(window);
  Brush green = createSolidBrush(rgb(0, 255, 0));
  headless::takeRecord();
  fillRect(s, Rect{5, 0, 9, 3}, green);
  releaseWindowSurface(window, s);
  deleteBrush(green);
  EXPECT_EQ(headless::takeRecord().presents, 1);
  Rect p = headless::lastPresented();
  EXPECT_EQ(p.left, 5);
  EXPECT_EQ(p.top, topBarHeight);
  EXPECT_EQ(p.right, 9);
  EXPECT_EQ(p.bottom, topBarHeight + 3);
  EXPECT_EQ(framebuffer::pixels()[topBarHeight * framebuffer::width() + 5], rgb(0, 255, 0));
  EXPECT_NE(framebuffer::pixels()[(topBarHeight - 1) * framebuffer::width() + 5], rgb(0, 255, 0));
}

// Only y is shifted when device points become client points: stylus up at (22, 32) arrives as (22,
// 32 - topBarHeight). A key event's code arrives as wParam.
TEST_F(WindowTest, StylusBecomesClientPointerMessages) {
  headless::pushEvent(host::InputEvent{host::EventKind::stylusDown, 20, 30, 0});
  headless::pushEvent(host::InputEvent{host::EventKind::stylusMove, 21, 31, 0});
  headless::pushEvent(host::InputEvent{host::EventKind::stylusUp, 22, 32, 0});
  headless::pushEvent(host::InputEvent{host::EventKind::secondaryUp, 50, 60, 0});
  headless::pushEvent(host::InputEvent{host::EventKind::key, 0, 0, 13});
  std::size_t before = seen.size();
  EXPECT_EQ(pump(), (std::vector<unsigned>{msg::penDown, msg::penMove, msg::penUp, msg::secondaryUp,
                                           msg::keyDown}));
  EXPECT_EQ(paramX(seen[before + 2].lParam), 22);
  EXPECT_EQ(paramY(seen[before + 2].lParam), 32 - topBarHeight);
  EXPECT_EQ(paramY(seen[before + 3].lParam), 60 - topBarHeight);
  EXPECT_EQ(seen[before + 4].wParam, 13u);
}

// Taps inside the top bar become no client messages, except near the right edge, where the "ok"
// press becomes a command with wParam 1.
TEST_F(WindowTest, OkButtonSendsCommandOneAndTheRestOfTheBarNothing) {
  tapDevice(100, 10);  // the title
  EXPECT_TRUE(pump().empty());
  tapDevice(screenWidth() - 5, 20);
  std::size_t before = seen.size();
  EXPECT_EQ(pump(), (std::vector<unsigned>{msg::command}));
  EXPECT_EQ(seen[before].wParam, 1u);
  // A stroke that starts on "ok" but ends on the board is no press.
  headless::pushEvent(host::InputEvent{host::EventKind::stylusDown, screenWidth() - 5, 5, 0});
  headless::pushEvent(host::InputEvent{host::EventKind::stylusUp, 30, 100, 0});
  EXPECT_TRUE(pump().empty());
}

// getMessage returns true for ordinary messages and false for quit. On quit it leaves the exit
// code in wParam, after the messages posted before the quit.
TEST_F(WindowTest, QuitEndsTheLoopWithItsExitCode) {
  postMessage(window, msg::user, 0, 0);
  postQuitMessage(7);
  Message m{};
  ASSERT_TRUE(getMessage(m));
  EXPECT_EQ(m.id, msg::user);
  EXPECT_FALSE(getMessage(m));
  EXPECT_EQ(m.wParam, 7u);
}

// A close from the host is delivered to the window as msg::close.
TEST_F(WindowTest, CloseFromTheHostReachesTheWindow) {
  headless::pushEvent(host::InputEvent{host::EventKind::close, 0, 0, 0});
  std::vector<unsigned> ids = pump();
  ASSERT_GE(ids.size(), 1u);
  EXPECT_EQ(ids[0], msg::close);
  // The default handling of close destroys the window.
  EXPECT_EQ(findWindow(u"TEST", nullptr), nullptr);
}

// Only digits, a lowercase x, then digits are accepted. Signs, spaces, a third part, a capital X
// and a width too large for an int are all refused. The cases fix the edges: width 233 is refused
// and 234 accepted, height 273 is refused and 274 accepted, and 2049 is refused while 2048 is
// accepted. w and h are checked only for accepted texts.
TEST(ScreenSize, ParsesOnlyWellFormedSizesInRange) {
  struct Case {
    const char* text;
    bool ok;
    int w, h;
  };
  const Case cases[] = {
      {"240x320", true, 240, 320}, {"234x274", true, 234, 274}, {"2048x2048", true, 2048, 2048},
      {"233x320", false, 0, 0},    {"240x273", false, 0, 0},    {"120x120", false, 0, 0},
      {"240x2049", false, 0, 0},   {"240", false, 0, 0},        {"240x", false, 0, 0},
      {"x320", false, 0, 0},       {"240x320x1", false, 0, 0},  {" 240x320", false, 0, 0},
      {"-240x320", false, 0, 0},   {"240X320", false, 0, 0},    {"99999999999x320", false, 0, 0},
      {"", false, 0, 0},
  };
  for (const Case& c : cases) {
    int w = 0, h = 0;
    EXPECT_EQ(parseScreenSize(c.text, w, h), c.ok) << c.text;
    if (c.ok) {
      EXPECT_EQ(w, c.w) << c.text;
      EXPECT_EQ(h, c.h) << c.text;
    }
  }
}

// The first of LC_ALL, LC_MESSAGES and LANG that is set and not empty decides. An empty LC_ALL
// passes the choice on, so zh_TW wins, while "C" means English even though LANG is zh_CN. With
// none set, the answer is English.
TEST(Language, ChineseOnlyWhenTheFirstSetVariableSaysZh) {
  struct Case {
    const char* all;
    const char* messages;
    const char* lang;
    int expected;
  };
  const Case cases[] = {
      {nullptr, nullptr, "zh_CN.UTF-8", languageChinese},
      {nullptr, nullptr, "en_GB.UTF-8", languageEnglish},
      {"", "zh_TW", "en_US", languageChinese},
      {"C", nullptr, "zh_CN", languageEnglish},
      {nullptr, nullptr, nullptr, languageEnglish},
  };
  for (const Case& c : cases) {
    const char* names[] = {"LC_ALL", "LC_MESSAGES", "LANG"};
    const char* values[] = {c.all, c.messages, c.lang};
    // All three variables are set or unset for every case, so no value leaks from the case before.
    for (int i = 0; i < 3; ++i) {
      if (values[i] == nullptr)
        unsetenv(names[i]);
      else
        setenv(names[i], values[i], 1);
    }
    EXPECT_EQ(languageFromEnvironment(), c.expected)
        << (c.all ? c.all : "-") << " " << (c.messages ? c.messages : "-") << " "
        << (c.lang ? c.lang : "-");
  }
}

// EXPECT_EXIT runs the block in a child process. 100x320 is outside the accepted range, so the
// process must exit with status 2 and print something matching the variable's name.
TEST(ScreenSize, BadEnvironmentValueExitsWithStatusTwo) {
  EXPECT_EXIT(
      {
        setenv("ZANDREL_SCREEN", "100x320", 1);
        setScreenSize(0, 0);  // forget the size read so far
        screenWidth();
      },
      ::testing::ExitedWithCode(2), "ZANDREL_SCREEN");
}

}  // namespace
