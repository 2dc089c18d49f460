#include "kyn/graphics/fonttext.h"

#include <fontconfig/fontconfig.h>
#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_OUTLINE_H

#include <algorithm>
#include <array>
#include <climits>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <utility>

namespace kyn::graphics_detail {
namespace {

int32_t Round26(FT_Pos v) { return static_cast<int32_t>((v + 32) >> 6); }

constexpr FT_Int32 kLoadFlags = FT_LOAD_TARGET_MONO;

// One FreeType library and the faces opened so far, by file and index, with
// the metrics of the glyphs measured so far per face and size. Not
// locked: text is drawn from one thread at a time (said in bitmap.h).
class TFaceCache {
 public:
  ~TFaceCache() {
    for (auto& [key, face] : FFaces)
      if (face) FT_Done_Face(face);
    if (FLib) FT_Done_FreeType(FLib);
  }

  // What text layout needs of a glyph without rendering it: its advance in
  // pixels and a box (pixels, x to the right of the pen position, y up from
  // the baseline) that holds every pixel its rendering can set.
  struct TGlyph {
    bool Known = false;
    bool Loads = false;  // FreeType loads it
    int32_t Advance = 0;
    int64_t XMin = 0, XMax = -1, YMin = 0, YMax = -1;
  };

  // The glyph of C in Face at its current size, loaded (without rendering)
  // the first time it is asked for.
  const TGlyph& Glyph(FT_Face Face, char16_t C) {
    TSizeGlyphs& sizes = Glyphs(Face);
    auto& page = sizes.Pages[C >> 8];
    if (!page) page = std::make_unique<std::array<TGlyph, 256>>();
    TGlyph& g = (*page)[C & 0xFF];
    if (g.Known) return g;
    g.Known = true;
    ++Work.Measured;
    if (FT_Load_Char(Face, C, kLoadFlags) != 0) return g;
    g.Loads = true;
    const FT_GlyphSlot slot = Face->glyph;
    g.Advance = Round26(slot->advance.x);
    if (slot->format == FT_GLYPH_FORMAT_OUTLINE) {
      // The monochrome bitmap spans the outline's control box rounded out to
      // whole pixels; one pixel more on each side for safety.
      FT_BBox box;
      FT_Outline_Get_CBox(&slot->outline, &box);
      g.XMin = (box.xMin >> 6) - 1, g.XMax = ((box.xMax + 63) >> 6) + 1;
      g.YMin = (box.yMin >> 6) - 1, g.YMax = ((box.yMax + 63) >> 6) + 1;
    } else if (slot->format == FT_GLYPH_FORMAT_BITMAP) {
      g.XMin = slot->bitmap_left - 1, g.XMax = slot->bitmap_left + static_cast<int64_t>(slot->bitmap.width) + 1;
      g.YMin = slot->bitmap_top - static_cast<int64_t>(slot->bitmap.rows) - 1, g.YMax = slot->bitmap_top + 1;
    } else {
      // Any other kind may set pixels anywhere.
      g.XMin = g.YMin = INT32_MIN, g.XMax = g.YMax = INT32_MAX;
    }
    return g;
  }

  TGlyphWork Work;

  FT_Face Face(const TFont& Font) {
    if (!FLib && FT_Init_FreeType(&FLib) != 0) {
      FLib = nullptr;
      return nullptr;
    }
    // Matching through fontconfig is slow: remember the answer per name and
    // style.
    const auto matchKey = std::make_pair(Font.Name(), Font.Style() & (FontStyleBit(fsBold) | FontStyleBit(fsItalic)));
    auto m = FMatches.find(matchKey);
    if (m == FMatches.end()) {
      TFontMatch found = MatchFont(Font.Name(), Font.Style());
      m = FMatches.emplace(matchKey, std::make_pair(std::move(found.File), found.Index)).first;
    }
    const std::string& file = m->second.first;
    const int index = m->second.second;
    if (file.empty()) return nullptr;
    auto key = std::make_pair(file, index);
    auto it = FFaces.find(key);
    if (it == FFaces.end()) {
      FT_Face face = nullptr;
      if (FT_New_Face(FLib, file.c_str(), index, &face) != 0) face = nullptr;
      it = FFaces.emplace(key, face).first;
    }
    FT_Face face = it->second;
    if (face && FT_Set_Pixel_Sizes(face, 0, static_cast<FT_UInt>(Font.PixelSize())) != 0) return nullptr;
    return face;
  }

 private:
  // The glyphs of a face at one pixel size, in pages of 256 code units.
  struct TSizeGlyphs {
    std::array<std::unique_ptr<std::array<TGlyph, 256>>, 256> Pages;
  };

  TSizeGlyphs& Glyphs(FT_Face Face) {
    const auto key = std::make_pair(Face, Face->size->metrics.x_ppem | static_cast<FT_Long>(Face->size->metrics.y_ppem) << 16);
    if (FLastGlyphs && FLastKey == key) return *FLastGlyphs;
    auto it = FGlyphs.find(key);
    if (it == FGlyphs.end()) {
      // A program that draws at many sizes keeps the most recent ones.
      if (FGlyphs.size() >= 32) FGlyphs.clear();
      it = FGlyphs.emplace(key, std::make_unique<TSizeGlyphs>()).first;
    }
    FLastKey = key;
    FLastGlyphs = it->second.get();
    return *FLastGlyphs;
  }

