#include "backup/backup_file.h"

#include <archive.h>
#include <archive_entry.h>
#include <dirent.h>
#include <glib.h>
#include <glib/gstdio.h>
#include <gtest/gtest.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <utime.h>

#include <algorithm>
#include <cstring>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "access/access_file.h"
#include "common/clock.h"
#include "common/raii.h"
#include "register/registro_file.h"
#include "storage/crypto_file.h"
#include "storage/data_folder.h"
#include "storage/record_file.h"
#include "support/records.h"
#include "support/temp_dir.h"

namespace {

using vdl_test::read_file;
using vdl_test::TempWorkdir;
using vdl_test::write_file;

mode_t mode_of(const std::string& path) {
  GStatBuf st;
  if (g_lstat(path.c_str(), &st) != 0) return 0;
  return st.st_mode & 07777;
}

// Every entry below `dir` (files with their bytes, folders and links marked),
// relative names.
std::map<std::string, std::string> snapshot(const std::string& dir, const std::string& prefix = "") {
  std::map<std::string, std::string> out;
  DIR* d = opendir(dir.c_str());
  if (!d) return out;
  while (dirent* e = readdir(d)) {
    std::string n = e->d_name;
    if (n == "." || n == "..") continue;
    std::string path = dir + "/" + n;
    struct stat st;
    lstat(path.c_str(), &st);
    if (S_ISDIR(st.st_mode)) {
      out[prefix + n + "/"] = "<dir>";
      for (auto& kv : snapshot(path, prefix + n + "/")) out.insert(kv);
    } else if (S_ISLNK(st.st_mode)) {
      out[prefix + n] = "<link>";
    } else {
      out[prefix + n] = read_file(path);
    }
  }
  closedir(d);
  return out;
}

std::vector<std::string> names_in(const std::string& dir) {
  std::vector<std::string> out;
  for (auto& kv : snapshot(dir)) {
    if (kv.first.find('/') == std::string::npos || kv.first.back() == '/') {
      std::string top = kv.first.substr(0, kv.first.find('/'));
      if (out.empty() || out.back() != top) out.push_back(top);
    }
  }
  return out;
}

std::string field_text(const std::string& base, int i) { return base + " " + std::to_string(i) + " àèìòù"; }

// A data folder as a doctor's looks after some use: every registry, the
// register, the settings, the print positions, the configuration.
void fill_data_folder(int patients, int register_entries) {
  std::vector<std::string> texts;
  for (int i = 0; i < patients; ++i)
    for (int f = 0; f < 10; ++f) texts.push_back(field_text("Paziente", i * 10 + f));
  ASSERT_TRUE(vdl::atomic_replace("pazienti.bin", vdl_test::text_records(texts, 10)));
  std::string doctors;
  for (int i = 0; i < 20; ++i) {
    auto f = vdl_test::doctor_fields("Nome" + std::to_string(i), "Cognome" + std::to_string(i));
    doctors += vdl_test::record_of(f);
  }
  ASSERT_TRUE(vdl::atomic_replace("anagrafica.bin", doctors));
  ASSERT_TRUE(vdl::atomic_replace("default.bin", doctors.substr(0, 720)));
  std::string reg;
  for (int i = 0; i < register_entries; ++i) {
    std::string r(1020, '\0');
    std::string t = field_text("Ricetta", i);
    for (size_t off : vdl::kRegistroOffset) r.replace(off, t.size(), t);
    reg += r;
  }
  ASSERT_TRUE(vdl::atomic_replace("registro.bin", reg));
  ASSERT_TRUE(vdl::atomic_replace("regione.bin", vdl_test::text_records({"Sicilia"}, 1)));
  ASSERT_TRUE(vdl::atomic_replace("mod_pt.bin", vdl_test::text_records({"1"}, 1)));
  std::vector<std::string> sost;
  for (int i = 0; i < 50; ++i) sost.push_back(field_text("Sostanza", i)), sost.push_back("22");
  ASSERT_TRUE(vdl::atomic_replace("sostanze.bin", vdl_test::text_records(sost, 2)));
  write_file("coordinate.bin", std::string("10.0\0\0\0\0\0\0\0020.0\0\0\0\0\0\0", 20));
}

GDateTime* local(int y, int mo, int d, int h, int mi, int s) {
  GTimeZone* tz = g_time_zone_new_local();
  GDateTime* t = g_date_time_new(tz, y, mo, d, h, mi, s);
  g_time_zone_unref(tz);
  return t;
}

class BackupTest : public ::testing::Test {
 protected:
  void SetUp() override {
    vdl::crypto_reset();
    vdl::access_reset();
    when_ = local(2027, 1, 5, 4, 50, 0);
    vdl::clock_set_fixed(when_);
    dest = env.root() + "/chiavetta";
    g_mkdir(dest.c_str(), 0700);
  }
  void TearDown() override {
    vdl::clock_set_fixed(nullptr);
    g_date_time_unref(when_);
    vdl::crypto_reset();
  }

