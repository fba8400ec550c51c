#include "registries/pazienti_file.h"

#include "composer/composizione.h"

#include <gtest/gtest.h>

#include <array>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include "composer/prescription_state.h"
#include "storage/crypto_file.h"
#include "storage/io_seam.h"
#include "storage/record_file.h"
#include "support/records.h"
#include "support/temp_dir.h"

using vdl::Esito;
using vdl_test::record_of;
using vdl_test::TempWorkdir;

namespace {

using Campi = std::array<std::string, 10>;

// Only name and code vary. Distinct codes let a test tell records with the same name apart; the
// code is field 6, the telephone field 5.
Campi pat(const std::string& nome, const std::string& codice = "C1") {
  return {nome, "Via Roma 1", "Palermo", "PA", "90100", "091 555", codice, "47", "M", "ASP Palermo"};
}

std::vector<std::string> names(const std::string& bytes) {
  std::vector<std::string> out;
  for (size_t off = 0; off + 600 <= bytes.size(); off += 600) out.push_back(bytes.substr(off, 60).c_str());
  return out;
}

// "X" stands for a field the user did not touch; an entry set to an empty string is an edit.
Campi untouched() {
  Campi b;
  b.fill("X");
  return b;
}

class PazientiFileTest : public ::testing::Test {
 protected:
  void SetUp() override {
    vdl::crypto_reset();
    vdl::io::io_reset();
    vdl::prescription_state_reset();
  }
  void TearDown() override { vdl::io::io_reset(); }
  TempWorkdir env;
};

TEST_F(PazientiFileTest, SortIsByNameFoldedStableAndKeepsEveryRecord) {
  struct Case {
    const char* what;
    std::vector<std::string> stored;
    std::vector<std::string> expected;
  };
  const Case cases[] = {
      {"folded letters",
       {"rossi mario", "Verdi Marco", "BIANCHI ANNA"},
       {"BIANCHI ANNA", "rossi mario", "Verdi Marco"}},
      {"equal names keep their order",
       {"bianchi", "Bianchi", "ABATE", "BIANCHI"},
       {"ABATE", "bianchi", "Bianchi", "BIANCHI"}},
      {"non-ASCII after every letter", {"\xC3\xA1vila", "Zeta"}, {"Zeta", "\xC3\xA1vila"}},
      {"empty and accented names stay in the file", {"ROSSI", "", "NICCOL\xC3\x92"}, {"", "NICCOL\xC3\x92", "ROSSI"}},
  };
  for (const Case& c : cases) {
    std::string bytes;
    // The codes C0, C1 and so on make records with equal names differ, although this loop compares
    // the names alone.
    for (size_t i = 0; i < c.stored.size(); ++i) bytes += record_of(pat(c.stored[i], "C" + std::to_string(i)));
    env.write("pazienti.bin", bytes);
    // Names the listing would hide, empty or accented, must survive the rewrite. The empty one
    // sorts first, and NICCOLÒ comes before ROSSI already at its first letter.
    EXPECT_TRUE(struct_order());
    EXPECT_EQ(names(env.read("pazienti.bin")), c.expected) << c.what;
  }
  // The other fields travel with the name.
  env.write("pazienti.bin", record_of(pat("ZETA", "Z9")) + record_of(pat("ALFA", "A1")));
  struct_order();
  EXPECT_EQ(env.read("pazienti.bin"), record_of(pat("ALFA", "A1")) + record_of(pat("ZETA", "Z9")));
}

TEST_F(PazientiFileTest, RecordCountDropsAnIncompleteTail) {
  EXPECT_EQ(elementi_file(), 0);
  env.write("pazienti.bin", "");
  EXPECT_EQ(elementi_file(), 0);
  // 1450 bytes: 1450 / 600 gives 2, and the other 250 are no record. Reading the records must
  // agree with this count.
  env.write("pazienti.bin", record_of(pat("A")) + record_of(pat("B")) + std::string(250, 'x'));
  EXPECT_EQ(elementi_file(), 2);
  EXPECT_EQ(vdl::pazienti_righe(vdl::registry_read_all(vdl::pazienti_file())).size(), 2u);
}

TEST_F(PazientiFileTest, InsertIntoAnEmptyFileDoesNotSortTheSecondDoes) {
  Campi missing = pat("ROSSI MARIO");
  missing[4] = "";
  EXPECT_EQ(vdl::paziente_inserisci(missing), Esito::kCampiVuoti);
  EXPECT_FALSE(env.exists("pazienti.bin"));
  // Inserting creates the missing file. The second insert then puts BIANCHI in front, so an index
  // taken before it is out of date.
  EXPECT_EQ(vdl::paziente_inserisci(pat("ROSSI MARIO")), Esito::kFatto);
  EXPECT_EQ(env.read("pazienti.bin"), record_of(pat("ROSSI MARIO")));
  EXPECT_EQ(vdl::paziente_inserisci(pat("BIANCHI ANNA")), Esito::kFatto);
  EXPECT_EQ(names(env.read("pazienti.bin")), (std::vector<std::string>{"BIANCHI ANNA", "ROSSI MARIO"}));
}

TEST_F(PazientiFileTest, SearchListsEveryMatchWithItsIndexTheListingEveryNamedRecord) {
  std::vector<vdl::Record> records = {record_of(pat("ANNA BIANCHI")), record_of(pat("DEROSSI ANNA")),
                                      record_of(pat("MARCO VERDI")), record_of(pat("ROSSI MARIO")),
                                      record_of(pat("NICCOL\xC3\x92 ROSSI"))};
  std::vector<vdl::RegistryRow> found = vdl::pazienti_cerca(records, "ross");
  ASSERT_EQ(found.size(), 3u);
  EXPECT_EQ(found[0].text, "DEROSSI ANNA");
  EXPECT_EQ(found[0].index, 1);
  EXPECT_EQ(found[1].text, "ROSSI MARIO");
  EXPECT_EQ(found[1].index, 3);
  EXPECT_EQ(found[2].index, 4);
  EXPECT_TRUE(vdl::pazienti_cerca(records, "").empty());
  EXPECT_TRUE(vdl::pazienti_cerca(records, "xyz").empty());

  std::vector<vdl::RegistryRow> listed = vdl::pazienti_righe(records);
  ASSERT_EQ(listed.size(), 5u);
  EXPECT_EQ(listed[3].text, "ROSSI MARIO");
  EXPECT_EQ(listed[3].index, 3);
  EXPECT_EQ(listed[4].text, "NICCOL\xC3\x92 ROSSI");
  EXPECT_EQ(listed[4].index, 4);
  // A search for the accented name finds it however it is typed.
  for (const char* q : {"niccolo", "NICCOL\xC3\x92", "niccol\xC3\xB2", "Niccol\xC3\xB3"}) {
    std::vector<vdl::RegistryRow> hit = vdl::pazienti_cerca(records, q);
    ASSERT_EQ(hit.size(), 1u) << q;
    EXPECT_EQ(hit[0].index, 4) << q;
  }

  // More matches than the old 10 000-row table: all of them.
  std::vector<vdl::Record> many(10050, record_of(pat("ROSSI")));
  EXPECT_EQ(vdl::pazienti_cerca(many, "ROS").size(), 10050u);
}

TEST_F(PazientiFileTest, TheSearchOverTheFileKeepsOnlyTheRecordsItLists) {
  env.write("pazienti.bin", record_of(pat("ANNA BIANCHI", "A")) + record_of(pat("DEROSSI ANNA", "D")) +
                                record_of(pat("MARCO VERDI")) + record_of(pat("ROSSI MARIO", "R")) +
                                std::string(100, 'x'));
  std::vector<vdl::Record> kept;
  std::vector<vdl::RegistryRow> rows = vdl::pazienti_cerca_file("pazienti.bin", "ross", &kept);
  ASSERT_EQ(rows.size(), 2u);
  EXPECT_EQ(rows[0].index, 1);
  EXPECT_EQ(rows[0].text, "DEROSSI ANNA");
  EXPECT_EQ(rows[1].index, 3);
  // kept has a slot for each whole record, so a row's index can be used on it directly. Slots 0
  // and 2 stay empty because those records were not listed, and the tail gets no slot.
  ASSERT_EQ(kept.size(), 4u);
  EXPECT_EQ(kept[1], record_of(pat("DEROSSI ANNA", "D")));
  EXPECT_EQ(kept[3], record_of(pat("ROSSI MARIO", "R")));
  EXPECT_TRUE(kept[0].empty());
  EXPECT_TRUE(kept[2].empty());
  EXPECT_TRUE(vdl::pazienti_cerca_file("pazienti.bin", "", &kept).empty());
  EXPECT_TRUE(vdl::pazienti_cerca_file("nessuno.bin", "ross", &kept).empty());
  // A name filling its whole field is read up to byte 59, as everywhere.
  std::string full(60, 'R');
  // Sixty letters leave no room for a terminator. The 60th is given up, and the kept record has a
  // NUL at byte 59.
  env.write("pazienti.bin", full + std::string(540, '\0'));
  rows = vdl::pazienti_cerca_file("pazienti.bin", "rr", &kept);
  ASSERT_EQ(rows.size(), 1u);
  EXPECT_EQ(rows[0].text, std::string(59, 'R'));
  EXPECT_EQ(kept[0].substr(0, 60), std::string(59, 'R') + '\0');
}

// The registries read a file in one piece; the records must be exactly
// those of the field-by-field reader, scrambled or not, with a tail or not.
TEST_F(PazientiFileTest, RecordsReadInOnePieceAreThoseReadFieldByField) {
  // A fixed seed gives the same records on every run, so a failure can be repeated.
  std::mt19937 rng(600);
  for (bool protect : {false, true}) {
    vdl::crypto_reset();
    if (protect) {
      vdl_crypto_set_password("segreta");
      vdl_crypto_set_enabled(1);
    }
    std::vector<vdl::Record> recs;
    for (int i = 0; i < 50; ++i) {
      vdl::Record r(600, '\0');
      for (size_t f = 0; f < 10; ++f) {
        // Lengths run from 0 to 61 and the loop stops at 60, so both 60 and 61 give a field with
        // no terminator. The characters are the 95 printable ASCII ones, from space to '~'.
        size_t len = rng() % 62;  // some fields fill their 60 bytes
        for (size_t k = 0; k < len && k < 60; ++k) r[f * 60 + k] = static_cast<char>(' ' + rng() % 95);
      }
      recs.push_back(r);
    }
    ASSERT_TRUE(vdl::rewrite_records("pazienti.bin", vdl::pazienti_file().layout, recs));
    // 599 is the longest tail that is still not a record; 0 leaves the file as it was written.
    for (size_t tail : {0, 1, 599}) {
      if (tail) {
        std::string bytes;
        ASSERT_TRUE(vdl::read_whole("pazienti.bin", bytes));
        // Cuts off the tail of the previous round first. Otherwise 1 + 599 stray bytes would add
        // up to a 51st record.
        bytes.resize(50 * 600);
        bytes += std::string(tail, 'x');
        ASSERT_TRUE(vdl::atomic_replace("pazienti.bin", bytes));
      }
      std::vector<vdl::Record> by_field;
      ASSERT_TRUE(vdl::read_all_records("pazienti.bin", vdl::pazienti_file().layout, by_field));
      std::vector<vdl::Record> whole = vdl::registry_read_all(vdl::pazienti_file());
      ASSERT_EQ(whole.size(), 50u) << protect << " " << tail;
      EXPECT_EQ(whole, by_field) << "protection " << protect << ", tail " << tail;
      std::vector<vdl::Record> complete;
      EXPECT_TRUE(vdl::registry_read_complete(vdl::pazienti_file(), complete));
      EXPECT_EQ(complete, by_field);
    }
  }
}

TEST_F(PazientiFileTest, UpperCasingFollowsUtf8Rules) {
  const struct {
    std::string typed, stored;
  } cases[] = {
      {"rossi m\xC3\xa0rio d'amico 3", "ROSSI M\xC3\x80RIO D'AMICO 3"},
      {"nicol\xC3\xb2 bassi", "NICOL\xC3\x92 BASSI"},
      {"\xC3\xa9\xC3\xa8\xC3\xac\xC3\xb9", "\xC3\x89\xC3\x88\xC3\x8C\xC3\x99"},
      {"gia' FATTO", "GIA' FATTO"},
      // Not UTF-8: only the ASCII letters change, the other bytes stay.
      {"ab\xFF"
       "c",
       "AB\xFF"
       "C"},
  };
  for (const auto& c : cases) {
    std::string s = c.typed;
    vdl::maiuscole(s);
    EXPECT_EQ(s, c.stored) << c.typed;
  }
}

TEST_F(PazientiFileTest, EditStoresTouchedFieldsSortsInTheSameRewriteAndRefusesAnEmptyName) {
  const std::string before = record_of(pat("ANNA")) + record_of(pat("BRUNO"));
  env.write("pazienti.bin", before);
  Campi buffers = untouched();
  buffers[0] = "";
  EXPECT_EQ(vdl::paziente_salva_modifiche(0, record_of(pat("ANNA")), buffers), Esito::kNomeVuoto);
  EXPECT_EQ(env.read("pazienti.bin"), before);
  buffers[0] = "ZORRO";
  buffers[5] = "";  // an emptied telephone is stored
  // Index 0 holds ANNA, not the BRUNO passed in. Index 5 is past the two records. Neither call may
  // write, which the file comparison that follows confirms.
  EXPECT_EQ(vdl::paziente_salva_modifiche(0, record_of(pat("BRUNO")), buffers), Esito::kElencoCambiato);
  EXPECT_EQ(vdl::paziente_salva_modifiche(5, record_of(pat("ANNA")), buffers), Esito::kNessunRecord);
  EXPECT_EQ(env.read("pazienti.bin"), before);
  std::vector<vdl::Record> written;
  EXPECT_EQ(vdl::paziente_salva_modifiche(0, record_of(pat("ANNA")), buffers, &written), Esito::kFatto);
  Campi edited = pat("ZORRO");
  edited[5] = "";
  // ZORRO ends up behind BRUNO: unlike an edit in the doctors' registry, this one sorts again.
  // written shows the new order, so the caller can find the edited record at 1.
  EXPECT_EQ(env.read("pazienti.bin"), record_of(pat("BRUNO")) + record_of(edited));
  ASSERT_EQ(written.size(), 2u);
  EXPECT_EQ(written[1], record_of(edited));
}

TEST_F(PazientiFileTest, DeleteTakesOnlyTheRecordStillAtItsIndex) {
  env.write("pazienti.bin", record_of(pat("ANNA")) + record_of(pat("BRUNO")));
  EXPECT_EQ(vdl::paziente_elimina(0, record_of(pat("BRUNO"))), Esito::kElencoCambiato);
  EXPECT_EQ(env.read("pazienti.bin"), record_of(pat("ANNA")) + record_of(pat("BRUNO")));
  // With the record that really is at index 1 the delete goes through. Deleting the last one
  // leaves an empty file, in which index 0 no longer names a record.
  EXPECT_EQ(vdl::paziente_elimina(1, record_of(pat("BRUNO"))), Esito::kFatto);
  EXPECT_EQ(vdl::paziente_elimina(0, record_of(pat("ANNA"))), Esito::kFatto);
  EXPECT_TRUE(env.exists("pazienti.bin"));
  EXPECT_EQ(env.read("pazienti.bin"), "");
  EXPECT_FALSE(env.exists("pazienti.tmp"));
  EXPECT_EQ(vdl::paziente_elimina(0, record_of(pat("ANNA"))), Esito::kNessunRecord);
}

TEST_F(PazientiFileTest, ChoosingAPatientCopiesItsFieldsIntoThePrescription) {
  Campi p = {"ROSSI MARIO", "Via Roma 1", "Palermo", "PA", "90100", "091 555", "RSSMRA", "47", "M", "ASP 6"};
  env.write("pazienti.bin", record_of(pat("ANNA")) + record_of(p));
  vdl::TestiFinestra testi;
  vdl::PazienteRicetta paziente;
  ASSERT_EQ(vdl::paziente_scegli_per_ricetta(1, "ROSSI MARIO", &testi, vdl::kFilePazienti, &paziente), Esito::kFatto);
  // The registry hands a plain record over; the composer copies it.
  EXPECT_FALSE(Nome_paziente.has_value());
  vdl::composizione_paziente(paziente);
  const vdl::TestiFinestra expected = {
      {"entry_cod", "RSSMRA"}, {"entry_eta", "47"}, {"entry_sex", "M"}, {"entry_asp", "ASP 6"}};
  ASSERT_EQ(testi.size(), expected.size());
  for (size_t i = 0; i < expected.size(); ++i) {
    EXPECT_STREQ(testi[i].first, expected[i].first);
    EXPECT_EQ(testi[i].second, expected[i].second);
  }
  struct Copy {
    const char* what;
    std::string got;
    const char* want;
  };
  const Copy copies[] = {
      {"piano.codice", piano.codice.str(), "RSSMRA"},
      {"piano.eta", piano.eta.str(), "47"},
      {"piano.sesso", piano.sesso.str(), "M"},
      {"piano.asp", piano.asp.str(), "ASP 6"},
      {"Asp_Residenza", Asp_Residenza.str(), "ASP 6"},
      {"Nome_paziente", Nome_paziente.value_or("<unset>"), "ROSSI MARIO"},
      {"Indirizzo_paziente", Indirizzo_paziente.value_or("<unset>"), "Via Roma 1"},
      {"Citta_paziente", Citta_paziente.value_or("<unset>"), "Palermo"},
      {"Telefono_paziente", Telefono_paziente.value_or("<unset>"), "091 555"},
      {"Codice_paziente", Codice_paziente.value_or("<unset>"), "RSSMRA"},
      {"Eta_paziente", Eta_paziente.value_or("<unset>"), "47"},
      {"Sesso_paziente", Sesso_paziente.value_or("<unset>"), "M"},
      {"Residenza_asp", Residenza_asp.value_or("<unset>"), "ASP 6"},
  };
  for (const Copy& c : copies) EXPECT_EQ(c.got, c.want) << c.what;
}

TEST_F(PazientiFileTest, FromTheRegisterThePlanKeepsItsPatientCode) {
  env.write("pazienti.bin", record_of(pat("ROSSI MARIO", "NUOVO")));
  piano.codice = "DAL REGISTRO";
  ARCHIVIO_IS_OPEN = 1;
  vdl::PazienteRicetta paziente;
  ASSERT_EQ(vdl::paziente_scegli_per_ricetta(0, "ROSSI MARIO", nullptr, vdl::kFilePazienti, &paziente), Esito::kFatto);
  vdl::composizione_paziente(paziente);
  EXPECT_EQ(piano.codice, "DAL REGISTRO");
  EXPECT_EQ(Codice_paziente.value_or(""), "NUOVO");
  EXPECT_EQ(piano.eta, "47");
  vdl::prescription_state_reset();
  EXPECT_EQ(ARCHIVIO_IS_OPEN, 0);
}

TEST_F(PazientiFileTest, AListOlderThanTheFileChoosesNobody) {
  env.write("pazienti.bin", record_of(pat("BIANCHI", "B")) + record_of(pat("ROSSI", "R")));
  // A patient inserted in the registry window moves ROSSI to index 2.
  ASSERT_EQ(vdl::paziente_inserisci(pat("CONTI", "C")), Esito::kFatto);
  vdl::TestiFinestra testi;
  EXPECT_EQ(vdl::paziente_scegli_per_ricetta(1, "ROSSI", &testi), Esito::kElencoCambiato);
  EXPECT_TRUE(testi.empty());
  EXPECT_FALSE(Nome_paziente.has_value());
  EXPECT_EQ(piano.codice, "");
  EXPECT_EQ(vdl::paziente_scegli_per_ricetta(3, "ROSSI"), Esito::kNessunRecord);
  vdl::PazienteRicetta paziente;
  EXPECT_EQ(vdl::paziente_scegli_per_ricetta(2, "ROSSI", nullptr, vdl::kFilePazienti, &paziente), Esito::kFatto);
  EXPECT_EQ(paziente.codice, "R");
}

TEST_F(PazientiFileTest, ARowShownMadeValidStillNamesItsRecord) {
  // Rows show a bad byte as U+FFFD, so the stored name has to be converted in the same way before
  // comparing. Compared raw, such a patient could not be chosen at all. Apart from that the match
  // is exact, down to a trailing space.
  EXPECT_TRUE(vdl::riga_ancora_valida("ROSSI\xFF", "ROSSI\xEF\xBF\xBD"));
  EXPECT_TRUE(vdl::riga_ancora_valida("ROSSI", "ROSSI"));
  EXPECT_FALSE(vdl::riga_ancora_valida("ROSSI", "ROSSI "));
}

TEST_F(PazientiFileTest, WithProtectionOnNoNameIsStoredInTheClear) {
  vdl_crypto_set_password("segreta");
  vdl_crypto_set_enabled(1);
  ASSERT_EQ(vdl::paziente_inserisci(pat("ROSSI MARIO")), Esito::kFatto);
  // The second insert must read the protected file back to sort it, so this covers decoding as
  // well as writing.
  ASSERT_EQ(vdl::paziente_inserisci(pat("BIANCHI ANNA")), Esito::kFatto);
  std::string disk = env.read("pazienti.bin");
  // Two records still take 2 x 600 bytes: protection does not change the size, so offsets and
  // counts hold.
  EXPECT_EQ(disk.size(), 1200u);
  EXPECT_EQ(disk.find("ROSSI"), std::string::npos);
  EXPECT_EQ(disk.find("BIANCHI"), std::string::npos);
  // The two decoded records are joined into one 1200-byte image, the form names() expects.
  EXPECT_EQ(names(vdl::registry_read_all(vdl::pazienti_file())[0] + vdl::registry_read_all(vdl::pazienti_file())[1]),
            (std::vector<std::string>{"BIANCHI ANNA", "ROSSI MARIO"}));
}

TEST_F(PazientiFileTest, AFailingWriteLeavesTheFileWithItsOldRecords) {
  const std::string before = record_of(pat("ANNA")) + record_of(pat("BRUNO"));
  Campi buffers = untouched();
  buffers[0] = "ZORRO";
  struct Op {
    const char* what;
    std::function<Esito()> run;
  };
  const Op ops[] = {
      {"insert", [] { return vdl::paziente_inserisci(pat("CARLO")); }},
      {"edit", [&] { return vdl::paziente_salva_modifiche(0, record_of(pat("ANNA")), buffers); }},
      {"delete", [] { return vdl::paziente_elimina(0, record_of(pat("ANNA"))); }},
  };
  for (const Op& op : ops) {
    int failures = 0;
    for (long n = 1; n < 40; ++n) {
      env.write("pazienti.bin", before);
      // The third argument makes every operation from the nth on fail, so the old file must be
      // intact without relying on a later write to restore it.
      vdl::io::io_fail_nth(n, 28 /* ENOSPC */, true);
      Esito esito = op.run();
      bool fired = vdl::io::io_fault_fired();
      vdl::io::io_reset();
      // The fault was not reached, so the operation needs fewer than n steps and each of them has
      // been tried.
      if (!fired) break;
      if (esito == Esito::kErroreFile) {
        ++failures;
        EXPECT_EQ(env.read("pazienti.bin"), before) << op.what << " at " << n;
      }
      // Checked whatever the result, because a leftover temporary file would hold patient records
      // outside the registry.
      EXPECT_FALSE(env.exists("pazienti.tmp")) << op.what << " at " << n;
    }
    // Guards against a loop in which no error was reported and the comparison with the old bytes
    // was not made.
    EXPECT_GT(failures, 0) << op.what;
  }
}

}  // namespace
