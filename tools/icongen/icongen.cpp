// icongen: the desktop icons at any size, and as SVG, from one description of the drawing: a black
// stone on the middle point of a corner of a wooden board. It is the drawing of
// resources/icon/draw_icon.py (the 32 x 32 icon of 16 colours) without its pixel fitting, so the
// large sizes stay smooth. Runs only while building.
//
//   icongen OUTPUT_DIR SIZE...   writes OUTPUT_DIR/zandrel-SIZE.png for each SIZE, and
//                                OUTPUT_DIR/zandrel.svg
#include <png.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

// The drawing, in the units of the 32 x 32 icon (a pixel spans [x, x + 1]).
constexpr double unit = 32.0;
// The tile is the 32 x 32 square with corners rounded by this radius; insideTile and the SVG's rx
// both use it, so the PNG and SVG outlines agree.
constexpr double cornerRadius = 3.0;
constexpr double edgeWidth = 1.0;
constexpr double lines[] = {2.5, 9.5, 16.5, 23.5, 30.5};
constexpr double lineWidth = 1.0;
constexpr double centre = 16.5;
constexpr double radius = 7.4;
constexpr double shadowOffset = 1.2;
// The point the stone's shading is measured from, up and left of the centre, so the stone looks
// lit from there.
constexpr double light[2] = {14.0, 13.5};

struct Colour {
  double r, g, b, a;
};

// Unpacks 0xRRGGBB into opaque channels from 0 to 1, e.g. 0xdcb05c gives red 220 / 255, about
// 0.863.
constexpr Colour rgb(std::uint32_t c) {
  return {((c >> 16) & 0xff) / 255.0, ((c >> 8) & 0xff) / 255.0, (c & 0xff) / 255.0, 1.0};
}

constexpr std::uint32_t edgeColour = 0x9a682c;
constexpr std::uint32_t woodColour = 0xdcb05c;
constexpr std::uint32_t gridColour = 0x4a3012;
constexpr std::uint32_t shadowColour = 0xa88040;
// The stone's shading by the distance from the light, as in the 16-colour icon's rings.
struct Stop {
  double distance;
  std::uint32_t colour;
};
constexpr Stop stoneStops[] = {
    {0.0, 0x8c8c94}, {1.4, 0x585860}, {2.8, 0x34343a}, {4.8, 0x1c1c20}, {8.2, 0x060608}};
constexpr int stopCount = sizeof stoneStops / sizeof stoneStops[0];

// Interpolates linearly between the two stops around the distance: d = 2.1 lies between 1.4 and
// 2.8, so i = 1 and t = 0.5, midway between 0x585860 and 0x34343a. The early return for d past the
// last stop also keeps the while loop within the table.
Colour stoneColour(double x, double y) {
  const double d = std::hypot(x - light[0], y - light[1]);
  if (d >= stoneStops[stopCount - 1].distance) return rgb(stoneStops[stopCount - 1].colour);
  int i = 0;
  while (d >= stoneStops[i + 1].distance) ++i;
  const double t =
      (d - stoneStops[i].distance) / (stoneStops[i + 1].distance - stoneStops[i].distance);
  const Colour a = rgb(stoneStops[i].colour), b = rgb(stoneStops[i + 1].colour);
  return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t, 1.0};
}

// Clamps the point into the rectangle shrunk by the corner radius and tests its distance to that
// nearest point. Along a straight side only one coordinate changes, so the test is a plain band
// there; the distance becomes a circle only near the corners.
bool insideTile(double x, double y, double inset) {
  const double r = cornerRadius - inset;
  const double cx = std::clamp(x, inset + r, unit - inset - r);
  const double cy = std::clamp(y, inset + r, unit - inset - r);
  return (x - cx) * (x - cx) + (y - cy) * (y - cy) <= r * r;
}

