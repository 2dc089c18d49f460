/*
 * Tests the path-text helpers, the password generator and DOSToWinPath, which checks a path
 * against the real file system. The text helpers use table-driven cases: UTF-8 literals are
 * converted to String, and the input is streamed into each expectation so a failing row names
 * itself. The DOSToWinPath fixture builds a fresh tree in a temporary directory before each test.
 * Tests that change the working directory restore it before asserting, so a failed expectation
 * cannot leave later tests running elsewhere.
 */
#include "kyn/filesys/pathutil.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <set>
#include <string>

#include "kyn/platform/path.h"
#include "kyn/platform/random.h"
#include "kyntest/tempdir.h"

namespace fs = std::filesystem;

namespace kyn {
namespace {

// One row per input, with the expected results of StripExtension and StripPath. Both slash and
// backslash count as separators, and a full stop inside a directory is ignored, so
// "c:\\a.b\\file.tar.gz" loses only ".gz".
struct NameCase {
  const char* name;
  const char* stripExt;
  const char* stripPath;
};

TEST(PathParts, StripExtensionAndStripPath) {
  const NameCase cases[] = {
      {"c:\\a.b\\file.tar.gz", "c:\\a.b\\file", "file.tar.gz"},
      {"readme", "readme", "readme"},
      {"c:\\home\\.profile", "c:\\home\\", ".profile"},
      {"/home/u/dir.d/notes.txt", "/home/u/dir.d/notes", "notes.txt"},
      {"mixed\\dir.x/sub.y\\data.csv", "mixed\\dir.x/sub.y\\data", "data.csv"},
      {"c:file.txt", "c:file", "file.txt"},     // drive prefix without separator
      {"ab:cd.txt", "ab:cd", "ab:cd.txt"},      // a colon elsewhere is part of the name
      {"dir.d/", "dir.d/", ""},                 // no file-name part
      {"", "", ""},
      {"data.", "data", "data."},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(StripExtension(Utf8ToString(c.name)), Utf8ToString(c.stripExt)) << c.name;
    EXPECT_EQ(StripPath(Utf8ToString(c.name)), Utf8ToString(c.stripPath)) << c.name;
  }
}

// ParentDir keeps the trailing separator of the result and skips a trailing separator on the input
// first, so both "c:\\a\\b" and "c:\\a\\b\\" give "c:\\a\\". A root such as "c:\\" or "/", or a
// bare name, has no parent and gives an empty string.
TEST(PathParts, ParentDir) {
  const std::pair<const char*, const char*> cases[] = {
      {"c:\\a\\b", "c:\\a\\"}, {"c:\\a\\b\\", "c:\\a\\"}, {"c:\\", ""},   {"a/b/c", "a/b/"},
      {"/usr/", "/"},          {"/", ""},                  {"name", ""}, {"", ""},
      {"a\\b/c", "a\\b/"},
  };
  for (const auto& [in, out] : cases) EXPECT_EQ(ParentDir(Utf8ToString(in)), Utf8ToString(out)) << in;
}

TEST(PathParts, IsRootDirAndExtractDrive) {
  const std::pair<const char*, bool> roots[] = {
      {"c:\\", true}, {" D:\\ ", true}, {"E:\\", true}, {"e:/", true}, {"/", true},
      {"c:", false},  {"c:\\x", false}, {"\\\\", false}, {"", false},  {"/usr", false},
      {"1:\\", true},  // the text test does not ask for a letter
  };
  for (const auto& [in, root] : roots) EXPECT_EQ(IsRootDir(Utf8ToString(in)), root) << in;

  // ExtractDrive maps the letter before a colon to a zero-based index without regard to case, so
  // "d:" gives 3 and "z:" gives 25. Input with no drive prefix gives -1.
  const std::pair<const char*, int32_t> drives[] = {
      {"d:\\data", 3}, {"A:", 0},  {"z:x", 25}, {"\\\\server\\share", -1}, {"data", -1},
      {"1:", 0},       {"d", -1},  {"", -1},    {"/mnt/c", -1},
  };
  for (const auto& [in, drive] : drives) EXPECT_EQ(ExtractDrive(Utf8ToString(in)), drive) << in;
}

TEST(PathParts, AbridgeFilePath) {
  struct Case {
    const char* path;
    int32_t limit;
    const char* result;
  };
  // Directories are replaced by ".." from the first onward until the text fits.
  // "D:\\dir1\\dir2\\dir3\\file.txt" has 26 characters: limit 25 replaces dir1 (24 characters),
  // limit 20 needs all three (20), and limit 27 changes nothing. The first piece and the file name
  // are always kept.
  const Case cases[] = {
      // Each directory in turn; the result stays at the limit when no separator is left.
      {"D:\\dir1\\dir2\\dir3\\file.txt", 20, "D:\\..\\..\\..\\file.txt"},
      {"D:\\dir1\\dir2\\dir3\\file.txt", 25, "D:\\..\\dir2\\dir3\\file.txt"},
      {"D:\\dir1\\dir2\\dir3\\file.txt", 27, "D:\\dir1\\dir2\\dir3\\file.txt"},
      {"/home/user/projects/file.txt", 25, "/../../projects/file.txt"},
      {"/home/user/projects/file.txt", 20, "/../../../file.txt"},
      {"/home/user/projects/file.txt", 0, "/../../../file.txt"},
      {"no-separator-at-all.txt", 5, "no-separator-at-all.txt"},
      {"a\\b\\c\\file", 5, "a\\..\\..\\file"},  // one-letter names grow
      {"\\\\srv\\share\\f", 1, "\\..\\..\\..\\f"},
  };
  for (const auto& c : cases) EXPECT_EQ(AbridgeFilePath(Utf8ToString(c.path), c.limit), Utf8ToString(c.result)) << c.path;
}

TEST(PathParts, IsDOS83Path) {
  // Each piece between separators is checked: at most 8 characters before its last full stop and
  // only the permitted characters. Blanks, control characters, non-ASCII and the listed
  // punctuation fail.
  const std::pair<const char*, bool> cases[] = {
      {"D:\\DOS\\COMMAND.COM", true},
      {"D:\\PROGRAM FILES", false},    // blank
      {"D:\\LONGNAME1\\X", false},     // a piece of 10 characters
      {"D:\\LONGNAM1\\X", true},
      {"FILENAME.TXT", true},
      {"FILENAME9.TXT", false},
      {"A.B.C.123456789", true},       // the rest after the last full stop may have 9
      {"A.1234567890", false},
      {"C:\\{~}$!#%&'()-@^_`.X", false},  // allowed characters, but the name has 18
      {"C:\\{~}$!#%-\\&'()@^_`.X", true},
      {"/usr/bin/ls", true},
      {"a+b", false},  {"a,b", false}, {"a;b", false}, {"a=b", false}, {"a[b", false},
      {"a*b", false},  {"a?b", false}, {"a\"b", false}, {"a|b", false}, {"a<b", false},
      {"a\x7f", false}, {"a\tb", false}, {"\xc3\xa4.txt", false},
  };
  for (const auto& [in, ok] : cases) EXPECT_EQ(IsDOS83Path(Utf8ToString(in)), ok) << in;
}

TEST(PathParts, InsertBeforeFileExtAndEnsureDefaultFileExt) {
  // The text goes before the first full stop of the file name, not before the last one. A name
  // that starts with a full stop gets it in front, as in "/x.d/.rc".
  EXPECT_EQ(InsertBeforeFileExt(u"_old", u"c:\\x\\data.tar.gz"), u"c:\\x\\data_old.tar.gz");
  EXPECT_EQ(InsertBeforeFileExt(u"_old", u"c:\\x\\data"), u"c:\\x\\data_old");
  EXPECT_EQ(InsertBeforeFileExt(u"_old", u"c:\\x.d\\data"), u"c:\\x.d\\data_old");
  EXPECT_EQ(InsertBeforeFileExt(u"_old", u"/x.d/.rc"), u"/x.d/_old.rc");

  struct Case {
    const char* name;
    const char* ext;
    const char* result;
  };
  // An extension is added only when the file name part has none. A leading full stop on the
  // extension is not doubled, and an empty extension leaves the name as it is.
  const Case cases[] = {
      {"data", "txt", "data.txt"},       {"data", ".txt", "data.txt"},
      {"data.csv", "txt", "data.csv"},   {"data", "", "data"},
      {"dir.d\\data", "txt", "dir.d\\data.txt"},  // the directory's full stop does not count
      {"dir.d/data", "txt", "dir.d/data.txt"},
      {"", "txt", ".txt"},
  };
  for (const auto& c : cases) EXPECT_EQ(EnsureDefaultFileExt(Utf8ToString(c.name), Utf8ToString(c.ext)), Utf8ToString(c.result)) << c.name;
}

// 'v' vowel, 'c' consonant, 'd' digit.
String Shape(const String& pw) {
  // Letters are lowered first so upper case classifies the same. 'y' counts as a vowel, giving 6
  // vowels and 20 consonants. Any other character is copied as itself, so special characters show
  // up literally in the shape.
  String shape;
  for (char16_t ch : pw) {
    const char16_t l = AsciiLower(ch);
    if (String(u"aeiouy").find(l) != String::npos) shape += u'v';
    else if (String(u"bcdfghjklmnpqrstvwxz").find(l) != String::npos) shape += u'c';
    else if (ch >= u'0' && ch <= u'9') shape += u'd';
    else shape += ch;
  }
  return shape;
}

TEST(InventPassword, PatternAndLength) {
  // Requested lengths are clamped to 4..14, so -5 and 2 give "cvdd" and 20 gives the 14-character
  // shape. Odd lengths start with a vowel and even ones with a consonant. Up to 8 the last two
  // places are digits; above 8 the digits stay at places 7 and 8, as in 9 giving "vcvcvcddv".
  const std::pair<int32_t, const char*> cases[] = {
      {-5, "cvdd"},          {2, "cvdd"},           {4, "cvdd"},
      {5, "vcvdd"},          {8, "cvcvcvdd"},       {9, "vcvcvcddv"},
      {13, "vcvcvcddvcvcv"}, {14, "cvcvcvddcvcvcv"}, {20, "cvcvcvddcvcvcv"},
  };
  for (const auto& [len, shape] : cases)
    for (int k = 0; k < 20; ++k) EXPECT_EQ(Shape(InventPassword(len)), Utf8ToString(shape)) << len;
}

TEST(InventPassword, DrawsEveryLetterAndDigit) {
  std::set<char16_t> seen;
  // 400 passwords of 14 characters make it practically certain that every letter and digit
  // appears, so a generator that never picks one of them fails.
  for (int k = 0; k < 400; ++k)
    for (char16_t c : InventPassword(14)) seen.insert(c);
  // 20 consonants, 6 vowels, 10 digits.
  EXPECT_EQ(seen.size(), 36u);
}

TEST(InventPassword, DoesNotFollowTheProcessGenerator) {
  // Reseeding the process generator with the same value must still give different passwords. The
  // password source must therefore not depend on RandSeed.
  RandSeed(1234);
  const String a = InventPassword(14, true, true);
  RandSeed(1234);
  const String b = InventPassword(14, true, true);
  EXPECT_NE(a, b);
}

TEST(InventPassword, MixedCaseAndSpecialCharacters) {
  std::set<char16_t> seen;
  bool upperSeen = false;
  for (int k = 0; k < 300; ++k) {
    const String plain = InventPassword(9, false, false);
    EXPECT_EQ(Shape(plain), u"vcvcvcddv");
    const String mixed = InventPassword(9, true, false);
    // Shape lowers each letter before classifying it, so mixed case must keep the same vowel,
    // consonant and digit pattern.
    EXPECT_EQ(Shape(mixed), u"vcvcvcddv");  // only the case changes
    for (char16_t c : mixed) upperSeen |= c >= u'A' && c <= u'Z';
    const String special = InventPassword(9, false, true);
    ASSERT_EQ(special.size(), 9u);
    for (char16_t c : special) {
      seen.insert(c);
      // With mixed case off, only lowercase letters, digits and the six special characters may
      // appear. Over 300 rounds, each special character is expected at least once.
      EXPECT_NE(String(u"aeiouybcdfghjklmnpqrstvwxz0123456789_!$%#=").find(c), String::npos) << static_cast<int>(c);
    }
  }
  EXPECT_TRUE(upperSeen);
  for (char16_t c : String(u"_!$%#=")) EXPECT_TRUE(seen.count(c)) << static_cast<char>(c);
  // Only the first Length positions are visited: a requested 2 becomes 4
  // characters, of which the last two stay digits.
  for (int k = 0; k < 100; ++k) {
    const String pw = InventPassword(2, true, true);
    ASSERT_EQ(pw.size(), 4u);
    EXPECT_EQ(Shape(pw.substr(2)), u"dd");
  }
}

// tmp_ is declared before root_, so it is constructed first and root_ can be initialised from
// tmp_.Path(). Swapping the two declarations would read tmp_ before it exists.
class DOSToWinPathTest : public ::testing::Test {
 protected:
  void SetUp() override {
    tmp_.Put("Long Directory Name/Sub.Folder/Report 2024.txt", "x");
    fs::create_directories(root_ / ".hidden" / "inner");
  }
  String Root() const { return Utf8ToString(root_.string()); }
  const kyntest::TempDir tmp_{"longname"};
  const fs::path root_ = tmp_.Path();
};

TEST_F(DOSToWinPathTest, KeepsExistingNamesAndResolvesDots) {
  const String file = Root() + u"/Long Directory Name/Sub.Folder/Report 2024.txt";
  EXPECT_EQ(DOSToWinPath(file), file);
  // Repeated separators, "." and ".." are resolved and the trailing separator is dropped. "x"
  // never exists, yet "x/.." still disappears from the result.
  EXPECT_EQ(DOSToWinPath(Root() + u"//Long Directory Name/./x/../Sub.Folder/"),
            Root() + u"/Long Directory Name/Sub.Folder");
}

TEST_F(DOSToWinPathTest, RelativePathBecomesAbsolute) {
  const fs::path old = fs::current_path();
  fs::current_path(root_ / "Long Directory Name");
  const String got = DOSToWinPath(u"Sub.Folder/Report 2024.txt");
  fs::current_path(old);
  EXPECT_EQ(got, Root() + u"/Long Directory Name/Sub.Folder/Report 2024.txt");
}

TEST_F(DOSToWinPathTest, StopsAtAMissingOrHiddenComponent) {
  // Once a component is missing, or starts with a full stop, the rest of the path is returned as
  // written. An empty path stays empty.
  EXPECT_EQ(DOSToWinPath(Root() + u"/missing/Sub.Folder"), Root() + u"/missing/Sub.Folder");
  EXPECT_EQ(DOSToWinPath(Root() + u"/.hidden/inner"), Root() + u"/.hidden/inner");
  EXPECT_EQ(DOSToWinPath(u""), u"");
}

TEST_F(DOSToWinPathTest, NamesThatAreNotUtf8KeepTheirBytes) {
  // A folder named with a Latin-1 byte, stored by an old program.
  const std::string odd = "caf\xE9";
  fs::create_directories(root_ / odd / "Inner");
  const String name = Root() + u"/" + FileNameFromBytes(odd) + u"/INNER";
  const String got = DOSToWinPath(name);
  EXPECT_EQ(got, Root() + u"/" + FileNameFromBytes(odd) + u"/Inner");
  EXPECT_EQ(ResolvePath(got), root_.string() + "/" + odd + "/Inner");
  // The same folder as the working directory, for a relative name.
  const fs::path old = fs::current_path();
  fs::current_path(root_ / odd);
  const String rel = DOSToWinPath(u"inner");
  fs::current_path(old);
  EXPECT_EQ(ResolvePath(rel), root_.string() + "/" + odd + "/Inner");
}

TEST_F(DOSToWinPathTest, RestoresStoredLetterCase) {
  String upper;
  for (char16_t c : Root() + u"/LONG DIRECTORY NAME/SUB.FOLDER") upper += AsciiUpper(c);
  // The test continues only if the all-uppercase spelling resolves to an existing entry.
  // DOSToWinPath must then return every component in the letter case stored on disk.
  ASSERT_TRUE(fs::exists(ResolvePath(upper))) << "the path layer finds names without regard to case";
  const String got = DOSToWinPath(upper);
  EXPECT_EQ(got, Root() + u"/Long Directory Name/Sub.Folder");
}

}  // namespace
}  // namespace kyn
