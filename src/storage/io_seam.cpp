#include "storage/io_seam.h"

#include <fcntl.h>
#include <stdio_ext.h>
#include <unistd.h>

#include <sys/stat.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

namespace vdl::io {
namespace {

struct Faults {
  long fail_at = 0;  // 1-based operation number that fails; 0: none
  long seen = 0;
  int error = EIO;
  bool sticky = false;
  bool fired = false;
};
Faults g_faults;

// Counts one operation; returns the error it must fail with, or 0.
int next_fault(Op op) {
  ++g_faults.seen;
  if (g_faults.fail_at <= 0) return 0;
  // A full disk fails what takes room, never a rename within a folder.
  if (g_faults.error == ENOSPC && op == Op::kRename) return 0;
  if (g_faults.seen == g_faults.fail_at || (g_faults.sticky && g_faults.seen > g_faults.fail_at)) {
    g_faults.fired = true;
    return g_faults.error;
  }
  return 0;
}

std::string directory_of(const char* path) {
  std::string p = path ? path : "";
  // "a/b.bin" gives "a", a bare "b.bin" gives ".", and "/b.bin" gives "/" because cutting at
  // position 0 would leave an empty name.
  size_t slash = p.find_last_of('/');
  if (slash == std::string::npos) return ".";
  if (slash == 0) return "/";
  return p.substr(0, slash);
}

// fopen for a data file: only a regular file is opened, never through a
// link; a file made is its owner's only (0600, whatever the umask); a file
// without its owner's write permission is not opened for writing, even by
// root (who could otherwise append to it).
FILE* open_data_file(const char* path, const char* mode) {
  if (!path || !mode || !*mode) {
    errno = EINVAL;
    return nullptr;
  }
  const bool plus = std::strchr(mode, '+') != nullptr;
  int flags = O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK;
  switch (mode[0]) {
    case 'r':
      flags |= plus ? O_RDWR : O_RDONLY;
      break;
    case 'w':
      flags |= (plus ? O_RDWR : O_WRONLY) | O_CREAT | O_TRUNC;
      break;
    case 'a':
      flags |= (plus ? O_RDWR : O_WRONLY) | O_CREAT | O_APPEND;
      break;
    default:
      errno = EINVAL;
      return nullptr;
  }
  const bool writes = mode[0] != 'r' || plus;
  struct stat st;
  if (::lstat(path, &st) == 0) {
    if (S_ISLNK(st.st_mode)) {
      errno = ELOOP;
      return nullptr;
    }
    if (!S_ISREG(st.st_mode)) {
      errno = S_ISDIR(st.st_mode) ? EISDIR : EINVAL;
      return nullptr;
    }
    if (writes && !(st.st_mode & S_IWUSR)) {
      errno = EACCES;
      return nullptr;
    }
  }
  int fd = ::open(path, flags, 0600);
  if (fd < 0) return nullptr;
  // What was opened is checked again: the name may have changed meanwhile.
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || (writes && !(st.st_mode & S_IWUSR))) {
    ::close(fd);
    errno = EINVAL;
    return nullptr;
  }
  ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
  FILE* fp = ::fdopen(fd, mode);
  if (!fp) {
    int saved = errno;
    ::close(fd);
    errno = saved;
  }
  return fp;
}

}  // namespace

FILE* open(const char* path, const char* mode) {
  if (int err = next_fault(Op::kOpen)) {
    errno = err;
    return nullptr;
  }
  return open_data_file(path, mode);
}

FILE* open_temp(std::string& templ, int suffix_length) {
  if (int err = next_fault(Op::kOpen)) {
    errno = err;
    return nullptr;
  }
  // The six X's and the suffix must both fit: a suffix of 4 needs at least 10 characters.
  if (suffix_length < 0 || templ.size() < static_cast<size_t>(suffix_length) + 6) {
    errno = EINVAL;
    return nullptr;
  }
  int fd = ::mkstemps(templ.data(), suffix_length);
  if (fd < 0) return nullptr;
  FILE* fp = ::fdopen(fd, "wb");
  if (!fp) {
    int saved = errno;
    ::close(fd);
    ::unlink(templ.c_str());
    errno = saved;
  }
  return fp;
}

size_t write(const void* data, size_t size, size_t count, FILE* fp) {
  // The halving rounds down: a count of 5 stores 2 items, a count of 1 none.
  if (int err = next_fault(Op::kWrite)) {
    // A device that fails part-way: half of the items reach the stream.
    size_t part = std::fwrite(data, size, count / 2, fp);
    errno = err;
    return part;
  }
  return std::fwrite(data, size, count, fp);
}

int flush(FILE* fp) {
  if (int err = next_fault(Op::kFlush)) {
    errno = err;
    return EOF;
  }
  return std::fflush(fp);
}

int sync(FILE* fp) {
  if (int err = next_fault(Op::kSync)) {
    errno = err;
    return -1;
  }
  return ::fsync(::fileno(fp));
}

int sync_dir(const char* path) {
  if (int err = next_fault(Op::kSync)) {
    errno = err;
    return -1;
  }
  int fd = ::open(directory_of(path).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return -1;
  int rc = ::fsync(fd);
  // The close may change errno, and the caller needs the value left by fsync.
  int saved = errno;
  ::close(fd);
  errno = saved;
  return rc;
}

int close(FILE* fp) {
  if (int err = next_fault(Op::kClose)) {
    // The stream is released all the same; what was still buffered is lost.
    __fpurge(fp);
    std::fclose(fp);
    errno = err;
    return EOF;
  }
  return std::fclose(fp);
}

int rename(const char* from, const char* to) {
  if (int err = next_fault(Op::kRename)) {
    errno = err;
    return -1;
  }
  return std::rename(from, to);
}

void io_fail_nth(long n, int error, bool sticky) {
  g_faults = Faults{};
  g_faults.fail_at = n;
  g_faults.error = error;
  g_faults.sticky = sticky;
}

long io_operation_count() { return g_faults.seen; }
bool io_fault_fired() { return g_faults.fired; }
void io_reset() { g_faults = Faults{}; }

}  // namespace vdl::io
