// The tutor through the real window procedure on the headless host: verdicts with their
// notifications and sounds, the opponent's choice of replies, takeback, next variation, hint,
// input in both modes, the pass, the banner, and every catalogue problem solved by the script
// runner.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "board/consistency.h"
#include "board/go_board.h"
#include "platform/core/framebuffer.h"
#include "platform/core/system.h"
#include "platform/core/widgets.h"
#include "platform/headless/headless.h"
#include "platform/platform.h"
#include "problems/catalogue.h"
#include "resources/ids.h"
#include "shell/shell.h"
#include "tests/support/golden.h"
#include "tools/check/screen_check.h"
#include "view/status_banner.h"

namespace {

namespace fb = platform::framebuffer;
using platform::Cursor;
using Frame = std::vector<std::uint32_t>;

// Colours the frame checks compare pixels against: hint green for the marks shown during a hint's
// pause, marker red for the point marker and the free-play corner mark, and ink and paper for the
// verdict text.
const platform::Rgb hintGreen = platform::rgb(0, 255, 0);
const platform::Rgb markerRed = platform::rgb(255, 0, 0);
const platform::Rgb ink = platform::rgb(0, 0, 0);
const platform::Rgb paper = platform::rgb(255, 255, 255);

// The player's move A (2, 2) has two replies, each followed by a correct leaf:
// nodes 1 A; 2 R1 (3, 3), 3 its leaf (4, 4); 4 R2 (1, 3), 5 its leaf (2, 4).
constexpr const char* twoReplies = "00000~1BB0 ~2CC0 ~3DD1 ~2AC0 ~3BD1 ~";
// Nodes 1 (2, 2), the one correct move, ending the line at once.
constexpr const char* firstMoveWins = "00000~1BB1 ~";

// Named empty expectations, so that EXPECT_EQ compares against a typed empty vector rather than a
// brace list.
const std::vector<unsigned> none{};
const std::vector<std::string> silent{};

// What the program did since the last look.
struct Seen {
  // Notifications are the ones pump kept from the message loop; sounds, sleeps, cursors and
  // presents come from the headless host's record, and each look at them empties that record.
  std::vector<unsigned> notifications;
  std::vector<std::string> sounds;
  std::vector<int> sleeps;
  std::vector<Cursor> cursors;
  int presents = 0;
};

// The standing text is null when no banner stands. Mapping null to an empty string lets every test
// compare with u"" in either case.
std::u16string bannerText() {
  const char16_t* text = banner::standingText();
  return text == nullptr ? u"" : text;
}

// Every test works on the one global goBoard. SetUp restarts the shell in English and TearDown
// resets the platform, so no test sees another's board, hook or window.
class Tutor : public ::testing::Test {
 protected:
  void SetUp() override { start(platform::languageEnglish); }

  void TearDown() override { stop(); }

  // The language is set before the restart, and the restart must report a running program. The
  // closing seen() drains the startup notifications and record, so a test's first look holds only
  // what it caused.
  void start(int language) {
    platform::headless::setLanguage(language);
    ASSERT_TRUE(shell::restart().running);
    seen();
  }

  // The sleep hook may capture this fixture, so it is cleared before the fixture goes away. The
  // main window pointer is dropped before the platform state is reset.
  void stop() {
    platform::headless::setSleepHook(nullptr);
    goBoard.mainWindow = nullptr;
    platform::resetState();
  }

  // A problem of 6 x 4 points, shown 6 x 7 with 40-pixel cells; the pass substitute block is
  // columns 4..6, rows 5..7.
  void open(const char* setup, const char* tree) {
    // Width and height are set before indexProblemTree, which indexes the texts just copied in.
    // The closing seen() swallows the notifications and repaint of the opening.
    std::strcpy(goBoard.setupText, setup);
    std::strcpy(goBoard.treeText, tree);
    goBoard.problemWidth = 6;
    goBoard.problemHeight = 4;
    goBoard.indexProblemTree();
    seen();
  }

  // loadProblem opens whichever problem problemNumber names, so the number must be set first.
  void openCatalogue(int n) {
    goBoard.problemNumber = n;
    goBoard.loadProblem();
    seen();
  }

  // Runs the program's loop until idle, keeping the notifications.
  void pump() {
    // Only messages whose IDs lie from notifyMoveAccepted to notifyProblemOpened are recorded, so
    // this relies on the notify IDs forming one contiguous range. The callback returns true for
    // every message, whether kept or not.
    const shell::LoopResult result = shell::runUntilIdle(
        [](void* context, const platform::Message& m) {
          if (m.id >= notifyMoveAccepted && m.id <= notifyProblemOpened)
            static_cast<Tutor*>(context)->notifications.push_back(m.id);
          return true;
        },
        this);
    // Any other end of the loop fails the test, as well as any test that called pump.
    ASSERT_EQ(result.end, shell::LoopResult::End::idle);
  }

  // Each look runs the loop first, so events pushed since the last look are handled before the
  // record is taken.
  Seen seen() {
    pump();
    platform::headless::Record r = platform::headless::takeRecord();
    Seen s{std::move(notifications), r.sounds, r.sleeps, r.cursors, r.presents};
    // A moved-from vector is valid but in no specified state; clear() makes sure the next look
    // starts empty.
    notifications.clear();
    return s;
  }

  void push(platform::host::EventKind kind, int x, int y) {
    // Tests speak in client pixels. The host's events are in device pixels, which lie topBarHeight
    // lower, so y is shifted here, and at() shifts the same way when reading the frame.
    platform::headless::pushEvent({kind, x, y + platform::topBarHeight, 0});
  }

  // A stylus tap at client pixel (x, y).
  void tapPixel(int x, int y) {
    // A tap is a down and an up at the same pixel, handled together by one pump.
    push(platform::host::EventKind::stylusDown, x, y);
    push(platform::host::EventKind::stylusUp, x, y);
    pump();
  }
  // Board coordinates go to the pixel centre of the point, so tap(2, 2) lands on the point's
  // centre.
  void tap(int column, int row) { tapPixel(goBoard.columnToX(column), goBoard.rowToY(row)); }
  void key() {
    // A key event carries no position, so it bypasses push and its y is not shifted.
    platform::headless::pushEvent({platform::host::EventKind::key, 0, 0, 13});
    pump();
  }
  void secondary() {
    // Only an up event is sent, at (10, 10). The restart in the two-replies test comes from this.
    push(platform::host::EventKind::secondaryUp, 10, 10);
    pump();
  }
  void hover(int x, int y) {
    push(platform::host::EventKind::stylusMove, x, y);
    pump();
  }
  void hoverPoint(int column, int row) { hover(goBoard.columnToX(column), goBoard.rowToY(row)); }

  // Rows 1..4 of the board, X Black, O White, . empty, each ending in a newline.
  static std::string rows() {
    // Only rows 1..4 are read because open() makes every problem four rows high. For example,
    // "......\n.X....\n..O...\n......\n" means Black at (2, 2) and White at (3, 3).
    std::string out;
    for (int row = 1; row <= 4; ++row) {
      for (int column = 1; column <= goBoard.columnsShown; ++column) {
        const Colour c = GoBoard::cellColour(goBoard.cells[column][row]);
        out += c == black ? 'X' : c == white ? 'O' : '.';
      }
      out += '\n';
    }
    return out;
  }

