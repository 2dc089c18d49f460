// kyn's saves, copies and appends under faults: killed at every call that
// changes a file (through the write-fault shim preloaded into kyn), ended by
// SIGINT or SIGTERM at such a call, cut off by a file-size limit or a full
// disk. Whatever the calls a correct save or copy makes, each destination
// file afterwards holds either its complete old or its complete new content,
// byte for byte; the only leftover a kill may leave is a temporary named
// ".NAME.kyn-partial-" and eight letters and digits; a signal kyn handles
// leaves none, and a failed or interrupted append is cut back.
#include <fcntl.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <regex>
#include <string>
#include <vector>

#include "kyn_runner.h"
#include "kyntest/small_disk.h"

using kyntest::ReadFile;
using kyntest::TempDir;
namespace fs = std::filesystem;

namespace {

// How the shim is to treat one run of kyn.
struct Fault {
  long at = 0;                  // the call at which the signal is raised; 0: none
  int signal = 0;               // that signal; 0: SIGKILL
  std::string countFile;        // where the shim writes its count at exit
  rlim_t fileSizeLimit = 0;     // RLIMIT_FSIZE for kyn; 0: none
};

struct ShimRun {
  int wait = -1;  // the raw wait status
  std::string err;
};

// Runs kyn with the shim preloaded, standard output to /dev/null.
ShimRun RunKynWithShim(const std::vector<std::string>& args, const Fault& f) {
  int err[2];
  if (pipe(err) != 0) return {};
  std::fflush(nullptr);
  const pid_t pid = fork();
  if (pid == 0) {
    const int null = open("/dev/null", O_RDWR);
    dup2(null, 0);
    dup2(null, 1);
    dup2(err[1], 2);
    close(err[0]);
    close(err[1]);
    setenv("LD_PRELOAD", KYN_WRITEFAULT_SHIM, 1);
    if (f.at > 0) setenv("KYN_WRITEFAULT_AT", std::to_string(f.at).c_str(), 1);
    if (f.signal > 0) setenv("KYN_WRITEFAULT_SIGNAL", std::to_string(f.signal).c_str(), 1);
    if (!f.countFile.empty()) setenv("KYN_WRITEFAULT_COUNT", f.countFile.c_str(), 1);
    if (f.fileSizeLimit > 0) {
      const rlimit lim{f.fileSizeLimit, f.fileSizeLimit};
      if (setrlimit(RLIMIT_FSIZE, &lim) != 0) _exit(126);
    }
    kyntest::ExecKyn(args);
  }
  close(err[1]);
  ShimRun r;
  char buf[4096];
  for (ssize_t n; (n = read(err[0], buf, sizeof buf)) > 0;) r.err.append(buf, static_cast<size_t>(n));
  close(err[0]);
  waitpid(pid, &r.wait, 0);
  return r;
}

constexpr char kShadowed[] =
    "the shim does not see kyn's calls: a sanitizer's interceptors in the program take them first";

std::string Describe(int wait) {
  if (WIFSIGNALED(wait)) return "ended by signal " + std::to_string(WTERMSIG(wait));
  if (WIFEXITED(wait)) return "exited with " + std::to_string(WEXITSTATUS(wait));
  return "status " + std::to_string(wait);
}

// Bytes that differ from position to position, so that a block written in
// the wrong place shows.
std::string Pattern(size_t n, unsigned seed) {
  std::string s(n, '\0');
  for (size_t i = 0; i < n; ++i) s[i] = static_cast<char>((i * 131 + i / 509 + seed * 17) & 0xFF);
  return s;
}

// Everything below a folder: relative path -> content, "/" for a folder.
using Listing = std::map<std::string, std::string>;
constexpr char kFolder[] = "/";

// A PDF file carries the time it was made; that stamp (of fixed length) is
// masked, so that two runs give the same content.
std::string Comparable(const fs::path& p, std::string content) {
  static const std::regex stamp(R"(/CreationDate \(D:[0-9]{14}Z\))");
  if (p.extension() == ".pdf") content = std::regex_replace(content, stamp, "/CreationDate (D:00000000000000Z)");
  return content;
}

Listing List(const std::string& root) {
  Listing l;
  std::error_code ec;
  for (auto it = fs::recursive_directory_iterator(root, ec); !ec && it != fs::end(it); it.increment(ec)) {
    const std::string rel = fs::relative(it->path(), root).string();
    l[rel] = it->is_directory() && !it->is_symlink() ? std::string(kFolder)
                                                     : Comparable(it->path(), ReadFile(it->path().string()));
  }
  return l;
}

// A leftover a kill may leave: the temporary of a save of NAME beside it.
bool IsTemporaryOf(const std::string& rel, const Listing& expected) {
  static const std::regex temp(R"(\.(.+)\.kyn-partial-[a-z0-9]{8})");
  const fs::path p(rel);
  std::smatch m;
  const std::string leaf = p.filename().string();
  if (!std::regex_match(leaf, m, temp)) return false;
  return expected.count((p.parent_path() / m[1].str()).string()) > 0;
}

// One command that writes files, in a folder laid out for it: the sources
// under in/, the destinations under out/.
struct Scenario {
  const char* name;
  std::function<void(const TempDir&)> lay;
  std::function<std::vector<std::string>(const TempDir&)> args;
};

std::string Csv() {
  std::string csv;
  for (int i = 0; i < 3000; ++i) csv += std::to_string((i * 7919) % 3001) + ",row " + std::to_string(i) + "\n";
  return csv;
}

// Lines enough for a text file to write in several blocks.
std::string HtmlTemplate() {
  std::string t;
  for (int i = 0; i < 4000; ++i) t += "<p>Paragraph " + std::to_string(i) + " of <#who> and some text to fill it.</p>\n";
  return t;
}

const Scenario kScenarios[] = {
    {"copy over an older file",
     [](const TempDir& d) {
       d.Put("in/src.bin", Pattern(20000, 1));
       d.Put("out/dst.bin", "an older copy\n");
     },
     [](const TempDir& d) { return std::vector<std::string>{"copy", d.File("in/src.bin"), d.File("out/dst.bin")}; }},
    {"copy to a missing file",
     [](const TempDir& d) {
       d.Put("in/src.bin", Pattern(20000, 2));
       fs::create_directories(d.File("out"));
     },
     [](const TempDir& d) { return std::vector<std::string>{"copy", d.File("in/src.bin"), d.File("out/dst.bin")}; }},
    {"copy --tree over an older copy",
     [](const TempDir& d) {
       d.Put("in/tree/a.bin", Pattern(20000, 3));
       d.Put("in/tree/b.txt", Pattern(9000, 4));
       d.Put("in/tree/sub/c.txt", "c, new\n");
       d.Put("in/tree/sub/deeper/d.bin", Pattern(17000, 5));
       d.Put("in/tree/sub/only-new.txt", "not in the old copy\n");
       d.Put("out/tree/a.bin", Pattern(30000, 6));
       d.Put("out/tree/b.txt", "b, old\n");
       d.Put("out/tree/sub/c.txt", "c, old\n");
       d.Put("out/tree/sub/deeper/d.bin", Pattern(100, 7));
     },
     [](const TempDir& d) {
       return std::vector<std::string>{"copy", "--tree", d.File("in/tree"), d.File("out/tree")};
     }},
    {"table sort --out",
     [](const TempDir& d) {
       d.Put("in/t.csv", Csv());
       d.Put("out/sorted.csv", "old,sorted\n");
     },
     [](const TempDir& d) {
       return std::vector<std::string>{"table", "sort", d.File("in/t.csv"), "--col", "1", "--out",
                                       d.File("out/sorted.csv")};
     }},
    {"html --out (a text file)",
     [](const TempDir& d) {
       d.Put("in/page.tpl", HtmlTemplate());
       d.Put("out/page.html", "<p>the old page</p>\r\n");
     },
     [](const TempDir& d) {
       return std::vector<std::string>{"html", d.File("in/page.tpl"), "--set", "who=everyone", "--out",
                                       d.File("out/page.html")};
     }},
    {"label write --out (a text file)",
     [](const TempDir& d) { d.Put("out/label.xml", "<old/>\r\n"); },
     [](const TempDir& d) {
       return std::vector<std::string>{"label", "write", "--id", "a", "--caption", "new", "--out",
                                       d.File("out/label.xml")};
     }},
    {"frames --png",
     [](const TempDir& d) { d.Put("out/frames.png", "not yet a picture"); },
     [](const TempDir& d) { return std::vector<std::string>{"frames", "--png", d.File("out/frames.png")}; }},
    {"marks --pdf (a file stream)",
     [](const TempDir& d) { d.Put("out/marks.pdf", "%PDF old"); },
     [](const TempDir& d) { return std::vector<std::string>{"marks", "--pdf", d.File("out/marks.pdf")}; }},
};

// The points to fault: all of them, or when there are many the first and
// last ones and an even spread between, so that every phase is met.
std::vector<long> Points(long total) {
  constexpr long kAll = 40, kEnds = 10, kBetween = 20;
  std::vector<long> points;
  if (total <= kAll) {
    for (long n = 1; n <= total; ++n) points.push_back(n);
    return points;
  }
  for (long n = 1; n <= kEnds; ++n) points.push_back(n);
  for (long k = 1; k <= kBetween; ++k) points.push_back(kEnds + k * (total - 2 * kEnds) / (kBetween + 1));
  for (long n = total - kEnds + 1; n <= total; ++n) points.push_back(n);
  return points;
}

// What a clean run of a scenario gives: the number of points and the
// listings before and after. Sets skip when the shim cannot see kyn's calls.
struct CleanRun {
  long points = 0;
  Listing before, after;
  std::string skip;
};

CleanRun RunClean(const Scenario& s) {
  CleanRun c;
  TempDir dir("wf");
  s.lay(dir);
  c.before = List(dir.Path());
  Fault f;
  f.countFile = dir.File("count");
  const ShimRun r = RunKynWithShim(s.args(dir), f);
  EXPECT_TRUE(WIFEXITED(r.wait) && WEXITSTATUS(r.wait) == 0) << s.name << ": " << Describe(r.wait) << r.err;
  long active = -1;
  std::ifstream(f.countFile) >> c.points >> active;
  fs::remove(f.countFile);
  c.after = List(dir.Path());
  if (active == 0)
    c.skip = kShadowed;
  else
    EXPECT_GT(c.points, 0) << s.name << ": the shim counted nothing";
  return c;
}

// After a run stopped anywhere: each destination under out/ holds its old or
// its new content, sources and everything else are as before, and what is
// left over is a temporary beside a destination (allowed or not).
void ExpectOldOrNew(const std::string& what, const CleanRun& c, const Listing& now, bool temporariesAllowed) {
  for (const auto& [rel, old] : c.before) {
    const auto it = now.find(rel);
    const auto fresh = c.after.find(rel);
    if (it == now.end()) {
      ADD_FAILURE() << what << ": " << rel << " is gone";
    } else if (it->second != old && (fresh == c.after.end() || it->second != fresh->second)) {
      ADD_FAILURE() << what << ": " << rel << " is neither old nor new (" << it->second.size() << " bytes)";
    }
  }
  for (const auto& [rel, content] : now) {
    if (c.before.count(rel)) continue;
    const auto fresh = c.after.find(rel);
    if (fresh != c.after.end()) {
      EXPECT_TRUE(content == fresh->second) << what << ": " << rel << " is not the complete new file ("
                                            << content.size() << " bytes)";
    } else if (!temporariesAllowed || !IsTemporaryOf(rel, c.after)) {
      ADD_FAILURE() << what << ": " << rel << " was left behind";
    }
  }
}

}  // namespace

