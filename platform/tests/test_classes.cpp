// Components, ownership, assignment errors, string list, variant, random
// generator and module start-up.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "kyn/platform.h"

using namespace kyn;

namespace {
// Counts TCounted destructions; the test that reads it resets it first.
int g_destroyed = 0;

// A component whose destructor bumps g_destroyed, so deletions made through an owner can be
// counted.
class TCounted : public TComponent {
 public:
  using TComponent::TComponent;
  ~TCounted() override { ++g_destroyed; }
  String ClassName() const override { return u"TCounted"; }
};
}  // namespace

TEST(Component, OwnerDeletesWhatItOwns) {
  g_destroyed = 0;
  auto* owner = new TCounted(nullptr);
  auto* a = new TCounted(owner);
  new TCounted(a);  // owned by a, so deleted through a
  auto* b = new TCounted(owner);
  EXPECT_EQ(owner->ComponentCount(), 2);
  EXPECT_EQ(b->Owner(), owner);
  delete b;  // removes itself from its owner
  EXPECT_EQ(owner->ComponentCount(), 1);
  EXPECT_EQ(owner->Components(0), a);
  // Indexes outside 0 to ComponentCount() - 1 throw at both ends.
  EXPECT_THROW(owner->Components(1), EListError);
  EXPECT_THROW(owner->Components(-1), EListError);
  // Only b has been destroyed so far.
  EXPECT_EQ(g_destroyed, 1);
  delete owner;
  // Deleting owner also destroyed a and, through a, a's child: 1 + 3 = 4.
  EXPECT_EQ(g_destroyed, 4);
}

// The message names the source's class first, then the target's.
TEST(Component, DefaultAssignRaisesAnErrorNamingBothClasses) {
  TCounted a(nullptr);
  TStringList l;
  try {
    l.Assign(&a);
    FAIL() << "no exception";
  } catch (const EConvertError& e) {
    EXPECT_EQ(e.Message(), u"Cannot assign a TCounted to a TStringList");
  }
  // Not in the library's own error family.
  EXPECT_THROW(a.Assign(&l), EConvertError);
}

TEST(StringList, AddIndexAndBounds) {
  TStringList l;
  EXPECT_EQ(l.Add(u"a"), 0);
  EXPECT_EQ(l.Add(u"b"), 1);
  l.Insert(1, u"x");
  EXPECT_EQ(l.IndexOf(u"b"), 2);
  // Text ends every line, the last one included, with CR LF.
  EXPECT_EQ(l.Text(), u"a\r\nx\r\nb\r\n");
  // Index 3 equals Count, one past the last item.
  EXPECT_THROW(l[3], EListError);
  EXPECT_THROW(l.Insert(5, u"y"), EListError);
  TStringList copy;
  copy.Assign(&l);
  EXPECT_EQ(copy.Count(), 3);
}

// Each case fixes the kind, text and number of one variant; Currency 3.5 shows trailing zeros
// dropped, the date 36526.5 shows a half day as 12:00:00, and the padded string keeps its blanks
// as text but parses to 25.
TEST(Variant, KindsAndConversions) {
  struct Case {
    Variant v;
    TVarType type;
    String text;
    double number;
  } cases[] = {
      {Variant(int32_t(-42)), TVarType::Integer, u"-42", -42},
      {Variant(uint8_t(200)), TVarType::Byte, u"200", 200},
      {Variant(0.1), TVarType::Double, u"0.1", 0.1},
      {Variant(1.5f), TVarType::Single, u"1.5", 1.5},
      {Variant(true), TVarType::Boolean, u"True", 1},
      {Variant::Currency(-12.3456), TVarType::Currency, u"-12.3456", -12.3456},
      {Variant::Currency(3.5), TVarType::Currency, u"3.5", 3.5},
      {Variant::Date(36526.5), TVarType::Date, u"2000-01-01 12:00:00", 36526.5},
      {Variant(String(u" 2.5e1 ")), TVarType::String, u" 2.5e1 ", 25},
      {Variant(), TVarType::Empty, u"", 0},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(c.v.VarType(), c.type);
    EXPECT_EQ(c.v.ToString(), c.text);
    EXPECT_DOUBLE_EQ(c.v.ToDouble(), c.number);
  }
  // A lone point passes the sign-then-digit-or-point check but fails the full parse; 12abc fails
  // because the parse stops before the end.
  for (const char16_t* text : {u"12abc", u"+-5", u"inf", u"-nan", u"", u"  ", u"."})
    EXPECT_THROW(Variant(String(text)).ToDouble(), EVariantError) << StringToUtf8(text);
  // A point may follow the sign directly.
  EXPECT_DOUBLE_EQ(Variant(String(u"-.5")).ToDouble(), -0.5);
  EXPECT_THROW(Variant::Null().ToString(), EVariantError);
  EXPECT_TRUE(Variant(int32_t(1)) == Variant(int32_t(1)));
  // Same value of a different kind is never equal.
  EXPECT_FALSE(Variant(int32_t(1)) == Variant(int64_t(1)));
}