// The colour at a point of the drawing, in its units; transparent outside the tile.
Colour sample(double x, double y, double pixel) {
  // The order of the tests sets the layering: stone over shadow, shadow over edge, edge over grid,
  // grid over wood.
  if (!insideTile(x, y, 0.0)) return {0, 0, 0, 0};
  if (std::hypot(x - centre, y - centre) <= radius) return stoneColour(x, y);
  if (std::hypot(x - centre - shadowOffset, y - centre - shadowOffset) <= radius)
    return rgb(shadowColour);
  // The edge and the lines keep at least a pixel's width at the small sizes.
  if (!insideTile(x, y, std::max(edgeWidth, pixel))) return rgb(edgeColour);
  // At least a pixel wide: at size 16 a pixel spans 2 units, so a line is drawn 2 units wide.
  const double half = std::max(lineWidth, pixel) / 2;
  for (double line : lines)
    if (std::abs(x - line) <= half || std::abs(y - line) <= half) return rgb(gridColour);
  return rgb(woodColour);
}

// RGBA rows, each pixel the mean of 8 x 8 samples.
std::vector<std::uint8_t> render(int size) {
  constexpr int n = 8;
  // Drawing units per output pixel, e.g. 0.5 at size 64.
  const double scale = unit / size;
  std::vector<std::uint8_t> pixels(static_cast<std::size_t>(size) * size * 4);
  for (int py = 0; py < size; ++py) {
    for (int px = 0; px < size; ++px) {
      double r = 0, g = 0, b = 0, a = 0;
      for (int sy = 0; sy < n; ++sy) {
        for (int sx = 0; sx < n; ++sx) {
          const Colour c =
              sample((px + (sx + 0.5) / n) * scale, (py + (sy + 0.5) / n) * scale, scale);
          // The colours are summed weighted by alpha, so transparent samples outside the tile do
          // not darken the pixels at its rim; colour is then divided by the alpha sum, and alpha
          // by the 64 samples (16 inside gives 0.25, byte 64).
          r += c.r * c.a;
          g += c.g * c.a;
          b += c.b * c.a;
          a += c.a;
        }
      }
      std::uint8_t* out = &pixels[(static_cast<std::size_t>(py) * size + px) * 4];
      auto byte = [](double v) {
        return static_cast<std::uint8_t>(std::lround(std::clamp(v, 0.0, 1.0) * 255));
      };
      out[0] = a > 0 ? byte(r / a) : 0;
      out[1] = a > 0 ? byte(g / a) : 0;
      out[2] = a > 0 ? byte(b / a) : 0;
      out[3] = byte(a / (n * n));
    }
  }
  return pixels;
}

bool writePng(const std::string& path, const std::vector<std::uint8_t>& pixels, int size) {
  std::FILE* file = std::fopen(path.c_str(), "wb");
  if (file == nullptr) return false;
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png != nullptr ? png_create_info_struct(png) : nullptr;
  // A libpng error jumps back to this setjmp and takes the cleanup branch; when creating either
  // struct fails, info is null and the branch runs before setjmp is reached.
  if (info == nullptr || setjmp(png_jmpbuf(png))) {
    png_destroy_write_struct(&png, info != nullptr ? &info : nullptr);
    std::fclose(file);
    return false;
  }
  png_init_io(png, file);
  png_set_IHDR(png, info, static_cast<png_uint_32>(size), static_cast<png_uint_32>(size), 8,
               PNG_COLOR_TYPE_RGBA, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
               PNG_FILTER_TYPE_DEFAULT);
  png_set_compression_level(png, 9);
  png_write_info(png, info);
  for (int y = 0; y < size; ++y)
    png_write_row(png, &pixels[static_cast<std::size_t>(y) * size * 4]);
  png_write_end(png, nullptr);
  png_destroy_write_struct(&png, &info);
  // Buffered data reaches the file only at fclose, so its result decides success.
  return std::fclose(file) == 0;
}

std::string hex(std::uint32_t c) {
  char text[8];
  std::snprintf(text, sizeof text, "#%06x", static_cast<unsigned>(c & 0xffffff));
  return text;
}

