#include "composer/arithmetic.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <utility>
#include <vector>

#include "common/number_format.h"
#include "composer/prescription_state.h"

namespace {

// Resets on both sides of a test, since the globals outlive it: leftovers from earlier tests
// cannot change a total, and nothing is passed on to later ones.
class ComposerArithmetic : public ::testing::Test {
 protected:
  void SetUp() override { vdl::prescription_state_reset(); }
  void TearDown() override { vdl::prescription_state_reset(); }
};

// Writes at the index given by the count, then raises the count, so calls fill the slots in order.
// The caller must stay within kMaxSostanzeRicetta slots.
void aggiungi_sostanza(const char* nome, const char* quantita) {
  Ricetta_sostanze_nome[Ricetta_sostanze_count] = nome;
  Ricetta_sostanze_quantita[Ricetta_sostanze_count] = quantita;
  ++Ricetta_sostanze_count;
}

struct NumeroCase {
  const char* text;
  double expected;
};

TEST(NumeroDaTesto, CommaOrPointTrimmedLeadingNumber) {
  // Together the two texts fix the limit at 59 bytes, counted before the blanks are trimmed: 58
  // blanks and the 7 just fit, one more blank pushes the digit out and the result is 0.
  const std::string blanks58 = std::string(58, ' ') + "7";  // the 7 is byte 59: read
  const std::string blanks59 = std::string(59, ' ') + "7";  // the 7 is byte 60: cut away
  // A comma counts as a point, so "1,2,3" stops at the second one and gives 1.2. An exponent
  // without digits is dropped ("1e" is 1), and a sign must touch its number ("- 3" is 0).
  // Hexadecimal, "inf" and "nan", which strtod would accept, read as 0.
  const NumeroCase cases[] = {
      {"1,5", 1.5},
      {" 2,5g", 2.5},
      {"2.5", 2.5},
      {"abc", 0},
      {"", 0},
      {"   ", 0},
      {"  7  ", 7},
      {"\t3\n", 3},
      {",5", 0.5},
      {"5,", 5},
      {".", 0},
      {"1.2.3", 1.2},
      {"1,2,3", 1.2},
      {"-1", -1},
      {"+3", 3},
      {"- 3", 0},
      {"1e3", 1000},
      {"1e", 1},
      {"2E-1", 0.2},
      {"0x10", 0},  // not a decimal number past the 0
      {"inf", 0},
      {"nan", 0},
      {"1,5 + 2", 1.5},
      {"30 ml", 30},
      {blanks58.c_str(), 7},
      {blanks59.c_str(), 0},
  };
  for (const auto& c : cases) EXPECT_DOUBLE_EQ(numero_da_testo(c.text), c.expected) << "[" << c.text << "]";
}

TEST(NumeroDaTesto, NullAndUnsetAreZeroAndOverflowIsInfinite) {
  // The cast gives the null a character pointer type, so the choice between the pointer and the
  // optional overload is not left to what a bare nullptr converts to.
  EXPECT_EQ(numero_da_testo(static_cast<const char*>(nullptr)), 0);
  EXPECT_EQ(numero_da_testo(std::optional<std::string>()), 0);
  EXPECT_EQ(numero_da_testo(std::optional<std::string>("4,25")), 4.25);
  // Too large a number comes back as infinity, not as 0, so a caller has to deal with a result
  // that is not finite.
  EXPECT_TRUE(std::isinf(numero_da_testo("1e999")));
}

TEST(SommaQuantitaTesto, AddsEveryPlusSeparatedPiece) {
  // A piece that is no number adds 0 and does not stop the sum: "1 + x + 2,5" gives 1 + 0 + 2.5 =
  // 3.5.
  const NumeroCase cases[] = {
      {"1,5 + 2", 3.5},     {"", 0},  {"2", 2},           {"1+1+1", 3},
      {"a + 2", 2},         {"+", 0}, {"0,25+0,5", 0.75}, {" 1 + 0.5 ", 1.5},
      {"1 + x + 2,5", 3.5},
  };
  for (const auto& c : cases) EXPECT_DOUBLE_EQ(somma_quantita_testo(c.text), c.expected) << "[" << c.text << "]";
  EXPECT_EQ(somma_quantita_testo(nullptr), 0);
}

TEST_F(ComposerArithmetic, TotalFromTheSubstancesOrFromTheQuantityText) {
  EXPECT_EQ(totale_quantita_sostanze_ricetta(), 0);  // nothing set
  ricetta.quantita = "";
  EXPECT_EQ(totale_quantita_sostanze_ricetta(), 0);
  ricetta.quantita = "1,5 + 2";
  EXPECT_DOUBLE_EQ(totale_quantita_sostanze_ricetta(), 3.5);
  // Moves the count from 0 to 1, which switches the source of the total. The quantity text still
  // says 1,5 + 2, yet the result drops from 3.5 to 1.
  aggiungi_sostanza("A", "1");
  EXPECT_DOUBLE_EQ(totale_quantita_sostanze_ricetta(), 1) << "added substances win over the text";
  Ricetta_sostanze_quantita[1] = "9";  // not counted: the count is 1
  EXPECT_DOUBLE_EQ(totale_quantita_sostanze_ricetta(), 1);
  Ricetta_sostanze_count = 2;
  Ricetta_sostanze_quantita[1] = "0,5";
  EXPECT_DOUBLE_EQ(totale_quantita_sostanze_ricetta(), 1.5);
  Ricetta_sostanze_count = 7;  // never more than the two slots
  EXPECT_DOUBLE_EQ(totale_quantita_sostanze_ricetta(), 1.5);
}

TEST_F(ComposerArithmetic, MilligramsInTheDailyDrops) {
  ricetta.quantita = "1";
  ricetta.quantita_eccipiente = "10";
  ricetta.posologia = "5";
  ricetta.frequenza = "2";
  float mg = calcola_mg_goccia();
  EXPECT_EQ(vdl::format_fixed(mg, 2), "35.71");
  // 1 g in 10 ml, 28 drops a millilitre, 10 drops: 1/10/28 x 1000 x 10 =
  // 250/7 = 35.714285714...; the nearest float is 35.71428680419922.
  EXPECT_EQ(mg, 0x1.1db6dcp+5f);

  // The total comes from the added substances when there are any.
  aggiungi_sostanza("A", "0,5");
  aggiungi_sostanza("B", "0,5");
  EXPECT_EQ(vdl::format_fixed(calcola_mg_goccia(), 2), "35.71");

  // The dropper of the estimate settings replaces the 28 drops a millilitre:
  // 1/10/20 x 1000 x 10 = 50.
  Impostazioni_stima.gocce_ml = 20;
  EXPECT_EQ(vdl::format_fixed(calcola_mg_goccia(), 2), "50.00");
}

// Only the millilitres and the drops of a day are rounded to float; the
// grams stay a double and the expression is worked out in double. Worked out
// all in float these give other figures once written with two decimals.
TEST_F(ComposerArithmetic, MilligramsInTheDailyDropsRoundOnlyVolumeDropsAndResult) {
  struct Case {
    const char* quantita;
    const char* eccipiente;
    const char* posologia;
    const char* frequenza;
    float mg;           // worked out by hand
    const char* testo;  // "%.2f"
  };
  // 5.625 and 28.125 are exact in binary, so two decimals are a tie that goes to the even digit:
  // 5.62 and 28.12. A float one step higher would print 5.63, which makes these rows sensitive to
  // the smallest early rounding.
  const Case cases[] = {
      // 0,15 g in 20 ml, 7 drops 3 times a day: 0.0075 / 28 x 1000 x 21 =
      // exactly 5.625 (all in float: 5.62500048, "5.63").
      {"0,15", "20", "7", "3", 5.625f, "5.62"},
      // 21 x 5 = 105 drops: 0.0075 / 28 x 1000 x 105 = exactly 28.125.
      {"0,15", "20", "21", "5", 28.125f, "28.12"},
      // 1.5 g in 10.3 ml, the millilitres as a float (10.30000019073486328125):
      // 1.5 / 10.30000019 / 28 x 1000 x 10 = 52.011094...; nearest float
      // 52.01109313964844.
      {"1 + 0,5", "10,3", "5", "2", 0x1.a016b8p+5f, "52.01"},
  };
  for (const auto& c : cases) {
    // No slot is filled in this test, so the grams come from the quantity text, pieces added: "1 +
    // 0,5" is 1.5 g.
    ricetta.quantita = c.quantita;
    ricetta.quantita_eccipiente = c.eccipiente;
    ricetta.posologia = c.posologia;
    ricetta.frequenza = c.frequenza;
    float mg = calcola_mg_goccia();
    EXPECT_EQ(mg, c.mg) << c.quantita << " " << c.eccipiente;
    EXPECT_EQ(vdl::format_fixed(mg, 2), c.testo) << c.quantita << " " << c.eccipiente;
  }
}

TEST_F(ComposerArithmetic, MilligramsInTheDailyDropsAreZeroWhenNotComputable) {
  struct Case {
    const char* what;
    // Optional, so that a row can leave a field unset, which is a different state from an empty
    // text.
    std::optional<std::string> quantita, eccipiente, posologia, frequenza;
  };
  // A volume of 0 or less cannot be divided by, and text that is no number counts as 0. In the
  // last row the daily drops are 1e30 x 1e30 = 1e60, far beyond the float limit of about 3.4e38;
  // the answer must be 0 there too, not infinity.
  const Case cases[] = {
      {"0 ml of oil", "1", "0", "5", "2"},
      {"negative oil", "1", "-10", "5", "2"},
      {"oil not a number", "1", "olio", "5", "2"},
      {"frequency unset", "1", "10", "5", std::nullopt},
      {"posology unset", "1", "10", std::nullopt, "2"},
      {"oil unset", "1", std::nullopt, "5", "2"},
      {"quantity unset", std::nullopt, "10", "5", "2"},
      {"overflow", "1e38", "1e-30", "1e30", "1e30"},
  };
  for (const auto& c : cases) {
    ricetta.quantita = c.quantita;
    ricetta.quantita_eccipiente = c.eccipiente;
    ricetta.posologia = c.posologia;
    ricetta.frequenza = c.frequenza;
    EXPECT_EQ(calcola_mg_goccia(), 0.0f) << c.what;
  }
}

// Fields of the prescription window as calcola_totale sees them.
class FakeFields : public TotaleFields {
 public:
  // Set by the test before the call. A value left unset plays an entry that is not there.
  std::optional<std::string> pos, freq, met, scad, dat;
  // Writes are appended and not overwritten, so a test can tell an entry that was never written
  // from one written with some text.
  std::vector<std::pair<std::string, std::string>> writes;  // (entry, text) in order

