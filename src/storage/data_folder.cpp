#include "storage/data_folder.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <glib.h>

#include <cerrno>
#include <cstring>

#include "common/raii.h"
#include "storage/atomic_file.h"

namespace vdl {
namespace {

struct HeldLock {
  int fd = -1;
  std::string path;
};
HeldLock g_lock;

// The data files of the program, by name: one that is there but is not a
// regular file is neither read nor replaced, and the user is told.
const char* const kDataFiles[] = {
    "pazienti.bin",       "anagrafica.bin",      "default.bin",         "registro.bin",         "sostanze.bin",
    "regione.bin",        "mod_pt.bin",          "coordinate.bin",      "coordinate_testo.bin", "coordinate_data.bin",
    "coordinate_asp.bin", "protezione_dati.cfg", "verdalis_access.cfg", "raccolta_pilota.bin",
};

// Takes the lock beside the data folder; false when another process holds
// it (or it cannot be made).
bool take_lock(const std::string& lock_path, std::string& message) {
  if (g_lock.fd >= 0 && g_lock.path == lock_path) return true;
  int fd = ::open(lock_path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
  if (fd < 0) {
    message = "Impossibile aprire il file di blocco " + lock_path + ": " + std::strerror(errno);
    return false;
  }
  if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
    const int err = errno;
    ::close(fd);
    message = err == EWOULDBLOCK ? std::string(kMsgCartellaInUso)
                                 : "Impossibile bloccare " + lock_path + ": " + std::strerror(err);
    return false;
  }
  if (g_lock.fd >= 0) ::close(g_lock.fd);
  g_lock = {fd, lock_path};
  return true;
}

void tighten(const std::string& dir) {
  struct stat st;
  if (::lstat(dir.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) return;
  if ((st.st_mode & 077) != 0) ::chmod(dir.c_str(), st.st_mode & 0700);
  GDir* d = g_dir_open(dir.c_str(), 0, nullptr);
  if (!d) return;
  while (const char* name = g_dir_read_name(d)) {
    const std::string path = dir + "/" + name;
    if (::lstat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) continue;
    if ((st.st_mode & 077) != 0) ::chmod(path.c_str(), st.st_mode & 0700);
  }
  g_dir_close(d);
}

std::string not_regular(const std::string& dir) {
  std::string message;
  for (const char* name : kDataFiles) {
    struct stat st;
    if (::lstat((dir + "/" + name).c_str(), &st) != 0 || S_ISREG(st.st_mode)) continue;
    if (!message.empty()) message += "\n";
    message += std::string(name) + " non è un file regolare: non viene letto né modificato.";
  }
  return message;
}

}  // namespace

DataFolderStartup data_folder_startup(const char* data_dir) {
  DataFolderStartup result;
  GCharPtr dir(g_canonicalize_filename(data_dir && *data_dir ? data_dir : ".", nullptr));
  GCharPtr parent(g_path_get_dirname(dir.get()));
  GCharPtr lock(g_build_filename(parent.get(), kLockFileName, nullptr));
  if (!take_lock(lock.get(), result.message)) return result;
  result.ok = true;
  tighten(dir.get());
  result.removed = remove_stale_temporaries(dir.get());
  result.message = not_regular(dir.get());
  return result;
}

void data_folder_release() {
  if (g_lock.fd >= 0) ::close(g_lock.fd);
  g_lock = {};
}

}  // namespace vdl
