// File-system subcommands: copy (with a progress bar on a terminal and
// Ctrl-C to stop), ls, count, find, du, rmtree, trash, and the drive and
// system queries drives, free, sysdirs, env, assoc. Names may be Windows
// style ("C:\data\*.txt") or POSIX paths.
#include <signal.h>
#include <unistd.h>

#include <cctype>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iostream>
#include <memory>
#include <sstream>
#include <string>

#include "cli.h"
#include "kyn/filesys.h"
#include "kyn/platform/exceptions.h"
#include "kyn/platform/filesystem.h"
#include "kyn/platform/path.h"

namespace {

using kyn::cli::Failure;
using kyn::cli::Name16;
using kyn::cli::Name8;
using kyn::cli::U16;
using kyn::cli::U8;
using kyn::cli::UsageError;
using Clock = std::chrono::steady_clock;

// Output that has a line per file is written in blocks of this size.
constexpr size_t kOutBlock = 1 << 16;

std::string HumanBytes(double bytes) {
  const char* units[] = {"B", "KiB", "MiB", "GiB", "TiB"};
  int u = 0;
  while (bytes >= 1024 && u < 4) {
    bytes /= 1024;
    ++u;
  }
  char buf[32];
  std::snprintf(buf, sizeof buf, u == 0 ? "%.0f %s" : "%.1f %s", bytes, units[u]);
  return buf;
}

// Progress of a copy: a bar on standard error when it is a terminal.
class Progress {
 public:
  // Whether to draw is decided once, when the object is built. tree_ only adds the file count to
  // the bar.
  explicit Progress(bool tree) : tree_(tree), show_(isatty(STDERR_FILENO) != 0) {}

  // Called with the bytes done of the current file and the files started.
  void Update(int64_t fileDone, int64_t fileSize, int32_t files) {
    // When the file counter changes, the last byte count reported for the previous file is added
    // to finished_. For example, a file ending at 8192 followed by Update(0, n, 2) gives finished_
    // = 8192 and Bytes() = 8192.
    if (files != files_) {
      finished_ += lastFileDone_;
      files_ = files;
    }
    lastFileDone_ = fileDone;
    fileSize_ = fileSize;
    // The counters are kept even without a terminal, because the copy summary reads Bytes() in
    // either case.
    if (!show_) return;
    const auto now = Clock::now();
    // Redraws at most every 100 ms. A lastDraw_ at the clock's epoch always passes this test, so
    // the first update draws at once.
    if (now - lastDraw_ < std::chrono::milliseconds(100)) return;
    lastDraw_ = now;
    Draw();
  }
  int64_t Bytes() const { return finished_ + lastFileDone_; }
  int32_t Files() const { return files_; }
  // A line of its own on standard error, below the bar when one is shown.
  void Note(const std::string& text) {
    // The newline is emitted only when a bar has been drawn on the current line. Resetting
    // lastDraw_ marks the line as clear and lets the next Update redraw immediately.
    if (show_ && lastDraw_ != Clock::time_point{}) std::fputc('\n', stderr);
    std::fprintf(stderr, "%s\n", text.c_str());
    lastDraw_ = {};
  }
  // Draws once more regardless of the 100 ms limit, so the final state shows, then ends the bar's
  // line.
  void End() {
    if (show_) {
      Draw();
      std::fputc('\n', stderr);
    }
  }

 private:
  void Draw() const {
    const double secs = std::chrono::duration<double>(Clock::now() - start_).count();
    const double rate = secs > 0 ? static_cast<double>(Bytes()) / secs : 0;
    // The percentage is of the current file only, and a zero-size file shows 100. For example,
    // 4096 of 16384 gives 25, which fills 5 of the 20 bar cells.
    const int pct = fileSize_ > 0 ? static_cast<int>(100 * lastFileDone_ / fileSize_) : 100;
    std::string bar(20, ' ');
    for (int i = 0; i < pct / 5; ++i) bar[static_cast<size_t>(i)] = '#';
    // '\r' returns to the start of the line, and the trailing spaces written below cover what a
    // longer earlier line left behind.
    std::fprintf(stderr, "\r[%s] %3d%%  %s", bar.c_str(), pct, HumanBytes(static_cast<double>(Bytes())).c_str());
    if (tree_) std::fprintf(stderr, "  %d files", files_);
    std::fprintf(stderr, "  %s/s   ", HumanBytes(rate).c_str());
    std::fflush(stderr);
  }

