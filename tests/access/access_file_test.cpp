#include "access/access_file.h"

#include <glib.h>
#include <glib/gstdio.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <map>
#include <string>
#include <vector>

#include "common/clock.h"
#include "storage/atomic_file.h"
#include "storage/crypto_file.h"
#include "storage/io_seam.h"
#include "storage/record_file.h"
#include "support/records.h"
#include "support/temp_dir.h"

namespace {

using vdl_test::TempWorkdir;

// Key of "segreta123" (32 bytes), worked out independently.
const unsigned char kKeySegreta[32] = {0x11, 0x2d, 0xa9, 0x45, 0xcd, 0xe8, 0x04, 0x3b, 0x0c, 0xe3, 0x75,
                                       0x98, 0x62, 0x4d, 0x7c, 0xb4, 0xc7, 0x99, 0x69, 0x94, 0xe2, 0xf2,
                                       0x54, 0xa3, 0xad, 0xe9, 0x77, 0x10, 0xfe, 0x5f, 0x1a, 0x2a};

std::string scrambled_with_segreta(const std::string& plain) {
  std::string out = plain;
  for (size_t q = 0; q < out.size(); ++q) out[q] = static_cast<char>(out[q] ^ kKeySegreta[q % 32]);
  return out;
}

mode_t mode_of(const std::string& path) {
  GStatBuf st;
  if (g_stat(path.c_str(), &st) != 0) return 0;
  return st.st_mode & 07777;
}

class AccessFileTest : public ::testing::Test {
 protected:
  void SetUp() override {
    vdl::crypto_reset();
    vdl::access_reset();
    vdl::io::io_reset();
  }
  void TearDown() override {
    vdl::io::io_reset();
    vdl::crypto_reset();
    vdl::clock_set_fixed(nullptr);
  }
  TempWorkdir env;
};

const char kValidAccess[] = "VERDALIS_ACCESS_V1\ndottore\n0000000000000001\nd5587ac10d454dee\n";

TEST_F(AccessFileTest, StartUpDecisionTable) {
  struct Case {
    const char* protezione;  // nullptr: missing
    const char* access;      // nullptr: missing
    bool on;
  };
  const Case cases[] = {
      {nullptr, nullptr, false},
      {nullptr, kValidAccess, true},
      {nullptr, "VERDALIS_ACCESS_V1\ndottore\n", false},  // invalid account
      {"VERDALIS_PROTEZIONE_V1\n1\n", nullptr, true},
      {"VERDALIS_PROTEZIONE_V1\n1\n", kValidAccess, true},
      {"VERDALIS_PROTEZIONE_V1\n0\n", kValidAccess, false},
      {"VERDALIS_PROTEZIONE_V1\n0\n", nullptr, false},
      // A damaged setting falls back to the account, like a missing one.
      {"VERDALIS_PROTEZIONE_V9\n0\n", kValidAccess, true},
      {"VERDALIS_PROTEZIONE_V1\n", kValidAccess, true},
      {"", nullptr, false},
      {"spazzatura", nullptr, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.protezione ? c.protezione : "(none)") + " / " + (c.access ? c.access : "(none)"));
    g_unlink("protezione_dati.cfg");
    g_unlink("verdalis_access.cfg");
    if (c.protezione) env.write("protezione_dati.cfg", c.protezione);
    if (c.access) env.write("verdalis_access.cfg", c.access);
    EXPECT_EQ(vdl::decidi_protezione(), c.on);
  }
}

TEST_F(AccessFileTest, UnreadableProtectionFileFallsBackToTheAccount) {
  ASSERT_EQ(g_mkdir("protezione_dati.cfg", 0700), 0);  // exists, cannot be read as a file
  EXPECT_FALSE(vdl::decidi_protezione());
  env.write("verdalis_access.cfg", kValidAccess);
  EXPECT_TRUE(vdl::decidi_protezione());
}

