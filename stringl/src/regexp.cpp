// TGrep, the component: error texts, settings, the token listing. The
// pattern is parsed in regexp_parse.cpp, compiled in regexp_compile.cpp and
// matched in regexp_match.cpp.
#include "kyn/stringl/regexp.h"

#include <algorithm>

#include "kyn/platform/textfile.h"
#include "kyn/stringl/regexp_engine.h"

namespace kyn {

using namespace regexp_engine;

namespace {

// ErrorText indexes this table directly by error code, so the texts must stay in the order of the
// codes, from 0 ("no errors") up to grepErrLast.
constexpr const char16_t* kErrorTexts[grepErrLast + 1] = {
    u"no errors",
    u"reg.exp. must not start with $, *, ?, or +",
    u"circumflex not allowed here",
    u"no character allowed after end of line",
    u"empty set",
    u"circumflex has to be quoted in set",
    u"mismatch of set brackets",
    u"minus not allowed here",
    u"mismatch of group brackets",
    u"*, ?, + have to be applied to groups or sets only",
    u"too many tokens (at most 64)",
    u"group longer than 255 characters",
    u"set member above code 255",
    u"pattern ends with an incomplete escape or range",
};

// A set token keeps its membership in Params[0..255], one entry per code. This collects the codes
// marked kMember in ascending order.
String SetMembers(const TGrepToken& t) {
  String r;
  for (char16_t c = 0; c < 256; ++c)
    if (t.Params[c] == kMember) r += c;
  return r;
}

// A literal's characters sit in Params[1..NumChars]. The clamp turns a set's NumChars of -1 into
// an empty string and caps the length at kMaxLiteral.
String Literal(const TGrepToken& t) {
  const int32_t n = std::clamp(t.NumChars, 0, kMaxLiteral);
  return String(t.Params.data() + 1, static_cast<size_t>(n));
}

}  // namespace

TGrep::TGrep(TComponent* AOwner) : TComponent(AOwner) {}

TGrep::~TGrep() = default;

// Codes outside 0..grepErrLast give an empty string rather than reading past the table.
String TGrep::ErrorText(int32_t Code) {
  if (Code < 0 || Code > grepErrLast) return String();
  return kErrorTexts[Code];
}

// The pattern is stored before compiling so that SetIgnoreCase can recompile it. A positive result
// is an error code, which is kept in FError; it is thrown only when FStopOnError is set.
void TGrep::SetRegExp(const String& Value) {
  FRegExpStr = Value;
  const int32_t e = CompileRegExp(FRegExpStr);
  if (FStopOnError && e > 0)
    throw EKYNStringlError(ComponentMessage(*this, u"error in regular expression - " + ErrorText(e)));
}

// Case folding is applied to the pattern at compile time, so a change needs a recompile.
void TGrep::SetIgnoreCase(bool Value) {
  FIgnoreCase = Value;
  CompileRegExp(FRegExpStr);
}

// The index is clamped into 1..FLengRegExp: with 5 tokens, 0 gives token 1 and 99 gives token 5.
TGrepToken TGrep::GetRegExpToken(int32_t regix) const {
  if (regix > FLengRegExp) regix = FLengRegExp;
  if (regix < 1) regix = 1;
  return Tok(regix);
}

// Produces one line per token in pattern order, followed by the text of the current compile error.
std::vector<String> TGrep::RegExpListing() const {
  std::vector<String> lines;
  for (int32_t k = 1; k <= FLengRegExp; ++k) {
    const TGrepToken& t = Tok(k);
    // A quantifier's item is told apart by NumChars: below zero it is a set, zero is any
    // character, and above zero it is a literal.
    auto item = [&]() -> String {
      if (t.NumChars < 0) return u"(set) " + SetMembers(t);
      if (t.NumChars == 0) return u"(anychar) ";
      return u"(string) " + Literal(t);
    };
    switch (t.Action) {
      case taNormal: lines.push_back(u" taNormal: " + Literal(t)); break;
      case taAnyByte: lines.push_back(u"taAnyByte: "); break;
      case taEol: lines.push_back(u"    taEol: "); break;
      case taBol: lines.push_back(u"    taBol: "); break;
      case taSet: lines.push_back(u"    taSet: " + SetMembers(t)); break;
      case taMult0: lines.push_back(u"  taMult0: " + item()); break;
      case taMult1: lines.push_back(u"  taMult1: " + item()); break;
      case taOpti: lines.push_back(u"   taOpti: " + item()); break;
    }
  }
  lines.push_back(ErrorText(FError));
  return lines;
}

// Rewrites the file as UTF-8 text, one listing line per text line.
void TGrep::PrintRegExp(const String& FName) const {
  TTextFile f;
  f.SetEncoding(TTextEncoding::Utf8);
  f.Rewrite(FName);
  for (const String& line : RegExpListing()) f.WriteLn(line);
  f.Close();
}

}  // namespace kyn
