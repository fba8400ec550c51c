#include "composer/titolazione_rules.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using vdl::Cannabinoide;
using vdl::FigureGoccia;
using vdl::Giorno;
using vdl::MgIntervallo;
using vdl::ParametriTitolazione;
using vdl::PianoTitolazione;
using vdl::UnitaPasso;

// 1 g of flos with THC 22 % and CBD < 1 % in 10 ml of oil, 75 % carried into
// the oil, 28 drops a millilitre: 1000 x 0.22 x 0.75 / 10 / 28 =
// 0.589286 mg THC a drop; CBD < 1000 x 0.01 x 0.75 / 10 / 28 = 0.026786.
FigureGoccia olio_thc() {
  FigureGoccia f;
  f.thc = MgIntervallo{165.0 / 280, 165.0 / 280, false};
  f.cbd = MgIntervallo{0, 7.5 / 280, true};
  return f;
}

// 1 g of flos with CBD 9 % and THC < 1 % in 10 ml, 75 %, 28 drops/ml:
// CBD 67.5 / 280 = 0.241071 mg a drop; THC < 0.026786.
FigureGoccia olio_cbd() {
  FigureGoccia f;
  f.thc = MgIntervallo{0, 7.5 / 280, true};
  f.cbd = MgIntervallo{67.5 / 280, 67.5 / 280, false};
  return f;
}

const vdl::Protocollo& protocollo(const char* nome) {
  for (const vdl::Protocollo& p : vdl::protocolli_titolazione())
    if (std::string(p.nome) == nome) return p;
  ADD_FAILURE() << "no preset " << nome;
  return vdl::protocolli_titolazione().front();
}

ParametriTitolazione dal_protocollo(const vdl::Protocollo& pr, Giorno dal, Giorno al) {
  ParametriTitolazione p;
  p.unita_passi = UnitaPasso::kMg;
  p.unita_tetto = UnitaPasso::kMg;
  p.inizio = pr.mg_inizio;
  p.passo = pr.mg_passo;
  p.giorni_passo = pr.giorni_passo;
  p.tetto = pr.mg_tetto;
  p.dosi_giorno = pr.dosi_giorno;
  p.cannabinoide_protocollo = pr.cannabinoide;
  p.dal = dal;
  p.al = al;
  return p;
}

// A row as worked out by hand: from day, to day, drops per dose, doses, ceiling.
struct Attesa {
  Giorno dal, al;
  int giorno_dal, giorno_al, gocce, dosi;
  bool tetto;
};

void confronta(const PianoTitolazione& r, const std::vector<Attesa>& attese) {
  ASSERT_TRUE(r.valido()) << (r.errori.empty() ? "" : r.errori.front());
  ASSERT_EQ(r.righe.size(), attese.size());
  for (size_t i = 0; i < attese.size(); ++i) {
    SCOPED_TRACE("row " + std::to_string(i));
    const vdl::RigaTitolazione& g = r.righe[i];
    EXPECT_EQ(g.dal, attese[i].dal);
    EXPECT_EQ(g.al, attese[i].al);
    EXPECT_EQ(g.giorno_dal, attese[i].giorno_dal);
    EXPECT_EQ(g.giorno_al, attese[i].giorno_al);
    EXPECT_EQ(g.gocce, attese[i].gocce);
    EXPECT_EQ(g.dosi, attese[i].dosi);
    EXPECT_EQ(g.tetto, attese[i].tetto);
  }
}

