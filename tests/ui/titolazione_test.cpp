// The titration plan from the prescription window: the button, the dialog
// (a preset or the doctor's own steps, the summary as the doctor types) and
// the page handed to the document opener.
#include <glib.h>
#include <gtest/gtest.h>
#include <gtk/gtk.h>

#include <string>
#include <vector>

#include "composer/arithmetic.h"
#include "composer/prescription_state.h"
#include "composer/prescrizione_handlers.h"
#include "printing/document_opener.h"
#include "printing/titolazione_window.h"
#include "registries/medici_file.h"
#include "shell/openers.h"
#include "shell/startup_fonts.h"
#include "shell/support.h"
#include "shell/windows.h"
#include "storage/crypto_file.h"
#include "support/pdf_tools.h"
#include "support/ui_env.h"
#include "ui/registry_windows_support.h"

using namespace vdl_test;

namespace {

class TitolazioneWindowTest : public UiTest {
 protected:
  void SetUp() override {
    UiTest::SetUp();
    vdl::font_config_startup();
    vdl::crypto_reset();
    vdl::prescription_state_reset();
    vdl::medici_reset_state();
    env->write("default.bin", record_of({"Anna", "Verdi", "Via Roma 1", "Palermo", "PA", "90100", "091555", "E77",
                                         "anna@posta.it", "Centro Sud", "ASP Palermo", "Neurologia"}));
    env->write("pazienti.bin",
               record_of({"ROSSI MARIO", "Via Lago 2", "Enna", "EN", "94100", "0935111", "RSS01", "61", "M", "ASP 4"}));
  }
  // The prescription window with an oil extract composed: 1 g of `nome` in
  // 10 ml of olive oil.
  GtkWidget* apri_olio(const char* nome = "Bedrocan (THC 22% - CBD < 1%)") {
    prescrizione();
    pump();
    EXPECT_NE(Prescrizione, nullptr);
    Salva_prescrizione = 1;
    ricetta.forma = "Estratto oleoso";
    Global_ff = "Estratto oleoso";
    Ricetta_sostanze_count = 1;
    Ricetta_sostanze_nome[0] = nome;
    Ricetta_sostanze_quantita[0] = "1";
    aggiorna_sostanze_ricetta();
    ricetta.nome_eccipiente = "Olio di oliva";
    Global_ecp = "Olio di oliva";
    ricetta.quantita_eccipiente = "10";
    Eccipiente_aggiunto = 1;  // the excipient closed the composition
    return Prescrizione;
  }
  GtkWidget* dialogo() {
    click(W(Prescrizione, "btt_titolazione"));
    pump();
    EXPECT_NE(Titolazione, nullptr);
    return Titolazione;
  }
  void wait_opener() {
    gint64 end = g_get_monotonic_time() + 5 * G_USEC_PER_SEC;
    while (vdl::document_opener_running() > 0 && g_get_monotonic_time() < end) pump();
  }
  std::string esito() { return text_of(W(Titolazione, "label_tit_esito")); }
  // pdftotext -layout with every run of blanks made one: a row per line.
  static std::string righe(const std::string& pdf) {
    std::string out, testo = run_output({"pdftotext", "-layout", pdf, "-"});
    bool blank = false;
    for (char c : testo) {
      if (c == ' ') {
        blank = true;
        continue;
      }
      if (blank && c != '\n' && !out.empty() && out.back() != '\n') out += ' ';
      blank = false;
      out += c;
    }
    return out;
  }
};

TEST_F(TitolazioneWindowTest, TheThcRoutinePresetPrintsTheHandWorkedTableWithTheCodeAndNoName) {
  apri_olio();
  GtkWidget* d = nullptr;
  // The pharmacy's titration in the estimate's settings: 16.5 mg THC/ml,
  // 0.75 mg CBD/ml; 28 drops/ml: 0.589286 and 0.026786 mg a drop, as 1 g of
  // THC 22 % in 10 ml at 75 %.
  Impostazioni_stima.titolazione_thc = 16.5;
  Impostazioni_stima.titolazione_cbd = 0.75;
  d = dialogo();
  gtk_combo_box_set_active(GTK_COMBO_BOX(W(d, "combo_tit_protocollo")), 1);  // THC, routine
  pump();
  EXPECT_EQ(text_of(W(d, "entry_tit_inizio")), "2.5");
  EXPECT_EQ(text_of(W(d, "entry_tit_passo")), "2.5");
  EXPECT_EQ(text_of(W(d, "entry_tit_giorni")), "7");
  EXPECT_EQ(text_of(W(d, "entry_tit_tetto")), "40");
  EXPECT_EQ(text_of(W(d, "entry_tit_dosi")), "1");
  set_text(W(d, "entry_tit_dal"), "05/01/2027");
  set_text(W(d, "entry_tit_al"), "03/02/2027");
  pump();
  EXPECT_NE(esito().find("5 righe, 30 giorni"), std::string::npos) << esito();
  EXPECT_NE(esito().find("Olio necessario: 11.5 ml; prescritto: 10.0 ml."), std::string::npos) << esito();
  EXPECT_NE(esito().find("copre fino al 01/02/2027"), std::string::npos) << esito();
  EXPECT_NE(text_of(W(d, "label_tit_figure")).find("THC 0.589 mg, CBD 0.027 mg per goccia"), std::string::npos)
      << text_of(W(d, "label_tit_figure"));

  size_t prima = opened_paths().size();
  click(W(d, "btt_tit_stampa"));
  wait_opener();
  std::vector<std::string> paths = opened_paths();
  ASSERT_EQ(paths.size(), prima + 1);
  std::string pdf = env->root() + "/work/" + paths.back();
  std::string t = righe(pdf);
  for (const char* r : {"05/01/2027 11/01/2027 1-7 4 1 2.36 0.107", "12/01/2027 18/01/2027 8-14 8 1 4.71 0.214",
                        "19/01/2027 25/01/2027 15-21 12 1 7.07 0.321", "26/01/2027 01/02/2027 22-28 16 1 9.43 0.429",
                        "02/02/2027 03/02/2027 29-30 21 1 12.38 0.562"})
    EXPECT_NE(t.find(std::string("\n") + r + "\n"), std::string::npos) << r << "\n" << t;
  EXPECT_NE(t.find("Codice paziente: RSS01"), std::string::npos) << t;
  EXPECT_NE(t.find("g 1 in Olio di oliva ml 10"), std::string::npos) << t;
  std::string tutto = pdf_all_text(pdf);  // the sentence wraps
  EXPECT_NE(tutto.find("titolazione della farmacia: THC 16.5 mg/ml, CBD 0.75 mg/ml, 28 gocce/ml"), std::string::npos)
      << tutto;
  EXPECT_NE(t.find("Dott. Anna Verdi"), std::string::npos) << t;
  EXPECT_EQ(t.find("ROSSI"), std::string::npos) << t;
  EXPECT_EQ(t.find("MARIO"), std::string::npos) << t;
  EXPECT_EQ(t.find("stima"), std::string::npos) << t;  // a titration, not an estimate
}

TEST_F(TitolazioneWindowTest, OwnStepsInDropsWithoutATitrePrintDropsAndSayNoTitre) {
  apri_olio("Bedrocan");  // a name stating no titre: no figure is inferred
  GtkWidget* d = dialogo();
  set_text(W(d, "entry_tit_inizio"), "2");
  set_text(W(d, "entry_tit_passo"), "1");
  set_text(W(d, "entry_tit_giorni"), "3");
  set_text(W(d, "entry_tit_tetto"), "5");
  set_text(W(d, "entry_tit_dosi"), "3");
  set_text(W(d, "entry_tit_dal"), "30/01/2027");
  set_text(W(d, "entry_tit_al"), "12/02/2027");
  pump();
  EXPECT_NE(esito().find("4 righe, 14 giorni; tetto di 5 gocce per dose dal 08/02/2027"), std::string::npos) << esito();
  // 156 drops = 5.6 ml of the 10 prescribed.
  EXPECT_NE(esito().find("Olio necessario: 5.6 ml; prescritto: 10.0 ml."), std::string::npos) << esito();
  size_t prima = opened_paths().size();
  click(W(d, "btt_tit_stampa"));
  wait_opener();
  ASSERT_EQ(opened_paths().size(), prima + 1);
  std::string t = righe(env->root() + "/work/" + opened_paths().back());
  EXPECT_NE(t.find("\n08/02/2027 12/02/2027 10-14 5 (tetto) 3 titolo non indicato titolo non indicato\n"),
            std::string::npos)
      << t;
  EXPECT_NE(t.find("5.6 ml (156 gocce a 28 gocce/ml)"), std::string::npos) << t;
}

TEST_F(TitolazioneWindowTest, BadFieldsAndTheOtherCannabinoidsPresetAreSaidAndNothingIsPrinted) {
  apri_olio();
  GtkWidget* d = dialogo();
  set_text(W(d, "entry_tit_giorni"), "tre");
  pump();
  EXPECT_NE(esito().find("Valore non valido: ogni (giorni)"), std::string::npos) << esito();
  size_t prima = opened_paths().size();
  click(W(d, "btt_tit_stampa"));
  pump();
  auto boxes = windows_titled("Messaggio");
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(text_of(W(boxes[0], "mex_label")), "Valore non valido: ogni (giorni)");
  gtk_widget_destroy(boxes[0]);

  gtk_combo_box_set_active(GTK_COMBO_BOX(W(d, "combo_tit_protocollo")), 3);  // CBD, routine
  pump();
  EXPECT_NE(esito().find("Il protocollo è per il CBD, ma in questo olio prevale il THC"), std::string::npos) << esito();
  click(W(d, "btt_tit_stampa"));
  wait_opener();
  EXPECT_EQ(opened_paths().size(), prima);
}

TEST_F(TitolazioneWindowTest, OnlyForOilExtractsAndOnlyOneDialog) {
  apri_olio();
  ricetta.forma = "Cartine";
  Global_ff = "Cartine";
  click(W(Prescrizione, "btt_titolazione"));
  pump();
  EXPECT_EQ(Titolazione, nullptr);
  auto boxes = windows_titled("Messaggio");
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(text_of(W(boxes[0], "mex_label")), "Il piano di titolazione è per gli estratti oleosi");
  gtk_widget_destroy(boxes[0]);

  ricetta.forma = "Estratto oleoso";
  Global_ff = "Estratto oleoso";
  GtkWidget* d = dialogo();
  // The plan's days default to the prescription date and the plan's expiry.
  EXPECT_FALSE(text_of(W(d, "entry_tit_dal")).empty());
  EXPECT_FALSE(text_of(W(d, "entry_tit_al")).empty());
  click(W(Prescrizione, "btt_titolazione"));
  pump();
  EXPECT_EQ(Titolazione, d);
  EXPECT_EQ(windows_titled("Piano di titolazione").size(), 1u);
  click(W(d, "btt_tit_chiudi"));
  pump();
  EXPECT_EQ(Titolazione, nullptr);
}

}  // namespace

