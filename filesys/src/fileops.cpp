#include "kyn/filesys/fileops.h"

#include <atomic>
#include <set>
#include <string>
#include <vector>

#include "kyn/platform/filesystem.h"
#include "kyn/platform/path.h"
#include "kyn/platform/storedname.h"

namespace kyn {

namespace {

std::atomic<bool> gAbort{false};

// State of the running tree copy.
struct TreeCopy {
  String target;
  int32_t filesCopied = 0;
  int32_t filesFailed = 0;
  int64_t bytesCopied = 0;
  int64_t sizeOfCurrentFile = 0;
  TTreeCopyFeedBack feedBack;
  // The resolved paths of the folders and files this copy has written. Names
  // resolve without regard to letter case, so two source entries that differ
  // only in case ("A.txt", "a.txt") would otherwise land on one destination
  // entry and one file would be lost; the later one is created under its
  // exact name instead.
  std::set<std::string> written;
};
// Never destroyed: module shut-down releases its strings, possibly after the
// static destructors of this file have run.
TreeCopy& gTree = *new TreeCopy;

constexpr int64_t kBlockSize = 8192;

// A plain directory: not a link, not hidden, writable, nothing else set.
bool PlainDirectory(uint32_t Attr) { return Attr == faDirectory; }

bool IsRealDirectory(uint32_t Attr) { return (Attr & faDirectory) && !(Attr & faSymLink); }

int32_t CopyOneFile(const String& Source, const String& Dest, bool CopyAttr, const TFileCopyFeedBack& FeedBack,
                    bool ExactName = false);

std::string Resolved(const String& Name) {
  std::string path = ResolvePath(Name);
  while (path.size() > 1 && path.back() == '/') path.pop_back();
  return path;
}

bool WrittenByThisCopy(const String& Name) { return gTree.written.count(Resolved(Name)) > 0; }

void CopyTree(const String& Source, const String& Dest, bool CopyAttr) {
  ForceDirectories(Dest);
  gTree.written.insert(Resolved(Dest));
  TFileSearch search;
  TSearchRec rec;
  const TFileCopyFeedBack fileFeedBack = [](int64_t bytes, int64_t size) {
    gTree.bytesCopied = bytes;
    gTree.sizeOfCurrentFile = size;
    if (gTree.feedBack) gTree.feedBack(bytes, size, gTree.target, gTree.filesCopied);
  };
  const char16_t sep = PathDelimiterOf(Dest);
  for (bool found = search.FindFirst(Source + u"*.*", TFindFilter::ffAny, rec);
       found && !gAbort.load(); found = search.FindNext(rec)) {
    if (rec.Attr & faSymLink) {
      CopySymLink(Source + rec.Name, Dest + rec.Name);
      gTree.written.insert(Resolved(Dest + rec.Name));
    } else if (!WrittenByThisCopy(Dest + rec.Name) && IsSymLink(Dest + rec.Name)) {
      continue;  // writing through a link could leave the destination tree
    } else if (rec.Attr & faDirectory) {
      const String sub = Dest + rec.Name;
      if (WrittenByThisCopy(sub)) CreateDirExact(sub);
      CopyTree(Source + rec.Name + PathDelimiterOf(Source), sub + sep, CopyAttr);
    } else if (rec.Attr & faArchive) {
      gTree.target = Dest + rec.Name;
      ++gTree.filesCopied;
      // The file copy leaves the abort flag alone, so an abort that arrives
      // between two files still ends the tree copy.
      const bool exact = WrittenByThisCopy(gTree.target);
      if (CopyOneFile(Source + rec.Name, gTree.target, CopyAttr, fileFeedBack, exact) != 0) ++gTree.filesFailed;
      gTree.written.insert(Resolved(gTree.target));
      if (gTree.feedBack)
        gTree.feedBack(gTree.bytesCopied, gTree.sizeOfCurrentFile, gTree.target, gTree.filesCopied);
    }
  }
}

struct Walk {
  TStringList* list;
  const TScanFilesFeedback* feedBack;
  int32_t count = 0;