TEST(TitolazioneRules, ThcRoutinePresetOnABedrocanOilWorkedByHand) {
  // 2.5 mg a day, +2.5 every 7 days, once a day, 0.589286 mg a drop:
  // 2.5 / 0.589286 = 4.24 -> 4; 5 -> 8.49 -> 8; 7.5 -> 12.73 -> 12;
  // 10 -> 16.97 -> 16; 12.5 -> 21.21 -> 21. 30 days from 05/01/2027.
  ParametriTitolazione p = dal_protocollo(protocollo("THC, protocollo di routine"), {5, 1, 2027}, {3, 2, 2027});
  p.ml_prescritti = 10;
  PianoTitolazione r = vdl::calcola_titolazione(p, olio_thc());
  confronta(r, {{{5, 1, 2027}, {11, 1, 2027}, 1, 7, 4, 1, false},
                {{12, 1, 2027}, {18, 1, 2027}, 8, 14, 8, 1, false},
                {{19, 1, 2027}, {25, 1, 2027}, 15, 21, 12, 1, false},
                {{26, 1, 2027}, {1, 2, 2027}, 22, 28, 16, 1, false},
                {{2, 2, 2027}, {3, 2, 2027}, 29, 30, 21, 1, false}});
  EXPECT_EQ(r.prevalente, Cannabinoide::kThc);
  // The ceiling 40 mg: 40 / 0.589286 = 67.88 -> 67 drops, not reached in 30 days.
  EXPECT_EQ(r.gocce_tetto, 67);
  EXPECT_FALSE(r.tetto_raggiunto);
  // mg a day of the first row: 4 x 0.589286 = 2.357; CBD < 4 x 0.026786 = 0.107.
  ASSERT_TRUE(r.righe[0].thc_giorno && r.righe[0].cbd_giorno);
  EXPECT_EQ(vdl::testo_mg_intervallo(*r.righe[0].thc_giorno), "2.36");
  EXPECT_EQ(vdl::testo_mg_intervallo(*r.righe[0].cbd_giorno), "< 0.107");
  // Oil: 7x4 + 7x8 + 7x12 + 7x16 + 2x21 = 322 drops = 11.5 ml; 10 ml are
  // 280 drops, used up exactly at the end of day 28 (01/02/2027).
  EXPECT_EQ(r.gocce_totali, 322);
  EXPECT_NEAR(r.ml_necessari, 11.5, 1e-9);
  EXPECT_FALSE(r.basta);
  ASSERT_TRUE(r.ultimo_giorno_coperto);
  EXPECT_EQ(*r.ultimo_giorno_coperto, (Giorno{1, 2, 2027}));
}

TEST(TitolazioneRules, ThcCautiousPresetWorkedByHand) {
  // 1 mg a day, +1 every 7 days: 1 / 0.589286 = 1.70 -> 1; 2 -> 3.39 -> 3;
  // 3 -> 5.09 -> 5; 4 -> 6.79 -> 6. 28 days from 28/12/2026 (over the year's end).
  ParametriTitolazione p = dal_protocollo(protocollo("THC, protocollo prudente"), {28, 12, 2026}, {24, 1, 2027});
  p.ml_prescritti = 10;
  PianoTitolazione r = vdl::calcola_titolazione(p, olio_thc());
  confronta(r, {{{28, 12, 2026}, {3, 1, 2027}, 1, 7, 1, 1, false},
                {{4, 1, 2027}, {10, 1, 2027}, 8, 14, 3, 1, false},
                {{11, 1, 2027}, {17, 1, 2027}, 15, 21, 5, 1, false},
                {{18, 1, 2027}, {24, 1, 2027}, 22, 28, 6, 1, false}});
  // 7 x (1 + 3 + 5 + 6) = 105 drops = 3.75 ml: 10 ml last.
  EXPECT_EQ(r.gocce_totali, 105);
  EXPECT_TRUE(r.basta);
  EXPECT_FALSE(r.ultimo_giorno_coperto);
  // 1 drop (0.589 mg) is less than the start's 1 mg: no warning about it.
  for (const std::string& a : r.avvisi) EXPECT_EQ(a.find("Una goccia"), std::string::npos) << a;
}

TEST(TitolazioneRules, CbdRoutinePresetReachesItsCeilingWorkedByHand) {
  // 10 mg a day (5 mg twice), +10 every 3 days, at most 40, 0.241071 mg a drop:
  // 10 / 2 / 0.241071 = 20.74 -> 20; 20 -> 41.48 -> 41; 30 -> 62.22 -> 62;
  // 40 -> 82.96 -> 82, the ceiling, kept to the end. 14 days from 01/03/2027.
  ParametriTitolazione p = dal_protocollo(protocollo("CBD, protocollo di routine"), {1, 3, 2027}, {14, 3, 2027});
  p.ml_prescritti = 60;
  PianoTitolazione r = vdl::calcola_titolazione(p, olio_cbd());
  confronta(r, {{{1, 3, 2027}, {3, 3, 2027}, 1, 3, 20, 2, false},
                {{4, 3, 2027}, {6, 3, 2027}, 4, 6, 41, 2, false},
                {{7, 3, 2027}, {9, 3, 2027}, 7, 9, 62, 2, false},
                {{10, 3, 2027}, {14, 3, 2027}, 10, 14, 82, 2, true}});
  EXPECT_EQ(r.prevalente, Cannabinoide::kCbd);
  EXPECT_TRUE(r.tetto_raggiunto);
  // mg CBD a day at the ceiling: 82 x 2 x 0.241071 = 39.54 (under 40).
  EXPECT_EQ(vdl::testo_mg_intervallo(*r.righe[3].cbd_giorno), "39.54");
  // 3x2x20 + 3x2x41 + 3x2x62 + 5x2x82 = 1558 drops = 55.64 ml: 60 ml last.
  EXPECT_EQ(r.gocce_totali, 1558);
  EXPECT_NEAR(r.ml_necessari, 1558.0 / 28, 1e-9);
  EXPECT_TRUE(r.basta);
}

