// The rasteriser's pixel rules, on tiny canvases read back as ASCII maps.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/core/framebuffer.h"
#include "platform/core/surface.h"
#include "platform/platform.h"
#include "tests/support/pixel_map.h"

using platform::Point;
using platform::Rect;
using platform::rgb;
using testing_support::Canvas;
using testing_support::lines;

namespace {

// Each test drives the platform drawing calls on a small Canvas and compares the painted pixels
// with an expected picture, mapping every colour to one character through the legend below. The
// tests cover rectangles, polylines and ellipses, along with clipping to one or several
// rectangles, the surface origin, the word fill beneath the fills, and the reuse of pens and
// brushes. Every test builds its own Canvas and Tools. Only these constant colours are shared
// between tests.
const platform::Rgb paper = rgb(255, 255, 255);
const platform::Rgb ink = rgb(0, 0, 0);
const platform::Rgb fillColour = rgb(0, 0, 255);
// Paper, ink and fill each get one character, so an expected picture reads '.' for untouched, '#'
// for pen and 'o' for brush.
const std::map<platform::Rgb, char> legend{{paper, '.'}, {ink, '#'}, {fillColour, 'o'}};

// Creates the ink pen and the fill brush on construction and deletes both in the destructor, so a
// test's tools are given back even when an ASSERT returns from the test early.
struct Tools {
  platform::Pen pen = platform::createPen(ink);
  platform::Brush brush = platform::createSolidBrush(fillColour);
  ~Tools() {
    platform::deletePen(pen);
    platform::deleteBrush(brush);
  }
};

TEST(Raster, FillRectExcludesRightAndBottomEdges) {
  Canvas canvas(6, 5);
  Tools tools;
  // Left and top are inclusive and right and bottom exclusive, so {1,1,4,3} paints columns 1 to 3
  // of rows 1 and 2, a 3x2 block.
  platform::fillRect(canvas.surface(), Rect{1, 1, 4, 3}, tools.brush);
  EXPECT_EQ(canvas.map(legend), lines({"......",  //
                                       ".ooo..",  //
                                       ".ooo..",  //
                                       "......",  //
                                       "......"}));
}

TEST(Raster, EmptyOrInvertedRectanglesPaintNothing) {
  Canvas canvas(4, 4);
  Tools tools;
  // These are zero width (left equals right), zero height (top equals bottom) and left greater
  // than right; none of them may paint a pixel.
  for (Rect r : {Rect{2, 1, 2, 3}, Rect{1, 2, 3, 2}, Rect{3, 1, 1, 3}})
    platform::fillRect(canvas.surface(), r, tools.brush);
  EXPECT_EQ(canvas.map(legend), lines({"....", "....", "....", "...."}));
}

TEST(Raster, PolylineLeavesItsLastPointUnpainted) {
  Canvas canvas(6, 5);
  Tools tools;
  platform::selectPen(canvas.surface(), tools.pen);
  // Each segment paints its start and leaves out its end, yet every corner is still inked, because
  // it is the start of the next segment.
  const Point square[] = {{1, 1}, {1, 3}, {4, 3}, {4, 1}, {1, 1}};
  platform::polyline(canvas.surface(), square, 5);
  // Closed: the last point is the first, painted as the start of the first segment.
  EXPECT_EQ(canvas.map(legend), lines({"......",  //
                                       ".####.",  //
                                       ".#..#.",  //
                                       ".####.",  //
                                       "......"}));

  Canvas open(5, 3);
  platform::selectPen(open.surface(), tools.pen);
  const Point segment[] = {{0, 1}, {4, 1}};
  // From (0,1) to (4,1), columns 0 to 3 are inked and column 4, the end point, stays paper.
  platform::polyline(open.surface(), segment, 2);
  EXPECT_EQ(open.map(legend), lines({".....", "####.", "....."}));
}

// Level and upright segments are drawn as runs: the same pixels, and the same bounds touched,
// as stepping pixel by pixel, in either direction, through a clip of several rectangles, with the
// surface's origin moved.
TEST(Raster, LevelAndUprightSegmentsPaintWhatPixelStepsWould) {
  Tools tools;
  // The ends cover both directions, vertical runs past the top and bottom, one run past both
  // sides, and a one-step segment, (5,5) to (5,4), that paints only its start.
  const Point ends[][2] = {{{0, 2}, {9, 2}},  {{9, 2}, {0, 2}},   {{3, -2}, {3, 8}},
                           {{3, 8}, {3, -2}}, {{-4, 0}, {12, 0}}, {{7, 6}, {7, 1}},
                           {{5, 5}, {5, 4}}};
  for (const auto& end : ends) {
    Canvas runs(10, 7), steps(10, 7);
    for (Canvas* c : {&runs, &steps}) {
      // Both canvases get the same two-rectangle clip, origin (1,1) and an empty touched
      // rectangle, so any difference can come only from how the segment is drawn.
      c->clipTo(Rect{0, 0, 4, 4});
      c->surface()->clip.add(Rect{6, 1, 10, 7});
      c->surface()->originX = 1;
      c->surface()->originY = 1;
      c->surface()->touched = Rect{0, 0, 0, 0};
    }
    platform::selectPen(runs.surface(), tools.pen);
    platform::polyline(runs.surface(), end, 2);
    // This is the sign of the difference, -1, 0 or 1; from (9,2) to (0,2) it gives stepX -1 and
    // stepY 0.
    const int stepX = (end[1].x > end[0].x) - (end[1].x < end[0].x);
    const int stepY = (end[1].y > end[0].y) - (end[1].y < end[0].y);
    // The reference plots each pixel from the start up to, but not including, the end, through the
    // surface's own plot call.
    for (Point p = end[0]; p.x != end[1].x || p.y != end[1].y; p.x += stepX, p.y += stepY)
      steps.surface()->plot(p.x, p.y, ink);
    const std::string where = std::to_string(end[0].x) + "," + std::to_string(end[0].y) + " to " +
                              std::to_string(end[1].x) + "," + std::to_string(end[1].y);
    EXPECT_EQ(runs.map(legend), steps.map(legend)) << where;
    // Besides the pixels, the touched rectangles of both canvases must agree in all four fields.
    const Rect a = runs.surface()->touched, b = steps.surface()->touched;
    EXPECT_TRUE(a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom)
        << where;
  }
}

// The fill behind the framebuffer's and the rectangles' fills: every word set, none beyond.
TEST(Raster, FillWordsSetsExactlyTheCountGiven) {
  // The counts include zero, counts on both sides of 16 and 32, and two larger ones.
  for (std::size_t count : {0, 1, 15, 16, 17, 31, 32, 33, 1000, 1025}) {
    // One guard word of 7 sits before and after the region, so words[1] to words[count] are filled
    // and both guards must keep 7.
    std::vector<std::uint32_t> words(count + 2, 7u);
    platform::core::fillWords(words.data() + 1, count, 0xabcdefu);
    EXPECT_EQ(words.front(), 7u) << count;
    EXPECT_EQ(words.back(), 7u) << count;
    EXPECT_EQ(std::count(words.begin() + 1, words.end() - 1, 0xabcdefu),
              static_cast<std::ptrdiff_t>(count));
  }
}

TEST(Raster, DiagonalPolylineStepsOnePixelPerRow) {
  Canvas canvas(5, 5);
  Tools tools;
  platform::selectPen(canvas.surface(), tools.pen);
  // From (4,0) to (0,4) one pixel is inked per row, and the end (0,4) is left out, so the bottom
  // row stays blank.
  const Point diagonal[] = {{4, 0}, {0, 4}};
  platform::polyline(canvas.surface(), diagonal, 2);
  EXPECT_EQ(canvas.map(legend), lines({"....#", "...#.", "..#..", ".#...", "....."}));
}

TEST(Raster, EllipseStaysInsideItsBoxAndTouchesEverySide) {
  Tools tools;
  for (int w = 1; w <= 24; ++w) {
    for (int h : {w, w + 3}) {
      // The box runs from (2,2) to (2+w,2+h) inside a 2-pixel margin, and its heights w and w+3
      // give circles and tall ellipses.
      Canvas canvas(w + 4, h + 4);
      platform::selectPen(canvas.surface(), tools.pen);
      platform::selectBrush(canvas.surface(), tools.brush);
      platform::ellipse(canvas.surface(), 2, 2, 2 + w, 2 + h);
      // These starting values lie outside every canvas here (the largest is 28x31), so the first
      // non-paper pixel sets all four.
      int minX = 99, maxX = -1, minY = 99, maxY = -1;
      for (int y = 0; y < canvas.height(); ++y)
        for (int x = 0; x < canvas.width(); ++x)
          if (canvas.at(x, y) != paper) {
            minX = std::min(minX, x);
            maxX = std::max(maxX, x);
            minY = std::min(minY, y);
            maxY = std::max(maxY, y);
          }
      EXPECT_EQ(minX, 2) << w << "x" << h;
      // Exclusive right and bottom edges hold for ellipses too: for w=5 the rightmost painted
      // column is 6, one left of the box's right side at 7.
      EXPECT_EQ(maxX, 1 + w) << w << "x" << h;
      EXPECT_EQ(minY, 2) << w << "x" << h;
      EXPECT_EQ(maxY, 1 + h) << w << "x" << h;
    }
  }
}

TEST(Raster, EllipseIsOutlinedWithThePenAndFilledWithTheBrush) {
  Canvas canvas(8, 8);
  Tools tools;
  platform::selectPen(canvas.surface(), tools.pen);
  platform::selectBrush(canvas.surface(), tools.brush);
  // An 8x8 box fills the whole canvas, and the outline is one pixel thick, with the top run
  // covering columns 2 to 5.
  platform::ellipse(canvas.surface(), 0, 0, 8, 8);
  EXPECT_EQ(canvas.map(legend), lines({"..####..",  //
                                       ".#oooo#.",  //
                                       "#oooooo#",  //
                                       "#oooooo#",  //
                                       "#oooooo#",  //
                                       "#oooooo#",  //
                                       ".#oooo#.",  //
                                       "..####.."}));
}

TEST(Raster, EllipseIsSymmetric) {
  Tools tools;
  // Even and odd square sizes are used; matching the mirror across the vertical centre line and
  // across the main diagonal together implies all eight symmetries of the square.
  for (int size : {4, 5, 11, 14, 15, 78}) {
    Canvas canvas(size, size);
    platform::selectPen(canvas.surface(), tools.pen);
    platform::selectBrush(canvas.surface(), tools.brush);
    platform::ellipse(canvas.surface(), 0, 0, size, size);
    for (int y = 0; y < size; ++y)
      for (int x = 0; x < size; ++x) {
        // ASSERT stops at the first mismatch, so a broken size reports one pixel instead of
        // thousands.
        ASSERT_EQ(canvas.at(x, y), canvas.at(size - 1 - x, y)) << size << " at " << x << "," << y;
        ASSERT_EQ(canvas.at(x, y), canvas.at(y, x)) << size << " at " << x << "," << y;
      }
  }
}

// The ellipse's pixel rule stated directly: a pixel is inside when its centre lies in the
// ellipse inscribed in the box; an inside pixel with a 4-neighbour outside is outline (the pen),
// the others are filled (the brush). The rasteriser draws it a row's run at a time.
TEST(Raster, EllipseFollowsItsPixelRuleAtEverySizePlaceAndClip) {
  Tools tools;
  // A case holds whether a pen and a brush are selected, the ellipse's box, and the single clip
  // rectangle.
  struct Case {
    bool pen, brush;
    Rect box;
    Rect clip;
  };
  std::vector<Case> cases;
  // Widths 1 to 23 are paired with heights 1, 2, 3, equal, one more and 2w+5, placed at (3,2) with
  // a clip covering the whole 60x60 canvas.
  for (int w = 1; w <= 23; ++w)
    for (int h : {1, 2, 3, w, w + 1, 2 * w + 5})
      cases.push_back({true, true, Rect{3, 2, 3 + w, 2 + h}, Rect{0, 0, 60, 60}});
  // Beyond the surface's sides, cut by a clip, and with only a pen or only a brush.
  cases.push_back({true, true, Rect{-7, -4, 13, 9}, Rect{0, 0, 60, 60}});
  // This box runs past the right and bottom sides of the 60x60 surface.
  cases.push_back({true, true, Rect{40, 45, 71, 80}, Rect{0, 0, 60, 60}});
  // The clip keeps only columns 12 to 19, cutting through the middle of the ellipse.
  cases.push_back({true, true, Rect{5, 5, 35, 29}, Rect{12, 0, 20, 60}});
  cases.push_back({true, false, Rect{5, 5, 35, 29}, Rect{0, 0, 60, 60}});
  cases.push_back({false, true, Rect{5, 5, 35, 29}, Rect{0, 0, 60, 60}});
  for (const Case& c : cases) {
    Canvas canvas(60, 60);
    canvas.clipTo(c.clip);
    if (c.pen) platform::selectPen(canvas.surface(), tools.pen);
    if (c.brush) platform::selectBrush(canvas.surface(), tools.brush);
    const Rect& b = c.box;
    platform::ellipse(canvas.surface(), b.left, b.top, b.right, b.bottom);
    const long long w = b.right - b.left, h = b.bottom - b.top;
    auto inside = [&](int x, int y) {
      // Pixels outside the box are never inside, so the box border counts as outside when
      // neighbours are tested.
      if (x < b.left || x >= b.right || y < b.top || y >= b.bottom) return false;
      // dx and dy are twice the offset of the pixel centre from the box centre, which keeps the
      // sums whole: (dx/w)²+(dy/h)² ≤ 1 becomes dx²h²+dy²w² ≤ w²h². For box 0..8 and pixel (0,3),
      // dx=-7 and dy=-1, so 3136+64=3200 ≤ 4096 and the pixel is inside; pixel (0,1) has dy=-5,
      // giving 4736, so it is outside.
      const long long dx = 2LL * x + 1 - (b.left + b.right), dy = 2LL * y + 1 - (b.top + b.bottom);
      return dx * dx * h * h + dy * dy * w * w <= w * w * h * h;
    };
    // Mismatches are counted rather than asserted one by one, so each case reports a single
    // failure.
    int differing = 0;
    for (int y = 0; y < 60; ++y) {
      for (int x = 0; x < 60; ++x) {
        platform::Rgb expected = paper;
        const bool clipped =
            x >= c.clip.left && x < c.clip.right && y >= c.clip.top && y < c.clip.bottom;
        if (clipped && inside(x, y)) {
          // With no pen an outline pixel stays paper, and with no brush an inner pixel stays
          // paper.
          const bool edge =
              !inside(x - 1, y) || !inside(x + 1, y) || !inside(x, y - 1) || !inside(x, y + 1);
          if (edge && c.pen) expected = ink;
          if (!edge && c.brush) expected = fillColour;
        }
        if (canvas.at(x, y) != expected) ++differing;
      }
    }
    EXPECT_EQ(differing, 0) << "box " << b.left << "," << b.top << "," << b.right << "," << b.bottom
                            << " pen " << c.pen << " brush " << c.brush;
  }
}

TEST(Raster, DrawingIsClippedToTheSurface) {
  Canvas canvas(6, 4);
  Tools tools;
  // The clip spans columns 2 to 4 and rows 1 and 2, so the full-canvas fill shows only there, and
  // the row-2 line overwrites that row in ink.
  canvas.clipTo(Rect{2, 1, 5, 3});
  platform::fillRect(canvas.surface(), Rect{0, 0, 6, 4}, tools.brush);
  platform::selectPen(canvas.surface(), tools.pen);
  const Point line[] = {{0, 2}, {6, 2}};
  platform::polyline(canvas.surface(), line, 2);
  EXPECT_EQ(canvas.map(legend), lines({"......",  //
                                       "..ooo.",  //
                                       "..###.",  //
                                       "......"}));
  // Far outside the framebuffer: nothing is touched and nothing breaks.
  platform::fillRect(canvas.surface(), Rect{-100, -100, -50, -50}, tools.brush);
  platform::ellipse(canvas.surface(), 100, 100, 140, 140);
}

TEST(Raster, ClipRegionOfSeveralRectanglesPaintsOnlyThem) {
  Canvas canvas(6, 3);
  Tools tools;
  canvas.clipTo(Rect{0, 0, 2, 3});
  // The region becomes columns 0 and 1 of every row, plus columns 4 and 5 of row 1 only.
  canvas.surface()->clip.add(Rect{4, 1, 6, 2});
  platform::fillRect(canvas.surface(), Rect{0, 0, 6, 3}, tools.brush);
  EXPECT_EQ(canvas.map(legend), lines({"oo....", "oo..oo", "oo...."}));
}

TEST(Raster, SurfaceOriginOffsetsDrawing) {
  Canvas canvas(5, 5);
  Tools tools;
  canvas.surface()->originX = 2;
  canvas.surface()->originY = 1;
  // With origin (2,1), the rectangle {0,0,2,2} lands on columns 2 and 3 of rows 1 and 2.
  platform::fillRect(canvas.surface(), Rect{0, 0, 2, 2}, tools.brush);
  EXPECT_EQ(canvas.map(legend), lines({".....", "..oo.", "..oo.", ".....", "....."}));
}

TEST(Raster, ToolPoolsAreReused) {
  // Creating and deleting far more tools than the pool holds must never run out.
  for (int i = 0; i < 1000; ++i) {
    // Each pair is deleted before the next is created, so a non-null result every time shows
    // deleted tools return to the pool.
    platform::Brush b = platform::createSolidBrush(rgb(i, 0, 0));
    platform::Pen p = platform::createPen(rgb(0, i, 0));
    ASSERT_NE(b, nullptr);
    ASSERT_NE(p, nullptr);
    platform::deleteBrush(b);
    platform::deletePen(p);
  }
}

}  // namespace
