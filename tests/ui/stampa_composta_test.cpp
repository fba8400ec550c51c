// A prescription composed in the prescription window as a doctor does it
// (patient chosen in the list, raw material and excipient typed in, dose and
// frequency picked) and printed with the window's own buttons: every text of
// the documents comes from that composition, in its place.
#include <glib.h>
#include <gtest/gtest.h>
#include <gtk/gtk.h>

#include <clocale>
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
#include "storage/record_file.h"
#include "support/pdf_tools.h"
#include "support/records.h"
#include "support/ui_env.h"
#include "support/ui_prescrizione.h"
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
    for (const char* n : {"prescrizione.png", "piano-terapeutico.png", "progetto-pilota-pg1.png"})
      write_file(env->root() + "/png/" + n, read_file(std::string(VERDALIS_BINARY_DIR "/png/") + n));
    env->write("default.bin", record_of({"Anna", "Verdi", "Via Roma 1", "Palermo", "PA", "90100", "091555", "E77",
                                         "anna@posta.it", "Centro Sud", "ASP Palermo", "Neurologia"}));
    env->write("pazienti.bin", record_of({"BIANCHI LUCA", "Via Mare 5", "Catania", "CT", "95100", "095222", "BNC02",
                                          "45", "M", "ASP Catania"}) +
                                   record_of({"ROSSI MARIO", "Via Lago 2", "Enna", "EN", "94100", "0935111", "RSS01",
                                              "61", "M", "ASP Enna"}));
    env->write("sostanze.bin", text_records({"ALFA", "0", "BETA", "0", "OLIO DI OLIVA", "1"}, 2));
  }

  void select_row(GtkWidget* view, int row) { choose_row(view, row); }
  void combo(const char* name, const char* text) { type_in_combo(win, name, text); }
  void quantita(const char* text) { type_quantity(win, text); }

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
  // A click on the print button BUTTON hands one more document to the opener:
  // its path into *pdf.
  void stampa(const char* button, std::string* pdf) {
    size_t before = opened_paths().size();
    click(W(win, button));
    wait_opener();
    std::vector<std::string> opened = opened_paths();
    ASSERT_EQ(opened.size(), before + 1);
    *pdf = env->root() + "/work/" + opened.back();
  }
  static const PdfWord* word(const std::vector<PdfWord>& ws, const std::string& text) {
    for (const PdfWord& w : ws)
      if (w.text == text) return &w;
    return nullptr;
  }

  GtkWidget* win = nullptr;
};

TEST_F(StampaCompostaTest, TheGalenicButtonPrintsTheComposition) {
  componi();
  std::string pdf;
  ASSERT_NO_FATAL_FAILURE(stampa("stampa_prescrizione", &pdf));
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
  EXPECT_TRUE(pdf_word_at(ws, "x", 60, 274));
  EXPECT_TRUE(pdf_word_at(ws, "x", 60, 409));
  EXPECT_FALSE(pdf_word_at(ws, "x", 60, 307));  // not inhaled
  EXPECT_FALSE(pdf_word_at(ws, "x", 60, 378));  // no capsules, no sachets
  EXPECT_TRUE(pdf_word_at(ws, "1/10", 245, 409));
  // 1 g in 10 ml is 0.1 g/ml; 28 drops a ml: 3.5714 mg a drop; 5 drops
  // twice a day is 35.714 mg a day, 17.86 mg a dose of 5 drops.
  EXPECT_TRUE(pdf_word_at(ws, "mg", 325, 480));
  const PdfWord* mg = word(ws, "17.86");
  ASSERT_NE(mg, nullptr);
  EXPECT_NEAR(mg->y_min, 480 - 9.05, 0.3);
  EXPECT_NE(word(ws, "gocce"), nullptr);
  EXPECT_TRUE(pdf_word_at(ws, "2", 240, 510));  // the daily frequency

  // The default doctor, as stored, at the stamp.
  EXPECT_TRUE(pdf_word_at(ws, "Dott.", 345, 665));
  EXPECT_TRUE(pdf_word_at(ws, "Via", 345, 675));
  EXPECT_TRUE(pdf_word_at(ws, "90100", 345, 685));
  EXPECT_TRUE(pdf_word_at(ws, "COD.E77", 345, 695));
  // The window's date (the fixed clock's day).
  EXPECT_TRUE(pdf_word_at(ws, "15/03/26", 100, 664)) << text_of(W(win, "entry_data_sys2"));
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
                        "per via orale validità 30 giorni", "Dott. Anna Verdi", "COD.E77 Tl.091555"})
    EXPECT_NE(all.find(s), std::string::npos) << s << "\n" << all;
  EXPECT_EQ(pdf_font_names(pdf), std::vector<std::string>{"LiberationSans"});
}

