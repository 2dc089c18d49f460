// The literal strings that every match of a compiled pattern holds, and the
// UTF-8 line matcher that skips the lines without them.
#include <algorithm>
#include <cstring>
#include <limits>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "kyn/stringl/utf8grep.h"

namespace kyn {

namespace {

bool IsHigh(char16_t c) { return c >= 0xD800 && c <= 0xDBFF; }
bool IsLow(char16_t c) { return c >= 0xDC00 && c <= 0xDFFF; }

// Splits a literal into the pieces whose characters decoding produces only
// from their own UTF-8 bytes, and appends their UTF-8 forms to Out.
void AppendDecodablePieces(StringView Literal, std::vector<std::string>& Out) {
  String piece;
  auto flush = [&] {
    if (!piece.empty()) Out.push_back(StringToUtf8(piece));
    piece.clear();
  };
  for (size_t i = 0; i < Literal.size(); ++i) {
    const char16_t c = Literal[i];
    if (IsHigh(c) && i + 1 < Literal.size() && IsLow(Literal[i + 1])) {
      piece += c;
      piece += Literal[++i];
    } else if (c == u'\uFFFD' || IsHigh(c) || IsLow(c)) {
      flush();
    } else {
      piece += c;
    }
  }
  flush();
}

StringView ItemOf(const TGrepToken& t) {
  return StringView(t.Params.data() + 1, static_cast<size_t>(std::clamp(t.NumChars, 0, 255)));
}

// A rough frequency of a byte in text, for choosing the bytes a search tests
// first: the rarer, the fewer false candidates.
int ByteFrequency(unsigned char b, bool IgnoreCase) {
  static constexpr std::string_view kCommon = " etaoinsrhldcumfpgwybvk";
  if (IgnoreCase && b >= 'A' && b <= 'Z') b = static_cast<unsigned char>(b + 32);
  const size_t rank = kCommon.find(static_cast<char>(b));
  int f;
  if (rank != std::string_view::npos) f = 255 - static_cast<int>(rank) * 5;
  else if (b >= 'a' && b <= 'z') f = 90;
  else if (b >= 'A' && b <= 'Z') f = 60;
  else if (b >= '0' && b <= '9') f = 70;
  else if (b == '.' || b == ',' || b == '-' || b == '\t' || b == '(' || b == ')' || b == ':') f = 80;
  else if (b < 0x80) f = 30;
  else f = 40;
  if (IgnoreCase && b >= 'a' && b <= 'z') f += 20;  // both cases count
  return f;
}

bool IsLetter(unsigned char b) { return (b | 0x20) >= 'a' && (b | 0x20) <= 'z'; }

}  // namespace

std::vector<std::string> GrepRequiredLiterals(const TGrep& Grep) {
  std::vector<std::string> out;
  const int32_t n = Grep.NrOfRegExpTokens();
  if (n == 0 || (n == 1 && Grep.GetRegExpToken(1).Action == taMult0)) return out;
  String run;
  auto flush = [&] {
    AppendDecodablePieces(run, out);
    run.clear();
  };
  for (int32_t k = 1; k <= n; ++k) {
    const TGrepToken t = Grep.GetRegExpToken(k);
    if (t.Action == taNormal) {
      // Consecutive literals match side by side (an empty one, "()", takes
      // no room).
      run += ItemOf(t);
    } else if (t.Action == taMult1 && t.NumChars > 0) {
      // The first repetition follows the run directly, and the token after
      // follows the last repetition directly.
      run += ItemOf(t);
      flush();
      run = ItemOf(t);
    } else {
      flush();
    }
  }
  flush();
  return out;
}

// ---------------------------------------------------------------- TByteFinder

TByteFinder::TByteFinder(std::string_view Needle, bool IgnoreCase)
    : FNeedle(Needle), FFoldMask(Needle.size(), '\0'), FIgnoreCase(IgnoreCase) {
  for (size_t i = 0; i < FNeedle.size(); ++i) {
    const auto b = static_cast<unsigned char>(FNeedle[i]);
    if (IgnoreCase && IsLetter(b)) {
      FNeedle[i] = static_cast<char>(b | 0x20);
      FFoldMask[i] = 0x20;
    }
  }
  // The two rarest positions; the first and second one for short needles.
  const size_t m = FNeedle.size();
  if (m == 0) return;
  std::vector<size_t> order(m);
  for (size_t i = 0; i < m; ++i) order[i] = i;
  std::stable_sort(order.begin(), order.end(), [&](size_t a, size_t b) {
    return ByteFrequency(static_cast<unsigned char>(FNeedle[a]), IgnoreCase) <
           ByteFrequency(static_cast<unsigned char>(FNeedle[b]), IgnoreCase);
  });
  FAnchor1 = std::min(order[0], m > 1 ? order[1] : order[0]);
  FAnchor2 = std::max(order[0], m > 1 ? order[1] : order[0]);
}

bool TByteFinder::Equals(const char* At) const {
  if (!FIgnoreCase) return std::memcmp(At, FNeedle.data(), FNeedle.size()) == 0;
  for (size_t i = 0; i < FNeedle.size(); ++i)
    if ((At[i] | FFoldMask[i]) != FNeedle[i]) return false;
  return true;
}

const char* TByteFinder::Find(const char* First, const char* Last) const {
  const size_t m = FNeedle.size();
  if (m == 0) return First;
  if (First > Last || static_cast<size_t>(Last - First) < m) return Last;
  if (m == 1 && FFoldMask[0] == 0) {
    const void* hit = std::memchr(First, FNeedle[0], static_cast<size_t>(Last - First));
    return hit ? static_cast<const char*>(hit) : Last;
  }
  const char* const lastStart = Last - m;
  const char* p = First;
#if defined(__SSE2__)
  // Sixteen starts at a time: those whose two anchor bytes fit are
  // candidates, checked in full.
  const __m128i fold1 = _mm_set1_epi8(FFoldMask[FAnchor1]), fold2 = _mm_set1_epi8(FFoldMask[FAnchor2]);
  const __m128i want1 = _mm_set1_epi8(FNeedle[FAnchor1]), want2 = _mm_set1_epi8(FNeedle[FAnchor2]);
  // Both loads end within the needle's room: p + 15 + m - 1 < Last.
  for (; lastStart - p >= 15; p += 16) {
    const __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + FAnchor1));
    const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + FAnchor2));
    auto mask = static_cast<unsigned>(_mm_movemask_epi8(_mm_and_si128(
        _mm_cmpeq_epi8(_mm_or_si128(a, fold1), want1), _mm_cmpeq_epi8(_mm_or_si128(b, fold2), want2))));
    while (mask != 0) {
      const char* at = p + __builtin_ctz(mask);
      if (Equals(at)) return at;
      mask &= mask - 1;
    }
  }