TEST_F(AccessFileTest, ReadAccessConfigFillsWhatIsAsked) {
  EXPECT_EQ(leggi_config_accesso(nullptr, nullptr, nullptr), 0);
  char* user = nullptr;
  uint64_t salt = 5, hash = 6;
  EXPECT_EQ(leggi_config_accesso(&user, &salt, &hash), 0);
  EXPECT_EQ(user, nullptr);
  EXPECT_EQ(salt, 5u);

  env.write("verdalis_access.cfg", kValidAccess);
  EXPECT_EQ(leggi_config_accesso(nullptr, nullptr, nullptr), 1);
  ASSERT_EQ(leggi_config_accesso(&user, &salt, &hash), 1);
  ASSERT_NE(user, nullptr);
  EXPECT_STREQ(user, "dottore");
  EXPECT_EQ(salt, 1u);
  EXPECT_EQ(hash, 0xd5587ac10d454deeull);
  g_free(user);
  uint64_t only_hash = 0;
  EXPECT_EQ(leggi_config_accesso(nullptr, nullptr, &only_hash), 1);
  EXPECT_EQ(only_hash, 0xd5587ac10d454deeull);
}

TEST_F(AccessFileTest, AccountFileIsForItsOwnerOnly) {
  mode_t old_mask = umask(0);  // even with nothing masked
  vdl::AccessConfig c;
  c.user = "dottore";
  c.salt = 1;
  c.hash = 2;
  ASSERT_TRUE(vdl::scrivi_config_accesso(c));
  EXPECT_EQ(mode_of(env.path("verdalis_access.cfg")), 0600u);
  EXPECT_EQ(env.read("verdalis_access.cfg"), vdl::format_access(c));
  // An existing file with looser bits is tightened when replaced.
  ASSERT_EQ(g_chmod("verdalis_access.cfg", 0644), 0);
  c.hash = 3;
  ASSERT_TRUE(vdl::scrivi_config_accesso(c));
  EXPECT_EQ(mode_of(env.path("verdalis_access.cfg")), 0600u);
  EXPECT_EQ(env.read("verdalis_access.cfg"), vdl::format_access(c));
  umask(old_mask);
}

TEST_F(AccessFileTest, NewAccountTakesItsSaltFromTheClockAndVerifies) {
  GDateTime* when = g_date_time_new_utc(2026, 3, 15, 9, 20, 30.123456);
  vdl::clock_set_fixed(when);
  g_date_time_unref(when);
  const int64_t now = vdl::clock_real_time_us();
  ASSERT_TRUE(vdl::crea_account("dottore", "segreta123"));
  vdl::AccessConfig stored;
  ASSERT_TRUE(vdl::parse_access(env.read("verdalis_access.cfg"), &stored));
  EXPECT_EQ(stored.user, "dottore");
  EXPECT_EQ(stored.salt, vdl::salt_from_time(now));
  EXPECT_EQ(stored.hash, vdl::password_hash(stored.salt, "dottore", "segreta123"));
  // The password itself is nowhere in the file.
  EXPECT_EQ(env.read("verdalis_access.cfg").find("segreta123"), std::string::npos);

  bool readable = false;
  EXPECT_TRUE(vdl::verifica_account("dottore", "segreta123", &readable));
  EXPECT_TRUE(readable);
  EXPECT_FALSE(vdl::verifica_account("dottore", "segreta124", &readable));
  EXPECT_FALSE(vdl::verifica_account("Dottore", "segreta123", &readable));
  EXPECT_TRUE(readable);
  g_unlink("verdalis_access.cfg");
  EXPECT_FALSE(vdl::verifica_account("dottore", "segreta123", &readable));
  EXPECT_FALSE(readable);
}

TEST_F(AccessFileTest, AccountThatCannotBeWrittenIsReported) {
  ASSERT_EQ(g_mkdir("verdalis_access.cfg", 0700), 0);  // a directory is in the way
  EXPECT_FALSE(vdl::crea_account("dottore", "segreta123"));
}

