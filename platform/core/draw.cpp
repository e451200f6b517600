// The rasteriser: brushes, pens, rectangles, ellipses and polylines, pixel-exact on the
// framebuffer.
#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <cstring>

#include "platform/core/framebuffer.h"
#include "platform/core/surface.h"
#include "platform/platform.h"

namespace platform {
namespace {

// Drawing tools live in fixed pools so that nothing is allocated while drawing.
constexpr int poolSize = 64;
BrushObject brushes[poolSize];
PenObject pens[poolSize];
// Boards are also made on other threads (a collection's problems are checked on every core):
// taking and giving back pool entries is one at a time. A spin lock, since each hold is a few
// loads and stores, and it brings no error reporting into the browser's program.
std::atomic_flag poolBusy = ATOMIC_FLAG_INIT;

class PoolLock {
 public:
  PoolLock() {
    while (poolBusy.test_and_set(std::memory_order_acquire)) {
    }
  }
  ~PoolLock() { poolBusy.clear(std::memory_order_release); }
  PoolLock(const PoolLock&) = delete;
  PoolLock& operator=(const PoolLock&) = delete;
};

}  // namespace

bool rectEmpty(const Rect& r) {
  return r.right <= r.left || r.bottom <= r.top;
}

void unionRect(Rect& into, const Rect& add) {
  if (rectEmpty(add)) return;
  if (rectEmpty(into)) {
    into = add;
    return;
  }
  if (add.left < into.left) into.left = add.left;
  if (add.top < into.top) into.top = add.top;
  if (add.right > into.right) into.right = add.right;
  if (add.bottom > into.bottom) into.bottom = add.bottom;
}

Rect intersectRect(const Rect& a, const Rect& b) {
  Rect r{a.left > b.left ? a.left : b.left, a.top > b.top ? a.top : b.top,
         a.right < b.right ? a.right : b.right, a.bottom < b.bottom ? a.bottom : b.bottom};
  if (rectEmpty(r)) return Rect{0, 0, 0, 0};
  return r;
}

void ClipRegion::clear() {
  count = 0;
  bounds = Rect{0, 0, 0, 0};
}

void ClipRegion::add(const Rect& rect) {
  if (rectEmpty(rect)) return;
  for (int i = 0; i < count; ++i) {
    const Rect& r = rects[i];
    if (rect.left >= r.left && rect.top >= r.top && rect.right <= r.right &&
        rect.bottom <= r.bottom)
      return;  // already covered
  }
  unionRect(bounds, rect);
  if (count == maxRects) {
    // Too many pieces: repaint their bounds instead, which only ever paints more.
    rects[0] = bounds;
    count = 1;
    return;
  }
  rects[count++] = rect;
}

void ClipRegion::intersect(const Rect& limit) {
  int kept = 0;
  bounds = Rect{0, 0, 0, 0};
  for (int i = 0; i < count; ++i) {
    Rect r = intersectRect(rects[i], limit);
    if (rectEmpty(r)) continue;
    rects[kept++] = r;
    unionRect(bounds, r);
  }
  count = kept;
}

bool ClipRegion::contains(int x, int y) const {
  if (x < bounds.left || x >= bounds.right || y < bounds.top || y >= bounds.bottom) return false;
  for (int i = 0; i < count; ++i) {
    const Rect& r = rects[i];
    if (x >= r.left && x < r.right && y >= r.top && y < r.bottom) return true;
  }
  return false;
}

void SurfaceObject::reset(std::uint32_t* framebuffer, int fbWidth, int fbHeight, int x, int y) {
  pixels = framebuffer;
  width = fbWidth;
  height = fbHeight;
  originX = x;
  originY = y;
  clip.clear();
  pen = nullptr;
  brush = nullptr;
  textColour = rgb(0, 0, 0);
  backgroundColour = rgb(255, 255, 255);
  opaqueBackground = true;
  inUse = true;
  touched = Rect{0, 0, 0, 0};
}

Rgb SurfaceObject::pixelAt(int x, int y) const {
  int dx = x + originX, dy = y + originY;
  if (dx < 0 || dy < 0 || dx >= width || dy >= height) return 0;
  return pixels[dy * width + dx];
}

void SurfaceObject::touch(int left, int top, int right, int bottom) {
  unionRect(touched, Rect{left, top, right, bottom});
}

void SurfaceObject::fill(int left, int top, int right, int bottom, Rgb colour) {
  Rect wanted{left + originX, top + originY, right + originX, bottom + originY};
  for (int i = 0; i < clip.count; ++i) {
    Rect r = intersectRect(wanted, clip.rects[i]);
    if (rectEmpty(r)) continue;
    // A wide rectangle's first row filled, the others copied from it (see core::fillWords).
    const std::size_t run = static_cast<std::size_t>(r.right - r.left);
    std::uint32_t* const first = pixels + r.top * width + r.left;
    if (run < core::wideFill) {
      for (int y = r.top; y < r.bottom; ++y)
        for (std::uint32_t *p = pixels + y * width + r.left, *end = p + run; p != end; ++p)
          *p = colour;
    } else {
      core::fillWords(first, run, colour);
      for (int y = r.top + 1; y < r.bottom; ++y)
        std::memcpy(pixels + y * width + r.left, first, run * sizeof *first);
    }
    touch(r.left, r.top, r.right, r.bottom);
  }
}

Brush createSolidBrush(Rgb colour) {
  const PoolLock hold;
  for (BrushObject& b : brushes) {
    if (!b.used) {
      b.used = true;
      b.colour = colour;
      return &b;
    }
  }
  return nullptr;
}

Pen createPen(Rgb colour) {
  const PoolLock hold;
  for (PenObject& p : pens) {
    if (!p.used) {
      p.used = true;
      p.colour = colour;
      return &p;
    }
  }
  return nullptr;
}

void deleteBrush(Brush brush) {
  const PoolLock hold;
  if (brush != nullptr) brush->used = false;
}

void deletePen(Pen pen) {
  const PoolLock hold;
  if (pen != nullptr) pen->used = false;
}

Brush selectBrush(Surface surface, Brush brush) {
  Brush old = surface->brush;
  surface->brush = brush;
  return old;
}

Pen selectPen(Surface surface, Pen pen) {
  Pen old = surface->pen;
  surface->pen = pen;
  return old;
}

void fillRect(Surface surface, const Rect& rect, Brush brush) {
  if (surface == nullptr || brush == nullptr) return;
  surface->fill(rect.left, rect.top, rect.right, rect.bottom, brush->colour);
}

// A pixel (x, y) belongs to the ellipse inscribed in (l, t, r, b) when its centre lies inside:
// ((2x + 1 - (l + r)) / w)^2 + ((2y + 1 - (t + b)) / h)^2 <= 1, kept in integers.
namespace {
bool insideEllipse(long long dx2, long long dy2, long long w, long long h) {
  return dx2 * dx2 * h * h + dy2 * dy2 * w * w <= w * w * h * h;
}
}  // namespace

void ellipse(Surface surface, int left, int top, int right, int bottom) {
  if (surface == nullptr || right <= left || bottom <= top) return;
  const long long w = right - left, h = bottom - top;
  const int sx = left + right, sy = top + bottom;
  // Each row's inside pixels are one run, symmetric about the centre: [from, sx - from). Found
  // by a scan from the box's left side up to the centre, one test a pixel.
  struct Run {
    int from = 0, to = 0;  // empty when to <= from
  };
  auto runOf = [&](int y) {
    Run run;
    if (y < top || y >= bottom) return run;
    const long long dy2 = 2LL * y + 1 - sy;
    for (int x = left; 2 * x + 1 <= sx; ++x) {
      if (insideEllipse(2LL * x + 1 - sx, dy2, w, h)) {
        run.from = x;
        run.to = sx - x;
        break;
      }
    }
    return run;
  };
  const Pen pen = surface->pen;
  const Brush brush = surface->brush;
  Run above = runOf(top - 1), here = runOf(top);
  for (int y = top; y < bottom; ++y) {
    const Run below = runOf(y + 1);
    if (here.to > here.from) {
      // The outline is every inside pixel with a 4-neighbour outside: the run's two ends and
      // what lies beyond the rows above and below. The rest, one run too, is the inside.
      const int innerFrom = std::max({here.from + 1, above.from, below.from});
      const int innerTo = std::min({here.to - 1, above.to, below.to});
      if (innerTo > innerFrom) {
        if (pen != nullptr) {
          surface->fill(here.from, y, innerFrom, y + 1, pen->colour);
          surface->fill(innerTo, y, here.to, y + 1, pen->colour);
        }
        if (brush != nullptr) surface->fill(innerFrom, y, innerTo, y + 1, brush->colour);
      } else if (pen != nullptr) {
        surface->fill(here.from, y, here.to, y + 1, pen->colour);
      }
    }
    above = here;
    here = below;
  }
}

void polyline(Surface surface, const Point* points, int count) {
  if (surface == nullptr || surface->pen == nullptr || count < 2) return;
  const Rgb colour = surface->pen->colour;
  for (int i = 0; i + 1 < count; ++i) {
    // Bresenham from each point towards the next, the end point itself excluded.
    int x = points[i].x, y = points[i].y;
    const int x1 = points[i + 1].x, y1 = points[i + 1].y;
    const int dx = std::abs(x1 - x), dy = -std::abs(y1 - y);
    const int stepX = x < x1 ? 1 : -1, stepY = y < y1 ? 1 : -1;
    int error = dx + dy;
    // A level or upright segment, as the grid is, is the fill of its run (the end excluded).
    if (dy == 0 && dx != 0) {
      surface->fill(stepX > 0 ? x : x1 + 1, y, stepX > 0 ? x1 : x + 1, y + 1, colour);
      continue;
    }
    if (dx == 0 && dy != 0) {
      surface->fill(x, stepY > 0 ? y : y1 + 1, x + 1, stepY > 0 ? y1 : y + 1, colour);
      continue;
    }
    while (x != x1 || y != y1) {
      surface->plot(x, y, colour);
      const int e2 = 2 * error;
      if (e2 >= dy) {
        error += dy;
        x += stepX;
      }
      if (e2 <= dx) {
        error += dx;
        y += stepY;
      }
    }
  }
}

}  // namespace platform
