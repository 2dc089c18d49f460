// Writing the listing of a regular expression: a write that fails leaves the
// old file as it was.
#include <gtest/gtest.h>

#include "kyn/stringl/regexp.h"
#include "kyntest/failing_save.h"

using namespace kyn;

TEST(RegExpListingSave, FailedWriteKeepsTheOldFile) {
  TGrep g(nullptr);
  // Sets list their members: a few wide ones make a listing of several KB.
  g.SetRegExp(u"[ -~][ -~][ -~][ -~][ -~][ -~][ -~][ -~][ -~][ -~][ -~][ -~]");
  kyntest::ExpectFailedSavesRaise([&](const std::string& path) { g.PrintRegExp(Utf8ToString(path)); });
}
