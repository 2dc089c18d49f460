#include <fontconfig/fontconfig.h>

#include <algorithm>
#include <cmath>
#include <set>

#include "fonttext.h"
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
  if (FPixelsPerInch <= 0) return 0;
  return static_cast<int32_t>(std::nearbyint(static_cast<double>(FHeight) * 72.0 / FPixelsPerInch));
}

void TFont::SetSize(int32_t v) {
  const double px = std::nearbyint(static_cast<double>(v) * FPixelsPerInch / 72.0);
  FHeight = static_cast<int32_t>(std::clamp(px, -2147483648.0, 2147483647.0));
}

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

bool FontFormatIsTrueType(const String& Name) {
  if (!FcInit()) return false;
  FcPattern* pat = FcPatternCreate();
  if (!pat) return false;
  const std::string family = StringToUtf8(Name);
  FcPatternAddString(pat, FC_FAMILY, reinterpret_cast<const FcChar8*>(family.c_str()));
  FcConfigSubstitute(nullptr, pat, FcMatchPattern);
  FcDefaultSubstitute(pat);
  FcResult res = FcResultNoMatch;
  FcPattern* match = FcFontMatch(nullptr, pat, &res);
  FcPatternDestroy(pat);
  bool tt = false;
  if (match) {
    FcChar8* fmt = nullptr;
    if (FcPatternGetString(match, FC_FONTFORMAT, 0, &fmt) == FcResultMatch && fmt)
      tt = std::string(reinterpret_cast<const char*>(fmt)) == "TrueType";
    FcPatternDestroy(match);
  }
  return tt;
}

}  // namespace kyn

// Fontconfig (and Cairo's font selection on top of it) keeps configuration
// and cache data for the life of the process that no sanitizer can see
// referenced; they are not leaks of this library. Programs built with the
// leak checker get these suppressions from here, since every canvas links
// this file through its font.
#if defined(__has_feature)
#if __has_feature(address_sanitizer)
#define KYN_GRAPHICS_LSAN 1
#endif
#endif
#if defined(__SANITIZE_ADDRESS__)
#define KYN_GRAPHICS_LSAN 1
#endif
#ifdef KYN_GRAPHICS_LSAN
extern "C" const char* __lsan_default_suppressions() { return "leak:libfontconfig.so\n"; }
// Quietly: a program's standard error stays its own.
extern "C" const char* __lsan_default_options() { return "print_suppressions=0"; }
#endif