// kyn killed (SIGKILL) at every call that changes a file, or at a spread of
// them covering each phase: no destination is ever torn.
TEST(KynWriteFaults, KilledAnywhereEachFileIsOldOrNew) {
  for (const Scenario& s : kScenarios) {
    SCOPED_TRACE(s.name);
    const CleanRun c = RunClean(s);
    if (!c.skip.empty()) GTEST_SKIP() << c.skip;
    ASSERT_NE(c.before, c.after) << "the clean run changed nothing";
    for (const long n : Points(c.points)) {
      TempDir dir("wf");
      s.lay(dir);
      Fault f;
      f.at = n;
      const ShimRun r = RunKynWithShim(s.args(dir), f);
      const std::string what = std::string(s.name) + ", killed at call " + std::to_string(n) + " of " +
                               std::to_string(c.points);
      EXPECT_TRUE(WIFSIGNALED(r.wait) && WTERMSIG(r.wait) == SIGKILL) << what << ": " << Describe(r.wait);
      ExpectOldOrNew(what, c, List(dir.Path()), true);
    }
  }
}

// SIGINT and SIGTERM at each call of a save: kyn dies by the signal, the old
// file is intact until the new one is in place, and no temporary is left.
TEST(KynWriteFaults, InterruptedSaveLeavesNoTemporary) {
  // html --out: a text file written in several blocks.
  const Scenario& save = *std::find_if(std::begin(kScenarios), std::end(kScenarios),
                                       [](const Scenario& s) { return std::string(s.name).rfind("html", 0) == 0; });
  const CleanRun c = RunClean(save);
  if (!c.skip.empty()) GTEST_SKIP() << c.skip;
  ASSERT_GE(c.points, 3);
  for (const int sig : {SIGINT, SIGTERM}) {
    for (long n = 1; n <= c.points; ++n) {
      TempDir dir("wf");
      save.lay(dir);
      Fault f;
      f.at = n;
      f.signal = sig;
      const ShimRun r = RunKynWithShim(save.args(dir), f);
      const std::string what = "signal " + std::to_string(sig) + " at call " + std::to_string(n);
      EXPECT_TRUE(WIFSIGNALED(r.wait) && WTERMSIG(r.wait) == sig) << what << ": " << Describe(r.wait);
      const Listing now = List(dir.Path());
      ExpectOldOrNew(what, c, now, false);
      if (n == 1) {
        EXPECT_EQ(now, c.before) << what << ": the save had barely begun";
      }
    }
  }
}

