/*
 * Keeps a font's name, pixel height, colour, style and resolution, converts point size to and from
 * pixel height through that resolution, and lists installed family names through fontconfig.
 */
#include <fontconfig/fontconfig.h>

#include <algorithm>
#include <cmath>
#include <set>

#include "kyn/graphics/fonttext.h"
#include "kyn/graphics/canvas.h"
#include "kyn/graphics/fonts.h"

namespace kyn {

void TFont::Assign(const TPersistent* Source) {
  if (const auto* f = dynamic_cast<const TFont*>(Source)) {
    FName = f->FName;
    FHeight = f->FHeight;
    FColor = f->FColor;
    FStyle = f->FStyle;
    FPixelsPerInch = f->FPixelsPerInch;
    return;
  }
  TPersistent::Assign(Source);
}

int32_t TFont::Size() const {
  // A zero or negative resolution would divide by zero or flip the sign, so it yields size 0.
  if (FPixelsPerInch <= 0) return 0;
  // 72 points per inch: height 16 at 96 pixels per inch gives nearbyint(16 * 72 / 96) = 12.
  return static_cast<int32_t>(std::nearbyint(static_cast<double>(FHeight) * 72.0 / FPixelsPerInch));
}

void TFont::SetSize(int32_t v) {
  const double px = std::nearbyint(static_cast<double>(v) * FPixelsPerInch / 72.0);
  // Clamped to the int32_t range before the cast, which a larger double would make undefined.
  FHeight = static_cast<int32_t>(std::clamp(px, -2147483648.0, 2147483647.0));
}

// A zero or negative height becomes 1.
int32_t TFont::PixelSize() const { return std::clamp(FHeight, 1, 4096); }

TStrArray ScreenFontNames() {
  std::set<String> names;
  if (FcInit()) {
    FcPattern* pat = FcPatternCreate();
    FcObjectSet* os = FcObjectSetBuild(FC_FAMILY, nullptr);
    FcFontSet* fs = pat && os ? FcFontList(nullptr, pat, os) : nullptr;
    if (fs) {
      for (int i = 0; i < fs->nfont; ++i) {
        FcChar8* fam = nullptr;
        // A font can carry several family names; index k runs until no match, and the set drops
        // duplicates and sorts them.
        for (int k = 0; FcPatternGetString(fs->fonts[i], FC_FAMILY, k, &fam) == FcResultMatch; ++k)
          names.insert(Utf8ToString(reinterpret_cast<const char*>(fam)));
      }
      FcFontSetDestroy(fs);
    }
    if (os) FcObjectSetDestroy(os);
    if (pat) FcPatternDestroy(pat);
  }
  return TStrArray(names.begin(), names.end());
}

bool FontFormatIsTrueType(const String& Name) { return graphics_detail::MatchFont(Name, 0).Format == "TrueType"; }

}  // namespace kyn