// A working directory with every converted file, plain, plus the raw
// materials that a switch never touches.
struct Archives {
  std::map<std::string, std::string> plain;
  std::string sostanze;

  explicit Archives(const TempWorkdir& env) {
    plain["pazienti.bin"] =
        vdl_test::text_records({"ROSSI", "MARIO", "RSSMRA80A01H501U", "VERDI", "ANNA", "VRDNNA75B41F205X"}, 3);
    plain["anagrafica.bin"] = vdl_test::text_records({"Dott. Bianchi Luca", "Via Roma 1", "Milano"}, 3);
    plain["default.bin"] = vdl_test::text_records({"Dott. Bianchi Luca", "Via Roma 1", "Milano"}, 3);
    plain["registro.bin"] = "";
    plain["regione.bin"] = vdl_test::text_records({"Lombardia"}, 1);
    plain["mod_pt.bin"] = vdl_test::text_records({"1"}, 1);
    sostanze = vdl_test::text_records({"Bedrocan", "22", "Bediol", "6.5"}, 2);
    for (const auto& [name, bytes] : plain) env.write(name, bytes);
    env.write("sostanze.bin", sostanze);
  }
};

// What the next run of the program sees: nothing of this run's state, the
// leftovers of a crash removed, the start-up decision taken from the files,
// and the login (with the password) when it asks for one.
void restart_and_log_in() {
  vdl::crypto_reset();
  vdl::access_reset();
  vdl::io::io_reset();
  vdl::remove_stale_temporaries(".");
  Protezione_dati_attiva = vdl::decidi_protezione() ? 1 : 0;
  vdl_crypto_set_enabled(Protezione_dati_attiva);
  vdl_crypto_set_password(Protezione_dati_attiva ? "segreta123" : nullptr);
}

// Every archive reads back its content, and nothing but the data files is in
// the working directory.
void expect_every_archive_reads(const std::map<std::string, std::string>& plain) {
  for (const auto& [name, bytes] : plain) {
    std::string back;
    ASSERT_TRUE(vdl::read_whole(name.c_str(), back)) << name;
    EXPECT_EQ(back, bytes) << name;
  }
  GDir* dir = g_dir_open(".", 0, nullptr);
  ASSERT_NE(dir, nullptr);
  while (const char* entry = g_dir_read_name(dir)) {
    std::string e = entry;
    EXPECT_TRUE(plain.count(e) || e == "sostanze.bin" || e == "protezione_dati.cfg") << "left behind: " << e;
  }
  g_dir_close(dir);
}

TEST_F(AccessFileTest, SwitchOnScramblesEveryArchiveWithThePasswordKey) {
  Archives a(env);
  env.write("protezione_dati.cfg", "VERDALIS_PROTEZIONE_V1\n0\n");
  vdl_crypto_set_password("segreta123");
  ASSERT_TRUE(vdl::converti_archivi(true));
  for (const auto& [name, bytes] : a.plain) {
    SCOPED_TRACE(name);
    EXPECT_EQ(env.read(name), scrambled_with_segreta(bytes));
    std::string back;
    ASSERT_TRUE(vdl::read_whole(name.c_str(), back));
    EXPECT_EQ(back, bytes);
  }
  EXPECT_EQ(env.read("pazienti.bin").find("ROSSI"), std::string::npos);
  EXPECT_EQ(env.read("registro.bin"), "");
  EXPECT_TRUE(env.exists("registro.bin"));
  EXPECT_EQ(env.read("sostanze.bin"), a.sostanze);
  EXPECT_EQ(env.read("protezione_dati.cfg"), "VERDALIS_PROTEZIONE_V1\n1\n");
  EXPECT_EQ(Protezione_dati_attiva, 1);
  EXPECT_EQ(vdl_crypto_enabled, 1);
  EXPECT_EQ(vdl_crypto_uses_password, 1);
}

