// XML text escaping and character references: the one rule set of every XML
// writer and reader of the library (string array, associative array, text
// label, HTML text).
//
// Writing (XMLEscape). The result can be stored in a Windows-1252 or a UTF-8
// file and reads back to exactly the code units given:
// - "&" "<" ">" and the double quote become &amp; &lt; &gt; &quot;;
// - a numeric reference &#N; (decimal) replaces every code unit below 32
//   (TAB, CR and LF included, so a text stays on one line), every code unit
//   from 0x80 to 0x9F (C1 controls) and every character Windows-1252 cannot
//   hold; a surrogate pair becomes one reference to its code point, a lone
//   surrogate a reference to its own code unit;
// - every other character stands for itself.
//
// Reading (XMLUnescape, XMLReferenceCode). A reference is "&", a body of at
// most XMLMaxReferenceBody characters, and ";". Bodies recognised:
// - the names amp, lt, gt, quot and apos (letter case as written);
// - "#" and decimal digits, or "#x" / "#X" and hexadecimal digits, for any
//   value from 0 to 0x10FFFF (leading zeros allowed). A value up to 0xFFFF
//   gives that code unit, 0 and surrogates included, which is how NUL and
//   lone surrogates come back; a larger value gives its surrogate pair.
// Anything else beginning with "&" (an unknown name, a malformed or too
// large number, no ";" within reach) is kept as it stands. Decoding is one
// pass, so "&amp;lt;" gives "&lt;", and costs linear time.
#pragma once

#include <cstdint>

#include "kyn/platform/string.h"

namespace kyn {

// The longest reference body (between "&" and ";") that readers look at.
constexpr size_t XMLMaxReferenceBody = 32;

// s as XML text (element content or a quoted attribute value).
String XMLEscape(StringView s);
// Appends XMLEscape(s) to Out.
void AppendXMLEscaped(String& Out, StringView s);
// The code point of one reference body (without "&" and ";"): a name of the
// five or a numeric reference as above; -1 when it is neither.
int32_t XMLReferenceCode(StringView Body);
// s with every reference replaced by what it stands for. A reader with more
// names (HTML) passes its own Decode, which should fall back on
// XMLReferenceCode.
String XMLUnescape(StringView s, int32_t (*Decode)(StringView Body) = XMLReferenceCode);
// Appends a code point: one code unit up to 0xFFFF, otherwise a surrogate
// pair. Cp must not exceed 0x10FFFF.
void AppendCodePoint(String& Out, uint32_t Cp);

}  // namespace kyn
