// Text from the built-in glyph table: one line, aligned in a rectangle, blended by coverage.
#include "platform/core/text.h"

#include <cassert>
#include <climits>
#include <string>

#include "platform/core/glyphs.h"
#include "platform/core/surface.h"
#include "platform/platform.h"

namespace platform {
namespace {

// Decodes the character at `i` and steps past it; a lone surrogate is kept (it draws a box).
char32_t nextCharacter(const char16_t* text, int length, int& i) {
  // A high surrogate followed by a low one combines, e.g. D83D DE00 gives 0x10000 + (0x3D << 10) +
  // 0x200 = 0x1F600; otherwise the unit comes back alone and i moves by one.
  char32_t unit = text[i++];
  if (unit >= 0xD800 && unit <= 0xDBFF && i < length && text[i] >= 0xDC00 && text[i] <= 0xDFFF) {
    return 0x10000 + ((unit - 0xD800) << 10) + (text[i++] - 0xDC00);
  }
  return unit;
}

// Line breaks and other control characters take no room and draw nothing.
bool isControl(char32_t code) {
  // Covers the C0 codes, DEL and the C1 range.
  return code < 0x20 || (code >= 0x7F && code <= 0x9F);
}

// What a character the table lacks draws: a hollow box with the size and advance of a capital.
struct MissingBox {
  int left, top, width, height, advance;
};

MissingBox missingBox() {
  // The box copies the metrics of 'H', so an unknown character moves the pen like a capital; the
  // assert only acts in builds with assertions enabled.
  const glyphs::Glyph* capital = glyphs::find(U'H');
  assert(capital != nullptr && "the glyph table always holds printable ASCII");
  return MissingBox{capital->left, capital->top, capital->width, capital->height, capital->advance};
}

int advanceOf(char32_t code) {
  if (isControl(code)) return 0;
  const glyphs::Glyph* glyph = glyphs::find(code);
  // Must match the advances drawText uses, or centred and right-aligned lines would be placed from
  // a wrong width.
  return glyph != nullptr ? glyph->advance : missingBox().advance;
}

int resolveLength(const char16_t* text, int length) {
  if (text == nullptr) return 0;
  // A negative length means the text ends at its first zero unit; null text is empty whatever the
  // length.
  return length < 0 ? static_cast<int>(std::char_traits<char16_t>::length(text)) : length;
}

Rgb blend(Rgb background, Rgb foreground, int coverage) {
  Rgb out = 0;
  // Blends the three low bytes one channel at a time and drops the top byte; +127 rounds, e.g. 0
  // and 255 at coverage 128 give 32767/255 = 128.
  for (int shift = 0; shift <= 16; shift += 8) {
    int bg = static_cast<int>((background >> shift) & 0xff);
    int fg = static_cast<int>((foreground >> shift) & 0xff);
    out |= static_cast<Rgb>((bg * (255 - coverage) + fg * coverage + 127) / 255) << shift;
  }
  return out;
}

// Paints text pixels within `limit` (surface coordinates) and the surface's clip.
struct Painter {
  SurfaceObject& surface;
  Rect limit;
  Rgb colour;

  void paint(int x, int y, int coverage) {
    // The right and bottom edges of limit are exclusive, and zero coverage skips the plot
    // entirely.
    if (coverage == 0 || x < limit.left || x >= limit.right || y < limit.top || y >= limit.bottom) {
      return;
    }
    // Full coverage plots the colour without reading the pixel back.
    surface.plot(x, y, coverage == 255 ? colour : blend(surface.pixelAt(x, y), colour, coverage));
  }

  void glyph(const glyphs::Glyph& g, int penX, int lineTop) {
    // Coverage bytes are row-major, width times height of them from the glyph's offset, read in
    // the same order as the loops.
    const std::uint8_t* cell = glyphs::coverage + g.offset;
    for (int row = 0; row < g.height; ++row) {
      for (int column = 0; column < g.width; ++column) {
        paint(penX + g.left + column, lineTop + g.top + row, *cell++);
      }
    }
  }