TEST_F(AccessFileTest, SwitchOffWritesPlainAndRestoresTheBuiltInKey) {
  Archives a(env);
  vdl_crypto_set_password("segreta123");
  Protezione_dati_attiva = 1;
  vdl_crypto_set_enabled(1);
  for (const auto& [name, bytes] : a.plain) env.write(name, scrambled_with_segreta(bytes));
  ASSERT_TRUE(vdl::converti_archivi(false));
  for (const auto& [name, bytes] : a.plain) EXPECT_EQ(env.read(name), bytes) << name;
  EXPECT_EQ(env.read("protezione_dati.cfg"), "VERDALIS_PROTEZIONE_V1\n0\n");
  EXPECT_EQ(Protezione_dati_attiva, 0);
  EXPECT_EQ(vdl_crypto_enabled, 0);
  EXPECT_EQ(vdl_crypto_uses_password, 0);
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(vdl_crypto_key), 29), VERDALIS_BUILTIN_KEY);
}

TEST_F(AccessFileTest, MissingArchivesAreSkippedNotCreated) {
  env.write("pazienti.bin", vdl_test::text_records({"ROSSI", "MARIO"}, 2));
  vdl_crypto_set_password("segreta123");
  ASSERT_TRUE(vdl::converti_archivi(true));
  for (const char* name : vdl::kFileConvertiti)
    EXPECT_EQ(env.exists(name), std::string(name) == "pazienti.bin") << name;
  EXPECT_EQ(env.read("pazienti.bin"), scrambled_with_segreta(vdl_test::text_records({"ROSSI", "MARIO"}, 2)));
}

TEST_F(AccessFileTest, ConfigurationThatCannotBeWrittenUndoesTheSwitch) {
  Archives a(env);
  ASSERT_EQ(g_mkdir("protezione_dati.cfg", 0700), 0);
  vdl_crypto_set_password("segreta123");
  EXPECT_FALSE(vdl::converti_archivi(true));
  for (const auto& [name, bytes] : a.plain) EXPECT_EQ(env.read(name), bytes) << name;
  EXPECT_EQ(Protezione_dati_attiva, 0);
  EXPECT_EQ(vdl_crypto_enabled, 0);
}

TEST_F(AccessFileTest, ArchiveScrambledWithAnotherKeyIsNeverOverwritten) {
  Archives a(env);
  // "pazienti.bin" was scrambled under another password ("password").
  const unsigned char other_key[32] = {0xf9, 0x82, 0x00, 0xad, 0xb6, 0x7c, 0xf6, 0x84, 0x0c, 0xfe, 0x99,
                                       0x93, 0x97, 0x74, 0x60, 0xde, 0x1a, 0xae, 0xe0, 0xff, 0xbf, 0xaf,
                                       0xbc, 0x99, 0x4d, 0x12, 0x17, 0xbd, 0x66, 0x4b, 0xfb, 0x49};
  std::string foreign = a.plain["pazienti.bin"];
  for (size_t q = 0; q < foreign.size(); ++q) foreign[q] = static_cast<char>(foreign[q] ^ other_key[q % 32]);
  env.write("pazienti.bin", foreign);
  vdl_crypto_set_password("segreta123");
  Protezione_dati_attiva = 1;
  vdl_crypto_set_enabled(1);
  env.write("protezione_dati.cfg", vdl::format_protezione(true));
  EXPECT_FALSE(vdl::converti_archivi(false));
  EXPECT_EQ(env.read("pazienti.bin"), foreign);
  EXPECT_EQ(env.read("protezione_dati.cfg"), vdl::format_protezione(true));
  EXPECT_EQ(Protezione_dati_attiva, 1);
  // A file that really holds only zero bytes converts as usual, whether it
  // is stored plain, under the password or under the built-in key.
  const std::string zeros(120, '\0');
  std::string builtin_zeros = zeros;
  for (size_t q = 0; q < zeros.size(); ++q) builtin_zeros[q] = VERDALIS_BUILTIN_KEY[q % 29];
  for (const std::string& stored : {zeros, scrambled_with_segreta(zeros), builtin_zeros}) {
    env.write("pazienti.bin", stored);
    Protezione_dati_attiva = 1;
    vdl_crypto_set_password("segreta123");
    vdl_crypto_set_enabled(1);
    ASSERT_TRUE(vdl::converti_archivi(false));
    EXPECT_EQ(env.read("pazienti.bin"), zeros);
  }
}