TEST(TitolazioneRules, ThePresetOfTheOtherCannabinoidIsRefused) {
  ParametriTitolazione p = dal_protocollo(protocollo("CBD, protocollo di routine"), {1, 3, 2027}, {14, 3, 2027});
  PianoTitolazione r = vdl::calcola_titolazione(p, olio_thc());
  ASSERT_FALSE(r.valido());
  EXPECT_EQ(r.errori.front(), "Il protocollo è per il CBD, ma in questo olio prevale il THC");
  EXPECT_TRUE(r.righe.empty());
}

TEST(TitolazioneRules, OwnStepsInDropsOverTheMonthsEnd) {
  // 2 drops, +1 every 3 days, up to 5, three doses a day, 14 days from
  // 30/01/2027: 2, 3, 4 for three days each, then 5 to the end.
  ParametriTitolazione p;
  p.inizio = 2;
  p.passo = 1;
  p.giorni_passo = 3;
  p.tetto = 5;
  p.dosi_giorno = 3;
  p.dal = {30, 1, 2027};
  p.al = {12, 2, 2027};
  p.ml_prescritti = 10;
  PianoTitolazione r = vdl::calcola_titolazione(p, olio_thc());
  confronta(r, {{{30, 1, 2027}, {1, 2, 2027}, 1, 3, 2, 3, false},
                {{2, 2, 2027}, {4, 2, 2027}, 4, 6, 3, 3, false},
                {{5, 2, 2027}, {7, 2, 2027}, 7, 9, 4, 3, false},
                {{8, 2, 2027}, {12, 2, 2027}, 10, 14, 5, 3, true}});
  // 3x3x2 + 3x3x3 + 3x3x4 + 5x3x5 = 156 drops = 5.57 ml.
  EXPECT_EQ(r.gocce_totali, 156);
  EXPECT_EQ(vdl::testo_ml(r.ml_necessari), "5.6");
  EXPECT_TRUE(r.basta);
  // mg a day at the ceiling: 15 x 0.589286 = 8.84 THC.
  EXPECT_EQ(vdl::testo_mg_intervallo(*r.righe[3].thc_giorno), "8.84");
}

TEST(TitolazioneRules, OwnDropsWithACeilingInMg) {
  // Ceiling 10 mg THC a day in 2 doses: 10 / 2 / 0.589286 = 8.49 -> 8 drops.
  // 2, +2 every 2 days: 2, 4, 6, 8 (ceiling), 10 days.
  ParametriTitolazione p;
  p.inizio = 2;
  p.passo = 2;
  p.giorni_passo = 2;
  p.unita_tetto = UnitaPasso::kMg;
  p.tetto = 10;
  p.dosi_giorno = 2;
  p.dal = {1, 6, 2027};
  p.al = {10, 6, 2027};
  PianoTitolazione r = vdl::calcola_titolazione(p, olio_thc());
  confronta(r, {{{1, 6, 2027}, {2, 6, 2027}, 1, 2, 2, 2, false},
                {{3, 6, 2027}, {4, 6, 2027}, 3, 4, 4, 2, false},
                {{5, 6, 2027}, {6, 6, 2027}, 5, 6, 6, 2, false},
                {{7, 6, 2027}, {10, 6, 2027}, 7, 10, 8, 2, true}});
  EXPECT_EQ(r.gocce_tetto, 8);
  // No oil prescribed given: nothing to compare, no warning.
  EXPECT_TRUE(r.basta);
}

