#include "kyn/filesys/fileops.h"

#include <atomic>
#include <cerrno>
#include <cstring>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <vector>

#include "kyn/platform/exceptions.h"
#include "kyn/platform/filesystem.h"
#include "kyn/platform/path.h"
#include "kyn/platform/storedname.h"

namespace kyn {

namespace {

std::atomic<bool> gAbort{false};

// The block of the progress callbacks (and of the reads of a pipe).
constexpr int64_t kBlockSize = 8192;
// The most a copy of a regular file moves at once: large steps let the
// system share or copy whole extents, and bound how long an abort from
// outside the callback waits.
constexpr int64_t kStep = int64_t(8) << 20;
// The folders a walk holds open at once; a deeper walk parks the outer ones
// and reopens them on its way back, so that no depth runs out of handles.
constexpr size_t kOpenFolders = 64;

// State of the running tree copy.
struct TreeCopy {
  String target;
  int32_t filesCopied = 0;
  int32_t filesDone = 0;
  int32_t filesFailed = 0;
  int64_t bytesCopied = 0;
  int64_t sizeOfCurrentFile = 0;
  TTreeCopyFeedBack feedBack;
  TTreeCopyFailure onFailure;
};
// What the last file copy left to tell.
struct CopyOutcome {
  String error;     // why it failed
  String cutShort;  // the destination an abort left unwritten
};
// Never destroyed: module shut-down releases their strings, possibly after
// the static destructors of this file have run.
TreeCopy& gTree = *new TreeCopy;
CopyOutcome& gLast = *new CopyOutcome;

// A plain directory: not a link, not hidden, writable, nothing else set.
bool PlainDirectory(uint32_t Attr) { return Attr == faDirectory; }
// The owner's write permission, which a folder that is not read-only has.
constexpr uint32_t kOwnerWrite = 0200;

bool IsRealDirectory(uint32_t Attr) { return (Attr & faDirectory) && !(Attr & faSymLink); }

// What the archive filter of a search lets through.
bool PlainFile(uint32_t Attr) { return (Attr & faArchive) && !(Attr & (faHidden | faSysFile | faDirectory)); }

String Message(const std::string& Text) { return FileNameFromBytes(Text); }

String ErrnoMessage(const char* What, const String& Name, int Err) {
  return Utf8ToString(What) + u" \"" + Name + u"\": " + Utf8ToString(std::strerror(Err));
}

std::string FoldedBytes(std::string Name) {
  for (char& c : Name)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c + ('a' - 'A'));
  return Name;
}

// ------------------------------------------------------------ walks

// A frame of a walk: one open folder.
struct FolderFrame {
  TFolder folder;
  void Park() { folder.Park(); }
  bool Reopen(const FolderFrame& Child) { return folder.Reopen(Child.folder); }
};

// The folders of a walk from the top down to the one being worked on. Only
// the innermost kOpenFolders hold their handles; the walk costs one more
// open per folder deeper than that, and none per entry. A Frame has Park,
// Reopen and Done (no entries left to work on).
template <typename Frame>
class FolderStack {
 public:
  bool Empty() const { return frames_.empty(); }
  size_t Size() const { return frames_.size(); }
  Frame& Top() { return frames_.back(); }
  Frame& operator[](size_t Index) { return frames_[Index]; }
  void Push(Frame&& F) {
    frames_.push_back(std::move(F));
    if (frames_.size() > kOpenFolders) frames_[frames_.size() - 1 - kOpenFolders].Park();
  }
  // Drops the innermost frame and brings its parent back. False when the
  // parent cannot be reopened because a folder was moved meanwhile: the
  // parent is then still on the stack, parked, for the caller to name.
  bool Pop() {
    Frame child = std::move(frames_.back());
    frames_.pop_back();
    return frames_.empty() || frames_.back().Reopen(child);
  }
  // The innermost frame with work left, once the finished ones are dropped;
  // null when the walk is over, or cannot go on because a folder was moved
  // meanwhile (the stack then ends with that folder's frame).
  Frame* Current() {
    while (!frames_.empty() && frames_.back().Done())
      if (!Pop()) return nullptr;
    return frames_.empty() ? nullptr : &frames_.back();
  }
  void Clear() { frames_.clear(); }

 private:
  std::vector<Frame> frames_;
};

// ------------------------------------------------------------ copies

// How a copy's data moves and its callback is called, the block callback of
// every block of kBlockSize bytes, from the first one's (0, size) to the
// last one, which is short or empty. `copied` counts the bytes of the blocks
// reported; `cutShort` tells that an abort stopped the copy after a full
// block, before the source's end.
class BlockMover {
 public:
  BlockMover(int64_t Size, const TFileCopyFeedBack& FeedBack) : size_(Size), feedBack_(FeedBack) {}

