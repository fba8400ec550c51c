/*
 * Checks the arithmetic of the converter, which turns a concentration from mg/g to mg/ml or back
 * through the density and then divides it by the drops in a gram to get the milligrams in one
 * drop. Tables pair typed texts with the outcome and the text to show. The outcome judges the
 * input only: a result that cannot be shown still counts as Ok and carries a notice instead of a
 * number. Such a notice can become the input of the drop step, which hands it on. Exact floats are
 * compared too, because the figures depend on single precision.
 */
#include "converter/converter_rules.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using vdl::EsitoConvertitore;

// Direction 1 multiplies by the density and 0 divides by it: 150 x 0.92 = 138, and 138 / 0.92 =
// 150. Only direction 0 therefore has to refuse a density of zero.
struct ConvCase {
  const char* densita;
  const char* valore;
  int direzione;
  EsitoConvertitore esito;
  const char* testo;  // for Ok
};

TEST(ConvertiConcentrazione, BothDirectionsAndTheirFailures) {
  const ConvCase cases[] = {
      {"0,92", "150", 1, EsitoConvertitore::Ok, "138.000"},
      {"0.92", "150", 1, EsitoConvertitore::Ok, "138.000"},
      {"0,92", "138", 0, EsitoConvertitore::Ok, "150.000"},
      {"0.92", "138,0", 0, EsitoConvertitore::Ok, "150.000"},
      {"0,92", "150,5", 1, EsitoConvertitore::Ok, "138.460"},
      {"0,92", "0,5", 1, EsitoConvertitore::Ok, "0.460"},
      {"-0,92", "150", 1, EsitoConvertitore::Ok, "-138.000"},
      {"0", "150", 1, EsitoConvertitore::Ok, "0.000"},  // only the other direction divides
      {" ", "150", 1, EsitoConvertitore::Ok, "0.000"},  // a blank is text and reads as 0
      {"0,92", " ", 1, EsitoConvertitore::Ok, "0.000"},
      {"0", "138", 0, EsitoConvertitore::DensitaNonValida, ""},
      {" ", "138", 0, EsitoConvertitore::DensitaNonValida, ""},
      {"1e-50", "138", 0, EsitoConvertitore::DensitaNonValida, ""},  // 0 once in single precision
      {"", "150", 1, EsitoConvertitore::TestoMancanteEntry1, ""},
      {"", "", 0, EsitoConvertitore::TestoMancanteEntry1, ""},
      {"0,92", "", 1, EsitoConvertitore::TestoMancanteEntry2, ""},
  };
  // When both texts are empty the outcome names entry1, so the density is looked at before the
  // value.
  for (const auto& c : cases) {
    auto r = vdl::converti_concentrazione(c.densita, c.valore, c.direzione);
    EXPECT_EQ(r.esito, c.esito) << c.densita << " " << c.valore << " " << c.direzione;
    // In the failing rows the empty text is only a filler and is not compared.
    if (c.esito == EsitoConvertitore::Ok) {
      EXPECT_EQ(r.testo, c.testo) << c.densita << " " << c.valore;
    }
  }
  EXPECT_EQ(vdl::converti_concentrazione(nullptr, "1", 1).esito, EsitoConvertitore::TestoMancanteEntry1);
  EXPECT_EQ(vdl::converti_concentrazione("1", nullptr, 1).esito, EsitoConvertitore::TestoMancanteEntry2);
}

TEST(ConvertiConcentrazione, SinglePrecisionAsTheWindowComputes) {
  // mg/g -> mg/ml: 0.92 x 150.3 = 138.276; the float nearest to it is
  // 138.2760009765625 (0x1.148d5p+7), which is what the product gives.
  auto r = vdl::converti_concentrazione("0,92", "150,3", 1);
  // The hexadecimal literal names one exact float, so plain equality is the right comparison and
  // no tolerance can hide a change in the last bit.
  EXPECT_EQ(r.valore, 0x1.148d5p+7f);
  EXPECT_EQ(r.testo, "138.276");
  // mg/ml -> mg/g: 140.7 / 0.93 = 151.2903225806...; the nearest float is
  // 0x1.2e94a6p+7, but in single precision 140.7f / 930 rounds to
  // 0.15129031240940094 and x 1000 to 151.29031372070312 (0x1.2e94a4p+7),
  // one step lower: the figure of the window is the float one.
  r = vdl::converti_concentrazione("0,93", "140,7", 0);
  // Both neighbouring floats print as 151.290, so only this comparison can tell in which precision
  // the division was done.
  EXPECT_EQ(r.valore, 0x1.2e94a4p+7f);
  EXPECT_EQ(r.testo, "151.290");
}

TEST(ConvertiConcentrazione, ResultsThatCannotBeShownGiveAClearText) {
  struct Case {
    const char* densita;
    const char* valore;
    int direzione;
    const char* testo;
  };
  // An infinity of either sign counts as too large, but 0 times infinity is not a number and gets
  // the other notice. All these rows remain Ok, because the texts typed were valid.
  const Case cases[] = {
      {"1e-16", "9999999999", 0, vdl::kTestoValoreTroppoGrande},  // finite, 31 characters
      {"1e-30", "9999999999", 0, vdl::kTestoValoreTroppoGrande},  // beyond single precision
      {"0,92", "1e39", 1, vdl::kTestoValoreTroppoGrande},         // the value itself overflows
      {"-1", "1e39", 1, vdl::kTestoValoreTroppoGrande},
      {"0", "1e39", 1, vdl::kTestoRisultatoNonValido},  // 0 x infinity
  };
  for (const auto& c : cases) {
    auto r = vdl::converti_concentrazione(c.densita, c.valore, c.direzione);
    EXPECT_EQ(r.esito, EsitoConvertitore::Ok);
    EXPECT_EQ(r.testo, c.testo) << c.densita << " " << c.valore;
  }
}

