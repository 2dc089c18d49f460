// A temporary folder per test, with helpers to lay out small trees.
#pragma once

#include <gtest/gtest.h>

#include <stdlib.h>

#include <filesystem>
#include <string>
#include <vector>

#include "kyn/platform/string.h"
#include "kyn/platform/stringlist.h"
#include "kyntest/tempdir.h"

namespace kyn::test {

namespace fs = std::filesystem;

class FsTest : public ::testing::Test {
 protected:
  // Absolute POSIX path of a leaf below the folder.
  std::string P(const std::string& leaf) const { return tmp_.File(leaf); }
  // The same as a library name.
  String N(const std::string& leaf) const { return Utf8ToString(P(leaf)); }
  void Put(const std::string& leaf, const std::string& bytes) const { tmp_.Put(leaf, bytes); }
  void Dir(const std::string& leaf) const { fs::create_directories(P(leaf)); }
  std::string Slurp(const std::string& leaf) const { return tmp_.Read(leaf); }
  bool Exists(const std::string& leaf) const { return fs::exists(fs::symlink_status(P(leaf))); }
  const kyntest::TempDir tmp_{"fs"};
  const std::string root_ = tmp_.Path();
};

// GIO reads HOME, XDG_DATA_HOME and XDG_CONFIG_HOME once per process, so the
// test program points them into one temporary folder before any test runs;
// the folder goes at exit. The trash is then the one in that folder for files
// on its file system (/tmp), wherever the user's home is.
inline const kyntest::TempDir kXdgDir{"xdg"};
inline const std::string kXdgHome = [] {
  const std::string home = kXdgDir.Path();
  setenv("HOME", home.c_str(), 1);
  setenv("XDG_DATA_HOME", (home + "/data").c_str(), 1);
  setenv("XDG_CONFIG_HOME", (home + "/config").c_str(), 1);
  fs::create_directories(home + "/data/applications");
  fs::create_directories(home + "/config");
  return home;
}();

inline std::vector<std::string> Lines(const TStringList& l) {
  std::vector<std::string> r;
  for (const String& s : l.Items()) r.push_back(StringToUtf8(s));
  return r;
}

inline std::string Bytes(size_t n) {
  std::string s(n, '\0');
  for (size_t i = 0; i < n; ++i) s[i] = static_cast<char>(i * 7 + i / 251);
  return s;
}

}  // namespace kyn::test
