// A prescription composed in the prescription window as a doctor does it
// (patient chosen in the list, raw material and excipient typed in, dose and
// frequency picked) and printed with the window's own buttons: every text of
// the documents comes from that composition, in its place.
#include <glib.h>
#include <gtest/gtest.h>
#include <gtk/gtk.h>

#include <cmath>
#include <string>
#include <vector>

#include "build_config.h"
#include "composer/prescription_state.h"
#include "composer/prescrizione_handlers.h"
#include "printing/document_opener.h"
#include "printing/stampa_ricetta.h"
#include "registries/medici_file.h"
#include "shell/openers.h"
#include "shell/startup_fonts.h"
#include "shell/windows.h"
#include "storage/crypto_file.h"
#include "support/pdf_tools.h"
#include "support/records.h"
#include "support/ui_env.h"
#include "ui/registry_windows_support.h"

using namespace vdl_test;

namespace {

constexpr double kMm = 72 / 25.4;

class StampaCompostaTest : public UiTest {
 protected:
  void SetUp() override {
    UiTest::SetUp();
    vdl::font_config_startup();
    vdl::crypto_reset();
    vdl::prescription_state_reset();
    vdl::medici_reset_state();
    write_file(env->root() + "/png/prescrizione.png", read_file(VERDALIS_BINARY_DIR "/png/prescrizione.png"));
    env->write("default.bin", record_of({"Anna", "Verdi", "Via Roma 1", "Palermo", "PA", "90100", "091555", "E77",
                                         "anna@posta.it", "Centro Sud", "ASP Palermo", "Neurologia"}));
    env->write("pazienti.bin", record_of({"BIANCHI LUCA", "Via Mare 5", "Catania", "CT", "95100", "095222", "BNC02",
                                          "45", "M", "ASP Catania"}) +
                                   record_of({"ROSSI MARIO", "Via Lago 2", "Enna", "EN", "94100", "0935111", "RSS01",
                                              "61", "M", "ASP Enna"}));
    env->write("sostanze.bin", text_records({"ALFA", "0", "BETA", "0", "OLIO DI OLIVA", "1"}, 2));
  }

  void select_row(GtkWidget* view, int row) {
    GtkTreePath* path = gtk_tree_path_new_from_indices(row == 0 ? 1 : 0, -1);
    gtk_tree_view_set_cursor(GTK_TREE_VIEW(view), path, nullptr, FALSE);
    gtk_tree_path_free(path);
    path = gtk_tree_path_new_from_indices(row, -1);
    gtk_tree_view_set_cursor(GTK_TREE_VIEW(view), path, nullptr, FALSE);
    gtk_tree_path_free(path);
    pump();
  }
  void combo(const char* name, const char* text) {
    gtk_entry_set_text(GTK_ENTRY(gtk_bin_get_child(GTK_BIN(W(win, name)))), text);
    pump();
  }
  void quantita(const char* text) {
    GtkWidget* q = W(win, "quantita_sostanze");
    set_text(q, text);
    press_key(q, GDK_KEY_Return);
  }

