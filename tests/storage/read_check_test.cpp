// The whole read that tells whether the records may be written back.
#include <glib/gstdio.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "storage/record_file.h"
#include "storage/storage_test_util.h"
#include "support/records.h"

namespace {

using storage_test::xor_at;

class ReadCheckTest : public storage_test::StorageTest {};

TEST_F(ReadCheckTest, FieldOfAnotherPasswordIsUndecodableAnEmptyOneIsNot) {
  const vdl::RecordLayout layout = vdl::RecordLayout::text_fields(2);
  const std::string plain = vdl_test::text_records({"ROSSI", "", "VERDI", "MARIO"}, 2);
  vdl_crypto_set_password("altra-password");
  const std::string other_key = storage_test::active_key();
  vdl_crypto_set_password("segreta123");
  const std::string own_key = storage_test::active_key();
  struct Case {
    const char* name;
    std::string stored;
    vdl::ReadCheck expected;
  } cases[] = {
      {"plain, one empty field", plain, vdl::ReadCheck::kComplete},
      {"own password, one empty field", xor_at(plain, 0, own_key), vdl::ReadCheck::kComplete},
      {"built-in key", xor_at(plain, 0, VERDALIS_BUILTIN_KEY), vdl::ReadCheck::kComplete},
      {"another password", xor_at(plain, 0, other_key), vdl::ReadCheck::kUndecodable},
      // Only the third field of another password: the rest reads.
      {"one field of another password",
       plain.substr(0, 120) + xor_at(plain.substr(120, 60), 120, other_key) + plain.substr(180),
       vdl::ReadCheck::kUndecodable},
  };
  for (const Case& c : cases) {
    dir.write("pazienti.bin", c.stored);
    std::vector<vdl::Record> records;
    EXPECT_EQ(vdl::read_all_records_checked("pazienti.bin", layout, records), c.expected) << c.name;
    EXPECT_EQ(records.size(), 2u) << c.name;
  }
}

TEST_F(ReadCheckTest, MissingIsCompleteUnopenableIsPartial) {
  std::vector<vdl::Record> records;
  EXPECT_EQ(vdl::read_all_records_checked("pazienti.bin", vdl::RecordLayout::text_fields(2), records),
            vdl::ReadCheck::kComplete);
  ASSERT_EQ(g_mkdir("pazienti.bin", 0700), 0);
  EXPECT_EQ(vdl::read_all_records_checked("pazienti.bin", vdl::RecordLayout::text_fields(2), records),
            vdl::ReadCheck::kPartial);
}

}  // namespace