// Answers the print dialog as a user printing to a file does: the printer
// "Print to File", a PDF at `uri`, then "Print".
struct StampaSuFile {
  std::string uri;
  bool impostato = false, stampato = false;
  int attese = 0;  // ticks waited for the file printer
  GtkWindow* genitore = nullptr;
};

// The toolkit names its file printer in the user's language.
const char* nome_stampante_file() { return g_dgettext("gtk30", "Print to File"); }

gboolean stampa_su_file(gpointer data) {
  auto* d = static_cast<StampaSuFile*>(data);
  GList* tops = gtk_window_list_toplevels();
  for (GList* l = tops; l && !d->stampato; l = l->next) {
    if (g_strcmp0(G_OBJECT_TYPE_NAME(l->data), "GtkPrintUnixDialog") != 0 ||
        !gtk_widget_get_visible(GTK_WIDGET(l->data)))
      continue;
    GObject* dialog = G_OBJECT(l->data);
    if (!d->impostato) {
      GtkPrintSettings* settings = gtk_print_settings_new();
      gtk_print_settings_set_printer(settings, nome_stampante_file());
      gtk_print_settings_set(settings, GTK_PRINT_SETTINGS_OUTPUT_URI, d->uri.c_str());
      gtk_print_settings_set(settings, GTK_PRINT_SETTINGS_OUTPUT_FILE_FORMAT, "pdf");
      g_object_set(dialog, "print-settings", settings, nullptr);
      g_object_unref(settings);
      d->impostato = true;
    }
    // The printers come in while the dialog runs; print once the file one is chosen.
    GObject* printer = nullptr;
    g_object_get(dialog, "selected-printer", &printer, nullptr);
    gchar* name = nullptr;
    if (printer) g_object_get(printer, "name", &name, nullptr);
    if (g_strcmp0(name, nome_stampante_file()) == 0) {
      d->genitore = gtk_window_get_transient_for(GTK_WINDOW(dialog));
      d->stampato = true;
      gtk_dialog_response(GTK_DIALOG(dialog), GTK_RESPONSE_OK);
    } else if (++d->attese > 200) {
      // Ten seconds without it: give up, the test reports it.
      gtk_dialog_response(GTK_DIALOG(dialog), GTK_RESPONSE_CANCEL);
      g_free(name);
      if (printer) g_object_unref(printer);
      g_list_free(tops);
      return G_SOURCE_REMOVE;
    }
    g_free(name);
    if (printer) g_object_unref(printer);
  }
  g_list_free(tops);
  return d->stampato ? G_SOURCE_REMOVE : G_SOURCE_CONTINUE;
}

