// Attribute values and tags read from attribute texts, streams and text files.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "kyn/streams.h"
#include "kyntest/tempdir.h"

using namespace kyn;

// ---------------------------------------------------------------- attributes

struct AttribCase {
  // UTF-8 attribute text to scan; name and value are UTF-8 as well.
  const char* text;
  const char* name;
  const char* value;
};

// Each row looks up one name in one text; "SIZE" and "Bold" show the lookup ignores case, and ""
// is expected both for an absent name and when a scan code other than success stops the search
// early.
TEST(ScanForXMLAttrib, PicksValuesAsTheScannerReadsThem) {
  const AttribCase cases[] = {
      {"name=\"Arial Black\" size=12 bold=\"1\"", "name", "Arial Black"},
      {"name=\"Arial Black\" size=12 bold=\"1\"", "SIZE", "12"},
      {"name=\"Arial Black\" size=12 bold=\"1\"", "Bold", "1"},
      {"name=\"Arial Black\" size=12 bold=\"1\"", "color", ""},
      {"a = \"x y\"", "a", "x y"},
      {"a=\"1=2\"", "a", "1=2"},
      {"a=1=2 b=3", "a", ""},  // code 3 ends the search
      {"a=1=2 b=3", "b", ""},
      {"x=\"1\" a==2", "x", "1"},
      {"x=\"1\" a==2", "a", ""},
      {"a=\"abc", "a", "abc"},  // unterminated quote runs to the end
      {"a=1\nb=2", "a", ""},   // a line end does not separate pairs
      {"a=1\nb=2", "b", ""},
      {"a=x\"b=2", "b", "2"},  // a quote ends an unquoted value
      {"a=1 a=2", "a", "1"},   // the first pair wins
      {"q\"a=1", "a", ""},     // code 1: quote inside a name
      {"a='1 2' b=3", "b", ""},  // single quotes are ordinary: "2' b" is read as one name
      {"a= ", "a", ""},
      {"  a  =  7  ", "a", "7"},
      {"", "a", ""},
      {"a", "a", ""},
  };
  // Texts and names are converted from UTF-8 so that the lookup runs on kyn::String, and the
  // result is converted back for comparison.
  for (const auto& c : cases)
    EXPECT_EQ(StringToUtf8(ScanForXMLAttrib(Utf8ToString(c.text), Utf8ToString(c.name))), c.value) << c.text << " / " << c.name;
}

// Steps one scanner position by hand through "a=1 b==2": positions count from 1, each successful
// pair leaves pos on the first character of the next pair, and a doubled equals sign is reported
// with pos just past it, so the following "2" is read as a fresh name.
TEST(ScanXMLAttribPair, ReportsCodesAndAdvances) {
  const String text = u"a=1 b==2";
  int32_t pos = 1;
  String name, value;
  EXPECT_EQ(ScanXMLAttribPair(text, pos, name, value), xacOk);
  EXPECT_EQ(name, u"a");
  EXPECT_EQ(value, u"1");
  EXPECT_EQ(pos, 5);
  EXPECT_EQ(ScanXMLAttribPair(text, pos, name, value), xacDoubleEquals);
  EXPECT_EQ(pos, 8);  // just after the second equals sign
  EXPECT_EQ(ScanXMLAttribPair(text, pos, name, value), xacOk);
  EXPECT_EQ(name, u"2");
  EXPECT_EQ(ScanXMLAttribPair(text, pos, name, value), xacNothingLeft);
  // A position of 0 lies outside the 1-based range and is reported as nothing left, not as an
  // error.
  pos = 0;
  EXPECT_EQ(ScanXMLAttribPair(text, pos, name, value), xacNothingLeft);
}

// ---------------------------------------------------------------------- tags

