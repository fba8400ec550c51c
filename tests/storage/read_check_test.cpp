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

// Each test sets up what it needs by itself, and uses relative file names that reach the same
// directory as dir.write.
class ReadCheckTest : public storage_test::StorageTest {};

TEST_F(ReadCheckTest, FieldOfAnotherPasswordIsUndecodableAnEmptyOneIsNot) {
  const vdl::RecordLayout layout = vdl::RecordLayout::text_fields(2);
  const std::string plain = vdl_test::text_records({"ROSSI", "", "VERDI", "MARIO"}, 2);
  // The other password is set only to obtain its key. The own one must be set last, since the
  // reads below run under whichever password is active.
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
    // Both records are returned even when a field can't be decoded, so the count alone doesn't
    // reveal the problem: a caller has to look at the ReadCheck before writing back.
    EXPECT_EQ(records.size(), 2u) << c.name;
  }
}

TEST_F(ReadCheckTest, MissingIsCompleteUnopenableIsPartial) {
  std::vector<vdl::Record> records;
  EXPECT_EQ(vdl::read_all_records_checked("pazienti.bin", vdl::RecordLayout::text_fields(2), records),
            vdl::ReadCheck::kComplete);
  // A directory under the file's name exists but can't be read as a file, which sets it apart from
  // a missing one. Missing means there is nothing to lose, so it counts as complete.
  ASSERT_EQ(g_mkdir("pazienti.bin", 0700), 0);
  EXPECT_EQ(vdl::read_all_records_checked("pazienti.bin", vdl::RecordLayout::text_fields(2), records),
            vdl::ReadCheck::kPartial);
}

// The whole content decoded field by field: records of two keys, or plain
// among scrambled ones, each come back; every byte is kept (also after a
// field's terminator, and the tail after the last whole record).
TEST_F(ReadCheckTest, WholeContentDecodedFieldByFieldKeepsEveryByte) {
  const vdl::RecordLayout layout = vdl::RecordLayout::text_fields(2);
  std::string plain = vdl_test::text_records({"ROSSI", "MARIO", "VERDI", "ANNA", "NERI", ""}, 2);
  // The second field spans bytes 60 to 119 and MARIO ends at 65, so byte 100 lies in the unused
  // rest of the field, which reading the text alone would drop.
  plain[100] = 'x';                                                         // after the second field's terminator
  // With three records of 120 bytes, the 60-byte tail starts at 360 and the whole content is 420
  // bytes.
  const std::string tail = std::string("BIANCHI") + std::string(53, '\0');  // half a record
  vdl_crypto_set_password("altra-password");
  const std::string other_key = storage_test::active_key();
  vdl_crypto_set_password("segreta123");
  const std::string own_key = storage_test::active_key();
  struct Case {
    const char* name;
    std::string stored;
    vdl::ReadCheck expected;
  } cases[] = {
      {"plain", plain + tail, vdl::ReadCheck::kComplete},
      {"own password", xor_at(plain + tail, 0, own_key), vdl::ReadCheck::kComplete},
      {"plain first record, then own password", plain.substr(0, 120) + xor_at(plain.substr(120) + tail, 120, own_key),
       vdl::ReadCheck::kComplete},
      {"built-in key, then own password",
       xor_at(plain.substr(0, 240), 0, VERDALIS_BUILTIN_KEY) + xor_at(plain.substr(240) + tail, 240, own_key),
       vdl::ReadCheck::kComplete},
      {"second record of another password",
       plain.substr(0, 120) + xor_at(plain.substr(120, 120), 120, other_key) + plain.substr(240) + tail,
       vdl::ReadCheck::kUndecodable},
      {"tail of another password", plain + xor_at(tail, plain.size(), other_key), vdl::ReadCheck::kUndecodable},
  };
  for (const Case& c : cases) {
    dir.write("pazienti.bin", c.stored);
    std::string out;
    EXPECT_EQ(vdl::read_whole_by_fields("pazienti.bin", layout, out), c.expected) << c.name;
    EXPECT_EQ(out.size(), c.stored.size()) << c.name;
    // For undecodable content only the length is checked, not the bytes returned.
    if (c.expected == vdl::ReadCheck::kComplete) {
      EXPECT_TRUE(out == plain + tail) << c.name;
    }
  }
  // A file outside the layer's sensitive names comes back as stored.
  dir.write("coordinate.bin", xor_at(plain, 0, own_key));
  std::string out;
  EXPECT_EQ(vdl::read_whole_by_fields("coordinate.bin", layout, out), vdl::ReadCheck::kComplete);
  EXPECT_TRUE(out == xor_at(plain, 0, own_key));
  // The file has to go first: its absence is the next case, and g_mkdir below would fail on an
  // existing name. The string still holds the previous content, so the check also shows that a
  // missing file clears it.
  std::remove(dir.path("pazienti.bin").c_str());
  EXPECT_EQ(vdl::read_whole_by_fields("pazienti.bin", layout, out), vdl::ReadCheck::kComplete);
  EXPECT_TRUE(out.empty());
  ASSERT_EQ(g_mkdir("pazienti.bin", 0700), 0);
  EXPECT_EQ(vdl::read_whole_by_fields("pazienti.bin", layout, out), vdl::ReadCheck::kPartial);
}

}  // namespace
