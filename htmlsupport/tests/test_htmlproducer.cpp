// The HTML template producer: tag syntax, callback, streams and files.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "kyn/htmlsupport.h"
#include "kyn/streams.h"
#include "kyntest/tempdir.h"

using namespace kyn;

namespace {

// One call of the tag callback: name, parameters and the replacement text it arrived with, kept as
// UTF-8 so that gtest can compare whole vectors.
struct SeenTag {
  std::string name, params, text;
  bool operator==(const SeenTag&) const = default;
};

// Lets gtest print SeenTag values in failure messages.
std::ostream& operator<<(std::ostream& os, const SeenTag& t) {
  return os << "{" << t.name << "|" << t.params << "|" << t.text << "}";
}

// A producer whose callback records each tag and replaces it by "[name]"
// (or leaves it alone when Replace is false).
struct Recorder {
  THtmlProducer producer{nullptr};
  std::vector<SeenTag> seen;
  explicit Recorder(bool Replace) {
    // The callback also checks that the producer passes itself as Sender; Repl arrives holding the
    // tag's full text, which stays in the output when Replace is false.
    producer.SetOnHTMLTag([this, Replace](TObject* Sender, const String& Name, const String& Params, String& Repl) {
      EXPECT_EQ(Sender, &producer);
      seen.push_back({StringToUtf8(Name), StringToUtf8(Params), StringToUtf8(Repl)});
      if (Replace) Repl = u"[" + Name + u"]";
    });
  }
};

}  // namespace

struct ConvertCase {
  const char* tmpl;
  const char* result;  // with the "[name]" callback
  std::vector<SeenTag> tags;
};

TEST(HtmlProducer, ConvertFindsTagsNamesAndParameters) {
  // Names come lowercased, parameters trimmed; a tag runs from "<#" to the first ">", so "<#a
  // <#b>" is one tag with parameters "<#b"; a tab does not split name from parameters; a tag cut
  // off by the end loses its last character, "<#abc" giving "ab".
  const ConvertCase cases[] = {
      {"", "", {}},
      {"no tags <b>here</b>", "no tags <b>here</b>", {}},
      {"a<b", "a<b", {}},
      {"a<", "a<", {}},
      {"a<#", "a[]", {{"", "", "<#"}}},
      {"x<#name>y", "x[name]y", {{"name", "", "<#name>"}}},
      {"<#Name  a b >", "[name]", {{"name", "a b", "<#Name  a b >"}}},
      {"<p><#Date  format=long ></p>", "<p>[date]</p>", {{"date", "format=long", "<#Date  format=long >"}}},
      {"<#abc", "[ab]", {{"ab", "", "<#abc"}}},
      {"<#ab ", "[ab]", {{"ab", "", "<#ab "}}},
      {"<# x>", "[]", {{"", "x", "<# x>"}}},
      {"<#a <#b>c", "[a]c", {{"a", "<#b", "<#a <#b>"}}},
      {"<#a><#B>", "[a][b]", {{"a", "", "<#a>"}, {"b", "", "<#B>"}}},
      {"1 <#x\tq> 2", "1 [x\tq] 2", {{"x\tq", "", "<#x\tq>"}}},
  };
  for (const auto& c : cases) {
    Recorder r(true);
    r.producer.SetTemplate(Utf8ToString(c.tmpl));
    EXPECT_EQ(StringToUtf8(r.producer.Convert()), c.result) << c.tmpl;
    // ConvertedHTML holds what Convert returned, and the template itself is left unchanged.
    EXPECT_EQ(StringToUtf8(r.producer.ConvertedHTML()), c.result) << c.tmpl;
    EXPECT_EQ(r.seen, c.tags) << c.tmpl;
    EXPECT_EQ(StringToUtf8(r.producer.Template()), c.tmpl);
  }
}

TEST(HtmlProducer, WithoutCallbackOrUnchangedReplacementTagsStay) {
  THtmlProducer p(nullptr);
  p.SetTemplate(u"x<#name>y<#open");
  // Without a callback every tag, an unclosed one too, is copied as it is.
  EXPECT_EQ(p.Convert(), u"x<#name>y<#open");
  Recorder r(false);
  r.producer.SetTemplate(u"x<#name>y");
  EXPECT_EQ(r.producer.Convert(), u"x<#name>y");
}

TEST(HtmlProducer, ReplacementIsNotScannedAgainAndConvertRepeats) {
  THtmlProducer p(nullptr);
  p.SetTemplate(u"<#t>!");
  int calls = 0;
  p.SetOnHTMLTag([&](TObject*, const String&, const String&, String& Repl) {
    ++calls;
    // The replacement is itself a tag, but scanning resumes after the replaced tag, so the
    // callback runs once.
    Repl = u"<#t>";
  });
  EXPECT_EQ(p.Convert(), u"<#t>!");
  EXPECT_EQ(calls, 1);
  // A second Convert of the same template uses the new callback.
  p.SetOnHTMLTag([](TObject*, const String&, const String&, String& Repl) { Repl = u"Z"; });
  EXPECT_EQ(p.Convert(), u"Z!");
}

TEST(HtmlProducer, CallbackExceptionKeepsThePartialResult) {
  THtmlProducer p(nullptr);
  p.SetTemplate(u"A<#ok>B<#bad>C");
  p.SetOnHTMLTag([](TObject*, const String& Name, const String&, String& Repl) {
    if (Name == u"bad") throw EKYNError("no data");
    Repl = u"1";
  });
  EXPECT_THROW(p.Convert(), EKYNError);
  // The text before the failing tag stays in ConvertedHTML.
  EXPECT_EQ(p.ConvertedHTML(), u"A1B");
}