  bool tree_, show_;
  int32_t files_ = 0;
  int64_t finished_ = 0, lastFileDone_ = 0, fileSize_ = 0;
  Clock::time_point start_ = Clock::now(), lastDraw_{};
};

// The handler only calls the library's abort request, and the copy loop notices it. C linkage
// matches what sigaction expects.
extern "C" void OnInterrupt(int) { kyn::AbortAnyFileCopying(); }

// Ctrl-C asks the running copy to stop while this object lives.
class InterruptStopsCopy {
 public:
  // The previous SIGINT disposition is saved in old_ and restored by the destructor. sa_flags
  // stays zero.
  InterruptStopsCopy() {
    struct sigaction sa {};
    sa.sa_handler = OnInterrupt;
    sigemptyset(&sa.sa_mask);
    sigaction(SIGINT, &sa, &old_);
  }
  ~InterruptStopsCopy() { sigaction(SIGINT, &old_, nullptr); }

 private:
  struct sigaction old_ {};
};

// Decodes the negative results of FileCopyFeedBk. Any other nonzero value reads "failed".
const char* CopyStatusText(int32_t status) {
  switch (status) {
    case -1: return "cannot open the source for reading";
    case -2: return "cannot create the destination";
    case -3: return "write error";
    case -4: return "read error";
  }
  return "failed";
}

// What an interrupted copy leaves: the files that were complete and the one
// that was in progress, which was not written.
std::string InterruptedCopy(bool tree) {
  // An empty target means the interruption came between files, so nothing partial was left.
  const std::string cut = kyn::AbortedCopyTarget().empty() ? std::string() : Name8(kyn::AbortedCopyTarget());
  if (!tree) return "copy interrupted: " + (cut.empty() ? "the file was complete" : "'" + cut + "' was not written");
  const int32_t done = kyn::TreeCopyFilesDone();
  std::string text = "copy interrupted: " + std::to_string(done) + (done == 1 ? " file" : " files") + " complete";
  if (!cut.empty()) text += "; '" + cut + "' was in progress and not written";
  return text;
}

void Copy(const std::string& src, const std::string& dst, bool tree, bool attrs, bool sync) {
  Progress progress(tree);
  kyn::TCopyOptions options;
  options.Sync = sync;
  int32_t status = 0;
  {
    // The guard's scope ends before the status checks below, so Ctrl-C behaves as before once
    // copying is over.
    InterruptStopsCopy guard;
    try {
      if (tree) {
        // Both tree checks run before anything is copied. A missing source is status 2, and a
        // destination inside the source is a usage error.
        if (!kyn::DirExists(Name16(src))) throw Failure("copy: cannot read folder '" + src + "'", 2);
        if (kyn::PathIsInside(Name16(dst), Name16(src)))
          throw UsageError("copy: the destination '" + dst + "' lies inside the source");
        kyn::CopyFileTree(
            Name16(src), Name16(dst), attrs,
            [&](int64_t done, int64_t size, const kyn::String&, int32_t files) { progress.Update(done, size, files); },
            [&](const kyn::String&, const kyn::String& message) { progress.Note("kyn: copy: " + Name8(message)); },
            options);
      } else {
        // "-" is read through the /dev/stdin path, so the same file copy handles a pipe.
        const kyn::String source = src == "-" ? kyn::String(u"/dev/stdin") : Name16(src);
        status = kyn::FileCopyFeedBk(
            source, Name16(dst), attrs, [&](int64_t done, int64_t size) { progress.Update(done, size, 1); }, options);
      }
    } catch (const kyn::Exception& e) {
      // The bar's line is ended before the failure message is printed.
      progress.End();
      throw Failure(std::string("copy: ") + e.what(), 2);
    }
  }
  progress.End();
  // A copy error status is reported before the abort flag is checked, and each exits with a
  // different status (2 or 1).
  if (status != 0)
    throw Failure(std::string("copy: ") + CopyStatusText(status) + ": " + Name8(kyn::LastCopyError()), 2);
  if (kyn::FileCopyingAborted()) throw Failure(InterruptedCopy(tree), 1);
  // A single-file copy always counts as one file.
  const int32_t files = tree ? kyn::TreeCopyFilesDone() : 1;
  std::ostringstream summary;
  summary << files << (files == 1 ? " file, " : " files, ") << progress.Bytes() << " bytes copied";
  // Any failed entry in a tree makes the command exit with 2, and the summary line is not printed.
  if (tree && kyn::TreeCopyFailures() > 0) {
    const int32_t n = kyn::TreeCopyFailures();
    throw Failure("copy: " + std::to_string(n) + (n == 1 ? " entry" : " entries") + " could not be copied; " +
                      std::to_string(files) + (files == 1 ? " file" : " files") + " copied",
                  2);
  }
  std::cout << summary.str() << '\n';
}

// A mask whose folder does not exist is a missing input (status 2), not an
// empty answer.
void RequireMaskFolder(const std::string& cmd, const std::string& mask) {
  const kyn::String m = Name16(mask);
  const kyn::String folder = m.substr(0, m.size() - kyn::StripPath(m).size());
  if (!folder.empty() && !kyn::DirExists(folder)) throw Failure(cmd + ": no folder '" + Name8(folder) + "'", 2);
}

// Ends with status 1 (no match) when `found` is false.
void AnswerOrNo(bool found) {
  // Throws instead of returning, so nothing after this call runs when there is no match.
  if (!found) throw kyn::cli::ExitStatus{1};
}

uint8_t DriveNumber(const std::string& letter) {
  const std::string rest = letter.empty() ? std::string() : letter.substr(1);
  // Accepts "C", "c:", "C:\" and "C:/", and nothing else.
  const bool ok = !letter.empty() && std::isalpha(static_cast<unsigned char>(letter[0])) &&
                  (rest.empty() || rest == ":" || rest == ":\\" || rest == ":/");
  if (!ok) throw UsageError("free: '" + letter + "' is not a drive letter (A to Z)");
  // A zero-based drive number, so "c:" gives 2.
  return static_cast<uint8_t>(std::toupper(static_cast<unsigned char>(letter[0])) - 'A');
}

// Names the values returned by GetDiskDriveType. Any unlisted value reads "unknown".
const char* DriveTypeName(int32_t type) {
  switch (type) {
    case 2: return "removable";
    case 3: return "fixed";
    case 4: return "network";
    case 5: return "cd-rom";
    case 6: return "ram disk";
    case 1: return "no root folder";
  }
  return "unknown";
}

int64_t StdinSize() {
  char buf[65536];
  int64_t n = 0;
  // Reads until fread returns 0, which happens at end of input or on error, and ferror then tells
  // the two apart.
  for (size_t got; (got = std::fread(buf, 1, sizeof buf, stdin)) > 0;) n += static_cast<int64_t>(got);
  if (std::ferror(stdin)) throw Failure("du: cannot read standard input", 2);
  return n;
}

// rmtree: refusals in rm's words, then the deletion.
void RemoveTree(const std::string& dir) {
  // An empty name is rejected as usage before any refusal check.
  if (dir.empty()) throw UsageError("rmtree: an empty folder name");
  const kyn::String name = Name16(dir);
  // Refusals are checked before anything is deleted, each with its own message and status 2.
  switch (kyn::DelDirTreeRefusal(name)) {
    case kyn::TDelTreeRefusal::dtrDotName:
      throw Failure("rmtree: refusing to remove '.' or '..' directory: skipping '" + dir + "'", 2);
    case kyn::TDelTreeRefusal::dtrSystemRoot:
      throw Failure("rmtree: it is dangerous to operate recursively on '" + dir + "'", 2);
    case kyn::TDelTreeRefusal::dtrWorkingFolder:
      throw Failure("rmtree: refusing to remove '" + dir + "': it holds the current working folder", 2);
    case kyn::TDelTreeRefusal::dtrNone:
      break;
  }
  // DelDirTree returns the entry it could not delete, or an empty string on success.
  const kyn::String failed = kyn::DelDirTree(name);
  if (!failed.empty()) throw Failure("rmtree: cannot delete '" + Name8(failed) + "'", 2);
}

// trash: a folder name moves the folder, a mask the files it matches; every
// failure is reported with the trash's reason.
void Trash(const std::string& mask) {
  const kyn::String name = Name16(mask);
  int32_t failed = 0;
  // Each failure is counted and printed, and the move continues with the rest.
  const kyn::TRecycleFailure report = [&](const kyn::String& entry, const kyn::String& reason) {
    ++failed;
    std::cerr << "trash: cannot move '" << Name8(entry) << "' to the trash: " << U8(reason) << '\n';
  };
  // A name without wildcards that is an existing folder moves the whole folder, and the mask path
  // is skipped.
  if (!kyn::HasWildcards(name) && kyn::DirExists(name)) {
    // The reasons were already printed by report, so only the exit status is set.
    if (!kyn::MoveFolderToRecycleBin(name, report)) throw kyn::cli::ExitStatus{2};
    std::cout << "1 folder moved to the trash\n";
    return;
  }
  RequireMaskFolder("trash", mask);
  // n counts the files actually moved, separately from the failures counted by report.
  const int32_t n = kyn::MoveToRecycleBin(name, report);
  const std::string summary = std::to_string(n) + (n == 1 ? " file" : " files") + " moved to the trash";
  // Any failure gives status 2 even if some files moved. The summary then goes into the message.
  if (failed > 0) throw Failure("trash: " + std::to_string(failed) + " file(s) could not be moved; " + summary, 2);
  std::cout << summary << '\n';
  // No match and no failure gives status 1.
  AnswerOrNo(n > 0);
}

void Drives() {
  kyn::TStringList list;
  kyn::BuildDriveList(&list);
  for (const kyn::String& d : list.Items()) {
    // The drive number comes from the list entry's first character, taken as an uppercase letter
    // (A = 0).
    const auto n = static_cast<uint8_t>(d[0] - u'A');
    // A negative free size prints as "?".
    const int64_t free = kyn::DiskFreeExtended(n);
    std::cout << U8(d) << "  " << U8(kyn::DriveFolder(d[0])) << "  " << DriveTypeName(kyn::GetDiskDriveType(n))
              << "  " << (free < 0 ? std::string("?") : HumanBytes(static_cast<double>(free)) + " free") << '\n';
  }
}

void AddCopy(CLI::App& app) {
  auto* sub = app.add_subcommand("copy", "Copy a file (or with --tree a folder tree); Ctrl-C stops it, "
                                         "and the file in progress is not written");
  // Option storage is held in shared_ptrs that the callback copies, so the parsed values outlive
  // this function.
  auto src = std::make_shared<std::string>(), dst = std::make_shared<std::string>();
  auto tree = std::make_shared<bool>(false), attrs = std::make_shared<bool>(false);
  auto sync = std::make_shared<bool>(false);
  sub->add_option("SRC", *src, "Source file ('-' for standard input) or folder")->required();
  sub->add_option("DST", *dst, "Destination file or folder")->required();
  sub->add_flag("--tree", *tree, "Copy the folder tree SRC into DST");
  sub->add_flag("--attrs", *attrs, "Copy the permission bits (with the owner's write permission added)");
  sub->add_flag("--sync", *sync,
                "Sync each file to disk before it takes its name, and its folder after (slower; without it a crash "
                "of the machine soon after may lose what was copied, as with cp)");
  sub->callback([=] { Copy(*src, *dst, *tree, *attrs, *sync); });
}

// A subcommand with one required argument.
void AddOneArgCommand(CLI::App& app, const std::string& name, const std::string& help, const std::string& arg,
                      const std::string& argHelp, std::function<void(const std::string&)> run) {
  auto* sub = app.add_subcommand(name, help);
  auto value = std::make_shared<std::string>();
  sub->add_option(arg, *value, argHelp)->required();
  // The callback receives the parsed string only after the required option was given.
  sub->callback([=] { run(*value); });
}

// A subcommand over a mask: ls, count and find. `recursive` offers -r.
void AddMaskCommand(CLI::App& app, const std::string& name, const std::string& help, const char* maskHelp,
                    bool recursive, std::function<void(const kyn::String& mask, bool rec)> run) {
  auto* sub = app.add_subcommand(name, help);
  auto mask = std::make_shared<std::string>();
  auto rec = std::make_shared<bool>(false);
  sub->add_option("MASK", *mask, maskHelp)->required();
  // Without -r, rec stays false.
  if (recursive) sub->add_flag("-r,--recursive", *rec, "Also search the subfolders");
  sub->callback([=] {
    // The folder check runs first, so a missing folder exits with 2 rather than 1 for no match.
    RequireMaskFolder(name, *mask);
    run(Name16(*mask), *rec);
  });
}

void AddLookups(CLI::App& app) {
  AddMaskCommand(app, "ls", "List the files matching MASK (exit 1 when none)",
                 "Folder and pattern, e.g. 'C:\\data\\*.txt' or 'src/*.cpp'", true,
                 [](const kyn::String& mask, bool rec) {
                   kyn::TStringList list;
                   kyn::ScanFilesToStrList(mask, rec, &list);
                   // One line per file, written in large blocks.
                   std::string out;
                   for (const kyn::String& s : list.Items()) {
                     out += Name8(s);
                     out += '\n';
                     // Output is flushed every 64 KiB, and the remainder below is written after
                     // the loop.
                     if (out.size() >= kOutBlock) {
                       std::cout.write(out.data(), static_cast<std::streamsize>(out.size()));
                       out.clear();
                     }
                   }
                   std::cout.write(out.data(), static_cast<std::streamsize>(out.size()));
                   AnswerOrNo(list.Count() > 0);
                 });
  AddMaskCommand(app, "count", "Count the files matching MASK (exit 1 when none)", "Folder and pattern", true,
                 [](const kyn::String& mask, bool rec) {
                   const int32_t n = kyn::CountFiles(mask, rec);
                   std::cout << n << '\n';
                   AnswerOrNo(n > 0);
                 });
  AddMaskCommand(app, "find", "The first file matching MASK, searching subfolders depth first",
                 "Folder and name or pattern", false, [](const kyn::String& mask, bool) {
                   // FileDetect returns an empty name when nothing matches.
                   const kyn::String found = kyn::FileDetect(mask);
                   if (!found.empty()) std::cout << Name8(found) << '\n';
                   AnswerOrNo(!found.empty());
                 });
  AddOneArgCommand(app, "du", "Size in bytes of FILE (wildcards allowed; '-' for standard input)", "FILE",
                   "File name or pattern", [](const std::string& file) {
                     // A negative size, from no match or an unreadable file, is reported as a
                     // missing file.
                     const int64_t size = file == "-" ? StdinSize() : kyn::GetFileSize(Name16(file));
                     if (size < 0) throw Failure("du: no such file '" + file + "'", 2);
                     std::cout << size << '\n';
                   });
}

void AddRemovals(CLI::App& app) {
  AddOneArgCommand(app, "rmtree",
                   "Delete the folder DIR with everything in it (never '.', '..', '/' or a folder holding the "
                   "working folder)",
                   "DIR", "Folder to delete", RemoveTree);
  AddOneArgCommand(app, "trash",
                   "Move the files matching MASK to the trash, or the folder itself when MASK names a folder (exit 1 "
                   "when no file matches)",
                   "MASK", "Folder and pattern, or a folder name (which moves the folder)", Trash);
}

void AddQueries(CLI::App& app) {
  app.add_subcommand("drives", "The drive letters with their folders, types and free space")->callback(Drives);
  AddOneArgCommand(app, "free", "Bytes free on drive LETTER (exit 1 when unmapped)", "LETTER",
                   "Drive letter, e.g. C or C:", [](const std::string& letter) {
                     const int64_t free = kyn::DiskFreeExtended(DriveNumber(letter));
                     // An unmapped or unreadable drive exits with 1, like the other lookups with
                     // no answer.
                     if (free < 0)
                       throw Failure("free: drive " + letter.substr(0, 1) + ": is not mapped or cannot be read", 1);
                     std::cout << free << '\n';
                   });
  app.add_subcommand("sysdirs", "The system, Windows and temporary folders")->callback([] {
    std::cout << "system   " << U8(kyn::GetSystemDir()) << "\nwindows  " << U8(kyn::GetWindowsDir())
              << "\ntemp     " << U8(kyn::GetTempDir()) << '\n';
  });
  AddOneArgCommand(app, "env", "Value of environment variable NAME, any letter case (exit 1 when unset)", "NAME",
                   "Variable name", [](const std::string& name) {
                     const kyn::String v = kyn::GetEnviroVar(U16(name));
                     if (!v.empty()) std::cout << U8(v) << '\n';
                     AnswerOrNo(!v.empty());
                   });
  AddOneArgCommand(app, "assoc", "Program the desktop opens files of extension EXT with (exit 1 when none)", "EXT",
                   "Extension, with or without the dot", [](const std::string& ext) {
                     // A leading dot is dropped, so ".txt" and "txt" ask for the same association.
                     const kyn::String v = kyn::GetProgAssoc(U16(!ext.empty() && ext[0] == '.' ? ext.substr(1) : ext));
                     if (!v.empty()) std::cout << U8(v) << '\n';
                     AnswerOrNo(!v.empty());
                   });
}

// The files family registers all four subcommand groups.
const bool registered = kyn::cli::RegisterFamily("files", [](CLI::App& app) {
  AddCopy(app);
  AddLookups(app);
  AddRemovals(app);
  AddQueries(app);
});


void Demo(kyn::cli::DemoContext& ctx) {
  std::ostream& out = ctx.out;
  // The tour deletes its tree at the end: it works in a new folder of its
  // own, never in one that the user's files might be in.
  std::filesystem::create_directories(ctx.dir);
  // mkdtemp replaces the XXXXXX in place, through the writable data() buffer, giving a folder that
  // did not exist before.
  std::string base = (ctx.dir / "files-XXXXXX").string();
  if (!::mkdtemp(base.data())) throw Failure("demo: cannot make a folder in '" + ctx.dir.string() + "'", 2);
  const kyn::String root = Name16(base);
  // Creates Data and Data/Sub in one call.
  kyn::ForceDirectories(root + u"/Data/Sub");
  const auto put = [&](const std::string& leaf, size_t size) {
    // The temporary ofstream writes `size` bytes of 'x' and closes at the end of the statement.
    std::ofstream(base + "/" + leaf, std::ios::binary) << std::string(size, 'x');
  };
  put("Data/Readme.txt", 20000);
  put("Data/notes.TXT", 100);
  put("Data/Sub/deep.txt", 5);
  put("Data/image.png", 8);
  out << "a tree under " << base << ": Data/Readme.txt (20000 bytes), notes.TXT, image.png, Sub/deep.txt\n";
  int calls = 0;
  // Counts how many times the progress callback is called during the tree copy.
  kyn::CopyFileTree(root + u"/Data", root + u"/Copy", false,
                    [&](int64_t, int64_t, const kyn::String&, int32_t) { ++calls; });
  out << "CopyFileTree Data -> Copy: " << kyn::CountFiles(root + u"/Copy/*.*", true) << " files, " << calls
      << " progress calls (8192-byte blocks)\n";
  kyn::TStringList list;
  // The mask uses "DATA" while the folder is "Data", so the output shows how letter case is
  // matched. Names print relative to base, dropping the prefix and its slash.
  kyn::ScanFilesToStrList(root + u"/DATA/*.txt", true, &list);
  out << "ScanFilesToStrList DATA/*.txt with subfolders (names as stored):\n";
  for (const kyn::String& s : list.Items()) out << "  " << U8(s).substr(base.size() + 1) << '\n';
  out << "FileDetect Data/DEEP.TXT: " << U8(kyn::FileDetect(root + u"/Data/DEEP.TXT")).substr(base.size() + 1)
      << "\nGetFileSize Data/readme.*: " << kyn::GetFileSize(root + u"/Data/readme.*") << '\n';
  out << "DeleteFiles Copy/*.*: " << kyn::DeleteFiles(root + u"/Copy/*.*") << " deleted; DelDirTree Copy: "
      << (kyn::DelDirTree(root + u"/Copy").empty() ? "done" : "failed") << '\n';
  // Prints what DelDirTree returns for "/" without deleting anything.
  out << "DelDirTree(\"/\") refuses: \"" << U8(kyn::DelDirTree(u"/")) << "\"\n";
  out << "drive C: maps to " << U8(kyn::DriveFolder(u'C')) << ", NativePath(\"C:\\Windows\\Temp\") = "
      << U8(kyn::NativePath(u"C:\\Windows\\Temp")) << '\n';
  out << "DirEmpty(Data) = " << (kyn::DirEmpty(root + u"/Data") ? "true" : "false")
      << ", DirIsReadOnly(/proc) = " << (kyn::DirIsReadOnly(u"/proc") ? "true" : "false") << '\n';
  // Removes the whole demo folder. The result is not checked.
  kyn::DelDirTree(root);
}

const bool demo = kyn::cli::RegisterDemo(90, "File system", Demo);

}  // namespace
