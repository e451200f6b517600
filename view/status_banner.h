// What the banner shows, for tools and tests that report the screen's state.
#pragma once

#include "platform/platform.h"

namespace banner {

// The verdict text standing in the strip, or null once a paint has covered it.
const char16_t* standingText();
// The standing text's line box in client pixels (the pixels its drawing changed); empty when no
// text stands.
platform::Rect standingBox();
// Called by the paint cycle with the client area it painted over: a standing text goes once all
// of it that a paint can reach has been covered. The board's paint reaches only the board
// rectangle `board`; an erased paint reaches its whole area.
void areaRepainted(const platform::Rect& area, const platform::Rect& board, bool erased);

}  // namespace banner