TEST(TitolazioneRules, StepsSmallerThanADropMakeOneRowAndDropsAreAtLeastOne) {
  // 0.5 mg a day, +0.5 every day, once a day, 0.589286 mg a drop, ceiling 3
  // drops: 0.5 and 1.0 give 1 drop (0.85 and 1.70 rounded down, at least 1),
  // 1.5 gives 2 (2.55), 2.0 gives 3 (3.39), the ceiling, kept to the end.
  ParametriTitolazione p;
  p.unita_passi = UnitaPasso::kMg;
  p.inizio = 0.5;
  p.passo = 0.5;
  p.giorni_passo = 1;
  p.tetto = 3;
  p.dosi_giorno = 1;
  p.dal = {1, 6, 2027};
  p.al = {5, 6, 2027};
  PianoTitolazione r = vdl::calcola_titolazione(p, olio_thc());
  confronta(r, {{{1, 6, 2027}, {2, 6, 2027}, 1, 2, 1, 1, false},
                {{3, 6, 2027}, {3, 6, 2027}, 3, 3, 2, 1, false},
                {{4, 6, 2027}, {5, 6, 2027}, 4, 5, 3, 1, true}});
  // One drop (0.589 mg) is more than the 0.5 mg asked for at the start: said.
  ASSERT_FALSE(r.avvisi.empty());
  EXPECT_EQ(r.avvisi.front(), "Una goccia per dose supera già la dose iniziale di 0.5 mg al giorno");
}

TEST(TitolazioneRules, GoccePerMgTable) {
  struct Caso {
    double mg;
    int dosi;
    double goccia;
    int gocce;
  } casi[] = {
      {2.5, 1, 165.0 / 280, 4},  // 4.24
      {40, 1, 165.0 / 280, 67},  // 67.88
      {0.3, 1, 165.0 / 280, 1},  // 0.51: at least 1
      {3, 1, 0.1, 30},           // 30 exactly, though 3 / 0.1 is 29.999...
      {10, 2, 0.25, 20},         // 20 exactly
      {10, 3, 0.25, 13},         // 13.33
      {5, 0, 0.25, 1},           // no doses: 1
      {5, 1, 0, 1},              // no figure: 1
  };
  for (const Caso& c : casi)
    EXPECT_EQ(vdl::gocce_per_mg(c.mg, c.dosi, c.goccia), c.gocce) << c.mg << " " << c.dosi << " " << c.goccia;
}

TEST(TitolazioneRules, PrevailingCannabinoidAndMissingTitre) {
  FigureGoccia f;
  EXPECT_FALSE(vdl::cannabinoide_prevalente(f));
  f.thc = MgIntervallo{0.2, 0.3, false};
  EXPECT_EQ(vdl::cannabinoide_prevalente(f), Cannabinoide::kThc);  // CBD not known
  f.cbd = MgIntervallo{0.25, 0.4, false};                          // middles 0.25 < 0.325
  EXPECT_EQ(vdl::cannabinoide_prevalente(f), Cannabinoide::kCbd);
  f.thc.reset();
  EXPECT_EQ(vdl::cannabinoide_prevalente(f), Cannabinoide::kCbd);

  // No titre: drops can be planned, with no mg; mg steps cannot.
  ParametriTitolazione p;
  p.dal = {1, 6, 2027};
  p.al = {7, 6, 2027};
  PianoTitolazione r = vdl::calcola_titolazione(p, FigureGoccia{});
  ASSERT_TRUE(r.valido());
  EXPECT_FALSE(r.righe.front().thc_giorno);
  EXPECT_FALSE(r.righe.front().cbd_giorno);
  p.unita_passi = UnitaPasso::kMg;
  r = vdl::calcola_titolazione(p, FigureGoccia{});
  ASSERT_FALSE(r.valido());
  EXPECT_NE(r.errori.front().find("titolo non indicato"), std::string::npos);
}

TEST(TitolazioneRules, RangesGiveRangesAndDropsFromTheUpperFigure) {
  // FM2 THC 5-8 % in 1 g / 10 ml, 75 %, 28 drops/ml: 0.134-0.214 mg a drop.
  FigureGoccia f;
  f.thc = MgIntervallo{37.5 / 280, 60.0 / 280, false};
  ParametriTitolazione p;
  p.unita_passi = UnitaPasso::kMg;
  p.inizio = 2.5;
  p.passo = 0;
  p.tetto = 40;
  p.unita_tetto = UnitaPasso::kMg;
  p.dosi_giorno = 1;
  p.dal = {1, 6, 2027};
  p.al = {3, 6, 2027};
  PianoTitolazione r = vdl::calcola_titolazione(p, f);
  ASSERT_TRUE(r.valido());
  // 2.5 / 0.214286 = 11.67 -> 11 drops: 1.47-2.36 mg, never above 2.5.
  ASSERT_EQ(r.righe.size(), 1u);
  EXPECT_EQ(r.righe[0].gocce, 11);
  EXPECT_EQ(vdl::testo_mg_intervallo(*r.righe[0].thc_giorno), "1.47\u20132.36");
  EXPECT_FALSE(r.righe[0].cbd_giorno);
}

