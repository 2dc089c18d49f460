// The colour array: construction, sizing, filling, searching, copying,
// assignment, change notifications and the colour file format.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "kyn/kyncolors/colorarray.h"
#include "kyn/kyncolors/colors.h"
#include "kyn/kynbase/errors.h"
#include "kyntest/failing_save.h"

using namespace kyn;

namespace {

// A colour array with a change counter and a scratch folder.
class ColorArrayTest : public ::testing::Test {
 protected:
  // Every notification in these tests passes through this handler, which checks that the array
  // names itself as sender and counts the call; tests compare the counter after Numbered has reset
  // it.
  void SetUp() override {
    ca.SetName(u"ca");
    ca.SetOnChange([this](TObject* sender) {
      EXPECT_EQ(sender, &ca);
      ++changes;
    });
  }

  // All three helpers work inside the scratch folder tmp, so file tests never touch a fixed path.
  String Path(const std::string& name) const { return Utf8ToString(tmp.File(name)); }
  void WriteFile(const std::string& name, const std::string& bytes) const { tmp.Put(name, bytes); }
  std::string ReadFile(const std::string& name) const { return tmp.Read(name); }
  // Small array 1..n with element i = i (hex 00000i..).
  void Numbered(int32_t n) {
    // SetSize ignores a size equal to the current one; every position is then overwritten, so
    // growing, shrinking and the zeroed new slots of Resize do not matter; the counter is cleared
    // afterwards so only the test's own notifications are counted.
    ca.SetSize(n);
    for (int32_t i = 1; i <= n; ++i) ca.SetColorElem(i, static_cast<TColor>(i));
    changes = 0;
  }

