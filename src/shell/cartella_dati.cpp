#include "shell/cartella_dati.h"

#include <fcntl.h>
#include <glib.h>
#include <glib/gstdio.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "common/paths.h"
#include "common/raii.h"
#include "storage/atomic_file.h"
#include "storage/data_folder.h"

namespace vdl {

namespace {

std::string unisci(const std::string& a, const std::string& b) {
  GCharPtr p(g_build_filename(a.c_str(), b.c_str(), nullptr));
  return p.get();
}

bool scrivi_tutto(int fd, const char* dati, size_t n) {
  while (n > 0) {
    ssize_t w = write(fd, dati, n);
    if (w < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    dati += w;
    n -= static_cast<size_t>(w);
  }
  return true;
}

// Puts `tmp` at `dest` only when `dest` does not exist; `tmp` is gone
// afterwards either way. True when `tmp` took the name.
bool metti_se_manca(const std::string& tmp, const std::string& dest) {
  int r = renameat2(AT_FDCWD, tmp.c_str(), AT_FDCWD, dest.c_str(), RENAME_NOREPLACE);
  if (r != 0 && (errno == EINVAL || errno == ENOSYS)) {
    // A file system without the no-replace rename: a hard link never
    // replaces either.
    r = link(tmp.c_str(), dest.c_str());
  }
  bool ok = r == 0;
  g_unlink(tmp.c_str());  // after a link the name is still there; after a rename it is not
  return ok;
}

// Copies the regular file `da` to the missing `a` (mode: `da`'s, under the
// umask). False when it could not; `a` then does not exist unless another
// program made it meanwhile.
bool copia_file(const std::string& da, const std::string& a, mode_t modo) {
  gchar* contenuto = nullptr;
  gsize n = 0;
  if (!g_file_get_contents(da.c_str(), &contenuto, &n, nullptr)) return false;
  GCharPtr tieni(contenuto);
  GCharPtr tmp(g_strdup_printf("%s%sXXXXXX", a.c_str(), kTempMark));
  int fd = g_mkstemp_full(tmp.get(), O_WRONLY | O_CLOEXEC, static_cast<int>(modo & 0777));
  if (fd < 0) return false;
  bool ok = scrivi_tutto(fd, contenuto, n);
  ok = (close(fd) == 0) && ok;
  if (!ok) {
    g_unlink(tmp.get());
    return false;
  }
  // The umask applies to the copy as it would to any new file.
  mode_t maschera = umask(0);
  umask(maschera);
  chmod(tmp.get(), modo & 0777 & ~maschera);
  return metti_se_manca(tmp.get(), a);
}

int copia_albero(const std::string& da, const std::string& a, int* falliti) {
  int copiati = 0;
  GDir* dir = g_dir_open(da.c_str(), 0, nullptr);
  if (!dir) return 0;
  std::string err;
  while (const char* nome = g_dir_read_name(dir)) {
    std::string sorgente = unisci(da, nome), destinazione = unisci(a, nome);
    struct stat st;
    if (lstat(sorgente.c_str(), &st) != 0) continue;
    if (S_ISDIR(st.st_mode)) {
      if (!crea_cartella_privata(destinazione, &err)) {
        ++*falliti;
        continue;
      }
      copiati += copia_albero(sorgente, destinazione, falliti);
    } else if (S_ISREG(st.st_mode)) {
      struct stat gia;
      if (lstat(destinazione.c_str(), &gia) == 0) continue;  // never replaced, whatever it is
      if (copia_file(sorgente, destinazione, st.st_mode))
        ++copiati;
      else if (lstat(destinazione.c_str(), &gia) != 0)
        ++*falliti;
    }
  }
  g_dir_close(dir);
  return copiati;
}

// The stamp file's contents, "" when it is missing, unreadable, not a
// regular file or oddly large.
std::string leggi_timbro(const std::string& file) {
  struct stat st;
  if (lstat(file.c_str(), &st) != 0 || !S_ISREG(st.st_mode) || st.st_size > 4096) return "";
  gchar* c = nullptr;
  gsize n = 0;
  if (!g_file_get_contents(file.c_str(), &c, &n, nullptr)) return "";
  GCharPtr tieni(c);
  return std::string(c, n);
}

}  // namespace

bool timbro_dati_uguale(const std::string& condivisa, const std::string& cartella) {
  std::string installato = leggi_timbro(unisci(condivisa, paths::kTimbroDati));
  return !installato.empty() && installato == leggi_timbro(unisci(cartella, paths::kTimbroDati));
}

bool crea_cartella_privata(const std::string& dir, std::string* errore) {
  if (g_file_test(dir.c_str(), G_FILE_TEST_IS_DIR)) return true;
  if (g_file_test(dir.c_str(), G_FILE_TEST_EXISTS)) {
    if (errore) *errore = dir + " esiste ma non è una cartella";
    return false;
  }
  GCharPtr genitore(g_path_get_dirname(dir.c_str()));
  if (g_mkdir_with_parents(genitore.get(), 0700) != 0 || (g_mkdir(dir.c_str(), 0700) != 0 && errno != EEXIST) ||
      !g_file_test(dir.c_str(), G_FILE_TEST_IS_DIR)) {
    int e = errno;
    if (errore) *errore = dir + ": " + g_strerror(e);
    return false;
  }
  // mkdir's mode passes through the umask (0277 would leave 0500).
  if (g_chmod(dir.c_str(), 0700) != 0) {
    int e = errno;
    if (errore) *errore = dir + ": " + g_strerror(e);
    return false;
  }
  return true;
}

int copia_mancanti(const std::string& da, const std::string& a, int* falliti) {
  int nessuno = 0;
  if (!falliti) falliti = &nessuno;
  *falliti = 0;
  if (!g_file_test(da.c_str(), G_FILE_TEST_IS_DIR)) return 0;
  std::string err;
  if (!crea_cartella_privata(a, &err)) {
    *falliti = 1;
    return 0;
  }
  return copia_albero(da, a, falliti);
}

bool aggiorna_documento(const std::string& da, const std::string& a) {
  if (!g_file_test(da.c_str(), G_FILE_TEST_IS_REGULAR) || g_file_test(da.c_str(), G_FILE_TEST_IS_SYMLINK)) return true;
  gchar* nuovo = nullptr;
  gsize n_nuovo = 0;
  if (!g_file_get_contents(da.c_str(), &nuovo, &n_nuovo, nullptr)) return false;
  GCharPtr tieni_nuovo(nuovo);
  gchar* vecchio = nullptr;
  gsize n_vecchio = 0;
  if (g_file_test(a.c_str(), G_FILE_TEST_IS_REGULAR) && g_file_get_contents(a.c_str(), &vecchio, &n_vecchio, nullptr)) {
    GCharPtr tieni_vecchio(vecchio);
    if (n_vecchio == n_nuovo && std::memcmp(vecchio, nuovo, n_nuovo) == 0) return true;
  }
  GCharPtr cartella(g_path_get_dirname(a.c_str()));
  std::string err;
  if (!crea_cartella_privata(cartella.get(), &err)) return false;
  return g_file_set_contents_full(a.c_str(), nuovo, static_cast<gssize>(n_nuovo), G_FILE_SET_CONTENTS_CONSISTENT, 0644,
                                  nullptr);
}

EsitoCartella prepara_cartella_dati(const std::string& cartella, const std::string& condivisa, std::string* messaggio) {
  std::string nessuno;
  if (!messaggio) messaggio = &nessuno;
  messaggio->clear();
  auto inutilizzabile = [&](const std::string& motivo) {
    *messaggio = "Verdalis non può usare la cartella dei dati: " + motivo;
    return EsitoCartella::Inutilizzabile;
  };
  if (cartella.empty()) return inutilizzabile("nessuna cartella dei dati (HOME non impostata)");
  std::string motivo;
  // 3. The data folder, private from its first moment.
  if (!crea_cartella_privata(cartella, &motivo)) return inutilizzabile(motivo);

  // 4 and 5. The data-folder lock (verdalis.lock beside dati/), held for the
  //    life of the process: a second program on the same folder stops here,
  //    having touched nothing. Under the lock: dati/ and its files tightened
  //    to their owner, the temporaries a crash left removed, data files that
  //    are not regular files named.
  std::string dati = unisci(cartella, paths::kDati);
  DataFolderStartup bloccata = data_folder_startup(dati.c_str());
  if (!bloccata.ok) {
    *messaggio = bloccata.message;
    return EsitoCartella::InUso;
  }

  // A folder made by an earlier version (0755 under the usual umask) would
  // let other accounts read the documents in png/: it becomes the owner's
  // alone, once, saying nothing.
  struct stat st;
  if (g_stat(cartella.c_str(), &st) == 0 && (st.st_mode & 077) != 0) g_chmod(cartella.c_str(), 0700);

  // 6. Sub-folders, shipped files that are missing, the program's documents.
  const char* cartelle[] = {paths::kDati, paths::kImg, paths::kPng, paths::kPdf};
  for (const char* c : cartelle)
    if (!crea_cartella_privata(unisci(cartella, c), &motivo)) return inutilizzabile(motivo);
  // The copy and the refresh run only when the installed data changed since
  // the last start (or the share folder has no stamp, as a build tree): a
  // start on a prepared folder reads two short files instead of walking the
  // shipped trees. The stamp is recorded only once everything succeeded, so
  // a failed copy is tried again at the next start.
  if (!condivisa.empty() && condivisa != cartella && !timbro_dati_uguale(condivisa, cartella)) {
    int falliti = 0, f = 0;
    copia_mancanti(unisci(condivisa, paths::kImg), unisci(cartella, paths::kImg), &f);
    falliti += f;
    copia_mancanti(unisci(condivisa, paths::kPng), unisci(cartella, paths::kPng), &f);
    falliti += f;
    if (falliti > 0)
      std::fprintf(stderr, "Verdalis: %d file dell'installazione non copiati in %s\n", falliti, cartella.c_str());
    bool documenti_ok = true;
    const char* documenti[] = {paths::kLicenza, paths::kManuale};
    for (const char* d : documenti)
      if (!aggiorna_documento(unisci(condivisa, d), unisci(cartella, d))) {
        std::fprintf(stderr, "Verdalis: %s non aggiornato in %s\n", d, cartella.c_str());
        documenti_ok = false;
      }
    std::string timbro = leggi_timbro(unisci(condivisa, paths::kTimbroDati));
    if (falliti == 0 && documenti_ok && !timbro.empty())
      g_file_set_contents_full(unisci(cartella, paths::kTimbroDati).c_str(), timbro.data(),
                               static_cast<gssize>(timbro.size()), G_FILE_SET_CONTENTS_CONSISTENT, 0600, nullptr);
  }

  // 7. The working directory.
  if (g_chdir(dati.c_str()) != 0) {
    int e = errno;
    return inutilizzabile(dati + ": " + g_strerror(e));
  }
  *messaggio = bloccata.message;
  return EsitoCartella::Pronta;
}

}  // namespace vdl
