// The application shell: start-up, the main window's procedure and commands, the problem
// selection dialog, the saved problem number and the About box.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/platform.h"
#include "problems/collection.h"

namespace shell {

// The shell's state for the whole run.
struct ShellState {
  platform::Window mainWindow;
  platform::MenuBar menuBar;
  platform::Menu menuHandle;
  platform::Menu menuPopup;
  platform::ActivationInfo activationInfo;
  platform::Accelerators accelerators;
  platform::Mutex instanceMutex;
  // The caption of the soft key: 0 Hint, 1 Next variation, 2 Next problem.
  int softKeyState;
  // The saved problem number was read while the window was created; only then is it saved.
  bool problemNumberRead;
  // The selection dialog's buffers.
  char typedNumber[64];
  char16_t* scratchText;
};
extern ShellState state;

constexpr int scratchTextBytes = 1024;

// What start-up came to: the message loop is to run, or the program ends at once with
// `exitCode` (another copy runs, the window could not be made).
struct [[nodiscard]] StartResult {
  bool running;
  int exitCode;  // when not running
};

// Runs the start-up up to the message loop.
StartResult startUp();
// Runs the message loop until the quit; returns its exit code.
int runMessageLoop();
// The exit path after the loop: saves the problem number.
void shutDown();
// The whole program.
int programMain();

// Driving the program without waiting for input (tools, tests, benchmarks, the web reference):
// the same loop as runMessageLoop, accelerators included, stopping when no message is left.
struct LoopResult {
  enum class End {
    idle,  // nothing left to do
    quit,  // a quit was taken: the exit path ran (the settings are saved)
    busy,  // `busyLimit` messages were handled and more kept coming
  };
  End end;
  int exitCode;  // the quit's code, when end is quit
};
// Sees each message before it is handled; false leaves the message out (a harness that holds
// back the first command, or lets a quit pass). Harnesses count with it without allocating.
using MessageObserver = bool (*)(void* context, const platform::Message& message);
constexpr long busyLimit = 100000;
LoopResult runUntilIdle(MessageObserver observer = nullptr, void* context = nullptr);
// Starts the program again in this process from a clean state: the platform forgets its window
// and queues, the game object is built anew (it reads the screen size again), then start-up.
StartResult restart();
// One message, as the loop handles it: offered to the accelerators, translated, dispatched.
void handleMessage(const platform::Message& message);

// Opens files and folders as a collection for the running program: tells on stderr what it
// cannot open, and returns false when no problem could be opened. Programs that open
// collections set one; without it, requests to open files are ignored.
using CollectionOpener = bool (*)(const std::vector<std::string>& paths,
                                  collection::Records& records);
void setCollectionOpener(CollectionOpener opener);
// Makes the records the run's problems while the program runs: the number of the problems left
// is saved, the new collection's saved number is opened and the window comes to the front.
void switchCollection(collection::Records records);

// Hands the words around the device screen to the host (title, task, comment, progress); they
// follow the game after every message.
void updateFrameText();
// Holds the words back while `held`: the browser shows them only once its first board is on the
// page, and composing them for every message before that only delays that board. Let go, they
// are composed at once.
void holdFrameText(bool held);

// Hears that the screen turned or changed size and the board was laid out again: whether the
// position was kept (false: its stones would leave the new board, so the problem restarted).
// Programs whose screen can change set one; the layout follows without it too.
using ScreenObserver = void (*)(bool kept);
void setScreenObserver(ScreenObserver observer);

// The main window's procedure.
platform::Result windowProcedure(platform::Window window, unsigned message, platform::WParam wParam,
                                 platform::LParam lParam);
// Opens problem n: beyond the catalogue means problem 1.
void openProblem(int n);
// Runs the selection dialog; the number typed, or -1 when cancelled or failed.
int selectProblem(platform::Window owner);
// The saved problem number (1 when none or below 1).
int readCurrentProblemNumber();
void saveCurrentProblemNumber();
void showAbout();

// Parses leading decimal digits, saturating at the largest int; 0 when there are none.
int parseNumber(const char* text);

}  // namespace shell
