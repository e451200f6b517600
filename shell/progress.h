// How the player is doing: for each problem of the run, the best result of its attempts and the
// day of the last one, kept in the settings beside the run's problem number.
#pragma once

#include <cstdint>

namespace shell::progress {

// Ordered: a better result replaces a worse one, never the other way.
// Solved at the first try means without a takeback, a hint or a failure, in this attempt or an
// earlier one.
enum Result : std::uint8_t { none = 0, tried = 1, solvedAfterHelp = 2, solvedFirstTry = 3 };

// Reads the run's progress from the settings (sized to the run's problems); none when missing.
void load();
// Stores what changed since the last load or save. False when the settings could not be stored.
bool save();

Result result(int n);
// Days since 1970-01-01 (UTC) of the last attempt; 0 for none.
std::uint32_t lastDay(int n);
int solvedCount();

// The game's events for the problem open now.
void problemOpened(int n);
void moveMade();
void helpTaken();  // a takeback or a hint
void failed();
void solved();

// The first problem after n (wrapping) not yet solved; 0 when every problem is solved.
int nextUnsolved(int n);

// The state's words for people, in the interface language.
const char* resultText(Result r);

}  // namespace shell::progress
