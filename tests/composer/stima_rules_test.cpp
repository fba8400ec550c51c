#include "composer/stima_rules.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace {

using vdl::Intervallo;
using vdl::Titolo;

Intervallo v(double x) { return {x, x, false}; }
Intervallo r(double a, double b) { return {a, b, false}; }
Intervallo meno(double x) { return {0, x, true}; }

std::string mostra(const std::optional<Intervallo>& i) {
  if (!i) return "-";
  return (i->meno_di ? "<" : "") + std::to_string(i->min) + ".." + std::to_string(i->max);
}

struct NomeCase {
  const char* nome;
  std::optional<Intervallo> thc, cbd;
};

TEST(TitoloDalNome, ReadsTheTitreAsDoctorsWriteIt) {
  const NomeCase casi[] = {
      {"Cannabis FM2 (THC 6% - CBD 8%)", v(6), v(8)},
      {"Bedrocan THC 22%", v(22), std::nullopt},
      {"Bedrocan THC 22,5%", v(22.5), std::nullopt},
      {"bedrocan thc 22.5 %", v(22.5), std::nullopt},
      {"FM2 THC 5-8% CBD 7.5-12%", r(5, 8), r(7.5, 12)},
      {"FM2 THC 5 - 8 % CBD 7,5-12 %", r(5, 8), r(7.5, 12)},
      {"Bedrolite THC < 1 %, CBD ~9 %", meno(1), v(9)},
      {"FM1 THC 13-20% CBD <1%", r(13, 20), meno(1)},
      {"Bediol 6,3% THC, 8% CBD", v(6.3), v(8)},
      {"Olio CBD:9%", std::nullopt, v(9)},
      {"Bedrocan THC=22%", v(22), std::nullopt},
      // A name that mentions THC or CBD without a figure states nothing.
      {"Bedrocan (THC)", std::nullopt, std::nullopt},
      {"Olio ad alto THC", std::nullopt, std::nullopt},
      {"Bedrocan THC 22", std::nullopt, std::nullopt},
      {"THC 22 mg", std::nullopt, std::nullopt},
      // Never inferred from the variety.
      {"FM2", std::nullopt, std::nullopt},
      {"Bedrocan", std::nullopt, std::nullopt},
      {"Bediol", std::nullopt, std::nullopt},
      // Not THC itself, and figures out of range.
      {"Estratto THCV 5%", std::nullopt, std::nullopt},
      {"THC 150%", std::nullopt, std::nullopt},
      {"THC 8-5%", std::nullopt, std::nullopt},
      {"", std::nullopt, std::nullopt},
  };
  for (const NomeCase& c : casi) {
    Titolo t = vdl::titolo_dal_nome(c.nome);
    EXPECT_EQ(mostra(t.thc), mostra(c.thc)) << c.nome;
    EXPECT_EQ(mostra(t.cbd), mostra(c.cbd)) << c.nome;
  }
}

TEST(PercentualeDaTesto, ReadsATypedBatchTitre) {
  struct Caso {
    const char* testo;
    bool valido;
    std::optional<Intervallo> atteso;
  };
  const Caso casi[] = {
      {"22", true, v(22)},          {"6,3", true, v(6.3)},       {" 6.3 % ", true, v(6.3)},
      {"5-8", true, r(5, 8)},       {"5–8%", true, r(5, 8)},     {"< 1", true, meno(1)},
      {"≤1 %", true, meno(1)},      {"", true, std::nullopt},    {"   ", true, std::nullopt},
      {"abc", false, std::nullopt}, {"5-", false, std::nullopt}, {"120", false, std::nullopt},
      {"8-5", false, std::nullopt}, {"-1", false, std::nullopt}, {"22 mg", false, std::nullopt},
  };
  for (const Caso& c : casi) {
    bool valido = !c.valido;
    std::optional<Intervallo> p = vdl::percentuale_da_testo(c.testo, &valido);
    EXPECT_EQ(valido, c.valido) << c.testo;
    EXPECT_EQ(mostra(p), mostra(c.atteso)) << c.testo;
  }
}