std::string number(double v) {
  char text[32];
  std::snprintf(text, sizeof text, "%g", v);
  return text;
}

// The same drawing as a scalable picture.
std::string svg() {
  std::string s =
      "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"32\" height=\"32\" viewBox=\"0 0 32 "
      "32\">\n";
  // Offsets are distances divided by the last one (1.4 / 8.2 is about 0.171); beyond the radius
  // the gradient keeps its last colour, like stoneColour's early return.
  const double last = stoneStops[stopCount - 1].distance;
  s += "  <defs>\n    <radialGradient id=\"stone\" gradientUnits=\"userSpaceOnUse\" cx=\"" +
       number(light[0]) + "\" cy=\"" + number(light[1]) + "\" r=\"" + number(last) + "\">\n";
  for (const Stop& stop : stoneStops)
    s += "      <stop offset=\"" + number(stop.distance / last) + "\" stop-color=\"" +
         hex(stop.colour) + "\"/>\n";
  s += "    </radialGradient>\n  </defs>\n";
  s += "  <rect width=\"32\" height=\"32\" rx=\"" + number(cornerRadius) + "\" fill=\"" +
       hex(edgeColour) + "\"/>\n";
  // Inset by edgeWidth, with rx 2, the same inner outline insideTile gives for inset 1.
  s += "  <rect x=\"1\" y=\"1\" width=\"30\" height=\"30\" rx=\"" +
       number(cornerRadius - edgeWidth) + "\" fill=\"" + hex(woodColour) + "\"/>\n";
  s += "  <path stroke=\"" + hex(gridColour) + "\" stroke-width=\"" + number(lineWidth) + "\" d=\"";
  for (double line : lines) s += "M" + number(line) + " 1V31M1 " + number(line) + "H31";
  s += "\"/>\n";
  // The shadow comes before the stone, so the stone covers it, as in sample's order.
  s += "  <circle cx=\"" + number(centre + shadowOffset) + "\" cy=\"" +
       number(centre + shadowOffset) + "\" r=\"" + number(radius) + "\" fill=\"" +
       hex(shadowColour) + "\"/>\n";
  s += "  <circle cx=\"" + number(centre) + "\" cy=\"" + number(centre) + "\" r=\"" +
       number(radius) + "\" fill=\"url(#stone)\"/>\n";
  s += "</svg>\n";
  return s;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3) {
    std::fprintf(stderr, "usage: icongen OUTPUT_DIR SIZE...\n");
    return 2;
  }
  const std::string folder = argv[1];
  for (int i = 2; i < argc; ++i) {
    char* end = nullptr;
    const long size = std::strtol(argv[i], &end, 10);
    // Rejects an empty or partly numeric argument such as "12px" and any size out of range. The
    // file name uses the argument's text as given, so "064" writes zandrel-064.png.
    if (end == argv[i] || *end != '\0' || size < 8 || size > 1024) {
      std::fprintf(stderr, "icongen: size \"%s\": give a whole number from 8 to 1024\n", argv[i]);
      return 2;
    }
    const std::string path = folder + "/zandrel-" + argv[i] + ".png";
    // PNGs are written in the order given; the first failure ends the run with status 1 and keeps
    // the files already written.
    if (!writePng(path, render(static_cast<int>(size)), static_cast<int>(size))) {
      std::fprintf(stderr, "icongen: cannot write %s\n", path.c_str());
      return 1;
    }
  }
  const std::string path = folder + "/zandrel.svg";
  std::FILE* file = std::fopen(path.c_str(), "wb");
  const std::string text = svg();
  if (file == nullptr || std::fwrite(text.data(), 1, text.size(), file) != text.size() ||
      std::fclose(file) != 0) {
    std::fprintf(stderr, "icongen: cannot write %s\n", path.c_str());
    return 1;
  }
  return 0;
}
