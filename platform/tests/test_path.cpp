// The path layer: separators, drives, case lookup, stored names, wildcard
// masks and the directory search with its attributes and filters.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <map>

#include "kyn/platform.h"
#include "kyn/platform/filesystem.h"
#include "kyntest/tempdir.h"

using namespace kyn;
namespace fs = std::filesystem;

namespace {

// Each test gets its own temporary folder as drive Q; TearDown maps Q to an empty name, which
// these tests use to undo a mapping.
class PathLayer : public ::testing::Test {
 protected:
  void SetUp() override { MapDrive(u'Q', Utf8ToString(root_)); }
  void TearDown() override { MapDrive(u'Q', u""); }
  // The file's content is its relative name, so Put("d/c\xFF") writes the 4 bytes d, /, c, 0xFF.
  void Put(const std::string& leaf) const { tmp_.Put(leaf, leaf); }
  const kyntest::TempDir tmp_{"path"};
  // Members initialise in declaration order, so root_ must stay after tmp_ or it would read an
  // unconstructed folder.
  const std::string root_ = tmp_.Path();
};

// Name -> attributes of everything a search delivers.
std::map<std::string, uint32_t> Search(const String& mask, TFindFilter filter) {
  std::map<std::string, uint32_t> r;
  TFileSearch s;
  TSearchRec rec;
  // Keyed by UTF-8 name, so the result does not depend on the order the directory delivers entries
  // in.
  for (bool ok = s.FindFirst(mask, filter, rec); ok; ok = s.FindNext(rec)) r[StringToUtf8(rec.Name)] = rec.Attr;
  return r;
}

}  // namespace

TEST_F(PathLayer, ResolvesSeparatorsDrivesAndCase) {
  Put("Data/Sub/File.txt");
  Put("a:b");
  struct Case {
    String name;
    std::string posix;
  };
  const Case cases[] = {
      {u"Q:\\data\\SUB\\file.TXT", "/Data/Sub/File.txt"},
      {u"q:/Data\\Sub//File.txt", "/Data/Sub/File.txt"},
      {u"Q:data", "/Data"},                    // drive-relative: from the drive's folder
      {u"Q:\\DATA\\new.txt", "/Data/new.txt"},  // missing last part kept for creation
      {u"Q:\\nope\\SUB", "/nope/SUB"},          // nothing below a missing part is looked up
      {u"Q:\\data\\", "/Data/"},
      {u"Q:\\A:B", "/a:b"},                     // a colon past position 2 is a name character
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(StringToUtf8(c.name));
    EXPECT_EQ(ResolvePath(c.name), root_ + c.posix);
  }
  // A POSIX absolute name without a drive gets the same case lookup: DATA/sub becomes Data/Sub.
  EXPECT_EQ(ResolvePath(Utf8ToString(root_ + "/DATA/sub")), root_ + "/Data/Sub");
  // Only the folders are looked up; the last part keeps its case even though File.txt exists.
  EXPECT_EQ(ResolveParentPath(u"Q:\\data\\FILE.TXT"), root_ + "/Data/FILE.TXT");
  // Drive C names the filesystem root.
  EXPECT_EQ(NativePath(u"C:\\"), u"/");
  EXPECT_EQ(ResolvePath(u"R:\\x"), "") << "unmapped drive names nothing";
  // The length 23 is the 18 characters of "/Data/Sub/File.txt", the code 0 and ".bak", so the code
  // 0 stays inside the String.
  const String withNul = Utf8ToString(root_) + String(u"/Data/Sub/File.txt\0.bak", 23);
  EXPECT_EQ(ResolvePath(withNul), "") << "code 0 would end the name early";
  EXPECT_EQ(ResolveParentPath(withNul), "");
  // The drive letter is uppercased and every separator, doubled ones included, is kept; existing
  // parts get their stored case, and the missing part and everything below it stay as given.
  EXPECT_EQ(StoredCasePath(u"q:\\DATA/sub\\\\missing\\file.txt"), u"Q:\\Data/Sub\\\\missing\\file.txt");
}