TEST(Variant, RoundsHalvesToEvenAndRefusesWhatDoesNotFit) {
  const std::pair<double, int64_t> rounded[] = {
      {2.5, 2}, {3.5, 4}, {0.5, 0}, {-2.5, -2}, {-0.4, 0}, {-0x1p63, INT64_MIN}};
  // Halves round to even in both directions; -0x1p63 is exactly INT64_MIN and fits.
  for (const auto& [d, n] : rounded) EXPECT_EQ(Variant(d).ToInt64(), n) << d;
  EXPECT_EQ(Variant(String(u"7.5")).ToInt64(), 8);
  EXPECT_EQ(Variant::Currency(-12.3456).CurrencyUnits(), -123456);
  // 0x1p63 is one past INT64_MAX, and ±9.25e18 lie beyond ±2^63, about 9.223e18.
  for (double d : {0x1p63, 9.25e18, -9.25e18, 1e300, std::nan("")})
    EXPECT_THROW(Variant(d).ToInt64(), EVariantError) << d;
  // -1e16 times 10000 is -1e20, beyond the 64-bit unit range.
  for (double d : {1e300, -1e16, std::nan("")}) EXPECT_THROW(Variant::Currency(d), EVariantError) << d;
}

TEST(Random, SameSeedSameSequenceAndRanges) {
  // Reseeding with the same value must replay the same 50 draws.
  RandSeed(12345);
  std::vector<int> first;
  for (int i = 0; i < 50; ++i) first.push_back(RandomInt(10));
  RandSeed(12345);
  for (int i = 0; i < 50; ++i) EXPECT_EQ(RandomInt(10), first[static_cast<size_t>(i)]);
  std::set<int> seen(first.begin(), first.end());
  EXPECT_EQ(seen.size(), 10u);  // 50 draws cover all of 0..9
  EXPECT_EQ(*seen.begin(), 0);
  EXPECT_EQ(*seen.rbegin(), 9);
  // A limit of zero or below yields 0.
  EXPECT_EQ(RandomInt(0), 0);
  EXPECT_EQ(RandomInt(-7), 0);
  double lo = 1, hi = 0;
  // 1000 draws must stay within [0, 1) yet come within 0.05 of both ends.
  for (int i = 0; i < 1000; ++i) {
    const double r = RandomFloat();
    lo = std::min(lo, r);
    hi = std::max(hi, r);
  }
  EXPECT_GE(lo, 0.0);
  EXPECT_LT(hi, 1.0);
  EXPECT_LT(lo, 0.05);
  EXPECT_GT(hi, 0.95);
}

TEST(Startup, RunsOnceAndASecondStartHasNoEffect) {
  // Start-up already ran before the test body.
  EXPECT_TRUE(ModulesStarted());
  // Seeding before the repeated start means any reseed by it would show as a changed RandSeed().
  RandSeed(777);
  EXPECT_FALSE(StartupModules());
  EXPECT_EQ(RandSeed(), 777u);  // a second start-up did not reseed
}

