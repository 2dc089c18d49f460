// System queries of the file-system services: mount table, free space,
// environment, the trash and default applications (GIO).
#include <gio/gio.h>
#include <mntent.h>
#include <sys/statvfs.h>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <memory>

#include "kyn/platform/filesystem.h"
#include "kyn/platform/path.h"

extern char** environ;

namespace kyn {

namespace {

// The match is exact against a fixed list; any type not listed, including other fuse subtypes,
// counts as not networked.
bool IsNetworkFs(const std::string& type) {
  static const char* const kinds[] = {"nfs",  "nfs4",      "cifs",      "smb3",   "smbfs",
                                      "ncpfs", "afs",      "9p",        "ceph",   "glusterfs",
                                      "sshfs", "fuse.sshfs", "davfs",   "fuse.davfs2", "lustre"};
  for (const char* k : kinds)
    if (type == k) return true;
  return false;
}

// True only when the file opens and its first line is exactly "1"; a missing file, a read error or
// any other content gives false.
bool ReadsOne(const std::string& file) {
  std::ifstream in(file);
  std::string v;
  return in && std::getline(in, v) && v == "1";
}

// True when the block device a mount comes from is removable.
bool IsRemovableDevice(const std::string& source) {
  // Only sources under /dev/ can count as removable; pseudo file systems and network sources
  // return false here.
  if (source.rfind("/dev/", 0) != 0) return false;
  char buf[PATH_MAX];
  // Resolves symlinks such as /dev/disk/by-label entries to the kernel device name that sysfs
  // uses; if resolution fails, the given path is used unchanged.
  const std::string dev = ::realpath(source.c_str(), buf) ? std::string(buf) : source;
  const std::string name = dev.substr(dev.find_last_of('/') + 1);
  const std::string base = "/sys/class/block/" + name;
  // The device's own flag is read first; the parent sysfs entry, such as the disk that holds a
  // partition, is consulted next.
  return ReadsOne(base + "/removable") || ReadsOne(base + "/../removable");
}

// Deleters for unique_ptr: GFree releases GLib-allocated strings, and GUnref drops a GObject
// reference.
struct GFree {
  void operator()(void* p) const { g_free(p); }
};
struct GUnref {
  void operator()(void* p) const { g_object_unref(p); }
};

}  // namespace

int DriveTypeOfFolder(const String& Folder) {
  char buf[PATH_MAX];
  const std::string path = FileNameToBytes(Folder);
  // Returns 1 for an empty path or one that cannot be resolved, and 3 when the mount table cannot
  // be read or nothing more specific applies.
  if (path.empty() || !::realpath(path.c_str(), buf)) return 1;
  const std::string real = buf;
  FILE* table = ::setmntent("/proc/self/mounts", "r");
  if (!table) return 3;
  std::string bestDir, bestType, bestSource;
  // Keeps the deepest mount point that covers the resolved path, together with its type and
  // source.
  while (const mntent* m = ::getmntent(table)) {
    const std::string dir = m->mnt_dir;
    // The prefix must end at a separator, so /mnt/a covers /mnt/a/x but not /mnt/ab.
    const bool covers = dir == "/" || real == dir ||
                        (real.size() > dir.size() && real.compare(0, dir.size(), dir) == 0 &&
                         real[dir.size()] == '/');
    // Later entries of the same folder are mounted over the earlier ones.
    if (covers && dir.size() >= bestDir.size()) {
      bestDir = dir;
      bestType = m->mnt_type;
      bestSource = m->mnt_fsname;
    }
  }
  ::endmntent(table);
  // The type checks run before the removable check, so a RAM, network or optical mount is
  // classified by its type whatever its source is.
  if (bestType == "tmpfs" || bestType == "ramfs") return 6;
  if (IsNetworkFs(bestType)) return 4;
  if (bestType == "iso9660" || bestType == "udf") return 5;
  if (IsRemovableDevice(bestSource)) return 2;
  return 3;
}

int64_t FreeBytesOfFolder(const String& Folder) {
  const std::string path = FileNameToBytes(Folder);
  struct statvfs vfs;
  if (path.empty() || ::statvfs(path.c_str(), &vfs) != 0) return -1;
  // f_bavail counts the blocks available to unprivileged users, and each is f_frsize bytes; the
  // result is -1 when the path is empty or statvfs fails.
  return static_cast<int64_t>(vfs.f_bavail) * static_cast<int64_t>(vfs.f_frsize);
}

std::vector<String> EnvironmentEntries() {
  std::vector<String> r;
  // Each "NAME=value" entry is converted whole; a null environ gives an empty list.
  for (char** e = environ; e && *e; ++e) r.push_back(FileNameFromBytes(*e));
  return r;
}

String EnvironmentValue(StringView Name) {
  const char* v = std::getenv(FileNameToBytes(Name).c_str());
  // An unset variable and one set to an empty value both give an empty String.
  return v ? FileNameFromBytes(v) : String();
}

bool MoveToTrash(const String& FileName, String* Reason) {
  // Trailing slashes are trimmed but a lone "/" is kept, so "/tmp/dir/" trashes "/tmp/dir".
  std::string path = ResolvePath(FileName);
  while (path.size() > 1 && path.back() == '/') path.pop_back();
  if (path.empty()) {
    if (Reason) *Reason = Utf8ToString(std::strerror(ENOENT));
    return false;
  }
  std::unique_ptr<GFile, GUnref> file(g_file_new_for_path(path.c_str()));
  GError* error = nullptr;
  const bool ok = g_file_trash(file.get(), nullptr, &error);
  // When GIO gives no message, a fixed text is used instead.
  if (!ok && Reason) *Reason = Utf8ToString(error && error->message ? error->message : "the trash refused the file");
  if (error) g_error_free(error);
  return ok;
}

// The content type is guessed from the name "file.<ext>" alone, with no data. The result is the
// default application's command line, or else the type's description, or else empty.
String DefaultAppForExtension(const String& Ext) {
  if (Ext.empty()) return {};
  const std::string name = "file." + StringToUtf8(Ext);
  gboolean uncertain = FALSE;
  std::unique_ptr<gchar, GFree> type(g_content_type_guess(name.c_str(), nullptr, 0, &uncertain));
  if (!type || g_content_type_is_unknown(type.get())) return {};
  std::unique_ptr<GAppInfo, GUnref> app(g_app_info_get_default_for_type(type.get(), FALSE));
  if (app) {
    if (const char* cmd = g_app_info_get_commandline(app.get())) return Utf8ToString(cmd);
  }
  std::unique_ptr<gchar, GFree> desc(g_content_type_get_description(type.get()));
  return desc ? Utf8ToString(desc.get()) : String();
}

}  // namespace kyn