// "." and ".." are resolved in the name before the drive is mapped, and never
// climb above a root: a drive's folder for a drive name, "/" for a POSIX
// absolute name. Relative names keep the ".." that climb above the working
// folder.
TEST_F(PathLayer, DotsResolveInTheNameAndStopAtTheRoot) {
  // drive and beside are siblings, so a ".." that climbed out of M's folder would reach beside;
  // the "@/beside" cases show it stays inside.
  Put("drive/Data/Sub/File.txt");
  Put("beside/x.txt");
  MapDrive(u'M', Utf8ToString(root_ + "/drive"));
  struct Case {
    String name;
    std::string posix;  // "@" stands for the folder of drive M
    // The name as StoredCasePath gives it back, with separators kept and dots removed.
    String stored;
  };
  const Case cases[] = {
      {u"M:\\..\\", "@/", u"M:\\"},
      {u"M:\\..", "@", u"M:\\"},
      {u"m:..", "@", u"M:"},
      {u"M:..\\..\\beside\\x.txt", "@/beside/x.txt", u"M:beside\\x.txt"},
      {u"M:\\..\\..\\.\\beside", "@/beside", u"M:\\beside"},
      {u"M:\\data\\..\\..\\..\\beside\\", "@/beside/", u"M:\\beside\\"},
      {u"M:\\DATA\\.\\sub\\..\\SUB\\file.txt", "@/Data/Sub/File.txt", u"M:\\Data\\Sub\\File.txt"},
      {u"m:/data//./sub\\\\\\file.TXT", "@/Data/Sub/File.txt", u"M:/Data/Sub\\\\\\File.txt"},
      {u"M:\\data\\sub\\..", "@/Data", u"M:\\Data"},
      // A missing component that ".." takes away leaves the rest to be found.
      {u"M:\\nope\\..\\DATA", "@/Data", u"M:\\Data"},
      {u"M:\\nope\\..\\nope2\\DATA", "@/nope2/DATA", u"M:\\nope2\\DATA"},
      {u"C:\\..\\..\\tmp", "/tmp", u"C:\\tmp"},
      {u"/../../tmp/./", "/tmp/", u"/tmp/"},
      {u"\\\\..\\tmp", "/tmp", u"\\\\tmp"},
      {u"//", "/", u"//"},
      {u"/..", "/", u"/"},
      // Relative names, from the working folder drive/Data.
      {u"sub/../SUB/file.txt", "Sub/File.txt", u"Sub/File.txt"},
      {u"./sub", "Sub", u"Sub"},
      {u"sub/..", ".", u"."},
      {u"sub\\..\\", "./", u".\\"},
      {u".", ".", u"."},
      {u"..", "..", u".."},
      {u"sub/../../x", "../x", u"../x"},
      {u"..\\..\\beside\\.\\x.txt", "../../beside/x.txt", u"..\\..\\beside\\x.txt"},
      {u"../a/../../y/", "../../y/", u"../../y/"},
  };
  // The relative cases resolve against drive/Data, so the process-wide working folder is changed
  // here and put back at the end.
  const fs::path cwd = fs::current_path();
  fs::current_path(root_ + "/drive/Data");
  for (const Case& c : cases) {
    SCOPED_TRACE(StringToUtf8(c.name));
    std::string posix = c.posix;
    // Every posix value is non-empty, so posix[0] is always readable.
    if (posix[0] == '@') posix = root_ + "/drive" + posix.substr(1);
    EXPECT_EQ(ResolvePath(c.name), posix);
    EXPECT_EQ(StoredCasePath(c.name), c.stored);
  }
  EXPECT_EQ(ResolvePath(Utf8ToString(root_ + "/drive/data/../../beside/X.TXT")), root_ + "/beside/x.txt");
  // The dots go before the lookup, and the last part NEW is kept as given because it is only the
  // name to create.
  EXPECT_EQ(ResolveParentPath(u"M:\\..\\data\\..\\NEW"), root_ + "/drive/NEW");
  fs::current_path(cwd);
  // The fixture unmaps only Q, so M is undone here.
  MapDrive(u'M', u"");
}