  // ROSSI MARIO chosen in the patient list; BETA 1 g in 10 ml of OLIO DI
  // OLIVA, 5 drops twice a day, by mouth.
  void componi() {
    prescrizione();
    pump();
    win = Prescrizione;
    ASSERT_NE(win, nullptr);
    select_row(W(win, "treeview3"), 1);
    ASSERT_EQ(text_of(W(win, "entry_cod")), "RSS01");
    gtk_notebook_set_current_page(GTK_NOTEBOOK(W(win, "notebook4")), 1);
    pump();
    combo("combo_posologia", "5");
    combo("combo_freq", "2");
    select_row(W(win, "treeview4"), 1);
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
  static const PdfWord* word(const std::vector<PdfWord>& ws, const std::string& text) {
    for (const PdfWord& w : ws)
      if (w.text == text) return &w;
    return nullptr;
  }
  // A word whose baseline starts at (x, y): pdftotext's box top is 9.05 pt
  // above the baseline for 10 pt Liberation Sans Bold.
  static bool at(const std::vector<PdfWord>& ws, const std::string& text, double x, double y) {
    for (const PdfWord& w : ws)
      if (w.text == text && std::abs(w.x_min - x) < 0.3 && std::abs(w.y_min - (y - 9.05)) < 0.3) return true;
    return false;
  }

  GtkWidget* win = nullptr;
};

TEST_F(StampaCompostaTest, TheGalenicButtonPrintsTheComposition) {
  componi();
  size_t before = opened_paths().size();
  click(W(win, "stampa_prescrizione"));
  wait_opener();
  std::vector<std::string> opened = opened_paths();
  ASSERT_EQ(opened.size(), before + 1);
  std::string pdf = env->root() + "/work/" + opened.back();
  std::vector<PdfWord> ws = pdf_words(pdf);
  ASSERT_FALSE(ws.empty()) << pdf;

  // The body: the raw material with its grams, the excipient and its
  // millilitres, wrapped from (60, 150) (top-left corner of the layout).
  const PdfWord* beta = word(ws, "BETA");
  ASSERT_NE(beta, nullptr);
  EXPECT_NEAR(beta->x_min, 60, 0.5);
  EXPECT_NEAR(beta->y_min, 150, 3);
  EXPECT_NE(pdf_all_text(pdf).find("BETA g 1 in OLIO DI OLIVA ml 10 metodica Sifap"), std::string::npos)
      << pdf_all_text(pdf);

  // By mouth, an oil: the two marks; its quantity line.
  EXPECT_TRUE(at(ws, "x", 60, 274));
  EXPECT_TRUE(at(ws, "x", 60, 409));
  EXPECT_FALSE(at(ws, "x", 60, 307));  // not inhaled
  EXPECT_FALSE(at(ws, "x", 60, 378));  // no capsules, no sachets
  EXPECT_TRUE(at(ws, "1/10", 245, 409));
  // 1 g in 10 ml is 0.1 g/ml; 28 drops a ml: 3.5714 mg a drop; 5 drops
  // twice a day is 35.714 mg a day, 17.86 mg a dose of 5 drops.
  EXPECT_TRUE(at(ws, "mg", 325, 480));
  const PdfWord* mg = word(ws, "17.86");
  ASSERT_NE(mg, nullptr);
  EXPECT_NEAR(mg->y_min, 480 - 9.05, 0.3);
  EXPECT_NE(word(ws, "gocce"), nullptr);
  EXPECT_TRUE(at(ws, "2", 240, 510));  // the daily frequency

  // The default doctor, as stored, at the stamp.
  EXPECT_TRUE(at(ws, "Dott.", 345, 665));
  EXPECT_TRUE(at(ws, "Via", 345, 675));
  EXPECT_TRUE(at(ws, "90100", 345, 685));
  EXPECT_TRUE(at(ws, "COD.E77", 345, 695));
  // The window's date (the fixed clock's day).
  EXPECT_TRUE(at(ws, "15/03/26", 100, 664)) << text_of(W(win, "entry_data_sys2"));
  EXPECT_EQ(pdf_font_names(pdf), std::vector<std::string>{"LiberationSans-Bold"});
}

TEST_F(StampaCompostaTest, TheSsnPrintCarriesThePatientChosenInTheList) {
  componi();
  std::string pdf = env->root() + "/ssn.pdf";
  testing::internal::CaptureStdout();
  GtkPrintOperationResult r = stampa_ricetta_ssn(GTK_PRINT_OPERATION_ACTION_EXPORT, pdf.c_str());
  std::string out = testing::internal::GetCapturedStdout();
  ASSERT_EQ(r, GTK_PRINT_OPERATION_RESULT_APPLY);
  std::vector<PdfWord> ws = pdf_words(pdf);
  const PdfWord* codice = word(ws, "RSS01");
  ASSERT_NE(codice, nullptr) << "the chosen patient's code";
  EXPECT_EQ(word(ws, "BNC02"), nullptr);
  EXPECT_NE(out.find("ASP DI RESIDENZA = ASP Enna\n"), std::string::npos) << out;
  EXPECT_NE(out.find("Forma farmaceutica = Estratto oleoso\n"), std::string::npos) << out;
  // Without position files: text at +(25, 30) mm from the patient code,
  // the doctor block at +(133, 75) mm.
  auto rel = [&](const char* t, double dx, double dy) {
    const PdfWord* w = word(ws, t);
    ASSERT_NE(w, nullptr) << t;
    EXPECT_NEAR((w->x_min - codice->x_min) / kMm, dx, 0.3) << t;
    EXPECT_NEAR((w->y_min - codice->y_min) / kMm, dy, 0.3) << t;
  };
  rel("Prepara", 25, 30);
  // After the block's five blanks (2.78 pt each in 10 pt Liberation Sans).
  rel("Dott.", 133 + 13.9 / kMm, 75);
  rel("ASP", 40, 150);
  // The window's date, the fixed clock's 15/03/26, in its spaced boxes.
  std::string date;
  for (const PdfWord& w : ws)
    if (std::abs((w.y_min - codice->y_min) / kMm - 87) < 0.3 && (w.x_min - codice->x_min) / kMm < 120) date += w.text;
  EXPECT_EQ(date, "150326");
  // The composition's texts: substance with grams, excipient, dose.
  std::string all = pdf_all_text(pdf);
  for (const char* s : {"Prepara BETA g 1", "in OLIO DI OLIVA ml 10 metodica", "somministra 5 gocce 2 volte al giorno",
                        "per via orale validita 30 giorni", "Dott. Anna Verdi", "COD.E77 Tl.091555"})
    EXPECT_NE(all.find(s), std::string::npos) << s << "\n" << all;
  EXPECT_EQ(pdf_font_names(pdf), std::vector<std::string>{"LiberationSans"});
}

}  // namespace
