/*
 * Checks the prescription register as a file of fixed-length records laid end to end: telling the
 * old form from the current one, upgrading, saving, sorting, deleting and emptying. The file tests
 * put records built by corrente and vecchio into registro.bin, run a register operation, then
 * compare the outcome code and the resulting bytes, with registro.bak as the expected home of the
 * earlier bytes when the form changes or a tail is dropped. With protection off the stored bytes
 * equal the plain ones; with it on, plain text goes through layer_write and layer_read. The last
 * two tests cover the texts that fill a record, and rely on the fixture resetting the global
 * prescription state.
 */
#include "register/registro_file.h"

#include <glib/gstdio.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cerrno>
#include <functional>
#include <string>
#include <vector>

#include "composer/prescription_state.h"
#include "storage/crypto_file.h"
#include "storage/io_seam.h"
#include "storage/storage_test_util.h"

namespace {

using storage_test::layer_write;

// A current 1020-byte record: patient, substances, excipient, form; the
// other fields hold short texts of their own.
std::string corrente(const std::string& paziente, const std::string& sostanze = "Bedrocan",
                     const std::string& eccipiente = "Olio di oliva ml 10") {
  // The zero fill supplies the terminators and padding of all the fields, since put writes only
  // the text. Two records built with equal arguments are therefore equal byte for byte, which the
  // whole-file comparisons below need.
  std::string r(1020, '\0');
  // Replaces exactly as many bytes as the text has, so the record keeps its length. A text must
  // stay shorter than its field, at most 59 bytes or 299 at offset 180, or it would run into the
  // next one.
  auto put = [&](size_t at, const std::string& t) { r.replace(at, t.size(), t); };
  put(0, paziente);
  put(60, "ASP 1");
  put(120, "Via Roma 1");
  put(180, sostanze);
  put(480, "1.00");
  put(540, eccipiente);
  put(600, "Estratto oleoso");
  put(660, "Romano-Hazekamp");
  put(720, "1 goccia 1 volta al giorno");
  put(780, "orale");
  put(840, "15/03/2026");
  put(900, "Uno");
  put(960, "01/02/2026");
  return r;
}

// An old 780-byte record with the same kind of texts (every field 60 bytes).
std::string vecchio(const std::string& paziente, const std::string& sostanze = "Bedrocan") {
  // 13 fields of 60 bytes make 780. From the fifth field on, each offset is 240 less than in the
  // current form, because substances take 60 bytes here and 300 there: 240 here is 480 there, and
  // 720 is 960.
  std::string r(780, '\0');
  auto put = [&](size_t at, const std::string& t) { r.replace(at, t.size(), t); };
  put(0, paziente);
  put(60, "ASP 2");
  put(120, "Via Po 2");
  put(180, sostanze);
  put(240, "2.00");
  put(300, "Nessuno - Unita posologiche 30");
  put(360, "Cartine");
  put(420, "Nessuno");
  put(480, "2 cartine 3 volte al giorno");
  put(540, "orale");
  put(600, "01/01/2020");
  put(660, "Due");
  put(720, "01/01/2020");
  return r;
}

// Joins the records with nothing between them, as the register has no header or separator; a
// record's position is just its index times the record length.
std::string repeat(const std::vector<std::string>& records) {
  std::string out;
  for (const auto& r : records) out += r;
  return out;
}

// The inode tells an append from a rewrite: it stays the same when a file is extended in place and
// changes when another file takes over its name. 0 stands for a file that could not be examined.
ino_t inode_of(const std::string& path) {
  GStatBuf st;
  return g_stat(path.c_str(), &st) == 0 ? st.st_ino : 0;
}

// Gives each test its own register and an unset prescription state. The tests use both
// dir.path("registro.bin") and the bare relative name for the same file, so they depend on the
// test directory being the current one.
class RegistroTest : public storage_test::StorageTest {
 protected:
  void SetUp() override {
    // The base class comes first because it prepares the directory; the reset then clears globals
    // that a test in the same process may have filled.
    StorageTest::SetUp();
    vdl::prescription_state_reset();
  }
  // Reads the bytes as stored, without decoding, so under protection the result is scrambled and
  // layer_read is needed to see the plain text.
  std::string registro() const { return dir.read("registro.bin"); }
  std::string copia() const { return dir.read("registro.bak"); }
};

// Size alone cannot settle the form: 13 260 bytes are both 13 records of 1020 and 17 of 780.
// Likewise 4 old records make 3120 bytes, which could pass for 3 current ones and a tail of 60,
// yet must count as 4 old.
TEST_F(RegistroTest, FormRuleCountsByTheFirstRecord) {
  std::vector<std::string> tredici_correnti, diciassette_vecchi;
  for (int i = 0; i < 13; ++i) tredici_correnti.push_back(corrente("P" + std::to_string(i)));
  for (int i = 0; i < 17; ++i) diciassette_vecchi.push_back(vecchio("P" + std::to_string(i)));
  struct Case {
    const char* name;
    const char* bytes_or_null;  // nullptr: no file
    std::string bytes;
    long count;
    bool old;
  } cases[] = {
      {"no file", nullptr, "", 0, false},
      {"0 bytes", "", "", 0, false},
      {"500 bytes", "", std::string(500, 'x'), 0, false},
      {"one current", "", corrente("A"), 1, false},
      {"a record and a tail", "", corrente("A") + std::string(480, 'z'), 1, false},
      {"3 old", "", repeat({vecchio("A"), vecchio("B"), vecchio("C")}), 3, true},
      {"4 old", "", repeat({vecchio("A"), vecchio("B"), vecchio("C"), vecchio("D")}), 4, true},
      {"13 current in 13 260 bytes", "", repeat(tredici_correnti), 13, false},
      {"17 old in 13 260 bytes", "", repeat(diciassette_vecchi), 17, true},
  };
  for (const Case& c : cases) {
    // Each case starts with no file, so the null case really finds none and does not see the bytes
    // of the case before it.
    std::remove(dir.path("registro.bin").c_str());
    // Only the null test matters here; the content comes from bytes, which is how a missing file
    // and a file of 0 bytes stay separate cases.
    if (c.bytes_or_null) dir.write("registro.bin", c.bytes);
    vdl::RegistroForma f = vdl::registro_forma("registro.bin");
    EXPECT_EQ(f.count, c.count) << c.name;
    EXPECT_EQ(f.vecchio, c.old) << c.name;
    // The plain counter has to agree with registro_forma, or callers looping by index would stop
    // early or run past the end of an old register.
    EXPECT_EQ(vdl::elementi_file13("registro.bin"), c.count) << c.name;
  }
}

TEST_F(RegistroTest, SeventeenOldRecordsReadAsOldNotAsGarbage) {
  std::vector<std::string> old;
  // Each record has its own patient and substances, so a read at the wrong stride shows up in the
  // last one: index 16 must give PAZ116 and Sost16.
  for (int i = 0; i < 17; ++i) old.push_back(vecchio("PAZ" + std::to_string(100 + i), "Sost" + std::to_string(i)));
  dir.write("registro.bin", repeat(old));
  std::vector<vdl::Record> records;
  vdl::LetturaRegistro l = vdl::leggi_tutto_registro("registro.bin", records);
  ASSERT_EQ(l.check, vdl::ReadCheck::kComplete);
  ASSERT_EQ(records.size(), 17u);
  EXPECT_EQ(vdl::field_get(records[16], 0), "PAZ116");
  EXPECT_EQ(vdl::field_get(records[16], 180, 300), "Sost16");
  // Records come back already widened, so an old field is looked up at its current offset: the
  // excipient, stored at 300, is found at 540, and the date stored at 720 is found at 960.
  EXPECT_EQ(vdl::field_get(records[16], 540), "Nessuno - Unita posologiche 30");
  EXPECT_EQ(vdl::field_get(records[16], 960), "01/01/2020");
}

TEST_F(RegistroTest, OneRecordAloneReadInTheFilesForm) {
  dir.write("registro.bin", repeat({vecchio("A"), vecchio("B", "Sativa")}));
  vdl::Record r;
  // Index 1 begins at byte 780 here, not 1020, so the reader has to learn the form of the file
  // before it seeks. The result is widened to 1020 bytes like those of the full read.
  ASSERT_TRUE(vdl::leggi_record_registro("registro.bin", 1, r));
  EXPECT_EQ(r.size(), 1020u);
  EXPECT_EQ(vdl::field_get(r, 180, 300), "Sativa");
  EXPECT_EQ(vdl::field_get(r, 600), "Cartine");
  // Indexes run from 0 to 1, so 2 is one past the end and must fail, not return a partly filled
  // record.
  EXPECT_FALSE(vdl::leggi_record_registro("registro.bin", 2, r));
}

TEST_F(RegistroTest, ReaderForcesEveryTerminator) {
  // Every byte a letter or a blank: no field holds a terminator of its own.
  std::string full;
  while (full.size() < 1020) full += "Testo pieno ";
  // The phrase has 12 bytes and 85 of them make exactly 1020, so the file is one whole record with
  // no zero byte in it.
  full.resize(1020);
  dir.write("registro.bin", full);
  FILE* fp = vdl_crypto_fopen("registro.bin", "rb");
  ASSERT_NE(fp, nullptr);
  char record[1020];
  ASSERT_TRUE(vdl::leggi_registro(fp, record, 300));
  char more[1020];
  EXPECT_FALSE(vdl::leggi_registro(fp, more, 300));  // nothing more
  vdl_crypto_fclose(fp);
  // The last byte of each field: 59 for the first, 479 for substances (180 + 300 - 1), 1019 for
  // the final one. Without a zero there, reading one field as a C string would run on into the
  // next.
  for (size_t end : {59, 119, 179, 479, 539, 599, 659, 719, 779, 839, 899, 959, 1019})
    EXPECT_EQ(record[end], '\0') << end;
  // The byte just before each of these terminators is intact, so forcing them costs a full field
  // one byte and no more.
  EXPECT_EQ(record[478], full[478]);
  EXPECT_EQ(record[1018], full[1018]);
  EXPECT_EQ(std::string(record, 59), full.substr(0, 59));
}

TEST_F(RegistroTest, UpgradeWidensSubstancesKeepsTheOldBytesAndRunsOnce) {
  for (bool protezione : {false, true}) {
    SCOPED_TRACE(protezione ? "protection on" : "protection off");
    vdl_crypto_set_password(protezione ? "segreta123" : nullptr);
    vdl_crypto_set_enabled(protezione ? 1 : 0);
    // Both rounds share the directory; a copy left by the first would otherwise be there when the
    // second begins.
    std::remove(dir.path("registro.bak").c_str());
    const std::string plain = repeat({vecchio("C"), vecchio("A"), vecchio("B")});
    ASSERT_TRUE(layer_write(dir.path("registro.bin"), plain));
    ASSERT_EQ(g_chmod("registro.bin", 0600), 0);
    const std::string stored = registro();
    // Three records of 780 bytes. The size is the same in both rounds, so scrambling adds no bytes
    // and record offsets hold on the stored file too.
    ASSERT_EQ(stored.size(), 2340u);

    EXPECT_EQ(vdl::converti_registro_esteso("registro.bin"), vdl::EsitoRegistro::kFatto);
    EXPECT_EQ(copia(), stored);  // byte for byte, scrambled as it was
    GStatBuf st;
    ASSERT_EQ(g_stat("registro.bak", &st), 0);
    // The copy holds the same patient data as the register, so it must end up with the same
    // owner-only mode.
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    // Asks for more than the 3060 bytes expected, so that a register grown too long would fail the
    // size check and not be cut to fit.
    std::string now = storage_test::layer_read(dir.path("registro.bin"), 0, 4000);
    ASSERT_EQ(now.size(), 3060u);
    for (size_t i = 0; i < 3; ++i) {
      const std::string old = plain.substr(i * 780, 780);
      const std::string r = now.substr(i * 1020, 1020);
      EXPECT_EQ(r.substr(0, 240), old.substr(0, 240));  // order kept: C, A, B
      // The 240 added bytes sit directly after the old 60 of substances, and all that followed
      // moves up by 240: old byte 240 becomes byte 480.
      EXPECT_EQ(r.substr(240, 240), std::string(240, '\0'));
      EXPECT_EQ(r.substr(480), old.substr(240));
    }
    const std::string upgraded = registro();
    // A second run finds the current form and must report nothing done and leave the stored bytes
    // as they are; widening twice would shift the fields again.
    EXPECT_EQ(vdl::converti_registro_esteso("registro.bin"), vdl::EsitoRegistro::kNulla);
    EXPECT_EQ(registro(), upgraded);
  }
}

TEST_F(RegistroTest, UpgradedRecordIsNeverTakenForAnOldOne) {
  // An old substances field with bytes after its terminator: once widened,
  // those bytes would sit after the first NUL of bytes 180 to 479.
  std::string r = vecchio("A", "Bedrocan");
  // Bedrocan fills bytes 180 to 187 and a zero ends it, so these five bytes lie inside the field
  // but outside its text.
  r.replace(200, 5, "resto");
  dir.write("registro.bin", r + vecchio("B"));
  ASSERT_EQ(vdl::converti_registro_esteso("registro.bin"), vdl::EsitoRegistro::kFatto);
  vdl::RegistroForma f = vdl::registro_forma("registro.bin");
  EXPECT_FALSE(f.vecchio);
  EXPECT_EQ(f.count, 2);
  // 8 bytes of text and 292 zeros fill the 300 of the field: widening clears what lay behind the
  // terminator, so the first record still reads as current and the next conversion has nothing to
  // do.
  EXPECT_EQ(registro().substr(180, 300), std::string("Bedrocan") + std::string(292, '\0'));
  EXPECT_EQ(vdl::converti_registro_esteso("registro.bin"), vdl::EsitoRegistro::kNulla);
}

TEST_F(RegistroTest, UpgradeOfAnOldRegisterWithATailSaysWhereTheTailIs) {
  // 1660 bytes, that is two old records and 100 bytes that make up no record. The upgrade drops
  // those 100 from the register, so the copy is the one place where they survive, and the second
  // message tells the user so.
  const std::string before = vecchio("A") + vecchio("B") + std::string(100, 'q');
  dir.write("registro.bin", before);
  EXPECT_EQ(vdl::registro_aggiorna_formato("registro.bin"),
            (std::vector<std::string>{"Registro aggiornato",
                                      "Il registro conteneva un record incompleto: copia del file precedente in "
                                      "registro.bak"}));
  EXPECT_EQ(registro(), vdl::registro_allarga(vecchio("A")) + vdl::registro_allarga(vecchio("B")));
  EXPECT_EQ(copia(), before);
}

TEST_F(RegistroTest, SaveIntoOldRegisterWritesFourCurrentRecords) {
  const std::string old = repeat({vecchio("A"), vecchio("C"), vecchio("D")});
  dir.write("registro.bin", old);
  EXPECT_EQ(vdl::registro_salva("registro.bin", corrente("B")), vdl::EsitoRegistro::kFatto);
  const std::string now = registro();
  // Four records of 1020 bytes: the three old ones are widened in the same save that adds the new
  // one, so the two forms are not mixed in one file.
  ASSERT_EQ(now.size(), 4080u);
  EXPECT_EQ(copia(), old);
  EXPECT_EQ(now.substr(1020, 1020), corrente("B"));
  // C was the second old record, at 780, and is now the third, at 2040, after B took its place in
  // the order. Its first four fields keep their bytes; the added zeros come after them.
  EXPECT_EQ(now.substr(2040, 240), old.substr(780, 240));
  EXPECT_EQ(vdl::registro_forma("registro.bin").vecchio, false);
}

TEST_F(RegistroTest, SaveAfterAnIncompleteTailRewritesWholeRecordsAndKeepsTheCopy) {
  const std::string before = corrente("A") + corrente("C") + std::string(100, 'q');
  dir.write("registro.bin", before);
  // This outcome still means the record was saved; it differs from kFatto only in telling the user
  // about the dropped tail. Appending after the 100 stray bytes would have put the new record off
  // the 1020-byte grid.
  EXPECT_EQ(vdl::registro_salva("registro.bin", corrente("B")), vdl::EsitoRegistro::kCodaIncompleta);
  EXPECT_STREQ(vdl::registro_messaggio(vdl::EsitoRegistro::kCodaIncompleta),
               "Il registro conteneva un record incompleto: copia del file precedente in registro.bak");
  EXPECT_EQ(registro(), corrente("A") + corrente("B") + corrente("C"));
  EXPECT_EQ(copia(), before);
}

TEST_F(RegistroTest, SavesSortByBytesAndKeepOnePatientsOrder) {
  // Field 8 tells the two ROSSI entries apart.
  auto con = [](std::string r, const std::string& posologia) {
    // Clears the whole field first, because the sentence set by corrente is longer than the new
    // text and its end would otherwise remain.
    r.replace(720, 60, std::string(60, '\0'));
    r.replace(720, posologia.size(), posologia);
    return r;
  };
  // The posology texts are in reverse byte order, due before uno, so comparing more than the
  // patient would swap the two records. An equal patient must go after those already there.
  const std::string primo = con(corrente("ROSSI"), "uno"), secondo = con(corrente("ROSSI"), "due");
  for (const std::string& r : {corrente("rossi"), primo, corrente("Rossi"), secondo})
    ASSERT_EQ(vdl::registro_salva("registro.bin", r), vdl::EsitoRegistro::kFatto);
  // Upper-case letters have lower byte values than lower-case ones, hence ROSSI, Rossi, rossi; no
  // locale or case folding takes part.
  EXPECT_EQ(registro(), primo + secondo + corrente("Rossi") + corrente("rossi"));
  // These rewrites neither change the form nor drop a tail, so no copy is made. One made here
  // would overwrite the copy kept from an earlier upgrade.
  EXPECT_FALSE(dir.exists("registro.bak"));
}

TEST_F(RegistroTest, SaveSortingLastAppendsAndOneMidRegisterRewrites) {
  ASSERT_EQ(vdl::registro_salva("registro.bin", corrente("B")), vdl::EsitoRegistro::kFatto);
  ino_t first = inode_of(dir.path("registro.bin"));
  ASSERT_EQ(vdl::registro_salva("registro.bin", corrente("C")), vdl::EsitoRegistro::kFatto);
  EXPECT_EQ(inode_of(dir.path("registro.bin")), first);  // appended in place
  ASSERT_EQ(vdl::registro_salva("registro.bin", corrente("A")), vdl::EsitoRegistro::kFatto);
  EXPECT_NE(inode_of(dir.path("registro.bin")), first);  // replaced by a rewrite
  EXPECT_EQ(registro(), corrente("A") + corrente("B") + corrente("C"));
}

TEST_F(RegistroTest, SaveSortingLastIntoAnUnsortedRegisterSortsIt) {
  // Left unsorted by an append under another password, say.
  dir.write("registro.bin", corrente("B") + corrente("A"));
  // C sorts after both records, but looking at the last one alone is not enough: an append is
  // right only if the records already there are in order too.
  ASSERT_EQ(vdl::registro_salva("registro.bin", corrente("C")), vdl::EsitoRegistro::kFatto);
  EXPECT_EQ(registro(), corrente("A") + corrente("B") + corrente("C"));
}

TEST_F(RegistroTest, SortRewritesOnlyWhatIsOutOfOrderOrOld) {
  dir.write("registro.bin", corrente("B") + corrente("A"));
  EXPECT_EQ(vdl::ordina_struct_13("registro.bin"), vdl::EsitoRegistro::kFatto);
  EXPECT_EQ(registro(), corrente("A") + corrente("B"));
  ino_t in_order = inode_of(dir.path("registro.bin"));
  EXPECT_EQ(vdl::ordina_struct_13("registro.bin"), vdl::EsitoRegistro::kNulla);
  // An unchanged inode shows that the file was not even replaced by an identical one.
  EXPECT_EQ(inode_of(dir.path("registro.bin")), in_order);
  // Already in order but old: rewritten in the current form, with the copy.
  const std::string old = vecchio("A") + vecchio("B");
  dir.write("registro.bin", old);
  EXPECT_EQ(vdl::ordina_struct_13("registro.bin"), vdl::EsitoRegistro::kFatto);
  EXPECT_EQ(registro().size(), 2040u);
  EXPECT_EQ(copia(), old);
}

TEST_F(RegistroTest, DeleteActsOnlyOnTheRecordShown) {
  dir.write("registro.bin", corrente("A") + corrente("B") + corrente("C"));
  // The record at index 1 is no longer the one shown: nothing is deleted.
  EXPECT_EQ(vdl::registro_elimina("registro.bin", 1, corrente("C")), vdl::EsitoRegistro::kNulla);
  // Index 3 is one past the last of three records and counts as nothing to do, even though the
  // record passed is in the register.
  EXPECT_EQ(vdl::registro_elimina("registro.bin", 3, corrente("C")), vdl::EsitoRegistro::kNulla);
  EXPECT_EQ(registro(), corrente("A") + corrente("B") + corrente("C"));
  EXPECT_EQ(vdl::registro_elimina("registro.bin", 1, corrente("B")), vdl::EsitoRegistro::kFatto);
  EXPECT_EQ(registro(), corrente("A") + corrente("C"));
  EXPECT_FALSE(dir.exists("registro.tmp"));
}

TEST_F(RegistroTest, DeleteTheOnlyEntryLeavesZeroBytesAndOldDeleteUpgrades) {
  dir.write("registro.bin", corrente("A"));
  EXPECT_EQ(vdl::registro_elimina("registro.bin", 0, corrente("A")), vdl::EsitoRegistro::kFatto);
  // An empty register is a file of 0 bytes, not a missing file.
  EXPECT_TRUE(dir.exists("registro.bin"));
  EXPECT_EQ(registro(), "");

  const std::string old = vecchio("A") + vecchio("B") + vecchio("C");
  dir.write("registro.bin", old);
  // The record to match is given in its widened form, because that is how a reader of an old
  // register gets it.
  EXPECT_EQ(vdl::registro_elimina("registro.bin", 0, vdl::registro_allarga(vecchio("A"))), vdl::EsitoRegistro::kFatto);
  const std::string now = registro();
  ASSERT_EQ(now.size(), 2040u);
  EXPECT_EQ(vdl::field_get(now.substr(0, 1020), 0), "B");
  EXPECT_EQ(vdl::field_get(now.substr(1020, 1020), 540), "Nessuno - Unita posologiche 30");
  // The copy still contains A, the deleted record, since it is taken from the old file as it
  // stood.
  EXPECT_EQ(copia(), old);
}

TEST_F(RegistroTest, EmptyingLeavesAnEmptyFile) {
  dir.write("registro.bin", corrente("A") + corrente("B"));
  EXPECT_EQ(vdl::registro_svuota("registro.bin"), vdl::EsitoRegistro::kFatto);
  EXPECT_TRUE(dir.exists("registro.bin"));
  EXPECT_EQ(registro(), "");
}

TEST_F(RegistroTest, RegisterOfAnotherPasswordIsNeverRewritten) {
  vdl_crypto_set_password("altra-password");
  vdl_crypto_set_enabled(1);
  ASSERT_TRUE(layer_write(dir.path("registro.bin"), vecchio("B") + vecchio("C") + vecchio("D")));
  const std::string old_bytes = registro();
  ASSERT_TRUE(layer_write(dir.path("registro.bin"), corrente("B") + corrente("C")));
  const std::string current_bytes = registro();
  // The files were written under the first password and their stored bytes kept; from here on the
  // current password no longer decodes them.
  vdl_crypto_set_password("segreta123");

  // Whole current records: the new one is appended, nothing else touched.
  EXPECT_EQ(vdl::registro_salva("registro.bin", corrente("A")), vdl::EsitoRegistro::kAccodatoNonLeggibile);
  std::string after = registro();
  ASSERT_EQ(after.size(), 3060u);
  EXPECT_EQ(after.substr(0, 2040), current_bytes);
  // The appended record decodes alone under the current password, so one file can hold records of
  // two passwords. Sorting and deleting must then refuse it.
  EXPECT_EQ(storage_test::layer_read(dir.path("registro.bin"), 2040, 1020), corrente("A"));
  EXPECT_EQ(vdl::registro_elimina("registro.bin", 0, corrente("A")), vdl::EsitoRegistro::kNonLeggibile);
  EXPECT_EQ(vdl::ordina_struct_13("registro.bin"), vdl::EsitoRegistro::kNonLeggibile);
  EXPECT_EQ(registro(), after);

  // Old form: no append into it, no upgrade.
  dir.write("registro.bin", old_bytes);
  // Three old records are 2340 bytes, not a multiple of 1020, so an appended current record would
  // not begin on a record boundary.
  EXPECT_EQ(vdl::registro_salva("registro.bin", corrente("A")), vdl::EsitoRegistro::kNonLeggibile);
  EXPECT_EQ(vdl::converti_registro_esteso("registro.bin"), vdl::EsitoRegistro::kNonLeggibile);
  EXPECT_EQ(registro(), old_bytes);
  EXPECT_FALSE(dir.exists("registro.bak"));
  EXPECT_STREQ(
      vdl::registro_messaggio(vdl::EsitoRegistro::kNonLeggibile),
      "Registro prescrizioni non leggibile con la password attuale: nessuna voce esistente è stata modificata");
}

TEST_F(RegistroTest, EmptyFieldsAreNotTakenForUndecodableOnes) {
  // An empty field is zeros as stored, or the key itself when scrambled.
  std::string r = corrente("A");
  r.replace(660, 60, std::string(60, '\0'));
  for (bool protezione : {false, true}) {
    vdl_crypto_set_password(protezione ? "segreta123" : nullptr);
    vdl_crypto_set_enabled(protezione ? 1 : 0);
    // The register of the first round is stored unprotected and must not be read with protection
    // on.
    std::remove(dir.path("registro.bin").c_str());
    ASSERT_EQ(vdl::registro_salva("registro.bin", r), vdl::EsitoRegistro::kFatto);
    // The patient 0 sorts before A, which forces a rewrite and so a check that the stored record
    // decodes. If the empty field counted as undecodable, the outcome would be an append with 0 at
    // the end.
    EXPECT_EQ(vdl::registro_salva("registro.bin", corrente("0")), vdl::EsitoRegistro::kFatto) << protezione;
    EXPECT_EQ(storage_test::layer_read(dir.path("registro.bin"), 0, 2040), corrente("0") + r);
  }
}

// A save (append or rewrite) and an upgrade failing at every system call:
// the register holds all the old records or all the new ones, and once it is
// upgraded the copy holds the old bytes.
TEST_F(RegistroTest, FailureAtAnyStepLosesNothing) {
  struct Scenario {
    const char* name;
    std::string before;
    std::function<vdl::EsitoRegistro()> run;
    std::string after;  // plain
    std::string added;  // the record a save adds
  };
  const std::string a = corrente("A"), b = corrente("B"), c = corrente("C");
  const std::string old = vecchio("A") + vecchio("B");
  const Scenario scenarios[] = {
      {"append", a + b, [&] { return vdl::registro_salva("registro.bin", c); }, a + b + c, c},
      {"rewrite", b + c, [&] { return vdl::registro_salva("registro.bin", a); }, a + b + c, a},
      {"upgrade", old, [] { return vdl::converti_registro_esteso("registro.bin"); },
       vdl::registro_allarga(vecchio("A")) + vdl::registro_allarga(vecchio("B")), ""},
      {"save into old", old, [&] { return vdl::registro_salva("registro.bin", c); },
       vdl::registro_allarga(vecchio("A")) + vdl::registro_allarga(vecchio("B")) + c, c},
  };
  for (const Scenario& s : scenarios) {
    bool clean = false;
    // Fails the first operation, then the second, and so on, until a run ends before reaching
    // operation n. The limit of 39 only stops an endless loop: a scenario that needs more
    // operations fails the check on clean below.
    for (long n = 1; n < 40 && !clean; ++n) {
      // Without this, a copy from an earlier round could satisfy the check on copia even if this
      // run made none.
      std::remove(dir.path("registro.bak").c_str());
      dir.write("registro.bin", s.before);
      vdl::io::io_fail_nth(n, n % 2 ? ENOSPC : EIO);
      vdl::EsitoRegistro e = s.run();
      // The outcome of the injection is read before the reset, and the reset comes before any
      // check, so that a failure still armed cannot hit the reads of the test itself.
      bool fired = vdl::io::io_fault_fired();
      vdl::io::io_reset();
      std::string where = std::string(s.name) + ", failing operation " + std::to_string(n);
      const std::string now = registro();
      if (!fired) {
        clean = true;
        EXPECT_EQ(e, vdl::EsitoRegistro::kFatto) << where;
      }
      // A read that fails is taken as one the password cannot decode: the
      // save then appends (the new record last) or refuses.
      switch (e) {
        case vdl::EsitoRegistro::kFatto:
          EXPECT_TRUE(now == s.after) << where;
          break;
        case vdl::EsitoRegistro::kAccodatoNonLeggibile:
          // Appending is accepted only on a register in the current form. In the rewrite scenario
          // it gives B, C, A, unsorted but complete.
          EXPECT_TRUE(s.before != old && now == s.before + s.added) << where;
          break;
        case vdl::EsitoRegistro::kErroreScrittura:
        case vdl::EsitoRegistro::kNonLeggibile:
          EXPECT_TRUE(now == s.before) << where;
          break;
        default:
          ADD_FAILURE() << where << ": outcome " << static_cast<int>(e);
      }
      // Once the old register has changed, the copy must already be whole, which holds only if it
      // is written before the register is replaced.
      if (now != s.before && s.before == old) {
        EXPECT_TRUE(copia() == old) << where;
      }
      EXPECT_FALSE(dir.exists("registro.tmp")) << where;
    }
    EXPECT_TRUE(clean) << s.name;
  }
}

// The other rewrites (a deletion, a sort, emptying) and the register of 17
// old records, whose 13 260 bytes are also 13 current records by size alone,
// under a failure at every system call: the register holds all the records
// as they were or the intended result, never a misread of them.
TEST_F(RegistroTest, EveryRewriteUnderAFailureKeepsOrReplacesTheWholeRegister) {
  struct Scenario {
    const char* name;
    std::string before;
    std::function<vdl::EsitoRegistro()> run;
    std::string after;  // plain
  };
  const std::string a = corrente("A"), b = corrente("B"), c = corrente("C");
  std::string diciassette, diciassette_allargati;
  for (int i = 0; i < 17; ++i) {
    // Numbering from 10 keeps two digits, so byte order matches number order, P10 to P26; with P2
    // and P10 the sort would reorder them and the expected result would differ.
    const std::string r = vecchio("P" + std::to_string(10 + i));
    diciassette += r;
    diciassette_allargati += vdl::registro_allarga(r);
  }
  // The first of the 17 as the deletion must receive it: widened, not in its stored form of 780
  // bytes.
  const std::string p10 = vdl::registro_allarga(vecchio("P10"));
  const std::string old = vecchio("A") + vecchio("B") + vecchio("C");
  const Scenario scenarios[] = {
      {"delete", a + b + c, [&] { return vdl::registro_elimina("registro.bin", 1, b); }, a + c},
      {"delete from old", old,
       [&] { return vdl::registro_elimina("registro.bin", 0, vdl::registro_allarga(vecchio("A"))); },
       vdl::registro_allarga(vecchio("B")) + vdl::registro_allarga(vecchio("C"))},
      {"sort", c + a + b, [] { return vdl::ordina_struct_13("registro.bin"); }, a + b + c},
      {"empty", a + b, [] { return vdl::registro_svuota("registro.bin"); }, ""},
      {"save into 17 old", diciassette, [&] { return vdl::registro_salva("registro.bin", corrente("Z")); },
       diciassette_allargati + corrente("Z")},
      {"upgrade 17 old", diciassette, [] { return vdl::converti_registro_esteso("registro.bin"); },
       diciassette_allargati},
      {"delete from 17 old", diciassette, [&] { return vdl::registro_elimina("registro.bin", 0, p10); },
       diciassette_allargati.substr(1020)},
      {"sort 17 old", diciassette, [] { return vdl::ordina_struct_13("registro.bin"); }, diciassette_allargati},
  };
  for (const Scenario& s : scenarios) {
    bool clean = false;
    for (long n = 1; n < 40 && !clean; ++n) {
      std::remove(dir.path("registro.bak").c_str());
      dir.write("registro.bin", s.before);
      vdl::io::io_fail_nth(n, n % 2 ? ENOSPC : EIO);
      const vdl::EsitoRegistro e = s.run();
      clean = !vdl::io::io_fault_fired();
      vdl::io::io_reset();
      const std::string where = std::string(s.name) + ", failing operation " + std::to_string(n);
      const std::string now = registro();
      if (clean) {
        EXPECT_EQ(e, vdl::EsitoRegistro::kFatto) << where;
      }
      if (e == vdl::EsitoRegistro::kFatto) {
        EXPECT_TRUE(now == s.after) << where;
      } else {
        // No append is accepted here, unlike in the test above: for these operations a failed read
        // must lead to a refusal, with the register as it was.
        EXPECT_TRUE(e == vdl::EsitoRegistro::kErroreScrittura || e == vdl::EsitoRegistro::kNonLeggibile)
            << where << ": outcome " << static_cast<int>(e);
        EXPECT_TRUE(now == s.before) << where;
      }
      // A rewrite that changed the form kept the old bytes first.
      const bool vecchio_prima = s.before == old || s.before == diciassette;
      if (now != s.before && vecchio_prima) {
        EXPECT_TRUE(copia() == s.before) << where;
      }
      EXPECT_FALSE(dir.exists("registro.tmp")) << where;
    }
    EXPECT_TRUE(clean) << s.name;
  }
}

TEST_F(RegistroTest, PosologySentenceByForm) {
  using O = std::optional<std::string>;
  struct Case {
    O p, f, forma;
    const char* sentence;
    bool nessuno;
  } cases[] = {
      {"2", "3", "Cartine", "2 cartine 3 volte al giorno", true},
      {"1", "1", "Estratto oleoso", "1 goccia 1 volta al giorno", false},
      {"1", "2", "Capsule apribili", "1 capsula apribile 2 volte al giorno", true},
      {"3", "2", "Capsule apribili", "3 Capsule apribili 2 volte al giorno", true},
      {std::nullopt, "2", "Capsule decarbossilate", " capsula 2 volte al giorno", true},
      {"2", "", "Estratto oleoso", "2 gocce  volta al giorno", false},
      {"2", "2", "Crema", "2  2 volte al giorno", false},
      {"2", "2", std::nullopt, "2  2 volte al giorno", false},
  };
  for (const Case& c : cases) {
    // Starts as the opposite of the expected value, so the check fails if the function leaves the
    // flag untouched.
    bool nessuno = !c.nessuno;
    // A missing part leaves its space behind: no quantity gives a leading blank, and an empty
    // frequency or a form without a unit word gives two in a row. The comparison is exact, blanks
    // included.
    EXPECT_EQ(vdl::registro_posologia(c.p, c.f, c.forma, &nessuno), c.sentence);
    EXPECT_EQ(nessuno, c.nessuno) << c.sentence;
  }
}

TEST_F(RegistroTest, ConfirmedRecordTakesItsThirteenSources) {
  Nome_paziente = "Mario Rossi";
  Codice_paziente = "7";
  Residenza_asp = "ASP Palermo";
  Indirizzo_paziente = "Via Roma 1";
  Global_tipo = "Bedrocan + Bediol";
  Global_ecp = "Olio di oliva";
  ricetta.forma = "Estratto oleoso";
  ricetta.quantita_eccipiente = "10";
  Global_ff = "Estratto oleoso";
  ricetta.metodo = "Romano-Hazekamp";
  Posologia_conferma = "1 goccia 1 volta al giorno";
  ricetta.via = "orale";
  Inizio_conferma = "15/03/2026";
  Durata_conferma = "Uno";
  DATA_PRIMA_PRESCRIZIONE = "01/02/2026";
  // The first argument becomes the field at 480. The second, the number of units, does not show in
  // this record, because an oily extract states its excipient in ml, from quantita_eccipiente.
  vdl::Record r = vdl::registro_record_conferma("1.50", "30");
  ASSERT_EQ(r.size(), 1020u);
  const char* expected[13] = {"Mario Rossi Cod. 7",
                              "ASP Palermo",
                              "Via Roma 1",
                              "Bedrocan + Bediol",
                              "1.50",
                              "Olio di oliva ml 10",
                              "Estratto oleoso",
                              "Romano-Hazekamp",
                              "1 goccia 1 volta al giorno",
                              "orale",
                              "15/03/2026",
                              "Uno",
                              "01/02/2026"};
  // Goes through the offset and width tables of the register, so substances are read 300 bytes
  // wide and the other fields at their own width.
  for (size_t i = 0; i < 13; ++i)
    EXPECT_EQ(vdl::field_get(r, vdl::kRegistroOffset[i], vdl::kRegistroLarghezza[i]), expected[i]) << i;

  // Other forms: the number of units; unset sources are empty.
  ricetta.forma = "Cartine";
  Global_ecp = "Nessuno";
  ricetta.via.reset();
  r = vdl::registro_record_conferma("6", "20");
  EXPECT_EQ(vdl::field_get(r, 540), "Nessuno - Unita posologiche 20");
  EXPECT_EQ(vdl::field_get(r, 780), "");
  // A patient text too long is cut at 59 bytes, never inside a character.
  Nome_paziente = std::string(58, 'a') + "è";
  r = vdl::registro_record_conferma("6", "20");
  EXPECT_EQ(vdl::field_get(r, 0), std::string(58, 'a'));
}

}  // namespace