TEST_F(PathLayer, CaseTiesGoToTheFirstStoredName) {
  for (const char* n : {"ab", "Ab", "AB"}) Put(std::string("t/") + n);
  // None of the three names matches aB exactly, so the tie rule decides, and it picks AB.
  EXPECT_EQ(ResolvePath(u"Q:\\t\\aB"), root_ + "/t/AB");
  EXPECT_EQ(ResolvePath(u"Q:\\t\\ab"), root_ + "/t/ab") << "an exact match wins";
  // A plain name in a search names one entry, by the same rule.
  EXPECT_EQ(Search(u"Q:\\t\\aB", TFindFilter::ffAny).size(), 1u);
  // A wildcard delivers every case variant, not only the tie winner.
  EXPECT_EQ(Search(u"Q:\\t\\a?", TFindFilter::ffAny).size(), 3u);
}

// Each byte that is not part of valid UTF-8 maps to U+DC00 plus the byte, e.g. 0xFF to U+DCFF, so
// any byte name comes back unchanged.
TEST(FileNames, BytesRoundTripThroughUtf16) {
  struct Case {
    std::string bytes;
    String text;
  };
  const Case cases[] = {
      {"plain", u"plain"},
      {"caf\xC3\xA9 au lait", u"caf\u00E9 au lait"},  // ASCII before and after
      {"\xC3\xA9t\xC3\xA9", u"\u00E9t\u00E9"},
      {"\xF0\x9F\x98\x80", u"\U0001F600"},
      {"bad\xFF", u"bad\xDCFF"},
      {"\xC0\xAF", u"\xDCC0\xDCAF"},          // overlong
      {"\xED\xA0\x80", u"\xDCED\xDCA0\xDC80"},  // an encoded surrogate
      {"\xE2\x82", u"\xDCE2\xDC82"},          // cut short
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.bytes);
    EXPECT_EQ(FileNameFromBytes(c.bytes), c.text);
    EXPECT_EQ(FileNameToBytes(c.text), c.bytes);
  }
  // A lone surrogate outside the byte-escape range has no byte form and is written as U+FFFD.
  EXPECT_EQ(FileNameToBytes(u"\xD800x"), "\xEF\xBF\xBDx") << "other lone surrogates";
}

// Matching ignores case, "*.*" also matches names without a dot, and "*" matches the empty name.
TEST(Masks, WindowsWildcards) {
  struct Case {
    const char16_t* name;
    const char16_t* pattern;
    bool match;
  };
  const Case cases[] = {
      {u"noext", u"*.*", true},  {u"a.txt", u"*.TXT", true},   {u"a.txt.bak", u"*.txt", false},
      {u"ab", u"a?", true},      {u"a", u"a?", false},         {u"abc", u"a*c", true},
      {u"abcbc", u"a*bc", true}, {u"abd", u"a*c", false},      {u"x", u"*", true},
      {u"", u"*", true},         {u"Read.Me", u"r*.m?", true}, {u"abc", u"abc", true},
  };
  for (const Case& c : cases)
    EXPECT_EQ(MatchesMask(c.name, c.pattern), c.match) << StringToUtf8(c.name) << " " << StringToUtf8(c.pattern);
}

