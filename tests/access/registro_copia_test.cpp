// The register's safety copy "registro.bak" under the protection switch.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "access/access_file.h"
#include "register/registro_file.h"
#include "storage/crypto_file.h"
#include "storage/io_seam.h"
#include "storage/storage_test_util.h"
#include "support/records.h"

namespace {

// A register entry as a save writes it.
std::string voce(const std::string& paziente) {
  std::string r(1020, '\0');
  auto put = [&](size_t at, const std::string& t) { r.replace(at, t.size(), t); };
  put(0, paziente);
  put(60, "ASP Palermo");
  put(120, "Via Roma 1");
  put(180, "Bedrocan");
  put(480, "1.00");
  put(540, "Olio di oliva ml 10");
  put(600, "Estratto oleoso");
  put(660, "Romano-Hazekamp");
  put(720, "1 goccia 1 volta al giorno");
  put(780, "orale");
  put(840, "15/03/2026");
  put(900, "Uno");
  put(960, "01/02/2026");
  return r;
}

class RegistroCopiaSwitchTest : public storage_test::StorageTest {
 protected:
  void SetUp() override {
    StorageTest::SetUp();
    vdl::access_reset();
  }
  void TearDown() override {
    vdl::access_reset();
    StorageTest::TearDown();
  }
};

TEST_F(RegistroCopiaSwitchTest, CopyIsSensitiveAndConvertedWithTheRegister) {
  EXPECT_TRUE(vdl::crypto_is_sensitive_name("registro.bak"));
  EXPECT_TRUE(vdl::crypto_is_sensitive_name("/a/b/registro.bak"));
  const std::string plain = vdl_test::text_records({"ROSSI Cod. 7", "ASP 1", "Via Roma"}, 13);
  dir.write("registro.bak", plain);
  vdl_crypto_set_password("segreta123");
  ASSERT_TRUE(vdl::converti_archivi(true));
  const std::string stored = dir.read("registro.bak");
  EXPECT_EQ(stored, storage_test::xor_at(plain, 0, storage_test::active_key()));
  // Back off: plain again.
  ASSERT_TRUE(vdl::converti_archivi(false));
  EXPECT_EQ(dir.read("registro.bak"), plain);
}

TEST_F(RegistroCopiaSwitchTest, CopyOfAnotherPasswordIsLeftAsItIsAndDoesNotBlock) {
  const std::string plain = vdl_test::text_records({"ROSSI Cod. 7", "ASP 1", "Via Roma"}, 13);
  vdl_crypto_set_password("altra-password");
  const std::string other = storage_test::xor_at(plain, 0, storage_test::active_key());
  dir.write("registro.bak", other);
  dir.write("pazienti.bin", vdl_test::text_records({"ROSSI", "MARIO"}, 2));
  vdl_crypto_set_password("segreta123");
  ASSERT_TRUE(vdl::converti_archivi(true));
  EXPECT_EQ(dir.read("registro.bak"), other);
  EXPECT_NE(dir.read("pazienti.bin"), vdl_test::text_records({"ROSSI", "MARIO"}, 2));
  EXPECT_EQ(Protezione_dati_attiva, 1);
}

// A save into a register the password cannot decode appends its entry under
// the password in force, so a register may hold entries of two keys. The
// switch must never write such a register back decoded in one piece: the
// entries of the other key would be stored as garbage for good.
TEST_F(RegistroCopiaSwitchTest, RegisterWithEntriesOfAnotherPasswordStopsTheSwitchUntouched) {
  vdl_crypto_set_password("altra-password");
  vdl_crypto_set_enabled(1);
  ASSERT_TRUE(storage_test::layer_write(dir.path("registro.bin"), voce("ANNA Cod. 1") + voce("BRUNO Cod. 2")));
  vdl_crypto_set_password("segreta123");
  for (const char* nome : {"CARLO Cod. 3", "DINO Cod. 4", "ELIO Cod. 5"})
    ASSERT_TRUE(storage_test::layer_write(dir.path("registro.bin"), voce(nome), "ab"));
  const std::string stored = dir.read("registro.bin");
  Protezione_dati_attiva = 1;
  std::string blocking;
  EXPECT_FALSE(vdl::converti_archivi(false, &blocking));
  EXPECT_EQ(blocking, "registro.bin");
  EXPECT_EQ(dir.read("registro.bin"), stored);
  EXPECT_EQ(Protezione_dati_attiva, 1);
  // The same entries as the register's copy are left as they are.
  dir.write("registro.bak", stored);
  std::remove(dir.path("registro.bin").c_str());
  EXPECT_TRUE(vdl::converti_archivi(false));
  EXPECT_EQ(dir.read("registro.bak"), stored);
}

// Entries saved plain (protection was off) among entries scrambled with the
// password: each is decoded by itself and every one is scrambled again, the
// tail of an incomplete record too.
TEST_F(RegistroCopiaSwitchTest, RegisterOfPlainAndScrambledEntriesIsConvertedEntryByEntry) {
  vdl_crypto_set_password("segreta123");
  vdl_crypto_set_enabled(1);
  ASSERT_TRUE(storage_test::layer_write(dir.path("registro.bin"), voce("ANNA Cod. 1") + voce("BRUNO Cod. 2")));
  vdl_crypto_set_enabled(0);
  const std::string tail = "CARLO Cod. 3 incompleto";
  ASSERT_TRUE(storage_test::layer_write(dir.path("registro.bin"), voce("DINO Cod. 4") + tail, "ab"));
  ASSERT_TRUE(vdl::converti_archivi(true));
  const std::string plain = voce("ANNA Cod. 1") + voce("BRUNO Cod. 2") + voce("DINO Cod. 4") + tail;
  EXPECT_EQ(dir.read("registro.bin"), storage_test::xor_at(plain, 0, storage_test::active_key()));
  ASSERT_TRUE(vdl::converti_archivi(false));
  EXPECT_EQ(dir.read("registro.bin"), plain);
}

// An old register of 780-byte entries is decoded in its own form.
TEST_F(RegistroCopiaSwitchTest, OldRegisterIsDecodedInItsForm) {
  std::string old;
  for (const char* nome : {"ANNA Cod. 1", "BRUNO Cod. 2", "CARLO Cod. 3"}) {
    std::string r = voce(nome);
    old += r.substr(0, 240) + r.substr(480);
  }
  ASSERT_EQ(old.size(), 2340u);
  vdl_crypto_set_password("segreta123");
  vdl_crypto_set_enabled(0);
  ASSERT_TRUE(storage_test::layer_write(dir.path("registro.bin"), old.substr(0, 780)));
  vdl_crypto_set_enabled(1);
  ASSERT_TRUE(storage_test::layer_write(dir.path("registro.bin"), old.substr(780), "ab"));
  ASSERT_TRUE(vdl::converti_archivi(false));
  EXPECT_EQ(dir.read("registro.bin"), old);
  std::vector<vdl::Record> records;
  EXPECT_EQ(vdl::leggi_tutto_registro("registro.bin", records).forma.vecchio, true);
}

}  // namespace
