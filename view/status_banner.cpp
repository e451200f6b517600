// The verdict banner: one line of text at the top of the strip along the bottom of the view.
#include "view/status_banner.h"
#include "board/go_board.h"

namespace {
constexpr int stripHeight = 32;
// The verdict text now standing in the strip and its line box, until a paint covers it.
const char16_t* standing = nullptr;
platform::Rect standingLine{0, 0, 0, 0};

bool isEmpty(const platform::Rect& r) {
  return r.right <= r.left || r.bottom <= r.top;
}
platform::Rect intersection(const platform::Rect& a, const platform::Rect& b) {
  return platform::Rect{a.left > b.left ? a.left : b.left, a.top > b.top ? a.top : b.top,
                        a.right < b.right ? a.right : b.right,
                        a.bottom < b.bottom ? a.bottom : b.bottom};
}
bool holds(const platform::Rect& outer, const platform::Rect& inner) {
  return outer.left <= inner.left && outer.top <= inner.top && outer.right >= inner.right &&
         outer.bottom >= inner.bottom;
}
}  // namespace

namespace banner {
const char16_t* standingText() {
  return standing;
}
platform::Rect standingBox() {
  return standing == nullptr ? platform::Rect{0, 0, 0, 0} : standingLine;
}
void areaRepainted(const platform::Rect& area, const platform::Rect& board, bool erased) {
  if (standing == nullptr || isEmpty(area)) return;
  // Below the board only an erase reaches: the text's pixels there stay on the screen, and a
  // text wholly outside the board is still all there.
  const platform::Rect reachable = erased ? standingLine : intersection(standingLine, board);
  if (isEmpty(reachable) || !holds(area, reachable)) return;
  standing = nullptr;
  standingLine = platform::Rect{0, 0, 0, 0};
}
}  // namespace banner

void GoBoard::showBannerText(const char16_t* text) const {
  if (text == nullptr) return;
  // A repaint still pending (the strip cleared a moment ago, what a closed popup covered) is
  // done first, or it would wipe the verdict as soon as it is drawn.
  platform::updateWindow(mainWindow);
  platform::Surface surface = platform::getWindowSurface(mainWindow);
  if (surface == nullptr) return;
  const platform::Rect strip{0, viewHeight - stripHeight, clientWidth, viewHeight};
  const unsigned format = platform::text::center | platform::text::top | platform::text::singleLine;
  platform::drawText(surface, text, -1, strip, format);
  platform::releaseWindowSurface(mainWindow, surface);
  standing = text;
  standingLine = platform::textLineBox(text, -1, strip, format);
}

void GoBoard::clearBanner() const {
  if (solved == 0 && failed == 0 && variationPending == 0) return;
  const platform::Rect strip{0, viewHeight - stripHeight, clientWidth, viewHeight};
  platform::invalidateRect(mainWindow, &strip, false);
}