TEST(TestiStima, PercentagesTitresAndMilligrams) {
  EXPECT_EQ(vdl::testo_percentuale(v(22)), "22 %");
  EXPECT_EQ(vdl::testo_percentuale(v(6.3)), "6.3 %");
  EXPECT_EQ(vdl::testo_percentuale(r(5, 8)), "5–8 %");
  EXPECT_EQ(vdl::testo_percentuale(meno(1)), "< 1 %");
  EXPECT_EQ(vdl::testo_titolo(Titolo{v(22), meno(1)}), "THC 22 %, CBD < 1 %");
  EXPECT_EQ(vdl::testo_titolo(Titolo{}), "titolo non indicato");
  EXPECT_EQ(vdl::testo_mg(v(0.5892857)), "0.589");
  EXPECT_EQ(vdl::testo_mg(v(5.892857)), "5.89");
  EXPECT_EQ(vdl::testo_mg(r(0.1339, 0.2143)), "0.134–0.214");
  EXPECT_EQ(vdl::testo_mg(meno(0.026786)), "< 0.027");
}

struct StimaCase {
  const char* nome_caso;
  vdl::FormaStima forma;
  std::vector<vdl::SostanzaStima> sostanze;
  double ml, posologia, frequenza;
  vdl::ImpostazioniStima imp;
  // Expected texts of the figures ("-" not known).
  const char *thc_unita, *cbd_unita, *thc_dose, *cbd_dose, *thc_giorno, *cbd_giorno;
  const char* riga;  // the printed line
};

std::string t(const std::optional<Intervallo>& i) { return i ? vdl::testo_mg(*i) : "-"; }

vdl::SostanzaStima sost(const char* nome, double grammi) { return {nome, grammi, vdl::titolo_dal_nome(nome)}; }

vdl::ImpostazioniStima impostazioni(double resa, std::optional<double> thc, std::optional<double> cbd, double gocce) {
  vdl::ImpostazioniStima i;
  i.resa = resa;
  i.titolazione_thc = thc;
  i.titolazione_cbd = cbd;
  i.gocce_ml = gocce;
  return i;
}

