// Shared types: XML names, rectangle views, the error family and the progress
// globals after start-up.
#include <gtest/gtest.h>

#include <string>
#include <type_traits>
#include <vector>

#include "kyn/kynbase.h"
#include "kyn/platform/startup.h"

namespace {

// Lookup by name is case-sensitive: the table holds the lower-case "bool", so "Bool" finds nothing
// and gives -1.
TEST(XmlNames, BoolIsWrittenInLowerCase) {
  EXPECT_EQ(kyn::xmlVarKind[kyn::Bool], u"bool");
  EXPECT_EQ(kyn::XmlNameIndex(kyn::xmlVarKind, u"bool"), kyn::Bool);
  EXPECT_EQ(kyn::XmlNameIndex(kyn::xmlVarKind, u"Bool"), -1);
}

TEST(XmlNames, TlsimpleKeepsItsLowerCaseS) {
  EXPECT_EQ(kyn::xmlTxtLblMode[kyn::tlsimple], u"tlsimple");
  EXPECT_EQ(kyn::XmlNameIndex(kyn::xmlTxtLblMode, u"tlsimple"), kyn::tlsimple);
  EXPECT_EQ(kyn::XmlNameIndex(kyn::xmlTxtLblMode, u"tlSimple"), -1);
}

// A table sized as the last enumerator plus one can be indexed by every value of its enumeration
// without going out of range.
TEST(XmlNames, TablesHaveOneEntryPerValue) {
  EXPECT_EQ(kyn::xmlMouseActMode.size(), static_cast<size_t>(kyn::maZoomPanColors) + 1);
  EXPECT_EQ(kyn::xmlMouseActMode[kyn::maZoomPanColors], u"maZoomPanColors");
  EXPECT_EQ(kyn::xmlFrameStyle.size(), static_cast<size_t>(kyn::fsEngraved) + 1);
  EXPECT_EQ(kyn::xmlFontStyle[kyn::fsStrikeOut], u"fsStrikeOut");
}

// The corner views reinterpret the field pairs, so a write through one shows in Left or Bottom,
// and the untouched fields keep their values.
TEST(RectDouble, CornerViewsShareTheFields) {
  kyn::TRectDouble r{1, 2, 3, 4};
  r.TopLeft().X = 10;
  r.BottomRight().Y = 40;
  EXPECT_EQ(r.Left, 10);
  EXPECT_EQ(r.Bottom, 40);
  EXPECT_EQ(r.TopLeft().Y, 2);
  EXPECT_EQ(r.BottomRight().X, 3);
}

// One catch of the EKYNError base takes the module's error, with its message unchanged.
TEST(ErrorFamily, ModuleErrorsAreCaughtAsLibraryErrors) {
  bool caught = false;
  try {
    throw kyn::EKYNColArrayError(u"bad colour array");
  } catch (const kyn::EKYNError& e) {
    caught = true;
    EXPECT_EQ(e.Message(), u"bad colour array");
  }
  EXPECT_TRUE(caught);
}

// Platform failures (I/O) stay outside the library's error family.
static_assert(!std::is_base_of_v<kyn::EKYNError, kyn::EStreamError>);
static_assert(!std::is_base_of_v<kyn::EKYNError, kyn::EInOutError>);

TEST(ErrorFamily, ComponentMessageForm) {
  kyn::TComponent c(nullptr);
  c.SetName(u"Grid1");
  EXPECT_EQ(kyn::ComponentMessage(c, u"not enough memory on heap"),
            u"Component \"Grid1\": not enough memory on heap");
}

// Start-up resets only ProcStat; the other three globals are checked at their static initial
// values.
TEST(ProgressGlobals, ClearedAfterStartup) {
  kyn::EnsureModulesStarted();
  EXPECT_EQ(kyn::ProcStat, 0.0);
  EXPECT_EQ(kyn::LastProcStat, 0.0);
  EXPECT_FALSE(kyn::AbortMathProc);
  EXPECT_EQ(kyn::MathFeedBackProc, nullptr);
  // Both modules of this folder registered and started, constants first.
  const std::vector<std::string> started = kyn::StartedModules();
  // ASSERT stops the test here, so the indexing below never reads past a list shorter than two.
  ASSERT_GE(started.size(), 2u);
  EXPECT_EQ(started[0], "constants");
  EXPECT_EQ(started[1], "base");
}

}  // namespace