// Ctrl-C (SIGINT) during a tree copy, at each of its calls that change a
// file: kyn stops, says how many files are complete and which one was in
// progress; the complete ones stay, the one in progress keeps its old
// content (or is not made), no later file is started and no temporary is
// left.
TEST(KynWriteFaults, InterruptedTreeCopyKeepsTheFilesItFinished) {
  // b.bin takes more than one step of the copy.
  const std::string big = Pattern((9 << 20) + 100, 8);
  const auto lay = [&](const TempDir& d) {
    d.Put("src/a.txt", "alpha");
    d.Put("src/b.bin", big);
    d.Put("src/c.txt", "gamma");
    d.Put("dst/b.bin", "old b");
  };
  const auto args = [](const TempDir& d) {
    return std::vector<std::string>{"copy", "--tree", d.File("src"), d.File("dst")};
  };
  TempDir clean("wf");
  lay(clean);
  Fault counting;
  counting.countFile = clean.File("count");
  const ShimRun r = RunKynWithShim(args(clean), counting);
  ASSERT_TRUE(WIFEXITED(r.wait) && WEXITSTATUS(r.wait) == 0) << Describe(r.wait) << r.err;
  long points = 0, active = -1;
  std::ifstream(counting.countFile) >> points >> active;
  if (active == 0) GTEST_SKIP() << kShadowed;
  ASSERT_GT(points, 6);
  const std::map<std::string, std::string> done{{"a.txt", "alpha"}, {"b.bin", big}, {"c.txt", "gamma"}};
  bool cutInB = false;
  for (long n = 1; n <= points; ++n) {
    const std::string what = "SIGINT at call " + std::to_string(n) + " of " + std::to_string(points);
    TempDir dir("wf");
    lay(dir);
    Fault f;
    f.at = n;
    f.signal = SIGINT;
    const ShimRun ended = RunKynWithShim(args(dir), f);
    EXPECT_TRUE(WIFEXITED(ended.wait) && WEXITSTATUS(ended.wait) == 1) << what << ": " << Describe(ended.wait);
    // The files complete, in byte order; the first one that is not, and all
    // after it, have their old content (or none).
    int complete = 0;
    std::string cut;
    for (const auto& [name, content] : done) {
      const std::string path = dir.File("dst/" + name);
      const std::string now = fs::exists(path) ? ReadFile(path) : "(none)";
      if (now == content) {
        EXPECT_TRUE(cut.empty()) << what << ": " << name << " was copied after the copy stopped";
        ++complete;
        continue;
      }
      EXPECT_EQ(now, name == "b.bin" ? "old b" : "(none)") << what << ": " << name << " is neither old nor new";
      if (cut.empty()) cut = name;
    }
    // Stopped between two files, or in the middle of the first one that is
    // not complete.
    const std::string stopped =
        "kyn: copy interrupted: " + std::to_string(complete) + (complete == 1 ? " file" : " files") + " complete";
    if (ended.err != stopped + "\n") {
      EXPECT_EQ(ended.err, stopped + "; '" + dir.File("dst/" + cut) + "' was in progress and not written\n") << what;
      cutInB = cutInB || cut == "b.bin";
    }
    std::vector<std::string> left;
    for (const auto& e : fs::directory_iterator(dir.File("dst"))) left.push_back(e.path().filename().string());
    for (const std::string& name : left) EXPECT_TRUE(done.count(name)) << what << ": " << name << " was left";
  }
  EXPECT_TRUE(cutInB) << "no call came while b.bin was copied";
}

