// The dose in mg of THC and CBD in the prescription window and on paper: a
// raw material whose name states its titre, composed as an oil extract, shows
// its figures as the doctor types, follows the settings of the estimate, and
// the galenic page, the plan and the first pilot page carry the line.
#include <glib.h>
#include <gtest/gtest.h>
#include <gtk/gtk.h>

#include <string>
#include <vector>

#include "build_config.h"
#include "composer/prescription_state.h"
#include "composer/prescrizione_handlers.h"
#include "printing/document_opener.h"
#include "register/register_window.h"
#include "registries/medici_file.h"
#include "registries/titoli_file.h"
#include "shell/openers.h"
#include "shell/startup_fonts.h"
#include "shell/windows.h"
#include "storage/crypto_file.h"
#include "support/pdf_tools.h"
#include "support/records.h"
#include "support/ui_env.h"
#include "support/ui_prescrizione.h"

using namespace vdl_test;

namespace {

class StimaMgTest : public UiTest {
 protected:
  void SetUp() override {
    UiTest::SetUp();
    vdl::font_config_startup();
    vdl::crypto_reset();
    vdl::prescription_state_reset();
    vdl::medici_reset_state();
    for (const char* n : {"prescrizione.png", "piano-terapeutico.png", "progetto-pilota-pg1.png"})
      write_file(env->root() + "/png/" + n, read_file(std::string(VERDALIS_BINARY_DIR "/png/") + n));
    env->write("default.bin", record_of({"Anna", "Verdi", "Via Roma 1", "Palermo", "PA", "90100", "091555", "E77",
                                         "anna@posta.it", "Centro Sud", "ASP Palermo", "Neurologia"}));
    env->write("pazienti.bin", record_of({"ROSSI MARIO", "Via Lago 2", "Enna", "EN", "94100", "0935111", "RSS01", "61",
                                          "M", "ASP Enna"}));
    env->write("sostanze.bin",
               text_records({"BEDROCAN THC 22% CBD <1%", "0", "FLOS LOTTO 7", "0", "OLIO DI OLIVA", "1"}, 2));
  }

  void select_row(GtkWidget* view, int row) { choose_row(view, row); }
  void combo(const char* name, const char* text) { type_in_combo(win, name, text); }
  void quantita(const char* text) { type_quantity(win, text); }
  std::string figure() { return gtk_label_get_text(GTK_LABEL(W(win, "label_stima_mg"))); }

  // Raw material `row` (0 Bedrocan, 1 the batch without titre), 1 g in 10 ml
  // of olive oil, 5 drops twice a day.
  void componi(int row) {
    prescrizione();
    pump();
    win = Prescrizione;
    ASSERT_NE(win, nullptr);
    gtk_notebook_set_current_page(GTK_NOTEBOOK(W(win, "notebook4")), 1);
    pump();
    combo("combo_posologia", "5");
    combo("combo_freq", "2");
    select_row(W(win, "treeview4"), row);
    quantita("1");
    GtkWidget* cerca = W(win, "cerca_sostanze");
    set_text(cerca, "olio");
    press_key(cerca, GDK_KEY_Return);
    quantita("10");
    ASSERT_EQ(Salva_prescrizione, 1);
  }
  void wait_opener() {
    gint64 end = g_get_monotonic_time() + 5 * G_USEC_PER_SEC;
    while (vdl::document_opener_running() > 0 && g_get_monotonic_time() < end) pump();
  }
  // The text of the document the button hands to the opener, blanks and
  // line ends made single blanks.
  std::string stampa(const char* button) {
    size_t before = opened_paths().size();
    click(W(win, button));
    wait_opener();
    std::vector<std::string> opened = opened_paths();
    if (opened.size() != before + 1) return "";
    pdf_ = env->root() + "/work/" + opened.back();
    std::string t = pdf_all_text(pdf_), out;
    for (char c : t) {
      if (c == '\n' || c == '\t' || c == '\f') c = ' ';
      if (c == ' ' && !out.empty() && out.back() == ' ') continue;
      out += c;
    }
    return out;
  }