  // A regular source to a regular new file, in steps of kStep bytes; holes
  // stay holes. Returns the status.
  int32_t MoveFile(TBlockFile& in, TBlockFile& out, const TBlockFile*& failed) {
    int64_t moved = 0;
    for (;;) {
      if (!ReportFullBlocks(moved)) return 0;
      const int64_t n = out.CopyRange(in, moved, kStep);
      if (n < 0) {
        // The block that failed is reported as the reading loop reports it.
        Block();
        failed = n == TBlockFile::kReadFailed ? &in : &out;
        return n == TBlockFile::kReadFailed ? -4 : -3;
      }
      if (n == 0) break;
      moved += n;
    }
    Block();  // the last block, short or empty
    copied_ = moved;
    return 0;
  }

  // Anything else (a pipe, a device, a file written in place), one block at
  // a time as it comes.
  int32_t MoveStream(TBlockFile& in, TBlockFile& out, const TBlockFile*& failed) {
    std::vector<char> buffer(kBlockSize);
    int64_t got = 0;
    do {
      got = in.Read(buffer.data(), kBlockSize);
      Block();
      if (got < 0) {
        failed = &in;
        return -4;
      }
      if (got > 0 && out.Write(buffer.data(), got) != got) {
        failed = &out;
        copied_ += got;
        return -3;
      }
      copied_ += got;
    } while (got == kBlockSize && !Aborted());
    return 0;
  }

  int64_t Copied() const { return copied_; }
  bool CutShort() const { return cutShort_; }
  // The callback of the end.
  void End() const {
    if (feedBack_) feedBack_(copied_, size_);
  }

 private:
  // The block callback of the block that starts at copied_.
  void Block() const {
    if (feedBack_) feedBack_(copied_, size_);
  }
  // An abort after a full block cuts the copy short.
  bool Aborted() {
    cutShort_ = gAbort.load();
    return cutShort_;
  }
  // Reports the full blocks below Moved; false when an abort came after one.
  bool ReportFullBlocks(int64_t Moved) {
    while (copied_ + kBlockSize <= Moved) {
      Block();
      copied_ += kBlockSize;
      if (Aborted()) return false;
    }
    return true;
  }

  const int64_t size_;
  const TFileCopyFeedBack& feedBack_;
  int64_t copied_ = 0;
  bool cutShort_ = false;
};

// The copy of FileCopyFeedBk, shared by the tree copy: `in` is the source
// (not open: status -1), `create` starts the destination. The new content is
// put in place only when the source was read to its end without a failure;
// an abort discards it.
template <typename Create>
int32_t CopyBlocks(TBlockFile& in, int64_t size, const Create& create, const String& destName, bool CopyAttr,
                   const TFileCopyFeedBack& FeedBack, const TCopyOptions& Options, uint32_t Umask) {
  gLast.error.clear();
  int32_t status = 0;
  const TBlockFile* failed = nullptr;
  TBlockFile out;
  out.SetSync(Options.Sync);
  out.SetUmask(Umask);
  BlockMover mover(size, FeedBack);
  if (!in.IsOpen()) {
    status = -1;
    failed = &in;
  } else if (!create(out)) {
    status = -2;
    failed = &out;
  } else if (in.IsRegular() && out.IsRegular()) {
    status = mover.MoveFile(in, out, failed);
  } else {
    status = mover.MoveStream(in, out, failed);
  }
  const bool cutShort = status == 0 && mover.CutShort();
  if (status == 0 && !cutShort) out.CopyStampFrom(in, CopyAttr);
  mover.End();
  if (status == 0 && !cutShort && !out.Close()) {
    status = -3;
    failed = &out;
  }
  out.Discard();
  in.Close();
  if (failed) gLast.error = Message(failed->ErrorText());
  if (cutShort) gLast.cutShort = destName;
  return status;
}

void TreeFailure(const String& Name, const String& Text) {
  ++gTree.filesFailed;
  if (gTree.onFailure) gTree.onFailure(Name, Text);
}

// Syncs the folder that holds Name (with or without a trailing separator),
// so that Name's entry there is durable.
void SyncEntryOf(const String& Name) {
  size_t end = Name.size();
  while (end > DrivePrefixLength(Name) && IsPathDelimiter(Name[end - 1])) --end;
  TFolder parent;
  if (parent.Open(Name.substr(0, FolderPartLength(StringView(Name).substr(0, end))))) parent.Sync();
}

// Bits of a folder the tree copy creates: the source folder's, masked by the
// umask unless attributes are copied, and always the owner's access.
uint32_t FolderMode(uint32_t SourceMode, bool CopyAttr, uint32_t Umask) {
  return ((CopyAttr ? SourceMode : SourceMode & ~Umask) & 0777) | 0700;
}

struct CopyFrame {
  TFolder src, dst;
  std::vector<TFolderEntry> entries;  // of the source, in byte order
  size_t next = 0;
  String srcName, dstName;  // with a trailing separator, as the caller spells them
  bool dstNew = false;      // made by this copy: nothing in it to match
  bool caseRead = false;
  std::unordered_map<std::string, std::string> caseless;  // folded name -> first stored name
  std::unordered_set<std::string> claimed;

