/* Call-count shim for tests, loaded into a program with LD_PRELOAD.
 *
 * It counts the calls a program makes of a few C library functions, so that
 * a test can tell how much work a run did on the file system (how often it
 * listed a folder, looked a name up, synced), independent of how fast the
 * machine is. Each call is passed on unchanged.
 *
 * Counted, each under its own name: the listings getdents64, opendir and
 * fdopendir; the lookups open, open64, openat, openat64, stat, stat64, lstat,
 * lstat64, fstatat, fstatat64 and statx; the syncs fsync, fdatasync, syncfs,
 * sync and sync_file_range. And, from the system's own count
 * (/proc/self/io), the calls that read ("syscr": read, pread, copy_file_range
 * and the like, also those the C library makes inside, such as the writes of
 * a FILE buffer) and those that write ("syscw").
 *
 * Environment:
 *   KYN_CALLCOUNT_FILE=F  at exit, write one line "NAME COUNT" per counted
 *                         name to the file F, then "active 1" when every
 *                         call above reached the shim, "active 0" when
 *                         something earlier in the lookup order (the
 *                         interceptors of a sanitizer linked into the
 *                         program) took some of them, so that the counts are
 *                         incomplete (the system's counts are complete
 *                         either way, but then hold the sanitizer
 *                         runtime's own calls too; they are left out where
 *                         the system keeps none).
 */
#define _GNU_SOURCE
#undef _FORTIFY_SOURCE
#include <dirent.h>
#include <dlfcn.h>
#include <fcntl.h>
#include <stdarg.h>
#include <stdatomic.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <unistd.h>

#include "../shim/shim.h"

enum {
  kGetdents, kOpendir, kFdopendir, kOpen, kOpen64, kOpenat, kOpenat64, kStat, kStat64, kLstat, kLstat64, kFstatat,
  kFstatat64, kStatx, kFsync, kFdatasync, kSyncfs, kSync, kSyncFileRange, kCounted
};

/* The names as written at exit, in the order above; the hooked functions
 * among them are the ones the activity check looks up. */
static const char* const names[kCounted] = {
    "getdents64", "opendir", "fdopendir", "open", "open64", "openat", "openat64", "stat", "stat64", "lstat",
    "lstat64", "fstatat", "fstatat64", "statx", "fsync", "fdatasync", "syncfs", "sync", "sync_file_range",
};
static const char* const hooked[] = {
    "getdents64", "opendir", "fdopendir", "open", "open64", "openat", "openat64", "stat", "stat64", "lstat",
    "lstat64", "fstatat", "fstatat64", "statx", "fsync", "fdatasync", "syncfs", "sync", "sync_file_range",
};

static atomic_long counts[kCounted];

static void count(int which) { atomic_fetch_add(&counts[which], 1); }

ssize_t getdents64(int fd, void* buf, size_t n) {
  REAL(getdents64);
  count(kGetdents);
  return real_getdents64(fd, buf, n);
}

DIR* opendir(const char* path) {
  REAL(opendir);
  count(kOpendir);
  return real_opendir(path);
}

DIR* fdopendir(int fd) {
  REAL(fdopendir);
  count(kFdopendir);
  return real_fdopendir(fd);
}

/* The mode argument is there only when the flags create a file. */
static mode_t mode_of(int flags, va_list ap) {
  return (flags & O_CREAT) || (flags & O_TMPFILE) == O_TMPFILE ? (mode_t)va_arg(ap, int) : 0;
}

int open(const char* path, int flags, ...) {
  REAL(open);
  va_list ap;
  va_start(ap, flags);
  const mode_t mode = mode_of(flags, ap);
  va_end(ap);
  count(kOpen);
  return real_open(path, flags, mode);
}

int open64(const char* path, int flags, ...) {
  REAL(open64);
  va_list ap;
  va_start(ap, flags);
  const mode_t mode = mode_of(flags, ap);
  va_end(ap);
  count(kOpen64);
  return real_open64(path, flags, mode);
}