TEST(HtmlProducer, CallbackThatChangesTheTemplateOrConvertsAgain) {
  // The new template is shorter than the old: the run must not read past it.
  THtmlProducer p(nullptr);
  const String digits(40, u'7');
  p.SetTemplate(u"<#a>" + digits);
  p.SetOnHTMLTag([&](TObject* Sender, const String&, const String&, String& Repl) {
    // The run continues over the template it started with, so the 40 digits still appear; only the
    // next Convert sees "xy".
    static_cast<THtmlProducer*>(Sender)->SetTemplate(u"xy");
    Repl = u"R";
  });
  EXPECT_EQ(p.Convert(), u"R" + digits);
  EXPECT_EQ(p.Template(), u"xy");
  EXPECT_EQ(p.Convert(), u"xy");

  // A nested Convert does not disturb the outer run.
  THtmlProducer q(nullptr);
  q.SetTemplate(u"a<#in>b<#x>c");
  q.SetOnHTMLTag([&](TObject*, const String& Name, const String&, String& Repl) {
    if (Name != u"in") return;
    q.SetTemplate(u"<#x>");
    // The inner Convert meets "<#x>", for which the callback leaves Repl unchanged, so it yields
    // "<#x>"; the outer run then finishes over its own template and its result replaces the inner
    // one in ConvertedHTML.
    Repl = u"[" + q.Convert() + u"]";
  });
  EXPECT_EQ(q.Convert(), u"a[<#x>]b<#x>c");
  EXPECT_EQ(q.ConvertedHTML(), u"a[<#x>]b<#x>c");
}

TEST(HtmlProducer, ConvertedHTMLAsStreamIsOwnedAndReplaced) {
  TComponent owner(nullptr);
  auto* p = new THtmlProducer(&owner);  // the owner deletes it
  p->SetTemplate(u"\u00E4\u20AC<#x>");
  p->Convert();
  TStream* s1 = p->ConvertedHTMLAsStream();
  ASSERT_NE(s1, nullptr);
  // The stream is handed back positioned at its start.
  EXPECT_EQ(s1->Position(), 0);
  EXPECT_EQ(StringToUtf8(StreamAsString(*s1)), "\xC3\xA4\xC2\x80<#x>");  // bytes E4 80 as Latin-1
  TStream* s2 = p->ConvertedHTMLAsStream(TTextEncoding::Utf8);
  EXPECT_EQ(s2->Size(), 9);  // two bytes for the a-umlaut, three for the euro sign, then <#x>
  char head[5] = {};
  s2->ReadBuffer(head, 5);
  EXPECT_EQ(std::string(head, 5), "\xC3\xA4\xE2\x82\xAC");
}

TEST(HtmlProducer, TemplateFromStreamStartsAtZero) {
  TStringStream s(std::string("<#a>\xE4\r\n"));
  // The position is 3, yet the template is read from the first byte; the byte E4 becomes U+00E4
  // and "\r\n" is kept.
  s.SetPosition(3);
  THtmlProducer p(nullptr);
  p.ReadTemplateFromStream(s);
  EXPECT_EQ(p.Template(), u"<#a>\u00E4\r\n");
}

TEST(HtmlProducer, TemplateFilesAndResultFiles) {
  const kyntest::TempDir dir("html");
  const std::string in = dir.Put("in.html", "<p><#a></p>\nline2\r\nlast"), out = dir.File("out.html");
  THtmlProducer p(nullptr);
  p.ReadTemplateFromFile(Utf8ToString(in));
  // Reading turns a lone "\n" into "\r\n" and ends the last line with "\r\n" as well.
  EXPECT_EQ(p.Template(), u"<p><#a></p>\r\nline2\r\nlast\r\n");
  p.SetOnHTMLTag([](TObject*, const String&, const String&, String& Repl) { Repl = u"\u00FC"; });
  p.Convert();
  p.WriteConvertedHTMLToFile(Utf8ToString(out));
  // Without an encoding each character is written as one byte, U+00FC as FC.
  EXPECT_EQ(kyntest::ReadFile(out), "<p>\xFC</p>\r\nline2\r\nlast\r\n");
  p.WriteConvertedHTMLToFile(Utf8ToString(out), TTextEncoding::Utf8);
  EXPECT_EQ(kyntest::ReadFile(out), "<p>\xC3\xBC</p>\r\nline2\r\nlast\r\n");

  // A missing file raises the platform's error and keeps the template.
  const String before = p.Template();
  std::remove(in.c_str());
  // The EKYNError handler comes first, so a library error counts as a failure before the general
  // Exception handler can accept it.
  try {
    p.ReadTemplateFromFile(Utf8ToString(in));
    ADD_FAILURE() << "no exception";
  } catch (const EKYNError&) {
    ADD_FAILURE() << "library error instead of the platform's";
  } catch (const Exception&) {
  }
  EXPECT_EQ(p.Template(), before);
}

TEST(HtmlProducer, EmptyFileGivesEmptyTemplate) {
  const kyntest::TempFile in("", "html");
  THtmlProducer p(nullptr);
  p.SetTemplate(u"old");
  p.ReadTemplateFromFile(Utf8ToString(in.Path()));
  // An empty file gives an empty template, not a lone "\r\n".
  EXPECT_TRUE(p.Template().empty());
}
