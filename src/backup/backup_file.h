// Backup and restore of the data folder. A backup is one gzip-compressed tar
// archive (written and read with libarchive) holding the data folder under
// "dati/", the documents folder under "png/" when asked for, and last a
// manifest: the program's version, the date, whether protection was on, and
// each file with its size and SHA-256. Files go in exactly as they are on
// disk (scrambled files stay scrambled). After writing, the archive is read
// back and every member checked against the manifest before it gets its
// final name.
//
// A restore never changes anything until every check has passed: the archive
// is read whole into a staging folder beside the data folder (member names
// checked, links refused, every checksum compared), the sensitive files are
// checked under the key in force (or under the backup's own password, once it
// verifies against the backup's account file), and only then the staged
// folder and the data folder swap places in one rename. The old folder stays
// beside it as "<dati>.prima-del-ripristino-<data>".
#pragma once

#include <glib.h>

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace vdl {

constexpr const char kBackupManifest[] = "manifest.txt";
constexpr const char kBackupTag[] = "VERDALIS_BACKUP_V1";
// Name of the file beside the data folder that remembers the last backup and
// the last folder chosen.
constexpr const char kBackupConfig[] = "verdalis-backup.cfg";
constexpr const char kBackupConfigTag[] = "VERDALIS_BACKUP_CFG_V1";
// Days after which the main window reminds the doctor to make a backup.
constexpr int kBackupGiorniPromemoria = 7;

// Progress: bytes handled so far and in all (0 when not known yet).
using BackupProgresso = std::function<void(uint64_t fatto, uint64_t totale)>;

struct ManifestVoce {
  std::string nome;  // member name: "dati/pazienti.bin", "png/Piano.pdf"
  uint64_t size = 0;
  std::string sha256;  // 64 lower-case hexadecimal digits
};

struct Manifest {
  std::string versione;
  std::string data;  // "AAAA-MM-GG HH:MM:SS", local time of the backup
  bool protezione = false;
  std::vector<ManifestVoce> voci;
};

std::string manifest_formato(const Manifest& m);
// False for anything that is not a manifest of this program: a missing tag,
// an unknown line, a malformed entry, a name given twice.
bool manifest_leggi(std::string_view text, Manifest* out);

// "verdalis-backup-AAAA-MM-GG-HHMM.tar.gz" for the local time `quando`.
std::string backup_nome(GDateTime* quando);

// Whether a member name may be restored: relative, made of non-empty
// components none of which is "." or "..", starting with "dati/" or "png/",
// or the manifest itself.
bool backup_nome_ammesso(std::string_view nome);

struct BackupRichiesta {
  std::string dati;       // the data folder
  std::string documenti;  // the documents folder ("" or not included)
  bool con_documenti = false;
  std::string destinazione;  // folder the archive goes into
  std::string versione;
  bool protezione = false;
  GDateTime* quando = nullptr;  // the date of the backup (now when null)
};

struct BackupEsito {
  bool ok = false;
  std::string percorso;  // the archive, once complete and checked
  std::string errore;    // the message the user sees
  long files = 0;
  uint64_t bytes = 0;
};

// Writes the archive into the destination (mode 0600, under a temporary name
// until it has been read back and checked), then gives it its final name;
// an existing archive is never replaced (a second backup in the same minute
// gets "-2", "-3" ...). Only regular files are backed up; a file that changes
// while it is read fails the backup.
BackupEsito backup_crea(const BackupRichiesta& richiesta, const BackupProgresso& progresso = nullptr);

// Reads the archive through, member by member, checking names, types and
// checksums against its manifest. With `estrai_in`, every file is written
// below that folder as it is read (mode 0600, folders 0700). False with
// `errore` set on the first fault.
bool archivio_verifica(const char* archivio, const char* estrai_in, Manifest* manifest, std::string* errore,
                       const BackupProgresso& progresso = nullptr);

// --- The acceptance of a sensitive file -------------------------------------

// Whether the sensitive data file at `path` (named as in the data folder:
// the layer decides by the base name) is accepted under the keys in force:
// a regular file read to its end whose every field of every record decodes
// (the registries' strict read, registry_read_strict), the register and its
// copy by the register's own rules (entries under two keys allowed:
// leggi_tutto_registro and registro_contenuto_decodificato). A missing file
// is accepted.
bool file_sensibile_accettato(const char* path);

// The data files a restore checks with file_sensibile_accettato: those of
// the protection switch, in its order; `obbligatorio` false for the safety
// copies ("*.bak"), whose bytes are kept as they were stored and may be
// under an older key (the switch skips them too).
struct FileSensibile {
  const char* nome;
  bool obbligatorio;
};
const std::vector<FileSensibile>& backup_file_sensibili();

// --- Restore -----------------------------------------------------------------

enum class StatoRipristino {
  kRifiutato,      // a check failed; nothing was changed
  kServePassword,  // a sensitive file is not accepted under the keys in force
  kPronto,         // every check passed; ripristino_applica may swap
};

struct Ripristino {
  StatoRipristino stato = StatoRipristino::kRifiutato;
  std::string errore;   // the refusal, for the user
  std::string file;     // the sensitive file that was not accepted
  std::string dati;     // absolute path of the data folder
  std::string staging;  // folder beside it holding the staged "dati" (and "png")
  Manifest manifest;
  // The backup's own account file and protection setting go with the data
  // (its password verified); otherwise the current ones are kept.
  bool account_archivio = false;
  bool protezione_finale = false;    // protection after the restore
  bool ha_account_archivio = false;  // the archive holds a valid account file
  ~Ripristino();
};

// Checks `archivio` and stages it beside `dati` (the data folder). The
// result is kPronto, kServePassword (the backup's user and password are
// needed: ripristino_con_password) or kRifiutato with the reason. Stale
// staging folders of an interrupted restore are removed first.
void ripristino_prepara(Ripristino& r, const char* archivio, const char* dati,
                        const BackupProgresso& progresso = nullptr);
// The backup's user and password: when they verify against the archive's own
// account file and every sensitive file is accepted under their key, the
// restore becomes kPronto and takes the archive's account and protection
// state. Otherwise it stays kServePassword (errore says why) or, once the
// password verified but a file is still refused, kRifiutato naming it. The
// key in force is the same afterwards.
void ripristino_con_password(Ripristino& r, std::string_view user, std::string_view password);
// Swaps the staged folder in (kPronto only): the current data folder becomes
// `<dati>.prima-del-ripristino-<data>` (its path in `accantonata`) and the
// staged one takes its place in one rename; the working directory follows
// the new folder when it was the data folder. Documents of the archive are
// added to the documents folder beside the data folder where missing (none
// replaced). False (nothing changed) with `errore` set when the swap fails.
bool ripristino_applica(Ripristino& r, std::string* accantonata);
// Removes the staging folder (also done when the Ripristino goes).
void ripristino_annulla(Ripristino& r);

// --- The reminder and the remembered folder ----------------------------------

struct BackupConfig {
  std::string ultimo;    // "AAAA-MM-GG HH:MM:SS" of the last backup, "" when none
  std::string cartella;  // the last folder chosen
};
// `path`: the configuration file (beside the data folder).
BackupConfig backup_config_leggi(const char* path);
bool backup_config_scrivi(const char* path, const BackupConfig& config);
// Path of the configuration file for the data folder `dati`.
std::string backup_config_path(const char* dati);
// The main window's reminder: "" while the last backup is at most 7 days
// old, else a line naming its date (or saying there is none).
std::string backup_promemoria(const BackupConfig& config, GDateTime* adesso);

}  // namespace vdl
