#include "backup/backup_file.h"

#include <archive.h>
#include <archive_entry.h>
#include <dirent.h>
#include <fcntl.h>
#include <glib/gstdio.h>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <map>
#include <memory>
#include <set>

#include "access/access_file.h"
#include "access/access_rules.h"
#include "common/clock.h"
#include "common/paths.h"
#include "common/raii.h"
#include "printing/raccolta_pilota_file.h"
#include "register/registro_file.h"
#include "registries/registry_file.h"
#include "storage/crypto_file.h"
#include "storage/record_file.h"

namespace vdl {

namespace {

constexpr size_t kBlocco = 64 * 1024;
constexpr size_t kManifestMax = 16 * 1024 * 1024;
constexpr const char kStagingPrefix[] = ".verdalis-ripristino-";
constexpr const char kPrimaDelRipristino[] = ".prima-del-ripristino-";
constexpr const char kMsgSpazio[] = "Spazio su disco insufficiente";

struct ArchiveDeleter {
  void operator()(struct archive* a) const {
    if (a) archive_free(a);
  }
};
using ArchivePtr = std::unique_ptr<struct archive, ArchiveDeleter>;
struct EntryDeleter {
  void operator()(struct archive_entry* e) const {
    if (e) archive_entry_free(e);
  }
};
using EntryPtr = std::unique_ptr<struct archive_entry, EntryDeleter>;
struct ChecksumDeleter {
  void operator()(GChecksum* c) const {
    if (c) g_checksum_free(c);
  }
};
using ChecksumPtr = std::unique_ptr<GChecksum, ChecksumDeleter>;

struct Fd {
  int fd = -1;
  explicit Fd(int f = -1) : fd(f) {}
  ~Fd() {
    if (fd >= 0) ::close(fd);
  }
  Fd(const Fd&) = delete;
  Fd& operator=(const Fd&) = delete;
  int release() {
    int f = fd;
    fd = -1;
    return f;
  }
};

std::string join(const std::string& dir, const std::string& name) {
  if (dir.empty()) return name;
  if (dir.back() == '/') return dir + name;
  return dir + "/" + name;
}

std::string parent_of(const std::string& path) {
  GCharPtr d(g_path_get_dirname(path.c_str()));
  return d.get();
}

std::string base_of(const std::string& path) {
  GCharPtr b(g_path_get_basename(path.c_str()));
  return b.get();
}

std::string absolute(const std::string& path) {
  if (g_path_is_absolute(path.c_str())) return path;
  GCharPtr cwd(g_get_current_dir());
  GCharPtr full(g_build_filename(cwd.get(), path.c_str(), nullptr));
  GCharPtr canon(g_canonicalize_filename(full.get(), nullptr));
  return canon.get();
}

std::string errno_text(int e) { return e == ENOSPC || e == EDQUOT ? kMsgSpazio : g_strerror(e); }

bool fsync_dir(const std::string& dir) {
  Fd fd(::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  return fd.fd >= 0 && ::fsync(fd.fd) == 0;
}

// Removes a folder and everything in it (no link is followed).
void remove_tree(const std::string& path) {
  struct stat st;
  if (::lstat(path.c_str(), &st) != 0) return;
  if (S_ISDIR(st.st_mode)) {
    if (DIR* d = ::opendir(path.c_str())) {
      while (struct dirent* e = ::readdir(d)) {
        if (!std::strcmp(e->d_name, ".") || !std::strcmp(e->d_name, "..")) continue;
        remove_tree(join(path, e->d_name));
      }
      ::closedir(d);
    }
    ::rmdir(path.c_str());
  } else {
    ::unlink(path.c_str());
  }
}

struct FileDaSalvare {
  std::string percorso;  // on disk
  std::string nome;      // in the archive
  uint64_t size = 0;
};

// Every regular file below `dir`, in name order, each named `prefix/...`.
// Links and other special files are left out.
void elenca(const std::string& dir, const std::string& prefix, std::vector<FileDaSalvare>& out) {
  DIR* d = ::opendir(dir.c_str());
  if (!d) return;
  std::vector<std::string> names;
  while (struct dirent* e = ::readdir(d)) {
    if (!std::strcmp(e->d_name, ".") || !std::strcmp(e->d_name, "..")) continue;
    names.emplace_back(e->d_name);
  }
  ::closedir(d);
  std::sort(names.begin(), names.end());
  for (const std::string& n : names) {
    const std::string path = join(dir, n);
    struct stat st;
    if (::lstat(path.c_str(), &st) != 0) continue;
    if (S_ISDIR(st.st_mode)) {
      elenca(path, prefix + "/" + n, out);
    } else if (S_ISREG(st.st_mode)) {
      out.push_back({path, prefix + "/" + n, static_cast<uint64_t>(st.st_size)});
    }
  }
}

std::string data_testo(GDateTime* t, const char* formato) {
  GCharPtr s(g_date_time_format(t, formato));
  return s ? s.get() : "";
}

bool scrivi_tutto(int fd, const char* data, size_t n) {
  while (n > 0) {
    ssize_t w = ::write(fd, data, n);
    if (w < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    data += w;
    n -= static_cast<size_t>(w);
  }
  return true;
}

// Creates every missing folder of `rel` (a checked member name) below `root`.
bool crea_cartelle(const std::string& root, const std::string& rel) {
  std::string path = root;
  size_t start = 0;
  for (;;) {
    size_t slash = rel.find('/', start);
    if (slash == std::string::npos) return true;
    path = join(path, rel.substr(start, slash - start));
    if (::mkdir(path.c_str(), 0700) != 0 && errno != EEXIST) return false;
    struct stat st;
    if (::lstat(path.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) return false;
    start = slash + 1;
  }
}

}  // namespace

// --- Manifest ----------------------------------------------------------------

std::string manifest_formato(const Manifest& m) {
  std::string out = std::string(kBackupTag) + "\n";
  out += "versione " + m.versione + "\n";
  out += "data " + m.data + "\n";
  out += std::string("protezione ") + (m.protezione ? "1" : "0") + "\n";
  for (const ManifestVoce& v : m.voci) {
    out += "file " + v.sha256 + " " + std::to_string(v.size) + " " + v.nome + "\n";
  }
  return out;
}

bool manifest_leggi(std::string_view text, Manifest* out) {
  Manifest m;
  std::set<std::string> nomi;
  bool primo = true;
  while (!text.empty()) {
    size_t nl = text.find('\n');
    if (nl == std::string_view::npos) return false;  // every line ends with a line feed
    std::string_view line = text.substr(0, nl);
    text.remove_prefix(nl + 1);
    if (primo) {
      if (line != kBackupTag) return false;
      primo = false;
      continue;
    }
    auto value = [&](std::string_view key, std::string& dest) {
      if (line.substr(0, key.size()) != key) return false;
      dest.assign(line.substr(key.size()));
      return true;
    };
    std::string p;
    if (value("versione ", m.versione) || value("data ", m.data)) continue;
    if (value("protezione ", p)) {
      if (p != "0" && p != "1") return false;
      m.protezione = p == "1";
      continue;
    }
    if (line.substr(0, 5) != "file ") return false;
    line.remove_prefix(5);
    if (line.size() < 66 || line[64] != ' ') return false;
    ManifestVoce v;
    v.sha256.assign(line.substr(0, 64));
    if (v.sha256.find_first_not_of("0123456789abcdef") != std::string::npos) return false;
    line.remove_prefix(65);
    size_t sp = line.find(' ');
    if (sp == 0 || sp == std::string_view::npos) return false;
    std::string_view num = line.substr(0, sp);
    if (num.size() > 19 || num.find_first_not_of("0123456789") != std::string_view::npos) return false;
    v.size = std::stoull(std::string(num));
    v.nome.assign(line.substr(sp + 1));
    if (!backup_nome_ammesso(v.nome) || v.nome == kBackupManifest || !nomi.insert(v.nome).second) return false;
    m.voci.push_back(std::move(v));
  }
  if (primo) return false;
  if (out) *out = std::move(m);
  return true;
}

std::string backup_nome(GDateTime* quando) {
  return "verdalis-backup-" + data_testo(quando, "%Y-%m-%d-%H%M") + ".tar.gz";
}

bool backup_nome_ammesso(std::string_view nome) {
  if (nome == kBackupManifest) return true;
  if (nome.empty() || nome.front() == '/') return false;
  if (nome.find('\0') != std::string_view::npos || nome.find('\\') != std::string_view::npos) return false;
  size_t start = 0;
  bool primo = true;
  for (;;) {
    size_t slash = nome.find('/', start);
    std::string_view comp =
        nome.substr(start, slash == std::string_view::npos ? std::string_view::npos : slash - start);
    if (comp.empty() || comp == "." || comp == "..") return false;
    if (primo && comp != "dati" && comp != "png") return false;
    if (primo && slash == std::string_view::npos) return false;  // a folder's own name is no file
    primo = false;
    if (slash == std::string_view::npos) return true;
    start = slash + 1;
  }
}

// --- Backup ------------------------------------------------------------------

BackupEsito backup_crea(const BackupRichiesta& richiesta, const BackupProgresso& progresso) {
  BackupEsito esito;
  auto fallito = [&](const std::string& msg) {
    esito.ok = false;
    esito.errore = msg;
    return esito;
  };

  // An archive inside a folder it backs up would go into the next backups.
  auto dentro = [](const std::string& dir, const std::string& folder) {
    GCharPtr a(g_canonicalize_filename(dir.c_str(), nullptr));
    GCharPtr b(g_canonicalize_filename(folder.c_str(), nullptr));
    std::string da = a.get(), fb = b.get();
    if (char* real = ::realpath(dir.c_str(), nullptr)) {
      da = real;
      std::free(real);
    }
    if (char* real = ::realpath(folder.c_str(), nullptr)) {
      fb = real;
      std::free(real);
    }
    return da == fb || da.rfind(fb + "/", 0) == 0;
  };
  if (dentro(richiesta.destinazione, richiesta.dati) ||
      (richiesta.con_documenti && !richiesta.documenti.empty() && dentro(richiesta.destinazione, richiesta.documenti)))
    return fallito("Scegli una cartella fuori dalla cartella dei dati e dei documenti");

  std::vector<FileDaSalvare> files;
  elenca(richiesta.dati, "dati", files);
  if (richiesta.con_documenti && !richiesta.documenti.empty()) elenca(richiesta.documenti, "png", files);
  uint64_t totale = 0;
  for (const FileDaSalvare& f : files) totale += f.size;

  GDateTimePtr adesso(richiesta.quando ? g_date_time_ref(richiesta.quando) : clock_now_local());
  if (!adesso) return fallito("Data attuale non disponibile");
  Manifest manifest;
  manifest.versione = richiesta.versione;
  manifest.data = data_testo(adesso.get(), "%Y-%m-%d %H:%M:%S");
  manifest.protezione = richiesta.protezione;

  const std::string nome = backup_nome(adesso.get());
  std::string tmpl = join(richiesta.destinazione, "." + nome + ".parziale-XXXXXX");
  Fd out(g_mkstemp_full(&tmpl[0], O_RDWR | O_CLOEXEC, 0600));
  if (out.fd < 0)
    return fallito("Impossibile creare l'archivio in " + richiesta.destinazione + ": " + errno_text(errno));
  const std::string parziale = tmpl;
  struct Pulisci {
    const std::string& path;
    bool tieni = false;
    ~Pulisci() {
      if (!tieni) ::unlink(path.c_str());
    }
  } pulisci{parziale};
  ::fchmod(out.fd, 0600);

  ArchivePtr a(archive_write_new());
  if (!a || archive_write_add_filter_gzip(a.get()) != ARCHIVE_OK ||
      archive_write_set_format_pax_restricted(a.get()) != ARCHIVE_OK ||
      archive_write_open_fd(a.get(), out.fd) != ARCHIVE_OK)
    return fallito("Impossibile scrivere l'archivio");

  auto errore_scrittura = [&]() {
    int e = archive_errno(a.get());
    return fallito(
        "Errore nella scrittura dell'archivio: " +
        (e ? errno_text(e) : std::string(archive_error_string(a.get()) ? archive_error_string(a.get()) : "")));
  };

  std::vector<char> buffer(kBlocco);
  uint64_t fatto = 0;
  if (progresso) progresso(0, totale);
  for (const FileDaSalvare& f : files) {
    Fd in(::open(f.percorso.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC));
    struct stat st;
    if (in.fd < 0 || ::fstat(in.fd, &st) != 0 || !S_ISREG(st.st_mode)) return fallito("Impossibile leggere " + f.nome);
    EntryPtr entry(archive_entry_new());
    archive_entry_set_pathname(entry.get(), f.nome.c_str());
    archive_entry_set_filetype(entry.get(), AE_IFREG);
    archive_entry_set_perm(entry.get(), st.st_mode & 0777);
    archive_entry_set_size(entry.get(), st.st_size);
    archive_entry_set_mtime(entry.get(), st.st_mtime, 0);
    if (archive_write_header(a.get(), entry.get()) != ARCHIVE_OK) return errore_scrittura();
    ChecksumPtr sum(g_checksum_new(G_CHECKSUM_SHA256));
    uint64_t letti = 0;
    for (;;) {
      ssize_t n = ::read(in.fd, buffer.data(), buffer.size());
      if (n < 0 && errno == EINTR) continue;
      if (n < 0) return fallito("Impossibile leggere " + f.nome);
      if (n == 0) break;
      letti += static_cast<uint64_t>(n);
      if (letti > static_cast<uint64_t>(st.st_size))
        return fallito("Il file " + f.nome + " è cambiato durante il backup");
      g_checksum_update(sum.get(), reinterpret_cast<const guchar*>(buffer.data()), static_cast<gssize>(n));
      if (archive_write_data(a.get(), buffer.data(), static_cast<size_t>(n)) != n) return errore_scrittura();
      fatto += static_cast<uint64_t>(n);
      if (progresso) progresso(fatto, totale);
    }
    if (letti != static_cast<uint64_t>(st.st_size))
      return fallito("Il file " + f.nome + " è cambiato durante il backup");
    manifest.voci.push_back({f.nome, letti, g_checksum_get_string(sum.get())});
    esito.bytes += letti;
    ++esito.files;
  }

  const std::string testo = manifest_formato(manifest);
  {
    EntryPtr entry(archive_entry_new());
    archive_entry_set_pathname(entry.get(), kBackupManifest);
    archive_entry_set_filetype(entry.get(), AE_IFREG);
    archive_entry_set_perm(entry.get(), 0600);
    archive_entry_set_size(entry.get(), static_cast<la_int64_t>(testo.size()));
    archive_entry_set_mtime(entry.get(), g_date_time_to_unix(adesso.get()), 0);
    if (archive_write_header(a.get(), entry.get()) != ARCHIVE_OK ||
        archive_write_data(a.get(), testo.data(), testo.size()) != static_cast<la_ssize_t>(testo.size()))
      return errore_scrittura();
  }
  if (archive_write_close(a.get()) != ARCHIVE_OK) return errore_scrittura();
  a.reset();
  if (::fsync(out.fd) != 0) return fallito("Errore nella scrittura dell'archivio: " + errno_text(errno));
  if (::close(out.release()) != 0) return fallito("Errore nella scrittura dell'archivio: " + errno_text(errno));

  // Read back: every member against the manifest.
  Manifest riletto;
  std::string errore;
  if (!archivio_verifica(parziale.c_str(), nullptr, &riletto, &errore))
    return fallito("Verifica dell'archivio non riuscita: " + errore);
  if (riletto.voci.size() != manifest.voci.size()) return fallito("Verifica dell'archivio non riuscita");

  // The final name; an existing archive is never replaced.
  std::string finale = join(richiesta.destinazione, nome);
  for (int i = 2;; ++i) {
    if (::link(parziale.c_str(), finale.c_str()) == 0) break;
    if (errno == EEXIST) {
      std::string base = nome.substr(0, nome.size() - 7);  // without ".tar.gz"
      finale = join(richiesta.destinazione, base + "-" + std::to_string(i) + ".tar.gz");
      if (i < 100) continue;
      return fallito("Impossibile dare il nome all'archivio");
    }
    // A file system without hard links (a memory stick): rename, after
    // making sure no archive of that name exists.
    struct stat st;
    if (::lstat(finale.c_str(), &st) == 0) {
      std::string base = nome.substr(0, nome.size() - 7);
      finale = join(richiesta.destinazione, base + "-" + std::to_string(i) + ".tar.gz");
      if (i < 100) continue;
      return fallito("Impossibile dare il nome all'archivio");
    }
    if (::rename(parziale.c_str(), finale.c_str()) != 0)
      return fallito("Impossibile dare il nome all'archivio: " + errno_text(errno));
    pulisci.tieni = true;
    break;
  }
  fsync_dir(richiesta.destinazione);
  esito.ok = true;
  esito.percorso = finale;
  return esito;
}

// --- Reading an archive --------------------------------------------------------

bool archivio_verifica(const char* archivio, const char* estrai_in, Manifest* manifest_out, std::string* errore,
                       const BackupProgresso& progresso) {
  auto fallito = [&](const std::string& msg) {
    if (errore) *errore = msg;
    return false;
  };
  struct stat ast;
  if (!archivio || ::stat(archivio, &ast) != 0 || !S_ISREG(ast.st_mode)) return fallito("Archivio non trovato");
  const uint64_t totale = static_cast<uint64_t>(ast.st_size);

  ArchivePtr a(archive_read_new());
  if (!a || archive_read_support_filter_gzip(a.get()) != ARCHIVE_OK ||
      archive_read_support_format_tar(a.get()) != ARCHIVE_OK)
    return fallito("Archivio non leggibile");
  if (archive_read_open_filename(a.get(), archivio, kBlocco) != ARCHIVE_OK) {
    // A compressed archive that does not open is damaged; anything else is
    // not a backup at all.
    unsigned char magic[2] = {0, 0};
    if (FILE* f = std::fopen(archivio, "rb")) {
      if (std::fread(magic, 1, 2, f) != 2) magic[0] = 0;
      std::fclose(f);
    }
    if (magic[0] == 0x1f && magic[1] == 0x8b) return fallito("Archivio danneggiato");
    return fallito("Archivio non leggibile: non è un backup di Verdalis");
  }

  struct Letto {
    uint64_t size;
    std::string sha256;
  };
  std::map<std::string, Letto> letti;
  std::string manifest_testo;
  bool manifest_visto = false;
  std::vector<char> buffer(kBlocco);

  for (;;) {
    struct archive_entry* entry = nullptr;
    int r = archive_read_next_header(a.get(), &entry);
    if (r == ARCHIVE_EOF) break;
    if (r != ARCHIVE_OK) return fallito("Archivio danneggiato");
    const char* raw_name = archive_entry_pathname(entry);
    const std::string nome = raw_name ? raw_name : "";
    if (archive_entry_hardlink(entry) || archive_entry_symlink(entry) || archive_entry_filetype(entry) == AE_IFLNK)
      return fallito("Archivio non valido: contiene un collegamento (" + nome + ")");
    if (archive_entry_filetype(entry) == AE_IFDIR) {
      std::string dir = nome;
      while (!dir.empty() && dir.back() == '/') dir.pop_back();
      if (dir != "dati" && dir != "png" && !backup_nome_ammesso(dir))
        return fallito("Archivio non valido: percorso non ammesso (" + nome + ")");
      continue;  // folders are made as their files need them
    }
    if (!backup_nome_ammesso(nome)) return fallito("Archivio non valido: percorso non ammesso (" + nome + ")");
    if (archive_entry_filetype(entry) != AE_IFREG) return fallito("Archivio non valido: " + nome + " non è un file");
    if (letti.count(nome) || (nome == kBackupManifest && manifest_visto))
      return fallito("Archivio non valido: " + nome + " compare due volte");

    const bool is_manifest = nome == kBackupManifest;
    Fd out;
    if (estrai_in && !is_manifest) {
      if (!crea_cartelle(estrai_in, nome)) return fallito("Impossibile preparare il ripristino: " + errno_text(errno));
      out.fd = ::open(join(estrai_in, nome).c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
      if (out.fd < 0) return fallito("Impossibile preparare il ripristino: " + errno_text(errno));
    }
    ChecksumPtr sum(g_checksum_new(G_CHECKSUM_SHA256));
    uint64_t size = 0;
    for (;;) {
      la_ssize_t n = archive_read_data(a.get(), buffer.data(), buffer.size());
      if (n == 0) break;
      if (n < 0) return fallito("Archivio danneggiato (" + nome + ")");
      size += static_cast<uint64_t>(n);
      if (is_manifest) {
        if (manifest_testo.size() + static_cast<size_t>(n) > kManifestMax) return fallito("Archivio non valido");
        manifest_testo.append(buffer.data(), static_cast<size_t>(n));
      } else {
        g_checksum_update(sum.get(), reinterpret_cast<const guchar*>(buffer.data()), n);
        if (out.fd >= 0 && !scrivi_tutto(out.fd, buffer.data(), static_cast<size_t>(n)))
          return fallito("Impossibile preparare il ripristino: " + errno_text(errno));
      }
      if (progresso) progresso(static_cast<uint64_t>(archive_filter_bytes(a.get(), -1)), totale);
    }
    if (out.fd >= 0) {
      if (::fsync(out.fd) != 0) return fallito("Impossibile preparare il ripristino: " + errno_text(errno));
      if (::close(out.release()) != 0) return fallito("Impossibile preparare il ripristino: " + errno_text(errno));
    }
    if (is_manifest) {
      manifest_visto = true;
    } else {
      letti[nome] = {size, g_checksum_get_string(sum.get())};
    }
  }

  if (!manifest_visto)
    return fallito("Archivio incompleto: manca l'elenco dei file (" + std::string(kBackupManifest) + ")");
  Manifest manifest;
  if (!manifest_leggi(manifest_testo, &manifest)) return fallito("Archivio danneggiato: elenco dei file illeggibile");
  for (const ManifestVoce& v : manifest.voci) {
    auto it = letti.find(v.nome);
    if (it == letti.end()) return fallito("Archivio incompleto: manca " + v.nome);
    if (it->second.size != v.size || it->second.sha256 != v.sha256)
      return fallito("Archivio danneggiato: " + v.nome + " non corrisponde al contenuto registrato");
    letti.erase(it);
  }
  if (!letti.empty()) return fallito("Archivio non valido: " + letti.begin()->first + " non è nell'elenco dei file");
  if (progresso) progresso(totale, totale);
  if (manifest_out) *manifest_out = std::move(manifest);
  return true;
}

// --- The acceptance of a sensitive file ---------------------------------------

const std::vector<FileSensibile>& backup_file_sensibili() {
  static const std::vector<FileSensibile> files = [] {
    std::vector<FileSensibile> out;
    for (const char* name : kFileConvertiti) {
      const std::string_view n(name);
      out.push_back({name, !(n.size() > 4 && n.substr(n.size() - 4) == ".bak")});
    }
    return out;
  }();
  return files;
}

bool file_sensibile_accettato(const char* path) {
  struct stat st;
  if (::lstat(path, &st) != 0) return errno == ENOENT;
  if (!S_ISREG(st.st_mode)) return false;
  const std::string base = base_of(path);
  if (base == kRegistroPath || base == kCopiaRegistro) {
    std::string content;
    const bool decoded = registro_contenuto_decodificato(path, content);
    if (!content.empty()) secure_clear(&content[0], content.size());
    std::vector<Record> records;
    const bool whole = leggi_tutto_registro(path, records).check == ReadCheck::kComplete;
    for (Record& r : records) secure_clear(&r[0], r.size());
    return decoded && whole;
  }
  // The registries (and their copies) by their own record layout; the
  // one-field files (region, plan model) as records of one field.
  size_t fields = 1;
  if (base == "pazienti.bin" || base == "pazienti.bak") fields = 10;
  if (base == "anagrafica.bin" || base == "anagrafica.bak" || base == "default.bin") fields = 12;
  std::vector<Record> records;
  RegistryFile file{path, RecordLayout::text_fields(fields)};
  // The pilot data collection by its own layout (the treatment need is 300 bytes).
  if (base == kRaccoltaPilotaPath || base == "raccolta_pilota.bak") file = raccolta_file(path);
  const ReadCheck check = registry_read_strict(file, records);
  for (Record& r : records) secure_clear(&r[0], r.size());
  return check == ReadCheck::kComplete;
}

// --- Restore -------------------------------------------------------------------

namespace {

// The key of the layer, kept and put back.
struct ChiaveSalvata {
  unsigned char key[32];
  unsigned char len;
  unsigned char uses;
  ChiaveSalvata() {
    std::memcpy(key, vdl_crypto_key, sizeof(key));
    len = vdl_crypto_key_len;
    uses = vdl_crypto_uses_password;
  }
  ~ChiaveSalvata() {
    std::memcpy(vdl_crypto_key, key, sizeof(key));
    vdl_crypto_key_len = len;
    vdl_crypto_uses_password = uses;
    secure_clear(key, sizeof(key));
  }
};

// The first sensitive file of the staged folder not accepted under the keys
// in force ("" when all are).
std::string primo_rifiutato(const std::string& staged_dati) {
  for (const FileSensibile& f : backup_file_sensibili()) {
    if (!f.obbligatorio) continue;
    if (!file_sensibile_accettato(join(staged_dati, f.nome).c_str())) return f.nome;
  }
  return "";
}

bool leggi_testo(const std::string& path, std::string& out) {
  gchar* raw = nullptr;
  gsize n = 0;
  if (!g_file_get_contents(path.c_str(), &raw, &n, nullptr)) return false;
  out.assign(raw, n);
  g_free(raw);
  return true;
}

// Copies `from` to `to` (0600), flushed; false on any failure.
bool copia_file(const std::string& from, const std::string& to) {
  Fd in(::open(from.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC));
  if (in.fd < 0) return false;
  ::unlink(to.c_str());
  Fd out(::open(to.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600));
  if (out.fd < 0) return false;
  std::vector<char> buffer(kBlocco);
  for (;;) {
    ssize_t n = ::read(in.fd, buffer.data(), buffer.size());
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return false;
    if (n == 0) break;
    if (!scrivi_tutto(out.fd, buffer.data(), static_cast<size_t>(n))) return false;
  }
  return ::fsync(out.fd) == 0 && ::close(out.release()) == 0;
}

// Puts the current configuration files (account, protection setting) into
// the staged folder in place of the archive's, or removes the archive's when
// the current folder has none.
bool tieni_configurazione_attuale(const std::string& dati, const std::string& staged) {
  for (const char* name : {kProtezioneFile, kAccessFile}) {
    const std::string current = join(dati, name);
    const std::string target = join(staged, name);
    if (g_file_test(current.c_str(), G_FILE_TEST_IS_REGULAR)) {
      if (!copia_file(current, target)) return false;
    } else if (::unlink(target.c_str()) != 0 && errno != ENOENT) {
      return false;
    }
  }
  return fsync_dir(staged);
}

// Protection as the configuration files of `dir` give it at start-up.
bool protezione_di(const std::string& dir) {
  std::string text;
  if (leggi_testo(join(dir, kProtezioneFile), text)) {
    ProtezioneSetting s = parse_protezione(text);
    if (s == ProtezioneSetting::on) return true;
    if (s == ProtezioneSetting::off) return false;
  }
  return leggi_testo(join(dir, kAccessFile), text) && parse_access(text, nullptr);
}

// Adds the archive's documents to `documenti` where missing.
void aggiungi_documenti(const std::string& staged_png, const std::string& documenti) {
  std::vector<FileDaSalvare> files;
  elenca(staged_png, "png", files);
  for (const FileDaSalvare& f : files) {
    const std::string rel = f.nome.substr(4);  // after "png/"
    const std::string target = join(documenti, rel);
    if (g_file_test(target.c_str(), G_FILE_TEST_EXISTS)) continue;
    if (!crea_cartelle(documenti, rel)) continue;
    if (!copia_file(f.percorso, target)) ::unlink(target.c_str());
  }
}

}  // namespace

Ripristino::~Ripristino() { ripristino_annulla(*this); }

void ripristino_annulla(Ripristino& r) {
  if (!r.staging.empty()) remove_tree(r.staging);
  r.staging.clear();
}

void ripristino_prepara(Ripristino& r, const char* archivio, const char* dati, const BackupProgresso& progresso) {
  ripristino_annulla(r);
  r = Ripristino{};
  r.stato = StatoRipristino::kRifiutato;
  r.dati = absolute(dati);
  while (r.dati.size() > 1 && r.dati.back() == '/') r.dati.pop_back();
  const std::string parent = parent_of(r.dati);

  // What an interrupted restore left beside the data folder goes first.
  if (DIR* d = ::opendir(parent.c_str())) {
    std::vector<std::string> stale;
    while (struct dirent* e = ::readdir(d)) {
      if (std::strncmp(e->d_name, kStagingPrefix, sizeof(kStagingPrefix) - 1) == 0) stale.emplace_back(e->d_name);
    }
    ::closedir(d);
    for (const std::string& s : stale) remove_tree(join(parent, s));
  }

  std::string tmpl = join(parent, std::string(kStagingPrefix) + "XXXXXX");
  if (!g_mkdtemp_full(&tmpl[0], 0700)) {
    r.errore = "Impossibile preparare il ripristino: " + errno_text(errno);
    return;
  }
  r.staging = tmpl;
  std::string errore;
  if (!archivio_verifica(archivio, r.staging.c_str(), &r.manifest, &errore, progresso)) {
    r.errore = errore;
    ripristino_annulla(r);
    return;
  }
  const std::string staged = join(r.staging, "dati");
  if (::mkdir(staged.c_str(), 0700) != 0 && errno != EEXIST) {
    r.errore = "Impossibile preparare il ripristino: " + errno_text(errno);
    ripristino_annulla(r);
    return;
  }
  ::chmod(staged.c_str(), 0700);
  std::string text;
  r.ha_account_archivio = leggi_testo(join(staged, kAccessFile), text) && parse_access(text, nullptr);

  r.file = primo_rifiutato(staged);
  if (!r.file.empty()) {
    r.stato = StatoRipristino::kServePassword;
    return;
  }
  r.account_archivio = false;
  r.protezione_finale = protezione_di(r.dati);
  r.stato = StatoRipristino::kPronto;
}

void ripristino_con_password(Ripristino& r, std::string_view user, std::string_view password) {
  if (r.stato != StatoRipristino::kServePassword || r.staging.empty()) return;
  const std::string staged = join(r.staging, "dati");
  std::string text;
  AccessConfig account;
  if (!leggi_testo(join(staged, kAccessFile), text) || !parse_access(text, &account)) {
    r.stato = StatoRipristino::kRifiutato;
    r.errore =
        "Il file " + r.file +
        " del backup non è leggibile con la password attuale e il backup non contiene un account con cui leggerlo";
    ripristino_annulla(r);
    return;
  }
  std::string u = normalize_user(user);
  std::string p(password);
  trim_blanks(p);
  const bool verificato = password_hash(account.salt, u, p) == account.hash && u == account.user;
  if (!verificato) {
    secure_clear(&p[0], p.size());
    r.errore = "Utente o password del backup non corretti.";
    return;
  }
  std::string rifiutato;
  {
    ChiaveSalvata chiave;
    vdl_crypto_set_password(p.c_str());
    rifiutato = primo_rifiutato(staged);
  }
  secure_clear(&p[0], p.size());
  if (!rifiutato.empty()) {
    r.stato = StatoRipristino::kRifiutato;
    r.file = rifiutato;
    r.errore =
        "Il file " + rifiutato + " del backup non è leggibile né con la password attuale né con quella del backup";
    ripristino_annulla(r);
    return;
  }
  r.errore.clear();
  r.file.clear();
  r.account_archivio = true;
  r.protezione_finale = protezione_di(staged);
  r.stato = StatoRipristino::kPronto;
}

bool ripristino_applica(Ripristino& r, std::string* accantonata) {
  if (r.stato != StatoRipristino::kPronto || r.staging.empty()) {
    r.errore = "Ripristino non pronto";
    return false;
  }
  const std::string staged = join(r.staging, "dati");
  const std::string parent = parent_of(r.dati);
  if (!r.account_archivio && !tieni_configurazione_attuale(r.dati, staged)) {
    r.errore = "Impossibile preparare il ripristino: " + errno_text(errno);
    return false;
  }
  if (!fsync_dir(staged) || !fsync_dir(r.staging)) {
    r.errore = "Impossibile preparare il ripristino: " + errno_text(errno);
    return false;
  }

  GDateTimePtr adesso(clock_now_local());
  std::string aside = r.dati + kPrimaDelRipristino + (adesso ? data_testo(adesso.get(), "%Y-%m-%d-%H%M%S") : "");
  {
    std::string candidate = aside;
    for (int i = 2; g_file_test(candidate.c_str(), G_FILE_TEST_EXISTS); ++i)
      candidate = aside + "-" + std::to_string(i);
    aside = candidate;
  }

  GCharPtr cwd(g_get_current_dir());
  const bool cwd_is_dati = cwd && absolute(cwd.get()) == r.dati;

  // One step: the staged folder and the data folder swap names. Where the
  // file system cannot exchange, two renames, the second undone on failure.
  if (::renameat2(AT_FDCWD, staged.c_str(), AT_FDCWD, r.dati.c_str(), RENAME_EXCHANGE) == 0) {
    if (::rename(staged.c_str(), aside.c_str()) != 0) aside = staged;  // still kept, under the staging folder
  } else {
    if (errno != EINVAL && errno != ENOSYS && errno != ENOTSUP) {
      r.errore = "Impossibile sostituire la cartella dei dati: " + errno_text(errno);
      return false;
    }
    if (::rename(r.dati.c_str(), aside.c_str()) != 0) {
      r.errore = "Impossibile sostituire la cartella dei dati: " + errno_text(errno);
      return false;
    }
    if (::rename(staged.c_str(), r.dati.c_str()) != 0) {
      const int e = errno;
      ::rename(aside.c_str(), r.dati.c_str());
      r.errore = "Impossibile sostituire la cartella dei dati: " + errno_text(e);
      return false;
    }
  }
  fsync_dir(parent);
  if (cwd_is_dati && ::chdir(r.dati.c_str()) != 0) g_warning("Cannot enter the restored data folder");
  if (accantonata) *accantonata = aside;

  const std::string staged_png = join(r.staging, "png");
  if (g_file_test(staged_png.c_str(), G_FILE_TEST_IS_DIR)) aggiungi_documenti(staged_png, join(parent, paths::kPng));
  if (aside != staged) ripristino_annulla(r);
  r.staging.clear();
  return true;
}

// --- The reminder and the remembered folder ----------------------------------------

std::string backup_config_path(const char* dati) { return join(parent_of(absolute(dati)), kBackupConfig); }

BackupConfig backup_config_leggi(const char* path) {
  BackupConfig c;
  std::string text;
  if (!leggi_testo(path, text)) return c;
  GStrvPtr lines(g_strsplit(text.c_str(), "\n", 4));
  if (!lines.get()[0] || std::strcmp(lines.get()[0], kBackupConfigTag) != 0) return c;
  if (lines.get()[1]) c.ultimo = lines.get()[1];
  if (lines.get()[1] && lines.get()[2]) c.cartella = lines.get()[2];
  return c;
}

bool backup_config_scrivi(const char* path, const BackupConfig& config) {
  std::string text = std::string(kBackupConfigTag) + "\n" + config.ultimo + "\n" + config.cartella + "\n";
  if (config.ultimo.find('\n') != std::string::npos || config.cartella.find('\n') != std::string::npos) return false;
  return atomic_replace_plain(path, text, 0600);
}

std::string backup_promemoria(const BackupConfig& config, GDateTime* adesso) {
  const char* nessuno = "Nessun backup dei dati: fanne uno da Impostazioni > Backup dei dati.";
  if (config.ultimo.empty() || !adesso) return nessuno;
  int y = 0, mo = 0, d = 0, h = 0, mi = 0, s = 0;
  if (std::sscanf(config.ultimo.c_str(), "%d-%d-%d %d:%d:%d", &y, &mo, &d, &h, &mi, &s) != 6) return nessuno;
  GDateTimePtr ultimo(g_date_time_new(g_date_time_get_timezone(adesso), y, mo, d, h, mi, s));
  if (!ultimo) return nessuno;
  const GTimeSpan passato = g_date_time_difference(adesso, ultimo.get());
  if (passato <= static_cast<GTimeSpan>(kBackupGiorniPromemoria) * G_TIME_SPAN_DAY) return "";
  return "Ultimo backup dei dati il " + data_testo(ultimo.get(), "%d/%m/%Y") +
         ", più di 7 giorni fa: fanne uno da Impostazioni > Backup dei dati.";
}

}  // namespace vdl
