// Searching UTF-8 text with a compiled TGrep one line at a time, without
// decoding the lines that cannot match.
//
// TGrep matches UTF-16 text. Every match of a pattern holds certain literal
// strings: the runs of consecutive literal tokens, each joined with the item
// of a "+" quantifier of a literal that follows it, and that item joined
// with the literal run after it ("ab(cd)+ef" holds "abcd" and "cdef"). A
// line whose UTF-8 bytes lack one of them cannot match, whatever it decodes
// to: UTF-8 decoding (Utf8ToString) turns each well-formed sequence into its
// character and everything else into U+FFFD, so the characters of such a
// string stand in the bytes as their own UTF-8 encoding. Parts of a literal
// that decoding can also produce from other bytes (U+FFFD, and a surrogate
// without its partner) are left out of the required strings.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "kyn/platform/string.h"
#include "kyn/stringl/regexp.h"

namespace kyn {

// The UTF-8 strings that every match of Grep's compiled tokens holds, in the
// text as MatchString compares it (folded to lower case with IgnoreCase).
// Empty when there is none: a pattern without literals, the empty pattern,
// or a single zero-or-more token (which matches every input).
std::vector<std::string> GrepRequiredLiterals(const TGrep& Grep);

// A search for a byte string in memory; with IgnoreCase the letters A-Z and
// a-z of the string match either case (the other bytes match themselves).
class TByteFinder {
 public:
  TByteFinder() = default;
  TByteFinder(std::string_view Needle, bool IgnoreCase);
  // The first occurrence in [First, Last), or Last. An empty needle is found
  // at First.
  const char* Find(const char* First, const char* Last) const;
  const std::string& Needle() const { return FNeedle; }

 private:
  bool Equals(const char* At) const;

  std::string FNeedle;      // lower-cased with IgnoreCase
  std::string FFoldMask;    // per byte: 0x20 for a letter compared without case, else 0
  bool FIgnoreCase = false;
  size_t FAnchor1 = 0, FAnchor2 = 0;  // two rare positions tested first
};

// Matches lines of UTF-8 text with a compiled TGrep, with the results of
// Grep.MatchString(Utf8ToString(Line), pos). Takes Grep's tokens, IgnoreCase
// and SearchStartPos as they are at construction; Grep must outlive it and
// stay unchanged while it is used.
class TUtf8Grep {
 public:
  explicit TUtf8Grep(TGrep& Grep);

  // The first byte in [First, Last) at which one of the required strings
  // (the rarest-looking) begins, or Last; First when nothing is required.
  // A line that begins after First and ends before the returned byte cannot
  // match, so a reader of many lines can skip to the line that holds it.
  const char* FindCandidate(const char* First, const char* Last) const;

  // Matches Line (its bytes without the line end). Lines that lack a
  // required string fail without being decoded. A pattern of literal tokens
  // only, searched from position 1, is matched on the bytes; every other
  // line is decoded and matched by Grep, whose match fields are then set as
  // by MatchString. Grep's fields are not updated by lines that fail without
  // reaching it.
  bool MatchLine(std::string_view Line);
  // The match of the last successful MatchLine, as MatchStartPos and
  // MatchEndPos of TGrep: UTF-16 positions counted from 1.
  int32_t MatchStartPos() const { return FStart; }
  int32_t MatchEndPos() const { return FEnd; }

  // Whether MatchLine works on the bytes alone (the pattern is one literal).
  bool MatchesBytes() const { return FLiteralOnly; }

 private:
  TGrep& FGrep;
  std::vector<TByteFinder> FRequired;  // the required strings, the key first
  bool FLiteralOnly = false;
  size_t FLiteralUnits = 0;  // UTF-16 length of the literal, when FLiteralOnly
  String FText;              // the decoded line, reused
  int32_t FStart = 0, FEnd = 0;
};

}  // namespace kyn