  vdl::BackupEsito make_backup(bool documents = false) {
    vdl::BackupRichiesta req;
    req.dati = env.work();
    req.documenti = env.root() + "/png";
    req.con_documenti = documents;
    req.destinazione = dest;
    req.versione = "1.12.0";
    req.protezione = Protezione_dati_attiva == 1;
    return vdl::backup_crea(req);
  }

  // Switches the running program's protection on with `password` (account
  // made, files rewritten scrambled).
  void protect_with(const char* user, const char* password) {
    ASSERT_TRUE(vdl::crea_account(user, password));
    vdl_crypto_set_password(password);
    ASSERT_TRUE(vdl::converti_archivi(true));
  }

  TempWorkdir env;
  std::string dest;
  GDateTime* when_ = nullptr;
};

TEST_F(BackupTest, ArchiveNameModeAndManifestDescribeTheFolder) {
  fill_data_folder(30, 40);
  vdl::BackupEsito e = make_backup();
  ASSERT_TRUE(e.ok) << e.errore;
  EXPECT_EQ(e.percorso, dest + "/verdalis-backup-2027-01-05-0450.tar.gz");
  EXPECT_EQ(mode_of(e.percorso), 0600u);
  EXPECT_EQ(e.files, 8);
  // Nothing but the archive is left in the folder.
  EXPECT_EQ(names_in(dest), std::vector<std::string>{"verdalis-backup-2027-01-05-0450.tar.gz"});

  vdl::Manifest m;
  std::string err;
  ASSERT_TRUE(vdl::archivio_verifica(e.percorso.c_str(), nullptr, &m, &err)) << err;
  EXPECT_EQ(m.versione, "1.12.0");
  EXPECT_EQ(m.data, "2027-01-05 04:50:00");
  EXPECT_FALSE(m.protezione);
  ASSERT_EQ(m.voci.size(), 8u);
  std::string pazienti = env.read("pazienti.bin");
  bool found = false;
  for (const auto& v : m.voci) {
    if (v.nome != "dati/pazienti.bin") continue;
    found = true;
    EXPECT_EQ(v.size, pazienti.size());
    vdl::GCharPtr sum(g_compute_checksum_for_data(G_CHECKSUM_SHA256, reinterpret_cast<const guchar*>(pazienti.data()),
                                                  pazienti.size()));
    EXPECT_EQ(v.sha256, sum.get());
  }
  EXPECT_TRUE(found);

  // A second backup in the same minute never replaces the first.
  vdl::BackupEsito again = make_backup();
  ASSERT_TRUE(again.ok) << again.errore;
  EXPECT_EQ(again.percorso, dest + "/verdalis-backup-2027-01-05-0450-2.tar.gz");
  EXPECT_TRUE(g_file_test(e.percorso.c_str(), G_FILE_TEST_EXISTS));
}

TEST_F(BackupTest, LinksAndSpecialFilesStayOutDocumentsOnlyWhenTicked) {
  fill_data_folder(2, 2);
  ASSERT_EQ(symlink("/etc/passwd", env.path("collegamento").c_str()), 0);
  write_file(env.root() + "/png/Piano_terapeutico.pdf", "%PDF-1.4 piano");
  vdl::Manifest m;
  std::string err;
  vdl::BackupEsito e = make_backup(false);
  ASSERT_TRUE(e.ok) << e.errore;
  ASSERT_TRUE(vdl::archivio_verifica(e.percorso.c_str(), nullptr, &m, &err)) << err;
  for (const auto& v : m.voci) {
    EXPECT_NE(v.nome, "dati/collegamento");
    EXPECT_EQ(v.nome.rfind("dati/", 0), 0u) << v.nome;
  }
  vdl::BackupEsito with_docs = make_backup(true);
  ASSERT_TRUE(with_docs.ok) << with_docs.errore;
  ASSERT_TRUE(vdl::archivio_verifica(with_docs.percorso.c_str(), nullptr, &m, &err)) << err;
  bool doc = false;
  for (const auto& v : m.voci) doc = doc || v.nome == "png/Piano_terapeutico.pdf";
  EXPECT_TRUE(doc);
}

TEST_F(BackupTest, RestoredDocumentsComeBackWhereMissingAndReplaceNone) {
  fill_data_folder(2, 2);
  const std::string png = env.root() + "/png";
  write_file(png + "/consenso.pdf", "%PDF consenso");
  write_file(png + "/pdf/Manuale.pdf", "%PDF manuale");
  vdl::BackupEsito e = make_backup(true);
  ASSERT_TRUE(e.ok) << e.errore;
  g_unlink((png + "/pdf/Manuale.pdf").c_str());
  write_file(png + "/consenso.pdf", "%PDF consenso nuovo");
  vdl::Ripristino r;
  vdl::ripristino_prepara(r, e.percorso.c_str(), env.work().c_str());
  ASSERT_EQ(r.stato, vdl::StatoRipristino::kPronto) << r.errore;
  ASSERT_TRUE(vdl::ripristino_applica(r, nullptr)) << r.errore;
  EXPECT_EQ(read_file(png + "/pdf/Manuale.pdf"), "%PDF manuale");
  EXPECT_EQ(read_file(png + "/consenso.pdf"), "%PDF consenso nuovo");
}

TEST_F(BackupTest, DestinationThatCannotBeWrittenOrIsInsideTheDataFailsWithAMessage) {
  fill_data_folder(2, 2);
  g_mkdir(env.path("sotto").c_str(), 0700);
  const auto before = snapshot(env.work());
  struct Case {
    std::string dest;
    bool documents;
    const char* message;
  };
  const Case cases[] = {
      {env.root() + "/manca", false, "Impossibile creare l'archivio"},
      {env.work(), false, "Scegli una cartella fuori dalla cartella dei dati"},
      {env.work() + "/sotto", false, "Scegli una cartella fuori dalla cartella dei dati"},
      {env.root() + "/work/../work", false, "Scegli una cartella fuori dalla cartella dei dati"},
      {env.root() + "/png", true, "Scegli una cartella fuori dalla cartella dei dati"},
  };
  for (const Case& c : cases) {
    dest = c.dest;
    vdl::BackupEsito e = make_backup(c.documents);
    EXPECT_FALSE(e.ok) << c.dest;
    EXPECT_NE(e.errore.find(c.message), std::string::npos) << e.errore;
  }
  EXPECT_EQ(snapshot(env.work()), before);
  // The documents folder is a fine place when the documents stay out.
  dest = env.root() + "/png";
  EXPECT_TRUE(make_backup(false).ok);
}

// Backup, then the folder changes (a file lost, one changed, one added), then
// restore: the folder is back byte for byte, the changed one kept aside.
class BackupRoundTrip : public BackupTest, public ::testing::WithParamInterface<bool> {};

TEST_P(BackupRoundTrip, RestoreGivesBackTheFolderByteForByte) {
  const bool protetto = GetParam();
  fill_data_folder(200, 300);
  if (protetto) protect_with("dottore", "password-uno");
  const auto before = snapshot(env.work());
  if (protetto) {
    // Scrambled on disk, and so in the archive.
    EXPECT_EQ(before.at("pazienti.bin").find("Paziente"), std::string::npos);
  }
  vdl::BackupEsito e = make_backup();
  ASSERT_TRUE(e.ok) << e.errore;

  ASSERT_EQ(g_unlink(env.path("pazienti.bin").c_str()), 0);
  write_file(env.path("regione.bin"), std::string(60, 'X'));
  write_file(env.path("nuovo.bin"), "nuovo");
  const auto changed = snapshot(env.work());

  vdl::Ripristino r;
  vdl::ripristino_prepara(r, e.percorso.c_str(), env.work().c_str());
  ASSERT_EQ(r.stato, vdl::StatoRipristino::kPronto) << r.errore;
  EXPECT_FALSE(r.account_archivio);
  EXPECT_EQ(r.protezione_finale, protetto);
  // Checked, staged, and still nothing changed.
  EXPECT_EQ(snapshot(env.work()), changed);
  std::string aside;
  ASSERT_TRUE(vdl::ripristino_applica(r, &aside)) << r.errore;
  EXPECT_EQ(snapshot(env.work()), before);
  EXPECT_EQ(aside, env.work() + ".prima-del-ripristino-2027-01-05-045000");
  EXPECT_EQ(snapshot(aside), changed);
  // The working directory is the restored folder.
  EXPECT_EQ(read_file("mod_pt.bin"), before.at("mod_pt.bin"));
  vdl::GCharPtr cwd(g_get_current_dir());
  EXPECT_EQ(std::string(cwd.get()), env.work());
  // Restored files are readable by their owner only.
  EXPECT_EQ(mode_of(env.path("pazienti.bin")), 0600u);
  EXPECT_EQ(mode_of(env.work()), 0700u);
  // Nothing else beside the data folder: the archive's staging folder is gone.
  for (const std::string& n : names_in(env.root())) EXPECT_EQ(n.find(".verdalis-ripristino-"), std::string::npos) << n;
  // And the data reads under the same key.
  EXPECT_TRUE(vdl::file_sensibile_accettato("pazienti.bin"));
  std::string plain;
  ASSERT_TRUE(vdl::read_whole("pazienti.bin", plain));
  EXPECT_NE(plain.find("Paziente 0"), std::string::npos);
}

INSTANTIATE_TEST_SUITE_P(Protezione, BackupRoundTrip, ::testing::Values(false, true),
                         [](const auto& info) { return info.param ? "Attiva" : "NonAttiva"; });

// --- Damaged archives ----------------------------------------------------------

struct Member {
  std::string name;
  std::string bytes;
  int type = AE_IFREG;
  std::string link;  // symlink target or hard-link name
};

std::vector<Member> read_members(const std::string& path) {
  std::vector<Member> out;
  struct archive* a = archive_read_new();
  archive_read_support_filter_gzip(a);
  archive_read_support_format_tar(a);
  EXPECT_EQ(archive_read_open_filename(a, path.c_str(), 10240), ARCHIVE_OK);
  archive_entry* e;
  while (archive_read_next_header(a, &e) == ARCHIVE_OK) {
    Member m{archive_entry_pathname(e), "", static_cast<int>(archive_entry_filetype(e)), ""};
    char buf[8192];
    la_ssize_t n;
    while ((n = archive_read_data(a, buf, sizeof buf)) > 0) m.bytes.append(buf, n);
    out.push_back(m);
  }
  archive_read_free(a);
  return out;
}

void write_members(const std::string& path, const std::vector<Member>& members) {
  struct archive* a = archive_write_new();
  archive_write_add_filter_gzip(a);
  archive_write_set_format_pax_restricted(a);
  ASSERT_EQ(archive_write_open_filename(a, path.c_str()), ARCHIVE_OK);
  for (const Member& m : members) {
    archive_entry* e = archive_entry_new();
    archive_entry_set_pathname(e, m.name.c_str());
    if (m.type == AE_IFLNK) {
      archive_entry_set_filetype(e, AE_IFLNK);
      archive_entry_set_symlink(e, m.link.c_str());
      archive_entry_set_perm(e, 0777);
    } else if (!m.link.empty()) {
      archive_entry_set_filetype(e, AE_IFREG);
      archive_entry_set_hardlink(e, m.link.c_str());
      archive_entry_set_perm(e, 0600);
    } else {
      archive_entry_set_filetype(e, m.type);
      archive_entry_set_perm(e, m.type == AE_IFDIR ? 0700 : 0600);
      archive_entry_set_size(e, static_cast<la_int64_t>(m.bytes.size()));
    }
    archive_write_header(a, e);
    if (m.type == AE_IFREG && m.link.empty()) archive_write_data(a, m.bytes.data(), m.bytes.size());
    archive_entry_free(e);
  }
  archive_write_close(a);
  archive_write_free(a);
}

struct Damage {
  const char* name;
  std::function<void(const std::string& good, const std::string& bad)> make;
  const char* message;  // a part of the refusal
};

std::vector<Member> insert_before_manifest(std::vector<Member> ms, const Member& extra) {
  ms.insert(ms.end() - 1, extra);
  return ms;
}

// Every file of `dir` dated the same, so that an archive of it has the same
// bytes at every run.
void fix_dates(const std::string& dir) {
  for (auto& kv : snapshot(dir)) {
    if (kv.second == "<dir>") continue;
    const std::string path = dir + "/" + kv.first;
    struct utimbuf t = {1700000000, 1700000000};
    utime(path.c_str(), &t);
  }
}

TEST_F(BackupTest, DamagedArchivesAreRefusedAndChangeNothing) {
  fill_data_folder(50, 50);
  fix_dates(env.work());
  vdl::BackupEsito e = make_backup();
  ASSERT_TRUE(e.ok) << e.errore;
  const std::string good = e.percorso;
  const std::vector<Damage> damages = {
      {"byte flipped",
       [](const std::string& g, const std::string& b) {
         std::string bytes = read_file(g);
         bytes[bytes.size() / 2] ^= 0x20;
         write_file(b, bytes);
       },
       "Archivio danneggiato"},
      {"byte flipped inside a member, gzip rewritten",
       [](const std::string& g, const std::string& b) {
         auto ms = read_members(g);
         ms[0].bytes[ms[0].bytes.size() / 2] ^= 0x01;
         write_members(b, ms);
       },
       "non corrisponde al contenuto registrato"},
      {"missing member",
       [](const std::string& g, const std::string& b) {
         auto ms = read_members(g);
         ms.erase(ms.begin() + 1);
         write_members(b, ms);
       },
       "Archivio incompleto: manca dati/"},
      {"missing manifest",
       [](const std::string& g, const std::string& b) {
         auto ms = read_members(g);
         ms.pop_back();
         write_members(b, ms);
       },
       "manca l'elenco dei file"},
      {"truncated",
       [](const std::string& g, const std::string& b) {
         std::string bytes = read_file(g);
         write_file(b, bytes.substr(0, bytes.size() / 2));
       },
       "Archivio danneggiato"},
      {"member ../x",
       [](const std::string& g, const std::string& b) {
         write_members(b, insert_before_manifest(read_members(g), {"../x", "fuori", AE_IFREG, ""}));
       },
       "percorso non ammesso (../x)"},
      {"member dati/../../x",
       [](const std::string& g, const std::string& b) {
         write_members(b, insert_before_manifest(read_members(g), {"dati/../../x", "fuori", AE_IFREG, ""}));
       },
       "percorso non ammesso"},
      {"absolute path",
       [](const std::string& g, const std::string& b) {
         write_members(b, insert_before_manifest(read_members(g), {"/tmp/verdalis-x", "fuori", AE_IFREG, ""}));
       },
       "percorso non ammesso (/tmp/verdalis-x)"},
      {"symlink pointing out",
       [](const std::string& g, const std::string& b) {
         write_members(b, insert_before_manifest(read_members(g), {"dati/x", "", AE_IFLNK, "/etc/passwd"}));
       },
       "collegamento (dati/x)"},
      {"symlink then a file through it",
       [](const std::string& g, const std::string& b) {
         auto ms = read_members(g);
         ms.insert(ms.begin(), {"dati/sub", "", AE_IFLNK, ".."});
         write_members(b, ms);
       },
       "collegamento (dati/sub)"},
      {"hard link",
       [](const std::string& g, const std::string& b) {
         write_members(b, insert_before_manifest(read_members(g), {"dati/y", "", AE_IFREG, "dati/pazienti.bin"}));
       },
       "collegamento (dati/y)"},
      {"member not in the manifest",
       [](const std::string& g, const std::string& b) {
         write_members(b, insert_before_manifest(read_members(g), {"dati/extra.bin", "extra", AE_IFREG, ""}));
       },
       "non è nell'elenco dei file"},
      {"not an archive",
       [](const std::string&, const std::string& b) { write_file(b, "solo testo, non un archivio\n"); },
       "Archivio non leggibile"},
  };
  const auto before = snapshot(env.work());
  const auto root_before = names_in(env.root());
  for (const Damage& d : damages) {
    SCOPED_TRACE(d.name);
    const std::string bad = env.root() + "/danneggiato.tar.gz";
    d.make(good, bad);
    vdl::Ripristino r;
    vdl::ripristino_prepara(r, bad.c_str(), env.work().c_str());
    EXPECT_EQ(r.stato, vdl::StatoRipristino::kRifiutato);
    EXPECT_NE(r.errore.find(d.message), std::string::npos) << r.errore;
    std::string aside;
    EXPECT_FALSE(vdl::ripristino_applica(r, &aside));
    EXPECT_EQ(snapshot(env.work()), before);
    auto names = names_in(env.root());
    names.erase(std::remove(names.begin(), names.end(), "danneggiato.tar.gz"), names.end());
    EXPECT_EQ(names, root_before);
    EXPECT_FALSE(g_file_test("/tmp/verdalis-x", G_FILE_TEST_EXISTS));
    EXPECT_FALSE(g_file_test((env.root() + "/x").c_str(), G_FILE_TEST_EXISTS));
  }
}

// --- Passwords -------------------------------------------------------------------

TEST_F(BackupTest, BackupUnderAnotherPasswordNeedsThatPasswordAndTakesItsAccount) {
  fill_data_folder(20, 20);
  protect_with("dottore", "password-vecchia");
  const auto archived = snapshot(env.work());
  vdl::BackupEsito e = make_backup();
  ASSERT_TRUE(e.ok) << e.errore;

  // The installation now runs under another account and password.
  ASSERT_TRUE(vdl::crea_account("nuovo", "password-nuova"));
  vdl_crypto_set_password("password-nuova");
  fill_data_folder(3, 3);
  const auto current = snapshot(env.work());
  unsigned char key_before[32];
  std::memcpy(key_before, vdl_crypto_key, 32);

  vdl::Ripristino r;
  vdl::ripristino_prepara(r, e.percorso.c_str(), env.work().c_str());
  ASSERT_EQ(r.stato, vdl::StatoRipristino::kServePassword) << r.errore;
  EXPECT_EQ(r.file, "pazienti.bin");
  EXPECT_TRUE(r.ha_account_archivio);

  struct Attempt {
    const char* user;
    const char* password;
  };
  for (Attempt a : {Attempt{"dottore", "password-nuova"}, Attempt{"nuovo", "password-vecchia"},
                    Attempt{"dottore", "password-vecchi"}}) {
    SCOPED_TRACE(std::string(a.user) + "/" + a.password);
    vdl::ripristino_con_password(r, a.user, a.password);
    EXPECT_EQ(r.stato, vdl::StatoRipristino::kServePassword);
    EXPECT_EQ(r.errore, "Utente o password del backup non corretti.");
    EXPECT_EQ(snapshot(env.work()), current);
  }
  vdl::ripristino_con_password(r, " dottore ", " password-vecchia ");
  ASSERT_EQ(r.stato, vdl::StatoRipristino::kPronto) << r.errore;
  EXPECT_TRUE(r.account_archivio);
  EXPECT_TRUE(r.protezione_finale);
  EXPECT_EQ(std::memcmp(key_before, vdl_crypto_key, 32), 0) << "the key in force is unchanged";
  std::string aside;
  ASSERT_TRUE(vdl::ripristino_applica(r, &aside)) << r.errore;
  // Byte for byte the archive's folder, its account file included.
  EXPECT_EQ(snapshot(env.work()), archived);
  EXPECT_EQ(snapshot(aside), current);
  EXPECT_EQ(mode_of(env.path("verdalis_access.cfg")), 0600u);
  // The old password opens it, as a login would.
  bool readable = false;
  EXPECT_TRUE(vdl::verifica_account("dottore", "password-vecchia", &readable));
  vdl_crypto_set_password("password-vecchia");
  std::string plain;
  ASSERT_TRUE(vdl::read_whole("pazienti.bin", plain));
  EXPECT_NE(plain.find("Paziente 19"), std::string::npos);
}

TEST_F(BackupTest, ScrambledBackupWithoutItsAccountIsRefusedNamingTheFile) {
  fill_data_folder(5, 5);
  protect_with("dottore", "password-vecchia");
  ASSERT_EQ(g_unlink(vdl::kAccessFile), 0);
  vdl::BackupEsito e = make_backup();
  ASSERT_TRUE(e.ok) << e.errore;
  vdl_crypto_set_password(nullptr);
  Protezione_dati_attiva = 0;
  vdl_crypto_set_enabled(0);
  fill_data_folder(1, 1);
  const auto current = snapshot(env.work());
  vdl::Ripristino r;
  vdl::ripristino_prepara(r, e.percorso.c_str(), env.work().c_str());
  ASSERT_EQ(r.stato, vdl::StatoRipristino::kServePassword);
  vdl::ripristino_con_password(r, "dottore", "password-vecchia");
  EXPECT_EQ(r.stato, vdl::StatoRipristino::kRifiutato);
  EXPECT_NE(r.errore.find("pazienti.bin"), std::string::npos) << r.errore;
  EXPECT_EQ(snapshot(env.work()), current);
}

TEST_F(BackupTest, RegisterUnderTwoKeysIsAcceptedAnOldSafetyCopyDoesNotStopTheRestore) {
  fill_data_folder(3, 0);
  // Entries saved under the built-in key, then under the password: the
  // register's own reads decode both.
  std::string entry(1020, '\0');
  entry.replace(0, 12, "Rossi Mario ");
  vdl_crypto_set_enabled(1);
  ASSERT_TRUE(vdl::atomic_replace("registro.bin", entry + entry));
  ASSERT_TRUE(vdl::crea_account("dottore", "password-due"));
  vdl_crypto_set_password("password-due");
  ASSERT_TRUE(vdl::append_record("registro.bin", vdl::registro_layout(), entry, "ab"));
  // A safety copy of the patients under a password long gone.
  vdl_crypto_set_password("password-antica");
  ASSERT_TRUE(vdl::atomic_replace("pazienti.bak", vdl_test::text_records({"Vecchio"}, 10)));
  vdl_crypto_set_password("password-due");
  ASSERT_TRUE(vdl::scrivi_config_protezione(true));
  EXPECT_TRUE(vdl::file_sensibile_accettato("registro.bin"));
  EXPECT_FALSE(vdl::file_sensibile_accettato("pazienti.bak"));
  vdl::BackupEsito e = make_backup();
  ASSERT_TRUE(e.ok) << e.errore;
  const auto before = snapshot(env.work());
  g_unlink("registro.bin");

  vdl::Ripristino r;
  vdl::ripristino_prepara(r, e.percorso.c_str(), env.work().c_str());
  ASSERT_EQ(r.stato, vdl::StatoRipristino::kPronto) << r.errore << r.file;
  ASSERT_TRUE(vdl::ripristino_applica(r, nullptr)) << r.errore;
  EXPECT_EQ(snapshot(env.work()), before);

  // Under the built-in key alone the entry saved under the password does
  // not decode: the register is refused, and a restore asks for a password.
  vdl_crypto_set_password(nullptr);
  EXPECT_FALSE(vdl::file_sensibile_accettato("registro.bin"));
  vdl::Ripristino again;
  vdl::ripristino_prepara(again, e.percorso.c_str(), env.work().c_str());
  EXPECT_EQ(again.stato, vdl::StatoRipristino::kServePassword);
  EXPECT_EQ(again.file, "registro.bin");
}

TEST_F(BackupTest, OnlyRegularFilesAreAccepted) {
  ASSERT_EQ(mkfifo(env.path("pazienti.bin").c_str(), 0600), 0);
  EXPECT_FALSE(vdl::file_sensibile_accettato("pazienti.bin"));
  EXPECT_TRUE(vdl::file_sensibile_accettato("anagrafica.bin")) << "a missing file is accepted";
}

TEST_F(BackupTest, SameAccountRestoreKeepsTheCurrentAccount) {
  // A backup under the built-in key restored into a protected installation:
  // every file reads, the current account and protection stay.
  fill_data_folder(5, 5);
  vdl::BackupEsito e = make_backup();
  ASSERT_TRUE(e.ok) << e.errore;
  protect_with("dottore", "password-attuale");
  const std::string account = env.read(vdl::kAccessFile);
  const std::string setting = env.read(vdl::kProtezioneFile);
  vdl::Ripristino r;
  vdl::ripristino_prepara(r, e.percorso.c_str(), env.work().c_str());
  ASSERT_EQ(r.stato, vdl::StatoRipristino::kPronto) << r.errore;
  EXPECT_TRUE(r.protezione_finale);
  ASSERT_TRUE(vdl::ripristino_applica(r, nullptr)) << r.errore;
  EXPECT_EQ(env.read(vdl::kAccessFile), account);
  EXPECT_EQ(env.read(vdl::kProtezioneFile), setting);
  EXPECT_TRUE(vdl::file_sensibile_accettato("pazienti.bin"));
}

// --- A full disk half-way ------------------------------------------------------------

TEST_F(BackupTest, FullDiskHalfWayLeavesTheCurrentFolderAsItWas) {
  // The archive: a large folder (incompressible print positions).
  std::string big(3 * 1024 * 1024, '\0');
  guint32 seed = 12345;
  for (char& c : big) {
    seed = seed * 1103515245u + 12345u;
    c = static_cast<char>(seed >> 24);
  }
  fill_data_folder(10, 10);
  write_file(env.path("coordinate_testo.bin"), big);
  vdl::BackupEsito e = make_backup();
  ASSERT_TRUE(e.ok) << e.errore;

  if (geteuid() != 0) GTEST_SKIP() << "a full disk needs a small tmpfs, which only root can mount";
  const std::string mnt = env.root() + "/disco";
  ASSERT_EQ(g_mkdir(mnt.c_str(), 0700), 0);
  if (mount("tmpfs", mnt.c_str(), "tmpfs", 0, "size=1m") != 0)
    GTEST_SKIP() << "a full disk needs a small tmpfs, and mounting one failed: " << g_strerror(errno);
  struct Unmount {
    std::string path;
    ~Unmount() { umount2(path.c_str(), MNT_DETACH); }
  } unmount{mnt};
  const std::string dati = mnt + "/dati";
  ASSERT_EQ(g_mkdir(dati.c_str(), 0700), 0);
  write_file(dati + "/pazienti.bin", vdl_test::text_records({"Rossi", "Mario"}, 10));
  write_file(dati + "/sostanze.bin", vdl_test::text_records({"Olio", "22"}, 2));
  const auto before = snapshot(dati);

  vdl::Ripristino r;
  vdl::ripristino_prepara(r, e.percorso.c_str(), dati.c_str());
  EXPECT_EQ(r.stato, vdl::StatoRipristino::kRifiutato);
  EXPECT_NE(r.errore.find("Spazio su disco insufficiente"), std::string::npos) << r.errore;
  EXPECT_FALSE(vdl::ripristino_applica(r, nullptr));
  EXPECT_EQ(snapshot(dati), before);
  EXPECT_EQ(names_in(mnt), std::vector<std::string>{"dati"});
}

// --- Small rules -----------------------------------------------------------------------

TEST(BackupRules, MemberNames) {
  struct Case {
    const char* name;
    bool ok;
  };
  const Case cases[] = {
      {"manifest.txt", true},
      {"dati/pazienti.bin", true},
      {"png/pdf/Manuale.pdf", true},
      {"dati", false},
      {"dati/", false},
      {"../x", false},
      {"dati/../x", false},
      {"dati/./x", false},
      {"/dati/x", false},
      {"altro/x", false},
      {"dati//x", false},
      {"", false},
      {"dati\\..\\x", false},
      {"pngx/a", false},
  };
  for (const Case& c : cases) EXPECT_EQ(vdl::backup_nome_ammesso(c.name), c.ok) << c.name;
}

TEST(BackupRules, ManifestRoundTripAndRefusals) {
  vdl::Manifest m;
  m.versione = "1.12.0";
  m.data = "2027-01-05 04:50:00";
  m.protezione = true;
  m.voci.push_back({"dati/nome con spazi.bin", 42, std::string(64, 'a')});
  vdl::Manifest back;
  ASSERT_TRUE(vdl::manifest_leggi(vdl::manifest_formato(m), &back));
  EXPECT_EQ(back.voci.size(), 1u);
  EXPECT_EQ(back.voci[0].nome, "dati/nome con spazi.bin");
  EXPECT_EQ(back.voci[0].size, 42u);
  EXPECT_TRUE(back.protezione);
  const std::string sum(64, 'b');
  const std::string bad[] = {
      "",
      "ALTRO\n",
      "VERDALIS_BACKUP_V1\nfile short 1 dati/x\n",
      "VERDALIS_BACKUP_V1\nfile " + sum + " 1 ../x\n",
      "VERDALIS_BACKUP_V1\nfile " + sum + " x dati/x\n",
      "VERDALIS_BACKUP_V1\nfile " + sum + " 1 dati/x\nfile " + sum + " 1 dati/x\n",
      "VERDALIS_BACKUP_V1\nprotezione 2\n",
      "VERDALIS_BACKUP_V1\nsconosciuto\n",
      "VERDALIS_BACKUP_V1\nversione 1",
  };
  for (const std::string& text : bad) EXPECT_FALSE(vdl::manifest_leggi(text, nullptr)) << text;
}

TEST(BackupRules, ReminderAfterSevenDays) {
  GDateTime* now = local(2027, 1, 12, 9, 0, 0);
  vdl::BackupConfig c;
  EXPECT_EQ(vdl::backup_promemoria(c, now), "Nessun backup dei dati: fanne uno da Impostazioni > Backup dei dati.");
  c.ultimo = "2027-01-05 09:00:00";  // exactly 7 days
  EXPECT_EQ(vdl::backup_promemoria(c, now), "");
  c.ultimo = "2027-01-05 08:59:00";
  EXPECT_EQ(vdl::backup_promemoria(c, now),
            "Ultimo backup dei dati il 05/01/2027, più di 7 giorni fa: fanne uno da Impostazioni > Backup dei dati.");
  c.ultimo = "rotto";
  EXPECT_NE(vdl::backup_promemoria(c, now).find("Nessun backup"), std::string::npos);
  g_date_time_unref(now);
}

TEST_F(BackupTest, ConfigurationRemembersDateAndFolderBesideTheDataFolder) {
  const std::string path = vdl::backup_config_path(env.work().c_str());
  EXPECT_EQ(path, env.root() + "/verdalis-backup.cfg");
  vdl::BackupConfig c = vdl::backup_config_leggi(path.c_str());
  EXPECT_TRUE(c.ultimo.empty());
  c.ultimo = "2027-01-05 04:50:00";
  c.cartella = "/media/chiavetta/backup verdalis";
  ASSERT_TRUE(vdl::backup_config_scrivi(path.c_str(), c));
  EXPECT_EQ(mode_of(path), 0600u);
  vdl::BackupConfig back = vdl::backup_config_leggi(path.c_str());
  EXPECT_EQ(back.ultimo, c.ultimo);
  EXPECT_EQ(back.cartella, c.cartella);
  c.cartella = "a\nb";
  EXPECT_FALSE(vdl::backup_config_scrivi(path.c_str(), c));
}

TEST_F(BackupTest, TheStartUpLockStaysHeldAcrossTheSwap) {
  // The program holds the lock beside the data folder from start-up on;
  // the restore replaces the folder, not the lock.
  fill_data_folder(3, 3);
  ASSERT_TRUE(vdl::data_folder_startup(env.work().c_str()).ok);
  vdl::BackupEsito e = make_backup();
  ASSERT_TRUE(e.ok) << e.errore;
  vdl::Ripristino r;
  vdl::ripristino_prepara(r, e.percorso.c_str(), env.work().c_str());
  ASSERT_EQ(r.stato, vdl::StatoRipristino::kPronto) << r.errore;
  ASSERT_TRUE(vdl::ripristino_applica(r, nullptr)) << r.errore;
  pid_t pid = ::fork();
  if (pid == 0) {
    // Another program: the descriptor it inherited is not its lock.
    vdl::data_folder_release();
    vdl::DataFolderStartup other = vdl::data_folder_startup(env.work().c_str());
    _exit(other.ok ? 0 : (other.message == vdl::kMsgCartellaInUso ? 3 : 4));
  }
  int status = 0;
  ::waitpid(pid, &status, 0);
  EXPECT_EQ(WIFEXITED(status) ? WEXITSTATUS(status) : -1, 3);
  // And this program still finds its own lock.
  EXPECT_TRUE(vdl::data_folder_startup(env.work().c_str()).ok);
  vdl::data_folder_release();
}

}  // namespace
