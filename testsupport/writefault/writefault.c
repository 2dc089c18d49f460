/* Write-fault shim for tests, loaded into a program with LD_PRELOAD.
 *
 * It counts the calls that change files and can end the process at any one
 * of them, so that a test can kill a save or a copy at every point and look
 * at what the files hold afterwards. Counted calls: write, pwrite, writev,
 * pwritev (all their variants), copy_file_range, sendfile, fallocate and
 * ftruncate on a regular file (writes to pipes, terminals and devices change
 * no file and are not counted); fsync, fdatasync, sync_file_range; rename,
 * renameat, renameat2, link, linkat, unlink, unlinkat, remove and truncate.
 *
 * Environment:
 *   KYN_WRITEFAULT_AT=N      at the Nth counted call, before making it, raise
 *                            the signal (the call is made if the process
 *                            survives it)
 *   KYN_WRITEFAULT_SIGNAL=S  that signal's number; SIGKILL without it
 *   KYN_WRITEFAULT_COUNT=F   at exit, write "COUNT ACTIVE\n" to the file F:
 *                            the number of counted calls, and 1 when every
 *                            call above reached the shim, 0 when something
 *                            earlier in the lookup order (the interceptors of
 *                            a sanitizer linked into the program) took some
 *                            of them, so that the count is incomplete.
 */
#define _GNU_SOURCE
#undef _FORTIFY_SOURCE
#include <dlfcn.h>
#include <fcntl.h>
#include <signal.h>
#include <stdatomic.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/sendfile.h>
#include <sys/stat.h>
#include <sys/uio.h>
#include <unistd.h>

#include "../shim/shim.h"

static atomic_long calls;
static long kill_at;
static int kill_signal = SIGKILL;
static const char* count_file;

/* One call that changes a file is about to be made. */
static void point(void) {
  const long n = atomic_fetch_add(&calls, 1) + 1;
  if (kill_at > 0 && n == kill_at) raise(kill_signal);
}

static int regular(int fd) {
  struct stat st;
  return fstat(fd, &st) == 0 && S_ISREG(st.st_mode);
}

static void point_on(int fd) {
  if (regular(fd)) point();
}

ssize_t write(int fd, const void* buf, size_t n) {
  REAL(write);
  point_on(fd);
  return real_write(fd, buf, n);
}

ssize_t pwrite(int fd, const void* buf, size_t n, off_t off) {
  REAL(pwrite);
  point_on(fd);
  return real_pwrite(fd, buf, n, off);
}

ssize_t pwrite64(int fd, const void* buf, size_t n, off64_t off) {
  REAL(pwrite64);
  point_on(fd);
  return real_pwrite64(fd, buf, n, off);
}

ssize_t writev(int fd, const struct iovec* iov, int count) {
  REAL(writev);
  point_on(fd);
  return real_writev(fd, iov, count);
}

ssize_t pwritev(int fd, const struct iovec* iov, int count, off_t off) {
  REAL(pwritev);
  point_on(fd);
  return real_pwritev(fd, iov, count, off);
}

ssize_t pwritev64(int fd, const struct iovec* iov, int count, off64_t off) {
  REAL(pwritev64);
  point_on(fd);
  return real_pwritev64(fd, iov, count, off);
}

ssize_t pwritev2(int fd, const struct iovec* iov, int count, off_t off, int flags) {
  REAL(pwritev2);
  point_on(fd);
  return real_pwritev2(fd, iov, count, off, flags);
}

ssize_t pwritev64v2(int fd, const struct iovec* iov, int count, off64_t off, int flags) {
  REAL(pwritev64v2);
  point_on(fd);
  return real_pwritev64v2(fd, iov, count, off, flags);
}

ssize_t copy_file_range(int in, off64_t* in_off, int out, off64_t* out_off, size_t n, unsigned flags) {
  REAL(copy_file_range);
  point_on(out);
  return real_copy_file_range(in, in_off, out, out_off, n, flags);
}