  void Park() {
    src.Park();
    dst.Park();
  }
  bool Reopen(const CopyFrame& Child) { return src.Reopen(Child.src) && dst.Reopen(Child.dst); }
  bool Done() const { return next == entries.size(); }

  bool IsSourceName(const std::string& Bytes) const {
    size_t lo = 0, hi = entries.size();
    while (lo < hi) {
      const size_t mid = (lo + hi) / 2;
      if (entries[mid].Bytes < Bytes) lo = mid + 1;
      else hi = mid;
    }
    return lo < entries.size() && entries[lo].Bytes == Bytes;
  }

  // The destination entry of source entry e: the exact name when the
  // destination holds it; else an entry that was there before the copy and
  // differs only in letter case, unless a source entry has that very name or
  // an earlier entry took it; else the exact name. The destination folder is
  // listed once, when a name is first missing.
  std::string DestLeaf(const TFolderEntry& e) {
    TSearchRec rec;
    if (dstNew || dst.Describe(e.Bytes, rec)) return e.Bytes;
    if (!caseRead) {
      caseRead = true;
      std::vector<TFolderEntry> names;
      if (dst.ReadNames(names))
        for (TFolderEntry& n : names) caseless.emplace(FoldedBytes(n.Bytes), std::move(n.Bytes));
    }
    const auto it = caseless.find(FoldedBytes(e.Bytes));
    if (it == caseless.end() || claimed.count(it->second) || IsSourceName(it->second)) return e.Bytes;
    claimed.insert(it->second);
    return it->second;
  }
};

class TreeCopier {
 public:
  TreeCopier(bool CopyAttr, char16_t SrcSep, char16_t DstSep, const TCopyOptions& Options)
      : copyAttr_(CopyAttr), srcSep_(SrcSep), dstSep_(DstSep), umask_(ProcessUmask()), options_(Options) {}

  void Run(const String& Source, const String& Dest) {
    CopyFrame top;
    top.srcName = Source;
    top.dstName = Dest;
    const bool existed = Dest.empty() || DirExists(Dest);
    // The destination is made even when the source is missing.
    const bool sourceOpen = top.src.Open(Source);
    const int sourceErr = errno;
    if ((!Dest.empty() && !ForceDirectories(Dest)) || !top.dst.Open(Dest)) {
      const int err = errno;
      return TreeFailure(Dest, ErrnoMessage("Cannot create folder", Dest, err));
    }
    if (!sourceOpen) {
      if (sourceErr != ENOENT) TreeFailure(Source, ErrnoMessage("Cannot read folder", Source, sourceErr));
      return;
    }
    if (!existed) {
      top.dst.SetMode(FolderMode(top.src.Mode(), copyAttr_, umask_));
      top.dstNew = true;
      if (options_.Sync) SyncEntryOf(Dest);
    }
    if (!top.src.ReadNames(top.entries)) {
      const int err = errno;
      return TreeFailure(Source, ErrnoMessage("Cannot read folder", Source, err));
    }
    stack_.Push(std::move(top));
    while (CopyFrame* f = stack_.Current()) {
      if (gAbort.load()) return;
      CopyEntry(*f, f->entries[f->next++]);  // may push: f is not used after it
    }
    if (!stack_.Empty()) {  // the walk could not go back up into this folder
      const String& moved = stack_.Top().srcName;
      TreeFailure(moved, u"\"" + moved + u"\" or its copy was moved during the copy, which stopped there");
    }
  }

 private:
  void CopyEntry(CopyFrame& f, const TFolderEntry& e) {
    uint32_t attr = 0;
    if (!f.src.Attributes(e, attr, false)) {
      const String name = f.srcName + e.Name;
      return TreeFailure(name, u"\"" + name + u"\" vanished during the copy");
    }
    if (attr & faSymLink) {
      if (!f.dst.CopyLink(f.src, e.Bytes, f.DestLeaf(e))) {
        const int err = errno;
        const String name = f.dstName + e.Name;
        TreeFailure(name, ErrnoMessage("Cannot copy the link", name, err));
      }
    } else if (attr & faDirectory) {
      CopyFolder(f, e);
    } else if (attr & faArchive) {
      CopyFile(f, e);
    }  // devices, pipes and sockets are skipped
  }