// Every figure worked out by hand:
// - Bedrocan 22 %, 1 g in 10 ml, yield 75 %, 28 drops/ml: 1000 x 0.22 x 0.75
//   / 10 / 28 = 165 / 280 = 0.5893 mg THC a drop; 5 drops = 2.946; twice a
//   day = 5.893. CBD < 1 %: 7.5 / 280 = < 0.0268 a drop, < 0.268 a day.
// - FM2 THC 5-8 %, CBD 7.5-12 %, same oil: THC 37.5/280 = 0.1339 to
//   60/280 = 0.2143 a drop; CBD 56.25/280 = 0.2009 to 90/280 = 0.3214; 10
//   drops a day: 1.34-2.14 and 2.01-3.21.
// - Titration 7 mg/ml THC, 9 mg/ml CBD (no yield), 28 drops/ml: 0.25 and
//   0.3214 a drop; 10 drops a day: 2.50 and 3.21.
// - Bedrocan, 20 drops/ml: 165 / 200 = 0.825 a drop; 4 drops 3.30, twice a day 6.60.
// - Sachets of 0.1 g Bedrocan 22 %: 1000 x 0.1 x 0.22 = 22 mg THC a sachet,
//   one twice a day: 44 mg; CBD < 1 %: < 1 mg a sachet.
// - Decarboxylated capsules of 0.05 g Bediol (THC 6.3 %, CBD 8 %): 3.15 mg
//   THC and 4 mg CBD a capsule; 2 three times a day: 6.30 / 8.00 a dose,
//   18.90 / 24.00 a day.
// - Bedrocan 0.5 g + FM2 0.5 g in 10 ml, 75 %, 28: THC (110 + 25..40) x 0.75
//   / 280 = 0.3616..0.4018 a drop; CBD unknown (Bedrocan states none).
TEST(StimaCannabinoidi, HandWorkedCases) {
  using F = vdl::FormaStima;
  vdl::ImpostazioniStima base;
  const StimaCase casi[] = {
      {"olio Bedrocan",
       F::kOlio,
       {sost("Bedrocan THC 22% CBD <1%", 1)},
       10,
       5,
       2,
       base,
       "0.589",
       "< 0.027",
       "2.95",
       "< 0.134",
       "5.89",
       "< 0.268",
       "≈ 5.89 mg THC + < 0.268 mg CBD al giorno (stima: resa 75 %, 28 gocce/ml)"},
      {"olio FM2 intervalli",
       F::kOlio,
       {sost("FM2 THC 5-8% CBD 7,5-12%", 1)},
       10,
       10,
       1,
       base,
       "0.134–0.214",
       "0.201–0.321",
       "1.34–2.14",
       "2.01–3.21",
       "1.34–2.14",
       "2.01–3.21",
       "≈ 1.34–2.14 mg THC + 2.01–3.21 mg CBD al giorno (stima: resa 75 %, 28 gocce/ml)"},
      {"titolazione al posto della resa",
       F::kOlio,
       {sost("Bediol THC 6,3% CBD 8%", 1)},
       10,
       5,
       2,
       impostazioni(75, 7, 9, 28),
       "0.250",
       "0.321",
       "1.25",
       "1.61",
       "2.50",
       "3.21",
       "≈ 2.50 mg THC + 3.21 mg CBD al giorno (titolazione: THC 7 mg/ml, CBD 9 mg/ml, 28 gocce/ml)"},
      {"titolazione senza titolo",
       F::kOlio,
       {sost("Cannabis flos", 1)},
       10,
       5,
       2,
       impostazioni(75, 7, 9, 28),
       "0.250",
       "0.321",
       "1.25",
       "1.61",
       "2.50",
       "3.21",
       "≈ 2.50 mg THC + 3.21 mg CBD al giorno (titolazione: THC 7 mg/ml, CBD 9 mg/ml, 28 gocce/ml)"},
      {"gocce per ml",
       F::kOlio,
       {sost("Bedrocan THC 22%", 1)},
       10,
       4,
       2,
       impostazioni(75, {}, {}, 20),
       "0.825",
       "-",
       "3.30",
       "-",
       "6.60",
       "-",
       "≈ 6.60 mg THC al giorno, CBD non indicato (stima: resa 75 %, 20 gocce/ml)"},
      {"cartine",
       F::kUnita,
       {sost("Bedrocan THC 22% CBD <1%", 0.1)},
       0,
       1,
       2,
       base,
       "22.00",
       "< 1.00",
       "22.00",
       "< 1.00",
       "44.00",
       "< 2.00",
       "≈ 44.00 mg THC + < 2.00 mg CBD al giorno (titolo dichiarato: THC 22 %, CBD < 1 %)"},
      {"capsule decarbossilate",
       F::kCapsuleDecarbossilate,
       {sost("Bediol THC 6,3% CBD 8%", 0.05)},
       0,
       2,
       3,
       base,
       "3.15",
       "4.00",
       "6.30",
       "8.00",
       "18.90",
       "24.00",
       "≈ 18.90 mg THC + 24.00 mg CBD al giorno, contenuto teorico (titolo dichiarato: THC 6.3 %, CBD 8 %)"},
      {"due sostanze",
       F::kOlio,
       {sost("Bedrocan THC 22%", 0.5), sost("FM2 THC 5-8% CBD 7.5-12%", 0.5)},
       10,
       5,
       2,
       base,
       "0.362–0.402",
       "-",
       "1.81–2.01",
       "-",
       "3.62–4.02",
       "-",
       "≈ 3.62–4.02 mg THC al giorno, CBD non indicato (stima: resa 75 %, 28 gocce/ml)"},
      {"nessun titolo", F::kOlio, {sost("Cannabis flos", 1)}, 10, 5, 2, base, "-", "-", "-", "-", "-", "-", ""},
      {"olio senza ml", F::kOlio, {sost("Bedrocan THC 22%", 1)}, 0, 5, 2, base, "-", "-", "-", "-", "-", "-", ""},
  };
  for (const StimaCase& c : casi) {
    vdl::DatiStima d;
    d.forma = c.forma;
    d.sostanze = c.sostanze;
    d.ml = c.ml;
    d.posologia = c.posologia;
    d.frequenza = c.frequenza;
    vdl::Stima s = vdl::stima_cannabinoidi(d, c.imp);
    EXPECT_EQ(t(s.thc_unita), c.thc_unita) << c.nome_caso;
    EXPECT_EQ(t(s.cbd_unita), c.cbd_unita) << c.nome_caso;
    EXPECT_EQ(t(s.thc_dose), c.thc_dose) << c.nome_caso;
    EXPECT_EQ(t(s.cbd_dose), c.cbd_dose) << c.nome_caso;
    EXPECT_EQ(t(s.thc_giorno), c.thc_giorno) << c.nome_caso;
    EXPECT_EQ(t(s.cbd_giorno), c.cbd_giorno) << c.nome_caso;
    EXPECT_EQ(vdl::riga_stima_stampa(s), c.riga) << c.nome_caso;
  }
}