// A fault at every single file operation of a switch, in both directions:
// the switch either completes or leaves every file exactly in its previous
// form, the setting unchanged, and every file reads back its content.
TEST_F(AccessFileTest, FaultAtAnyStepLeavesEveryArchiveAsItWas) {
  for (bool on : {true, false}) {
    SCOPED_TRACE(on ? "switching on" : "switching off");
    const std::string cfg_before = vdl::format_protezione(!on);
    auto prepare = [&](Archives& a) {
      vdl::crypto_reset();
      vdl_crypto_set_password("segreta123");
      Protezione_dati_attiva = on ? 0 : 1;
      vdl_crypto_set_enabled(Protezione_dati_attiva);
      env.write("protezione_dati.cfg", cfg_before);
      if (!on)
        for (const auto& [name, bytes] : a.plain) env.write(name, scrambled_with_segreta(bytes));
    };
    Archives a(env);
    prepare(a);
    vdl::io::io_reset();
    ASSERT_TRUE(vdl::converti_archivi(on));
    const long operations = vdl::io::io_operation_count();
    ASSERT_GT(operations, 6);

    for (long n = 1; n <= operations; ++n) {
      SCOPED_TRACE("fault at operation " + std::to_string(n));
      Archives fresh(env);
      prepare(fresh);
      vdl::io::io_fail_nth(n);
      bool ok = vdl::converti_archivi(on);
      bool fired = vdl::io::io_fault_fired();
      vdl::io::io_fail_nth(0);
      EXPECT_TRUE(fired);
      for (const auto& [name, bytes] : fresh.plain) {
        std::string back;
        ASSERT_TRUE(vdl::read_whole(name.c_str(), back)) << name;
        EXPECT_EQ(back, bytes) << name;
        std::string expected_raw = (ok == on) ? scrambled_with_segreta(bytes) : bytes;
        EXPECT_EQ(env.read(name), expected_raw) << name;
      }
      EXPECT_EQ(env.read("sostanze.bin"), fresh.sostanze);
      EXPECT_EQ(env.read("protezione_dati.cfg"), ok ? vdl::format_protezione(on) : cfg_before);
      EXPECT_EQ(Protezione_dati_attiva, ok ? (on ? 1 : 0) : (on ? 0 : 1));
      EXPECT_EQ(vdl_crypto_enabled, Protezione_dati_attiva);
      // No temporary copy is left beside the archives.
      GDir* dir = g_dir_open(".", 0, nullptr);
      ASSERT_NE(dir, nullptr);
      while (const char* entry = g_dir_read_name(dir))
        EXPECT_EQ(std::string(entry).find(".bin."), std::string::npos) << entry;
      g_dir_close(dir);
      // And so does the next run of the program.
      restart_and_log_in();
      expect_every_archive_reads(fresh.plain);
    }
  }
}

