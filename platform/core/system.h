// Internal system facts of the core, shared with the hosts and the tools.
#pragma once

namespace platform {

// The smallest screen on which every widget fits and every command stays reachable: the menu
// bar's widest captions ("Menu", "Replay", "Back", "Next variation") need 234 pixels, the
// selection dialog between the top bar and the menu bar 274.
constexpr int minScreenWidth = 234;
constexpr int minScreenHeight = 274;
constexpr int maxScreenSide = 2048;
constexpr int languageChinese = 4;
constexpr int languageEnglish = 9;

// Parses "WxH", the width in [minScreenWidth, maxScreenSide] and the height in
// [minScreenHeight, maxScreenSide]; false leaves width and height.
bool parseScreenSize(const char* text, int& width, int& height);
// Overrides the screen size before start (tools and tests).
void setScreenSize(int width, int height);
// 4 when the first non-empty of LC_ALL, LC_MESSAGES, LANG starts with "zh", else 9.
int languageFromEnvironment();

}  // namespace platform

namespace platform {

// Forgets the window, its class and every queued message, and clears the screen (tests and tools
// that run several sessions in one process).
void resetState();

}  // namespace platform
