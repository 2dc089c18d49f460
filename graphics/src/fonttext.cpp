#include "fonttext.h"

#include <fontconfig/fontconfig.h>
#include <ft2build.h>
#include FT_FREETYPE_H

#include <algorithm>
#include <climits>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <utility>

namespace kyn::graphics_detail {
namespace {

// One FreeType library and the faces opened so far, by file and index. Not
// locked: text is drawn from one thread at a time (said in bitmap.h).
class TFaceCache {
 public:
  ~TFaceCache() {
    for (auto& [key, face] : FFaces)
      if (face) FT_Done_Face(face);
    if (FLib) FT_Done_FreeType(FLib);
  }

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
  FT_Library FLib = nullptr;
  std::map<std::pair<std::string, int>, FT_Face> FFaces;
  std::map<std::pair<String, int>, std::pair<std::string, int>> FMatches;
};

TFaceCache& Cache() {
  static TFaceCache cache;
  return cache;
}

int32_t Round26(FT_Pos v) { return static_cast<int32_t>((v + 32) >> 6); }

TTextBox FaceBox(FT_Face face) {
  TTextBox b;
  b.Ascent = Round26(face->size->metrics.ascender);
  b.Height = b.Ascent - Round26(face->size->metrics.descender);
  return b;
}

constexpr FT_Int32 kLoadFlags = FT_LOAD_TARGET_MONO;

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

TTextBox MeasureText(const TFont& Font, StringView Text) {
  FT_Face face = Cache().Face(Font);
  if (!face) return {};
  TTextBox b = FaceBox(face);
  int64_t w = 0;
  for (char16_t c : Text) {
    if (FT_Load_Char(face, c, kLoadFlags) != 0) continue;
    w += Round26(face->glyph->advance.x);
  }
  b.Width = static_cast<int32_t>(std::min<int64_t>(w, INT32_MAX));
  return b;
}

void RenderText(const TFont& Font, int64_t X, int64_t Y, StringView Text,
                const std::function<void(int64_t, int64_t)>& Plot) {
  FT_Face face = Cache().Face(Font);
  if (!face) return;
  const TTextBox box = FaceBox(face);
  const int64_t baseline = Y + box.Ascent;
  int64_t pen = X;
  for (char16_t c : Text) {
    if (FT_Load_Char(face, c, kLoadFlags | FT_LOAD_RENDER | FT_LOAD_MONOCHROME) != 0) continue;
    const FT_GlyphSlot g = face->glyph;
    const FT_Bitmap& bm = g->bitmap;
    if (bm.pixel_mode == FT_PIXEL_MODE_MONO) {
      for (unsigned r = 0; r < bm.rows; ++r) {
        const unsigned char* row = bm.buffer + static_cast<ptrdiff_t>(r) * bm.pitch;
        for (unsigned col = 0; col < bm.width; ++col)
          if (row[col >> 3] & (0x80 >> (col & 7)))
            Plot(pen + g->bitmap_left + col, baseline - g->bitmap_top + r);
      }
    }
    pen += Round26(g->advance.x);
  }
  // Underline and strike-out: lines of the face's underline thickness.
  const int64_t thick = std::max<int64_t>(1, Round26(FT_MulFix(face->underline_thickness, face->size->metrics.y_scale)));
  auto hline = [&](int64_t y0) {
    for (int64_t y = y0; y < y0 + thick; ++y)
      for (int64_t x = X; x < pen; ++x) Plot(x, y);
  };
  if (Font.Style() & FontStyleBit(fsUnderline))
    hline(baseline - Round26(FT_MulFix(face->underline_position, face->size->metrics.y_scale)));
  if (Font.Style() & FontStyleBit(fsStrikeOut)) hline(baseline - box.Ascent * 3 / 10);
}

}  // namespace kyn::graphics_detail
