// The main window's procedure: platform events, menu commands and the game's notifications.
#include <climits>
#include <utility>

#include "board/go_board.h"
#include "shell/interface_strings.h"
#include "shell/progress.h"
#include "shell/shell.h"

namespace shell {

using namespace platform;

namespace {

namespace command = ids::command;

// The values index the captions in setSoftKey, so their order must stay hint, next variation, next
// problem, as in ShellState's softKeyState.
enum SoftKeyState { hint = 0, nextVariation = 1, nextProblem = 2 };

// Opens the next problem not yet solved.
constexpr WParam nextUnsolvedKey = 'u';

// Returns early when the caption is already shown, so the notification after each accepted move
// does not rewrite the menu bar; s must be 0 to 2 because it indexes captions unchecked.
void setSoftKey(int s) {
  if (s == state.softKeyState) return;
  const char16_t* captions[] = {strings.hintCaption, strings.nextVariationCaption,
                                strings.nextProblemCaption};
  setMenuBarButtonText(state.menuBar, command::softKey, captions[s]);
  state.softKeyState = s;
}

// The creation steps: the menu bar, the saved problem number, the title.
bool onCreate(Window window) {
  // Drawing needs the window from the first paint on.
  goBoard.mainWindow = window;
  // The record is zeroed and given its size before the platform's activate and setting-change
  // handlers receive it.
  state.activationInfo = ActivationInfo{};
  state.activationInfo.size = sizeof(ActivationInfo);
  state.menuBar =
      createMenuBar(window, useChinese != 0 ? ids::menuBarChinese : ids::menuBarEnglish);
  if (state.menuBar == nullptr) return false;
  showMenuBar(state.menuBar, true);
  state.menuHandle = menuBarMenu(state.menuBar);
  state.menuPopup = menuBarPopup(state.menuBar, command::menu);
  // The flag is set only after this read, and every save of the number checks it, so nothing is
  // stored before a value has been read.
  goBoard.problemNumber = readCurrentProblemNumber();
  state.problemNumberRead = true;
  // The progress is loaded after the window and collection are known, because it is read from the
  // settings sized to the run's problems.
  progress::load();
  setWindowText(window, strings.windowTitle);
  return true;
}

// Carries out a command; false when it is none of the window's (default handling then).
bool onCommand(Window window, int id) {
  switch (id) {
    case command::replay:
      // Start-up posts replay: if a problem is already loaded, its tree is indexed again;
      // otherwise the saved number is opened.
      if (goBoard.problemLoaded != 0)
        goBoard.indexProblemTree();
      else
        openProblem(goBoard.problemNumber);
      break;
    case command::nextProblem:
      // The number saturates at INT_MAX, and openProblem turns anything beyond the catalogue into
      // 1: with 50 problems, next from 50 gives 51, which opens 1.
      openProblem(goBoard.problemNumber < INT_MAX ? goBoard.problemNumber + 1 : INT_MAX);
      break;
    case command::prevProblem:
      // At problem 1 the number stays at 1 instead of wrapping to the last problem.
      openProblem(goBoard.problemNumber > 1 ? goBoard.problemNumber - 1 : goBoard.problemNumber);
      break;
    case command::selectProblem: {
      const int n = shell::selectProblem(window);
      // The dialog returns -1 when cancelled; 0 is ignored too, so only numbers of 1 or more open.
      if (n >= 1) openProblem(n);
      break;
    }
    case command::pass:
      goBoard.answerMove(PassPoint.column, PassPoint.row);
      break;
    case command::mode:
      goBoard.toggleFreePlay();
      break;
    case command::soundOn:
      goBoard.soundOn = goBoard.soundOn != 0 ? 0 : 1;
      checkMenuItem(state.menuPopup, command::soundOn, goBoard.soundOn != 0);
      break;
    case command::aboutMenu:
    case command::about:
      showAbout();
      break;
    case command::quit:
      postQuitMessage(0);
      break;
    case command::back:
      // The takeback is counted as help before it is made, so the problem can no longer count as
      // solved at the first try.
      progress::helpTaken();
      goBoard.takeBack();
      break;
    case command::softKey:
      // The action follows the caption on show; next problem is posted, so it goes through the
      // nextProblem command.
      if (state.softKeyState == hint) {
        progress::helpTaken();
        goBoard.showHint();
      } else if (state.softKeyState == nextVariation)
        goBoard.nextVariation();
      else
        postMessage(window, msg::command, command::nextProblem, 0);
      break;
    case command::ok:
      // The window's "ok": it is no longer active, then it closes.
      sendMessage(window, msg::activate, 0, reinterpret_cast<LParam>(window));
      sendMessage(window, msg::close, 0, 0);
      break;
    case command::cancel:
      break;
    default:
      return false;
  }
  return true;
}

CollectionOpener collectionOpener = nullptr;
ScreenObserver screenObserver = nullptr;

// A setting change may be a turned screen: the board follows its new size.
void onScreenChange() {
  const int width = goBoard.screenWidth, height = goBoard.viewHeight;
  const bool kept = goBoard.fitToScreen();
  // Width and height are taken before fitting, and the observer is told only when they changed.
  if (goBoard.screenWidth == width && goBoard.viewHeight == height) return;
  if (screenObserver != nullptr) screenObserver(kept);
}

// Files dropped on the window or sent by another copy: opened as the new collection.
void onOpenFiles() {
  std::vector<std::string> paths;
  // The open request is taken even when no opener is set, so it is dropped; the window comes
  // forward even when nothing opened.
  if (!takeOpenRequest(paths) || collectionOpener == nullptr) return;
  collection::Records records;
  if (collectionOpener(paths, records)) switchCollection(std::move(records));
  bringToForeground(state.mainWindow);
}

}  // namespace

void setCollectionOpener(CollectionOpener opener) {
  collectionOpener = opener;
}

void setScreenObserver(ScreenObserver observer) {
  screenObserver = observer;
}

void switchCollection(collection::Records records) {
  // The old collection's number and progress are saved before the switch, and progress is loaded
  // again only after problemCount is updated.
  if (state.problemNumberRead) saveCurrentProblemNumber();
  progress::save();
  collection::use(std::move(records));
  goBoard.problemCount = collection::size();
  progress::load();
  openProblem(readCurrentProblemNumber());
}

void openProblem(int n) {
  // Numbers above the catalogue wrap to 1; callers keep n at 1 or more.
  if (n > goBoard.problemCount) n = 1;
  goBoard.problemNumber = n;
  goBoard.loadProblem();
}

namespace {

// The next problem not yet solved, for its key; the current one stays when all are solved.
void openNextUnsolved() {
  // nextUnsolved returns 0 when every problem is solved, and the open is skipped then.
  const int n = progress::nextUnsolved(goBoard.problemNumber);
  if (n > 0) openProblem(n);
}

Result handle(Window window, unsigned message, WParam wParam, LParam lParam) {
  switch (message) {
    case msg::create:
      if (!onCreate(window)) postQuitMessage(0);
      return 0;
    case msg::destroy:
      // The pointers are nulled so that startUp's delete[] on a restart does not free them again.
      delete[] state.scratchText;
      state.scratchText = nullptr;
      if (state.menuBar != nullptr) destroyMenuBar(state.menuBar);
      state.menuBar = nullptr;
      postQuitMessage(0);
      return 0;
    case msg::activate:
      shellHandleActivate(window, wParam, lParam, &state.activationInfo);
      // A nonzero low word of wParam means the window was activated.
      if ((wParam & 0xffff) != 0) setFocus(window);
      return 0;
    case msg::paint:
      goBoard.onPaint();
      return 0;
    case msg::close:
      postQuitMessage(0);
      return 0;
    case msg::settingChange:
      shellHandleSettingChange(window, wParam, lParam, &state.activationInfo);
      onScreenChange();
      return 0;
    // The next-unsolved key works only while the problem is unsolved; after a success, every key
    // goes to the board.
    case msg::keyDown:
      // After "Success" every key opens the next problem, as it always did.
      if (wParam == nextUnsolvedKey && goBoard.solved == 0)
        openNextUnsolved();
      else
        goBoard.onKey();
      return 0;
    case msg::command: {
      const int id = static_cast<int>(wParam & 0xffff);
      // Ids that onCommand does not know break out to the default procedure.
      if (!onCommand(window, id)) break;
      return 0;
    }
    case msg::initMenuPopup:
      return 0;
    case msg::openFiles:
      onOpenFiles();
      return 0;
    case msg::penMove:
      goBoard.onPointerMove(paramX(lParam), paramY(lParam));
      return 0;
    case msg::penUp:
      goBoard.onTap(paramX(lParam), paramY(lParam));
      return 0;
    case msg::secondaryUp:
      goBoard.onSecondaryButtonUp(paramX(lParam), paramY(lParam));
      return 0;
    // An accepted move or a newly opened problem resets the soft key to hint, and a solve turns it
    // to next problem.
    case notifyMoveAccepted:
      progress::moveMade();
      setSoftKey(hint);
      return 0;
    case notifyProblemOpened:
      progress::problemOpened(goBoard.problemNumber);
      setSoftKey(hint);
      return 0;
    case notifySolved:
      progress::solved();
      setSoftKey(nextProblem);
      return 0;
    case notifyFailed:
      progress::failed();
      return 0;
    case notifyVariationWaiting:
      setSoftKey(nextVariation);
      return 0;
    default:
      break;
  }
  return defaultWindowProcedure(window, message, wParam, lParam);
}

}  // namespace

Result windowProcedure(Window window, unsigned message, WParam wParam, LParam lParam) {
  const Result result = handle(window, message, wParam, lParam);
  // The frame text follows every message except paint and destroy, once the main window is set;
  // state.mainWindow is set only after createWindow returns, so messages during creation do not
  // update it.
  if (message != msg::paint && message != msg::destroy && state.mainWindow != nullptr)
    updateFrameText();
  return result;
}

}  // namespace shell
