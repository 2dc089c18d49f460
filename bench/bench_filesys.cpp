// FileCopyFeedBk on a 256 MiB file against cp and a copy_file_range loop,
// and ScanFilesToStrList of a tree of 100,000 files against find. All data
// lives in one temporary folder, made on first use and removed at exit.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <stdlib.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "kyn/filesys.h"

namespace {

namespace fs = std::filesystem;

// 256 MiB, written as 256 blocks of 1 MiB by BigFile and counted as the bytes processed by each
// copy benchmark.
constexpr int64_t kBigSize = int64_t(256) << 20;
// 100 folders of 1000 empty files each: both scans must report exactly 100,000 names.
constexpr int kDirs = 100, kFilesPerDir = 1000;

// The folder's name lives in a plain array: a static std::string would be
// destroyed before the exit handler that removes the folder runs.
char g_root[] = "/tmp/kyn-bench-fs-XXXXXX";

// mkdtemp fills in the XXXXXX of g_root in place, once, on first call; the exit handler removes
// the whole folder and passes an error_code so that a failed removal at exit does not throw.
const std::string& Root() {
  static const std::string root = [] {
    if (!mkdtemp(g_root)) std::abort();
    std::atexit([] {
      std::error_code ec;
      fs::remove_all(g_root, ec);
    });
    return std::string(g_root);
  }();
  return root;
}

const std::string& BigFile() {
  static const std::string path = [] {
    const std::string p = Root() + "/big.bin";
    std::vector<char> block(1 << 20);
    // Each byte is i * 31 + (i >> 9) truncated to 8 bits, and block[0] is then set to the block's
    // index (0 to 255), so that no two blocks are identical.
    for (size_t i = 0; i < block.size(); ++i) block[i] = static_cast<char>(i * 31 + (i >> 9));
    std::ofstream out(p, std::ios::binary);
    for (int64_t done = 0; done < kBigSize; done += static_cast<int64_t>(block.size())) {
      block[0] = static_cast<char>(done >> 20);
      out.write(block.data(), static_cast<std::streamsize>(block.size()));
    }
    return p;
  }();
  return path;
}

const std::string& Tree() {
  static const std::string tree = [] {
    const std::string t = Root() + "/tree";
    // create_directories also makes the tree folder itself on the first pass.
    for (int d = 0; d < kDirs; ++d) {
      const std::string dir = t + "/d" + std::to_string(d);
      fs::create_directories(dir);
      for (int f = 0; f < kFilesPerDir; ++f) {
        const int fd = ::open((dir + "/file" + std::to_string(f) + ".dat").c_str(), O_WRONLY | O_CREAT, 0644);
        if (fd >= 0) ::close(fd);
      }
    }
    return t;
  }();
  return tree;
}

void CopyKyn(benchmark::State& st) {
  const kyn::String src = kyn::Utf8ToString(BigFile()), dst = kyn::Utf8ToString(Root() + "/copy.bin");
  int64_t calls = 0;
  for (auto _ : st) {
    // Each iteration copies over the same copy.bin; calls counts the progress callbacks, kept
    // alive by DoNotOptimize.
    if (kyn::FileCopyFeedBk(src, dst, false, [&](int64_t, int64_t) { ++calls; }) != 0)
      st.SkipWithError("copy failed");
  }
  benchmark::DoNotOptimize(calls);
  st.SetBytesProcessed(st.iterations() * kBigSize);
}

void CopyCp(benchmark::State& st) {
  // The paths are in single quotes for the shell; both come from the mkdtemp template and hold no
  // quote.
  const std::string cmd = "cp '" + BigFile() + "' '" + Root() + "/copy.bin'";
  for (auto _ : st)
    if (std::system(cmd.c_str()) != 0) st.SkipWithError("cp failed");
  st.SetBytesProcessed(st.iterations() * kBigSize);
}

void CopyFileRange(benchmark::State& st) {
  for (auto _ : st) {
    const int in = ::open(BigFile().c_str(), O_RDONLY);
    const int out = ::open((Root() + "/copy.bin").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    // n starts at 1 only to enter the loop; null offsets use and advance the file positions, and
    // the loop ends when a call returns 0 at end of input or -1.
    for (ssize_t n = 1; n > 0;) n = ::copy_file_range(in, nullptr, out, nullptr, size_t(1) << 30, 0);
    ::close(in);
    ::close(out);
  }
  st.SetBytesProcessed(st.iterations() * kBigSize);
}

// Real time, since most of the work runs in the kernel or in a child process, which the thread's
// CPU time would not count.
BENCHMARK(CopyKyn)->Name("copy256M/kyn")->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(CopyCp)->Name("copy256M/cp")->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(CopyFileRange)->Name("copy256M/copy_file_range")->Unit(benchmark::kMillisecond)->UseRealTime();

void ScanKyn(benchmark::State& st) {
  const kyn::String mask = kyn::Utf8ToString(Tree() + "/*.*");
  for (auto _ : st) {
    kyn::TStringList list;
    kyn::ScanFilesToStrList(mask, true, &list);
    if (list.Count() != kDirs * kFilesPerDir) st.SkipWithError("wrong count");
  }
}

void ScanFind(benchmark::State& st) {
  // -type f prints one path per file, so the line count equals the file count.
  const std::string cmd = "find '" + Tree() + "' -type f";
  for (auto _ : st) {
    FILE* p = ::popen(cmd.c_str(), "r");
    std::vector<std::string> names;
    char line[4096];
    while (std::fgets(line, sizeof line, p)) names.emplace_back(line);
    ::pclose(p);
    if (names.size() != size_t(kDirs) * kFilesPerDir) st.SkipWithError("wrong count");
  }
}

BENCHMARK(ScanKyn)->Name("scan100k/kyn")->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(ScanFind)->Name("scan100k/find")->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