// An append (label write --append) ended by SIGINT or SIGTERM at any of its
// calls, or cut off by a file-size limit, is cut back: the file holds its old
// content and no torn element.
TEST(KynWriteFaults, InterruptedOrFailedAppendIsCutBack) {
  const auto lay = [](const TempDir& d) {
    // An element long enough to be written in several blocks.
    const auto r = kyntest::RunKyn({"label", "write", "--id", "first", "--caption", std::string(3000, 'x'), "--out",
                                    d.File("labels.xml")});
    ASSERT_EQ(r.status, 0) << r.err;
  };
  const auto append = [](const std::string& file) {
    return std::vector<std::string>{"label", "write", "--append", "--id", "second", "--caption",
                                    std::string(100000, 'y'), "--out", file};
  };
  TempDir clean("wf");
  lay(clean);
  const std::string old = ReadFile(clean.File("labels.xml"));
  Fault counting;
  counting.countFile = clean.File("count");
  const ShimRun r = RunKynWithShim(append(clean.File("labels.xml")), counting);
  ASSERT_TRUE(WIFEXITED(r.wait) && WEXITSTATUS(r.wait) == 0) << Describe(r.wait) << r.err;
  long points = 0, active = -1;
  std::ifstream(counting.countFile) >> points >> active;
  const std::string appended = ReadFile(clean.File("labels.xml"));
  ASSERT_GT(appended.size(), old.size() + 100000);

  // A file-size limit just past the old content: the write fails halfway.
  {
    TempDir dir("wf");
    lay(dir);
    Fault f;
    f.fileSizeLimit = old.size() + 5000;
    const ShimRun limited = RunKynWithShim(append(dir.File("labels.xml")), f);
    EXPECT_TRUE(WIFEXITED(limited.wait) && WEXITSTATUS(limited.wait) == 2) << Describe(limited.wait);
    EXPECT_TRUE(ReadFile(dir.File("labels.xml")) == old) << "the failed append left a torn element";
    EXPECT_EQ(dir.Names(), std::vector<std::string>{"labels.xml"});
  }

  if (active == 0) GTEST_SKIP() << kShadowed;
  ASSERT_GT(points, 0);
  for (const int sig : {SIGINT, SIGTERM}) {
    for (long n = 1; n <= points; ++n) {
      TempDir dir("wf");
      lay(dir);
      Fault f;
      f.at = n;
      f.signal = sig;
      const ShimRun ended = RunKynWithShim(append(dir.File("labels.xml")), f);
      const std::string what = "signal " + std::to_string(sig) + " at call " + std::to_string(n);
      EXPECT_TRUE(WIFSIGNALED(ended.wait) && WTERMSIG(ended.wait) == sig) << what << ": " << Describe(ended.wait);
      // Cut back unless the append was complete (kyn's last calls come after
      // it: the removal of its scratch file).
      const std::string now = ReadFile(dir.File("labels.xml"));
      EXPECT_TRUE(now == old || now == appended) << what << ": the append was not cut back";
      if (n == 1) {
        EXPECT_TRUE(now == old) << what << ": the append had barely begun";
      }
      EXPECT_EQ(dir.Names(), std::vector<std::string>{"labels.xml"}) << what;
    }
  }
}