  // Built with no owner, so the fixture owns it; it starts with the 1000 constructor colours until
  // a test resizes it.
  TColorArray ca{nullptr};
  int changes = 0;
  const kyntest::TempDir tmp{"colorarray"};
};

TEST_F(ColorArrayTest, ConstructedWithThousandRainbowColours) {
  TColorArray a(nullptr);
  EXPECT_EQ(a.Size(), 1000);
  // Position 1000 has k = 1000, so idx = trunc(999 * H / 1000) and frac = H - idx; with ten
  // intervals that is idx 9, frac 1, the far end of the last interval.
  EXPECT_EQ(a.GetColorElem(1000), 0x000040u);
  // With ten intervals, position 1 gives idx = trunc(0 * 10 / 1000) = 0 and frac = 10 * 1 / 1000 =
  // 0.01.
  EXPECT_EQ(a.GetColorElem(1), InterpolateColor(ColorArray_Rainbow[0], ColorArray_Rainbow[1], 0.01));
  EXPECT_EQ(a.ClassName(), u"TColorArray");
}

TEST_F(ColorArrayTest, OwnerDestroysTheArray) {
  auto* owner = new TComponent(nullptr);
  auto* a = new TColorArray(owner);
  EXPECT_EQ(owner->ComponentCount(), 1);
  EXPECT_EQ(owner->Components(0), a);
  // Deleting the owner must delete the array as well, so there is no delete a here.
  delete owner;  // deletes a; leak checkers catch the opposite
}

TEST_F(ColorArrayTest, ElementAccessClampsAndIgnores) {
  Numbered(5);
  // Positions below 1 read element 1 and positions above Size() read element Size(); writes to
  // such positions are dropped without notifying.
  EXPECT_EQ(ca.GetColorElem(0), 1u);
  EXPECT_EQ(ca.GetColorElem(-100), 1u);
  EXPECT_EQ(ca.GetColorElem(15), 5u);
  ca.SetColorElem(0, 99);
  ca.SetColorElem(6, 99);
  EXPECT_EQ(changes, 0);
  ca.SetColorElem(5, 99);
  EXPECT_EQ(changes, 1);
  EXPECT_EQ(ca.GetColorElem(5), 99u);
}

TEST_F(ColorArrayTest, SizingKeepsColoursAndNotifiesOnlyOnChange) {
  Numbered(4);
  // Non-positive and equal sizes are ignored by SetSize, so none of these three calls notifies.
  ca.SetSize(0);
  ca.SetSize(-5);
  ca.SetSize(4);
  EXPECT_EQ(ca.Size(), 4);
  EXPECT_EQ(changes, 0);
  // Resize reports non-positive sizes with false, and reports an equal size with true but without
  // a notification.
  EXPECT_FALSE(ca.Resize(0));
  EXPECT_FALSE(ca.Resize(-1));
  EXPECT_TRUE(ca.Resize(4));
  EXPECT_EQ(changes, 0);

  // Growing keeps positions 1..4 and zero-fills 5 and 6, with one notification.
  ca.SetSize(6);
  EXPECT_EQ(changes, 1);
  EXPECT_EQ(ca.Size(), 6);
  EXPECT_EQ(ca.GetColorElem(4), 4u);
  EXPECT_EQ(ca.GetColorElem(5), 0u);
  EXPECT_EQ(ca.GetColorElem(6), 0u);
  EXPECT_TRUE(ca.Resize(2));
  EXPECT_EQ(changes, 2);
  EXPECT_EQ(ca.GetColorElem(3), 2u);  // clamped to the new end
}

TEST_F(ColorArrayTest, ResizeReportsAFailingCallbackAsMemoryError) {
  // Resize wraps anything thrown during the change, the callback included, in EKYNColArrayError;
  // the component name in the message comes from SetName in SetUp.
  ca.SetOnChange([](TObject*) { throw std::runtime_error("handler failed"); });
  try {
    ca.SetSize(20);
    FAIL() << "no exception";
  } catch (const EKYNColArrayError& e) {
    EXPECT_EQ(e.Message(), u"Component \"ca\": not enough memory");
  }
}

TEST_F(ColorArrayTest, FillMirrorInvert) {
  ca.SetSize(3);
  ca.Fill(0x123456);
  // Shrinking from 1000 to 3 notifies once and Fill notifies once.
  EXPECT_EQ(changes, 2);
  EXPECT_EQ(ca.GetColorElem(2), 0x123456u);
  // Sizes 4 and 5 cover reversal with an even and an odd length; the middle element of 5 stays in
  // place.
  for (int32_t n : {4, 5}) {
    Numbered(n);
    ca.MirrorColors();
    for (int32_t i = 1; i <= n; ++i) EXPECT_EQ(ca.GetColorElem(i), static_cast<TColor>(n + 1 - i));
    EXPECT_EQ(changes, 1);
  }
  Numbered(2);
  ca.InvertColors();
  EXPECT_EQ(ca.GetColorElem(1), 0xFFFFFEu);
  EXPECT_EQ(changes, 1);
}

TEST_F(ColorArrayTest, FillByInterpolationSingleColour) {
  // With one key colour H = 0, so idx and frac are 0 and every position takes InterpolateColor of
  // the key with itself; the high byte of the key is expected to be gone.
  ca.FillByInterpolation(0, {0xFF0000FF});
  for (int32_t i = 1; i <= ca.Size(); ++i) ASSERT_EQ(ca.GetColorElem(i), 0x0000FFu);
  ca.FillByInterpolation(3, {0x00FF00});
  for (int32_t i = 1; i <= ca.Size(); ++i) ASSERT_EQ(ca.GetColorElem(i), 0x00FF00u);
  EXPECT_EQ(changes, 2);
  // An empty key list returns before any store or Changed, so the counter stays at 2.
  ca.FillByInterpolation(0, std::span<const TColor>());  // no key colours: nothing happens
  EXPECT_EQ(changes, 2);
}

TEST_F(ColorArrayTest, FillByInterpolationFiveBands) {
  ca.FillByInterpolation(4, ColorArray_Rainbow);
  EXPECT_EQ(changes, 1);
  // With N = 1000 and L = 4, level = round(i * 4 / 1000) halves to even: i = 125 gives 0.5, which
  // rounds to 0, i = 375 gives 1.5, which rounds to 2, and i = 625 gives 2.5, which rounds to 2;
  // the bands are 125, 249, 251, 249 and 126 long.
  const int32_t starts[] = {1, 126, 375, 626, 875, 1001};
  for (int band = 0; band < 5; ++band) {
    const TColor c = ca.GetColorElem(starts[band]);
    for (int32_t i = starts[band]; i < starts[band + 1]; ++i)
      ASSERT_EQ(ca.GetColorElem(i), c) << "band " << band << " position " << i;
    if (band > 0) {
      EXPECT_NE(c, ca.GetColorElem(starts[band] - 1)) << "band " << band;
    }
  }
  EXPECT_EQ(ca.GetColorElem(1), ColorArray_Rainbow[0]);     // k = 0
  // k = 500 gives idx = trunc(499 * 10 / 1000) = 4 and frac = 5 - 4 = 1, which is the end of
  // interval 4, key 5.
  EXPECT_EQ(ca.GetColorElem(500), ColorArray_Rainbow[5]);   // k = 500: point 5
  // The last band has k = 1000, so idx = 9 and frac = 1, giving key 10.
  EXPECT_EQ(ca.GetColorElem(1000), ColorArray_Rainbow[10]);
}

TEST_F(ColorArrayTest, FillByInterpolationMoreIntervalsThanElements) {
  // Size 4, nine intervals, one level: positions 1 and 2 get k = 0, whose
  // scale index would be truncated(-9/4) = -2; they take the first colour.
  ca.SetSize(4);
  const TColor keys[] = {0x000001, 0x000002, 0x000003, 0x000004, 0x000005,
                         0x000006, 0x000007, 0x000008, 0x000009, 0x00000A};
  // Levels: round(i / 4) is 0, 0 (0.5 to even), 1, 1, so k is 0, 0, 4, 4; for k = 0, frac = 9 * 0
  // / 4 - 0 = 0 after the index clamp.
  ca.FillByInterpolation(1, keys);
  EXPECT_EQ(ca.GetColorElem(1), 0x000001u);
  EXPECT_EQ(ca.GetColorElem(2), 0x000001u);
  // k = 4: index truncated(3 * 9 / 4) = 6, fraction 9 - 6 clamped to 1.
  EXPECT_EQ(ca.GetColorElem(3), 0x000008u);
  EXPECT_EQ(ca.GetColorElem(4), 0x000008u);
}

TEST_F(ColorArrayTest, ColorToIndex) {
  Numbered(10);
  ca.SetColorElem(7, 0x00FF00);
  ca.SetColorElem(9, 0x00FF00);
  double d = -1;
  // Only a strictly smaller distance replaces the best, so the first exact match at 7 wins over 9.
  EXPECT_EQ(ca.ColorToIndex(0x00FF00, d), 7);  // ties keep the lowest position
  EXPECT_EQ(d, 0.0);
  EXPECT_EQ(ca.ColorToIndex(0x00000A, d), 10);
  ca.Fill(0x000000);
  // The search starts at distance 1, and the test expects white and black to be at distance 1; no
  // element beats it, so the start position 1 and distance 1 remain.
  EXPECT_EQ(ca.ColorToIndex(0xFFFFFF, d), 1);
  EXPECT_EQ(d, 1.0);
}

TEST_F(ColorArrayTest, CopyFrom) {
  TColorArray b(nullptr);
  b.FillByInterpolation(0, ColorArray_Geo1);
  // Both arrays have 1000 positions, so a full copy makes them equal; CopyFrom notifies once
  // whatever it copies.
  ca.CopyFrom(&b, 1, b.Size(), 1);
  EXPECT_TRUE(ca.IsEqual(b));
  EXPECT_EQ(changes, 1);
  // A null source returns before Changed, so no notification.
  ca.CopyFrom(nullptr, 1, 5, 1);
  EXPECT_EQ(changes, 1);

  Numbered(5);
  TColorArray src(nullptr);
  src.SetSize(3);
  for (int32_t i = 1; i <= 3; ++i) src.SetColorElem(i, 0x100 * static_cast<TColor>(i));
  // Reversed and out-of-range bounds clamp to 1..3; targets 4..6, 6 skipped.
  ca.CopyFrom(&src, 99, -4, 4);
  const TColor want1[] = {1, 2, 3, 0x100, 0x200};
  for (int32_t i = 1; i <= 5; ++i) EXPECT_EQ(ca.GetColorElem(i), want1[i - 1]) << i;
  // Targets before position 1 are skipped as well.
  ca.CopyFrom(&src, 1, 3, -1);
  EXPECT_EQ(ca.GetColorElem(1), 0x300u);
  EXPECT_EQ(ca.GetColorElem(2), 2u);
}

TEST_F(ColorArrayTest, CopyFromItselfOverlapping) {
  Numbered(6);
  // Because the range is buffered first, positions 2..5 receive 1..4; copying element by element
  // forwards would instead spread 1 over all of them.
  ca.CopyFrom(&ca, 1, 4, 2);  // forward overlap
  const TColor want[] = {1, 1, 2, 3, 4, 6};
  for (int32_t i = 1; i <= 6; ++i) EXPECT_EQ(ca.GetColorElem(i), want[i - 1]) << i;
  Numbered(6);
  ca.CopyFrom(&ca, 3, 6, 1);  // backward overlap
  const TColor want2[] = {3, 4, 5, 6, 5, 6};
  for (int32_t i = 1; i <= 6; ++i) EXPECT_EQ(ca.GetColorElem(i), want2[i - 1]) << i;
}

TEST_F(ColorArrayTest, IsEqualAndAssign) {
  TColorArray a(nullptr), b(nullptr);
  // Two fresh arrays hold the same 1000 constructor colours.
  EXPECT_TRUE(a.IsEqual(b));
  a.SetSize(10);
  b.SetSize(11);
  EXPECT_FALSE(a.IsEqual(b));
  b.SetSize(10);
  EXPECT_TRUE(a.IsEqual(b));
  // Only the high byte differs, and IsEqual compares all 32 bits.
  b.SetColorElem(10, 0xFF000000);
  EXPECT_FALSE(a.IsEqual(b));

  Numbered(3);
  a.Assign(&ca);
  EXPECT_TRUE(a.IsEqual(ca));
  // Assign copied size and colours but not ca's handler, so a still has none.
  EXPECT_FALSE(a.OnChange());
  ca.Assign(&b);
  // Assign replaces ca's size and colours without calling ca's handler.
  EXPECT_EQ(changes, 0);
  EXPECT_TRUE(ca.IsEqual(b));
  EXPECT_EQ(ca.Size(), 10);

  Numbered(2);
  ca.AssignTo(&a);
  EXPECT_TRUE(a.IsEqual(ca));

  TComponent other(nullptr);
  EXPECT_THROW(ca.Assign(&other), EConvertError);
  EXPECT_THROW(ca.AssignTo(&other), EConvertError);
  // A null source fails the dynamic_cast, which passes it to TComponent::Assign; the test expects
  // EConvertError from there.
  EXPECT_THROW(ca.Assign(nullptr), EConvertError);
}

// Test-local descendants: Shade and its subclass Tint, and a sibling Hue.
class ShadeArray : public TColorArray {
 public:
  using TColorArray::TColorArray;
  String ClassName() const override { return u"ShadeArray"; }