int openat(int dir, const char* path, int flags, ...) {
  REAL(openat);
  va_list ap;
  va_start(ap, flags);
  const mode_t mode = mode_of(flags, ap);
  va_end(ap);
  count(kOpenat);
  return real_openat(dir, path, flags, mode);
}

int openat64(int dir, const char* path, int flags, ...) {
  REAL(openat64);
  va_list ap;
  va_start(ap, flags);
  const mode_t mode = mode_of(flags, ap);
  va_end(ap);
  count(kOpenat64);
  return real_openat64(dir, path, flags, mode);
}

int stat(const char* path, struct stat* st) {
  REAL(stat);
  count(kStat);
  return real_stat(path, st);
}

int stat64(const char* path, struct stat64* st) {
  REAL(stat64);
  count(kStat64);
  return real_stat64(path, st);
}

int lstat(const char* path, struct stat* st) {
  REAL(lstat);
  count(kLstat);
  return real_lstat(path, st);
}

int lstat64(const char* path, struct stat64* st) {
  REAL(lstat64);
  count(kLstat64);
  return real_lstat64(path, st);
}

int fstatat(int dir, const char* path, struct stat* st, int flags) {
  REAL(fstatat);
  count(kFstatat);
  return real_fstatat(dir, path, st, flags);
}

int fstatat64(int dir, const char* path, struct stat64* st, int flags) {
  REAL(fstatat64);
  count(kFstatat64);
  return real_fstatat64(dir, path, st, flags);
}

int statx(int dir, const char* path, int flags, unsigned mask, struct statx* st) {
  REAL(statx);
  count(kStatx);
  return real_statx(dir, path, flags, mask, st);
}

int fsync(int fd) {
  REAL(fsync);
  count(kFsync);
  return real_fsync(fd);
}

int fdatasync(int fd) {
  REAL(fdatasync);
  count(kFdatasync);
  return real_fdatasync(fd);
}

int syncfs(int fd) {
  REAL(syncfs);
  count(kSyncfs);
  return real_syncfs(fd);
}

void sync(void) {
  REAL(sync);
  count(kSync);
  real_sync();
}

int sync_file_range(int fd, off64_t off, off64_t n, unsigned flags) {
  REAL(sync_file_range);
  count(kSyncFileRange);
  return real_sync_file_range(fd, off, n, flags);
}

static int active(void) { return shim_active((void*)&active, hooked, sizeof hooked / sizeof hooked[0]); }

__attribute__((destructor)) static void finish(void) {
  const char* file = getenv("KYN_CALLCOUNT_FILE");
  if (!file) return;
  char text[2048];
  size_t len = 0;
  for (int i = 0; i < kCounted && len < sizeof text; ++i)
    len += (size_t)snprintf(text + len, sizeof text - len, "%s %ld\n", names[i], atomic_load(&counts[i]));
  if (len < sizeof text) len += (size_t)snprintf(text + len, sizeof text - len, "active %d\n", active());
  REAL(write);
  REAL(open);
  /* The system's counts, before this function's own calls. */
  const int io = real_open("/proc/self/io", O_RDONLY | O_CLOEXEC);
  if (io >= 0) {
    char buf[512];
    const ssize_t n = read(io, buf, sizeof buf - 1);
    close(io);
    buf[n > 0 ? n : 0] = 0;
    for (const char* key = buf; key && *key; key = strchr(key, '\n') ? strchr(key, '\n') + 1 : NULL) {
      long value = 0;
      if ((!strncmp(key, "syscr: ", 7) || !strncmp(key, "syscw: ", 7)) && sscanf(key + 7, "%ld", &value) == 1 &&
          len < sizeof text)
        len += (size_t)snprintf(text + len, sizeof text - len, "%.5s %ld\n", key, value);
    }
  }
  if (len > sizeof text) len = sizeof text;
  const int fd = real_open(file, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (fd < 0) return;
  if (real_write(fd, text, len) != (ssize_t)len) {
    /* The test reads a short file as a failure. */
  }
  close(fd);
}