namespace {

// The expected outcome of one call: the returned list index and both outputs as UTF-8.
struct TagResult {
  int32_t index;
  std::string attributes;
  std::string enclosed;
};

// The expected results treat the last list entry as the fallback: a closing tag without its own
// entry, empty input, and input exhausted after the last element all return its index.
struct TagCase {
  const char* name;
  std::string input;
  std::vector<std::string> tags;
  std::vector<TagResult> results;  // one per call
  std::string rest;                // what is left after the calls
};
// Names the case in test listings instead of dumping its bytes.
inline void PrintTo(const TagCase& c, std::ostream* os) { *os << c.name; }

// Element order is kept, so the indices the readers return refer to positions in the case's tags
// vector.
TStrArray ToList(const std::vector<std::string>& v) {
  TStrArray r;
  for (const auto& s : v) r.push_back(Utf8ToString(s));
  return r;
}

// Each name doubles as the gtest parameter name, so it must stay unique and made of letters and
// digits only.
const TagCase kTagCases[] = {
    {"ElementWithNestedMarkup", "<font size=\"3\">Hello <b>x</b></FONT>", {"font", "text", ""},
     {{0, "size=\"3\"", "Hello <b>x</b>"}, {2, "", ""}}, ""},
    {"SelfClosingWithAttributes", "<item a=\"1\" />rest", {"br", "item", "x"}, {{1, "a=\"1\"", ""}}, "rest"},
    {"SelfClosingWithoutBlank", "<br/>rest", {"br", "item", "x"}, {{0, "", ""}}, "rest"},
    {"CommentSkipped", "<!-- x --><Text>t</text>z", {"font", "text", ""}, {{1, "", "t"}}, "z"},
    {"CommentEndsAtFirstGt", "<!-- a > b --><text>t</text>", {"font", "text", ""}, {{1, "", "t"}}, ""},
    {"TagInsideCommentAfterGt", "<!-- a > <b>q</b> -->", {"b", "x"}, {{0, "", "q"}}, " -->"},
    {"XmlDeclarationSwallowsTheRest", "<?xml version=\"1.0\"?>\n<a>b</a>", {"?xml", "a"},
     {{0, "version=\"1.0\"?", "\n<a>b</a>"}}, ""},
    {"ClosingTagGivesFallback", "</font>after", {"font", "text", "other"}, {{2, "", ""}}, "after"},
    {"ClosingTagMatchesItsEntry", "</font>after", {"/font", "x"}, {{0, "", ""}}, "after"},
    {"NameEndsOnlyAtABlank", "<font\nsize=\"3\">x</font\nsize=\"3\">y", {"font", "font\nsize=\"3\"", "z"},
     {{1, "", "x"}}, "y"},
    {"StreamEndsInsideTag", "<font size=\"3\"", {"font", "x"}, {{0, "size=\"3", ""}}, ""},
    {"LastCharacterRemovedWithoutGt", "<abc", {"ab", "x"}, {{0, "", ""}}, ""},
    {"SameNameNestedEndsEarly", "<a>1<a>2</a>3</a>", {"a", "x"}, {{0, "", "1<a>2"}}, "3</a>"},
    {"EndTagWithBlankIsNotAnEndTag", "<a>1</a >2</A>3", {"a", "x"}, {{0, "", "1</a >2"}}, "3"},
    {"MissingEndTagRunsToTheEnd", "<a k=v>text<b>", {"a", "x"}, {{0, "k=v", "text<b>"}}, ""},
    {"BlankBeforeGt", "<a >in</a>", {"a", "x"}, {{0, "", "in"}}, ""},
    {"EndTagCaseIgnoredContentKept", "<Name>Mixed\r\nCase</NAME>", {"name", "x"}, {{0, "", "Mixed\r\nCase"}}, ""},
    {"EmptyInput", "", {"a", "x"}, {{1, "", ""}}, ""},
    {"EmptyTagText", "<>x", {"", "a"}, {{0, "", ""}}, "x"},
    {"SuccessiveElements", "<a>1</a> <b k=\"2\">2</b>", {"a", "b", "end"},
     {{0, "", "1"}, {1, "k=\"2\"", "2"}, {2, "", ""}}, ""},
};

// Runs the case's calls through Read and compares each result.
void CheckCalls(const TagCase& c, const std::function<int32_t(const TStrArray&, String&, String&)>& Read) {
  const TStrArray list = ToList(c.tags);
  for (size_t i = 0; i < c.results.size(); ++i) {
    // Both outputs start as "old", so an expected "" proves the reader clears them rather than
    // leaving them untouched.
    String attrs = u"old", enclosed = u"old";
    EXPECT_EQ(Read(list, attrs, enclosed), c.results[i].index) << "call " << i;
    EXPECT_EQ(StringToUtf8(attrs), c.results[i].attributes) << "call " << i;
    EXPECT_EQ(StringToUtf8(enclosed), c.results[i].enclosed) << "call " << i;
  }
}

}  // namespace

class ReadNextTag : public ::testing::TestWithParam<TagCase> {};

TEST_P(ReadNextTag, InStream) {
  const TagCase& c = GetParam();
  TStringStream s(c.input);
  CheckCalls(c, [&](const TStrArray& list, String& attrs, String& enclosed) {
    return ReadNextTagInStream(s, list, attrs, enclosed);
  });
  // The rest checks how far the reader consumed the stream, for example that "</a>" stops at its
  // ">" and nothing after it is read.
  EXPECT_EQ(StringToUtf8(StreamAsString(s)), c.rest);
}

TEST_P(ReadNextTag, InTextFile) {
  const TagCase& c = GetParam();
  // The temporary file holds the case input as its bytes and must outlive f, which is why it is
  // declared first.
  const kyntest::TempFile file(c.input, "xmltags");
  const std::string& path = file.Path();
  TTextFile f;
  // Reset opens the file for reading; without it the reader raises EInOutError, as the test below
  // shows.
  f.Reset(Utf8ToString(path));
  CheckCalls(c, [&](const TStrArray& list, String& attrs, String& enclosed) {
    return ReadNextTagInTextFile(f, list, attrs, enclosed);
  });
  // The rest is collected character by character until end of file, mirroring StreamAsString for
  // the stream variant.
  std::string rest;
  while (!f.Eof()) rest += static_cast<char>(f.ReadChar());
  EXPECT_EQ(rest, c.rest);
  f.Close();
}