  void box(const MissingBox& b, int penX, int lineTop) {
    int left = penX + b.left, top = lineTop + b.top;
    int right = left + b.width - 1, bottom = top + b.height - 1;
    for (int x = left; x <= right; ++x) {
      paint(x, top, 255);
      paint(x, bottom, 255);
    }
    // The side columns skip the first and last rows, which the row loop already painted; a
    // one-pixel-tall box has no side pass.
    for (int y = top + 1; y < bottom; ++y) {
      paint(left, y, 255);
      paint(right, y, 255);
    }
  }
};

}  // namespace

int textWidth(const char16_t* text, int length) {
  length = resolveLength(text, length);
  int width = 0;
  for (int i = 0; i < length;) width += advanceOf(nextCharacter(text, length, i));
  return width;
}

namespace {

// Where drawText puts the line box's top-left corner.
Point linePosition(const Rect& rect, unsigned format, int width, int height) {
  int x = rect.left;
  if (format & text::center) {
    // Integer halving: a 41-pixel line in a 100-pixel rect starts 29 pixels in. Centre wins over
    // right and vcenter over bottom, and a line wider than the rect starts left of it.
    x = rect.left + (rect.right - rect.left - width) / 2;
  } else if (format & text::right) {
    x = rect.right - width;
  }
  int y = rect.top;
  if (format & text::vcenter) {
    y = rect.top + (rect.bottom - rect.top - height) / 2;
  } else if (format & text::bottom) {
    y = rect.bottom - height;
  }
  return Point{x, y};
}

}  // namespace

Rect textLineBox(const char16_t* text, int length, const Rect& rect, unsigned format) {
  length = resolveLength(text, length);
  const int width = textWidth(text, length), height = glyphs::lineHeight;
  const Point at = linePosition(rect, format, width, height);
  const Rect box{at.x, at.y, at.x + width, at.y + height};
  // Places the box exactly as drawText does, so it bounds what drawText can draw.
  return (format & text::noClip) ? box : intersectRect(box, rect);
}

int drawText(Surface surface, const char16_t* text, int length, const Rect& rect, unsigned format) {
  // A null surface draws nothing and returns 0; otherwise the result is the line height, even for
  // empty text.
  if (surface == nullptr) return 0;
  length = resolveLength(text, length);
  const int width = textWidth(text, length);
  const int height = glyphs::lineHeight;

  const Point at = linePosition(rect, format, width, height);
  const int x = at.x, y = at.y;

  // Half the int range, so that no coordinate sum can overflow.
  constexpr int far = INT_MAX / 2;
  Rect limit = (format & text::noClip) ? Rect{-far, -far, far, far} : rect;

  if (surface->opaqueBackground) {
    // The background is filled before the glyphs so that partial coverage blends against it.
    Rect box = intersectRect(Rect{x, y, x + width, y + height}, limit);
    if (!rectEmpty(box)) {
      surface->fill(box.left, box.top, box.right, box.bottom, surface->backgroundColour);
    }
  }

  Painter painter{*surface, limit, surface->textColour};
  int penX = x;
  for (int i = 0; i < length;) {
    char32_t code = nextCharacter(text, length, i);
    // Control characters are skipped without moving the pen, matching advanceOf.
    if (isControl(code)) continue;
    if (const glyphs::Glyph* glyph = glyphs::find(code)) {
      painter.glyph(*glyph, penX, y);
      penX += glyph->advance;
    } else {
      MissingBox box = missingBox();
      painter.box(box, penX, y);
      penX += box.advance;
    }
  }
  return height;
}

void setTextColour(Surface surface, Rgb colour) {
  // All three setters ignore a null surface.
  if (surface != nullptr) surface->textColour = colour;
}

void setBackgroundColour(Surface surface, Rgb colour) {
  if (surface != nullptr) surface->backgroundColour = colour;
}

void setBackgroundOpaque(Surface surface, bool opaque) {
  if (surface != nullptr) surface->opaqueBackground = opaque;
}

}  // namespace platform