// The SSN button itself, through its print dialog, onto a file.
TEST_F(StampaCompostaTest, TheSsnButtonPrintsThroughItsDialog) {
  componi();
  std::string pdf = env->root() + "/dialogo.pdf";
  StampaSuFile d;
  gchar* uri = g_filename_to_uri(pdf.c_str(), nullptr, nullptr);
  d.uri = uri;
  g_free(uri);
  guint source = g_timeout_add(50, stampa_su_file, &d);
  testing::internal::CaptureStdout();
  click(W(win, "stampa_ricetta"));
  // The file printer writes the job after the operation returns.
  std::vector<PdfWord> ws;
  gint64 end = g_get_monotonic_time() + 10 * G_USEC_PER_SEC;
  while (d.stampato && g_get_monotonic_time() < end) {
    pump();
    if (g_file_test(pdf.c_str(), G_FILE_TEST_EXISTS) && read_file(pdf).find("%%EOF") != std::string::npos) break;
    g_usleep(20000);
  }
  std::string out = testing::internal::GetCapturedStdout();
  if (!d.stampato && d.attese <= 200) g_source_remove(source);
  ASSERT_TRUE(d.stampato) << "no print dialog with the file printer";
  EXPECT_EQ(d.genitore, GTK_WINDOW(win));
  ws = pdf_words(pdf);
  ASSERT_FALSE(ws.empty()) << pdf;
  EXPECT_NE(word(ws, "RSS01"), nullptr);
  std::string all = pdf_all_text(pdf);
  for (const char* s : {"Prepara BETA g 1", "somministra 5 gocce 2 volte al giorno", "Dott. Anna Verdi"})
    EXPECT_NE(all.find(s), std::string::npos) << s << "\n" << all;
  EXPECT_NE(out.find("ASP DI RESIDENZA = ASP Enna\n"), std::string::npos) << out;
}

// The plan and the non-SSN prescription of the same composition carry the
// patient chosen in the list (not the first row the window chose at opening).
TEST_F(StampaCompostaTest, ThePlanAndTheNonSsnPageCarryThePatientChosen) {
  componi();
  size_t before = opened_paths().size();
  click(W(win, "stampa_piano_t"));
  wait_opener();
  click(W(win, "btt_non_ssn"));
  wait_opener();
  std::vector<std::string> opened = opened_paths();
  ASSERT_EQ(opened.size(), before + 2);
  std::vector<PdfWord> ws = pdf_words(env->root() + "/work/" + opened[before]);
  EXPECT_TRUE(pdf_word_at(ws, "RSS01", 310, 303));
  EXPECT_TRUE(pdf_word_at(ws, "61", 150, 323));
  EXPECT_TRUE(pdf_word_at(ws, "M", 100, 344));
  EXPECT_TRUE(pdf_word_at(ws, "ASP", 150, 366));
  // "ASP " in 10 pt Liberation Sans Bold: 7.22 + 6.67 + 6.67 + 2.78 pt.
  EXPECT_TRUE(pdf_word_at(ws, "Enna", 150 + 23.34, 366));
  EXPECT_EQ(word(ws, "BNC02"), nullptr);
  EXPECT_TRUE(pdf_word_at(ws, "Centro", 200, 177));
  EXPECT_TRUE(pdf_word_at(ws, "Dott.", 262, 220));

  EXPECT_EQ(opened[before + 1], "../png/non_ssn.pdf");
  std::string all = pdf_all_text(env->root() + "/png/non_ssn.pdf");
  for (const char* t :
       {"Codice paziente: RSS01", "BETA g 1", "5 gocce 2 volte al giorno per via orale", "Dott. Anna Verdi"})
    EXPECT_NE(all.find(t), std::string::npos) << t << "\n" << all;
  EXPECT_EQ(all.find("BNC02"), std::string::npos);
}

// An Italian desktop writes decimal commas in printf: the dose line of the
// galenic page keeps its point, in either locale.
TEST_F(StampaCompostaTest, TheDoseLineIsTheSameInEveryLocale) {
  const std::string before = std::setlocale(LC_NUMERIC, nullptr);
  for (const char* locale : {"C", "it_IT.UTF-8"}) {
    if (!std::setlocale(LC_NUMERIC, locale)) {
      ADD_FAILURE() << locale << " is not installed";
      continue;
    }
    componi();
    size_t before_open = opened_paths().size();
    click(W(win, "stampa_prescrizione"));
    wait_opener();
    std::vector<std::string> opened = opened_paths();
    ASSERT_EQ(opened.size(), before_open + 1) << locale;
    std::vector<PdfWord> ws = pdf_words(env->root() + "/work/" + opened.back());
    EXPECT_TRUE(pdf_word_at(ws, "mg", 325, 480)) << locale;
    EXPECT_NE(word(ws, "17.86"), nullptr) << locale;
    EXPECT_EQ(word(ws, "17,86"), nullptr) << locale;
    EXPECT_TRUE(pdf_word_at(ws, "1/10", 245, 409)) << locale;
    on_exit_prescrizione_clicked(nullptr, nullptr);
    pump();
    vdl::prescription_state_reset();
  }
  std::setlocale(LC_NUMERIC, before.c_str());
}