  void CopyFolder(CopyFrame& f, const TFolderEntry& e) {
    CopyFrame sub;
    sub.srcName = f.srcName + e.Name + srcSep_;
    sub.dstName = f.dstName + e.Name + dstSep_;
    if (!sub.src.OpenSub(f.src, e.Bytes)) {
      const int err = errno;
      // Gone, or replaced by a link or a file, since it was listed.
      if (err == ENOENT || err == ELOOP || err == ENOTDIR)
        return TreeFailure(sub.srcName, u"\"" + sub.srcName + u"\" vanished during the copy");
      return TreeFailure(sub.srcName, ErrnoMessage("Cannot read folder", sub.srcName, err));
    }
    const std::string leaf = f.DestLeaf(e);
    bool created = false;
    // Private until it has its bits: nothing is visible in it meanwhile.
    if (!f.dst.MakeDir(leaf, 0700, &created) || !sub.dst.OpenSub(f.dst, leaf)) {
      const int err = errno;
      if (err == ELOOP)
        return TreeFailure(sub.dstName, u"Cannot create folder \"" + sub.dstName +
                                            u"\": it is a symbolic link, which is not written through");
      return TreeFailure(sub.dstName, ErrnoMessage("Cannot create folder", sub.dstName, err));
    }
    if (created) {
      sub.dst.SetMode(FolderMode(sub.src.Mode(), copyAttr_, umask_));
      if (options_.Sync) f.dst.Sync();
    }
    sub.dstNew = created;
    if (!sub.src.ReadNames(sub.entries)) {
      const int err = errno;
      return TreeFailure(sub.srcName, ErrnoMessage("Cannot read folder", sub.srcName, err));
    }
    stack_.Push(std::move(sub));
  }

  void CopyFile(CopyFrame& f, const TFolderEntry& e) {
    gTree.target = f.dstName + e.Name;
    ++gTree.filesCopied;
    gTree.bytesCopied = 0;
    gTree.sizeOfCurrentFile = 0;
    const String srcName = f.srcName + e.Name;
    TBlockFile in;
    if (!in.OpenRead(f.src, e.Bytes, srcName)) {
      const int err = in.ErrorCode();
      // Gone, or replaced by a link, a folder or a pipe since it was listed.
      if (err != ENOENT && err != ELOOP && err != EISDIR && err != EINVAL) throw EInOutError(in.ErrorText());
      TreeFailure(srcName, Message(in.ErrorText()));
    } else {
      const int64_t size = in.SizeWhenOpened();
      const TFileCopyFeedBack fileFeedBack = [](int64_t bytes, int64_t total) {
        gTree.bytesCopied = bytes;
        gTree.sizeOfCurrentFile = total;
        if (gTree.feedBack) gTree.feedBack(bytes, total, gTree.target, gTree.filesCopied);
      };
      fileFeedBack(0, size);
      // A folder already there under the file's name takes the file under
      // the source's name, as a copy into a folder does.
      const std::string leaf = f.DestLeaf(e);
      TFolder inside;
      TSearchRec rec;
      const bool intoFolder =
          !f.dstNew && f.dst.Describe(leaf, rec) && IsRealDirectory(rec.Attr) && inside.OpenSub(f.dst, leaf);
      const TFolder& where = intoFolder ? inside : f.dst;
      const std::string& whereLeaf = intoFolder ? e.Bytes : leaf;
      const String shown = intoFolder ? gTree.target + dstSep_ + e.Name : gTree.target;
      const int32_t status = CopyBlocks(
          in, size, [&](TBlockFile& out) { return out.Create(where, whereLeaf, shown, &in); }, shown, copyAttr_,
          fileFeedBack, options_, umask_);
      if (status != 0) TreeFailure(status == -1 || status == -4 ? srcName : shown, gLast.error);
      else if (gLast.cutShort.empty()) ++gTree.filesDone;
    }
    if (gTree.feedBack) gTree.feedBack(gTree.bytesCopied, gTree.sizeOfCurrentFile, gTree.target, gTree.filesCopied);
  }