  FT_Library FLib = nullptr;
  std::map<std::pair<std::string, int>, FT_Face> FFaces;
  std::map<std::pair<FT_Face, FT_Long>, std::unique_ptr<TSizeGlyphs>> FGlyphs;
  std::pair<FT_Face, FT_Long> FLastKey{};
  TSizeGlyphs* FLastGlyphs = nullptr;
  std::map<std::pair<String, int>, std::pair<std::string, int>> FMatches;
};

TFaceCache& Cache() {
  static TFaceCache cache;
  return cache;
}

TTextBox FaceBox(FT_Face face) {
  TTextBox b;
  b.Ascent = Round26(face->size->metrics.ascender);
  b.Height = b.Ascent - Round26(face->size->metrics.descender);
  return b;
}

}  // namespace

TFontMatch MatchFont(const String& Name, TFontStyles Style) {
  TFontMatch found;
  if (!FcInit()) return found;
  FcPattern* pat = FcPatternCreate();
  if (!pat) return found;
  const std::string family = StringToUtf8(Name);
  FcPatternAddString(pat, FC_FAMILY, reinterpret_cast<const FcChar8*>(family.c_str()));
  FcPatternAddInteger(pat, FC_WEIGHT, (Style & FontStyleBit(fsBold)) ? FC_WEIGHT_BOLD : FC_WEIGHT_REGULAR);
  FcPatternAddInteger(pat, FC_SLANT, (Style & FontStyleBit(fsItalic)) ? FC_SLANT_ITALIC : FC_SLANT_ROMAN);
  FcConfigSubstitute(nullptr, pat, FcMatchPattern);
  FcDefaultSubstitute(pat);
  FcResult res = FcResultNoMatch;
  FcPattern* match = FcFontMatch(nullptr, pat, &res);
  FcPatternDestroy(pat);
  if (!match) return found;
  FcChar8* text = nullptr;
  if (FcPatternGetString(match, FC_FILE, 0, &text) == FcResultMatch && text)
    found.File = reinterpret_cast<const char*>(text);
  if (FcPatternGetInteger(match, FC_INDEX, 0, &found.Index) != FcResultMatch) found.Index = 0;
  if (FcPatternGetString(match, FC_FONTFORMAT, 0, &text) == FcResultMatch && text)
    found.Format = reinterpret_cast<const char*>(text);
  FcPatternDestroy(match);
  return found;
}

TGlyphWork GlyphWork() { return Cache().Work; }

TTextBox MeasureText(const TFont& Font, StringView Text) {
  TFaceCache& cache = Cache();
  FT_Face face = cache.Face(Font);
  if (!face) return {};
  TTextBox b = FaceBox(face);
  int64_t w = 0;
  for (char16_t c : Text) w += cache.Glyph(face, c).Advance;
  b.Width = static_cast<int32_t>(std::min<int64_t>(w, INT32_MAX));
  return b;
}

void RenderText(const TFont& Font, int64_t X, int64_t Y, StringView Text, const TPixelBox& Clip,
                const std::function<void(int64_t, int64_t)>& Plot) {
  TFaceCache& cache = Cache();
  FT_Face face = cache.Face(Font);
  if (!face || Clip.X1 > Clip.X2 || Clip.Y1 > Clip.Y2) return;
  const TTextBox box = FaceBox(face);
  const int64_t baseline = Y + box.Ascent;
  int64_t pen = X;
  for (char16_t c : Text) {
    const TFaceCache::TGlyph& info = cache.Glyph(face, c);
    if (!info.Loads) continue;
    const int64_t at = pen;
    pen += info.Advance;
    // Only glyphs that can reach the clip are rendered.
    if (at + info.XMax < Clip.X1 || at + info.XMin > Clip.X2 || baseline - info.YMin < Clip.Y1 ||
        baseline - info.YMax > Clip.Y2)
      continue;
    ++cache.Work.Rendered;
    if (FT_Load_Char(face, c, kLoadFlags | FT_LOAD_RENDER | FT_LOAD_MONOCHROME) != 0) continue;
    const FT_GlyphSlot g = face->glyph;
    const FT_Bitmap& bm = g->bitmap;
    if (bm.pixel_mode != FT_PIXEL_MODE_MONO) continue;
    const int64_t left = at + g->bitmap_left, top = baseline - g->bitmap_top;
    const int64_t rFrom = std::max<int64_t>(0, Clip.Y1 - top), rTo = std::min<int64_t>(bm.rows, Clip.Y2 - top + 1);
    const int64_t cFrom = std::max<int64_t>(0, Clip.X1 - left), cTo = std::min<int64_t>(bm.width, Clip.X2 - left + 1);
    for (int64_t r = rFrom; r < rTo; ++r) {
      const unsigned char* row = bm.buffer + r * bm.pitch;
      for (int64_t col = cFrom; col < cTo; ++col)
        if (row[col >> 3] & (0x80 >> (col & 7))) Plot(left + col, top + r);
    }
  }
  // Underline and strike-out: lines of the face's underline thickness, over
  // the clip's part of the text.
  const int64_t thick = std::max<int64_t>(1, Round26(FT_MulFix(face->underline_thickness, face->size->metrics.y_scale)));
  auto hline = [&](int64_t y0) {
    for (int64_t y = std::max(y0, Clip.Y1); y < std::min(y0 + thick, Clip.Y2 + 1); ++y)
      for (int64_t x = std::max(X, Clip.X1); x < std::min(pen, Clip.X2 + 1); ++x) Plot(x, y);
  };
  if (Font.Style() & FontStyleBit(fsUnderline))
    hline(baseline - Round26(FT_MulFix(face->underline_position, face->size->metrics.y_scale)));
  if (Font.Style() & FontStyleBit(fsStrikeOut)) hline(baseline - box.Ascent * 3 / 10);
}

}  // namespace kyn::graphics_detail