  // The copy spans the whole framebuffer, top bar included; that is why at() adds topBarHeight.
  static Frame screen() { return Frame(fb::pixels(), fb::pixels() + fb::width() * fb::height()); }
  // A pixel of a frame at client coordinates.
  static std::uint32_t at(const Frame& frame, int x, int y) {
    // Row-major: device row y + topBarHeight, then column x.
    return frame[(y + platform::topBarHeight) * fb::width() + x];
  }
  static std::uint32_t centre(const Frame& frame, int column, int row) {
    return at(frame, goBoard.columnToX(column), goBoard.rowToY(row));
  }
  // Samples the top-left corner of the square one stone radius around the point, where a marked
  // point shows marker red.
  static std::uint32_t markerCorner(const Frame& frame, int column, int row) {
    return at(frame, goBoard.columnToX(column) - goBoard.stoneRadius,
              goBoard.rowToY(row) - goBoard.stoneRadius);
  }
  // The shown points whose centre is hint green.
  static std::vector<BoardPoint> greenPoints(const Frame& frame) {
    // Columns in the outer loop give the result in column order, then row order; the hint test
    // relies on this when it expects (2, 2) before (4, 2). Points whose centre lies at or below
    // the view's height are skipped, since they are not on the screen.
    std::vector<BoardPoint> found;
    for (int column = 1; column <= goBoard.columnsShown; ++column)
      for (int row = 1; row <= goBoard.rowsShown; ++row)
        if (goBoard.rowToY(row) < goBoard.viewHeight && centre(frame, column, row) == hintGreen)
          found.push_back(BoardPoint{column, row});
    return found;
  }
  static bool anyGreen(const Frame& frame) {
    for (std::uint32_t p : frame)
      if (p == hintGreen) return true;
    return false;
  }

  // Keeps a copy of the screen as it stands during every sleep.
  void captureSleeps() {
    // Every sleep appends one frame to duringSleep, so a test clears duringSleep before installing
    // the hook to count only its own pauses.
    platform::headless::setSleepHook([this](int) { duringSleep.push_back(screen()); });
  }

  // Plays the open problem to "Success" by taps, taking the first correct answer at each turn
  // and tapping once more after "Good". Returns the taps as client pixels.
  std::vector<platform::Point> solveByTaps() {
    // Each pass of the loop makes one tap. The guard of 100 taps stops the loop on a tree that
    // never ends in Success.
    std::vector<platform::Point> taps;
    for (int guard = 0; guard < 100 && goBoard.solved == 0; ++guard) {
      // While a variation is pending, the next variation does not depend on where the tap lands,
      // so (0, 0) serves.
      platform::Point target{0, 0};  // any tap takes the next variation after "Good"
      if (goBoard.variationPending == 0) {
        char answers[256];
        // collectAnswers writes two letters per correct answer and returns the count of letters,
        // so fewer than 2 means the tree offers Black nothing to play here.
        if (goBoard.sideToMove != black || goBoard.collectAnswers(answers) < 2) {
          ADD_FAILURE() << "no correct answer at node " << goBoard.currentNode << " after "
                        << goBoard.history;
          break;
        }
        BoardPoint p{GoBoard::letterToNumber(answers[0]), GoBoard::letterToNumber(answers[1])};
        // A pass cannot be tapped at its own point. passSubstitute moves the answer to its point
        // in the substitute block, and the next check must then find that point on the shown
        // board.
        if (GoBoard::isPass(p.column, p.row)) goBoard.passSubstitute(p.column, p.row);
        if (!goBoard.onShownBoard(p.column, p.row)) {
          ADD_FAILURE() << "answer " << answers[0] << answers[1] << " cannot be tapped";
          break;
        }
        target = platform::Point{goBoard.columnToX(p.column), goBoard.rowToY(p.row)};
      }
      taps.push_back(target);
      tapPixel(target.x, target.y);
    }
    return taps;
  }