// When the disk keeps failing, even putting files back fails. Whatever
// operation the fault starts at, in either direction, the setting on disk
// names a form under which every file reads: the next run of the program
// (which knows only the files) reads every archive, and the running program
// follows the same setting.
TEST_F(AccessFileTest, PersistentFaultLeavesEveryArchiveReadableAfterARestart) {
  for (bool on : {true, false}) {
    SCOPED_TRACE(on ? "switching on" : "switching off");
    auto prepare = [&]() {
      Archives a(env);
      vdl::crypto_reset();
      vdl::access_reset();
      vdl_crypto_set_password("segreta123");
      Protezione_dati_attiva = on ? 0 : 1;
      vdl_crypto_set_enabled(Protezione_dati_attiva);
      env.write("protezione_dati.cfg", vdl::format_protezione(!on));
      if (!on)
        for (const auto& [name, bytes] : a.plain) env.write(name, scrambled_with_segreta(bytes));
      return a;
    };
    prepare();
    vdl::io::io_reset();
    ASSERT_TRUE(vdl::converti_archivi(on));
    const long operations = vdl::io::io_operation_count();
    ASSERT_GT(operations, 12);
    for (long n = 1; n <= operations; ++n) {
      SCOPED_TRACE("persistent fault from operation " + std::to_string(n));
      Archives a = prepare();
      vdl::io::io_fail_nth(n, 28 /* ENOSPC */, true);
      std::string blocking;
      bool ok = vdl::converti_archivi(on, &blocking);
      vdl::io::io_fail_nth(0);
      const std::string cfg = env.read("protezione_dati.cfg");
      if (!ok) {
        EXPECT_FALSE(blocking.empty());
        // The running program follows what the setting on disk says.
        EXPECT_EQ(Protezione_dati_attiva, cfg == vdl::format_protezione(true) ? 1 : 0) << cfg;
        EXPECT_EQ(vdl_crypto_enabled, Protezione_dati_attiva);
      }
      restart_and_log_in();
      expect_every_archive_reads(a.plain);
      EXPECT_EQ(env.read("sostanze.bin"), a.sostanze);
    }
  }
}

// The program killed part-way through a switch (here by a file-size limit,
// as a full disk can end a process): at each point, in both directions, the
// next run reads every archive, and the half-written copy is gone.
TEST_F(AccessFileTest, ProcessKilledPartWayLeavesEveryArchiveReadableAfterARestart) {
  // Archives of growing size: a limit between two sizes kills the process
  // while it writes the first file larger than the limit.
  std::map<std::string, std::string> plain;
  size_t records = 1;
  for (const char* name : vdl::kFileConvertiti) {
    std::vector<std::string> texts;
    for (size_t r = 0; r < records; ++r) {
      texts.push_back(std::string(name) + " ROSSI MARIO " + std::to_string(r));
      texts.push_back("Via Roma " + std::to_string(r));
    }
    plain[name] = vdl_test::text_records(texts, 2);  // 120, 240, ... bytes
    ++records;
  }
  // 10: the setting (25 bytes) itself; then inside each file (file k holds
  // 120 x k bytes: a limit 60 bytes short of that stops its copy half-way).
  std::vector<rlim_t> limits = {10};
  for (size_t k = 1; k <= vdl::kFileConvertitiCount; ++k) limits.push_back(120 * k - 60);
  for (bool on : {true, false}) {
    for (rlim_t limit : limits) {
      SCOPED_TRACE(std::string(on ? "switching on" : "switching off") + ", limit " + std::to_string(limit));
      vdl::crypto_reset();
      vdl::access_reset();
      env.write("protezione_dati.cfg", vdl::format_protezione(!on));
      for (const auto& [name, bytes] : plain) env.write(name, on ? bytes : scrambled_with_segreta(bytes));
      vdl_crypto_set_password("segreta123");
      Protezione_dati_attiva = on ? 0 : 1;
      vdl_crypto_set_enabled(Protezione_dati_attiva);

      std::fflush(nullptr);
      pid_t child = fork();
      ASSERT_GE(child, 0);
      if (child == 0) {
        struct rlimit no_core = {0, 0};
        setrlimit(RLIMIT_CORE, &no_core);
        struct rlimit size = {limit, limit};
        setrlimit(RLIMIT_FSIZE, &size);
        bool ok = vdl::converti_archivi(on);
        _exit(ok ? 0 : 3);
      }
      int status = 0;
      ASSERT_EQ(waitpid(child, &status, 0), child);
      ASSERT_TRUE(WIFSIGNALED(status)) << "the limit did not stop the switch, status " << status;
      EXPECT_EQ(WTERMSIG(status), SIGXFSZ);

      restart_and_log_in();
      expect_every_archive_reads(plain);
    }
  }
}

}  // namespace