  const bool copyAttr_;
  const char16_t srcSep_, dstSep_;
  const uint32_t umask_;
  const TCopyOptions options_;
  FolderStack<CopyFrame> stack_;
};

// ------------------------------------------------------------ scans

// Moves the entry e of List to the front part of List that is kept, which
// has Kept entries, when it is not there already.
void Keep(std::vector<TFolderEntry>& List, size_t& Kept, TFolderEntry& e) {
  if (&List[Kept] != &e) List[Kept] = std::move(e);
  ++Kept;
}

struct ScanFrame : FolderFrame {
  std::vector<TFolderEntry> subDirs;
  size_t next = 0;
  String name;  // the folder part handed out
  bool Done() const { return next == subDirs.size(); }
};

class Scanner {
 public:
  Scanner(bool SubDirs, TStringList* List, const TScanFilesFeedback& FeedBack)
      : subDirs_(SubDirs), list_(List), feedBack_(FeedBack) {}

  // Walks the mask; returns the number of files found.
  int32_t Run(const String& Mask) {
    const size_t folderLen = FolderPartLength(Mask);
    pattern_ = Mask.substr(folderLen);
    wild_ = HasWildcards(pattern_);
    sep_ = PathDelimiterOf(Mask);
    ScanFrame top;
    top.name = StoredCasePath(Mask.substr(0, folderLen));
    top.folder.Open(Mask.substr(0, folderLen));
    Visit(std::move(top));
    while (ScanFrame* f = stack_.Current()) {
      const TFolderEntry& e = f->subDirs[f->next++];
      ScanFrame sub;
      if (list_ || feedBack_) sub.name = f->name + e.Name + sep_;
      sub.folder.OpenSub(f->folder, e.Bytes);
      Visit(std::move(sub));  // may push: f is not used after it
    }
    return count_;
  }

 private:
  // Reports the folder, takes its files and remembers its subdirectories.
  void Visit(ScanFrame&& f) {
    if (feedBack_) feedBack_(f.name, count_);
    if (!f.folder.IsOpen()) return;
    std::vector<TFolderEntry> all;
    const bool listed = (wild_ || subDirs_) && f.folder.ReadNames(all);
    const auto take = [&](const TFolderEntry& e, uint32_t attr) {
      if (attr & faDirectory) return;
      if (list_) list_->Add(f.name + e.Name);
      ++count_;
    };
    if (wild_) {
      // Each entry is looked at once, for the pattern and for the walk.
      size_t kept = 0;
      for (TFolderEntry& e : all) {
        const bool match = MatchesMask(e.Name, pattern_);
        const bool walk = subDirs_ && e.Name[0] != u'.';
        uint32_t attr = 0;
        if ((!match && !walk) || !f.folder.Attributes(e, attr, false)) continue;
        if (match) take(e, attr);
        if (walk && IsRealDirectory(attr)) Keep(all, kept, e);
      }
      all.resize(kept);
    } else {
      uint32_t attr = 0;
      TFolderEntry one;
      const TFolderEntry* e = listed ? TFolder::FindName(all, pattern_) : f.folder.FindName(pattern_, one) ? &one : nullptr;
      if (e && f.folder.Attributes(*e, attr, false)) take(*e, attr);
      size_t kept = 0;
      for (TFolderEntry& d : all)
        if (d.Name[0] != u'.' && f.folder.Attributes(d, attr, false) && IsRealDirectory(attr)) Keep(all, kept, d);
      all.resize(kept);
    }
    if (!subDirs_) return;
    f.subDirs = std::move(all);
    stack_.Push(std::move(f));
  }