ssize_t sendfile(int out, int in, off_t* off, size_t n) {
  REAL(sendfile);
  point_on(out);
  return real_sendfile(out, in, off, n);
}

ssize_t sendfile64(int out, int in, off64_t* off, size_t n) {
  REAL(sendfile64);
  point_on(out);
  return real_sendfile64(out, in, off, n);
}

int fallocate(int fd, int mode, off_t off, off_t len) {
  REAL(fallocate);
  point_on(fd);
  return real_fallocate(fd, mode, off, len);
}

int fallocate64(int fd, int mode, off64_t off, off64_t len) {
  REAL(fallocate64);
  point_on(fd);
  return real_fallocate64(fd, mode, off, len);
}

int ftruncate(int fd, off_t len) {
  REAL(ftruncate);
  point_on(fd);
  return real_ftruncate(fd, len);
}

int ftruncate64(int fd, off64_t len) {
  REAL(ftruncate64);
  point_on(fd);
  return real_ftruncate64(fd, len);
}

int truncate(const char* path, off_t len) {
  REAL(truncate);
  point();
  return real_truncate(path, len);
}

int fsync(int fd) {
  REAL(fsync);
  point();
  return real_fsync(fd);
}

int fdatasync(int fd) {
  REAL(fdatasync);
  point();
  return real_fdatasync(fd);
}

int sync_file_range(int fd, off64_t off, off64_t n, unsigned flags) {
  REAL(sync_file_range);
  point();
  return real_sync_file_range(fd, off, n, flags);
}

int rename(const char* from, const char* to) {
  REAL(rename);
  point();
  return real_rename(from, to);
}

int renameat(int fromdir, const char* from, int todir, const char* to) {
  REAL(renameat);
  point();
  return real_renameat(fromdir, from, todir, to);
}

int renameat2(int fromdir, const char* from, int todir, const char* to, unsigned flags) {
  REAL(renameat2);
  point();
  return real_renameat2(fromdir, from, todir, to, flags);
}

int link(const char* from, const char* to) {
  REAL(link);
  point();
  return real_link(from, to);
}

int linkat(int fromdir, const char* from, int todir, const char* to, int flags) {
  REAL(linkat);
  point();
  return real_linkat(fromdir, from, todir, to, flags);
}

int unlink(const char* path) {
  REAL(unlink);
  point();
  return real_unlink(path);
}

int unlinkat(int dir, const char* path, int flags) {
  REAL(unlinkat);
  point();
  return real_unlinkat(dir, path, flags);
}

int remove(const char* path) {
  REAL(remove);
  point();
  return real_remove(path);
}

static const char* const hooked[] = {
    "write", "pwrite", "pwrite64", "writev", "pwritev", "pwritev64", "pwritev2", "pwritev64v2",
    "copy_file_range", "sendfile", "sendfile64", "fallocate", "fallocate64", "ftruncate", "ftruncate64",
    "truncate", "fsync", "fdatasync", "sync_file_range", "rename", "renameat", "renameat2", "link", "linkat",
    "unlink", "unlinkat", "remove",
};

static int active(void) { return shim_active((void*)&active, hooked, sizeof hooked / sizeof hooked[0]); }

__attribute__((constructor)) static void start(void) {
  const char* at = getenv("KYN_WRITEFAULT_AT");
  const char* sig = getenv("KYN_WRITEFAULT_SIGNAL");
  kill_at = at ? atol(at) : 0;
  if (sig && atoi(sig) > 0) kill_signal = atoi(sig);
  count_file = getenv("KYN_WRITEFAULT_COUNT");
}

__attribute__((destructor)) static void finish(void) {
  if (!count_file) return;
  char text[64];
  const int len = snprintf(text, sizeof text, "%ld %d\n", atomic_load(&calls), active());
  REAL(write);
  const int fd = open(count_file, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (fd < 0) return;
  if (len > 0 && real_write(fd, text, (size_t)len) != len) {
    /* The test reads a short count as a failure. */
  }
  close(fd);
}