TEST(TitolazioneRules, ThcAboveTheConsensusCeilingIsWarned) {
  ParametriTitolazione p;
  p.inizio = 40;
  p.passo = 0;
  p.tetto = 40;
  p.dosi_giorno = 2;  // 80 drops x 0.589 = 47 mg
  p.dal = {1, 6, 2027};
  p.al = {1, 6, 2027};
  PianoTitolazione r = vdl::calcola_titolazione(p, olio_thc());
  ASSERT_TRUE(r.valido());
  bool detto = false;
  for (const std::string& a : r.avvisi) detto = detto || a.find("40 mg di THC") != std::string::npos;
  EXPECT_TRUE(detto);
}

TEST(TitolazioneRules, BadParametersAreRefusedWithTheirReason) {
  struct Caso {
    void (*cambia)(ParametriTitolazione&);
    const char* errore;
  } casi[] = {
      {[](ParametriTitolazione& p) { p.inizio = 0; }, "La dose iniziale deve essere almeno 1 goccia"},
      {[](ParametriTitolazione& p) { p.passo = -1; }, "L'aumento non può essere negativo"},
      {[](ParametriTitolazione& p) { p.giorni_passo = 0; }, "L'intervallo deve essere da 1 a 366 giorni"},
      {[](ParametriTitolazione& p) { p.tetto = 0; }, "Il tetto deve essere almeno 1 goccia"},
      {[](ParametriTitolazione& p) { p.dosi_giorno = 0; }, "Le dosi al giorno devono essere da 1 a 24"},
      {[](ParametriTitolazione& p) { p.gocce_ml = 0; }, "Le gocce per ml devono essere da 1 a 200"},
      {[](ParametriTitolazione& p) {
         p.al = {31, 5, 2027};
       },
       "La fine del piano precede il suo inizio"},
      {[](ParametriTitolazione& p) {
         p.al = {2, 6, 2028};
       },
       "Il piano può durare al massimo 366 giorni"},
      {[](ParametriTitolazione& p) {
         p.dal = {31, 2, 2027};
       },
       "Date del piano non valide"},
      {[](ParametriTitolazione& p) { p.inizio = 2.5; },
       "Le gocce sono intere: dose iniziale, aumento e tetto in gocce senza decimali"},
      {[](ParametriTitolazione& p) { p.tetto = 7.5; },
       "Le gocce sono intere: dose iniziale, aumento e tetto in gocce senza decimali"},
  };
  for (const Caso& c : casi) {
    ParametriTitolazione p;
    p.dal = {1, 6, 2027};
    p.al = {30, 6, 2027};
    c.cambia(p);
    PianoTitolazione r = vdl::calcola_titolazione(p, olio_thc());
    ASSERT_FALSE(r.valido()) << c.errore;
    EXPECT_EQ(r.errori.front(), c.errore);
    EXPECT_TRUE(r.righe.empty());
  }
}

TEST(TitolazioneRules, OilThatDoesNotCoverTheFirstDay) {
  ParametriTitolazione p;
  p.inizio = 30;
  p.passo = 0;
  p.tetto = 30;
  p.dosi_giorno = 2;
  p.dal = {1, 6, 2027};
  p.al = {2, 6, 2027};
  p.ml_prescritti = 1;  // 28 drops, the first day takes 60
  PianoTitolazione r = vdl::calcola_titolazione(p, olio_thc());
  ASSERT_TRUE(r.valido());
  EXPECT_FALSE(r.basta);
  EXPECT_FALSE(r.ultimo_giorno_coperto);
  EXPECT_EQ(r.gocce_totali, 120);
}

}  // namespace

namespace {

TEST(TitolazioneRules, NumeroCampoTable) {
  struct Caso {
    const char* testo;
    std::optional<double> valore;
  } casi[] = {
      {"2,5", 2.5},
      {" 7 ", 7},
      {"40", 40},
      {"0.25", 0.25},
      {"", std::nullopt},
      {"  ", std::nullopt},
      {"abc", std::nullopt},
      {"-1", std::nullopt},
      {"1e3", std::nullopt},
      {"5.5.5", std::nullopt},
      {".", std::nullopt},
      {"3 gocce", std::nullopt},
      {"inf", std::nullopt},
      {"0x10", std::nullopt},
  };
  for (const Caso& c : casi) EXPECT_EQ(vdl::numero_campo(c.testo), c.valore) << "'" << c.testo << "'";
}

}  // namespace
