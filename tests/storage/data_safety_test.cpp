// What a doctor's files must survive from outside the program: a file saved
// under another password, a directory or a link where a file should be, a
// torn last record, a planted link on a temporary name, a read-only file, a
// loose umask.
#include <glib.h>
#include <glib/gstdio.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <functional>
#include <string>
#include <vector>

#include "access/access_file.h"
#include "register/registro_file.h"
#include "registries/medici_file.h"
#include "registries/pazienti_file.h"
#include "registries/sostanze_file.h"
#include "storage/atomic_file.h"
#include "storage/crypto_file.h"
#include "storage/io_seam.h"
#include "storage/record_file.h"
#include "support/records.h"
#include "support/temp_dir.h"

namespace {

using vdl::Esito;
using vdl_test::TempWorkdir;

using Campi = std::array<std::string, 10>;

Campi paziente(int i) {
  char nome[32];
  std::snprintf(nome, sizeof(nome), "PAZIENTE %05d", i);
  return {nome, "Via Roma 1", "Palermo", "PA", "90100", "091 555", "C" + std::to_string(i), "47", "M", "ASP"};
}

mode_t mode_of(const std::string& path) {
  struct stat st;
  if (::lstat(path.c_str(), &st) != 0) return 0;
  return st.st_mode & 07777;
}

bool is_regular(const std::string& path) {
  struct stat st;
  return ::lstat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

// Writes `n` patients through the layer with the key in force.
void fill_patients(int n) {
  std::vector<vdl::Record> records;
  for (int i = 0; i < n; ++i) records.push_back(vdl::paziente_record(paziente(i)));
  ASSERT_TRUE(vdl::rewrite_records("pazienti.bin", vdl::pazienti_file().layout, records));
}

class DataSafetyTest : public ::testing::Test {
 protected:
  void SetUp() override {
    vdl::crypto_reset();
    vdl::io::io_reset();
    vdl::access_reset();
  }
  void TearDown() override {
    vdl::io::io_reset();
    vdl::crypto_reset();
    ::umask(022);
  }
  TempWorkdir env;
};

// A data folder protected with password B receives a patients file made
// under password A: no insert and no delete may rewrite it, or the records
// of A would be written back as the zeros B reads them as.
TEST_F(DataSafetyTest, RegistryRewritesRefuseRecordsTheActivePasswordCannotDecode) {
  vdl_crypto_set_password("passwordA");
  vdl_crypto_set_enabled(1);
  fill_patients(200);
  {
    std::vector<vdl::Record> doctors{vdl::medico_record(vdl_test::doctor_fields("Anna", "Bruno")),
                                     vdl::medico_record(vdl_test::doctor_fields("Carlo", "Dini"))};
    ASSERT_TRUE(vdl::rewrite_records("anagrafica.bin", vdl::medici_file().layout, doctors));
    ASSERT_TRUE(medico_scrivi_default(doctors[0]));
  }
  const std::string patients = env.read("pazienti.bin");
  const std::string doctors = env.read("anagrafica.bin");
  const std::string def = env.read("default.bin");

  vdl_crypto_set_password("passwordB");
  struct Case {
    const char* what;
    std::function<bool()> act;  // true when the operation went through
  };
  const Case cases[] = {
      {"patient insert", [] { return vdl::paziente_inserisci(paziente(999)) == Esito::kFatto; }},
      {"patient delete",
       [] {
         vdl::Record shown;
         vdl::read_record("pazienti.bin", vdl::pazienti_file().layout, 0, shown);
         return vdl::paziente_elimina(0, shown) == Esito::kFatto;
       }},
      {"patient sort", [] { return struct_order("pazienti.bin"); }},
      {"doctor insert",
       [] { return vdl::medico_inserisci(vdl_test::doctor_fields("Elena", "Fabbri")) == Esito::kFatto; }},
      {"doctor delete",
       [] {
         vdl::Record shown;
         vdl::read_record("anagrafica.bin", vdl::medici_file().layout, 0, shown);
         return vdl::medico_elimina(0, shown) == Esito::kFatto;
       }},
      {"default doctor",
       [] { return medico_scrivi_default(vdl::medico_record(vdl_test::doctor_fields("Elena", "Fabbri"))); }},
  };
  for (const Case& c : cases) {
    EXPECT_FALSE(c.act()) << c.what;
    EXPECT_EQ(env.read("pazienti.bin"), patients) << c.what;
    EXPECT_EQ(env.read("anagrafica.bin"), doctors) << c.what;
    EXPECT_EQ(env.read("default.bin"), def) << c.what;
  }
  // The refusal says why, naming the file.
  EXPECT_FALSE(vdl::paziente_inserisci(paziente(999)) == Esito::kFatto);
  std::string notice = vdl::registry_take_notice();
  EXPECT_NE(notice.find("pazienti.bin"), std::string::npos) << notice;
  EXPECT_NE(notice.find("password"), std::string::npos) << notice;
  EXPECT_EQ(vdl::registry_take_notice(), "");

  // Back under A everything reads again, all 200 of them.
  vdl_crypto_set_password("passwordA");
  std::vector<vdl::Record> back;
  EXPECT_EQ(vdl::registry_read_strict(vdl::pazienti_file(), back), vdl::ReadCheck::kComplete);
  EXPECT_EQ(back.size(), 200u);
}

// A directory, a link or a device where a data file should be is neither
// read nor replaced, and nothing aborts.
TEST_F(DataSafetyTest, WhatIsNotARegularFileIsNeitherReadNorReplaced) {
  vdl_test::write_file(env.root() + "/elsewhere.bin", vdl_test::record_of(paziente(1)));
  const std::string link_target = vdl_test::read_file(env.root() + "/elsewhere.bin");
  struct Case {
    const char* what;
    std::function<void()> make;
  };
  const Case cases[] = {
      {"directory", [] { ASSERT_EQ(::mkdir("pazienti.bin", 0700), 0); }},
      {"symlink", [&] { ASSERT_EQ(::symlink((env.root() + "/elsewhere.bin").c_str(), "pazienti.bin"), 0); }},
      {"fifo", [] { ASSERT_EQ(::mkfifo("pazienti.bin", 0600), 0); }},
  };
  for (const Case& c : cases) {
    c.make();
    std::string bytes;
    EXPECT_FALSE(vdl::read_whole("pazienti.bin", bytes)) << c.what;
    EXPECT_TRUE(vdl::registry_read_all(vdl::pazienti_file()).empty()) << c.what;
    EXPECT_TRUE(vdl::pazienti_cerca_file("pazienti.bin", "PAZ", nullptr).empty()) << c.what;
    EXPECT_NE(vdl::paziente_inserisci(paziente(2)), Esito::kFatto) << c.what;
    EXPECT_FALSE(is_regular("pazienti.bin")) << c.what;
    std::string notice = vdl::registry_take_notice();
    EXPECT_NE(notice.find("pazienti.bin"), std::string::npos) << c.what << ": " << notice;
    EXPECT_EQ(vdl_test::read_file(env.root() + "/elsewhere.bin"), link_target) << c.what;
    // The register refuses the same.
    ::rename("pazienti.bin", "registro.bin");
    EXPECT_NE(vdl::registro_salva("registro.bin", vdl::Record(1020, 'x')), vdl::EsitoRegistro::kFatto) << c.what;
    EXPECT_FALSE(is_regular("registro.bin")) << c.what;
    if (::rmdir("registro.bin") != 0) ::unlink("registro.bin");
  }
}

// A torn last record is never dropped silently: the rewrite first keeps the
// file as it was in "<name>.bak", and says so.
TEST_F(DataSafetyTest, ATornLastRecordIsKeptInACopyBeforeARewriteDropsIt) {
  struct Case {
    const char* what;
    const char* file;
    const char* copy;
    size_t record;
    std::function<void()> fill;
    std::function<bool()> act;
  };
  const Case cases[] = {
      {"patients, 7 bytes short", "pazienti.bin", "pazienti.bak", 600, [] { fill_patients(3); },
       [] { return vdl::paziente_inserisci(paziente(7)) == Esito::kFatto; }},
      {"patients, delete", "pazienti.bin", "pazienti.bak", 600, [] { fill_patients(3); },
       [] {
         vdl::Record shown;
         vdl::read_record("pazienti.bin", vdl::pazienti_file().layout, 0, shown);
         return vdl::paziente_elimina(0, shown) == Esito::kFatto;
       }},
      {"doctors", "anagrafica.bin", "anagrafica.bak", 720,
       [] {
         ASSERT_TRUE(vdl::rewrite_records("anagrafica.bin", vdl::medici_file().layout,
                                          {vdl::medico_record(vdl_test::doctor_fields("Anna", "Bruno")),
                                           vdl::medico_record(vdl_test::doctor_fields("Carlo", "Dini"))}));
       },
       [] { return vdl::medico_inserisci(vdl_test::doctor_fields("Elena", "Fabbri")) == Esito::kFatto; }},
      {"raw materials", "sostanze.bin", "sostanze.bak", 120,
       [] {
         ASSERT_TRUE(vdl::rewrite_records("sostanze.bin", vdl::RecordLayout::text_fields(2),
                                          {vdl_test::record_of(std::vector<std::string>{"Alfa", "0"}),
                                           vdl_test::record_of(std::vector<std::string>{"Beta", "1"})}));
       },
       [] { return vdl::sostanza_aggiungi("Gamma", "0") == vdl::EsitoSostanza::kSalvata; }},
  };
  for (const Case& c : cases) {
    vdl_crypto_set_password("segreta123");
    vdl_crypto_set_enabled(1);
    c.fill();
    const std::string whole = env.read(c.file);
    ASSERT_EQ(::truncate(c.file, static_cast<off_t>(whole.size() - 7)), 0);
    const std::string torn = env.read(c.file);
    EXPECT_TRUE(c.act()) << c.what;
    EXPECT_EQ(env.read(c.copy), torn) << c.what;
    EXPECT_EQ(env.read(c.file).size() % c.record, 0u) << c.what;
    std::string notice = vdl::registry_take_notice();
    EXPECT_NE(notice.find(c.copy), std::string::npos) << c.what << ": " << notice;
    // A whole file makes no copy and says nothing.
    ::unlink(c.copy);
    EXPECT_TRUE(c.act()) << c.what;
    EXPECT_FALSE(env.exists(c.copy)) << c.what;
    EXPECT_EQ(vdl::registry_take_notice(), "") << c.what;
    ::unlink(c.file);
  }
}

// The copies are sensitive files like the data they copy, and the
// protection switch converts them.
TEST_F(DataSafetyTest, TheCopiesAreSensitiveAndSwitched) {
  for (const char* name : {"pazienti.bak", "anagrafica.bak", "registro.bak"}) {
    EXPECT_TRUE(vdl::crypto_is_sensitive_name(name)) << name;
    bool listed = false;
    for (const char* f : vdl::kFileConvertiti) listed = listed || std::string(f) == name;
    EXPECT_TRUE(listed) << name;
  }
}

// A link planted on a temporary name is never followed: the deletion writes
// a fresh file of its own, and the link's target keeps its bytes.
TEST_F(DataSafetyTest, APlantedLinkOnATemporaryNameIsNeverFollowed) {
  const std::string target = env.root() + "/victim.txt";
  vdl_test::write_file(target, "do not touch");
  struct Case {
    const char* tmp;
    std::function<void()> fill;
    std::function<void()> act;
    const char* file;
  };
  const Case cases[] = {
      {"pazienti.tmp", [] { fill_patients(3); },
       [] {
         vdl::Record shown;
         vdl::read_record("pazienti.bin", vdl::pazienti_file().layout, 1, shown);
         EXPECT_EQ(vdl::paziente_elimina(1, shown), Esito::kFatto);
       },
       "pazienti.bin"},
      {"registro.tmp",
       [] {
         vdl::Record r(1020, '\0');
         vdl::field_put(r, 0, "ROSSI Cod. 1");
         ASSERT_EQ(vdl::registro_salva("registro.bin", r), vdl::EsitoRegistro::kFatto);
         vdl::field_put(r, 0, "VERDI Cod. 2");
         ASSERT_EQ(vdl::registro_salva("registro.bin", r), vdl::EsitoRegistro::kFatto);
       },
       [] {
         vdl::Record shown;
         ASSERT_TRUE(vdl::leggi_record_registro("registro.bin", 0, shown));
         EXPECT_EQ(vdl::registro_elimina("registro.bin", 0, shown), vdl::EsitoRegistro::kFatto);
       },
       "registro.bin"},
  };
  for (const Case& c : cases) {
    c.fill();
    ASSERT_EQ(::symlink(target.c_str(), c.tmp), 0);
    c.act();
    EXPECT_EQ(vdl_test::read_file(target), "do not touch") << c.tmp;
    EXPECT_TRUE(is_regular(c.file)) << c.tmp;
    ::unlink(c.tmp);
  }
}

// A file its owner made read-only is neither appended to nor rewritten, even
// by root.
TEST_F(DataSafetyTest, AReadOnlyRegisterIsNeitherAppendedToNorRewritten) {
  vdl::Record r(1020, '\0');
  vdl::field_put(r, 0, "ROSSI Cod. 1");
  ASSERT_EQ(vdl::registro_salva("registro.bin", r), vdl::EsitoRegistro::kFatto);
  ASSERT_EQ(::chmod("registro.bin", 0444), 0);
  const std::string before = env.read("registro.bin");
  vdl::field_put(r, 0, "VERDI Cod. 2");  // sorts last: an append
  EXPECT_EQ(vdl::registro_salva("registro.bin", r), vdl::EsitoRegistro::kErroreScrittura);
  vdl::field_put(r, 0, "ALBA Cod. 3");  // sorts first: a rewrite
  EXPECT_EQ(vdl::registro_salva("registro.bin", r), vdl::EsitoRegistro::kErroreScrittura);
  EXPECT_FALSE(vdl::append_record("registro.bin", vdl::registro_layout(), r, "ab"));
  EXPECT_EQ(env.read("registro.bin"), before);
  EXPECT_EQ(mode_of(env.path("registro.bin")), 0444u);
}

// Whatever the umask, what the program creates is its owner's only.
TEST_F(DataSafetyTest, NewDataFilesAreTheOwnersOnlyWhateverTheUmask) {
  ::umask(022);
  EXPECT_EQ(vdl::paziente_inserisci(paziente(1)), Esito::kFatto);
  EXPECT_EQ(mode_of(env.path("pazienti.bin")), 0600u);
  vdl::Record r(1020, '\0');
  vdl::field_put(r, 0, "ROSSI Cod. 1");
  ASSERT_EQ(vdl::registro_salva("registro.bin", r), vdl::EsitoRegistro::kFatto);
  EXPECT_EQ(mode_of(env.path("registro.bin")), 0600u);
  ASSERT_TRUE(vdl::atomic_replace("regione.bin", std::string(60, '\0')));
  EXPECT_EQ(mode_of(env.path("regione.bin")), 0600u);
  ASSERT_TRUE(vdl::scrivi_config_protezione(false));
  EXPECT_EQ(mode_of(env.path("protezione_dati.cfg")), 0600u);
}

}  // namespace

namespace {

// A switch to protection on that fails on a full disk leaves a setting that
// names the files' form: "off" only while every file is plain, and never
// "on" over files that are all plain (the next start would ask for a
// password that protects nothing).
TEST_F(DataSafetyTest, ASwitchFailingOnAFullDiskLeavesTheSettingNamingTheFilesForm) {
  const char* const files[] = {"pazienti.bin", "anagrafica.bin", "registro.bin"};
  fill_patients(20);
  ASSERT_TRUE(vdl::rewrite_records("anagrafica.bin", vdl::medici_file().layout,
                                   {vdl::medico_record(vdl_test::doctor_fields("Anna", "Bruno"))}));
  vdl::Record r(1020, '\0');
  vdl::field_put(r, 0, "ROSSI Cod. 1");
  ASSERT_EQ(vdl::registro_salva("registro.bin", r), vdl::EsitoRegistro::kFatto);
  ASSERT_TRUE(vdl::scrivi_config_protezione(false));
  std::vector<std::string> plain;
  for (const char* f : files) plain.push_back(env.read(f));
  const std::string setting_off = env.read("protezione_dati.cfg");

  int failures = 0;
  for (long n = 1;; ++n) {
    for (size_t i = 0; i < plain.size(); ++i) env.write(files[i], plain[i]);
    env.write("protezione_dati.cfg", setting_off);
    vdl::crypto_reset();
    vdl::access_reset();
    vdl_crypto_set_password("segreta123");
    vdl::io::io_fail_nth(n, ENOSPC, true);
    const bool ok = vdl::converti_archivi(true);
    const bool fired = vdl::io::io_fault_fired();
    vdl::io::io_reset();
    if (!fired) {
      EXPECT_TRUE(ok);
      break;
    }
    size_t still_plain = 0;
    for (size_t i = 0; i < plain.size(); ++i) still_plain += env.read(files[i]) == plain[i];
    if (ok) {
      // Only a folder's sync failed, after the last rename: done all the same.
      EXPECT_TRUE(vdl::decidi_protezione()) << n;
      EXPECT_EQ(still_plain, 0u) << n;
      continue;
    }
    ++failures;
    if (vdl::decidi_protezione())
      EXPECT_LT(still_plain, plain.size()) << "setting on over plain files, disk full from operation " << n;
    else
      EXPECT_EQ(still_plain, plain.size()) << "setting off over scrambled files, disk full from operation " << n;
    EXPECT_EQ(Protezione_dati_attiva, vdl::decidi_protezione() ? 1 : 0) << n;
  }
  EXPECT_GT(failures, 3);
}

}  // namespace

namespace {

// Switching on again while on (or off while off) that fails on a full disk
// keeps the setting the files are in.
TEST_F(DataSafetyTest, ARepeatedSwitchFailingOnAFullDiskKeepsTheSetting) {
  for (bool on : {true, false}) {
    vdl::crypto_reset();
    vdl::access_reset();
    vdl_crypto_set_password("segreta123");
    Protezione_dati_attiva = on ? 1 : 0;
    vdl_crypto_set_enabled(Protezione_dati_attiva);
    fill_patients(20);
    ASSERT_TRUE(vdl::scrivi_config_protezione(on));
    const std::string before = env.read("pazienti.bin");
    for (long n = 1; n < 40; ++n) {
      vdl::io::io_fail_nth(n, ENOSPC, true);
      vdl::converti_archivi(on);
      vdl::io::io_reset();
      EXPECT_EQ(vdl::decidi_protezione(), on) << on << " " << n;
      EXPECT_EQ(Protezione_dati_attiva, on ? 1 : 0) << on << " " << n;
      vdl_crypto_set_password("segreta123");
      std::vector<vdl::Record> back;
      EXPECT_EQ(vdl::registry_read_strict(vdl::pazienti_file(), back), vdl::ReadCheck::kComplete) << on << " " << n;
      EXPECT_EQ(back.size(), 20u) << on << " " << n;
    }
  }
}

}  // namespace