// The name generator takes the case's name, so a failure reads as
// ReadNextTag/InStream/CommentSkipped rather than as bytes.
INSTANTIATE_TEST_SUITE_P(Cases, ReadNextTag, ::testing::ValuesIn(kTagCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(ReadNextTagErrors, EmptyTagListIsRejectedBeforeReading) {
  TStringStream s(std::string("<a>x</a>"));
  String attrs, enclosed;
  EXPECT_THROW(ReadNextTagInStream(s, {}, attrs, enclosed), EKYNError);
  // Position 0 after the throw shows the empty list is checked before any character is read.
  EXPECT_EQ(s.Position(), 0);
  // The call is repeated only to inspect the message; if it did not throw, EXPECT_THROW above has
  // already failed.
  try {
    ReadNextTagInStream(s, {}, attrs, enclosed);
  } catch (const EKYNError& e) {
    EXPECT_NE(e.Message().find(u"tag list is empty"), String::npos);
  }
}

TEST(ReadNextTagErrors, TextFileNotOpenForReadingRaisesTheFileError) {
  TTextFile f;
  String attrs, enclosed;
  EXPECT_THROW(ReadNextTagInTextFile(f, {u"a"}, attrs, enclosed), EInOutError);
}

TEST(ReadNextTagLarge, TenMegabyteElementWithMuchMarkup) {
  std::string body;
  // Each repetition adds the 14-character unit "<i>x</i><data>" until the body reaches at least 10
  // MiB (10485760 bytes).
  body.reserve(10u << 20);
  while (body.size() < (10u << 20)) body += "<i>x</i><data>";
  // The outer end tag is upper case, so it is found only because end tags are matched without
  // regard to case.
  const std::string doc = "<data k=\"1\">" + body + "</DATA>tail";
  TStringStream s(doc);
  String attrs, enclosed;
  // The nested "<data>" elements open but never close before the outer end tag.
  EXPECT_EQ(ReadNextTagInStream(s, {u"data", u"x"}, attrs, enclosed), 0);
  EXPECT_EQ(attrs, u"k=\"1\"");
  // The body is ASCII, so its byte count equals the number of UTF-16 units in the enclosed text.
  EXPECT_EQ(enclosed.size(), body.size());
  EXPECT_EQ(StringToUtf8(StreamAsString(s)), "tail");
}

// ------------------------------------------------------- the element reader

TEST(ReadXMLTag, ReadsXmlSyntaxTagByTag) {
  // The prefix holds a reference and a lone byte 0x80, followed by a declaration and a comment
  // whose quoted ">" characters must not end them early; single-quoted values may hold ">", and
  // blanks and line ends may surround "=" and come before ">".
  const std::string doc =
      "pre &amp; \x80<?xml version=\"1.0\" x='>'?><!-- c > \"q\" --><A  Key = 'a>b'\n\tval=\"&#x41;&lt;\"\t/>"
      "text &#128512;</a\n><entry k=v/><y a b=1><z a=\"1\" a='2'>";
  struct Want {
    const char16_t* name;
    bool end, selfClosing, valid;
    std::vector<std::pair<String, String>> attrs;
    String text;
  };
  // Text is the character data before each tag with references resolved; the byte 0x80 is expected
  // as U+20AC. Names come back lower-cased ("A" gives "a"), and an attribute without a value marks
  // the whole list invalid and leaves it empty.
  const Want wants[] = {
      {u"a", false, true, true, {{u"Key", u"a>b"}, {u"val", u"A<"}}, u"pre & \u20ac"},
      {u"a", true, false, true, {}, u"text \U0001F600"},
      {u"entry", false, true, true, {{u"k", u"v"}}, u""},
      {u"y", false, false, false, {}, u""},  // "a" has no value
      {u"z", false, false, true, {{u"a", u"1"}, {u"a", u"2"}}, u""},
  };
  // The appended tag has an unterminated quote, so after the five wanted tags the next read must
  // fail.
  TStringStream s(doc + "<x a=\"open/>rest");
  TXMLTag tag;
  for (const Want& w : wants) {
    ASSERT_TRUE(ReadXMLTag(s, tag)) << StringToUtf8(w.name);
    EXPECT_EQ(tag.Name, w.name);
    EXPECT_EQ(tag.EndTag, w.end) << StringToUtf8(w.name);
    EXPECT_EQ(tag.SelfClosing, w.selfClosing) << StringToUtf8(w.name);
    EXPECT_EQ(tag.AttributesValid, w.valid) << StringToUtf8(w.name);
    EXPECT_EQ(tag.Attributes, w.attrs) << StringToUtf8(w.name);
    EXPECT_EQ(tag.Text, w.text) << StringToUtf8(w.name);
  }
  // The lookup ignores case, returns a pointer to the first of several equal names and nullptr for
  // a name that is absent.
  ASSERT_NE(tag.Attribute(u"A"), nullptr);
  EXPECT_EQ(*tag.Attribute(u"A"), u"1");  // the first of equal names
  EXPECT_EQ(tag.Attribute(u"b"), nullptr);
  // An unterminated quote runs to the end: no tag.
  EXPECT_FALSE(ReadXMLTag(s, tag));
  // Reading again after the failure still gives false.
  EXPECT_FALSE(ReadXMLTag(s, tag));
}
