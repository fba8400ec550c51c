#include "storage/atomic_file.h"

#include <sys/stat.h>
#include <unistd.h>

#include <glib.h>

#include <cerrno>
#include <cstring>
#include <string>

#include "storage/crypto_file.h"
#include "storage/crypto_internal.h"
#include "storage/io_seam.h"
#include "storage/record_file.h"

namespace vdl {
namespace {

// A name atomic_write gives its temporary files: "<file>.tmp-" and six
// characters of mkstemp, or a fixed "<file>.tmp".
bool is_temporary_name(const char* name) {
  size_t n = std::strlen(name);
  const size_t mark = std::strlen(kTempMark);
  if (n > mark + 6 && std::strncmp(name + n - 6 - mark, kTempMark, mark) == 0) {
    for (size_t i = n - 6; i < n; ++i)
      if (!g_ascii_isalnum(name[i])) return false;
    return true;
  }
  return n > 4 && std::strcmp(name + n - 4, ".tmp") == 0;
}

}  // namespace

int remove_stale_temporaries(const char* dir) {
  GDir* d = g_dir_open(dir ? dir : ".", 0, nullptr);
  if (!d) return 0;
  int removed = 0;
  while (const char* name = g_dir_read_name(d)) {
    if (!is_temporary_name(name)) continue;
    std::string path = std::string(dir ? dir : ".") + "/" + name;
    struct stat st;
    if (::lstat(path.c_str(), &st) != 0 || !(S_ISREG(st.st_mode) || S_ISLNK(st.st_mode))) continue;
    if (::unlink(path.c_str()) == 0) ++removed;
  }
  g_dir_close(d);
  return removed;
}

bool atomic_prepare(const char* path, bool through_layer, int new_file_mode, const std::function<bool(FILE*)>& fill,
                    std::string& tmp) {
  tmp.clear();
  if (!path || !*path) return false;
  int mode = new_file_mode == kModeAsFopen ? kDataFileMode : new_file_mode;
  struct stat st;
  if (::lstat(path, &st) == 0) {
    // Only a regular file is replaced: a directory, a link or a device where
    // a data file should be is left as it is, and so is what a link names.
    if (!S_ISREG(st.st_mode)) {
      errno = S_ISDIR(st.st_mode) ? EISDIR : EINVAL;
      return false;
    }
    mode = static_cast<int>(st.st_mode & 07777);
    // A file its owner made read-only is not replaced behind their back (a
    // rename would, whatever the bits say, and even more so for root).
    if (!(st.st_mode & S_IWUSR)) {
      errno = EACCES;
      return false;
    }
  }

  // Always a fresh name made exclusively (mkstemp: O_CREAT | O_EXCL), so a
  // link planted on a temporary name is never followed.
  tmp = std::string(path) + kTempMark + "XXXXXX";
  FILE* fp = io::open_temp(tmp);
  if (!fp) {
    tmp.clear();
    return false;
  }
  // A temporary copy of a sensitive file is never readable by others while
  // it is being written; it gets the data file's own bits at the end.
  ::fchmod(::fileno(fp), static_cast<mode_t>(mode) & 0700);
  if (through_layer && !crypto_adopt(fp, path, "wb")) {
    io::close(fp);
    ::unlink(tmp.c_str());
    tmp.clear();
    return false;
  }

  bool ok = fill(fp);
  ok = ok && io::flush(fp) == 0;
  ok = ok && ::fchmod(::fileno(fp), static_cast<mode_t>(mode)) == 0;
  ok = ok && io::sync(fp) == 0;
  int closed = through_layer ? vdl_crypto_fclose(fp) : io::close(fp);
  ok = ok && closed == 0;
  if (!ok) {
    int saved = errno;
    ::unlink(tmp.c_str());
    tmp.clear();
    errno = saved;
    return false;
  }
  return true;
}

bool atomic_commit(const std::string& tmp, const char* path) {
  if (tmp.empty() || !path) return false;
  if (io::rename(tmp.c_str(), path) != 0) {
    int saved = errno;
    ::unlink(tmp.c_str());
    errno = saved;
    return false;
  }
  // The new content is in place; a directory that cannot be synced only
  // makes the rename less durable, it does not undo it.
  if (io::sync_dir(path) != 0) std::perror(path);
  return true;
}

bool atomic_write(const char* path, bool through_layer, int new_file_mode, const std::function<bool(FILE*)>& fill) {
  std::string tmp;
  return atomic_prepare(path, through_layer, new_file_mode, fill, tmp) && atomic_commit(tmp, path);
}

bool keep_stored_copy(const char* path, const char* copy_path) {
  if (!path || !copy_path) return false;
  struct stat st;
  if (::lstat(path, &st) != 0 || !S_ISREG(st.st_mode)) return false;
  gchar* raw = nullptr;
  gsize length = 0;
  if (!g_file_get_contents(path, &raw, &length, nullptr)) return false;
  const int mode = static_cast<int>(st.st_mode & 07777);
  // A copy left by an earlier rewrite keeps its bits on replacement: give it
  // those of the file first.
  struct stat old;
  if (::lstat(copy_path, &old) == 0 && S_ISREG(old.st_mode)) ::chmod(copy_path, static_cast<mode_t>(mode | S_IWUSR));
  bool ok =
      atomic_write(copy_path, false, mode | S_IWUSR, [&](FILE* fp) { return io::write(raw, 1, length, fp) == length; });
  g_free(raw);
  return ok;
}

bool atomic_replace(const char* path, const std::string& bytes) {
  return atomic_write(path, true, kModeAsFopen,
                      [&](FILE* fp) { return vdl_crypto_fwrite(bytes.data(), 1, bytes.size(), fp) == bytes.size(); });
}

bool atomic_replace_plain(const char* path, const std::string& bytes, int mode) {
  return atomic_write(path, false, mode,
                      [&](FILE* fp) { return io::write(bytes.data(), 1, bytes.size(), fp) == bytes.size(); });
}

}  // namespace vdl
