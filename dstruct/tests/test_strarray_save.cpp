// Saving a string array as an XML file: a save that fails leaves the old
// file as it was.
#include <gtest/gtest.h>

#include "kyn/dstruct/strarray.h"
#include "kyntest/failing_save.h"

using namespace kyn;

TEST(StringArraySave, FailedSaveKeepsTheOldFile) {
  TStringArray a(nullptr);
  a.Resize(3, 40);
  for (int32_t r = 1; r <= 40; ++r)
    for (int32_t c = 1; c <= 3; ++c) a.SetString(c, r, u"cell text of some length");
  kyntest::ExpectFailedSavesRaise([&](const std::string& path) { a.SaveAsXMLFile(Utf8ToString(path), u"data"); });
}