 protected:
  // Only ShadeArray adds itself; TintArray inherits this check, and HueArray uses the default one,
  // which accepts TColorArray and the object's own class.
  bool IsInstanceOf(const std::type_info& Class) const override {
    return Class == typeid(ShadeArray) || TColorArray::IsInstanceOf(Class);
  }
};
class TintArray : public ShadeArray {
 public:
  using ShadeArray::ShadeArray;
  String ClassName() const override { return u"TintArray"; }
};
class HueArray : public TColorArray {
 public:
  using TColorArray::TColorArray;
  String ClassName() const override { return u"HueArray"; }
};

TEST(ColorArrayAssignTo, CopiesOnlyIntoAClassTheSourceBelongsTo) {
  TColorArray base(nullptr);
  ShadeArray shade(nullptr);
  TintArray tint(nullptr);
  HueArray hue(nullptr);
  struct Case {
    const char* what;
    TColorArray* source;
    TColorArray* target;
    bool copies;
  };
  // AssignTo copies when the source's IsInstanceOf accepts the target's exact class; for example
  // tint into shade passes through the ShadeArray check, while shade into tint fails because a
  // ShadeArray matches neither TintArray nor TColorArray.
  const Case cases[] = {
      {"derived into base", &shade, &base, true},
      {"derived of derived into base", &tint, &base, true},
      {"subclass into its base class", &tint, &shade, true},
      {"same derived class", &hue, &hue, true},
      {"base into derived", &base, &shade, false},
      {"base into derived (default check)", &base, &hue, false},
      {"derived into its subclass", &shade, &tint, false},
      {"sibling classes", &hue, &shade, false},
      {"sibling classes (default check)", &shade, &hue, false},
  };
  for (const Case& c : cases) {
    c.source->SetSize(3);
    for (int32_t i = 1; i <= 3; ++i) c.source->SetColorElem(i, static_cast<TColor>(0x10 * i));
    // A target of size 5 shows a refused copy by keeping that size; the same-object case is
    // skipped, and Assign returns at once on self.
    if (c.target != c.source) c.target->SetSize(5);
    if (c.copies) {
      c.source->AssignTo(c.target);
      EXPECT_TRUE(c.target->IsEqual(*c.source)) << c.what;
    } else {
      EXPECT_THROW(c.source->AssignTo(c.target), EConvertError) << c.what;
      EXPECT_EQ(c.target->Size(), 5) << c.what;
    }
  }
}

TEST_F(ColorArrayTest, WritesTheFileFormat) {
  Numbered(6);
  ca.SetColorElem(4, 0x00ABCDEF);
  // The reversed bounds are exchanged, so the file covers 3..5, each line ending in CR LF.
  EXPECT_TRUE(ca.StoreOnFile(5, 3, Path("a.col")));
  EXPECT_EQ(ReadFile("a.col"), "3 5\r\n00000003\r\n00ABCDEF\r\n00000005\r\n");
  EXPECT_TRUE(ca.StoreOnFile(-3, 99, Path("b.col")));
  EXPECT_EQ(ReadFile("b.col").substr(0, 5), "1 6\r\n");
  // Only LastElem is clamped to Size(), so the header reads 9 6 and the empty loop writes no
  // colour lines.
  EXPECT_TRUE(ca.StoreOnFile(9, 12, Path("c.col")));
  EXPECT_EQ(ReadFile("c.col"), "9 6\r\n");
  // Rewrite fails for a missing folder, and StoreOnFile returns false instead of raising.
  EXPECT_FALSE(ca.StoreOnFile(1, 6, Path("no/such/dir/x.col")));
  ca.SaveToFile(5, 3, Path("a.col"));
  EXPECT_EQ(ReadFile("a.col"), "3 5\r\n00000003\r\n00ABCDEF\r\n00000005\r\n");
  EXPECT_THROW(ca.SaveToFile(1, 6, Path("no/such/dir/x.col")), EFCreateError);
}

TEST(ColorArraySave, FailedSavesKeepTheOldFile) {
  TColorArray ca(nullptr);  // 1000 colours: about 10 KB of text
  ca.FillByInterpolation(0, ColorArray_Rainbow);
  for (const kyntest::SaveFault fault : kyntest::kSaveFaults) {
    kyntest::SaveFolder dir;
    const std::string target = dir.Put("scale.col", "1 1\r\n000000FF\r\n");
    // StoreOnFile reports only a file it cannot create; a failed write is
    // swallowed, but the old file survives either way.
    const auto stored = dir.ExpectOldKept(fault, "scale.col", "1 1\r\n000000FF\r\n",
                                          [&] { return ca.StoreOnFile(1, ca.Size(), Utf8ToString(target)); });
    // Only the read-only folder stops the file being created; every other fault is a write
    // failure, which StoreOnFile swallows.
    EXPECT_EQ(stored, fault == kyntest::SaveFault::ReadOnlyFolder ? kyntest::SaveOutcome::ReturnedFalse
                                                                  : kyntest::SaveOutcome::ReturnedTrue);
  }
  kyntest::ExpectFailedSavesRaise([&](const std::string& path) { ca.SaveToFile(1, ca.Size(), Utf8ToString(path)); });
}

TEST_F(ColorArrayTest, FileRoundTrip) {
  ca.FillByInterpolation(7, ColorArray_Geo2);
  ca.SetColorElem(3, SystemColor(15));
  ASSERT_TRUE(ca.StoreOnFile(1, ca.Size(), Path("r.col")));
  TColorArray b(nullptr);
  // AdjustSize resizes b from 17 to the file's 1000 positions before reading, so IsEqual can hold.
  b.SetSize(17);
  EXPECT_TRUE(b.LoadFromFile(Path("r.col"), true));
  EXPECT_TRUE(b.IsEqual(ca));
  // Reset fails on a missing file, giving false.
  EXPECT_FALSE(b.LoadFromFile(Path("missing.col"), true));
}

TEST_F(ColorArrayTest, ReadNotifiesPerElementAndOnceAtTheEnd) {
  Numbered(5);
  WriteFile("p.col", "2 3\r\n0000FF\r\nff00\r\n");
  EXPECT_TRUE(ca.LoadFromFile(Path("p.col"), false));
  // Two element stores notify once each, and the reader's final Changed adds a third notification.
  EXPECT_EQ(changes, 3);
  EXPECT_EQ(ca.GetColorElem(2), 0xFFu);
  // The lower-case hexadecimal digits are expected to scan as 0xFF00.
  EXPECT_EQ(ca.GetColorElem(3), 0xFF00u);
  // Position 4 lies outside the file's 2..3 range and keeps its numbered value.
  EXPECT_EQ(ca.GetColorElem(4), 4u);
}

TEST_F(ColorArrayTest, HeaderBeyondTheSize) {
  TColorArray a(nullptr);
  const TColor before = a.GetColorElem(1);
  std::string text = "1 2000\r\n";
  for (int i = 0; i < 2000; ++i) text += "00000001\r\n";
  WriteFile("big.col", text);
  // Without AdjustSize the last position, 2000, exceeds Size() 1000, so no element line is stored
  // and the result is false.
  EXPECT_FALSE(a.LoadFromFile(Path("big.col"), false));
  EXPECT_EQ(a.Size(), 1000);
  EXPECT_EQ(a.GetColorElem(1), before);
  // With AdjustSize the array first grows to 2000 and then reads every line.
  EXPECT_TRUE(a.LoadFromFile(Path("big.col"), true));
  EXPECT_EQ(a.Size(), 2000);
  EXPECT_EQ(a.GetColorElem(2000), 1u);
}

// Untrusted files: the array stays sound and the reader stays bounded.
TEST_F(ColorArrayTest, BadFiles) {
  struct Case {
    const char* name;
    std::string bytes;
    bool adjust;
    bool result;
    int32_t size;         // size afterwards
    int notifications;    // -1: not checked
  } const cases[] = {
      {"huge", "1 2000000000\r\n00000001\r\n", true, false, 5, 0},
      {"just above limit", "1 " + std::to_string(TColorArray::MaxFileColors + 1) + "\r\n", true, false, 5, 0},
      {"at limit", "1 " + std::to_string(TColorArray::MaxFileColors) + "\r\n", true, true,
       TColorArray::MaxFileColors, -1},
      {"not numeric", "one two\r\n", true, false, 5, 0},
      {"second not numeric", "1 x\r\n", false, false, 5, 0},
      {"out of int32", "1 99999999999\r\n", false, false, 5, 0},
      // Wraps to 3 in 64-bit arithmetic: must not read as a 3-colour file.
      {"beyond 64 bits", "1 18446744073709551619\r\nAA\r\nBB\r\nCC\r\n", true, false, 5, 0},
      {"binary", std::string("\x00\xff\x13\x80garbage\n\x01", 13), true, false, 5, 0},
      {"reversed", "4 2\r\n000000AA\r\n", false, true, 5, 1},
      {"negative first", "-1 2\r\nAA\r\nBB\r\nCC\r\nDD\r\n", false, true, 5, 3},
      {"far negative, short", "-2000000000 2\r\nAA\r\n", false, true, 5, 3},
      {"short file", "1 5\r\n000000AA\r\n", false, true, 5, 6},
      {"short file adjusting", "1 8\r\nAA\r\n", true, true, 8, 10},
      {"bad lines", "1 3\r\nzz\r\n12GG\r\n\r\n", false, true, 5, 4},
      {"LF only", "1 2\nAB\nCD\n", false, true, 5, 3},
      {"zero last", "0 0\r\nAA\r\n", true, true, 5, 1},
      {"empty", "", true, true, 5, 1},
  };
  for (const auto& c : cases) {
    // Each case starts over from five numbered colours with a zero counter; this also shrinks the
    // array again after the at-limit case.
    Numbered(5);
    WriteFile("bad.col", c.bytes);
    EXPECT_EQ(ca.LoadFromFile(Path("bad.col"), c.adjust), c.result) << c.name;
    EXPECT_EQ(ca.Size(), c.size) << c.name;
    if (c.notifications >= 0) {
      EXPECT_EQ(changes, c.notifications) << c.name;
    }
  }
  // What the readable ones stored.
  struct Stored {
    std::string bytes;
    TColor want[5];
  } const stored[] = {
      {"-1 2\r\nAA\r\nBB\r\nCC\r\nDD\r\n", {0xCC, 0xDD, 3, 4, 5}},
      {"1 5\r\n000000AA\r\n", {0xAA, 0, 0, 0, 0}},  // missing lines read as empty
      {"1 3\r\nzz\r\n12GG\r\n\r\n", {0, 0x12, 0, 4, 5}},
  };
  for (const auto& c : stored) {
    Numbered(5);
    WriteFile("bad.col", c.bytes);
    ca.LoadFromFile(Path("bad.col"), false);
    for (int32_t i = 1; i <= 5; ++i) EXPECT_EQ(ca.GetColorElem(i), c.want[i - 1]) << c.bytes << i;
  }
}

TEST_F(ColorArrayTest, ShortFileWithLargeHeaderIsReadToTheEnd) {
  // A header naming many positions over a nearly empty file stays linear in
  // the array's size: every missing line stores 0.
  WriteFile("s.col", "1 200000\r\nFF\r\n");
  // After the single colour line the end of file is seen, and the remaining 199999 positions store
  // 0 without any further reads.
  EXPECT_TRUE(ca.LoadFromFile(Path("s.col"), true));
  EXPECT_EQ(ca.Size(), 200000);
  EXPECT_EQ(ca.GetColorElem(1), 0xFFu);
  EXPECT_EQ(ca.GetColorElem(200000), 0u);
}

TEST_F(ColorArrayTest, FailingCallbackDuringReadKeepsGoing) {
  struct NotStd {};  // a callback may throw anything
  // The reader catches with catch (...), so both a std exception and a non-std type must be
  // survived.
  const std::function<void()> failures[] = {[] { throw std::runtime_error("x"); }, [] { throw NotStd{}; }};
  for (const auto& fail : failures) {
    Numbered(3);
    int calls = 0;
    // Each element's failing notification is caught per line, and the final Changed fails into the
    // outer catch, after result is already true.
    ca.SetOnChange([&](TObject*) {
      ++calls;
      fail();
    });
    WriteFile("f.col", "1 3\r\nA\r\nB\r\nC\r\n");
    // Each element's notification fails and is ignored; the final one ends
    // the reader with the result reached.
    EXPECT_TRUE(ca.LoadFromFile(Path("f.col"), false));
    // Three element notifications plus the final one make four calls.
    EXPECT_EQ(calls, 4);
    EXPECT_EQ(ca.GetColorElem(3), 0xCu);
    // Clearing the handler keeps the next iteration's Numbered, whose stores notify, from raising
    // out of the test.
    ca.SetOnChange(nullptr);
  }
}

}  // namespace