#endif
  for (; p <= lastStart; ++p)
    if (Equals(p)) return p;
  return Last;
}

// ------------------------------------------------------------------ TUtf8Grep

TUtf8Grep::TUtf8Grep(TGrep& Grep) : FGrep(Grep) {
  const bool ignoreCase = Grep.IgnoreCase();
  for (const std::string& s : GrepRequiredLiterals(Grep)) FRequired.emplace_back(s, ignoreCase);
  // The key, searched first, is the one with the rarest anchor bytes.
  auto rarity = [&](const TByteFinder& f) {
    const std::string& s = f.Needle();
    std::vector<int> freq;
    for (const char c : s) freq.push_back(ByteFrequency(static_cast<unsigned char>(c), ignoreCase));
    std::sort(freq.begin(), freq.end());
    return freq[0] + (freq.size() > 1 ? freq[1] : 255);
  };
  std::stable_sort(FRequired.begin(), FRequired.end(),
                   [&](const TByteFinder& a, const TByteFinder& b) { return rarity(a) < rarity(b); });

  // A pattern of literal tokens is matched by the first occurrence of their
  // characters side by side, which the bytes show exactly when the literal
  // survived whole and no letter of it is upper case where the text is
  // folded.
  const int32_t n = Grep.NrOfRegExpTokens();
  String literal;
  bool literalOnly = n > 0 && Grep.SearchStartPos() <= 1;
  for (int32_t k = 1; literalOnly && k <= n; ++k) {
    const TGrepToken t = Grep.GetRegExpToken(k);
    literalOnly = t.Action == taNormal;
    literal += ItemOf(t);
  }
  if (literalOnly && !literal.empty() && FRequired.size() == 1 && StringToUtf8(literal) == GrepRequiredLiterals(Grep)[0]) {
    const bool upper = ignoreCase && std::any_of(literal.begin(), literal.end(),
                                                 [](char16_t c) { return c >= u'A' && c <= u'Z'; });
    FLiteralOnly = !upper;
    FLiteralUnits = literal.size();
  }
}

const char* TUtf8Grep::FindCandidate(const char* First, const char* Last) const {
  return FRequired.empty() ? First : FRequired.front().Find(First, Last);
}

bool TUtf8Grep::MatchLine(std::string_view Line) {
  const char* const first = Line.data();
  const char* const last = first + Line.size();
  if (FLiteralOnly) {
    const char* at = FRequired.front().Find(first, last);
    if (at == last) return false;
    // Inputs of 2^31 - 2 code units or more never match.
    constexpr size_t kTooLong = static_cast<size_t>(std::numeric_limits<int32_t>::max()) - 2;
    if (Line.size() >= kTooLong && Utf8ToStringLength(Line) >= kTooLong) return false;
    FStart = static_cast<int32_t>(Utf8ToStringLength(std::string_view(first, static_cast<size_t>(at - first)))) + 1;
    FEnd = FStart + static_cast<int32_t>(FLiteralUnits) - 1;
    return true;
  }
  for (const TByteFinder& f : FRequired)
    if (f.Find(first, last) == last) return false;
  Utf8ToString(Line, FText);
  int32_t pos = 0;
  if (!FGrep.MatchString(FText, pos)) return false;
  FStart = FGrep.MatchStartPos();
  FEnd = FGrep.MatchEndPos();
  return true;
}

}  // namespace kyn
