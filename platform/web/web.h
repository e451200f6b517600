// What the browser program's entry needs beyond the host interface.
#pragma once

#include <string>
#include <utility>
#include <vector>

namespace platform::web {

// Whether the program stopped at start-up because another tab holds the single instance.
bool anotherTabAsked();
// Tells the page that the program has ended, and gives the single instance up for other tabs.
void programEnded(int code);
// The message box a second tab shows before it stops (defined in already_open.cpp, which the
// tests also link with the headless host to render the expected screen).
void showAlreadyOpen();
// Waits for the page to read the collection it opens at start (?collection=URL, or the one kept
// in the browser; no wait when there is neither); the paths of its files, none without one.
std::vector<std::string> startCollection();
// The files the page handed over to be opened since it last took them back: {path, bytes}.
std::vector<std::pair<std::string, std::string>> takeGivenFiles();
// Tells the page what opening a collection gave, for it to list and to keep the collection when
// any problem opened; `messages` as collection::Opened has them.
void collectionOpened(int opened, int skipped, const std::vector<std::string>& messages);

// Runs `work` once, when the program first waits for input and its first screen is on the page:
// for what that screen does not need, which would otherwise hold it back.
void afterFirstScreen(void (*work)());

// Tells the page that the board was laid out for a turned screen, and whether the position
// was kept (the page says why not).
void screenChanged(bool kept);

}  // namespace platform::web
