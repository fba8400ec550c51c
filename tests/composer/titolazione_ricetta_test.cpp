#include "composer/titolazione_ricetta.h"

#include <gtest/gtest.h>

namespace {

// 1 g of "Bedrocan (THC 22% - CBD < 1%)" in 10 ml of oil.
vdl::DatiStima bedrocan() {
  vdl::DatiStima d;
  d.forma = vdl::FormaStima::kOlio;
  d.sostanze.push_back({"Bedrocan", 1, vdl::titolo_dal_nome("Bedrocan (THC 22% - CBD < 1%)")});
  d.ml = 10;
  d.posologia = 5;
  d.frequenza = 2;
  return d;
}

TEST(TitolazioneRicetta, TheEstimatesFiguresPerDropFeedThePlan) {
  // 1000 x 0.22 x 0.75 / 10 / 28 = 0.589286 mg THC a drop; CBD < 0.026786.
  vdl::FigureGoccia f = vdl::figure_goccia_da_stima(vdl::stima_cannabinoidi(bedrocan(), vdl::ImpostazioniStima{}));
  ASSERT_TRUE(f.thc && f.cbd);
  EXPECT_NEAR(f.thc->max, 165.0 / 280, 1e-9);
  EXPECT_TRUE(f.cbd->meno_di);
  EXPECT_NEAR(f.cbd->max, 7.5 / 280, 1e-9);
  EXPECT_TRUE(f.stima);
  EXPECT_EQ(f.fonte, "stima: resa 75 %, 28 gocce/ml");
  EXPECT_EQ(vdl::cannabinoide_prevalente(f), vdl::Cannabinoide::kThc);
}

TEST(TitolazioneRicetta, ThePharmacysTitrationIsNoEstimate) {
  vdl::ImpostazioniStima imp;
  imp.titolazione_thc = 16.5;
  imp.titolazione_cbd = 0.75;
  imp.gocce_ml = 30;
  vdl::FigureGoccia f = vdl::figure_goccia_da_stima(vdl::stima_cannabinoidi(bedrocan(), imp));
  ASSERT_TRUE(f.thc && f.cbd);
  EXPECT_NEAR(f.thc->max, 16.5 / 30, 1e-9);
  EXPECT_NEAR(f.cbd->max, 0.75 / 30, 1e-9);
  EXPECT_FALSE(f.stima);
  EXPECT_EQ(f.fonte, "titolazione della farmacia: THC 16.5 mg/ml, CBD 0.75 mg/ml, 30 gocce/ml");

  imp.titolazione_cbd.reset();  // CBD still estimated
  f = vdl::figure_goccia_da_stima(vdl::stima_cannabinoidi(bedrocan(), imp));
  EXPECT_TRUE(f.stima);
  EXPECT_EQ(f.fonte, "titolazione della farmacia: THC 16.5 mg/ml; stima CBD: resa 75 %, 30 gocce/ml");
}

TEST(TitolazioneRicetta, NoTitreGivesNoFigure) {
  vdl::DatiStima d = bedrocan();
  d.sostanze[0].titolo = vdl::titolo_dal_nome("Bedrocan");
  vdl::FigureGoccia f = vdl::figure_goccia_da_stima(vdl::stima_cannabinoidi(d, vdl::ImpostazioniStima{}));
  EXPECT_FALSE(f.thc);
  EXPECT_FALSE(f.cbd);
  EXPECT_FALSE(vdl::cannabinoide_prevalente(f));
}

}  // namespace