  const bool subDirs_;
  TStringList* const list_;
  const TScanFilesFeedback& feedBack_;
  String pattern_;
  bool wild_ = false;
  char16_t sep_ = u'/';
  int32_t count_ = 0;
  FolderStack<ScanFrame> stack_;
};

// The folder part of a walk's names at the current depth: Top followed by
// the leaf names of the frames below the first. Built only when a name is
// handed out, so that a walk costs nothing per level for names it never
// needs.
template <typename Frame>
String FolderName(FolderStack<Frame>& Stack, const String& Top, char16_t Sep) {
  String name = Top;
  for (size_t i = 1; i < Stack.Size(); ++i) name += Stack[i].leaf + Sep;
  return name;
}

struct DetectFrame : FolderFrame {
  std::vector<TFolderEntry> subDirs;
  size_t next = 0;
  String leaf;
  bool Done() const { return next == subDirs.size(); }
};

// Looks for the file in the folder of f; without it, remembers the plain
// subdirectories to search. Returns the stored name of the file, or "".
String DetectIn(DetectFrame& f, const String& Pattern) {
  std::vector<TFolderEntry> all;
  const bool listed = f.folder.ReadNames(all);
  TSearchRec rec;
  if (HasWildcards(Pattern)) {
    for (const TFolderEntry& e : all)
      if (MatchesMask(e.Name, Pattern) && f.folder.Describe(e, rec) && PlainFile(rec.Attr)) return rec.Name;
  } else {
    TFolderEntry one;
    const TFolderEntry* e = listed ? TFolder::FindName(all, Pattern) : f.folder.FindName(Pattern, one) ? &one : nullptr;
    if (e && f.folder.Describe(*e, rec) && PlainFile(rec.Attr)) return rec.Name;
  }
  // The plain subdirectories: real folders, not hidden; whether they are
  // read-only is seen when they are opened.
  uint32_t attr = 0;
  for (TFolderEntry& e : all)
    if (e.Name[0] != u'.' && f.folder.Attributes(e, attr, false) && IsRealDirectory(attr))
      f.subDirs.push_back(std::move(e));
  return {};
}

struct DeleteFrame : FolderFrame {
  std::vector<TFolderEntry> entries;
  size_t next = 0;
  String leaf;
  std::string bytes;
  bool Done() const { return next == entries.size(); }
};

// Deletes what is in the folder Dir (with its trailing separator), then Dir.
String DeleteTree(const String& Dir) {
  const String shown = StoredCasePath(Dir);
  const char16_t sep = PathDelimiterOf(Dir);
  FolderStack<DeleteFrame> stack;
  DeleteFrame top;
  // A folder that cannot be listed is removed only when it is empty.
  if (top.folder.Open(Dir)) {
    top.folder.ReadNames(top.entries);
    stack.Push(std::move(top));
  }
  while (!stack.Empty()) {
    DeleteFrame& f = stack.Top();
    if (!f.Done()) {
      const TFolderEntry& e = f.entries[f.next++];
      uint32_t attr = 0;
      if (!f.folder.Attributes(e, attr, false)) continue;  // gone already
      if (!IsRealDirectory(attr)) {
        if (!f.folder.Erase(e.Bytes) && errno != ENOENT) return FolderName(stack, shown, sep) + e.Name;
        continue;
      }
      DeleteFrame sub;
      if (sub.folder.OpenSub(f.folder, e.Bytes)) {
        sub.folder.ReadNames(sub.entries);
        sub.leaf = e.Name;
        sub.bytes = e.Bytes;
        stack.Push(std::move(sub));
      } else if (errno != ENOENT && !f.folder.RemoveDir(e.Bytes)) {
        return FolderName(stack, shown, sep) + e.Name + sep;
      }
      continue;
    }
    // Everything in the folder is gone: the folder goes too, removed from
    // its parent (the top one by its name, below).
    if (stack.Size() == 1) break;
    const std::string bytes = std::move(f.bytes);
    const String leaf = std::move(f.leaf);
    if (!stack.Pop()) return FolderName(stack, shown, sep);
    if (!stack.Top().folder.RemoveDir(bytes)) return FolderName(stack, shown, sep) + leaf + sep;
  }
  stack.Clear();
  return RemoveDir(Dir) ? String() : shown;
}

struct CaseFrame : FolderFrame {
  std::vector<TFolderEntry> entries;
  std::vector<uint32_t> attrs;
  size_t next = 0;
  String name;
  bool Done() const { return next == entries.size(); }
};

template <typename Action>
int32_t ForEachPlainFile(const String& Mask, Action action) {
  const String folder = Mask.substr(0, FolderPartLength(Mask));
  int32_t done = 0;
  TFileSearch search;
  TSearchRec rec;
  for (bool found = search.FindFirst(Mask, TFindFilter::ffAny, rec); found; found = search.FindNext(rec)) {
    if (rec.Name.empty() || rec.Name[0] == u'.' || (rec.Attr & (faDirectory | faVolumeID))) continue;
    if (action(folder + rec.Name)) ++done;
  }
  return done;
}

}  // namespace

void AbortAnyFileCopying() { gAbort.store(true); }
bool FileCopyingAborted() { return gAbort.load(); }

int32_t FileCopyFeedBk(const String& Source, const String& Dest, bool CopyAttr,
                       const TFileCopyFeedBack& FeedBack) {
  return FileCopyFeedBk(Source, Dest, CopyAttr, FeedBack, TCopyOptions());
}

int32_t FileCopyFeedBk(const String& Source, const String& Dest, bool CopyAttr, const TFileCopyFeedBack& FeedBack,
                       const TCopyOptions& Options) {
  gAbort.store(false);
  gLast.cutShort.clear();
  gLast.error.clear();
  String dest = Dest;
  uint32_t attr = 0;
  // A name that does not exist as written is created as written, without a
  // search of its folder; one that ends in a separator names a folder.
  const bool namesFolder = !Dest.empty() && IsPathDelimiter(Dest.back());
  if (GetFileAttr(Dest, attr, !namesFolder) && (attr & faDirectory))
    dest = WithTrailingDelimiter(Dest) + Source.substr(FolderPartLength(Source));
  const int64_t size = FileSizeByOpening(Source);
  if (FeedBack) FeedBack(0, size);
  TBlockFile in;
  in.OpenRead(Source);
  return CopyBlocks(
      in, size, [&](TBlockFile& out) { return out.Create(dest, &in, true); }, dest, CopyAttr, FeedBack, Options,
      ProcessUmask());
}