// On a real full disk: a save by name that does not fit keeps the old file
// and leaves no temporary; an append that does not fit is cut back.
TEST(KynWriteFaults, FullDiskLosesNothing) {
  const kyntest::SmallDiskRun disk = kyntest::RunOnSmallDisk(64 * 1024, [](const std::string& root) {
    std::string complaints;
    const auto expect = [&](const std::string& what, bool ok) {
      if (!ok) complaints += what + "; ";
    };
    const std::string tpl = root + "/page.tpl", page = root + "/page.html", labels = root + "/labels.xml";
    kyntest::WriteFile(tpl, HtmlTemplate().substr(0, 16000));
    const std::string old(16000, 'o');
    kyntest::WriteFile(page, old);
    // Each tag replaced by a long text: far more than the disk holds.
    auto r = kyntest::RunKyn({"html", tpl, "--set", "who=" + std::string(200, 'w'), "--out", page});
    expect("html: status " + std::to_string(r.status), r.status == 2);
    expect("html: the old page changed", ReadFile(page) == old);

    r = kyntest::RunKyn({"label", "write", "--id", "first", "--out", labels});
    expect("label write: status " + std::to_string(r.status), r.status == 0);
    const std::string oldLabels = ReadFile(labels);
    r = kyntest::RunKyn(
        {"label", "write", "--append", "--id", "second", "--caption", std::string(100000, 'y'), "--out", labels});
    expect("label write --append: status " + std::to_string(r.status), r.status == 2);
    expect("label write --append: the append that did not fit left a torn element", ReadFile(labels) == oldLabels);

    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator(root)) names.push_back(e.path().filename().string());
    std::sort(names.begin(), names.end());
    expect("left behind: more than the three files", names == std::vector<std::string>{"labels.xml", "page.html",
                                                                                          "page.tpl"});
    return complaints;
  });
  if (disk.skipped) GTEST_SKIP() << disk.message;
  EXPECT_EQ(disk.message, "");
}