TEST(StimaCannabinoidi, TheFigureOfTheIssueToTheThirdDecimal) {
  vdl::DatiStima d;
  d.forma = vdl::FormaStima::kOlio;
  d.sostanze = {sost("Bedrocan THC 22%", 1)};
  d.ml = 10;
  d.posologia = 10;
  d.frequenza = 1;
  vdl::Stima s = vdl::stima_cannabinoidi(d, {});
  ASSERT_TRUE(s.thc_unita && s.thc_giorno);
  EXPECT_NEAR(s.thc_unita->max, 0.589, 0.0005);
  EXPECT_NEAR(s.thc_giorno->max, 5.89, 0.005);
}

std::vector<std::string> avvisi(const char* nome, double grammi, double posologia, double frequenza, bool prima) {
  vdl::DatiStima d;
  d.forma = vdl::FormaStima::kOlio;
  d.sostanze = {sost(nome, grammi)};
  d.ml = 10;
  d.posologia = posologia;
  d.frequenza = frequenza;
  d.prima_prescrizione = prima;
  return vdl::stima_cannabinoidi(d, {}).avvisi;
}

bool contiene(const std::vector<std::string>& v, const char* parte) {
  for (const std::string& s : v)
    if (s.find(parte) != std::string::npos) return true;
  return false;
}

TEST(StimaCannabinoidi, Warnings) {
  // 5.89 mg a day: no ceiling warning; above 2.5 for a first prescription.
  EXPECT_TRUE(avvisi("Bedrocan THC 22%", 1, 5, 2, false).empty());
  EXPECT_TRUE(contiene(avvisi("Bedrocan THC 22%", 1, 5, 2, true), "Prima prescrizione"));
  // 2 g in 10 ml, 20 drops three times a day: 1000 x 2 x 0.22 x 0.75 / 10 /
  // 28 x 60 = 70.7 mg a day, above the 40 mg of the consensus.
  std::vector<std::string> a = avvisi("Bedrocan THC 22%", 2, 20, 3, false);
  EXPECT_TRUE(contiene(a, "oltre 40 mg")) << (a.empty() ? "" : a[0]);
  EXPECT_TRUE(contiene(a, "dolore cronico"));
  // FM2 at 10 drops a day: 1.34-2.14 mg, under 2.5 even at the top.
  EXPECT_TRUE(avvisi("FM2 THC 5-8% CBD 7.5-12%", 1, 10, 1, true).empty());
  // A range whose top passes 2.5 warns.
  EXPECT_TRUE(contiene(avvisi("FM2 THC 5-8% CBD 7.5-12%", 1, 10, 2, true), "Prima prescrizione"));
  // No titre.
  std::vector<std::string> n = avvisi("Cannabis flos", 1, 5, 2, true);
  ASSERT_EQ(n.size(), 1u);
  EXPECT_NE(n[0].find("titolo non indicato"), std::string::npos);
  EXPECT_NE(n[0].find("Cannabis flos"), std::string::npos);
}

