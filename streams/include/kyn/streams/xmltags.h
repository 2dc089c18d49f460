// Light-weight reading of the library's small XML-like files: attribute
// values out of an attribute text, and tags one at a time from a byte stream
// or a text file. This is not an XML parser; the grammar it accepts is small
// and exact, and stored files depend on its limits.
#pragma once

#include <cstdint>
#include <utility>
#include <vector>

#include "kyn/kynbase/types.h"
#include "kyn/platform/streams.h"
#include "kyn/platform/string.h"
#include "kyn/platform/textfile.h"

namespace kyn {

// Result codes of one name=value scan of an attribute text.
constexpr int32_t xacOk = 0;          // a pair was read
constexpr int32_t xacQuoteInName = 1; // a double quote inside a name
constexpr int32_t xacDoubleEquals = 2;  // a second equals sign before the value
constexpr int32_t xacEqualsInValue = 3; // an equals sign inside an unquoted value
constexpr int32_t xacNothingLeft = 4; // the text is used up

// One name=value pair of AttribText from the 1-based position Pos, which is
// advanced past the pair. Only blank, double quote and equals are special
// (TAB and line ends are ordinary characters); a value is quoted (may hold
// blanks and equals signs, an unterminated quote runs to the end) or unquoted
// (ends at a blank or a quote). Name is trimmed of blanks; Value is kept as it
// stands. Returns one of the xac codes above.
int32_t ScanXMLAttribPair(StringView AttribText, int32_t& Pos, String& Name, String& Value);

// The value of the attribute AttribName (ASCII case ignored) in AttribText;
// the first matching pair wins. Empty when the attribute is absent, when its
// value is empty, and when a malformed pair comes before it.
String ScanForXMLAttrib(StringView AttribText, StringView AttribName);

// Reads the next tag and tells which entry of TagList it is: the index of the
// first entry equal to the tag name folded to lower case (entries must be
// lower case), or the last index when none is equal. Closing tags ("/name"),
// the end of the input and unknown tags thus give the last index.
//
// Markup beginning with "<!" (comments, declarations) is skipped up to its
// first ">". Attributes receives the text after the name, trimmed of blanks,
// without the closing ">" or "/>". The name ends at the first blank only.
// For an opening tag that is not self-closing, EnclosedText receives
// everything up to the first "</name>" (any letter case, no blanks), which is
// consumed; nested markup, case and line ends are kept verbatim, and a nested
// element of the same name ends the outer one early. Without its end tag the
// element runs to the end of the input.
//
// An empty TagList raises EKYNError before anything is read. The end tag is
// looked for at each ">" that arrives, so the work is linear in the length of
// the enclosed text (times the length of the name).
int32_t ReadNextTagInStream(TStream& InStream, const TStrArray& TagList, String& Attributes,
                            String& EnclosedText);
// The same on a text file open for reading; the file's I/O errors propagate.
int32_t ReadNextTagInTextFile(TTextFile& InFile, const TStrArray& TagList, String& Attributes,
                              String& EnclosedText);

// ------------------------------------------------------------------------
// The element reader of the library's own XML files (the string array and
// the associative array). Unlike the tag readers above it reads XML's
// syntax, so files re-indented or re-wrapped by an editor or an XML
// pretty-printer read the same:
// - white space is the blank, TAB, CR and LF, anywhere between the name and
//   attributes and around "=";
// - values are quoted with " or ', or unquoted (ending at white space);
//   a ">" inside a quoted value does not end the tag;
// - comments "<!-- ... -->", other "<!...>" markup and "<?...?>" are
//   skipped;
// - references in values and text are decoded by XMLUnescape.

// One tag and the text in front of it.
struct TXMLTag {
  String Name;               // folded to lower case (A-Z), without the "/" of an end tag
  bool EndTag = false;       // "</name>"
  bool SelfClosing = false;  // "<name ... />"
  // name=value pairs in the order written, names as written, values decoded;
  // AttributesValid is false when a malformed pair (no name, no "=", an
  // unterminated quote) ended the list, which then holds the pairs before it.
  std::vector<std::pair<String, String>> Attributes;
  bool AttributesValid = true;
  String Text;  // the decoded text between the previous tag and this one

  // The value of the first attribute named AName (case of A-Z ignored), or
  // nullptr.
  const String* Attribute(StringView AName) const;
};

// Reads the next tag; false when the input ends before a tag is complete.
// The input is left just after the tag's ">". A byte stream is read one
// byte per character through Windows-1252; a text file in its encoding.
bool ReadXMLTag(TStream& InStream, TXMLTag& Tag);
bool ReadXMLTag(TTextFile& InFile, TXMLTag& Tag);

// Appends the name=value pairs of an attribute text to Out, by the rules
// above; a "/" alone at the end (of a self-closing tag) ends the list. False
// at the first malformed pair.
bool ParseXMLAttributes(StringView Text, std::vector<std::pair<String, String>>& Out);

}  // namespace kyn
