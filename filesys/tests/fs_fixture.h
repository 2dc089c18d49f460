// A temporary folder per test, with helpers to lay out small trees.
#pragma once

#include <gtest/gtest.h>

#include <stdlib.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "kyn/platform/string.h"
#include "kyn/platform/stringlist.h"

namespace kyn::test {

namespace fs = std::filesystem;

class FsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    char tmpl[] = "/tmp/kyn-fs-XXXXXX";
    ASSERT_NE(mkdtemp(tmpl), nullptr);
    root_ = tmpl;
  }
  void TearDown() override {
    std::error_code ec;
    for (auto it = fs::recursive_directory_iterator(root_, ec); !ec && it != fs::end(it); it.increment(ec))
      if (!it->is_symlink()) fs::permissions(it->path(), fs::perms::owner_all, fs::perm_options::add, ec);
    fs::remove_all(root_, ec);
  }
  // Absolute POSIX path of a leaf below the folder.
  std::string P(const std::string& leaf) const { return root_ + "/" + leaf; }
  // The same as a library name.
  String N(const std::string& leaf) const { return Utf8ToString(P(leaf)); }
  void Put(const std::string& leaf, const std::string& bytes) const {
    fs::create_directories(fs::path(P(leaf)).parent_path());
    std::ofstream(P(leaf), std::ios::binary) << bytes;
  }
  void Dir(const std::string& leaf) const { fs::create_directories(P(leaf)); }
  std::string Slurp(const std::string& leaf) const {
    std::ifstream f(P(leaf), std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>());
  }
  bool Exists(const std::string& leaf) const { return fs::exists(fs::symlink_status(P(leaf))); }
  std::string root_;
};

// GIO reads XDG_DATA_HOME and XDG_CONFIG_HOME once per process, so the test
// program points them into one temporary folder before any test runs.
inline std::string MakeXdgHome() {
  char tmpl[] = "/tmp/kyn-xdg-XXXXXX";
  if (!mkdtemp(tmpl)) return {};
  const std::string home = tmpl;
  setenv("XDG_DATA_HOME", (home + "/data").c_str(), 1);
  setenv("XDG_CONFIG_HOME", (home + "/config").c_str(), 1);
  fs::create_directories(home + "/data/applications");
  fs::create_directories(home + "/config");
  std::atexit([] {
    std::error_code ec;
    fs::remove_all(getenv("XDG_DATA_HOME"), ec);
    fs::remove_all(getenv("XDG_CONFIG_HOME"), ec);
    fs::remove(fs::path(getenv("XDG_DATA_HOME")).parent_path(), ec);
  });
  return home;
}
inline const std::string kXdgHome = MakeXdgHome();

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
