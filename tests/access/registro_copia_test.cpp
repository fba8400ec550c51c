// The register's safety copy "registro.bak" under the protection switch.
#include <gtest/gtest.h>

#include <string>

#include "access/access_file.h"
#include "storage/crypto_file.h"
#include "storage/io_seam.h"
#include "storage/storage_test_util.h"
#include "support/records.h"

namespace {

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

}  // namespace