  std::optional<std::string> posologia() override { return pos; }
  std::optional<std::string> frequenza() override { return freq; }
  std::optional<std::string> metodo() override { return met; }
  std::optional<std::string> scadenza() override { return scad; }
  std::optional<std::string> data() override { return dat; }
  void set_totale_cannabis(const std::string& text) override { writes.emplace_back("totale_cannabis", text); }
  void set_capsule_qt(const std::string& text) override { writes.emplace_back("capsule_qt", text); }

  std::string last(const std::string& entry) const {
    std::string out = "<none>";
    for (const auto& w : writes)
      if (w.first == entry) out = w.second;
    return out;
  }
};

TEST_F(ComposerArithmetic, TotalsForEachForm) {
  struct Case {
    const char* forma;
    const char* posologia;
    const char* frequenza;
    std::vector<const char*> quantita;
    const char* unita;  // Global_qt_crt
    const char* totale;
    const char* capsule;  // "<none>": capsule_qt not written
  };
  const Case cases[] = {
      {"Estratto oleoso", "5", "2", {"1", "0,5"}, "", "1.50", "<none>"},
      {"Capsule decarbossilate", "2", "3", {"0,1"}, "", "18.00", "180.00"},
      // The cannabis in the preparation: grams per unit x units (posology
      // and frequency say how it is taken, not how much is prepared).
      {"Cartine", "1", "2", {"0,5"}, "20", "10.00", "<none>"},
      {"Capsule apribili", "2", "1", {"0,25"}, "10", "2.50", "<none>"},
      {"Cartine", "", "2", {"0,5"}, "20", "10.00", "<none>"},
      {"cartine", "1", "2", {"0,5"}, "20", "0.50", "<none>"},  // forms compare exactly
  };
  for (const auto& c : cases) {
    vdl::prescription_state_reset();
    Global_ff = c.forma;
    Global_qt_crt = c.unita;
    for (const char* q : c.quantita) aggiungi_sostanza("X", q);
    FakeFields f;
    f.pos = c.posologia;
    f.freq = c.frequenza;
    calcola_totale(f);
    EXPECT_EQ(f.last("totale_cannabis"), c.totale) << c.forma;
    EXPECT_EQ(f.last("capsule_qt"), c.capsule) << c.forma;
  }
}

TEST_F(ComposerArithmetic, TotalsRefreshTheFiveFieldsOfTheRecord) {
  FakeFields f;
  f.pos = "3";
  f.freq = "2";
  f.met = "Sifap";
  f.scad = "Due";
  f.dat = "15/03/26";
  // Quantity is not among the five entries copied into the record, so the test sets it there
  // directly.
  ricetta.quantita = "1,5 + 2";
  calcola_totale(f);
  EXPECT_EQ(ricetta.posologia, "3");
  EXPECT_EQ(ricetta.frequenza, "2");
  EXPECT_EQ(ricetta.metodo, "Sifap");
  EXPECT_EQ(ricetta.scadenza, "Due");
  EXPECT_EQ(ricetta.data, "15/03/26");
  EXPECT_EQ(f.last("totale_cannabis"), "3.50");  // no form set: the plain total

  f.met.reset();  // a field that is not there leaves its reference unset
  calcola_totale(f);
  EXPECT_FALSE(ricetta.metodo.has_value());
}

TEST_F(ComposerArithmetic, DescriptionTextWithAndWithoutSubstances) {
  // Without substances the text is name, " g " and quantity put together, and an unset part counts
  // as empty. This path also stores the result in Ricetta_sostanze_stampa.
  EXPECT_EQ(sostanze_con_quantita_ricetta(), " g ");  // nothing set
  EXPECT_EQ(Ricetta_sostanze_stampa, " g ");
  ricetta.sostanze = "Bedrocan";
  EXPECT_EQ(sostanze_con_quantita_ricetta(), "Bedrocan g ");
  ricetta.quantita = "1,5";
  EXPECT_EQ(sostanze_con_quantita_ricetta(), "Bedrocan g 1,5");
  EXPECT_EQ(Ricetta_sostanze_stampa, "Bedrocan g 1,5");

  aggiungi_sostanza("Bedrocan", "1");
  aggiungi_sostanza("Bediol", "0,5");
  aggiorna_sostanze_ricetta();
  // A marker text: if the path with substances wrote the print text, the marker would be gone.
  Ricetta_sostanze_stampa = "prima";
  EXPECT_EQ(sostanze_con_quantita_ricetta(), "Bedrocan g 1 + Bediol g 0,5");
  EXPECT_EQ(Ricetta_sostanze_stampa, "prima") << "with substances the print text is left alone";
}

TEST_F(ComposerArithmetic, DescriptionTextIsCutToItsBuffer) {
  ricetta.sostanze = std::string(300, 'n');
  ricetta.quantita = std::string(100, '1');
  std::string d = sostanze_con_quantita_ricetta();
  // The buffer holds 360 bytes with its terminator, so 359 remain: 300 for the name, 3 for " g "
  // and 56 of the 100 digits.
  EXPECT_EQ(d.size(), 359u);
  EXPECT_EQ(d, std::string(300, 'n') + " g " + std::string(56, '1'));
}

TEST_F(ComposerArithmetic, JoinedTextsOfTheSubstances) {
  aggiungi_sostanza("Bedrocan", "1");
  aggiungi_sostanza("Bediol", "0,5");
  aggiorna_sostanze_ricetta();
  EXPECT_EQ(Ricetta_sostanze_descrizione, "Bedrocan g 1 + Bediol g 0,5");
  EXPECT_EQ(Ricetta_sostanze_nomi, "Bedrocan + Bediol");
  EXPECT_EQ(Ricetta_sostanze_quantita_txt, "1 + 0,5");
  // The same call fills the record and Global_tipo. The quantity text then sums to what the slots
  // hold, 1 + 0.5, so the total agrees whichever source is used.
  EXPECT_EQ(ricetta.sostanze, "Bedrocan + Bediol");
  EXPECT_EQ(ricetta.quantita, "1 + 0,5");
  EXPECT_EQ(Global_tipo, "Bedrocan + Bediol");

  // A single substance: no separator.
  Ricetta_sostanze_count = 1;
  aggiorna_sostanze_ricetta();
  EXPECT_EQ(Ricetta_sostanze_descrizione, "Bedrocan g 1");
  EXPECT_EQ(Ricetta_sostanze_nomi, "Bedrocan");
  EXPECT_EQ(Ricetta_sostanze_quantita_txt, "1");
}

TEST_F(ComposerArithmetic, JoinedTextsWithNoSubstanceAreEmptyButSet) {
  // Old texts are put in first, because after a reset the globals are empty already and the checks
  // would pass without any clearing.
  Ricetta_sostanze_descrizione = "vecchio";
  Ricetta_sostanze_nomi = "vecchio";
  Ricetta_sostanze_quantita_txt = "vecchio";
  Global_tipo = "vecchio";
  aggiorna_sostanze_ricetta();
  EXPECT_TRUE(Ricetta_sostanze_descrizione.empty());
  EXPECT_TRUE(Ricetta_sostanze_nomi.empty());
  EXPECT_TRUE(Ricetta_sostanze_quantita_txt.empty());
  // ASSERT ends the test here if a text is unset, since the lines below dereference it. Set but
  // empty is the expected state, unlike the unset one after a reset.
  ASSERT_TRUE(ricetta.sostanze.has_value());
  ASSERT_TRUE(ricetta.quantita.has_value());
  EXPECT_EQ(*ricetta.sostanze, "");
  EXPECT_EQ(*ricetta.quantita, "");
  EXPECT_TRUE(Global_tipo.empty());
}

TEST_F(ComposerArithmetic, JoinedTextsStayInsideTheirBuffers) {
  // 59 characters are the longest text a 60-byte slot can hold, so two of them make the longest
  // joined texts possible.
  const std::string nome(59, 'N');
  const std::string quantita(59, '9');
  aggiungi_sostanza(nome.c_str(), quantita.c_str());
  aggiungi_sostanza(nome.c_str(), quantita.c_str());
  aggiorna_sostanze_ricetta();
  // 59 + " + " + 59 = 121 bytes do not fit the 120-byte quantity text.
  EXPECT_EQ(Ricetta_sostanze_quantita_txt.size(), 119u);
  // The first quantity and the separator take 59 + 3 = 62 of the 119 bytes, leaving 57 for the
  // second. Names (121 bytes) and description (245) fit their 300-byte buffers and stay whole.
  EXPECT_EQ(Ricetta_sostanze_quantita_txt.str(), quantita + " + " + quantita.substr(0, 57));
  EXPECT_EQ(Ricetta_sostanze_nomi.str(), nome + " + " + nome);
  EXPECT_EQ(Ricetta_sostanze_descrizione.str(), nome + " g " + quantita + " + " + nome + " g " + quantita);
  EXPECT_EQ(*ricetta.quantita, Ricetta_sostanze_quantita_txt.str());

  // A corrupt count never reads past the two slots.
  Ricetta_sostanze_count = 3;
  aggiorna_sostanze_ricetta();
  EXPECT_EQ(Ricetta_sostanze_nomi.str(), nome + " + " + nome);
  // A negative count is treated like no substance at all: the joined names become empty.
  Ricetta_sostanze_count = -1;
  aggiorna_sostanze_ricetta();
  EXPECT_TRUE(Ricetta_sostanze_nomi.empty());
}

TEST_F(ComposerArithmetic, JoinedQuantitiesCutAtACharacterBoundary) {
  // 58 ASCII bytes + "è" (2 bytes) + " + " ... the cut never splits the "è".
  const std::string q1 = std::string(57, '1') + "\xc3\xa8";  // 59 bytes
  const std::string q2 = std::string(56, '2') + "\xc3\xa8";  // 58 bytes
  aggiungi_sostanza("A", q1.c_str());
  aggiungi_sostanza("B", q2.c_str());
  aggiorna_sostanze_ricetta();
  // 59 + 3 + 56 = 118 bytes are used and 119 can be held. One free byte is too few for the
  // two-byte character, so the text ends a byte short of the limit.
  const std::string joined = Ricetta_sostanze_quantita_txt.str();
  EXPECT_EQ(joined, q1 + " + " + std::string(56, '2')) << "the 2-byte character at byte 118 does not fit";
}

// Gives the state values that mostly differ from a fresh start, so that the tests of the two
// resets can tell what was cleared from what was kept.
void riempi_composizione() {
  ricetta.sostanze = "A + B";
  ricetta.quantita = "1 + 2";
  ricetta.numero_unita = "20";
  ricetta.nome_eccipiente = "Olio di oliva";
  Global_ecp = "Olio di oliva";
  ricetta.quantita_eccipiente = "30";
  ricetta.forma = "Cartine";
  ricetta.via = "orale";
  ricetta.posologia = "2";
  ricetta.frequenza = "3";
  ricetta.metodo = "Sifap";
  ricetta.scadenza = "Uno";
  ricetta.data = "15/03/26";
  aggiungi_sostanza("A", "1");
  aggiungi_sostanza("B", "2");
  // Rebuilds ricetta.sostanze, ricetta.quantita and Global_tipo from the slots. They come out as
  // "A + B" and "1 + 2" again, so the record and the slots tell the same story.
  aggiorna_sostanze_ricetta();
  Sostanza_selezionata_ricetta = "A";
  Eccipiente_selezionato_ricetta = "Olio di oliva";
  Cerca_in_ricetta = 1;
  NUM_SOSTANZE = 2;
  N_CARTINE = 1;
  N_APRIBILI = 1;
  // Left at 0 because closing the window must turn it to 1; the test of the other reset sets it to
  // 1 first, as there it must end at 0.
  Salva_prescrizione = 0;
  TEXT_ALTRO = "altro";
  TEXT_LUOGO = "Palermo";
  TEXT_DATA_PRESCRIZIONE = "15/03/2026";
  Regione = "Sicilia";
  Global_tipo = "A + B";
  Motivo = "\n Riduzione del dolore neuropatico NRS > 5";
  PP_GILLES = 1;
  Nome_paziente = "Rossi Mario";
}

TEST_F(ComposerArithmetic, ClosingTheWindowResetsTheComposition) {
  riempi_composizione();
  reset_composizione_alla_chiusura();
  EXPECT_EQ(Cerca_in_ricetta, 0);
  EXPECT_EQ(Salva_prescrizione, 1);
  // These fields end up unset, not empty. The other reset leaves quantity and names set to an
  // empty text here.
  for (auto* ref : {&ricetta.sostanze, &ricetta.quantita, &ricetta.numero_unita, &ricetta.quantita_eccipiente,
                    &ricetta.posologia, &ricetta.frequenza, &ricetta.metodo, &ricetta.scadenza, &ricetta.data})
    EXPECT_FALSE(ref->has_value());
  EXPECT_FALSE(ricetta.nome_eccipiente.has_value());
  EXPECT_TRUE(Global_ecp.empty());
  EXPECT_EQ(ricetta.forma, "Cartine");
  EXPECT_EQ(ricetta.via, "orale");
  EXPECT_EQ(Ricetta_sostanze_count, 0);
  EXPECT_TRUE(Ricetta_sostanze_descrizione.empty());
  EXPECT_TRUE(Ricetta_sostanze_nomi.empty());
  EXPECT_TRUE(Ricetta_sostanze_quantita_txt.empty());
  EXPECT_TRUE(Sostanza_selezionata_ricetta.empty());
  EXPECT_TRUE(Eccipiente_selezionato_ricetta.empty());
  // The slots themselves are emptied along with the count, so a count raised later cannot bring an
  // old substance back.
  for (int i = 0; i < kMaxSostanzeRicetta; ++i) {
    EXPECT_TRUE(Ricetta_sostanze_nome[i].empty());
    EXPECT_TRUE(Ricetta_sostanze_quantita[i].empty());
  }
  // The entries of the window go with it, and so do the copies of their texts.
  EXPECT_FALSE(TEXT_ALTRO.has_value());
  EXPECT_FALSE(TEXT_LUOGO.has_value());
  EXPECT_FALSE(TEXT_DATA_PRESCRIZIONE.has_value());
  EXPECT_FALSE(Regione.has_value());
  // What the close does not touch.
  EXPECT_EQ(NUM_SOSTANZE, 2);
  EXPECT_EQ(N_CARTINE, 1);
  EXPECT_EQ(Global_tipo, "A + B");
  EXPECT_EQ(Motivo, "\n Riduzione del dolore neuropatico NRS > 5");
  EXPECT_EQ(PP_GILLES, 1);
  EXPECT_EQ(Nome_paziente, "Rossi Mario");
}

TEST_F(ComposerArithmetic, CancellaEmptiesTheCompositionInsideTheWindow) {
  riempi_composizione();
  Salva_prescrizione = 1;
  reset_composizione_cancella();
  EXPECT_EQ(Cerca_in_ricetta, 0);
  // These counters are where the two resets differ: this one sets them to 0, closing the window
  // leaves them alone.
  EXPECT_EQ(NUM_SOSTANZE, 0);
  EXPECT_EQ(N_CARTINE, 0);
  EXPECT_EQ(N_APRIBILI, 0);
  EXPECT_EQ(Ricetta_sostanze_count, 0);
  EXPECT_EQ(Salva_prescrizione, 0);
  EXPECT_TRUE(Ricetta_sostanze_nomi.empty());
  EXPECT_TRUE(Sostanza_selezionata_ricetta.empty());
  EXPECT_TRUE(Ricetta_sostanze_quantita[1].empty());
  EXPECT_EQ(ricetta.quantita, "");
  EXPECT_EQ(ricetta.sostanze, "");
  EXPECT_FALSE(ricetta.nome_eccipiente.has_value());
  EXPECT_TRUE(Global_ecp.empty());
  // The rest of the record and the window's texts stay.
  EXPECT_EQ(ricetta.posologia, "2");
  EXPECT_EQ(TEXT_LUOGO, "Palermo");

  // Starting from a record with nothing set, the two fields part ways: the quantity becomes a set,
  // empty text, while the names are not touched.
  vdl::prescription_state_reset();
  reset_composizione_cancella();
  EXPECT_FALSE(ricetta.sostanze.has_value()) << "an unset name stays unset";
  EXPECT_EQ(ricetta.quantita, "");
}

}  // namespace