// The demo replaces the files it writes in its folder as every save does:
// a file there that is a hard link of a user's file is replaced by a new
// file, never written through, so the user's file keeps its content.
TEST(KynWriteFaults, DemoWritesNoFileInPlace) {
  TempDir first;
  ASSERT_EQ(kyntest::RunKyn({"demo", "--dir", first.File("out")}).status, 0);
  std::vector<std::string> written;
  for (const auto& e : fs::directory_iterator(first.File("out")))
    if (e.is_regular_file()) written.push_back(e.path().filename().string());
  ASSERT_GE(written.size(), 5u);

  TempDir dir;
  for (const std::string& name : written) {
    dir.Put("mine/" + name, "the user's own " + name);
    fs::create_directories(dir.File("out"));
    fs::create_hard_link(dir.File("mine/" + name), dir.File("out/" + name));
  }
  const auto r = kyntest::RunKyn({"demo", "--dir", dir.File("out")});
  ASSERT_EQ(r.status, 0) << r.err;
  for (const std::string& name : written) {
    EXPECT_EQ(ReadFile(dir.File("mine/" + name)), "the user's own " + name) << name << " was written in place";
    EXPECT_EQ(ReadFile(dir.File("out/" + name)), ReadFile(first.File("out/" + name))) << name;
  }
}
