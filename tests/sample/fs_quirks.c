// Preloaded into the sample-table generator: the file systems it meets in users'
// folders, on a test machine's ordinary one.
//
//   ORVANE_FS_NO_LINKS=1    link and linkat fail with EPERM, as on vfat and exFAT
//   ORVANE_FS_NO_TMPFILE=1  open with O_TMPFILE fails with EOPNOTSUPP, as on NFS
//   ORVANE_FS_NO_UNLINK=1   unlink fails with EBUSY, as for a file in use on some
//                           network shares
//   ORVANE_FS_RIVAL=<text>  another program puts a file with <text> at the name a
//                           link or an exclusive open is about to make
//   ORVANE_FS_SLOW=1        a write to a file of more than 64 KiB writes 64 KiB of it,
//                           after a millisecond: a slow disk, so that a test can
//                           interrupt the writing rather than only the computing
//   ORVANE_FS_SPACE=<n>     the files written take <n> bytes in all, then ENOSPC
#define _GNU_SOURCE
#include <dlfcn.h>
#include <errno.h>
#include <fcntl.h>
#include <stdarg.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

static void* next_symbol(const char* name) { return dlsym(RTLD_NEXT, name); }

static int quirk(const char* name) {
    const char* value = getenv(name);
    return value != NULL && strcmp(value, "1") == 0;
}

typedef int (*link_fn)(const char*, const char*);
typedef int (*linkat_fn)(int, const char*, int, const char*, int);
typedef int (*open_fn)(const char*, int, ...);
typedef int (*openat_fn)(int, const char*, int, ...);
typedef ssize_t (*write_fn)(int, const void*, size_t);

static void rival_takes(const char* name) {
    const char* text = getenv("ORVANE_FS_RIVAL");
    if (text == NULL) return;
    open_fn real_open;
    write_fn real_write;
    void* symbol = next_symbol("open");
    memcpy(&real_open, &symbol, sizeof real_open);
    symbol = next_symbol("write");
    memcpy(&real_write, &symbol, sizeof real_write);
    const int saved = errno;
    const int fd = real_open(name, O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
    if (fd >= 0) {
        if (real_write(fd, text, strlen(text)) < 0) abort();
        close(fd);
    }
    errno = saved;
}

int link(const char* from, const char* to) {
    rival_takes(to);
    if (quirk("ORVANE_FS_NO_LINKS")) {
        errno = EPERM;
        return -1;
    }
    link_fn real;
    void* symbol = next_symbol("link");
    memcpy(&real, &symbol, sizeof real);
    return real(from, to);
}

int linkat(int from_dir, const char* from, int to_dir, const char* to, int flags) {
    if (to_dir == AT_FDCWD) rival_takes(to);
    if (quirk("ORVANE_FS_NO_LINKS")) {
        errno = EPERM;
        return -1;
    }
    linkat_fn real;
    void* symbol = next_symbol("linkat");
    memcpy(&real, &symbol, sizeof real);
    return real(from_dir, from, to_dir, to, flags);
}

typedef int (*unlink_fn)(const char*);

int unlink(const char* path) {
    if (quirk("ORVANE_FS_NO_UNLINK")) {
        errno = EBUSY;
        return -1;
    }
    unlink_fn real;
    void* symbol = next_symbol("unlink");
    memcpy(&real, &symbol, sizeof real);
    return real(path);
}

// The mode argument is there only when the call creates a file.
static int refused_tmpfile(int flags) { return (flags & O_TMPFILE) == O_TMPFILE && quirk("ORVANE_FS_NO_TMPFILE"); }
static int takes_mode(int flags) { return (flags & O_CREAT) != 0 || (flags & O_TMPFILE) == O_TMPFILE; }

static int exclusive(int flags) { return (flags & (O_CREAT | O_EXCL)) == (O_CREAT | O_EXCL); }

static int open_as(const char* name, const char* path, int flags, mode_t mode) {
    if (exclusive(flags)) rival_takes(path);
    if (refused_tmpfile(flags)) {
        errno = EOPNOTSUPP;
        return -1;
    }
    open_fn real;
    void* symbol = next_symbol(name);
    memcpy(&real, &symbol, sizeof real);
    return real(path, flags, mode);
}

static int openat_as(const char* name, int dir, const char* path, int flags, mode_t mode) {
    if (dir == AT_FDCWD && exclusive(flags)) rival_takes(path);
    if (refused_tmpfile(flags)) {
        errno = EOPNOTSUPP;
        return -1;
    }
    openat_fn real;
    void* symbol = next_symbol(name);
    memcpy(&real, &symbol, sizeof real);
    return real(dir, path, flags, mode);
}

#define MODE_ARGUMENT(flags, last)            \
    mode_t mode = 0;                          \
    if (takes_mode(flags)) {                  \
        va_list rest;                         \
        va_start(rest, last);                 \
        mode = (mode_t)va_arg(rest, unsigned); \
        va_end(rest);                         \
    }

int open(const char* path, int flags, ...) {
    MODE_ARGUMENT(flags, flags)
    return open_as("open", path, flags, mode);
}

int open64(const char* path, int flags, ...) {
    MODE_ARGUMENT(flags, flags)
    return open_as("open64", path, flags, mode);
}

int openat(int dir, const char* path, int flags, ...) {
    MODE_ARGUMENT(flags, flags)
    return openat_as("openat", dir, path, flags, mode);
}

int openat64(int dir, const char* path, int flags, ...) {
    MODE_ARGUMENT(flags, flags)
    return openat_as("openat64", dir, path, flags, mode);
}

static long long space_used;

ssize_t write(int fd, const void* data, size_t size) {
    write_fn real;
    void* symbol = next_symbol("write");
    memcpy(&real, &symbol, sizeof real);
    struct stat st;
    if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) return real(fd, data, size);

    const size_t slow_chunk = 64 * 1024;
    if (quirk("ORVANE_FS_SLOW") && size > slow_chunk) {
        const struct timespec pause = {0, 1000000};
        nanosleep(&pause, NULL);
        size = slow_chunk;
    }
    const char* space = getenv("ORVANE_FS_SPACE");
    if (space != NULL) {
        const long long left = atoll(space) - space_used;
        if (left <= 0) {
            errno = ENOSPC;
            return -1;
        }
        if ((long long)size > left) size = (size_t)left;
    }
    const ssize_t written = real(fd, data, size);
    if (written > 0) space_used += written;
    return written;
}