  void Scan(const String& Mask, bool SubDirs) {
    const size_t folderLen = FolderPartLength(Mask);
    const String folder = StoredCasePath(Mask.substr(0, folderLen));
    const String pattern = Mask.substr(folderLen);
    if (*feedBack) (*feedBack)(folder, count);
    TFileSearch search;
    TSearchRec rec;
    // With a wildcard pattern one pass over the folder finds both the files
    // and the subdirectories; a plain name is looked up on its own.
    const bool onePass = SubDirs && HasWildcards(pattern);
    std::vector<String> subDirs;
    for (bool found = search.FindFirst(folder + (onePass ? u"*" : pattern), TFindFilter::ffAny, rec, false);
         found; found = search.FindNext(rec)) {
      if (onePass && IsRealDirectory(rec.Attr) && !(rec.Attr & faHidden)) subDirs.push_back(rec.Name);
      if ((rec.Attr & faDirectory) || (onePass && !MatchesMask(rec.Name, pattern))) continue;
      if (list) list->Add(folder + rec.Name);
      ++count;
    }
    if (!SubDirs) return;
    if (!onePass) {
      for (bool found = search.FindFirst(folder + u"*.*", TFindFilter::ffDirectories, rec, false); found;
           found = search.FindNext(rec))
        if (IsRealDirectory(rec.Attr)) subDirs.push_back(rec.Name);
    }
    const char16_t sep = PathDelimiterOf(Mask);
    for (const String& dir : subDirs) Scan(folder + dir + sep + pattern, true);
  }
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
  gAbort.store(false);
  return CopyOneFile(Source, Dest, CopyAttr, FeedBack);
}

namespace {

int32_t CopyOneFile(const String& Source, const String& Dest, bool CopyAttr, const TFileCopyFeedBack& FeedBack,
                    bool ExactName) {
  int32_t status = 0;
  String dest = Dest;
  uint32_t attr = 0;
  if (!ExactName && GetFileAttr(Dest, attr) && (attr & faDirectory)) {
    const size_t nameAt = FolderPartLength(Source);
    dest = WithTrailingDelimiter(Dest) + Source.substr(nameAt);
  }
  std::vector<char> buffer(kBlockSize);
  const int64_t size = FileSizeByOpening(Source);
  if (FeedBack) FeedBack(0, size);
  TBlockFile in, out;
  if (!in.OpenRead(Source)) status = -1;
  else if (!out.Create(dest, &in, ExactName)) status = -2;
  int64_t copied = 0;
  if (status == 0) {
    int64_t got = 0;
    do {
      got = in.Read(buffer.data(), kBlockSize);
      if (got < 0) status = -4;
      if (FeedBack) FeedBack(copied, size);
      if (got > 0) {
        if (out.Write(buffer.data(), got) != got) status = -3;
        copied += got;
      }
    } while (got == kBlockSize && status == 0 && !gAbort.load());
  }
  if (status == 0) out.CopyStampFrom(in, CopyAttr);
  if (FeedBack) FeedBack(copied, size);
  // A failed copy leaves the old destination as it was; a complete or
  // aborted one replaces it.
  if (status != 0) out.Discard();
  else if (!out.Close()) status = -3;
  in.Close();
  return status;
}

}  // namespace

void CopyFileTree(const String& Source, const String& Dest, bool CopyAttr,
                  const TTreeCopyFeedBack& FeedBack) {
  gTree = TreeCopy{};
  gTree.feedBack = FeedBack;
  gAbort.store(false);
  const String source = WithTrailingDelimiter(Source);
  const String dest = WithTrailingDelimiter(Dest);
  if (AsciiLowerCase(source) == AsciiLowerCase(dest)) return;
  if (PathIsInside(dest, source.empty() ? String(u".") : source)) return;
  struct ForgetWritten {
    ~ForgetWritten() { gTree.written.clear(); }
  } forget;
  CopyTree(source, dest, CopyAttr);
}

String CurrentTreeCopyTarget() { return gTree.target; }
int32_t TreeCopyFailures() { return gTree.filesFailed; }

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
  const String dir = WithTrailingDelimiter(Dir);
  String result;
  TFileSearch search;
  TSearchRec rec;
  for (bool found = search.FindFirst(dir + u"*.*", TFindFilter::ffAny, rec); found && result.empty();
       found = search.FindNext(rec)) {
    if (IsRealDirectory(rec.Attr)) {
      result = DelDirTree(dir + rec.Name + PathDelimiterOf(dir));
    } else if (!EraseFile(dir + rec.Name)) {
      result = StoredCasePath(dir) + rec.Name;
    }
  }
  if (result.empty() && !RemoveDir(dir)) result = StoredCasePath(dir);
  return result;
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
  const String folder = StoredCasePath(Mask.substr(0, folderLen));
  const String pattern = Mask.substr(folderLen);
  const auto fold = [Upper](const String& s) {
    String r = s;
    for (char16_t& c : r) c = Upper ? AsciiUpper(c) : AsciiLower(c);
    return r;
  };
  // Renaming changes the folder while it is listed: take the entries first.
  std::vector<TSearchRec> entries;
  TFileSearch search;
  TSearchRec rec;
  for (bool found = search.FindFirst(folder + pattern, TFindFilter::ffAny, rec); found;
       found = search.FindNext(rec))
    entries.push_back(rec);
  const char16_t sep = PathDelimiterOf(Mask);
  for (const TSearchRec& e : entries) {
    const String newName = folder + fold(e.Name);
    RenameEntry(folder + e.Name, newName);
    if (PlainDirectory(e.Attr)) SetAllFilenameCase(newName + sep + pattern, Upper);
  }
}

void ScanFilesToStrList(const String& Mask, bool SubDirs, TStringList* List,
                        const TScanFilesFeedback& FeedBack) {
  if (!List) return;
  Walk walk{List, &FeedBack};
  walk.Scan(Mask, SubDirs);
}

int32_t CountFiles(const String& Mask, bool SubDirs, const TScanFilesFeedback& FeedBack) {
  Walk walk{nullptr, &FeedBack};
  walk.Scan(Mask, SubDirs);
  return walk.count;
}

String FileDetect(const String& FileName) {
  const size_t folderLen = FolderPartLength(FileName);
  const String folder = StoredCasePath(FileName.substr(0, folderLen));
  const String pattern = FileName.substr(folderLen);
  TFileSearch search;
  TSearchRec rec;
  if (search.FindFirst(folder + pattern, TFindFilter::ffArchive, rec)) return folder + rec.Name;
  String result;
  const char16_t sep = PathDelimiterOf(FileName);
  for (bool found = search.FindFirst(folder + u"*.*", TFindFilter::ffDirectories, rec);
       found && result.empty(); found = search.FindNext(rec)) {
    if (PlainDirectory(rec.Attr)) result = FileDetect(folder + rec.Name + sep + pattern);
  }
  return result;
}

int64_t GetFileSize(const String& FileName) {
  TFileSearch search;
  TSearchRec rec;
  return search.FindFirst(FileName, TFindFilter::ffAny, rec) ? rec.Size : -1;
}

bool DirExists(const String& Dir) {
  uint32_t attr = 0;
  return !Dir.empty() && GetFileAttr(Dir, attr) && (attr & faDirectory);
}

}  // namespace kyn

namespace kyn::detail {

// Module shut-down: the tree copy's target name and callback are released.
void ReleaseTreeCopyState() {
  gTree.target.clear();
  gTree.target.shrink_to_fit();
  gTree.feedBack = nullptr;
}

}  // namespace kyn::detail