TEST(ConvertitoreTestoRisultato, TwentyNineCharactersFitThirtyDoNot) {
  // 1e24 has 25 digits, and the point with three decimals makes 29 characters. 2e25 has one digit
  // more and reaches 30, as does -1e24 through its sign, so both give the notice. The digits begin
  // 1000000013 because that is the float nearest to 1e24.
  std::string fits = vdl::convertitore_testo_risultato(1e24f, "%5.3f");
  EXPECT_EQ(fits.size(), 29u) << fits;
  EXPECT_EQ(fits.rfind("1000000013", 0), 0u) << fits;
  EXPECT_EQ(vdl::convertitore_testo_risultato(9.9e24f, "%5.3f").size(), 29u);
  EXPECT_EQ(vdl::convertitore_testo_risultato(2e25f, "%5.3f"), vdl::kTestoValoreTroppoGrande);
  EXPECT_EQ(vdl::convertitore_testo_risultato(-1e24f, "%5.3f"), vdl::kTestoValoreTroppoGrande) << "30 with the sign";
  EXPECT_EQ(vdl::convertitore_testo_risultato(4.928571f, "%3.2f"), "4.93");
  EXPECT_EQ(vdl::convertitore_testo_risultato(0.5f, "%5.3f"), "0.500");
  // Lets a caller tell a notice from a figure; a null pointer counts as no notice.
  EXPECT_TRUE(vdl::convertitore_testo_avviso(vdl::kTestoValoreTroppoGrande));
  EXPECT_TRUE(vdl::convertitore_testo_avviso(vdl::kTestoRisultatoNonValido));
  EXPECT_FALSE(vdl::convertitore_testo_avviso("138.000"));
  EXPECT_FALSE(vdl::convertitore_testo_avviso(nullptr));
}

struct GocciaCase {
  const char* mg;
  const char* gocce;
  EsitoConvertitore esito;
  const char* testo;
};

TEST(ThcPerGoccia, MilligramsInOneDrop) {
  const GocciaCase cases[] = {
      {"138.000", "28", EsitoConvertitore::Ok, "4.93"},
      {"138,000", "28", EsitoConvertitore::Ok, "4.93"},
      {"150.000", "28", EsitoConvertitore::Ok, "5.36"},
      {"138", "30", EsitoConvertitore::Ok, "4.60"},
      {" ", "28", EsitoConvertitore::Ok, "0.00"},
      {"138", "-28", EsitoConvertitore::Ok, "-4.93"},
      {"138", "0", EsitoConvertitore::GocceNonValide, ""},
      {"138", "zero", EsitoConvertitore::GocceNonValide, ""},
      {"138", "1e-50", EsitoConvertitore::GocceNonValide, ""},
      {"", "28", EsitoConvertitore::TestoMancante, ""},
      {"138", "", EsitoConvertitore::TestoMancante, ""},
      {"1e30", "1e-8", EsitoConvertitore::Ok, vdl::kTestoValoreTroppoGrande},
      {vdl::kTestoValoreTroppoGrande, "28", EsitoConvertitore::Ok, vdl::kTestoValoreTroppoGrande},
      {vdl::kTestoRisultatoNonValido, "28", EsitoConvertitore::Ok, vdl::kTestoRisultatoNonValido},
      {vdl::kTestoValoreTroppoGrande, "0", EsitoConvertitore::GocceNonValide, ""},
  };
  // A notice arriving in place of the milligrams comes back unchanged instead of being read as a
  // number. The drops are still checked: with 0 drops even a notice gives GocceNonValide. Negative
  // drops are accepted and only turn the sign, and 1e30 / 1e-8 is a finite float whose 39 digits
  // are too many to show.
  for (const auto& c : cases) {
    auto r = vdl::thc_per_goccia(c.mg, c.gocce);
    EXPECT_EQ(r.esito, c.esito) << c.mg << " / " << c.gocce;
    if (c.esito == EsitoConvertitore::Ok) {
      EXPECT_EQ(r.testo, c.testo) << c.mg << " / " << c.gocce;
    }
  }
  // 138 / 28 = 4.928571428...: the nearest float, 4.9285712242126465.
  auto r = vdl::thc_per_goccia("138", "28");
  EXPECT_EQ(r.valore, 0x1.3b6db6p+2f);
}

TEST(ConvertitoreMessaggio, TheLinesOnStandardOutput) {
  EXPECT_STREQ(vdl::convertitore_messaggio(EsitoConvertitore::TestoMancanteEntry1), "testo mancante entry1");
  EXPECT_STREQ(vdl::convertitore_messaggio(EsitoConvertitore::TestoMancanteEntry2), "testo mancante entry2");
  EXPECT_STREQ(vdl::convertitore_messaggio(EsitoConvertitore::DensitaNonValida), "densità non valida");
  EXPECT_STREQ(vdl::convertitore_messaggio(EsitoConvertitore::TestoMancante), "testo mancante");
  EXPECT_STREQ(vdl::convertitore_messaggio(EsitoConvertitore::GocceNonValide), "gocce per grammo non valide");
  // Ok has an empty line, not a null pointer, which EXPECT_STREQ would report as different.
  EXPECT_STREQ(vdl::convertitore_messaggio(EsitoConvertitore::Ok), "");
}

}  // namespace