String LastCopyError() { return gLast.error; }
String AbortedCopyTarget() { return gLast.cutShort; }

void CopyFileTree(const String& Source, const String& Dest, bool CopyAttr, const TTreeCopyFeedBack& FeedBack,
                  const TTreeCopyFailure& OnFailure) {
  CopyFileTree(Source, Dest, CopyAttr, FeedBack, OnFailure, TCopyOptions());
}

void CopyFileTree(const String& Source, const String& Dest, bool CopyAttr, const TTreeCopyFeedBack& FeedBack,
                  const TTreeCopyFailure& OnFailure, const TCopyOptions& Options) {
  gTree = TreeCopy{};
  gTree.feedBack = FeedBack;
  gTree.onFailure = OnFailure;
  gLast.cutShort.clear();
  gLast.error.clear();
  gAbort.store(false);
  const String source = WithTrailingDelimiter(Source);
  const String dest = WithTrailingDelimiter(Dest);
  if (AsciiLowerCase(source) == AsciiLowerCase(dest)) return;
  if (PathIsInside(dest, source.empty() ? String(u".") : source)) return;
  TreeCopier(CopyAttr, PathDelimiterOf(source), PathDelimiterOf(dest), Options).Run(source, dest);
}

String CurrentTreeCopyTarget() { return gTree.target; }
int32_t TreeCopyFailures() { return gTree.filesFailed; }
int32_t TreeCopyFilesDone() { return gTree.filesDone; }

namespace {

// True when the last element of the name, separators after it aside, is "."
// or "..".
bool EndsInDotName(StringView Dir) {
  size_t end = Dir.size();
  while (end > DrivePrefixLength(Dir) && IsPathDelimiter(Dir[end - 1])) --end;
  const StringView name = Dir.substr(0, end).substr(FolderPartLength(Dir.substr(0, end)));
  return name == u"." || name == u"..";
}

}  // namespace

TDelTreeRefusal DelDirTreeRefusal(const String& Dir) {
  if (Dir.empty()) return TDelTreeRefusal::dtrNone;
  if (EndsInDotName(Dir)) return TDelTreeRefusal::dtrDotName;
  if (IsSystemRoot(Dir)) return TDelTreeRefusal::dtrSystemRoot;
  if (!IsSymLink(Dir)) {
    const String cwd = WorkingDirectory();
    if (!cwd.empty() && PathIsInside(cwd, Dir)) return TDelTreeRefusal::dtrWorkingFolder;
  }
  return TDelTreeRefusal::dtrNone;
}

String DelDirTree(const String& Dir) {
  if (Dir.empty()) return {};
  if (DelDirTreeRefusal(Dir) != TDelTreeRefusal::dtrNone) return Dir;
  if (IsSymLink(Dir)) return EraseFile(Dir) ? String() : Dir;

  return DeleteTree(WithTrailingDelimiter(Dir));
}

int32_t DeleteFiles(const String& Mask) {
  return ForEachPlainFile(Mask, [](const String& name) { return EraseFile(name); });
}

int32_t MoveToRecycleBin(const String& Mask, const TRecycleFailure& OnFailure) {
  return ForEachPlainFile(Mask, [&](const String& name) {
    uint32_t attr = 0;
    if (!GetFileAttr(name, attr)) return false;
    String reason;
    if (MoveToTrash(name, &reason)) return true;
    if (OnFailure) OnFailure(name, reason);
    return false;
  });
}

bool MoveFolderToRecycleBin(const String& Dir, const TRecycleFailure& OnFailure) {
  String reason;
  uint32_t attr = 0;
  switch (DelDirTreeRefusal(Dir)) {
    case TDelTreeRefusal::dtrDotName: reason = u"a name ending in \".\" or \"..\" is refused"; break;
    case TDelTreeRefusal::dtrSystemRoot: reason = u"the root folder is refused"; break;
    case TDelTreeRefusal::dtrWorkingFolder: reason = u"it holds the current working folder"; break;
    case TDelTreeRefusal::dtrNone:
      if (!GetFileAttr(Dir, attr)) reason = u"No such file or directory";
      else if (!(attr & faDirectory)) reason = u"Not a directory";
      else if (MoveToTrash(Dir, &reason)) return true;
      break;
  }
  if (OnFailure) OnFailure(Dir, reason);
  return false;
}

