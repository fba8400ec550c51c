#include "registries/titoli_file.h"

#include <gtest/gtest.h>

#include <string>

#include "composer/prescription_state.h"
#include "composer/stima_ricetta.h"
#include "storage/crypto_file.h"
#include "storage/io_seam.h"
#include "support/temp_dir.h"

using vdl_test::TempWorkdir;

namespace {

class TitoliFileTest : public ::testing::Test {
 protected:
  void SetUp() override {
    vdl::crypto_reset();
    vdl::io::io_reset();
    vdl::prescription_state_reset();
  }
  void TearDown() override {
    vdl::io::io_reset();
    vdl::prescription_state_reset();
  }
  TempWorkdir env;
};

std::string raw(const std::string& a, const std::string& b, const std::string& c) {
  std::string r(180, '\0');
  r.replace(0, a.size(), a);
  r.replace(60, b.size(), b);
  r.replace(120, c.size(), c);
  return r;
}

TEST_F(TitoliFileTest, StoresReplacesAndRemovesTheBatchTitreOfAName) {
  EXPECT_FALSE(vdl::titolo_lotto("Cannabis flos"));
  ASSERT_TRUE(vdl::salva_titolo_lotto("Cannabis flos", {" 19 ", "< 1"}));
  ASSERT_TRUE(vdl::salva_titolo_lotto("FM2", {"5-8", "7,5-12"}));
  EXPECT_EQ(env.read("titoli.bin"), raw("Cannabis flos", "19", "< 1") + raw("FM2", "5-8", "7,5-12"));
  ASSERT_TRUE(vdl::salva_titolo_lotto("Cannabis flos", {"21", ""}));
  EXPECT_EQ(env.read("titoli.bin"), raw("FM2", "5-8", "7,5-12") + raw("Cannabis flos", "21", ""));
  vdl::Titolo t = vdl::titolo_materia_prima("Cannabis flos");
  ASSERT_TRUE(t.thc);
  EXPECT_EQ(t.thc->max, 21);
  EXPECT_FALSE(t.cbd);
  EXPECT_EQ(vdl::fonte_titolo("Cannabis flos"), vdl::FonteTitolo::kLotto);
  ASSERT_TRUE(vdl::salva_titolo_lotto("Cannabis flos", {"", ""}));
  EXPECT_EQ(env.read("titoli.bin"), raw("FM2", "5-8", "7,5-12"));
  EXPECT_EQ(vdl::fonte_titolo("Cannabis flos"), vdl::FonteTitolo::kNessuna);
}

TEST_F(TitoliFileTest, TheNameWinsOverAStoredBatchTitre) {
  ASSERT_TRUE(vdl::salva_titolo_lotto("Bedrocan THC 22%", {"19", ""}));
  vdl::Titolo t = vdl::titolo_materia_prima("Bedrocan THC 22%");
  ASSERT_TRUE(t.thc);
  EXPECT_EQ(t.thc->max, 22);
  EXPECT_EQ(vdl::fonte_titolo("Bedrocan THC 22%"), vdl::FonteTitolo::kNome);
}

TEST_F(TitoliFileTest, ATextThatIsNoPercentageIsRefusedAndNothingIsWritten) {
  ASSERT_TRUE(vdl::salva_titolo_lotto("FM2", {"6", "8"}));
  const std::string prima = env.read("titoli.bin");
  std::string errore;
  EXPECT_FALSE(vdl::salva_titolo_lotto("FM2", {"sei", "8"}, &errore));
  EXPECT_NE(errore.find("THC"), std::string::npos);
  EXPECT_FALSE(vdl::salva_titolo_lotto("FM2", {"6", "120"}, &errore));
  EXPECT_NE(errore.find("CBD"), std::string::npos);
  EXPECT_EQ(env.read("titoli.bin"), prima);
}

TEST_F(TitoliFileTest, AFailedWriteLeavesTheFileAsItWas) {
  ASSERT_TRUE(vdl::salva_titolo_lotto("FM2", {"6", "8"}));
  const std::string prima = env.read("titoli.bin");
  for (int n = 1; n <= 12; ++n) {
    vdl::io::io_fail_nth(n);
    bool ok = vdl::salva_titolo_lotto("Cannabis flos", {"19", ""});
    vdl::io::io_reset();
    if (ok) break;
    EXPECT_EQ(env.read("titoli.bin"), prima) << "fault at operation " << n;
  }
}

TEST_F(TitoliFileTest, ARenamedRawMaterialKeepsItsTitre) {
  ASSERT_TRUE(vdl::salva_titolo_lotto("Flos lotto 1", {"19", "1"}));
  ASSERT_TRUE(vdl::rinomina_titolo_lotto("Flos lotto 1", "Flos lotto 2"));
  EXPECT_FALSE(vdl::titolo_lotto("Flos lotto 1"));
  ASSERT_TRUE(vdl::titolo_lotto("Flos lotto 2"));
  EXPECT_EQ(vdl::titolo_lotto("Flos lotto 2")->thc, "19");
}

// The composition in the state gives the estimate's inputs: the substances
// with the titre of their name or of their batch, the oil's millilitres once
// the excipient has closed the composition.
TEST_F(TitoliFileTest, TheEstimateOfTheCompositionInTheState) {
  ASSERT_TRUE(vdl::salva_titolo_lotto("Cannabis flos", {"20", "1"}));
  Global_ff = "Estratto oleoso";
  Ricetta_sostanze_nome[0] = "Cannabis flos";
  Ricetta_sostanze_quantita[0] = "1";
  Ricetta_sostanze_count = 1;
  ricetta.quantita_eccipiente = "10";
  ricetta.posologia = "5";
  ricetta.frequenza = "2";
  // Not closed by the excipient yet: no millilitres, no figure.
  EXPECT_EQ(vdl::riga_stima_ricetta(), "");
  Global_ecp = "Olio di oliva";
  // 1000 x 0.20 x 0.75 / 10 / 28 x 10 = 5.357 THC; CBD 0.268.
  EXPECT_EQ(vdl::riga_stima_ricetta(), "≈ 5.36 mg THC + 0.268 mg CBD al giorno (stima: resa 75 %, 28 gocce/ml)");
  Impostazioni_stima.gocce_ml = 20;
  Impostazioni_stima.resa = 80;
  // 1000 x 0.20 x 0.80 / 10 / 20 x 10 = 8.00; CBD 0.400.
  EXPECT_EQ(vdl::riga_stima_ricetta(), "≈ 8.00 mg THC + 0.400 mg CBD al giorno (stima: resa 80 %, 20 gocce/ml)");
  Prima_prescrizione = 1;
  vdl::Stima s = vdl::stima_ricetta();
  ASSERT_EQ(s.avvisi.size(), 1u);
  EXPECT_NE(s.avvisi[0].find("Prima prescrizione"), std::string::npos);
}

}  // namespace
