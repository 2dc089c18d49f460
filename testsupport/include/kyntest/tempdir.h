// Temporary folders and files for tests. Each is made under /tmp with a
// unique name and removed with everything in it when it goes out of scope,
// also when a failed assertion leaves the test early. Files are written and
// read as raw bytes.
#pragma once

#include <stdlib.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <sstream>
#include <string>
#include <vector>

namespace kyntest {

inline std::string ReadFile(const std::string& path) {
  std::ifstream f(path, std::ios::binary);
  std::ostringstream all;
  if (f) all << f.rdbuf();  // block by block, also in an unoptimised build
  return all.str();
}

inline void WriteFile(const std::string& path, const std::string& bytes) {
  std::ofstream(path, std::ios::binary) << bytes;
}

// A folder /tmp/kyn-PREFIX-XXXXXX (or in another folder than /tmp, for a
// test that needs another file system). When it cannot be made the
// constructor raises std::runtime_error, which fails the test that wanted it.
class TempDir {
 public:
  explicit TempDir(const std::string& prefix = "test", const std::string& base = "/tmp") {
    std::string tmpl = base + "/kyn-" + prefix + "-XXXXXX";
    if (!mkdtemp(tmpl.data())) throw std::runtime_error("cannot make a temporary folder " + tmpl);
    path_ = tmpl;
  }
  // Tests may leave entries without permissions (to make a copy or a save
  // fail); the owner gets them back first, so that everything can go.
  ~TempDir() {
    namespace fs = std::filesystem;
    std::error_code ec, ignored;
    fs::permissions(path_, fs::perms::owner_all, fs::perm_options::add, ignored);
    for (auto it = fs::recursive_directory_iterator(path_, ec); !ec && it != fs::end(it); it.increment(ec))
      if (!it->is_symlink(ignored)) fs::permissions(it->path(), fs::perms::owner_all, fs::perm_options::add, ignored);
    fs::remove_all(path_, ignored);
  }
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;

  const std::string& Path() const { return path_; }
  // The path of leaf (which may hold '/') inside the folder.
  std::string File(const std::string& leaf) const { return path_ + "/" + leaf; }
  // Writes the bytes to leaf, making the folders above it; returns its path.
  std::string Put(const std::string& leaf, const std::string& bytes) const {
    const std::string p = File(leaf);
    std::error_code ec;
    std::filesystem::create_directories(std::filesystem::path(p).parent_path(), ec);
    WriteFile(p, bytes);
    return p;
  }
  std::string Read(const std::string& leaf) const { return ReadFile(File(leaf)); }
  // The names directly inside the folder, sorted.
  std::vector<std::string> Names() const {
    std::vector<std::string> names;
    std::error_code ec;
    for (auto it = std::filesystem::directory_iterator(path_, ec); !ec && it != std::filesystem::end(it);
         it.increment(ec))
      names.push_back(it->path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
  }

 private:
  std::string path_;
};

// One file /tmp/kyn-PREFIX-XXXXXX holding the given bytes, removed at the end.
// When it cannot be made or written the constructor raises std::runtime_error.
class TempFile {
 public:
  explicit TempFile(const std::string& bytes, const std::string& prefix = "test") {
    std::string tmpl = "/tmp/kyn-" + prefix + "-XXXXXX";
    const int fd = mkstemp(tmpl.data());
    if (fd < 0) throw std::runtime_error("cannot make a temporary file " + tmpl);
    size_t done = 0;
    while (done < bytes.size()) {
      const ssize_t n = write(fd, bytes.data() + done, bytes.size() - done);
      if (n <= 0) break;
      done += static_cast<size_t>(n);
    }
    close(fd);
    if (done < bytes.size()) {
      unlink(tmpl.c_str());
      throw std::runtime_error("cannot write the temporary file " + tmpl);
    }
    path_ = tmpl;
  }
  ~TempFile() { unlink(path_.c_str()); }
  TempFile(const TempFile&) = delete;
  TempFile& operator=(const TempFile&) = delete;

  const std::string& Path() const { return path_; }

 private:
  std::string path_;
};

}  // namespace kyntest
