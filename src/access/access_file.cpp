#include "access/access_file.h"

#include <glib.h>
#include <glib/gstdio.h>

#include <string>
#include <utility>
#include <vector>

#include "build_config.h"
#include "common/clock.h"
#include "common/raii.h"
#include "printing/raccolta_pilota_file.h"
#include "register/registro_file.h"
#include "storage/atomic_file.h"
#include "storage/crypto_file.h"
#include "storage/io_seam.h"
#include "storage/record_file.h"

int Protezione_dati_attiva = 0;
int Richiesta_accesso = 0;
unsigned char Accesso_sbloccato = 0;

namespace vdl {

const char* const kCopiaRegistro = "registro.bak";

const char* const kFileConvertiti[kFileConvertitiCount] = {
    "pazienti.bin", "anagrafica.bin", "default.bin",    "registro.bin",      "regione.bin",         "mod_pt.bin",
    "registro.bak", "pazienti.bak",   "anagrafica.bak", kRaccoltaPilotaPath, "raccolta_pilota.bak",
};

namespace {

// Whole text of a configuration file; false when it cannot be read.
bool read_config(const char* path, std::string& out) {
  gchar* raw = nullptr;
  gsize length = 0;
  if (!g_file_get_contents(path, &raw, &length, nullptr)) return false;
  GCharPtr own(raw);
  out.assign(raw, length);
  return true;
}

bool read_access(AccessConfig* out) {
  std::string text;
  return read_config(kAccessFile, text) && parse_access(text, out);
}

// True when the layer handed back only zero bytes for a file whose bytes are
// not zeros under any key it knows: it was scrambled with another password,
// and rewriting it would replace the data with zeros for good.
bool undecodable(const char* path, const std::string& decoded) {
  if (decoded.empty() || decoded.find_first_not_of('\0') != std::string::npos) return false;
  gchar* raw = nullptr;
  gsize length = 0;
  if (!g_file_get_contents(path, &raw, &length, nullptr)) return true;
  GCharPtr own(raw);
  return !crypto_zeros_under_known_key(reinterpret_cast<const unsigned char*>(raw), length);
}

struct Converted {
  const char* path;
  std::string before;  // decoded content, as it was
};

// Puts the files already rewritten back in the form they had, with scrambling
// as it was before the switch. Each rewrite is atomic, so a file that cannot
// be put back still holds its converted content, which the layer reads.
// True when every file is back.
bool restore(std::vector<Converted>& done, int previous) {
  vdl_crypto_set_enabled(previous);
  bool all = true;
  for (auto it = done.rbegin(); it != done.rend(); ++it) {
    if (!atomic_replace(it->path, it->before)) {
      g_warning("Cannot restore %s after a failed protection switch", it->path);
      all = false;
    }
  }
  return all;
}

void clear_contents(std::vector<Converted>& done) {
  for (Converted& c : done) {
    if (!c.before.empty()) secure_clear(&c.before[0], c.before.size());
  }
}

// The protection state of the running program follows the setting on disk.
void install_state(bool on) {
  Protezione_dati_attiva = on ? 1 : 0;
  vdl_crypto_set_enabled(Protezione_dati_attiva);
  if (!on) vdl_crypto_set_password(nullptr);
}

}  // namespace

void access_reset() {
  Protezione_dati_attiva = 0;
  Richiesta_accesso = 0;
  Accesso_sbloccato = 0;
}

bool decidi_protezione() {
  std::string text;
  if (read_config(kProtezioneFile, text)) {
    switch (parse_protezione(text)) {
      case ProtezioneSetting::on:
        return true;
      case ProtezioneSetting::off:
        return false;
      case ProtezioneSetting::malformed:
        // A damaged setting must not open scrambled archives with the wrong
        // key: when an account exists, ask for it.
        break;
    }
  }
  return read_access(nullptr);
}

bool scrivi_config_accesso(const AccessConfig& config) {
  // A replaced file keeps the permission bits of the old one: tighten them
  // first, so that the account is readable by its owner only whatever the
  // old file allowed.
  if (g_file_test(kAccessFile, G_FILE_TEST_EXISTS)) g_chmod(kAccessFile, 0600);
  return atomic_replace_plain(kAccessFile, format_access(config), 0600);
}

bool scrivi_config_protezione(bool on) { return atomic_replace_plain(kProtezioneFile, format_protezione(on), 0600); }

bool crea_account(const std::string& user, std::string_view password) {
  AccessConfig config;
  config.user = user;
  config.salt = salt_from_time(clock_real_time_us());
  config.hash = password_hash(config.salt, user, password);
  return scrivi_config_accesso(config);
}

bool verifica_account(const std::string& user, std::string_view password, bool* readable) {
  AccessConfig stored;
  bool ok = read_access(&stored);
  if (readable) *readable = ok;
  if (!ok) return false;
  uint64_t typed = password_hash(stored.salt, user, password);
  return typed == stored.hash && user == stored.user;
}

bool converti_archivi(bool on, std::string* blocking) {
  const int previous = Protezione_dati_attiva;
  auto fail_on = [&](const char* name) {
    if (blocking) *blocking = name;
    return false;
  };
  if (blocking) blocking->clear();

  // Every file is read (decoded with the keys in force) before anything is
  // written: a file that cannot be read, or that the active key cannot
  // decode, stops the switch with nothing changed.
  std::vector<Converted> files;
  for (const char* path : kFileConvertiti) {
    if (!g_file_test(path, G_FILE_TEST_EXISTS)) continue;
    std::string content;
    // The register's safety copy is converted when it can be; one the active
    // key cannot decode is left as it is (its bytes are kept raw on purpose).
    const std::string_view name(path);
    const bool copy = name.size() > 4 && name.substr(name.size() - 4) == ".bak";
    // The register and its copy are decoded as the register reads itself,
    // field by field: entries saved under another password may sit among
    // readable ones, and one decoding of the whole file would garble either.
    auto leggi = [&] {
      if (name == kCopiaRegistro || name == kRegistroPath) return registro_contenuto_decodificato(path, content);
      // The registries' copies, decoded record by record as their files are.
      if (copy)
        return read_whole_by_fields(path,
                                    name == "raccolta_pilota.bak"
                                        ? raccolta_file().layout
                                        : RecordLayout::text_fields(name == "pazienti.bak" ? 10 : 12),
                                    content) == ReadCheck::kComplete;
      return read_whole(path, content) && !undecodable(path, content);
    };
    const bool letto = leggi();
    if (copy && !letto) continue;
    if (!letto) {
      clear_contents(files);
      return fail_on(path);
    }
    files.push_back({path, std::move(content)});
  }

  // The setting must name, at every instant, a form under which every file
  // reads after a restart. Protection on reads both forms (the password is
  // asked for, and plain bytes read as they are), protection off only plain
  // ones: switching on writes the setting first, switching off last.
  // Switching on, the setting "off" to go back to is made first, complete
  // and synced, under a temporary name: on a full disk the way back is then
  // a rename, which takes no room.
  std::string way_back;
  if (on && previous == 0) {
    const std::string off = format_protezione(false);
    if (!atomic_prepare(
            kProtezioneFile, false, 0600,
            [&](FILE* fp) { return io::write(off.data(), 1, off.size(), fp) == off.size(); }, way_back)) {
      clear_contents(files);
      return fail_on(kProtezioneFile);
    }
  }
  auto drop_way_back = [&] {
    if (!way_back.empty()) g_unlink(way_back.c_str());
    way_back.clear();
  };
  if (on && !scrivi_config_protezione(true)) {
    drop_way_back();
    clear_contents(files);
    return fail_on(kProtezioneFile);
  }
  vdl_crypto_set_enabled(on ? 1 : 0);
  std::vector<Converted> done;
  const char* failed = nullptr;
  for (Converted& f : files) {
    if (!atomic_replace(f.path, f.before)) {
      failed = f.path;
      break;
    }
    done.push_back(std::move(f));
  }
  if (!failed && !on && !scrivi_config_protezione(false)) failed = kProtezioneFile;

  if (failed) {
    // Put back what was converted. The setting goes back to "off" only once
    // every file is plain again; otherwise it stays "on", under which the
    // mixed files read, and the running program follows it.
    bool all_back = restore(done, previous);
    if (on && all_back && previous == 0) {
      if (!atomic_commit(way_back, kProtezioneFile)) scrivi_config_protezione(false);
      way_back.clear();
    }
    drop_way_back();
    // The running program follows the setting as it now is on disk.
    install_state(decidi_protezione());
    clear_contents(files);
    clear_contents(done);
    return fail_on(failed);
  }
  drop_way_back();
  clear_contents(files);
  clear_contents(done);
  install_state(on);
  return true;
}

}  // namespace vdl

int leggi_config_accesso(char** user_out, uint64_t* salt_out, uint64_t* hash_out) {
  vdl::AccessConfig config;
  if (!vdl::read_access(&config)) return 0;
  if (user_out) *user_out = g_strndup(config.user.data(), config.user.size());
  if (salt_out) *salt_out = config.salt;
  if (hash_out) *hash_out = config.hash;
  return 1;
}