namespace {

TEST_F(TitolazioneWindowTest, StampaTakesTheCompositionThroughTheDocumentsGate) {
  apri_olio();
  GtkWidget* d = dialogo();
  // The excipient is taken out of the composition after the dialog opened:
  // the page is made from the composition at the click, which lacks it.
  Eccipiente_aggiunto = 0;
  size_t prima = opened_paths().size();
  click(W(d, "btt_tit_stampa"));
  wait_opener();
  EXPECT_EQ(opened_paths().size(), prima);
  auto boxes = windows_titled("Messaggio");
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_NE(text_of(W(boxes[0], "mex_label")).find("eccipiente"), std::string::npos)
      << text_of(W(boxes[0], "mex_label"));
}

TEST_F(TitolazioneWindowTest, TheWindowsEstimateFeedsThePlanAndThePageSaysStima) {
  apri_olio();  // "Bedrocan (THC 22% - CBD < 1%)", 1 g in 10 ml, 75 %, 28 drops/ml
  GtkWidget* d = dialogo();
  EXPECT_NE(
      text_of(W(d, "label_tit_figure")).find("THC 0.589 mg, CBD < 0.027 mg per goccia (stima: resa 75 %, 28 gocce/ml)"),
      std::string::npos)
      << text_of(W(d, "label_tit_figure"));
  gtk_combo_box_set_active(GTK_COMBO_BOX(W(d, "combo_tit_protocollo")), 2);  // THC, cautious
  set_text(W(d, "entry_tit_dal"), "28/12/2026");
  set_text(W(d, "entry_tit_al"), "24/01/2027");
  pump();
  size_t prima = opened_paths().size();
  click(W(d, "btt_tit_stampa"));
  wait_opener();
  ASSERT_EQ(opened_paths().size(), prima + 1);
  std::string pdf = env->root() + "/work/" + opened_paths().back();
  std::string t = righe(pdf);
  // 1 mg -> 1 drop, 2 -> 3, 3 -> 5, 4 -> 6 (see the core tests).
  for (const char* r : {"28/12/2026 03/01/2027 1-7 1 1 0.589 < 0.027", "04/01/2027 10/01/2027 8-14 3 1 1.77 < 0.080",
                        "11/01/2027 17/01/2027 15-21 5 1 2.95 < 0.134", "18/01/2027 24/01/2027 22-28 6 1 3.54 < 0.161"})
    EXPECT_NE(t.find(std::string("\n") + r + "\n"), std::string::npos) << r << "\n" << t;
  std::string tutto = pdf_all_text(pdf);
  EXPECT_NE(tutto.find("mg THC al giorno (stima)"), std::string::npos) << tutto;
  EXPECT_NE(tutto.find("(stima: resa 75 %, 28 gocce/ml)"), std::string::npos) << tutto;
  // 105 drops = 3.75 ml of the 10 prescribed.
  EXPECT_NE(tutto.find("3.8 ml (105 gocce a 28 gocce/ml)"), std::string::npos) << tutto;
}

}  // namespace