TEST_F(PathLayer, SearchAttributesAndFilters) {
  Put("d/file.txt");
  Put("d/ro.txt");
  Put("d/.hidden");
  Put("d/sub/x");
  // Mode 0444 is what makes faReadOnly appear.
  chmod((root_ + "/d/ro.txt").c_str(), 0444);
  fs::create_directory_symlink(root_ + "/d/sub", root_ + "/d/dirlink");
  fs::create_symlink(root_ + "/d/gone", root_ + "/d/dangling");
  ASSERT_EQ(mkfifo((root_ + "/d/pipe").c_str(), 0644), 0);
  // A leading dot gives faHidden; a dangling link reports faSysFile, and a link to a folder
  // reports faDirectory.
  const std::map<std::string, uint32_t> any = {
      {".hidden", faHidden | faArchive},       {"dangling", faSymLink | faSysFile},
      {"dirlink", faSymLink | faDirectory},    {"file.txt", faArchive},
      {"pipe", faSysFile},                     {"ro.txt", faArchive | faReadOnly},
      {"sub", faDirectory}};
  EXPECT_EQ(Search(u"Q:\\D\\*.*", TFindFilter::ffAny), any);
  // This filter drops the hidden file, the pipe and the dangling link, but keeps plain files
  // alongside folders.
  EXPECT_EQ(Search(u"Q:\\D\\*.*", TFindFilter::ffDirectories),
            (std::map<std::string, uint32_t>{{"dirlink", faSymLink | faDirectory},
                                             {"file.txt", faArchive},
                                             {"ro.txt", faArchive | faReadOnly},
                                             {"sub", faDirectory}}));
  EXPECT_EQ(Search(u"Q:\\D\\*.TXT", TFindFilter::ffArchive),
            (std::map<std::string, uint32_t>{{"file.txt", faArchive}, {"ro.txt", faArchive | faReadOnly}}));
  // A mask ending in a separator has no name part and finds nothing; a missing folder or an
  // unmapped drive also gives an empty result, not an error.
  EXPECT_TRUE(Search(u"Q:\\D\\", TFindFilter::ffAny).empty());
  EXPECT_TRUE(Search(u"Q:\\none\\*.*", TFindFilter::ffAny).empty());
  EXPECT_TRUE(Search(u"R:\\*.*", TFindFilter::ffAny).empty());
}

TEST_F(PathLayer, SearchSkipsEntriesRemovedMeanwhileAndKeepsOddNames) {
  Put("d/a");
  Put("d/b");
  Put("d/c\xFF");
  TFileSearch s;
  TSearchRec rec;
  ASSERT_TRUE(s.FindFirst(u"Q:\\d\\*", TFindFilter::ffAny, rec));
  EXPECT_EQ(rec.Name, u"a");
  // b is removed between FindFirst and FindNext, and the search does not deliver it.
  fs::remove(root_ + "/d/b");
  ASSERT_TRUE(s.FindNext(rec));
  // The stored byte 0xFF comes back as U+DCFF.
  EXPECT_EQ(rec.Name, u"c\xDCFF");
  EXPECT_FALSE(s.FindNext(rec));
  // The name found opens the stored file.
  TFileStream f(u"Q:\\d\\" + rec.Name, fmOpenRead);
  // Four bytes, the content Put wrote, which shows the escaped name reached the real file.
  EXPECT_EQ(f.Size(), 4);
}

TEST_F(PathLayer, LongAndDottedNamesFailCleanly) {
  Put("d/x");
  // 5000 characters is far longer than a name the system accepts.
  const String longName = u"Q:\\d\\" + String(5000, u'n');
  EXPECT_THROW(TFileStream(longName, fmOpenRead), EFOpenError);
  EXPECT_TRUE(Search(longName, TFindFilter::ffAny).empty());
  // The ".." is resolved before the lookup, so d\..\D names d and its one entry x.
  EXPECT_EQ(Search(u"Q:\\d\\..\\D\\*", TFindFilter::ffAny).size(), 1u);
  // A mask whose last part is ".." delivers nothing.
  EXPECT_TRUE(Search(u"Q:\\d\\..", TFindFilter::ffAny).empty());
}
