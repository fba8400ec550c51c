#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "storage/record_file.h"
#include "storage/storage_test_util.h"

namespace {

using storage_test::active_key;
using storage_test::xor_at;
using vdl::Record;
using vdl::RecordLayout;

class RecordFile : public storage_test::StorageTest {};

// Field i starts at i * kFieldWidth, so two names give 120 bytes with the second at offset 60. The
// size equals that of RecordLayout::text_fields with the same number of fields, which append,
// update and rewrite insist on.
Record text_record(const std::vector<std::string>& fields) {
  Record r(fields.size() * vdl::kFieldWidth, '\0');
  for (size_t i = 0; i < fields.size(); ++i) vdl::field_put(r, i * vdl::kFieldWidth, fields[i].c_str());
  return r;
}

TEST_F(RecordFile, TextFieldsLayout) {
  RecordLayout l = RecordLayout::text_fields(10);
  EXPECT_EQ(l.record_size, 600u);
  EXPECT_EQ(l.field_widths, std::vector<size_t>(10, 60));
}

TEST_F(RecordFile, CountsWholeRecordsOnly) {
  struct Case {
    size_t file_size;
    size_t record_size;
    long count;
  };
  // A partial tail is not counted: 1805 bytes hold three records of 600 with 5 left over, and 3120
  // bytes hold three of 1020 with 60 left over. A record size of 0 must give 0 rather than divide
  // by zero.
  const Case cases[] = {{250, 120, 2},  {240, 120, 2},      {119, 120, 0}, {0, 120, 0},
                        {1805, 600, 3}, {780 * 4, 1020, 3}, {60, 60, 1},   {100, 0, 0}};
  for (const Case& c : cases) {
    dir.write("sostanze.tmp", std::string(c.file_size, 'a'));
    EXPECT_EQ(vdl::record_count("sostanze.tmp", c.record_size), c.count) << c.file_size << "/" << c.record_size;
  }
  EXPECT_EQ(vdl::record_count("manca.bin", 120), 0);
  EXPECT_EQ(vdl::record_count(nullptr, 120), 0);
}

TEST_F(RecordFile, FieldPutCutsAt59BytesOnACharacterBoundary) {
  const std::string s59(59, 'a');
  struct Case {
    std::string text;
    std::string stored;
  };
  // The limit is 59 bytes, not characters, and a character that would cross it is dropped whole:
  // 58 + 2 bytes is cut to 58, while 57 + 2 fits. The "f" after the four-byte character has its
  // own literal because a hex escape would otherwise swallow it as another digit.
  const Case cases[] = {
      {"ROSSI", "ROSSI"},
      {"", ""},
      {s59, s59},
      {std::string(70, 'b'), std::string(59, 'b')},
      {std::string(58, 'c') + "\xc3\xa8", std::string(58, 'c')},               // è would end at byte 60
      {std::string(57, 'c') + "\xc3\xa8", std::string(57, 'c') + "\xc3\xa8"},  // è fits exactly
      {std::string(57, 'd') + "\xe2\x82\xac", std::string(57, 'd')},           // € needs 3 bytes
      {std::string(55, 'e') + "\xf0\x9f\x8c\xbf"
                              "f",
       std::string(55, 'e') + "\xf0\x9f\x8c\xbf"},
      {std::string(56, 'e') + "\xf0\x9f\x8c\xbf", std::string(56, 'e')},
  };
  for (const Case& c : cases) {
    char field[60];
    // The X filler exposes any byte field_put leaves untouched, since the whole tail after the
    // text must be NUL.
    std::memset(field, 'X', sizeof(field));
    vdl::field_put(field, c.text.c_str());
    std::string got(field, 60);
    EXPECT_EQ(got, c.stored + std::string(60 - c.stored.size(), '\0')) << c.text;
    EXPECT_EQ(vdl::field_get(field), c.stored);
  }
  char field[60];
  std::memset(field, 'X', sizeof(field));
  vdl::field_put(field, nullptr);
  EXPECT_EQ(std::string(field, 60), std::string(60, '\0'));
  // Other widths: at most width-1 bytes.
  char small[10];
  vdl::field_put(small, "123456789012", sizeof(small));
  EXPECT_EQ(std::string(small, 10), std::string("123456789") + '\0');
}

TEST_F(RecordFile, FieldGetStopsAtNulOrAt59Bytes) {
  std::string unterminated(60, 'Z');
  EXPECT_EQ(vdl::field_get(unterminated.data()), std::string(59, 'Z'));
  // The explicit length 5 keeps the embedded NUL, where a plain literal would end at "AB". The
  // record is 120 bytes, so a read at 100 finds only 20 bytes before the end, and one at 500
  // starts beyond it and gives an empty text.
  Record r = std::string("AB\0CD", 5) + std::string(115, 'Q');
  EXPECT_EQ(vdl::field_get(r, 0), "AB");
  EXPECT_EQ(vdl::field_get(r, 60), std::string(59, 'Q'));
  EXPECT_EQ(vdl::field_get(r, 100), std::string(20, 'Q'));  // runs out of record
  EXPECT_EQ(vdl::field_get(r, 500), "");
  // Putting a field past the end grows the record to hold the full field: offset 60 plus width 60
  // makes 120 bytes, not just 65.
  Record grown;
  vdl::field_put(grown, 60, "Verdi");
  ASSERT_EQ(grown.size(), 120u);
  EXPECT_EQ(vdl::field_get(grown, 60), "Verdi");
}

TEST_F(RecordFile, ReadForcesEveryFieldTerminator) {
  // 60 bytes without NUL read back as their first 59; every field of every
  // record, and nothing of the incomplete last record.
  std::string bytes = std::string(60, 'A') + std::string(60, 'B') + std::string(60, 'C') + "Dxx";
  dir.write("sostanze.bin", bytes);
  std::vector<Record> records;
  // The file has 183 bytes. Two fields make 120-byte records, so one fits and 63 bytes are
  // ignored; one field makes 60-byte records, so three fit and "Dxx" is ignored.
  ASSERT_TRUE(vdl::read_all_records("sostanze.bin", RecordLayout::text_fields(2), records));
  ASSERT_EQ(records.size(), 1u);
  EXPECT_EQ(records[0], std::string(59, 'A') + '\0' + std::string(59, 'B') + '\0');
  EXPECT_EQ(vdl::field_get(records[0], 0), std::string(59, 'A'));
  ASSERT_TRUE(vdl::read_all_records("sostanze.bin", RecordLayout::text_fields(1), records));
  ASSERT_EQ(records.size(), 3u);
  EXPECT_EQ(vdl::field_get(records[2], 0), std::string(59, 'C'));
  // A layout with wider fields forces the last byte of each.
  RecordLayout wide{180, {100, 80}};
  // Fields of 100 and 80 bytes end at offsets 99 and 179, so only those bytes become NUL. Byte 98
  // keeps its B, which shows that the terminators follow the layout's widths and not a fixed step
  // of 60.
  ASSERT_TRUE(vdl::read_all_records("sostanze.bin", wide, records));
  ASSERT_EQ(records.size(), 1u);
  EXPECT_EQ(records[0][99], '\0');
  EXPECT_EQ(records[0][179], '\0');
  EXPECT_EQ(records[0][98], 'B');
}

TEST_F(RecordFile, RoundTripThroughEveryOperation) {
  const bool protection[] = {false, true};
  RecordLayout layout = RecordLayout::text_fields(2);
  for (bool on : protection) {
    vdl_crypto_set_password("segreta123");
    vdl_crypto_set_enabled(on);
    std::remove("pazienti.bin");
    const Record a = text_record({"ROSSI", "MARIO"});
    const Record b = text_record({"BIANCHI", "ANNA"});
    const Record c = text_record({"VERDI", "LUCA"});
    ASSERT_TRUE(vdl::append_record("pazienti.bin", layout, a));
    ASSERT_TRUE(vdl::append_record("pazienti.bin", layout, b));
    ASSERT_TRUE(vdl::append_record("pazienti.bin", layout, c, "ab"));
    EXPECT_EQ(vdl::record_count("pazienti.bin", 120), 3);
    std::string raw = dir.read("pazienti.bin");
    EXPECT_EQ(raw, on ? xor_at(a + b + c, 0, active_key()) : a + b + c) << on;

    std::vector<Record> records;
    ASSERT_TRUE(vdl::read_all_records("pazienti.bin", layout, records));
    EXPECT_EQ(records, (std::vector<Record>{a, b, c}));
    Record one;
    ASSERT_TRUE(vdl::read_record("pazienti.bin", layout, 1, one));
    EXPECT_EQ(one, b);
    EXPECT_FALSE(vdl::read_record("pazienti.bin", layout, 3, one));
    EXPECT_FALSE(vdl::read_record("pazienti.bin", layout, -1, one));

    const Record b2 = text_record({"BIANCHI", "ANNA MARIA"});
    ASSERT_TRUE(vdl::update_record("pazienti.bin", layout, 1, b2));
    EXPECT_FALSE(vdl::update_record("pazienti.bin", layout, 3, b2));
    EXPECT_EQ(vdl::record_count("pazienti.bin", 120), 3);
    ASSERT_TRUE(vdl::read_all_records("pazienti.bin", layout, records));
    EXPECT_EQ(records, (std::vector<Record>{a, b2, c}));

    // Sorted rewrite: every record re-encoded at its new position.
    ASSERT_TRUE(vdl::rewrite_records("pazienti.bin", layout, {b2, a, c}));
    EXPECT_EQ(dir.read("pazienti.bin"), on ? xor_at(b2 + a + c, 0, active_key()) : b2 + a + c);
    ASSERT_TRUE(vdl::delete_record("pazienti.bin", layout, 0));
    EXPECT_EQ(dir.read("pazienti.bin"), on ? xor_at(a + c, 0, active_key()) : a + c);
    EXPECT_FALSE(dir.exists("pazienti.tmp"));
    ASSERT_TRUE(vdl::read_all_records("pazienti.bin", layout, records));
    EXPECT_EQ(records, (std::vector<Record>{a, c}));
  }
}

TEST_F(RecordFile, RecordsOfTheWrongSizeAreRefused) {
  RecordLayout layout = RecordLayout::text_fields(2);
  const Record good = text_record({"ROSSI", "MARIO"});
  ASSERT_TRUE(vdl::append_record("pazienti.bin", layout, good));
  const std::string before = dir.read("pazienti.bin");
  // Each refusal has its own cause: 100 bytes instead of 120, one bad record after a good one in a
  // rewrite, field widths that add up to 110 in a 120-byte layout, and a mode that would truncate
  // the file. The final comparison shows that none of them touched the stored bytes.
  const Record shorter = good.substr(0, 100);
  EXPECT_FALSE(vdl::append_record("pazienti.bin", layout, shorter));
  EXPECT_FALSE(vdl::update_record("pazienti.bin", layout, 0, shorter));
  EXPECT_FALSE(vdl::rewrite_records("pazienti.bin", layout, {good, shorter}));
  EXPECT_FALSE(vdl::append_record("pazienti.bin", RecordLayout{120, {60, 50}}, good));
  EXPECT_FALSE(vdl::append_record("pazienti.bin", layout, good, "wb"));
  EXPECT_EQ(dir.read("pazienti.bin"), before);
}

TEST_F(RecordFile, DeletingTheOnlyRecordLeavesAnEmptyFile) {
  RecordLayout layout = RecordLayout::text_fields(2);
  ASSERT_TRUE(vdl::append_record("sostanze.bin", layout, text_record({"FM2", "Farmalabor"})));
  ASSERT_TRUE(vdl::delete_record("sostanze.bin", layout, 0));
  EXPECT_TRUE(dir.exists("sostanze.bin"));
  EXPECT_EQ(dir.read("sostanze.bin"), "");
  EXPECT_FALSE(dir.exists("sostanze.tmp"));
  EXPECT_FALSE(vdl::delete_record("sostanze.bin", layout, 0));
}

TEST_F(RecordFile, DeleteOutOfRangeLeavesTheFile) {
  RecordLayout layout = RecordLayout::text_fields(1);
  dir.write("regione.bin", std::string("Umbria") + std::string(54, '\0') + "xy");
  const long bad[] = {1, 2, -1};
  for (long index : bad) {
    EXPECT_FALSE(vdl::delete_record("regione.bin", layout, index)) << index;
    EXPECT_EQ(dir.read("regione.bin"), std::string("Umbria") + std::string(54, '\0') + "xy");
  }
  EXPECT_FALSE(vdl::delete_record("manca.bin", layout, 0));
}

TEST_F(RecordFile, MissingFileReadsAsNoRecords) {
  // The outputs start non-empty to prove that both calls clear them. A missing file is a success
  // with no records for read_all_records, but a failure for read_whole.
  std::vector<Record> records{"x"};
  EXPECT_TRUE(vdl::read_all_records("pazienti.bin", RecordLayout::text_fields(10), records));
  EXPECT_TRUE(records.empty());
  std::string bytes = "x";
  EXPECT_FALSE(vdl::read_whole("pazienti.bin", bytes));
  EXPECT_EQ(bytes, "");
}

TEST_F(RecordFile, FileThatCannotBeOpenedIsNotEmpty) {
  dir.write("pazienti.bin", std::string(600, 'a'));
  // The file exists and holds one full record, so the injected failure must come back as false.
  // Reporting success here would make an unreadable register look like an empty one.
  vdl::io::io_fail_nth(1);
  std::vector<Record> records;
  EXPECT_FALSE(vdl::read_all_records("pazienti.bin", RecordLayout::text_fields(10), records));
  EXPECT_TRUE(records.empty());
}

TEST_F(RecordFile, AtomicReplaceAndReadWhole) {
  vdl_crypto_set_password("password");
  vdl_crypto_set_enabled(1);
  const std::string region = std::string("Toscana") + std::string(53, '\0');
  ASSERT_TRUE(vdl::atomic_replace("regione.bin", region));
  EXPECT_EQ(dir.read("regione.bin"), xor_at(region, 0, active_key()));
  std::string back;
  ASSERT_TRUE(vdl::read_whole("regione.bin", back));
  EXPECT_EQ(back, region);
  ASSERT_TRUE(vdl::atomic_replace("coordinate.bin", "10        20        "));
  // Protection is still on, yet these bytes are stored plain: the file name decides whether
  // content is scrambled.
  EXPECT_EQ(dir.read("coordinate.bin"), "10        20        ");
  ASSERT_TRUE(vdl::atomic_replace("mod_pt.bin", ""));
  // An existing empty file reads as success with no bytes, unlike the missing file that read_whole
  // refuses.
  ASSERT_TRUE(vdl::read_whole("mod_pt.bin", back));
  EXPECT_EQ(back, "");
}

TEST_F(RecordFile, PlainReplaceKeepsOrSetsPermissions) {
  ASSERT_TRUE(vdl::atomic_replace_plain("verdalis_access.cfg", "utente=dottore\n", 0600));
  struct stat st;
  ASSERT_EQ(stat("verdalis_access.cfg", &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0600u);
  // 0640 differs from the 0600 passed next, so the check can tell a kept mode from a newly set
  // one. The mode argument counts only when the file is created.
  ASSERT_EQ(chmod("verdalis_access.cfg", 0640), 0);
  ASSERT_TRUE(vdl::atomic_replace_plain("verdalis_access.cfg", "utente=medico\n", 0600));
  ASSERT_EQ(stat("verdalis_access.cfg", &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0640u);
  EXPECT_EQ(dir.read("verdalis_access.cfg"), "utente=medico\n");
  // Plain even for a sensitive name: it does not go through the layer.
  vdl_crypto_set_password("password");
  vdl_crypto_set_enabled(1);
  ASSERT_TRUE(vdl::atomic_replace_plain("pazienti.bin", "abc"));
  EXPECT_EQ(dir.read("pazienti.bin"), "abc");
}

TEST_F(RecordFile, RewriteKeepsThePermissionsOfTheDataFile) {
  dir.write("pazienti.bin", std::string(600, '\0'));
  ASSERT_EQ(chmod("pazienti.bin", 0600), 0);
  ASSERT_TRUE(vdl::rewrite_records("pazienti.bin", RecordLayout::text_fields(10), {Record(600, '\0')}));
  ASSERT_TRUE(vdl::delete_record("pazienti.bin", RecordLayout::text_fields(10), 0));
  struct stat st;
  ASSERT_EQ(stat("pazienti.bin", &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0600u);
}

TEST_F(RecordFile, RewriteOfAnAbsentFileCreatesIt) {
  RecordLayout layout = RecordLayout::text_fields(1);
  ASSERT_TRUE(vdl::rewrite_records("mod_pt.bin", layout, {text_record({"1"})}));
  EXPECT_EQ(vdl::record_count("mod_pt.bin", 60), 1);
  // An empty list truncates the register to zero bytes and does not remove it.
  ASSERT_TRUE(vdl::rewrite_records("mod_pt.bin", layout, {}));
  EXPECT_TRUE(dir.exists("mod_pt.bin"));
  EXPECT_EQ(vdl::record_count("mod_pt.bin", 60), 0);
}

}  // namespace

namespace {

// One field of every record of a register long enough to be read in several
// blocks: each field comes back decoded at its own place, whichever key
// scrambled its record.
TEST_F(RecordFile, FieldOfAllDecodesEachRecordWithItsOwnKey) {
  // The foreign key is captured first so that the own password is the last one set and stays
  // active for the reads below.
  vdl_crypto_set_password("altra-password");
  const std::string other_key = active_key();
  vdl_crypto_set_password("segreta123");
  const std::string own_key = active_key();
  const size_t size = 180;  // three fields; the second is read
  std::string stored;
  for (int i = 0; i < 1000; ++i) {
    char name[16];
    std::snprintf(name, sizeof name, "NOME %04d", i);
    std::string r = text_record({"X", name, "Y"});
    const size_t at = stored.size();
    // Records 0 to 399 and 700 stay plain, 500 gets the foreign key and the rest the own key. Each
    // is scrambled at its real file offset, because decoding derives the key position from there.
    if (i == 500)
      r = xor_at(r, at, other_key);
    else if (i >= 400 && i != 700)
      r = xor_at(r, at, own_key);
    stored += r;
  }
  stored += std::string(90, 'Z');  // half a record: not a record
  dir.write("registro.bin", stored);
  std::vector<std::string> out;
  ASSERT_TRUE(vdl::read_field_of_all("registro.bin", size, 60, 60, out));
  ASSERT_EQ(out.size(), 1000u);
  EXPECT_EQ(out[0], "NOME 0000");
  // 65536 / 180 is just over 364, so record 363 ends at byte 65520 and record 364 straddles the 64
  // KiB mark. A reader that lost its place between blocks would fail here.
  EXPECT_EQ(out[363], "NOME 0363");  // the last of the first 64 KiB
  EXPECT_EQ(out[364], "NOME 0364");
  EXPECT_EQ(out[399], "NOME 0399");  // plain
  EXPECT_EQ(out[400], "NOME 0400");  // own password
  EXPECT_EQ(out[500], "");           // another password: no text
  EXPECT_EQ(out[700], "NOME 0700");  // plain among scrambled ones
  EXPECT_EQ(out[999], "NOME 0999");
  // The last byte of the field is a terminator whatever is stored there.
  dir.write("registro.bin", std::string(60, 'A') + std::string(60, 'B') + std::string(60, 'C'));
  ASSERT_TRUE(vdl::read_field_of_all("registro.bin", size, 60, 60, out));
  EXPECT_EQ(out, std::vector<std::string>{std::string(59, 'B')});
  // A file outside the sensitive names comes back as stored.
  dir.write("coordinate.bin", xor_at(text_record({"X", "NOME", "Y"}), 0, own_key));
  ASSERT_TRUE(vdl::read_field_of_all("coordinate.bin", size, 60, 60, out));
  ASSERT_EQ(out.size(), 1u);
  EXPECT_NE(out[0], "NOME");
}

}  // namespace
