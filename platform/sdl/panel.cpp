#include "platform/sdl/panel.h"

#include <dlfcn.h>
#include <fontconfig/fontconfig.h>
#include <ft2build.h>
#include <malloc.h>
#include FT_FREETYPE_H
#include FT_OUTLINE_H
#include FT_TRUETYPE_TABLES_H
#include <fcntl.h>
#include <hb.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

namespace platform::panel {

namespace {

// Seven lines: collection, problem, task, three of comment, progress and state.
constexpr int lineCount = 7;
constexpr int commentLines = 3;

int lineHeight(int scale) {
  return 4 * scale + 8;
}
int padding(int scale) {
  return 2 * scale + 2;
}
int margin(int scale) {
  return 3 * scale + 3;
}
// The text's size in 26.6 pixels: 13/16 of the line, so accents and descenders stay inside it.
int textSize64(int scale) {
  return lineHeight(scale) * 64 * 13 / 16;
}

constexpr std::uint32_t background = 0xf3efe6;
constexpr std::uint32_t rule = 0xc9c0ae;
constexpr std::uint32_t ink = 0x1e1e1e;
constexpr std::uint32_t muted = 0x6b6459;
constexpr std::uint32_t accent = 0x7a2e0e;

// The functions of the three libraries, bound with dlsym when the panel first draws: linked
// directly, their libraries (and glib, graphite, brotli, png behind them) would load at every
// start.
struct Api {
  decltype(&::FcInitLoadConfigAndFonts) FcInitLoadConfigAndFonts;
  decltype(&::FcConfigDestroy) FcConfigDestroy;
  decltype(&::FcFini) FcFini;
  decltype(&::FcNameParse) FcNameParse;
  decltype(&::FcPatternCreate) FcPatternCreate;
  decltype(&::FcPatternDestroy) FcPatternDestroy;
  decltype(&::FcPatternAddCharSet) FcPatternAddCharSet;
  decltype(&::FcPatternGetString) FcPatternGetString;
  decltype(&::FcPatternGetInteger) FcPatternGetInteger;
  decltype(&::FcPatternGetCharSet) FcPatternGetCharSet;
  decltype(&::FcConfigSubstitute) FcConfigSubstitute;
  decltype(&::FcDefaultSubstitute) FcDefaultSubstitute;
  decltype(&::FcFontMatch) FcFontMatch;
  decltype(&::FcFontSort) FcFontSort;
  decltype(&::FcFontSetDestroy) FcFontSetDestroy;
  decltype(&::FcCharSetCreate) FcCharSetCreate;
  decltype(&::FcCharSetAddChar) FcCharSetAddChar;
  decltype(&::FcCharSetHasChar) FcCharSetHasChar;
  decltype(&::FcCharSetDestroy) FcCharSetDestroy;
  decltype(&::FT_Init_FreeType) FT_Init_FreeType;
  decltype(&::FT_Open_Face) FT_Open_Face;
  decltype(&::FT_Load_Sfnt_Table) FT_Load_Sfnt_Table;
  decltype(&::FT_Done_Face) FT_Done_Face;
  decltype(&::FT_Set_Char_Size) FT_Set_Char_Size;
  decltype(&::FT_Get_Char_Index) FT_Get_Char_Index;
  decltype(&::FT_Load_Glyph) FT_Load_Glyph;
  decltype(&::FT_Render_Glyph) FT_Render_Glyph;
  decltype(&::FT_Outline_EmboldenXY) FT_Outline_EmboldenXY;
  decltype(&::hb_blob_create) hb_blob_create;
  decltype(&::hb_face_create_for_tables) hb_face_create_for_tables;
  decltype(&::hb_face_set_upem) hb_face_set_upem;
  decltype(&::hb_face_destroy) hb_face_destroy;
  decltype(&::hb_font_create) hb_font_create;
  decltype(&::hb_font_set_scale) hb_font_set_scale;
  decltype(&::hb_buffer_create) hb_buffer_create;
  decltype(&::hb_buffer_clear_contents) hb_buffer_clear_contents;
  decltype(&::hb_buffer_add_utf8) hb_buffer_add_utf8;
  decltype(&::hb_buffer_guess_segment_properties) hb_buffer_guess_segment_properties;
  decltype(&::hb_buffer_get_glyph_infos) hb_buffer_get_glyph_infos;
  decltype(&::hb_buffer_get_glyph_positions) hb_buffer_get_glyph_positions;
  decltype(&::hb_shape) hb_shape;
};
Api api{};

template <typename Function>
bool bind(void* library, const char* name, Function& function) {
  function = reinterpret_cast<Function>(dlsym(library, name));
  return function != nullptr;
}

// fontconfig is needed only to find a font file: it is opened for that and closed again, with its
// configuration, before the faces are loaded, so its memory is not held beside theirs.
void* fontconfig = nullptr;
FcConfig* config = nullptr;

// Closes fontconfig and frees what it holds.
void closeFontconfig() {
  if (!fontconfig) return;
  if (config) api.FcConfigDestroy(config);
  api.FcFini();
  config = nullptr;
  dlclose(fontconfig);
  fontconfig = nullptr;
  // Hands the configuration's memory back, so the faces loaded next do not add to it.
  malloc_trim(0);
}

// Opens fontconfig and its configuration (its cache spares scanning the fonts); names what failed
// in `error` when it cannot.
bool openFontconfig(std::string& error) {
  if (config) return true;
  fontconfig = dlopen("libfontconfig.so.1", RTLD_LAZY | RTLD_LOCAL);
  if (!fontconfig) {
    error = "cannot open libfontconfig.so.1";
    return false;
  }
  void* fc = fontconfig;
  bool ok = true;
#define ZANDREL_BIND(library, name) ok = bind(library, #name, api.name) && ok
  ZANDREL_BIND(fc, FcInitLoadConfigAndFonts);
  ZANDREL_BIND(fc, FcConfigDestroy);
  ZANDREL_BIND(fc, FcFini);
  ZANDREL_BIND(fc, FcNameParse);
  ZANDREL_BIND(fc, FcPatternCreate);
  ZANDREL_BIND(fc, FcPatternDestroy);
  ZANDREL_BIND(fc, FcPatternAddCharSet);
  ZANDREL_BIND(fc, FcPatternGetString);
  ZANDREL_BIND(fc, FcPatternGetInteger);
  ZANDREL_BIND(fc, FcPatternGetCharSet);
  ZANDREL_BIND(fc, FcConfigSubstitute);
  ZANDREL_BIND(fc, FcDefaultSubstitute);
  ZANDREL_BIND(fc, FcFontMatch);
  ZANDREL_BIND(fc, FcFontSort);
  ZANDREL_BIND(fc, FcFontSetDestroy);
  ZANDREL_BIND(fc, FcCharSetCreate);
  ZANDREL_BIND(fc, FcCharSetAddChar);
  ZANDREL_BIND(fc, FcCharSetHasChar);
  ZANDREL_BIND(fc, FcCharSetDestroy);
  if (!ok) {
    error = "libfontconfig.so.1 lacks a function the panel uses";
    dlclose(fontconfig);
    fontconfig = nullptr;
    return false;
  }
  config = api.FcInitLoadConfigAndFonts();
  if (!config) {
    error = "fontconfig could not be started";
    closeFontconfig();
    return false;
  }
  return true;
}

// Opens FreeType and HarfBuzz and binds their functions; names what is missing in `error`.
bool openShaping(std::string& error) {
  void* ft = dlopen("libfreetype.so.6", RTLD_LAZY | RTLD_LOCAL);
  void* hb = dlopen("libharfbuzz.so.0", RTLD_LAZY | RTLD_LOCAL);
  if (!ft || !hb) {
    error = ft ? "cannot open libharfbuzz.so.0" : "cannot open libfreetype.so.6";
    return false;
  }
  bool ok = true;
  ZANDREL_BIND(ft, FT_Init_FreeType);
  ZANDREL_BIND(ft, FT_Open_Face);
  ZANDREL_BIND(ft, FT_Load_Sfnt_Table);
  ZANDREL_BIND(ft, FT_Done_Face);
  ZANDREL_BIND(ft, FT_Set_Char_Size);
  ZANDREL_BIND(ft, FT_Get_Char_Index);
  ZANDREL_BIND(ft, FT_Load_Glyph);
  ZANDREL_BIND(ft, FT_Render_Glyph);
  ZANDREL_BIND(ft, FT_Outline_EmboldenXY);
  ZANDREL_BIND(hb, hb_blob_create);
  ZANDREL_BIND(hb, hb_face_create_for_tables);
  ZANDREL_BIND(hb, hb_face_set_upem);
  ZANDREL_BIND(hb, hb_face_destroy);
  ZANDREL_BIND(hb, hb_font_create);
  ZANDREL_BIND(hb, hb_font_set_scale);
  ZANDREL_BIND(hb, hb_buffer_create);
  ZANDREL_BIND(hb, hb_buffer_clear_contents);
  ZANDREL_BIND(hb, hb_buffer_add_utf8);
  ZANDREL_BIND(hb, hb_buffer_guess_segment_properties);
  ZANDREL_BIND(hb, hb_buffer_get_glyph_infos);
  ZANDREL_BIND(hb, hb_buffer_get_glyph_positions);
  ZANDREL_BIND(hb, hb_shape);
#undef ZANDREL_BIND
  if (!ok) error = "FreeType or HarfBuzz lacks a function the panel uses";
  return ok;
}

struct Font {
  FT_Face face = nullptr;
  hb_font_t* shaper = nullptr;
};

struct Engine {
  bool tried = false;
  bool ready = false;
  int size64 = 0;
  FT_Library library = nullptr;
  hb_buffer_t* buffer = nullptr;
  Font regular;
  // Faces found for characters the two lack, kept for the next such character; and the characters
  // no font has, not looked for again.
  std::vector<Font> fallbacks;
  std::vector<char32_t> missing;
  int ascender = 0, descender = 0;  // whole pixels, of the regular face
};
Engine engine;

// Font files are read, not mapped: the kernel maps a mapped file's pages in blocks around each
// page touched, which for one face held about half a megabyte; read, the tables in use take a
// fifth of that.
unsigned long readStream(FT_Stream stream, unsigned long offset, unsigned char* buffer,
                         unsigned long count) {
  const int fd = static_cast<int>(stream->descriptor.value);
  if (count == 0) return offset <= stream->size ? 0 : 1;  // a seek
  const ssize_t got = pread(fd, buffer, count, static_cast<off_t>(offset));
  return got < 0 ? 0 : static_cast<unsigned long>(got);
}

void closeStream(FT_Stream stream) {
  close(static_cast<int>(stream->descriptor.value));
  delete stream;
}

// A table of the face for HarfBuzz, copied out through FreeType.
hb_blob_t* shapingTable(hb_face_t*, hb_tag_t tag, void* data) {
  auto face = static_cast<FT_Face>(data);
  FT_ULong length = 0;
  if (tag == 0 || api.FT_Load_Sfnt_Table(face, tag, 0, nullptr, &length) != 0 || length == 0)
    return nullptr;
  auto* bytes = static_cast<FT_Byte*>(std::malloc(length));
  if (!bytes) return nullptr;
  if (api.FT_Load_Sfnt_Table(face, tag, 0, bytes, &length) != 0) {
    std::free(bytes);
    return nullptr;
  }
  return api.hb_blob_create(reinterpret_cast<const char*>(bytes), static_cast<unsigned>(length),
                            HB_MEMORY_MODE_WRITABLE, bytes, std::free);
}

bool openFace(const char* file, int index, Font& font) {
  const int fd = open(file, O_RDONLY | O_CLOEXEC);
  struct stat status {};
  if (fd < 0) return false;
  if (fstat(fd, &status) != 0 || status.st_size <= 0) {
    close(fd);
    return false;
  }
  // FreeType closes the stream (and the file) with the face, also when opening fails.
  auto* stream = new FT_StreamRec{};
  stream->size = static_cast<unsigned long>(status.st_size);
  stream->descriptor.value = fd;
  stream->read = readStream;
  stream->close = closeStream;
  FT_Open_Args arguments{};
  arguments.flags = FT_OPEN_STREAM;
  arguments.stream = stream;
  FT_Face face = nullptr;
  if (api.FT_Open_Face(engine.library, &arguments, index, &face) != 0) return false;
  // 72 dots an inch: a point is a pixel.
  if (api.FT_Set_Char_Size(face, 0, engine.size64, 72, 72) != 0) {
    api.FT_Done_Face(face);
    return false;
  }
  // HarfBuzz measures with the font's own tables, unhinted, in the same 26.6 pixels.
  hb_face_t* shapingFace = api.hb_face_create_for_tables(shapingTable, face, nullptr);
  api.hb_face_set_upem(shapingFace, face->units_per_EM);
  font.shaper = api.hb_font_create(shapingFace);
  api.hb_face_destroy(shapingFace);
  api.hb_font_set_scale(font.shaper, engine.size64, engine.size64);
  font.face = face;
  return true;
}

// The file and face index of a font pattern.
bool fileOf(FcPattern* pattern, const char*& file, int& index) {
  FcChar8* path = nullptr;
  if (api.FcPatternGetString(pattern, FC_FILE, 0, &path) != FcResultMatch) return false;
  if (api.FcPatternGetInteger(pattern, FC_INDEX, 0, &index) != FcResultMatch) index = 0;
  file = reinterpret_cast<const char*>(path);
  return true;
}

// The file and face index fontconfig gives for a name such as "DejaVu Sans".
bool findNamed(const char* name, std::string& file, int& index) {
  FcPattern* pattern = api.FcNameParse(reinterpret_cast<const FcChar8*>(name));
  if (!pattern) return false;
  api.FcConfigSubstitute(config, pattern, FcMatchPattern);
  api.FcDefaultSubstitute(pattern);
  FcResult result;
  FcPattern* match = api.FcFontMatch(config, pattern, &result);
  api.FcPatternDestroy(pattern);
  if (!match) return false;
  const char* path = nullptr;
  const bool found = fileOf(match, path, index);
  if (found) file = path;
  api.FcPatternDestroy(match);
  return found;
}

bool hasGlyph(const Font& font, char32_t c) {
  return api.FT_Get_Char_Index(font.face, c) != 0;
}

// A font that has `c`, asked of fontconfig by the character itself: a query by language gives
// the Latin font back on some systems. Null when no installed font has it.
Font* fallbackFor(char32_t c) {
  for (Font& font : engine.fallbacks)
    if (hasGlyph(font, c)) return &font;
  for (char32_t m : engine.missing)
    if (m == c) return nullptr;
  Font* found = nullptr;
  std::string error;
  // Kept open from here on: a text that needs one fallback font tends to need more.
  if (!openFontconfig(error)) {
    engine.missing.push_back(c);
    return nullptr;
  }
  FcPattern* pattern = api.FcPatternCreate();
  FcCharSet* wanted = api.FcCharSetCreate();
  if (pattern && wanted && api.FcCharSetAddChar(wanted, c) &&
      api.FcPatternAddCharSet(pattern, FC_CHARSET, wanted)) {
    api.FcConfigSubstitute(config, pattern, FcMatchPattern);
    api.FcDefaultSubstitute(pattern);
    FcResult result;
    FcFontSet* sorted = api.FcFontSort(config, pattern, FcFalse, nullptr, &result);
    for (int i = 0; sorted && i < sorted->nfont && !found; ++i) {
      FcCharSet* has = nullptr;
      const char* file = nullptr;
      int index = 0;
      if (api.FcPatternGetCharSet(sorted->fonts[i], FC_CHARSET, 0, &has) != FcResultMatch ||
          !api.FcCharSetHasChar(has, c) || !fileOf(sorted->fonts[i], file, index))
        continue;
      Font font;
      if (!openFace(file, index, font)) continue;
      // fontconfig's character set can promise more than the face's character map holds.
      if (!hasGlyph(font, c)) continue;
      engine.fallbacks.push_back(font);
      found = &engine.fallbacks.back();
    }
    if (sorted) api.FcFontSetDestroy(sorted);
  }
  if (wanted) api.FcCharSetDestroy(wanted);
  if (pattern) api.FcPatternDestroy(pattern);
  if (!found) engine.missing.push_back(c);
  return found;
}

// Finds the Latin font with fontconfig, then opens FreeType, HarfBuzz and the face, once.
bool startEngine(int scale) {
  if (engine.tried) return engine.ready;
  engine.tried = true;
  engine.size64 = textSize64(scale);
  std::string error, file;
  int index = 0;
  if (openFontconfig(error)) {
    if (!findNamed("DejaVu Sans", file, index)) error = "no font found";
    closeFontconfig();
  }
  if (error.empty() && openShaping(error)) {
    if (api.FT_Init_FreeType(&engine.library) != 0)
      error = "FreeType could not be started";
    else if (!openFace(file.c_str(), index, engine.regular))
      error = "cannot open the font " + file;
    else if (!(engine.buffer = api.hb_buffer_create()))
      error = "HarfBuzz could not be started";
  }
  if (!error.empty()) {
    std::fprintf(stderr, "zandrel: the panel shows no words: %s\n", error.c_str());
    return false;
  }
  // The faces' metrics are 26.6 pixels.
  const FT_Size_Metrics& metrics = engine.regular.face->size->metrics;
  engine.ascender = static_cast<int>((metrics.ascender + 32) >> 6);
  engine.descender = static_cast<int>((metrics.descender - 32) / 64);
  engine.ready = true;
  return true;
}

// The code point at text[i] and its length in bytes; an invalid or cut sequence is U+FFFD, one
// byte long.
char32_t decode(std::string_view text, std::size_t i, std::size_t& length) {
  const auto byte = [&](std::size_t k) { return static_cast<unsigned char>(text[k]); };
  const unsigned first = byte(i);
  length = 1;
  if (first < 0x80) return first;
  const std::size_t need = first >= 0xf8   ? 0
                           : first >= 0xf0 ? 3
                           : first >= 0xe0 ? 2
                           : first >= 0xc0 ? 1
                                           : 0;
  if (need == 0) return 0xfffd;
  char32_t c = first & (0x3f >> need);
  for (std::size_t k = 1; k <= need; ++k) {
    if (i + k >= text.size() || (byte(i + k) & 0xc0) != 0x80) return 0xfffd;
    c = (c << 6) | (byte(i + k) & 0x3f);
  }
  length = need + 1;
  return c;
}

char32_t charAt(std::string_view text, std::uint32_t offset) {
  std::size_t length;
  return offset < text.size() ? decode(text, offset, length) : U' ';
}

// The code point that ends before text[offset].
char32_t charBefore(std::string_view text, std::uint32_t offset) {
  if (offset == 0) return U'\n';
  std::size_t start = offset - 1;
  while (start > 0 && (static_cast<unsigned char>(text[start]) & 0xc0) == 0x80) --start;
  return charAt(text, static_cast<std::uint32_t>(start));
}

// Characters of scripts written without spaces, where a line may break between any two.
bool wide(char32_t c) {
  return (c >= 0x2e80 && c <= 0x9fff) || (c >= 0xf900 && c <= 0xfaff) ||
         (c >= 0xff00 && c <= 0xffef) || (c >= 0x20000 && c <= 0x3ffff);
}

// Punctuation that never starts a line.
bool closesPhrase(char32_t c) {
  static constexpr std::u32string_view closing = U",.;:!?)]}、。，．：；！？）」』】》〉”’…ー";
  return closing.find(c) != std::u32string_view::npos;
}

bool breakAllowed(char32_t before, char32_t after) {
  if (closesPhrase(after)) return false;
  return before == U' ' || wide(before) || wide(after);
}

struct Glyph {
  const Font* font;
  unsigned index;
  int advance, dx, dy;  // 26.6 pixels
  std::uint32_t cluster;
};

void shapeRun(std::string_view text, std::size_t start, std::size_t length, const Font& font,
              std::vector<Glyph>& glyphs) {
  hb_buffer_t* buffer = engine.buffer;
  api.hb_buffer_clear_contents(buffer);
  // The whole text goes in as context; only the run is shaped, its clusters byte offsets.
  api.hb_buffer_add_utf8(buffer, text.data(), static_cast<int>(text.size()),
                         static_cast<unsigned>(start), static_cast<int>(length));
  api.hb_buffer_guess_segment_properties(buffer);
  api.hb_shape(font.shaper, buffer, nullptr, 0);
  unsigned count = 0;
  const hb_glyph_info_t* infos = api.hb_buffer_get_glyph_infos(buffer, &count);
  const hb_glyph_position_t* positions = api.hb_buffer_get_glyph_positions(buffer, &count);
  for (unsigned i = 0; i < count; ++i)
    glyphs.push_back(Glyph{&font, infos[i].codepoint, positions[i].x_advance, positions[i].x_offset,
                           positions[i].y_offset, infos[i].cluster});
}

// The font for `c`: the preferred one where it has the character, else a fallback. Spaces and
// combining marks stay in the run they follow.
const Font* fontFor(char32_t c, const Font& preferred, const Font* current) {
  const bool joins = c == U' ' || c == U'\n' || (c >= 0x300 && c <= 0x36f);
  if (joins && current && (c == U'\n' || hasGlyph(*current, c))) return current;
  if (hasGlyph(preferred, c)) return &preferred;
  if (const Font* other = fallbackFor(c)) return other;
  return &preferred;
}

// The text's glyphs, each run of characters one font has shaped together.
std::vector<Glyph> shape(std::string_view text, const Font& preferred) {
  std::vector<Glyph> glyphs;
  const Font* runFont = nullptr;
  std::size_t runStart = 0;
  for (std::size_t i = 0, length = 0; i < text.size(); i += length) {
    const Font* font = fontFor(decode(text, i, length), preferred, runFont);
    if (font != runFont) {
      if (runFont) shapeRun(text, runStart, i - runStart, *runFont, glyphs);
      runFont = font;
      runStart = i;
    }
  }
  if (runFont) shapeRun(text, runStart, text.size() - runStart, *runFont, glyphs);
  return glyphs;
}

struct Line {
  std::size_t begin, end;  // glyphs
  bool ellipsis;
};

// Greedy lines of at most `width` (26.6 pixels), breaking at spaces, between the characters of
// scripts written without spaces and at new lines; a word longer than a line is cut. When the
// text needs more than `maxLines`, the last one ends in an ellipsis.
std::vector<Line> breakLines(std::string_view text, const std::vector<Glyph>& glyphs, int width,
                             int maxLines) {
  std::vector<Line> lines;
  const std::size_t n = glyphs.size();
  const auto startsCluster = [&](std::size_t i) {
    return i == 0 || glyphs[i].cluster != glyphs[i - 1].cluster;
  };
  std::size_t start = 0;
  while (static_cast<int>(lines.size()) < maxLines) {
    while (start < n && charAt(text, glyphs[start].cluster) == U' ') ++start;
    if (start >= n) break;
    int used = 0;
    std::size_t i = start, lastBreak = start;
    bool newLine = false;
    for (; i < n; ++i) {
      const char32_t c = charAt(text, glyphs[i].cluster);
      if (c == U'\n') {
        newLine = true;
        break;
      }
      if (i > start && startsCluster(i) && breakAllowed(charBefore(text, glyphs[i].cluster), c))
        lastBreak = i;
      if (i > start && used + glyphs[i].advance > width) break;
      used += glyphs[i].advance;
    }
    if (newLine || i == n) {
      lines.push_back(Line{start, i, false});
      start = newLine ? i + 1 : n;
      continue;
    }
    std::size_t cut = charAt(text, glyphs[i].cluster) == U' ' ? i
                      : lastBreak > start                     ? lastBreak
                                                              : i;
    while (cut > start + 1 && !startsCluster(cut)) --cut;
    lines.push_back(Line{start, cut, false});
    start = cut;
  }
  // More to say than the lines hold: the last one says so.
  for (std::size_t i = start; i < n && !lines.empty(); ++i) {
    const char32_t c = charAt(text, glyphs[i].cluster);
    if (c != U' ' && c != U'\n') {
      lines.back().ellipsis = true;
      break;
    }
  }
  return lines;
}

struct Canvas {
  std::uint32_t* pixels;
  int width, height;
  // How much bolder than the face to draw (26.6 pixels), 0 for the face as it is: a bold made from
  // the regular face spares a second face's memory and serves every script alike.
  int embolden;
};

void blend(std::uint32_t& pixel, std::uint32_t colour, unsigned coverage) {
  if (coverage == 0) return;
  std::uint32_t out = 0;
  for (int shift = 0; shift <= 16; shift += 8) {
    const unsigned under = (pixel >> shift) & 0xff, over = (colour >> shift) & 0xff;
    out |= ((under * (255 - coverage) + over * coverage + 127) / 255) << shift;
  }
  pixel = out;
}

// Draws glyphs from pen position `x` (26.6) on the baseline; returns the pen after them.
int drawGlyphs(Canvas& canvas, std::string_view text, const Glyph* glyphs, std::size_t count, int x,
               int baseline, std::uint32_t colour) {
  for (std::size_t g = 0; g < count; ++g) {
    const Glyph& glyph = glyphs[g];
    const int pen = x;
    x += glyph.advance;
    if (!text.empty() && charAt(text, glyph.cluster) == U'\n') continue;
    FT_Face face = glyph.font->face;
    // Outlines, not a face's own bitmaps, so every script is smoothed alike.
    if (api.FT_Load_Glyph(face, glyph.index, FT_LOAD_DEFAULT | FT_LOAD_NO_BITMAP) != 0 ||
        (canvas.embolden > 0 && face->glyph->format == FT_GLYPH_FORMAT_OUTLINE &&
         api.FT_Outline_EmboldenXY(&face->glyph->outline, canvas.embolden, 0) != 0) ||
        api.FT_Render_Glyph(face->glyph, FT_RENDER_MODE_NORMAL) != 0)
      continue;
    const FT_Bitmap& bitmap = face->glyph->bitmap;
    if (bitmap.pixel_mode != FT_PIXEL_MODE_GRAY) continue;
    const int left = ((pen + glyph.dx + 32) >> 6) + face->glyph->bitmap_left;
    const int top = baseline - ((glyph.dy + 32) >> 6) - face->glyph->bitmap_top;
    for (unsigned row = 0; row < bitmap.rows; ++row) {
      const int y = top + static_cast<int>(row);
      if (y < 0 || y >= canvas.height) continue;
      const unsigned char* source = bitmap.buffer + static_cast<std::ptrdiff_t>(row) * bitmap.pitch;
      for (unsigned column = 0; column < bitmap.width; ++column) {
        const int px = left + static_cast<int>(column);
        if (px < 0 || px >= canvas.width) continue;
        blend(canvas.pixels[y * canvas.width + px], colour, source[column]);
      }
    }
  }
  return x;
}

int advanceOf(const std::vector<Glyph>& glyphs, std::size_t begin, std::size_t end) {
  int sum = 0;
  for (std::size_t i = begin; i < end; ++i) sum += glyphs[i].advance;
  return sum;
}

int baselineOf(int scale, int line) {
  const int top = padding(scale) + line * lineHeight(scale);
  return top + (lineHeight(scale) + engine.ascender + engine.descender) / 2;
}

// Draws `text` on one line, which keeps its end when it is too long: "…" and then as much of the
// end as fits (a path's file names rather than its first folders).
void drawTail(Canvas& canvas, int scale, std::string_view text, const Font& font,
              std::uint32_t colour, int line) {
  if (text.empty()) return;
  const int left = margin(scale) * 64;
  const int width = (canvas.width - 2 * margin(scale)) * 64;
  const std::vector<Glyph> glyphs = shape(text, font);
  std::size_t begin = 0;
  int pen = left;
  if (advanceOf(glyphs, 0, glyphs.size()) > width) {
    static constexpr std::string_view ellipsis = "…";
    const std::vector<Glyph> dots = shape(ellipsis, font);
    const int room = width - advanceOf(dots, 0, dots.size());
    while (begin < glyphs.size() &&
           (advanceOf(glyphs, begin, glyphs.size()) > room ||
            (begin > 0 && glyphs[begin].cluster == glyphs[begin - 1].cluster)))
      ++begin;
    pen = drawGlyphs(canvas, ellipsis, dots.data(), dots.size(), pen, baselineOf(scale, line),
                     colour);
  }
  drawGlyphs(canvas, text, glyphs.data() + begin, glyphs.size() - begin, pen,
             baselineOf(scale, line), colour);
}

// Draws `text` in up to `maxLines` lines from line slot `firstLine`, cut with an ellipsis when it
// is too long.
void drawText(Canvas& canvas, int scale, std::string_view text, const Font& font,
              std::uint32_t colour, int firstLine, int maxLines) {
  if (text.empty()) return;
  const int left = margin(scale) * 64;
  const int width = (canvas.width - 2 * margin(scale)) * 64;
  const std::vector<Glyph> glyphs = shape(text, font);
  const std::vector<Line> lines = breakLines(text, glyphs, width, maxLines);
  for (std::size_t k = 0; k < lines.size(); ++k) {
    const Line& line = lines[k];
    const int baseline = baselineOf(scale, firstLine + static_cast<int>(k));
    std::size_t end = line.end;
    std::vector<Glyph> dots;
    if (line.ellipsis) {
      static constexpr std::string_view ellipsis = "…";
      dots = shape(ellipsis, font);
      const int room = width - advanceOf(dots, 0, dots.size());
      while (end > line.begin && advanceOf(glyphs, line.begin, end) > room) --end;
      while (end > line.begin && charAt(text, glyphs[end - 1].cluster) == U' ') --end;
      const int pen = drawGlyphs(canvas, text, glyphs.data() + line.begin, end - line.begin, left,
                                 baseline, colour);
      drawGlyphs(canvas, ellipsis, dots.data(), dots.size(), pen, baseline, colour);
    } else {
      drawGlyphs(canvas, text, glyphs.data() + line.begin, end - line.begin, left, baseline,
                 colour);
    }
  }
}

}  // namespace

int fromEnvironment() {
  const char* text = std::getenv("ZANDREL_PANEL");
  if (!text || std::strcmp(text, "1") == 0) return 1;
  if (std::strcmp(text, "0") == 0) return 0;
  std::fprintf(stderr, "zandrel: ZANDREL_PANEL must be 0 (no panel) or 1 (got \"%s\")\n", text);
  return -1;
}

int height(int scale) {
  return lineCount * lineHeight(scale) + 2 * padding(scale);
}

void clear(std::uint32_t* pixels, int width, int scale) {
  const int rows = height(scale);
  // A rule between the device screen and the words, half the scale thick.
  const int ruleRows = scale / 2 > 1 ? scale / 2 : 1;
  for (int y = 0; y < rows; ++y)
    for (int x = 0; x < width; ++x) pixels[y * width + x] = y < ruleRows ? rule : background;
}

void render(const FrameText& text, std::uint32_t* pixels, int width, int scale) {
  clear(pixels, width, scale);
  if (!startEngine(scale)) return;
  Canvas canvas{pixels, width, height(scale), 0};
  const auto field = [](const char* value, std::size_t capacity) {
    return std::string_view(value, strnlen(value, capacity));
  };
  drawTail(canvas, scale, field(text.collection, sizeof text.collection), engine.regular, muted, 0);
  canvas.embolden = engine.size64 / 20;
  drawText(canvas, scale, field(text.problem, sizeof text.problem), engine.regular, ink, 1, 1);
  drawText(canvas, scale, field(text.task, sizeof text.task), engine.regular, accent, 2, 1);
  canvas.embolden = 0;
  drawText(canvas, scale, field(text.comment, sizeof text.comment), engine.regular, ink, 3,
           commentLines);
  std::string status(field(text.progress, sizeof text.progress));
  const std::string_view state = field(text.state, sizeof text.state);
  if (!state.empty()) status += (status.empty() ? "" : " · ") + std::string(state);
  drawText(canvas, scale, status, engine.regular, muted, 3 + commentLines, 1);
}

}  // namespace platform::panel