// Module registry: steps append to a log so the test sees their order.
std::vector<std::string> g_log;
// Lets StartNested, a plain function, reach the fixture's registry.
TModuleRegistry* g_registry = nullptr;
void StartA() { g_log.push_back("+a"); }
void StopA() { g_log.push_back("-a"); }
void StartB() { g_log.push_back("+b"); }
void StopB() { g_log.push_back("-b"); }
void StartC() { g_log.push_back("+c"); }
void StopC() { g_log.push_back("-c"); }
// A step that starts again and registers one more module while starting.
void StartNested() {
  // Startup called from inside a start step returns false, so the log records +nested; the module
  // registered here is started during this same start-up, before the FileSystem module b as the
  // test below expects.
  g_log.push_back(g_registry->Startup() ? "restarted" : "+nested");
  g_registry->Register(TModuleRank::Cpu, "late", StartC, StopC);
}

class ModuleRegistry : public ::testing::Test {
 protected:
  // Each test gets a fresh registry and an empty log, and g_registry is pointed at the new
  // registry.
  void SetUp() override {
    g_log.clear();
    g_registry = &reg;
  }
  TModuleRegistry reg;
};

// Null start and stop steps are allowed: b2 counts as started but logs nothing.
TEST_F(ModuleRegistry, StartsInRankOrderAndStopsInReverse) {
  reg.Register(TModuleRank::Strings, "b", StartB, StopB);
  reg.Register(TModuleRank::Constants, "a", StartA, StopA);
  reg.Register(TModuleRank::Strings, "b2", nullptr, nullptr);  // equal rank: after "b"
  reg.Register(TModuleRank::FileSystem, "c", StartC, StopC);
  EXPECT_FALSE(reg.Started());
  EXPECT_TRUE(g_log.empty());  // registering does not start
  // Startup returns true only for the first start.
  EXPECT_TRUE(reg.Startup());
  EXPECT_TRUE(reg.Started());
  EXPECT_EQ(reg.StartedModules(), (std::vector<std::string>{"a", "b", "b2", "c"}));
  EXPECT_FALSE(reg.Startup());
  // The second Shutdown does nothing: the log shows each stop once, in reverse start order.
  reg.Shutdown();
  reg.Shutdown();
  EXPECT_EQ(g_log, (std::vector<std::string>{"+a", "+b", "+c", "-c", "-b", "-a"}));
  // Started stays true after shut-down.
  EXPECT_TRUE(reg.Started());
  EXPECT_FALSE(reg.Startup());  // no start-up after shut-down
}

TEST_F(ModuleRegistry, LateRegistrationStartsAtOnceAndStopsFirst) {
  reg.Register(TModuleRank::Streams, "b", StartB, StopB);
  reg.Startup();
  reg.Register(TModuleRank::Base, "a", StartA, StopA);  // a library loaded later
  // Registered after start-up, a starts at once, after b, whatever its rank.
  EXPECT_EQ(g_log, (std::vector<std::string>{"+b", "+a"}));
  reg.Shutdown();
  // Stops run in reverse order of actual starting, so the late a stops before b.
  EXPECT_EQ(g_log, (std::vector<std::string>{"+b", "+a", "-a", "-b"}));
  reg.Register(TModuleRank::Cpu, "c", StartC, StopC);  // after shut-down: never starts
  // Registering after shut-down runs nothing.
  EXPECT_EQ(g_log.size(), 4u);
}

TEST_F(ModuleRegistry, StepsMayStartAgainOrRegisterWhileStarting) {
  reg.Register(TModuleRank::Base, "nested", StartNested, nullptr);
  reg.Register(TModuleRank::FileSystem, "b", StartB, nullptr);
  EXPECT_TRUE(reg.Startup());
  EXPECT_EQ(g_log, (std::vector<std::string>{"+nested", "+c", "+b"}));
  // late sits between nested and b in the started list, in the order the modules actually started.
  EXPECT_EQ(reg.StartedModules(), (std::vector<std::string>{"nested", "late", "b"}));
}

TEST(Startup, PlatformAloneRegistersNoModule) {
  // This program links the platform only: start-up ran with nothing to start.
  EXPECT_TRUE(ModulesStarted());
  // No module was registered, so the started list is empty even though start-up ran.
  EXPECT_TRUE(StartedModules().empty());
}
