// The scrambler: tables, round trip, seeds and module start-up.
#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>
#include <vector>

#include "kyn/platform/random.h"
#include "kyn/platform/startup.h"
#include "kyn/stringl/strings.h"

using namespace kyn;

namespace {

String AllBytes() {
  String s;
  for (unsigned c = 0; c < 256; ++c) s += static_cast<char16_t>(c);
  return s;
}

// Restores the start-up tables after a test that changes the seed.
class ScrambleTest : public ::testing::Test {
 protected:
  void TearDown() override { InitScramble(5807); }
};

}  // namespace

TEST_F(ScrambleTest, ForwardTableIsAPermutationOfOneTo255) {
  InitScramble(5807);
  const String all = AllBytes();
  const String sc = Scramble(all);
  ASSERT_EQ(sc.size(), 256u);
  EXPECT_EQ(sc[0], 0);
  const std::set<char16_t> codes(sc.begin() + 1, sc.end());
  EXPECT_EQ(codes.size(), 255u);
  EXPECT_EQ(*codes.begin(), 1);
  EXPECT_EQ(*codes.rbegin(), 255);
  EXPECT_EQ(DeScramble(sc), all);
  EXPECT_EQ(Scramble(DeScramble(all)), all);
  EXPECT_NE(sc, all);
}

TEST_F(ScrambleTest, SameSeedSameTablesOtherSeedOtherTables) {
  const String all = AllBytes();
  InitScramble(42);
  const String a = Scramble(all);
  InitScramble(43);
  const String b = Scramble(all);
  InitScramble(42);
  EXPECT_EQ(Scramble(all), a);
  EXPECT_NE(a, b);
  // Text scrambled under another seed does not come back.
  InitScramble(43);
  EXPECT_NE(DeScramble(a), all);
}

TEST_F(ScrambleTest, ReseedsTheSharedGenerator) {
  InitScramble(7);
  const int32_t after7 = RandomInt(1000000);
  RandSeed(0);
  InitScramble(7);
  EXPECT_EQ(RandomInt(1000000), after7);
}

TEST_F(ScrambleTest, StartUpTablesUseSeed5807) {
  // The tables in place before any test touched them are those of 5807.
  const String all = AllBytes();
  const String atStart = Scramble(all);
  InitScramble(5807);
  EXPECT_EQ(Scramble(all), atStart);
  // They were built by the module's registered start-up, which ran at load.
  const std::vector<std::string> started = StartedModules();
  EXPECT_NE(std::find(started.begin(), started.end(), "strings"), started.end());
}

TEST_F(ScrambleTest, EmptyAndCharactersAbove255) {
  EXPECT_EQ(Scramble(u""), u"");
  EXPECT_EQ(DeScramble(u""), u"");
  const String s = Utf8ToString("Grüße \u4E2D\U0001F600 ok");
  const String sc = Scramble(s);
  EXPECT_EQ(sc.size(), s.size());
  for (size_t i = 0; i < s.size(); ++i)
    if (s[i] > 255) {
      EXPECT_EQ(sc[i], s[i]);
    }
  EXPECT_EQ(DeScramble(sc), s);
}
