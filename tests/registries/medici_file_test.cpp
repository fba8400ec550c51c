#include "registries/medici_file.h"

#include <gtest/gtest.h>

#include <array>
#include <functional>
#include <string>
#include <vector>

#include "storage/crypto_file.h"
#include "storage/io_seam.h"
#include "support/records.h"
#include "support/temp_dir.h"

using vdl::Esito;
using vdl_test::doctor_fields;
using vdl_test::record_of;
using vdl_test::TempWorkdir;

namespace {

using Campi = std::array<std::string, 12>;

// Steps through whole records only, so an incomplete tail adds no name. c_str() ends each name at
// its first NUL, which drops the padding of the 60-byte field.
std::vector<std::string> first_names(const std::string& bytes) {
  std::vector<std::string> out;
  for (size_t off = 0; off + 720 <= bytes.size(); off += 720) out.push_back(bytes.substr(off, 60).c_str());
  return out;
}

// "X" in an edit buffer means the field was not touched and the stored text stays. A test
// overwrites just the entries it wants to edit; an empty string counts as an edit.
Campi untouched() {
  Campi b;
  b.fill("X");
  return b;
}

// Protection, the I/O seam and the cached default are process-wide, so they are reset before each
// test, or one test's password, fault or doctor would reach the next. TearDown resets the seam
// again, so that a fault armed by a test that stopped early does not outlive it.
class MediciFileTest : public ::testing::Test {
 protected:
  void SetUp() override {
    vdl::crypto_reset();
    vdl::io::io_reset();
    vdl::medici_reset_state();
  }
  void TearDown() override { vdl::io::io_reset(); }
  TempWorkdir env;
};

TEST_F(MediciFileTest, SortOrdersByFirstNameAloneAndKeepsEqualNamesInTheirOrder) {
  struct Case {
    const char* what;
    std::vector<Campi> stored;
    std::vector<std::string> expected;
  };
  // The non-ASCII row needs bytes compared as unsigned: 0xC3 is then above 'Z' and 'z', while as a
  // signed char it would be negative and sort first.
  const Case cases[] = {
      {"first name decides, not surname",
       {doctor_fields("Bruno", "Alfa"), doctor_fields("Anna", "Zeta")},
       {"Anna", "Bruno"}},
      {"case-folded equal names keep their order whatever the surname",
       {doctor_fields("anna", "Zeta"), doctor_fields("Carlo", "Bianchi"), doctor_fields("ANNA", "Alfa"),
        doctor_fields("Anna", "Mori")},
       {"anna", "ANNA", "Anna", "Carlo"}},
      {"a non-ASCII first byte after every ASCII letter",
       {doctor_fields("\xC3\xA1vila", "Rossi"), doctor_fields("Zeta", "Verdi")},
       {"Zeta", "\xC3\xA1vila"}},
      {"a name before a longer one that begins with it",
       {doctor_fields("Annalisa", "B"), doctor_fields("Anna", "A")},
       {"Anna", "Annalisa"}},
  };
  for (const Case& c : cases) {
    std::string bytes;
    for (const Campi& d : c.stored) bytes += record_of(d);
    env.write("anagrafica.bin", bytes);
    EXPECT_TRUE(ordina_struct_medici());
    EXPECT_EQ(first_names(env.read("anagrafica.bin")), c.expected) << c.what;
  }
  // Surnames travel with their first names.
  env.write("anagrafica.bin", record_of(doctor_fields("anna", "Zeta")) + record_of(doctor_fields("ANNA", "Alfa")) +
                                  record_of(doctor_fields("Abe", "Mori")));
  // Abe moves to the front, and anna Zeta stays ahead of ANNA Alfa because the folded names are
  // equal. The whole files are compared, so a sort that moved names without their other fields
  // would fail here.
  ordina_struct_medici();
  EXPECT_EQ(env.read("anagrafica.bin"), record_of(doctor_fields("Abe", "Mori")) +
                                            record_of(doctor_fields("anna", "Zeta")) +
                                            record_of(doctor_fields("ANNA", "Alfa")));
}

TEST_F(MediciFileTest, TrailingBytesAreNoRecordAndAOneRecordFileIsNotRewritten) {
  // 820 bytes: one record and a tail of 100. Comparing the file with its tail after the sort shows
  // that it was left byte for byte as it was.
  const std::string one = record_of(doctor_fields("Zeta", "Z")) + std::string(100, 'q');
  env.write("anagrafica.bin", one);
  ordina_struct_medici();
  EXPECT_EQ(env.read("anagrafica.bin"), one);
  vdl::Record r;
  EXPECT_TRUE(medico_leggi_da_indice(0, &r));
  // Index 1 would start at byte 720, where only 100 bytes remain. The refused calls must also
  // leave r alone, which the comparison at the end of the test checks.
  EXPECT_FALSE(medico_leggi_da_indice(1, &r));
  EXPECT_FALSE(medico_leggi_da_indice(-1, &r));
  EXPECT_FALSE(medico_leggi_da_indice(0, nullptr));
  EXPECT_EQ(r, record_of(doctor_fields("Zeta", "Z")));
}

TEST_F(MediciFileTest, InsertNeedsEveryFieldAndSortsFromTheSecondDoctorOn) {
  Campi missing = doctor_fields("Anna", "Zeta");
  missing[7] = "";
  // The refusal comes before the file is touched, so anagrafica.bin is not even created.
  EXPECT_EQ(vdl::medico_inserisci(missing), Esito::kCampiVuoti);
  EXPECT_FALSE(env.exists("anagrafica.bin"));
  EXPECT_EQ(vdl::medico_inserisci(doctor_fields("Bruno", "Alfa")), Esito::kFatto);
  std::vector<vdl::Record> written;
  // written receives the list as stored after the sort: Anna goes in second but is found at
  // position 0.
  EXPECT_EQ(vdl::medico_inserisci(doctor_fields("Anna", "Zeta"), &written), Esito::kFatto);
  EXPECT_EQ(env.read("anagrafica.bin"),
            record_of(doctor_fields("Anna", "Zeta")) + record_of(doctor_fields("Bruno", "Alfa")));
  ASSERT_EQ(written.size(), 2u);
  EXPECT_EQ(written[0], record_of(doctor_fields("Anna", "Zeta")));
}

TEST_F(MediciFileTest, ListShowsEveryNamedDoctorAccentedOrNotWithTheirRecordIndex) {
  std::vector<vdl::Record> records = {
      record_of(doctor_fields("Anna", "Zeta")), record_of(doctor_fields("Nicol\xC3\xB2", "Bassi")),
      record_of(doctor_fields("", "Nessuno")), record_of(doctor_fields("Sara", "Conti"))};
  std::vector<vdl::RegistryRow> rows = vdl::medici_righe(records);
  ASSERT_EQ(rows.size(), 3u);
  EXPECT_EQ(rows[0].index, 0);
  EXPECT_EQ(rows[0].text, "Anna Zeta");
  EXPECT_EQ(rows[1].index, 1);
  EXPECT_EQ(rows[1].text, "Nicol\xC3\xB2 Bassi");
  EXPECT_EQ(rows[2].index, 3);
  EXPECT_EQ(rows[2].text, "Sara Conti");
}

TEST_F(MediciFileTest, IsDefaultComparesTheTwelveTextsOfAWholeRecord) {
  const Campi anna = doctor_fields("Anna", "Zeta");
  const vdl::Record record = record_of(anna);
  EXPECT_FALSE(medico_is_default(record)) << "no default.bin";
  env.write("default.bin", record_of(anna));
  EXPECT_TRUE(medico_is_default(record));
  // Lengthens one field at a time, so a comparison that skipped one of the twelve would be caught
  // and named.
  for (size_t f = 0; f < 12; ++f) {
    Campi other = anna;
    other[f] += "1";
    EXPECT_FALSE(medico_is_default(record_of(other))) << "field " << f;
  }
  // The sort folds case but this comparison does not: ANNA and anna are equal for the order, yet
  // ANNA is not the default Anna.
  Campi upper = anna;
  upper[0] = "ANNA";
  EXPECT_FALSE(medico_is_default(record_of(upper))) << "case-sensitive";
  // Bytes after a terminator are no part of the text.
  std::string noisy = record_of(anna);
  // Byte 700 lies in the last field, which starts at 660. Its text "Neurologia" ends at 670, so
  // the stray byte comes after the terminator.
  noisy[700] = 'z';
  env.write("default.bin", noisy);
  EXPECT_TRUE(medico_is_default(record));
  env.write("default.bin", record_of(anna).substr(0, 719));
  EXPECT_FALSE(medico_is_default(record)) << "a short default.bin";
}

TEST_F(MediciFileTest, OpenDefKeepsTheCacheWithoutAFileAndReadsShortFilesAsEmptyFields) {
  open_def();
  // The cache entries are optionals, so "not loaded yet" can be told apart from a field that is
  // loaded and empty.
  EXPECT_FALSE(Nome_start.has_value());
  vdl::cache_medico_da_record(record_of(doctor_fields("Anna", "Zeta")));
  // With no default.bin this second call must neither clear nor refill the cache, so Anna stays.
  open_def();
  ASSERT_TRUE(Nome_start.has_value());
  EXPECT_EQ(*Nome_start, "Anna");
  EXPECT_EQ(*Special_start, "Neurologia");

  // 130 bytes: two whole fields, the third cut.
  env.write("default.bin", record_of(doctor_fields("Bruno", "Alfa")).substr(0, 130));
  // The first two fields take 120 bytes, so only 10 bytes of the third are there. A field counts
  // only when its 60 bytes are complete; the cut one and those after it become empty instead of
  // keeping Anna's values.
  open_def();
  EXPECT_EQ(*Nome_start, "Bruno");
  EXPECT_EQ(*Cognome_start, "Alfa");
  EXPECT_EQ(*Indi_start, "");
  EXPECT_EQ(*Special_start, "");

  env.write("default.bin", record_of(doctor_fields("Carla", "Neri")));
  open_def();
  const std::vector<std::string> expected = {"Carla",     "Neri",        "Via Neri", "Citta Neri",
                                             "PA",        "90100",       "091Neri",  "ENPNeri",
                                             "Neri@m.it", "Centro Neri", "ASP Neri", "Neurologia"};
  // Pointers in the field order of the record, matching expected entry by entry, so two fields
  // loaded into each other's variable show up with their index.
  const std::optional<std::string>* cache[] = {&Nome_start,  &Cognome_start, &Indi_start,    &City_start,
                                               &Prov_start,  &Codr_start,    &Tel_start,     &Enpam_start,
                                               &Email_start, &Centro_start,  &Azienda_start, &Special_start};
  for (size_t i = 0; i < 12; ++i) EXPECT_EQ(cache[i]->value_or("<unset>"), expected[i]) << i;
}

TEST_F(MediciFileTest, LabelOfTheDefaultNeedsItsFirstTwoFields) {
  EXPECT_EQ(vdl::medico_etichetta_predefinito(), ".... Medico");
  // At 100 bytes the surname field is cut and the fallback label is used; at 120 both fields are
  // whole and the ten missing ones do not matter.
  env.write("default.bin", record_of(doctor_fields("Anna", "Zeta")).substr(0, 100));
  EXPECT_EQ(vdl::medico_etichetta_predefinito(), ".... Medico");
  env.write("default.bin", record_of(doctor_fields("Anna", "Zeta")).substr(0, 120));
  EXPECT_EQ(vdl::medico_etichetta_predefinito(), "Anna Zeta");
  env.write("default.bin", record_of(doctor_fields("Anna", "Zeta")));
  EXPECT_EQ(vdl::medico_etichetta_predefinito(), "Anna Zeta");
}

TEST_F(MediciFileTest, EditingTheDefaultsTelephoneFollowsIntoDefaultBinAndTheCache) {
  env.write("anagrafica.bin", record_of(doctor_fields("Anna", "Zeta")) + record_of(doctor_fields("Bruno", "Alfa")));
  env.write("default.bin", record_of(doctor_fields("Bruno", "Alfa")));
  Campi buffers = untouched();
  buffers[6] = "333 1234567";
  // Whether the doctor is the default has to be judged on the record before the edit: once the
  // telephone is changed it no longer equals default.bin. The new record then goes to both files
  // and into the cache, which was still unset when the call began.
  EXPECT_EQ(vdl::medico_salva_modifiche(1, record_of(doctor_fields("Bruno", "Alfa")), buffers), Esito::kFatto);
  Campi edited = doctor_fields("Bruno", "Alfa");
  edited[6] = "333 1234567";
  EXPECT_EQ(env.read("anagrafica.bin"), record_of(doctor_fields("Anna", "Zeta")) + record_of(edited));
  EXPECT_EQ(env.read("default.bin"), record_of(edited));
  EXPECT_EQ(Tel_start.value_or(""), "333 1234567");
  EXPECT_EQ(Nome_start.value_or(""), "Bruno");
}

TEST_F(MediciFileTest, EditingADoctorThatDiffersFromTheDefaultLeavesDefaultBinAlone) {
  Campi near = doctor_fields("Bruno", "Alfa");
  // Name, surname and telephone still agree with the default, so a match on those alone would
  // wrongly overwrite default.bin with the new number.
  near[11] = "Oncologia";  // one field differs
  env.write("anagrafica.bin", record_of(doctor_fields("Bruno", "Alfa")));
  const std::string def = record_of(near);
  env.write("default.bin", def);
  Campi buffers = untouched();
  buffers[6] = "000";
  EXPECT_EQ(vdl::medico_salva_modifiche(0, record_of(doctor_fields("Bruno", "Alfa")), buffers), Esito::kFatto);
  EXPECT_EQ(env.read("default.bin"), def);
  // open_def ran: the cache is the unchanged default.
  EXPECT_EQ(Special_start.value_or(""), "Oncologia");
  EXPECT_EQ(Tel_start.value_or(""), "091Alfa");
}

TEST_F(MediciFileTest, EditsStoreOnlyTouchedFieldsAndRefuseAnEmptyFirstNameOrAStaleRecord) {
  const std::string before = record_of(doctor_fields("Anna", "Zeta")) + record_of(doctor_fields("Bruno", "Alfa"));
  env.write("anagrafica.bin", before);
  Campi buffers = untouched();
  buffers[0] = "";
  EXPECT_EQ(vdl::medico_salva_modifiche(0, record_of(doctor_fields("Anna", "Zeta")), buffers), Esito::kNomeVuoto);
  EXPECT_EQ(vdl::messaggio_esito(Esito::kNomeVuoto), std::string("Il nome non può essere vuoto"));
  EXPECT_EQ(env.read("anagrafica.bin"), before);

  buffers = untouched();
  buffers[3] = "";  // an empty city is an edit like any other
  // Index 1 exists but holds Bruno, while the caller passes Anna's record, so the list has
  // changed. Indices 2 and -1 name no record at all and give the other result.
  EXPECT_EQ(vdl::medico_salva_modifiche(1, record_of(doctor_fields("Anna", "Zeta")), buffers), Esito::kElencoCambiato);
  EXPECT_EQ(vdl::medico_salva_modifiche(2, record_of(doctor_fields("Anna", "Zeta")), buffers), Esito::kNessunRecord);
  EXPECT_EQ(vdl::medico_salva_modifiche(-1, record_of(doctor_fields("Anna", "Zeta")), buffers), Esito::kNessunRecord);
  EXPECT_EQ(env.read("anagrafica.bin"), before);

  // The first name changed: written in place, not sorted again.
  buffers[0] = "Zoe";
  // Zoe keeps index 0 in front of Bruno, and the empty city is stored as such. Only an insert
  // sorts this file again, so after an edit the order may differ from the sorted one.
  EXPECT_EQ(vdl::medico_salva_modifiche(0, record_of(doctor_fields("Anna", "Zeta")), buffers), Esito::kFatto);
  Campi edited = doctor_fields("Anna", "Zeta");
  edited[0] = "Zoe";
  edited[3] = "";
  EXPECT_EQ(env.read("anagrafica.bin"), record_of(edited) + record_of(doctor_fields("Bruno", "Alfa")));
  // An edit with no default present must not create one.
  EXPECT_FALSE(env.exists("default.bin"));
}

TEST_F(MediciFileTest, DeletingTheLastDoctorRemovesDefaultBinButKeepsTheCache) {
  env.write("anagrafica.bin", record_of(doctor_fields("Anna", "Zeta")) + record_of(doctor_fields("Bruno", "Alfa")));
  env.write("default.bin", record_of(doctor_fields("Anna", "Zeta")));
  open_def();
  // Starts as true so that the false expected after the successful delete proves the call wrote
  // it.
  bool vuoto = true;
  EXPECT_EQ(vdl::medico_elimina(0, record_of(doctor_fields("Bruno", "Alfa")), &vuoto), Esito::kElencoCambiato);
  EXPECT_EQ(vdl::medico_elimina(0, record_of(doctor_fields("Anna", "Zeta")), &vuoto), Esito::kFatto);
  EXPECT_FALSE(vuoto);
  // The default doctor deleted while others remain stays in default.bin.
  EXPECT_EQ(env.read("default.bin"), record_of(doctor_fields("Anna", "Zeta")));
  EXPECT_EQ(env.read("anagrafica.bin"), record_of(doctor_fields("Bruno", "Alfa")));
  // Bruno is not the default, yet default.bin goes too: what counts is that the registry became
  // empty, not who was deleted. anagrafica.bin itself remains with zero bytes.
  EXPECT_EQ(vdl::medico_elimina(0, record_of(doctor_fields("Bruno", "Alfa")), &vuoto), Esito::kFatto);
  EXPECT_TRUE(vuoto);
  EXPECT_TRUE(env.exists("anagrafica.bin"));
  EXPECT_EQ(env.read("anagrafica.bin"), "");
  EXPECT_FALSE(env.exists("default.bin"));
  // The cache still names Anna while the label falls back, because the label is read from
  // default.bin and not from the cache.
  EXPECT_EQ(Nome_start.value_or(""), "Anna");
  EXPECT_EQ(vdl::medico_etichetta_predefinito(), ".... Medico");
}

TEST_F(MediciFileTest, MakingADoctorTheDefaultWritesItAndGivesTheLabel) {
  env.write("anagrafica.bin", record_of(doctor_fields("Anna", "Zeta")) + record_of(doctor_fields("Bruno", "Alfa")));
  std::string label;
  EXPECT_EQ(vdl::medico_rendi_predefinito(1, record_of(doctor_fields("Bruno", "Alfa")), &label), Esito::kFatto);
  EXPECT_EQ(label, "Bruno Alfa");
  EXPECT_EQ(env.read("default.bin"), record_of(doctor_fields("Bruno", "Alfa")));
  EXPECT_EQ(Cognome_start.value_or(""), "Alfa");
  // Index 0 is Anna, not the Bruno passed in, so the call is refused and the default chosen before
  // stays in the file.
  EXPECT_EQ(vdl::medico_rendi_predefinito(0, record_of(doctor_fields("Bruno", "Alfa")), &label),
            Esito::kElencoCambiato);
  EXPECT_EQ(env.read("default.bin"), record_of(doctor_fields("Bruno", "Alfa")));
}

TEST_F(MediciFileTest, TheDropDownOffersEveryRecordAndPreselectsTheFirstEqualToTheDefault) {
  env.write("anagrafica.bin",
            record_of(doctor_fields("Anna", "Zeta")) + record_of(doctor_fields("Nicol\xC3\xB2", "Bassi")) +
                record_of(doctor_fields("Bruno", "Alfa")) + record_of(doctor_fields("Bruno", "Alfa")));
  // The printable filter of the list does not apply here: Nicolò is offered too, so item i is
  // record i. Without default.bin the preselection is -1.
  vdl::VociMedici none = vdl::medici_voci();
  EXPECT_EQ(none.voci, (std::vector<std::string>{"Anna Zeta", "Nicol\xC3\xB2 Bassi", "Bruno Alfa", "Bruno Alfa"}));
  EXPECT_EQ(none.predefinito, -1);
  env.write("default.bin", record_of(doctor_fields("Bruno", "Alfa")));
  // Records 2 and 3 are identical and both equal the default; the lower index wins.
  EXPECT_EQ(vdl::medici_voci().predefinito, 2);
  env.write("default.bin", record_of(doctor_fields("Nicol\xC3\xB2", "Bassi")));
  EXPECT_EQ(vdl::medici_voci().predefinito, 1);
}

TEST_F(MediciFileTest, AChoiceTakesTheRecordOnlyWhileItIsStillTheItemShown) {
  env.write("anagrafica.bin", record_of(doctor_fields("Bruno", "Alfa")) + record_of(doctor_fields("Carla", "Neri")));
  vdl::VociMedici voci = vdl::medici_voci();
  // Another doctor arrives before both: the indices of the drop-down are old.
  ASSERT_EQ(vdl::medico_inserisci(doctor_fields("Anna", "Zeta")), Esito::kFatto);
  // After the insert the order is Anna, Bruno, Carla. Item 1 was shown as "Carla Neri" but index 1
  // is now Bruno, so the text check stops the wrong doctor from becoming the default, in the file
  // and in the cache.
  EXPECT_EQ(vdl::medico_scegli_predefinito(1, voci.voci[1]), Esito::kElencoCambiato);
  EXPECT_FALSE(env.exists("default.bin"));
  EXPECT_FALSE(Nome_start.has_value());

  voci = vdl::medici_voci();
  vdl::Record chosen;
  // Read again, the drop-down has Carla at 2 and the same choice goes through. chosen receives her
  // record, from which the window texts are built next.
  EXPECT_EQ(vdl::medico_scegli_predefinito(2, voci.voci[2], &chosen), Esito::kFatto);
  EXPECT_EQ(env.read("default.bin"), record_of(doctor_fields("Carla", "Neri")));
  EXPECT_EQ(Nome_start.value_or(""), "Carla");
  EXPECT_EQ(Azienda_start.value_or(""), "ASP Neri");

  vdl::TestiFinestra testi = vdl::medico_testi_prescrizione(chosen);
  const vdl::TestiFinestra expected = {
      {"Entry_centro", "Centro Neri"},  {"entry_Azienda_San", "ASP Neri"},
      {"entry_Med_Pres", "Carla Neri"}, {"entry_tel", "091Neri"},
      {"entry_mail", "Neri@m.it"},      {"pp_nome", "Carla"},
      {"pp_cognome", "Neri"},           {"pp_tel", "091Neri"},
      {"pp_mail", "Neri@m.it"},         {"pp_specialista", "Neurologia"},
  };
  ASSERT_EQ(testi.size(), expected.size());
  for (size_t i = 0; i < expected.size(); ++i) {
    // The widget names are C strings; EXPECT_EQ would compare their addresses, EXPECT_STREQ
    // compares the characters.
    EXPECT_STREQ(testi[i].first, expected[i].first);
    EXPECT_EQ(testi[i].second, expected[i].second) << expected[i].first;
  }
  EXPECT_EQ(vdl::medico_scegli_predefinito(7, "Carla Neri"), Esito::kNessunRecord);
}

TEST_F(MediciFileTest, TextsForWidgetsAreValidUtf8AndCutAtACharacterBoundary) {
  Campi c = doctor_fields("Bad\xFF", "Alfa");
  vdl::TestiFinestra testi = vdl::medico_testi_prescrizione(record_of(c));
  // Entry 5 is pp_nome. The byte 0xFF cannot occur in UTF-8 and is replaced by the three bytes of
  // U+FFFD.
  EXPECT_EQ(testi[5].second, "Bad\xEF\xBF\xBD");
  // 59 bytes of 'è' (two bytes each) are cut to 58 when stored; "%s %s" of
  // two such names is 117 bytes, so 127 does not cut; the labels do cut where
  // they would split a character.
  std::string e29(58, '\0');
  for (size_t i = 0; i < 29; ++i) e29.replace(2 * i, 2, "\xC3\xA8");
  vdl::Record r = record_of(doctor_fields(e29, e29));
  EXPECT_EQ(vdl::medico_nome_cognome(r, 127).size(), 117u);
  EXPECT_EQ(vdl::medico_nome_cognome(r, 60).size(), 59u);  // "e29 " then one byte would split: cut to 59
  // After the 59 bytes of name and space, two are left, room for one whole è.
  EXPECT_EQ(vdl::medico_nome_cognome(r, 61).size(), 61u);
}

TEST_F(MediciFileTest, AFailingWriteReportsAnErrorAndLeavesEveryFileAsItWas) {
  const std::string anagrafica = record_of(doctor_fields("Anna", "Zeta")) + record_of(doctor_fields("Bruno", "Alfa"));
  const std::string def = record_of(doctor_fields("Anna", "Zeta"));
  struct Op {
    const char* what;
    std::function<Esito()> run;
  };
  Campi buffers = untouched();
  buffers[6] = "999";
  const Op ops[] = {
      {"insert", [] { return vdl::medico_inserisci(doctor_fields("Carla", "Neri")); }},
      {"edit of the default",
       [&] { return vdl::medico_salva_modifiche(0, record_of(doctor_fields("Anna", "Zeta")), buffers); }},
      {"delete", [] { return vdl::medico_elimina(1, record_of(doctor_fields("Bruno", "Alfa"))); }},
      {"make default", [] { return vdl::medico_rendi_predefinito(1, record_of(doctor_fields("Bruno", "Alfa"))); }},
      {"choice", [] { return vdl::medico_scegli_predefinito(1, "Bruno Alfa"); }},
  };
  // First a single failing operation, then one from which every later operation fails too, so that
  // undoing a half-made change is tried both with a working disk and with one that stays full.
  for (bool sticky : {false, true}) {
    for (const Op& op : ops) {
      int failures = 0;
      // Moves the fault one operation further each round until the run ends without reaching it;
      // 40 is only an upper bound. Both files are written anew each time, since an earlier round
      // may have changed them.
      for (long n = 1; n < 40; ++n) {
        env.write("anagrafica.bin", anagrafica);
        env.write("default.bin", def);
        vdl::io::io_fail_nth(n, 28 /* ENOSPC */, sticky);
        Esito esito = op.run();
        // The flag is read before io_reset, and the seam is back to normal before the files are
        // examined or written for the next round.
        bool fired = vdl::io::io_fault_fired();
        vdl::io::io_reset();
        if (!fired) break;
        std::string now = env.read("anagrafica.bin");
        EXPECT_TRUE(now.size() % 720 == 0) << op.what << " at " << n;
        // A fault does not have to end in kErroreFile. For other results only the whole-record
        // size is checked, because the operation may have changed the files as asked.
        if (esito != Esito::kErroreFile) continue;
        ++failures;
        EXPECT_EQ(env.read("default.bin"), def) << op.what << " at " << n;
        // The edit of the default changes two files; when the disk refuses
        // every write from then on, the doctor cannot be put back.
        if (!sticky || std::string(op.what) != "edit of the default") {
          EXPECT_EQ(now, anagrafica) << op.what << " at " << n << (sticky ? " (sticky)" : "");
        }
      }
      // Without at least one reported error the checks above would have been skipped and the test
      // would pass without showing anything.
      EXPECT_GT(failures, 0) << op.what;
    }
  }
}

}  // namespace