  // Filled by pump's filter between looks, and moved out by seen().
  std::vector<unsigned> notifications;
  // Frames kept by the hook that captureSleeps installs, one per sleep.
  std::vector<Frame> duringSleep;
};

// ---- verdicts ----

// "Good" after the opponent's reply, Black to move: node 4 (5, 5) ends the first line, and the
// other reply, node 5 (1, 3), waits.
constexpr const char* goodAfterAReply = "00000~1BB0 ~2CC0 ~3DD0 ~4EE1 ~2AC0 ~3BD1 ~";

TEST_F(Tutor, NextVariationAfterAPassOffTheTreeLeavesNoFailureBehind) {
  // A tap at (2, 2) plays node 1 and brings the reply (3, 3). A tap at (4, 4) is node 3, which
  // brings the correct leaf (5, 5), and that shows "Good".
  open(" |", goodAfterAReply);
  tap(2, 2);
  tap(4, 4);
  seen();
  ASSERT_EQ(bannerText(), u"Good");
  // The pass has no child at this node, so the move leaves the tree and fails.
  goBoard.answerMove(PassPoint.column, PassPoint.row);  // "Pass": off the tree
  seen();
  ASSERT_EQ(goBoard.offTree, 1);
  ASSERT_EQ(goBoard.failed, 1);

  // The next variation must clear both failure flags left by the pass. The history "BBAC" is A at
  // (2, 2) followed by the second reply at (1, 3).
  goBoard.nextVariation();
  seen();
  EXPECT_STREQ(goBoard.history, "BBAC");
  EXPECT_EQ(goBoard.offTree, 0);
  EXPECT_EQ(goBoard.failed, 0);
  EXPECT_EQ(checkConsistency(goBoard), "");
  // The hint runs at the start of the second line, so it marks that line's correct leaf (2, 4) and
  // must not take back the reply.
  goBoard.showHint();
  seen();
  EXPECT_STREQ(goBoard.history, "BBAC") << "the hint kept the variation's reply";
  EXPECT_EQ(goBoard.markedPoint.column, 2) << "the hint marks the answer (2, 4)";
  EXPECT_EQ(goBoard.markedPoint.row, 4);
}

TEST_F(Tutor, TwoRepliesGiveGoodThenTheNextVariationThenSuccessAndARestartForgets) {
  open(" |", twoReplies);

  // The player's move is accepted, then a 200 ms pause follows before the opponent's reply. The
  // first reply in tree order, R1, is chosen.
  tap(2, 2);
  Seen s = seen();
  EXPECT_EQ(s.notifications, std::vector<unsigned>{notifyMoveAccepted});
  EXPECT_EQ(s.sounds, std::vector<std::string>{"1999"});
  EXPECT_EQ(s.sleeps, std::vector<int>{200});
  EXPECT_EQ(rows(), "......\n.X....\n..O...\n......\n") << "the first reply, R1";
  EXPECT_EQ(goBoard.currentNode, 2);
  EXPECT_EQ(bannerText(), u"");

  // Reaching a correct leaf while another reply is still untried gives "Good", not Success.
  // branchNode 1 is A, and branchChild 4 is the waiting reply R2.
  tap(4, 4);
  s = seen();
  EXPECT_EQ(s.notifications, (std::vector<unsigned>{notifyMoveAccepted, notifyVariationWaiting}));
  EXPECT_EQ(s.sounds, (std::vector<std::string>{"1999", "2030"}));
  EXPECT_EQ(s.sleeps, std::vector<int>{});
  EXPECT_EQ(bannerText(), u"Good");
  EXPECT_EQ(goBoard.variationPending, 1);
  EXPECT_EQ(goBoard.branchNode, 1);
  EXPECT_EQ(goBoard.branchChild, 4);
  EXPECT_EQ(goBoard.solved, 0);

  // Because a variation is pending, this tap plays nothing at (5, 1). It replays A with R2, and
  // that is signalled as a problem opening without a sound.
  tap(5, 1);  // used up by the next variation
  s = seen();
  EXPECT_EQ(s.notifications, std::vector<unsigned>{notifyProblemOpened});
  EXPECT_EQ(s.sounds, silent);
  EXPECT_EQ(s.sleeps, std::vector<int>{});
  EXPECT_EQ(rows(), "......\n.X....\nO.....\n......\n") << "A and the second reply, R2";
  EXPECT_EQ(goBoard.currentNode, 4);

  // Both replies now end on correct leaves, so this leaf solves the problem.
  tap(2, 4);
  s = seen();
  EXPECT_EQ(s.notifications, (std::vector<unsigned>{notifyMoveAccepted, notifySolved}));
  EXPECT_EQ(s.sounds, (std::vector<std::string>{"1999", "2095"}));
  EXPECT_EQ(bannerText(), u"Success");
  EXPECT_EQ(goBoard.solved, 1);

  // A restart also forgets which replies were beaten. That is why tapping A afterwards brings R1
  // again rather than R2.
  secondary();
  s = seen();
  EXPECT_EQ(s.notifications, std::vector<unsigned>{notifyProblemOpened});
  EXPECT_EQ(rows(), "......\n......\n......\n......\n");
  EXPECT_EQ(goBoard.currentNode, 0);
  EXPECT_EQ(goBoard.solved, 0);
  EXPECT_EQ(bannerText(), u"") << "the restart repaints the whole view";
  tap(2, 2);
  EXPECT_EQ(rows(), "......\n.X....\n..O...\n......\n") << "marks forgotten: R1 again";
}

TEST_F(Tutor, TakingBackToTheStartAfterGoodKeepsTheBeatenReplyMarked) {
  open(" |", twoReplies);
  tap(2, 2);
  tap(4, 4);
  ASSERT_EQ(goBoard.variationPending, 1);
  seen();

  // The first takeback removes only the leaf, which leaves Black to move after R1.
  goBoard.takeBack();  // the leaf
  EXPECT_EQ(rows(), "......\n.X....\n..O...\n......\n");
  EXPECT_EQ(goBoard.currentNode, 2);
  // The second takeback removes the reply and the player's move together, returning to the
  // player's turn. Each takeback sends one notifyMoveAccepted.
  goBoard.takeBack();  // R1 together with A
  EXPECT_EQ(rows(), "......\n......\n......\n......\n");
  EXPECT_EQ(goBoard.currentNode, 0);
  EXPECT_EQ(seen().notifications, (std::vector<unsigned>{notifyMoveAccepted, notifyMoveAccepted}));

  // R1's line was completed before the takebacks, and taking back does not clear that, so the
  // opponent now picks R2.
  tap(2, 2);
  EXPECT_EQ(rows(), "......\n.X....\nO.....\n......\n") << "R1 is beaten: R2";
  EXPECT_EQ(goBoard.currentNode, 4);
  tap(2, 4);
  EXPECT_EQ(goBoard.solved, 1) << "both replies beaten across the takeback";
}

TEST_F(Tutor, FirstMoveThatIsACorrectLeafSolvesWithoutAReply) {
  open(" |", firstMoveWins);
  // The move is a correct leaf at depth 1, so no reply and no pause follow.
  tap(2, 2);
  const Seen s = seen();
  EXPECT_EQ(s.notifications, (std::vector<unsigned>{notifyMoveAccepted, notifySolved}));
  EXPECT_EQ(s.sounds, (std::vector<std::string>{"1999", "2095"}));
  EXPECT_EQ(s.sleeps, std::vector<int>{});
  EXPECT_EQ(rows(), "......\n.X....\n......\n......\n");
  EXPECT_EQ(bannerText(), u"Success");
  EXPECT_EQ(goBoard.solved, 1);

  // Once solved, taps play nothing and make no sound. Yet any tap removes the standing banner.
  tap(4, 4);
  const Seen after = seen();
  EXPECT_EQ(after.sounds, silent) << "taps are refused once solved";
  EXPECT_EQ(after.notifications, none);
  EXPECT_EQ(rows(), "......\n.X....\n......\n......\n");
  EXPECT_EQ(bannerText(), u"") << "the refused tap still wipes the banner";
}

TEST_F(Tutor, MoveOffTheTreeFailsAndLeavesTheOpponentToMove) {
  open(" |", twoReplies);
  // (5, 1) is not a child of the root. The move is still played and fails, and the side to move
  // passes to White while the walk stays at node 0.
  tap(5, 1);
  const Seen s = seen();
  EXPECT_EQ(s.notifications, (std::vector<unsigned>{notifyMoveAccepted, notifyFailed}));
  EXPECT_EQ(s.sounds, std::vector<std::string>{"1999"});
  EXPECT_EQ(s.sleeps, std::vector<int>{});
  EXPECT_EQ(bannerText(), u"Failure");
  EXPECT_EQ(goBoard.offTree, 1);
  EXPECT_EQ(goBoard.failed, 1);
  EXPECT_EQ(goBoard.currentNode, 0);
  EXPECT_EQ(goBoard.sideToMove, white);

  // While solving with White to move, a player's tap is refused.
  tap(2, 2);
  const Seen after = seen();
  EXPECT_EQ(after.sounds, silent);
  EXPECT_EQ(after.notifications, none);
  EXPECT_EQ(rows(), "....X.\n......\n......\n......\n");
}

TEST_F(Tutor, LineEndingOnAWrongLeafFailsWithoutLeavingTheTree) {
  struct Case {
    const char* what;
    const char* tree;
    int leaf;
    Colour toMove;
  };
  // Each tree ends its only line on a leaf flagged 0: first on the player's move, then on the
  // reply. The walk reaches that leaf, so failure comes without leaving the tree.
  const Case cases[] = {
      {"the player's move", "00000~1BB0 ~", 1, white},
      {"the opponent's reply", "00000~1BB0 ~2CC0 ~", 2, black},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    open(" |", c.tree);
    tap(2, 2);
    const Seen s = seen();
    EXPECT_EQ(s.notifications, (std::vector<unsigned>{notifyMoveAccepted, notifyFailed}));
    EXPECT_EQ(s.sounds, std::vector<std::string>{"1999"});
    EXPECT_EQ(bannerText(), u"Failure");
    EXPECT_EQ(goBoard.failed, 1);
    EXPECT_EQ(goBoard.offTree, 0);
    EXPECT_EQ(goBoard.currentNode, c.leaf);
    EXPECT_EQ(goBoard.sideToMove, c.toMove);
  }
}

TEST_F(Tutor, ReplyRefusedByTheRulesLeavesTheWalkAndNoVerdict) {
  // The setup stone at (3, 3) makes the tree's reply illegal. The walk stops at node 1 with White
  // to move and no verdict, and every later tap is refused.
  open("CC |", "00000~1BB0 ~2CC0 ~3DD1 ~");  // the reply's point holds a setup stone
  tap(2, 2);
  const Seen s = seen();
  EXPECT_EQ(s.notifications, std::vector<unsigned>{notifyMoveAccepted});
  EXPECT_EQ(s.sleeps, std::vector<int>{200});
  EXPECT_EQ(goBoard.currentNode, 1);
  EXPECT_EQ(goBoard.sideToMove, white);
  EXPECT_EQ(goBoard.failed, 0);
  EXPECT_EQ(bannerText(), u"");
  tap(4, 4);
  EXPECT_EQ(seen().sounds, silent) << "the player's turn does not come";
  // The takeback removes only the player's stone. The setup stone at (3, 3) stays, shown as X.
  goBoard.takeBack();
  EXPECT_EQ(rows(), "......\n......\n..X...\n......\n");
  EXPECT_EQ(goBoard.currentNode, 0);
}

TEST_F(Tutor, ReplyPauseShowsTheHourglassAndThePlayersStoneAlone) {
  open(" |", twoReplies);
  std::vector<Cursor> cursorDuring;
  // Records the cursor and the frame as they stand during each sleep. Only the reply pause should
  // sleep here.
  platform::headless::setSleepHook([&](int) {
    cursorDuring.push_back(platform::headless::cursor());
    duringSleep.push_back(screen());
  });
  tap(2, 2);
  const Seen s = seen();
  EXPECT_EQ(s.sleeps, std::vector<int>{200});
  EXPECT_EQ(s.cursors, (std::vector<Cursor>{Cursor::hourglass, Cursor::arrow}));
  EXPECT_EQ(cursorDuring, std::vector<Cursor>{Cursor::hourglass});
  EXPECT_EQ(platform::headless::cursor(), Cursor::arrow);
  ASSERT_EQ(duringSleep.size(), 1u);
  // Just off the centre (and its last-move dot): stone colour, or the board where there is none.
  auto nearCentre = [](const Frame& frame, int column, int row) {
    // The sample sits 3 pixels up and left of the centre to miss the last-move dot drawn there. It
    // reads as stone colour, or as board colour where the point is empty.
    return at(frame, goBoard.columnToX(column) - 3, goBoard.rowToY(row) - 3);
  };
  EXPECT_EQ(nearCentre(duringSleep[0], 2, 2), ink);
  // During the pause, (3, 3) is still empty board. After the pause the white reply shows paper
  // there.
  EXPECT_NE(nearCentre(duringSleep[0], 3, 3), paper) << "the reply comes after the pause";
  EXPECT_EQ(nearCentre(screen(), 3, 3), paper);
}

// ---- takeback ----

TEST_F(Tutor, BackReturnsToThePlayersTurn) {
  struct Case {
    const char* what;
    const char* tree;
    std::function<void()> play;
    std::string board;  // after the takeback
    int node;
    Colour toMove;
    BoardPoint marked;
  };
  // The cases run in order on the same fixture. The first two expect the marker at (1, 1), where a
  // fresh board puts it, so they must come before any case that moves it.
  const Case cases[] = {
      // First, while the marker still stands where a fresh object puts it.
      {"with nothing to take back", twoReplies, [] {}, "......\n......\n......\n......\n", 0, black,
       BoardPoint{1, 1}},
      {"after the opponent's reply: two stones", twoReplies, [this] { tap(2, 2); },
       "......\n......\n......\n......\n", 0, black, BoardPoint{1, 1}},
      {"after a move off the tree: one stone, the walk stays", twoReplies,
       [this] {
         // After A and R1, the off-tree tap at (5, 1) is taken back alone. The walk stays at node
         // 2, and the marker returns to R1 at (3, 3).
         tap(2, 2);
         tap(5, 1);
       },
       "......\n.X....\n..O...\n......\n", 2, black, BoardPoint{3, 3}},
      {"after Success on the player's move", twoReplies,
       [this] {
         tap(2, 2);
         tap(4, 4);
         tap(5, 1);
         tap(2, 4);
         ASSERT_EQ(goBoard.solved, 1);
       },
       "......\n.X....\nO.....\n......\n", 4, black, BoardPoint{1, 3}},
      {"after Success on the opponent's reply: the reply goes too", "00000~1BB0 ~2CC1 ~",
       [this] {
         // The reply is a correct leaf, so Success comes on White's move. Taking back must remove
         // the reply and A together, to give Black the move.
         tap(2, 2);
         ASSERT_EQ(goBoard.solved, 1);
       },
       "......\n......\n......\n......\n", 0, black, BoardPoint{1, 1}},
      {"in free play: one stone", twoReplies,
       [this] {
         // In free play a takeback removes one stone only. After Black (2, 2) and White (3, 3),
         // White is to move again.
         goBoard.toggleFreePlay();
         tap(2, 2);
         tap(3, 3);
       },
       "......\n.X....\n......\n......\n", 0, white, BoardPoint{2, 2}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Leaving free play before open makes each case start in solving mode whatever the previous
    // case left.
    if (goBoard.freePlay != 0) goBoard.toggleFreePlay();
    open(" |", c.tree);
    c.play();
    seen();
    goBoard.takeBack();
    EXPECT_EQ(seen().notifications, std::vector<unsigned>{notifyMoveAccepted});
    EXPECT_EQ(rows(), c.board);
    EXPECT_EQ(goBoard.currentNode, c.node);
    // The depth must agree with the tree's recorded depth of the node the takeback landed on.
    EXPECT_EQ(goBoard.currentDepth, goBoard.nodeDepth[c.node]);
    EXPECT_EQ(goBoard.sideToMove, c.toMove);
    EXPECT_EQ(goBoard.markedPoint.column, c.marked.column);
    EXPECT_EQ(goBoard.markedPoint.row, c.marked.row);
    EXPECT_EQ(markerCorner(screen(), c.marked.column, c.marked.row), markerRed);
    // A takeback clears every verdict flag, including Success and a pending variation.
    EXPECT_EQ(goBoard.solved + goBoard.failed + goBoard.offTree + goBoard.variationPending, 0);
    EXPECT_EQ(bannerText(), u"");
  }
}

// ---- next variation ----

TEST_F(Tutor, NextVariationFromATapAKeyOrTheOperationPlaysTheWaitingReply) {
  struct Case {
    const char* what;
    std::function<void()> trigger;
  };
  // Every trigger reached after "Good" must do the same thing: replay A with the waiting reply R2,
  // silently, without a pause, and with the marker moved to R2 at (1, 3).
  const Case cases[] = {
      {"a tap on an empty point", [this] { tap(5, 1); }},
      {"a tap between points", [this] { tapPixel(0, 0); }},
      {"a key", [this] { key(); }},
      {"the operation", [] { goBoard.nextVariation(); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    open(" |", twoReplies);
    tap(2, 2);
    tap(4, 4);
    ASSERT_EQ(bannerText(), u"Good");
    seen();
    c.trigger();
    const Seen s = seen();
    EXPECT_EQ(s.notifications, std::vector<unsigned>{notifyProblemOpened});
    EXPECT_EQ(s.sounds, silent);
    EXPECT_EQ(s.sleeps, std::vector<int>{});
    EXPECT_EQ(rows(), "......\n.X....\nO.....\n......\n");
    EXPECT_EQ(goBoard.currentNode, 4);
    EXPECT_EQ(goBoard.currentDepth, 2);
    EXPECT_EQ(goBoard.variationPending, 0);
    EXPECT_EQ(goBoard.markedPoint.column, 1);
    EXPECT_EQ(goBoard.markedPoint.row, 3);
    EXPECT_EQ(markerCorner(screen(), 1, 3), markerRed);
    EXPECT_EQ(bannerText(), u"");
    tap(2, 4);
    EXPECT_EQ(goBoard.solved, 1);
  }
}

// ---- hint ----

TEST_F(Tutor, HintShowsEveryAnswerDuringThePauseAndLeavesTheMarkerOnTheFirst) {
  // Two correct first moves, (4, 2) first in the tree and (2, 2); one of them has two replies,
  // each with a correct leaf, so it is listed twice.
  struct Case {
    const char* what;
    const char* tree;
    const char* answers;
  };
  const Case cases[] = {
      {"the second answer listed twice", "00000~1DB1 ~1BB0 ~2BC0 ~3ED1 ~2FC0 ~3ED1 ~", "DBBBBB"},
      {"the first answer listed twice", "00000~1DB0 ~2DC0 ~3ED1 ~2FC0 ~3ED1 ~1BB1 ~", "DBDBBB"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // The marker is placed at (1, 1) on purpose, so the test can check that the hint erases the
    // old marker from the screen.
    goBoard.markedPoint = BoardPoint{1, 1};  // drawn there by the repaint of the opening
    open(" |", c.tree);
    char answers[256];
    // Each correct leaf lists its first move once. A move with two correct lines below it appears
    // twice, so three entries give 6 letters but only two distinct points.
    ASSERT_EQ(goBoard.collectAnswers(answers), 6);
    EXPECT_STREQ(answers, c.answers);

    duringSleep.clear();
    captureSleeps();
    goBoard.showHint();
    const Seen s = seen();
    // The hint shows its marks during a single 500 ms pause and plays nothing.
    EXPECT_EQ(s.sleeps, std::vector<int>{500});
    EXPECT_EQ(s.notifications, none);
    EXPECT_EQ(s.sounds, silent);
    ASSERT_EQ(duringSleep.size(), 1u);
    // The pause frame shows each distinct answer once, in column order: (2, 2), then (4, 2).
    const std::vector<BoardPoint> marks = greenPoints(duringSleep[0]);
    ASSERT_EQ(marks.size(), 2u);
    EXPECT_EQ(marks[0].column * 10 + marks[0].row, 22);
    EXPECT_EQ(marks[1].column * 10 + marks[1].row, 42);

    const Frame after = screen();
    EXPECT_FALSE(anyGreen(after));
    // After the pause the green marks are gone, and the marker is on the first answer in tree
    // order, (4, 2), in both cases.
    EXPECT_EQ(goBoard.markedPoint.column, 4) << "the first answer in tree order";
    EXPECT_EQ(goBoard.markedPoint.row, 2);
    EXPECT_EQ(markerCorner(after, 4, 2), markerRed) << "the marker is on the screen";
    EXPECT_NE(markerCorner(after, 1, 1), markerRed) << "the old marker is erased";
    EXPECT_EQ(goBoard.history[0], '\0');
  }
}

TEST_F(Tutor, HintTakesBackUntilAnAnswerExists) {
  struct Case {
    const char* what;
    const char* tree;
    BoardPoint wrong;
    BoardPoint answer;
  };
  // The first case fails off the tree with White to move. The second reaches the failed leaf (3,
  // 3) with Black to move, and Black then has no correct answer there.
  const Case cases[] = {
      {"after a move off the tree", twoReplies, {5, 1}, {2, 2}},
      {"at a failed leaf after the reply", "00000~1BB0 ~2CC0 ~1DD1 ~", {2, 2}, {4, 4}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    open(" |", c.tree);
    tap(c.wrong.column, c.wrong.row);
    ASSERT_EQ(bannerText(), u"Failure");
    seen();
    duringSleep.clear();
    captureSleeps();
    goBoard.showHint();
    const Seen s = seen();
    // A single takeback returns to the empty board where answers exist. In the second case it
    // removes the player's move and the reply together.
    EXPECT_EQ(s.notifications, std::vector<unsigned>{notifyMoveAccepted}) << "one takeback";
    EXPECT_EQ(s.sleeps, std::vector<int>{500});
    EXPECT_EQ(rows(), "......\n......\n......\n......\n");
    ASSERT_EQ(duringSleep.size(), 1u);
    const std::vector<BoardPoint> marks = greenPoints(duringSleep[0]);
    ASSERT_EQ(marks.size(), 1u);
    EXPECT_EQ(marks[0].column, c.answer.column);
    EXPECT_EQ(marks[0].row, c.answer.row);
    EXPECT_EQ(goBoard.markedPoint.column, c.answer.column);
    EXPECT_EQ(goBoard.markedPoint.row, c.answer.row);
    EXPECT_EQ(goBoard.offTree + goBoard.failed, 0);
    EXPECT_EQ(bannerText(), u"");
  }
}

TEST_F(Tutor, HintForAPassAnswerMarksItsSubstitutePoint) {
  struct Case {
    const char* setup;
    BoardPoint marked;  // (0, 0): nothing to mark
  };
  // The pass substitute block is columns 4..6, rows 5..7. (6, 7) is marked when the block is free,
  // (6, 6) when (6, 7) holds a stone, and nothing when all nine points are taken.
  const Case cases[] = {
      {" |", {6, 7}}, {"FG |", {6, 6}}, {"DEDFDGEEEFEG FEFFFG|", {0, 0}},  // the whole block taken
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.setup);
    open(c.setup, "00000~1TT1 ~");
    const BoardPoint markedBefore = goBoard.markedPoint;
    duringSleep.clear();
    captureSleeps();
    goBoard.showHint();
    ASSERT_EQ(duringSleep.size(), 1u);
    const std::vector<BoardPoint> marks = greenPoints(duringSleep[0]);
    // Where no substitute point is left, the hint shows no green and leaves the marker where it
    // was.
    if (c.marked.column == 0) {
      EXPECT_TRUE(marks.empty());
      EXPECT_EQ(goBoard.markedPoint.column, markedBefore.column);
      EXPECT_EQ(goBoard.markedPoint.row, markedBefore.row);
      continue;
    }
    ASSERT_EQ(marks.size(), 1u);
    EXPECT_EQ(marks[0].column, c.marked.column);
    EXPECT_EQ(marks[0].row, c.marked.row);
    EXPECT_EQ(goBoard.markedPoint.column, c.marked.column);
    EXPECT_EQ(goBoard.markedPoint.row, c.marked.row);
    EXPECT_FALSE(anyGreen(screen()));
  }
}

TEST_F(Tutor, HintDoesNothingInFreePlayOrWithTheOpponentToMoveOnTheTree) {
  struct Case {
    const char* what;
    const char* tree;
    std::function<void()> play;
  };
  // In the second case Black's move ends the only line on a failed leaf, so White is to move on
  // the tree and the hint has nothing to show.
  const Case cases[] = {
      {"free play", twoReplies, [] { goBoard.toggleFreePlay(); }},
      {"the player's move ended a failed line", "00000~1BB0 ~1DD1 ~", [this] { tap(2, 2); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    if (goBoard.freePlay != 0) goBoard.toggleFreePlay();
    open(" |", c.tree);
    c.play();
    const std::string before = rows();
    seen();
    goBoard.showHint();
    const Seen s = seen();
    EXPECT_EQ(s.sleeps, std::vector<int>{});
    // Zero presents shows that the hint neither paused nor repainted.
    EXPECT_EQ(s.presents, 0);
    EXPECT_EQ(s.notifications, none);
    EXPECT_EQ(rows(), before);
  }
}

// ---- input and mode ----

TEST_F(Tutor, KeysAfterSuccessOpenTheNextCatalogueProblemAndWrapToTheFirst) {
  struct Case {
    int from, to;
  };
  // From 1 the key opens 2; from 10 it wraps to 1.
  for (Case c : {Case{1, 2}, Case{10, 1}}) {
    SCOPED_TRACE(c.from);
    openCatalogue(c.from);
    solveByTaps();
    ASSERT_EQ(goBoard.solved, 1);
    seen();
    key();
    const Seen s = seen();
    EXPECT_EQ(s.notifications, std::vector<unsigned>{notifyProblemOpened});
    EXPECT_EQ(goBoard.problemNumber, c.to);
    EXPECT_EQ(goBoard.solved, 0);
    EXPECT_EQ(goBoard.history[0], '\0');
    EXPECT_EQ(bannerText(), u"");
    // A fresh board opened from the same catalogue record gives the texts expected.
    // ProblemCatalogue is indexed here by the problem number itself.
    GoBoard expected;
    ASSERT_TRUE(expected.openRecord(ProblemCatalogue[c.to]));
    EXPECT_STREQ(goBoard.treeText, expected.treeText);
    EXPECT_STREQ(goBoard.setupText, expected.setupText);
  }
}

TEST_F(Tutor, KeyWithoutAVerdictOrAfterFailureOnlyClearsTheBanner) {
  open(" |", "00000~1BB0 ~");
  // With no banner standing, a key draws nothing.
  key();
  EXPECT_EQ(seen().presents, 0);
  tap(2, 2);
  ASSERT_EQ(goBoard.failed, 1);
  // After failure, a key changes no state; it only removes the banner.
  key();
  EXPECT_EQ(goBoard.failed, 1);
  EXPECT_EQ(goBoard.history, std::string("BB"));
  EXPECT_EQ(bannerText(), u"");
}

TEST_F(Tutor, PointerShowsTheHandWhereATapWouldPlay) {
  open(" |", twoReplies);
  // One stone radius right of a column's centre is taken as a point between columns.
  const int between = goBoard.columnToX(1) + goBoard.stoneRadius;
  struct Case {
    const char* what;
    std::function<void()> before;
    int x, y;
    Cursor cursor;
  };
  // The cases share one board and run in order. The third case leaves White to move, and the
  // fourth enters free play on top of that.
  const Case cases[] = {
      {"over a point, Black to move", [] {}, goBoard.columnToX(1), goBoard.rowToY(1), Cursor::hand},
      {"between points", [] {}, between, goBoard.rowToY(1), Cursor::arrow},
      {"over a point, White to move while solving", [this] { tap(5, 1); }, goBoard.columnToX(1),
       goBoard.rowToY(1), Cursor::arrow},
      {"over a point, White to move in free play", [] { goBoard.toggleFreePlay(); },
       goBoard.columnToX(1), goBoard.rowToY(1), Cursor::hand},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    c.before();
    hover(c.x, c.y);
    EXPECT_EQ(platform::headless::cursor(), c.cursor);
  }
  // This leaves the free play that the last case entered. Leaving free play restarts the problem,
  // and the open below then replaces it.
  goBoard.toggleFreePlay();
  open(" |", "00000~1BB0 ~2CC1 ~");  // solved on the reply: Black to move
  tap(2, 2);
  ASSERT_EQ(goBoard.solved, 1);
  // The hand shows over a point even when solved, although a tap there would be refused.
  hoverPoint(1, 1);
  EXPECT_EQ(platform::headless::cursor(), Cursor::hand)
      << "after Success, although taps are refused";
}

TEST_F(Tutor, FreePlayTakesBothColoursAndLeavingItRestartsTheProblem) {
  // The board here is taller than the view, so a whole repaint reaches every edge of it.
  auto expectWholeViewPainted = [] {
    const platform::Rect r = platform::headless::lastPresented();
    EXPECT_EQ(r.left, 0);
    EXPECT_EQ(r.top, platform::topBarHeight);
    EXPECT_EQ(r.right, goBoard.clientWidth);
    EXPECT_GE(r.bottom, platform::topBarHeight + goBoard.viewHeight);
  };
  open(" |", twoReplies);
  tap(5, 1);  // off the tree: White to move, taps refused while solving
  ASSERT_EQ(goBoard.sideToMove, white);
  seen();

  goBoard.toggleFreePlay();
  Seen s = seen();
  EXPECT_EQ(s.notifications, none);
  expectWholeViewPainted();
  // The free-play mark is a red pixel 2 from the right edge and 4 above the view's bottom.
  EXPECT_EQ(at(screen(), goBoard.clientWidth - 2, goBoard.viewHeight - 4), markerRed)
      << "the free-play corner mark";
  EXPECT_EQ(goBoard.offTree, 1) << "entering keeps the flags";

  // In free play both colours are accepted. White plays (3, 3), then Black plays (2, 2), with no
  // verdict and no reply.
  tap(3, 3);
  s = seen();
  EXPECT_EQ(s.notifications, std::vector<unsigned>{notifyMoveAccepted});
  EXPECT_EQ(s.sounds, std::vector<std::string>{"1999"});
  tap(2, 2);
  s = seen();
  EXPECT_EQ(s.notifications, std::vector<unsigned>{notifyMoveAccepted}) << "no verdict";
  EXPECT_EQ(s.sleeps, std::vector<int>{}) << "no reply";
  EXPECT_EQ(rows(), "....X.\n.X....\n..O...\n......\n");
  EXPECT_EQ(goBoard.currentNode, 0);

  // Leaving free play reopens the problem. The flags left by the off-tree move are cleared, and
  // Black is to move.
  goBoard.toggleFreePlay();
  s = seen();
  EXPECT_EQ(s.notifications, std::vector<unsigned>{notifyProblemOpened});
  expectWholeViewPainted();
  EXPECT_NE(at(screen(), goBoard.clientWidth - 2, goBoard.viewHeight - 4), markerRed);
  EXPECT_EQ(goBoard.freePlay, 0);
  EXPECT_EQ(rows(), "......\n......\n......\n......\n");
  EXPECT_EQ(goBoard.offTree + goBoard.failed, 0);
  EXPECT_EQ(goBoard.sideToMove, black);
}

TEST_F(Tutor, LeavingFreePlayTakesTheCornerMarkAlsoBelowAShortBoard) {
  // A 19 x 19 region on 240 x 320: the board ends at y = 249, the mark stands at 262..267.
  std::strcpy(goBoard.setupText, " |");
  std::strcpy(goBoard.treeText, twoReplies);
  goBoard.problemWidth = goBoard.problemHeight = 19;
  goBoard.indexProblemTree();
  seen();
  // This checks the premise of the test: the board ends above the view's bottom, so the corner
  // mark falls below the board.
  ASSERT_LT(19 * goBoard.cellSize + 2, goBoard.viewHeight);
  // Invalidates the whole window so that the area below the board is painted, which makes the
  // frame in before complete.
  platform::invalidateRect(goBoard.mainWindow, nullptr, true);  // as a newly shown window
  seen();
  const Frame before = screen();
  goBoard.toggleFreePlay();
  seen();
  ASSERT_EQ(at(screen(), goBoard.clientWidth - 3, goBoard.viewHeight - 3), markerRed);
  goBoard.toggleFreePlay();
  seen();
  // Leaving free play must repaint the area under the corner mark too, so that the screen matches
  // the frame from before free play exactly.
  EXPECT_EQ(screen(), before) << "the view as it was before free play";
}

TEST_F(Tutor, PassIsGuardedWhileSolvingAndJudgedLikeAnyMove) {
  struct Case {
    const char* what;
    const char* tree;
    std::function<void()> before;
    std::string history;  // after the pass
    std::vector<unsigned> notifications;
    int node;
  };
  // In each case answerMove(20, 20) is the pass, recorded as "TT" in the history.
  const std::vector<unsigned> accepted{notifyMoveAccepted};
  const Case cases[] = {
      {"solving, White to move", twoReplies, [this] { tap(5, 1); }, "EA", none, 0},
      {"solved", firstMoveWins, [this] { tap(2, 2); }, "BB", none, 1},
      // Solved by White's reply, so Black is to move: the solved guard alone holds.
      {"solved, Black to move", "00000~1BB0 ~2CC1 ~",
       [this] {
         tap(2, 2);
         ASSERT_EQ(goBoard.solved, 1);
         ASSERT_EQ(goBoard.sideToMove, black);
       },
       "BBCC", none, 2},
      {"free play, Black to move", twoReplies, [] { goBoard.toggleFreePlay(); }, "TT", accepted, 0},
      {"free play, White to move", twoReplies,
       [this] {
         tap(5, 1);
         goBoard.toggleFreePlay();
       },
       "EATT", accepted, 0},
      {"solving, a pass child", "00000~1TT1 ~", [] {}, "TT",
       std::vector<unsigned>{notifyMoveAccepted, notifySolved}, 1},
      {"solving, a pass child with a reply", "00000~1TT0 ~2CC0 ~3DD1 ~", [] {}, "TTCC", accepted,
       2},
      {"solving, no pass in the tree", firstMoveWins, [] {}, "TT",
       std::vector<unsigned>{notifyMoveAccepted, notifyFailed}, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    if (goBoard.freePlay != 0) goBoard.toggleFreePlay();
    open(" |", c.tree);
    c.before();
    seen();
    goBoard.answerMove(20, 20);
    const Seen s = seen();
    EXPECT_EQ(goBoard.history, c.history);
    EXPECT_EQ(s.notifications, c.notifications);
    // A sound is made exactly when a notification is sent, and only then.
    EXPECT_EQ(s.sounds.empty(), c.notifications.empty());
    EXPECT_EQ(goBoard.currentNode, c.node);
  }
  // The last case: the pass left the tree, and the marker moved to the pass point.
  EXPECT_EQ(goBoard.markedPoint.column, 20);
  EXPECT_EQ(goBoard.offTree, 1);
}

// ---- banner ----

TEST_F(Tutor, BannerStandsCentredAtTheTopOfTheStripUntilTheNextTapOrKey) {
  // The strip is the bottom 32 client rows of the view, where the banner appears.
  const int stripTop = goBoard.viewHeight - 32;
  auto strip = [&] {
    const Frame frame = screen();
    Frame out;
    for (int y = stripTop; y < goBoard.viewHeight; ++y)
      for (int x = 0; x < goBoard.clientWidth; ++x) out.push_back(at(frame, x, y));
    return out;
  };
  struct Case {
    const char* what;
    std::function<void()> wipe;
  };
  const Case cases[] = {
      {"a refused tap", [this] { tap(4, 1); }},
      {"a key", [this] { key(); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    open(" |", "00000~1BB0 ~");  // the player's move is a wrong leaf; White to move after it
    // The strip is taken before any verdict, to serve as the board-only baseline for the pixel
    // differences below.
    const Frame clear = strip();

    // A tap between points gives no verdict and must not touch the strip.
    tapPixel(goBoard.columnToX(1) + goBoard.stoneRadius, goBoard.rowToY(1));  // between points
    EXPECT_EQ(seen().presents, 0) << "no verdict: the strip is left alone";

    tap(2, 2);
    ASSERT_EQ(bannerText(), u"Failure");
    const Frame shown = strip();
    // The bounding box of changed pixels gives the text's extent. left + right must be within 2 of
    // clientWidth for the text to be centred; for example, 90 + 150 = 240 on a 240-pixel client.
    int left = goBoard.clientWidth, right = -1, top = 1000, bottom = -1;
    bool hasInk = false, hasPaper = false;
    for (int y = 0; y < 32; ++y)
      for (int x = 0; x < goBoard.clientWidth; ++x) {
        const std::size_t i = static_cast<std::size_t>(y * goBoard.clientWidth + x);
        if (shown[i] == clear[i]) continue;
        left = std::min(left, x);
        right = std::max(right, x + 1);
        top = std::min(top, y);
        bottom = std::max(bottom, y + 1);
        hasInk |= shown[i] == ink;
        hasPaper |= shown[i] == paper;
      }
    ASSERT_GT(right, left) << "the text is drawn at once";
    EXPECT_EQ(top, 0) << "aligned to the strip's top edge";
    EXPECT_LT(bottom, 32);
    EXPECT_LE(std::abs((left + right) - goBoard.clientWidth), 2) << left << ".." << right;
    EXPECT_LT(right - left, goBoard.clientWidth / 2) << "only the text's own box, not the strip";
    EXPECT_TRUE(hasInk && hasPaper) << "black text on white";

    seen();
    c.wipe();
    // The wipe presents a repaint, and afterwards the strip matches the baseline pixel for pixel.
    EXPECT_GT(seen().presents, 0);
    EXPECT_EQ(bannerText(), u"");
    EXPECT_TRUE(strip() == clear) << "the strip is repainted from the board";
  }
}

// The text's own pixels: ink of the verdict inside its line box on the screen.
bool verdictInkShown() {
  // Counts ink pixels inside the banner's line box, shifted by topBarHeight into device rows. Any
  // ink there counts as the verdict being shown.
  const platform::Rect box = banner::standingBox();
  const Frame frame(fb::pixels(), fb::pixels() + fb::width() * fb::height());
  int inked = 0;
  for (int y = box.top; y < box.bottom; ++y)
    for (int x = box.left; x < box.right; ++x)
      inked +=
          frame[static_cast<std::size_t>((y + platform::topBarHeight) * fb::width() + x)] == ink;
  return inked > 0;
}

// Chooses an item of the menu bar's popup by tapping it, as the player does.
void choosePopupItem(int id) {
  using platform::core::LaidOut;
  // The menu bar is laid out into at most 8 entries, and the menu button is found by its command
  // ID.
  LaidOut bar[8];
  const int buttons = platform::core::menuBarLayout(bar, 8);
  const LaidOut* menu =
      std::find_if(bar, bar + buttons, [](const LaidOut& b) { return b.id == ids::command::menu; });
  ASSERT_NE(menu, bar + buttons);
  // Menu rectangles are used in device pixels as they are, with no topBarHeight shift. Each tap is
  // handled by its own run to idle, so the popup is open before its layout is read.
  auto tapDevice = [](const platform::Rect& r) {
    const int x = (r.left + r.right) / 2, y = (r.top + r.bottom) / 2;
    platform::headless::pushEvent({platform::host::EventKind::stylusDown, x, y, 0});
    platform::headless::pushEvent({platform::host::EventKind::stylusUp, x, y, 0});
    shell::runUntilIdle();
  };
  tapDevice(menu->rect);
  LaidOut popup[20];
  const int n = platform::core::popupLayout(popup, 20);
  // The search starts at the second laid-out entry; the first entry is never matched.
  const LaidOut* item =
      std::find_if(popup + 1, popup + n, [id](const LaidOut& i) { return i.id == id; });
  ASSERT_NE(item, popup + n) << "no item " << id;
  tapDevice(item->rect);
}

TEST_F(Tutor, AVerdictDrawnWhileARepaintWaitsStaysOnTheScreen) {
  struct Case {
    const char* what;
    const char* tree;
    std::function<void()> before;  // reaches a standing verdict
    std::function<void()> act;     // gives the next one
  };
  // Each act gives its verdict while a repaint is still waiting. The check is that the waiting
  // repaint does not erase the new text.
  const Case cases[] = {
      // The reply is a leaf flagged 0: "Failure" with Black to move, and a tap off the tree
      // clears the strip (a repaint waits) and fails again at once.
      {"a tap off the tree after a failed line", "00000~1BB0 ~2CC0 ~", [this] { tap(2, 2); },
       [this] { tap(5, 1); }},
      // The popup's area waits to be repainted when its command runs.
      {"Pass from the popup", "00000~1BB1 ~", [] {}, [] { choosePopupItem(ids::command::pass); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    open(" |", c.tree);
    c.before();
    c.act();
    // The pump handles the waiting repaint. After it, the verdict must still be readable, and the
    // screen must match a full repaint of the board.
    pump();
    EXPECT_EQ(goBoard.failed, 1);
    EXPECT_EQ(bannerText(), u"Failure");
    EXPECT_TRUE(verdictInkShown()) << "the verdict is readable";
    EXPECT_EQ(checkScreenMatchesRepaint(goBoard), "");
    key();
    EXPECT_EQ(bannerText(), u"");
  }
}

TEST_F(Tutor, RepaintRemovesTheBannerButKeepsTheVerdict) {
  open(" |", firstMoveWins);
  tap(2, 2);
  ASSERT_EQ(bannerText(), u"Success");
  // Entering free play repaints the whole view, which removes the banner, but the solved flag
  // survives.
  goBoard.toggleFreePlay();
  pump();
  EXPECT_EQ(bannerText(), u"");
  EXPECT_EQ(goBoard.solved, 1);
  seen();
  tap(4, 4);
  EXPECT_EQ(seen().sounds, silent) << "still solved: taps refused in free play too";
  // Taking back the winning move clears solved, so a tap is accepted again in free play.
  goBoard.takeBack();
  tap(4, 4);
  EXPECT_EQ(seen().sounds, std::vector<std::string>{"1999"});
}

TEST_F(Tutor, SuccessOnACatalogueProblemMatchesItsGoldenInEachLanguage) {
  struct Case {
    int language;
    const char* golden;
    const char16_t* text;
  };
  // The second case's text is the Chinese for "Success". Each language restarts the shell through
  // stop and start before the golden comparison.
  for (Case c : {Case{platform::languageEnglish, "tutor_success_en", u"Success"},
                 Case{platform::languageChinese, "tutor_success_zh", u"成功"}}) {
    SCOPED_TRACE(c.golden);
    stop();
    start(c.language);
    openCatalogue(1);
    solveByTaps();
    pump();
    EXPECT_EQ(bannerText(), c.text);
    EXPECT_TRUE(testing_support::matchesGolden(c.golden));
  }
}

// ---- the catalogue through the script runner ----

std::vector<std::string> catalogueRecords() {
  // The catalogue file is read from the source tree, one record per non-empty line.
  std::ifstream in(std::string(ZANDREL_SOURCE_DIR) + "/problems/catalogue.txt");
  std::vector<std::string> records;
  for (std::string line; std::getline(in, line);)
    if (!line.empty()) records.push_back(line);
  return records;
}

// Runs zandrel-script on the file; returns its standard output and sets its exit status.
std::string runScript(const std::string& path, int& status) {
  // Both paths are wrapped in single quotes for the shell. Because of 2>&1, the output returned
  // includes the script's standard error as well.
  const std::string command = std::string("'") + ZANDREL_SCRIPT + "' '" + path + "' 2>&1";
  // -1 stands if popen fails or if the process did not exit normally.
  status = -1;
  FILE* pipe = popen(command.c_str(), "r");
  if (pipe == nullptr) return "";
  std::string out;
  char buffer[4096];
  for (std::size_t n; (n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0;) out.append(buffer, n);
  const int raw = pclose(pipe);
  // A process killed by a signal does not count as an exit, and status becomes -1.
  status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
  return out;
}

TEST_F(Tutor, TheDumpReportsTheBannerWhileItsTextIsOnTheScreen) {
  // A 19 x 19 region (stones on both far corners), cell 13: on 240 x 320 the board (to y = 249)
  // covers the text's line box where it can; on 240 x 400 it ends above the strip (316..347), no
  // paint reaches the text, and it stays.
  constexpr const char* wholeBoard = "5W`4100@00mQ010";
  struct Case {
    int height;
    const char* afterKey;
  };
  // At a height of 320, the key's repaint covers the text's box, so the second dump's banner is
  // empty. At 400 the board stops above the strip, and "Failure" stays.
  const Case cases[] = {{320, ""}, {400, "Failure"}};
  const std::filesystem::path dir = std::filesystem::path(ZANDREL_BINARY_DIR) / "tutor-scripts";
  std::filesystem::create_directories(dir);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.height);
    const std::string path = (dir / ("banner_" + std::to_string(c.height) + ".zs")).string();
    {
      std::ofstream script(path);
      // The script taps, dumps, presses a key and dumps again, so the output holds two dumps in
      // that order.
      script << "screen 240 " << c.height << "\nproblem " << wholeBoard
             << "\ntap 18 18\ndump\nkey\ndump\n";
    }
    int status = -1;
    const std::string out = runScript(path, status);
    ASSERT_EQ(status, 0) << out;
    // The search for the second banner starts just past the first "Failure", so it can only match
    // the later dump.
    const std::size_t first = out.find("\"banner\": \"Failure\"");
    ASSERT_NE(first, std::string::npos) << out;
    EXPECT_NE(out.find(std::string("\"banner\": \"") + c.afterKey + "\"", first + 1),
              std::string::npos)
        << out;
  }
}

TEST_F(Tutor, EveryCatalogueProblemIsSolvedByTheScriptRunnerFollowingTheTree) {
  const std::vector<std::string> records = catalogueRecords();
  // The file must hold exactly as many records as the catalogue declares.
  ASSERT_EQ(records.size(), static_cast<std::size_t>(catalogueSize));
  const std::filesystem::path dir = std::filesystem::path(ZANDREL_BINARY_DIR) / "tutor-scripts";
  std::filesystem::create_directories(dir);
  for (std::size_t n = 0; n < records.size(); ++n) {
    SCOPED_TRACE("problem " + std::to_string(n + 1));
    ASSERT_TRUE(goBoard.openRecord(records[n].c_str()));
    seen();
    // Each problem is first solved in process to record the taps. The same taps are then replayed
    // by the script runner from a fresh start.
    const std::vector<platform::Point> taps = solveByTaps();
    ASSERT_EQ(goBoard.solved, 1);

    const std::string path = (dir / ("problem_" + std::to_string(n + 1) + ".zs")).string();
    {
      std::ofstream script(path);
      // The script opens the record, replays each tap at the pixel solveByTaps used, and dumps
      // once at the end.
      script << "problem " << records[n] << '\n';
      for (platform::Point p : taps) script << "tap " << p.x << ' ' << p.y << '\n';
      script << "dump\n";
    }
    int status = 0;
    const std::string out = runScript(path, status);
    ASSERT_EQ(status, 0) << out;
    // The last line: the dump.
    const std::string last = out.substr(out.rfind("\n{") + 1);
    EXPECT_NE(last.find("\"solved\": 1,"), std::string::npos) << last;
    EXPECT_NE(last.find("\"banner\": \"Success\""), std::string::npos) << last;
  }
}

}  // namespace