  GtkWidget* win = nullptr;
  std::string pdf_;
};

// Bedrocan 22 %, 1 g in 10 ml, 75 %, 28 drops/ml: 0.589 mg THC a drop,
// 2.95 a dose of 5, 5.89 a day; CBD < 1 %: < 0.027 a drop, < 0.268 a day.
TEST_F(StimaMgTest, TheFiguresFollowTheCompositionAndTheSettings) {
  componi(0);
  EXPECT_NE(figure().find("Per goccia: 0.589 mg THC + < 0.027 mg CBD"), std::string::npos) << figure();
  EXPECT_NE(figure().find("Per dose: 2.95 mg THC"), std::string::npos) << figure();
  EXPECT_NE(figure().find("Al giorno: 5.89 mg THC + < 0.268 mg CBD"), std::string::npos) << figure();
  EXPECT_NE(figure().find("(stima: resa 75 %, 28 gocce/ml)"), std::string::npos) << figure();

  // Ten drops twice a day: 11.79 mg a day.
  combo("combo_posologia", "10");
  EXPECT_NE(figure().find("Al giorno: 11.79 mg THC"), std::string::npos) << figure();
  combo("combo_posologia", "5");

  // A 20-drop dropper: 165 / 200 = 0.825 mg THC a drop, 8.25 a day; and the
  // mg of cannabis a drop on the galenic page follow it: 1 / 10 / 20 x 1000
  // x 5 = 25.00 a dose.
  set_text(W(win, "stima_gocce_ml"), "20");
  pump();
  EXPECT_EQ(Impostazioni_stima.gocce_ml, 20);
  EXPECT_NE(figure().find("Per goccia: 0.825 mg THC"), std::string::npos) << figure();
  std::string galenica = stampa("stampa_prescrizione");
  EXPECT_NE(galenica.find("mg 25.00 / 5 gocce"), std::string::npos) << galenica;
  EXPECT_NE(galenica.find("≈ 8.25 mg THC + < 0.375 mg CBD al giorno (stima: resa 75 %, 20 gocce/ml)"),
            std::string::npos)
      << galenica;

  // The pharmacy's titration replaces the yield: 7 mg/ml THC at 20 drops a
  // ml is 0.350 a drop, 3.50 a day.
  set_text(W(win, "stima_tit_thc"), "7");
  pump();
  EXPECT_NE(figure().find("Per goccia: 0.350 mg THC"), std::string::npos) << figure();
  EXPECT_NE(figure().find("titolazione THC 7 mg/ml; stima CBD: resa 75 %, 20 gocce/ml"), std::string::npos) << figure();

  // A setting out of range is said, and the default is used.
  set_text(W(win, "stima_resa"), "150");
  pump();
  EXPECT_NE(figure().find("Attenzione: Resa non valida"), std::string::npos) << figure();
}

TEST_F(StimaMgTest, EveryDocumentCarriesTheLineAtItsPlace) {
  componi(0);
  const std::string riga = "≈ 5.89 mg THC + < 0.268 mg CBD al giorno (stima: resa 75 %, 28 gocce/ml)";
  EXPECT_NE(stampa("stampa_prescrizione").find(riga), std::string::npos);
  std::vector<PdfWord> ws = pdf_words(pdf_);
  EXPECT_TRUE(pdf_word_at(ws, "≈", 325, 495)) << pdf_all_text(pdf_);
  // The mg of cannabis a dose stays as it was (17.86 with 28 drops a ml).
  EXPECT_TRUE(pdf_word_at(ws, "mg", 325, 480));

  EXPECT_NE(stampa("stampa_piano_t").find(riga), std::string::npos) << pdf_all_text(pdf_);
  ws = pdf_words(pdf_);
  EXPECT_TRUE(pdf_word_at(ws, "≈", 356, 607)) << pdf_all_text(pdf_);

  EXPECT_NE(stampa("stampa_prg_pl").find(riga), std::string::npos) << pdf_all_text(pdf_);
  ws = pdf_words(pdf_);
  EXPECT_TRUE(pdf_word_at(ws, "≈", 330, 434)) << pdf_all_text(pdf_);
}

// A raw material without a titre: the figures say so, no line is printed;
// once the batch titre is stored, the figures follow it.
TEST_F(StimaMgTest, ARawMaterialWithoutTitre) {
  componi(1);
  EXPECT_NE(figure().find("Per goccia: titolo non indicato"), std::string::npos) << figure();
  EXPECT_NE(figure().find("Attenzione: Materia prima senza titolo (FLOS LOTTO 7)"), std::string::npos) << figure();
  std::string galenica = stampa("stampa_prescrizione");
  EXPECT_EQ(galenica.find("≈"), std::string::npos) << galenica;
  EXPECT_EQ(galenica.find("mg THC"), std::string::npos) << galenica;

  ASSERT_TRUE(vdl::salva_titolo_lotto("FLOS LOTTO 7", {"20", ""}));
  combo("combo_freq", "3");
  // 1000 x 0.20 x 0.75 / 10 / 28 = 0.536 a drop; 15 drops a day 8.04.
  EXPECT_NE(figure().find("Al giorno: 8.04 mg THC (CBD: titolo non indicato)"), std::string::npos) << figure();
}

// Warnings never block: above 40 mg THC a day, and a first prescription
// above 2.5 mg.
TEST_F(StimaMgTest, WarningsAreShownAndNothingIsBlocked) {
  componi(0);
  EXPECT_EQ(figure().find("Attenzione"), std::string::npos) << figure();
  gtk_toggle_button_set_active(GTK_TOGGLE_BUTTON(W(win, "prima_prescrizione")), TRUE);
  pump();
  EXPECT_NE(figure().find("Attenzione: Prima prescrizione con THC oltre 2.5 mg al giorno"), std::string::npos)
      << figure();
  // 20 drops four times a day: 0.589 x 80 = 47.14 mg.
  combo("combo_posologia", "20");
  combo("combo_freq", "4");
  EXPECT_NE(figure().find("THC oltre 40 mg al giorno (47.14 mg)"), std::string::npos) << figure();
  EXPECT_NE(figure().find("dolore cronico"), std::string::npos) << figure();
  EXPECT_EQ(Salva_prescrizione, 1);
  EXPECT_NE(stampa("stampa_prescrizione").find("≈ 47.14 mg THC"), std::string::npos);
}

// A prescription saved and reopened from the register prints the same line
// (the settings it was made with being the defaults).
TEST_F(StimaMgTest, AReopenedEntryReprintsTheSameLine) {
  componi(0);
  const std::string riga = "≈ 5.89 mg THC + < 0.268 mg CBD al giorno (stima: resa 75 %, 28 gocce/ml)";
  ASSERT_NE(stampa("stampa_prescrizione").find(riga), std::string::npos);
  click(W(win, "salva_prescrizione"));
  pump();
  ASSERT_NE(conferma_salva_pres, nullptr);
  click(W(conferma_salva_pres, "conferma_salva"));
  pump();
  on_exit_prescrizione_clicked(nullptr, nullptr);
  pump();
  ASSERT_EQ(Prescrizione, nullptr);

  on_archivio_prescrizioni1_activate(nullptr, nullptr);
  pump();
  ASSERT_NE(archivio, nullptr);
  GtkTreeView* tv = GTK_TREE_VIEW(W(archivio, "treeview6"));
  GtkTreePath* path = gtk_tree_path_new_from_indices(0, -1);
  gtk_tree_view_set_cursor(tv, path, nullptr, FALSE);
  pump();
  gtk_tree_view_row_activated(tv, path, gtk_tree_view_get_column(tv, 1));
  gtk_tree_path_free(path);
  pump();
  win = Prescrizione;
  ASSERT_NE(win, nullptr);
  EXPECT_NE(figure().find("Al giorno: 5.89 mg THC"), std::string::npos) << figure();
  EXPECT_NE(stampa("stampa_prescrizione").find(riga), std::string::npos) << pdf_all_text(pdf_);
  EXPECT_NE(stampa("stampa_piano_t").find(riga), std::string::npos) << pdf_all_text(pdf_);
}

// The settings go into the register entry and come back with it: the
// reopened prescription prints the line it was printed with.
TEST_F(StimaMgTest, AReopenedEntryKeepsItsSettings) {
  componi(0);
  set_text(W(win, "stima_gocce_ml"), "20");
  set_text(W(win, "stima_resa"), "80");
  pump();
  // 1000 x 0.22 x 0.80 / 10 / 20 = 0.880 a drop; 10 a day 8.80; CBD < 0.400.
  const std::string riga = "≈ 8.80 mg THC + < 0.400 mg CBD al giorno (stima: resa 80 %, 20 gocce/ml)";
  ASSERT_NE(stampa("stampa_prescrizione").find(riga), std::string::npos) << pdf_all_text(pdf_);
  click(W(win, "salva_prescrizione"));
  pump();
  ASSERT_NE(conferma_salva_pres, nullptr);
  click(W(conferma_salva_pres, "conferma_salva"));
  pump();
  on_exit_prescrizione_clicked(nullptr, nullptr);
  pump();
  EXPECT_EQ(Impostazioni_stima, vdl::ImpostazioniStima{});  // the next prescription starts from the defaults

  on_archivio_prescrizioni1_activate(nullptr, nullptr);
  pump();
  ASSERT_NE(archivio, nullptr);
  GtkTreeView* tv = GTK_TREE_VIEW(W(archivio, "treeview6"));
  GtkTreePath* path = gtk_tree_path_new_from_indices(0, -1);
  gtk_tree_view_set_cursor(tv, path, nullptr, FALSE);
  pump();
  gtk_tree_view_row_activated(tv, path, gtk_tree_view_get_column(tv, 1));
  gtk_tree_path_free(path);
  pump();
  win = Prescrizione;
  ASSERT_NE(win, nullptr);
  EXPECT_EQ(text_of(W(win, "stima_gocce_ml")), "20");
  EXPECT_EQ(text_of(W(win, "stima_resa")), "80");
  std::string galenica = stampa("stampa_prescrizione");
  EXPECT_NE(galenica.find(riga), std::string::npos) << galenica;
  // The mg of cannabis a dose with the same dropper: 1 / 10 / 20 x 1000 x 5.
  EXPECT_NE(galenica.find("mg 25.00 / 5 gocce"), std::string::npos) << galenica;
}

}  // namespace