// With protection on the archive is scrambled on disk; the documents still
// carry the doctor and the patient in plain words.
TEST_F(StampaCompostaTest, AProtectedArchivePrintsThePlainTexts) {
  const std::string medico = env->read("default.bin"), pazienti = env->read("pazienti.bin");
  vdl_crypto_set_password("segreta");
  vdl_crypto_set_enabled(1);
  ASSERT_TRUE(vdl::atomic_replace("default.bin", medico));
  ASSERT_TRUE(vdl::atomic_replace("pazienti.bin", pazienti));
  ASSERT_EQ(env->read("default.bin").find("Verdi"), std::string::npos);
  ASSERT_EQ(env->read("pazienti.bin").find("RSS01"), std::string::npos);
  componi();
  std::string galenica;
  ASSERT_NO_FATAL_FAILURE(stampa("stampa_prescrizione", &galenica));
  std::vector<PdfWord> ws = pdf_words(galenica);
  EXPECT_TRUE(pdf_word_at(ws, "Dott.", 345, 665));
  EXPECT_NE(word(ws, "Verdi"), nullptr);
  EXPECT_TRUE(pdf_word_at(ws, "COD.E77", 345, 695));

  std::string pdf = env->root() + "/ssn.pdf";
  testing::internal::CaptureStdout();
  ASSERT_EQ(stampa_ricetta_ssn(GTK_PRINT_OPERATION_ACTION_EXPORT, pdf.c_str()), GTK_PRINT_OPERATION_RESULT_APPLY);
  std::string out = testing::internal::GetCapturedStdout();
  std::string all = pdf_all_text(pdf);
  for (const char* t : {"RSS01", "Dott. Anna Verdi", "ASP Enna"})
    EXPECT_NE(all.find(t), std::string::npos) << t << "\n" << all;
  vdl::crypto_reset();
}

// The pilot programme's first page, once the doctor has looked at it: the
// daily dose worked out from the composition, the patient chosen.
TEST_F(StampaCompostaTest, ThePilotPageCarriesTheDoseOfTheComposition) {
  componi();
  gtk_notebook_set_current_page(GTK_NOTEBOOK(W(win, "notebook4")), 2);
  pump();
  // 5 drops twice a day: 10 drops; 3.5714 mg a drop: 35.71 mg.
  ASSERT_EQ(text_of(W(win, "pp_dose_die")), "10.00 gocce = 35.71 mg");
  std::string pdf;
  ASSERT_NO_FATAL_FAILURE(stampa("stampa_prg_pl", &pdf));
  std::vector<PdfWord> ws = pdf_words(pdf);
  EXPECT_TRUE(pdf_word_at(ws, "10.00", 130, 434));
  EXPECT_NE(word(ws, "35.71"), nullptr);
  EXPECT_TRUE(pdf_word_at(ws, "2", 190, 452));
  EXPECT_TRUE(pdf_word_at(ws, "RSS01", 150, 326));
  EXPECT_TRUE(pdf_word_at(ws, "61", 447, 327));
  EXPECT_TRUE(pdf_word_at(ws, "Anna", 88, 212));
  EXPECT_TRUE(pdf_word_at(ws, "Verdi", 335, 212));
  EXPECT_TRUE(pdf_word_at(ws, "x", 83, 487));  // by mouth
  EXPECT_EQ(word(ws, "BNC02"), nullptr);
}

}  // namespace