TEST(StimaCannabinoidi, WindowTextLabelsEachKindOfFigure) {
  vdl::DatiStima d;
  d.forma = vdl::FormaStima::kOlio;
  d.sostanze = {sost("Bedrocan THC 22% CBD <1%", 1)};
  d.ml = 10;
  d.posologia = 5;
  d.frequenza = 2;
  std::string olio = vdl::testo_stima_finestra(vdl::stima_cannabinoidi(d, {}));
  EXPECT_NE(olio.find("Per goccia: 0.589 mg THC + < 0.027 mg CBD"), std::string::npos) << olio;
  EXPECT_NE(olio.find("Al giorno: 5.89 mg THC"), std::string::npos) << olio;
  EXPECT_NE(olio.find("stima: resa 75 %, 28 gocce/ml"), std::string::npos) << olio;
  d.forma = vdl::FormaStima::kUnita;
  d.sostanze[0].grammi = 0.1;
  std::string unita = vdl::testo_stima_finestra(vdl::stima_cannabinoidi(d, {}));
  EXPECT_NE(unita.find("Per unità: 22.00 mg THC"), std::string::npos) << unita;
  EXPECT_NE(unita.find("contenuto nel fiore"), std::string::npos) << unita;
  d.forma = vdl::FormaStima::kCapsuleDecarbossilate;
  EXPECT_NE(vdl::testo_stima_finestra(vdl::stima_cannabinoidi(d, {})).find("contenuto teorico, perdite non stimate"),
            std::string::npos);
  d.sostanze = {sost("Cannabis flos", 0.1)};
  std::string senza = vdl::testo_stima_finestra(vdl::stima_cannabinoidi(d, {}));
  EXPECT_NE(senza.find("Per unità: titolo non indicato"), std::string::npos) << senza;
  EXPECT_NE(senza.find("Attenzione: Materia prima senza titolo"), std::string::npos) << senza;
  // The warnings come first, where the window shows them without scrolling.
  EXPECT_EQ(senza.rfind("Attenzione: ", 0), 0u) << senza;
}

TEST(ImpostazioniStima, FromTheTextsOfTheWindow) {
  std::vector<std::string> errori;
  vdl::ImpostazioniStima i = vdl::impostazioni_da_testi("80", "", "", "", &errori);
  EXPECT_TRUE(errori.empty());
  EXPECT_EQ(i.resa, 80);
  EXPECT_EQ(i.gocce_ml, 28);
  EXPECT_FALSE(i.titolazione_thc || i.titolazione_cbd);
  i = vdl::impostazioni_da_testi("", "7,5", "10", "20", &errori);
  EXPECT_TRUE(errori.empty());
  EXPECT_EQ(i.resa, 75);
  EXPECT_EQ(i.titolazione_thc, 7.5);
  EXPECT_EQ(i.titolazione_cbd, 10);
  EXPECT_EQ(i.gocce_ml, 20);
  // Texts that are not numbers in range keep the defaults, each with its line.
  i = vdl::impostazioni_da_testi("150", "abc", "0", "0", &errori);
  EXPECT_EQ(errori.size(), 4u);
  EXPECT_EQ(i, vdl::ImpostazioniStima{});
  vdl::TestiImpostazioni testi = vdl::testi_impostazioni(vdl::impostazioni_da_testi("75 %", "7.5", "", "28", nullptr));
  EXPECT_EQ(testi.resa, "75");
  EXPECT_EQ(testi.titolazione_thc, "7.5");
  EXPECT_EQ(testi.titolazione_cbd, "");
  EXPECT_EQ(testi.gocce_ml, "28");
}

}  // namespace