void SetAllFilenameCase(const String& Mask, bool Upper) {
  // Only the entries' own names change: the folder stays the one the mask
  // names (on a case-sensitive system folding it could name another folder).
  const size_t folderLen = FolderPartLength(Mask);
  const String pattern = Mask.substr(folderLen);
  const char16_t sep = PathDelimiterOf(Mask);
  const auto fold = [Upper](const String& s) {
    String r = s;
    for (char16_t& c : r) c = Upper ? AsciiUpper(c) : AsciiLower(c);
    return r;
  };
  FolderStack<CaseFrame> stack;
  // Renaming changes the folder while it is listed: take the entries first.
  const auto visit = [&](CaseFrame&& f) {
    std::vector<TFolderEntry> names;
    TFolderEntry one;
    if (HasWildcards(pattern)) f.folder.ReadNames(names, pattern);
    else if (f.folder.FindName(pattern, one)) names.push_back(std::move(one));
    TSearchRec rec;
    for (TFolderEntry& e : names) {
      if (!f.folder.Describe(e, rec)) continue;
      f.entries.push_back(std::move(e));
      f.attrs.push_back(rec.Attr);
    }
    stack.Push(std::move(f));
  };
  CaseFrame top;
  top.name = StoredCasePath(Mask.substr(0, folderLen));
  if (!top.folder.Open(Mask.substr(0, folderLen))) return;
  visit(std::move(top));
  while (CaseFrame* f = stack.Current()) {
    const TFolderEntry& e = f->entries[f->next];
    const uint32_t attr = f->attrs[f->next++];
    const String newName = fold(e.Name);
    const std::string newBytes = FileNameToBytes(newName);
    if (newBytes != e.Bytes) f->folder.Rename(e.Bytes, newBytes, f->name + e.Name, f->name + newName);
    if (!PlainDirectory(attr)) continue;
    CaseFrame sub;
    sub.name = f->name + newName + sep;
    if (sub.folder.OpenSub(f->folder, newBytes)) visit(std::move(sub));  // may push: f is not used after it
  }
}

void ScanFilesToStrList(const String& Mask, bool SubDirs, TStringList* List,
                        const TScanFilesFeedback& FeedBack) {
  if (!List) return;
  Scanner(SubDirs, List, FeedBack).Run(Mask);
}

int32_t CountFiles(const String& Mask, bool SubDirs, const TScanFilesFeedback& FeedBack) {
  return Scanner(SubDirs, nullptr, FeedBack).Run(Mask);
}

String FileDetect(const String& FileName) {
  const size_t folderLen = FolderPartLength(FileName);
  const String top = StoredCasePath(FileName.substr(0, folderLen));
  const String pattern = FileName.substr(folderLen);
  const char16_t sep = PathDelimiterOf(FileName);
  DetectFrame first;
  if (!first.folder.Open(FileName.substr(0, folderLen))) return {};
  String found = DetectIn(first, pattern);
  if (!found.empty()) return top + found;
  FolderStack<DetectFrame> stack;
  stack.Push(std::move(first));
  while (DetectFrame* f = stack.Current()) {
    const TFolderEntry& e = f->subDirs[f->next++];
    DetectFrame sub;
    if (!sub.folder.OpenSub(f->folder, e.Bytes) || !(sub.folder.Mode() & kOwnerWrite)) continue;  // read-only
    sub.leaf = e.Name;
    found = DetectIn(sub, pattern);
    stack.Push(std::move(sub));  // f is not used after it
    if (!found.empty()) return FolderName(stack, top, sep) + found;
  }
  return {};
}

int64_t GetFileSize(const String& FileName) {
  TFileSearch search;
  TSearchRec rec;
  for (bool found = search.FindFirst(FileName, TFindFilter::ffAny, rec); found; found = search.FindNext(rec))
    if (rec.Size >= 0) return rec.Size;
  return -1;
}

bool DirExists(const String& Dir) {
  uint32_t attr = 0;
  return !Dir.empty() && GetFileAttr(Dir, attr) && (attr & faDirectory);
}

}  // namespace kyn

namespace kyn::detail {

// Module shut-down: the strings the copies keep and the tree copy's
// callbacks are released.
void ReleaseTreeCopyState() {
  gTree.target.clear();
  gTree.target.shrink_to_fit();
  gTree.feedBack = nullptr;
  gTree.onFailure = nullptr;
  gLast.error.clear();
  gLast.error.shrink_to_fit();
  gLast.cutShort.clear();
  gLast.cutShort.shrink_to_fit();
}

}  // namespace kyn::detail
