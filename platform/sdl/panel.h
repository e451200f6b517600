// The panel below the device screen in the desktop window: the collection, the problem, its task,
// the comment on the position reached and the progress, drawn with the system's fonts. The font
// libraries (fontconfig, FreeType, HarfBuzz) are opened only when the words are first drawn, so a
// start that has not drawn them yet, or a window without the panel, pays nothing for them.
#pragma once

#include <cstdint>

#include "platform/platform.h"

namespace platform::panel {

// 1 with the panel (ZANDREL_PANEL unset or "1"), 0 without ("0"); -1, after one line on stderr,
// for any other value.
int fromEnvironment();

// The panel's height in window pixels at the window scale: a fixed number of text lines whose size
// grows with the scale.
int height(int scale);

// Fills the panel's pixels (width x height(scale), 0x00RRGGBB, rows one after the other) with its
// empty background: what shows before the words are drawn.
void clear(std::uint32_t* pixels, int width, int scale);

// Draws the words into the panel's pixels, over its background. Opens the font libraries and the
// fonts on the first call; when they cannot be had it says so once on stderr and draws the
// background alone. Characters the Latin font lacks (Chinese, Japanese) come from a font that has
// them.
void render(const FrameText& text, std::uint32_t* pixels, int width, int scale);

}  // namespace platform::panel
