// Writing the converted HTML to a file: a write that fails leaves the old
// file as it was.
#include <gtest/gtest.h>

#include "kyn/htmlsupport/htmlproducer.h"
#include "kyntest/failing_save.h"

using namespace kyn;

TEST(HtmlProducerSave, FailedWriteKeepsTheOldFile) {
  THtmlProducer p(nullptr);
  String page;
  for (int i = 0; i < 200; ++i) page += u"<p><#row></p>\r\n";
  p.SetTemplate(page);
  p.SetOnHTMLTag([](TObject*, const String&, const String&, String& Repl) { Repl = u"a row of the table"; });
  p.Convert();
  kyntest::ExpectFailedSavesRaise([&](const std::string& path) {
    p.WriteConvertedHTMLToFile(Utf8ToString(path), TTextEncoding::Utf8);
  });
}
