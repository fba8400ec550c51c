#include <glib.h>
#include <glib/gstdio.h>
#include <gtest/gtest.h>
#include <gtk/gtk.h>

#include <cmath>
#include <string>

#include "build_config.h"
#include "composer/arithmetic.h"
#include "composer/prescription_state.h"
#include "printing/document_opener.h"
#include "printing/stampa_ricetta.h"
#include "registries/medici_file.h"
#include "shell/bell.h"
#include "shell/openers.h"
#include "shell/startup_fonts.h"
#include "shell/support.h"
#include "shell/windows.h"
#include "storage/io_seam.h"
#include "support/pdf_tools.h"
#include "support/ui_env.h"

using namespace vdl_test;

namespace {

// PDF points in a millimetre, about 2.835: a distance in points divided by this is in millimetres.
constexpr double kMm = 72 / 25.4;

// Builds a 20-byte position record: X in bytes 0-9, Y in bytes 10-19, the rest NUL. campi("12",
// "40") puts "12" at 0 and "40" at 10; an empty string leaves its field all NUL. Each text must
// fit its ten bytes, or the fields run into each other or the record grows.
std::string campi(const std::string& a, const std::string& b) {
  std::string out(20, '\0');
  out.replace(0, a.size(), a);
  out.replace(10, b.size(), b);
  return out;
}

class StampaRicettaTest : public UiTest {
 protected:
  void SetUp() override {
    UiTest::SetUp();
    // The program's own font rules, as added at start-up.
    vdl::font_config_startup();
    vdl::prescription_state_reset();
    // The form picture, as installed beside the working folder.
    std::string png = read_file(VERDALIS_BINARY_DIR "/png/prescrizione.png");
    ASSERT_FALSE(png.empty());
    write_file(env->root() + "/png/prescrizione.png", png);
  }
  void TearDown() override {
    g_unlink((env->root() + "/hold").c_str());
    attendi_opener();
    UiTest::TearDown();
  }
  static void olio() {
    Salva_prescrizione = 1;
    Global_ff = "Estratto oleoso";
    ricetta.forma = "Estratto oleoso";
    Ricetta_sostanze_count = 1;
    Ricetta_sostanze_nome[0] = "Bedrocan";
    Ricetta_sostanze_quantita[0] = "1";
    aggiorna_sostanze_ricetta();
    Global_ecp = "Olio di oliva";
    Global_qt_ecp = "10";
    // The excipient closed the composition; the patient was chosen.
    ricetta.nome_eccipiente = "Olio di oliva";
    ricetta.quantita_eccipiente = "10";
    Eccipiente_aggiunto = 1;
    Paziente_scelto = 1;
    ricetta.metodo = "Romano";
    ricetta.posologia = "5";
    ricetta.frequenza = "2";
    ricetta.via = "orale";
    Codice_paziente = "RSSMRA80";
    Residenza_asp = "ASLRM1";
    Nome_start = "Anna";
    Cognome_start = "Verdi";
  }
  // Lets the main loop run until every opener started has been reaped.
  static bool attendi_opener(int ms = 5000) {
    gint64 end = g_get_monotonic_time() + ms * 1000;
    while (vdl::document_opener_running() > 0 && g_get_monotonic_time() < end) {
      gtk_main_iteration_do(FALSE);
      g_usleep(2000);
    }
    return vdl::document_opener_running() == 0;
  }
  static std::string messaggio_mostrato() { return mex ? text_of(lookup_widget(mex, "mex_label")) : ""; }
  int pdf_in_png() const {
    int n = 0;
    GDir* d = g_dir_open((env->root() + "/png").c_str(), 0, nullptr);
    while (const char* f = d ? g_dir_read_name(d) : nullptr)
      if (g_str_has_prefix(f, "tmpfile") && g_str_has_suffix(f, ".pdf")) ++n;
    if (d) g_dir_close(d);
    return n;
  }
  std::string esporta_ssn() {
    std::string pdf = env->root() + "/ssn.pdf";
    testing::internal::CaptureStdout();
    GtkPrintOperationResult r = stampa_ricetta_ssn(GTK_PRINT_OPERATION_ACTION_EXPORT, pdf.c_str());
    stdout_ = testing::internal::GetCapturedStdout();
    EXPECT_EQ(r, GTK_PRINT_OPERATION_RESULT_APPLY);
    return pdf;
  }
  // Opens the prescription window and puts the three texts the prints read
  // into its entries; then the composition of olio().
  void finestra(const char* data, const char* scadenza = "", const char* piano = "") {
    prescrizione();
    pump();
    ASSERT_NE(Prescrizione, nullptr);
    set_text(W(Prescrizione, "entry_data_sys2"), data);
    set_text(W(Prescrizione, "entry_scadenza"), scadenza);
    set_text(W(Prescrizione, "scadenza_pt"), piano);
    olio();
  }
  std::string stdout_;
};

TEST_F(StampaRicettaTest, WithoutACompositionBothButtonsOnlyAsk) {
  for (auto handler : {&on_stampa_ricetta_clicked, &on_stampa_prescrizione_clicked}) {
    Salva_prescrizione = 0;
    long bells = vdl_bell_count();
    handler(nullptr, nullptr);
    pump();
    EXPECT_EQ(vdl_bell_count() - bells, 2);
    EXPECT_EQ(messaggio_mostrato(), "Inserisci prima una prescrizione");
    gtk_widget_destroy(mex);
  }
  // Neither a document nor an opener may come of a refused print; the wait gives one started by
  // mistake the time to leave its record.
  EXPECT_EQ(pdf_in_png(), 0);
  attendi_opener();
  EXPECT_TRUE(opened_paths().empty());
}

TEST_F(StampaRicettaTest, ThePrescriptionPdfIsWrittenAndHandedToTheOpener) {
  // No window is opened here: the print has to work from the globals alone.
  olio();
  long bells = vdl_bell_count();
  on_stampa_prescrizione_clicked(nullptr, nullptr);
  ASSERT_TRUE(attendi_opener());
  EXPECT_EQ(vdl_bell_count(), bells);
  auto opened = opened_paths();
  ASSERT_EQ(opened.size(), 1u);
  EXPECT_TRUE(g_str_has_prefix(opened[0].c_str(), "../png/tmpfile")) << opened[0];
  // The opener gets a path relative to the working folder; substr(7) drops the leading "../png/"
  // and leaves the file name.
  std::string pdf = env->root() + "/png/" + opened[0].substr(7);
  auto words = pdf_words(pdf);
  std::string dose;
  // Picks the words of one line by their top edge: baseline 480 less 9.05, the ascent of
  // Liberation Sans at 10 pt.
  for (const auto& w : words)
    if (std::abs(w.y_min - (480 - 9.05)) < 0.3) dose += (dose.empty() ? "" : " ") + w.text;
  // 1 g in 10 ml is 100 mg a ml; at 28 drops a ml that is 3.571 mg a drop, and 5 drops make 17.86
  // mg.
  EXPECT_EQ(dose, "mg 17.86 / 5 gocce");
  EXPECT_EQ(pdf_image_sizes(pdf), std::vector<std::string>{"1583x2172"});
  EXPECT_EQ(pdf_font_names(pdf), std::vector<std::string>{"LiberationSans-Bold"});
}

TEST_F(StampaRicettaTest, NoPngFolderGivesTheMessageAndNothingOpened) {
  olio();
  // The contents go before the folder, since g_remove deletes a directory only when it is empty.
  for (const char* d : {"/png/pdf", "/png/prescrizione.png", "/png"}) g_remove((env->root() + d).c_str());
  long bells = vdl_bell_count();
  on_stampa_prescrizione_clicked(nullptr, nullptr);
  pump();
  EXPECT_EQ(vdl_bell_count() - bells, 1);
  EXPECT_EQ(messaggio_mostrato(), "Errore creazione prescrizione");
  attendi_opener();
  EXPECT_TRUE(opened_paths().empty());
}

// The viewer may stay in the foreground: the click returns at once and the
// opener is reaped once it ends.
TEST_F(StampaRicettaTest, AnOpenerThatWaitsDoesNotHoldTheWindow) {
  olio();
  std::string hold = env->root() + "/hold";
  write_file(hold, "");
  write_file(env->root() + "/bin/xdg-open", "#!/bin/sh\nwhile [ -e \"" + hold +
                                                "\" ]; do sleep 0.02; done\nprintf '%s\\n' \"$1\" >> \"" + env->root() +
                                                "/opened.txt\"\n");
  gint64 t0 = g_get_monotonic_time();
  on_stampa_prescrizione_clicked(nullptr, nullptr);
  EXPECT_LT(g_get_monotonic_time() - t0, 3 * G_USEC_PER_SEC);
  pump();
  EXPECT_EQ(vdl::document_opener_running(), 1);
  EXPECT_TRUE(opened_paths_so_far().empty());
  g_unlink(hold.c_str());
  ASSERT_TRUE(attendi_opener());
  EXPECT_EQ(opened_paths().size(), 1u);
}

TEST_F(StampaRicettaTest, AnOpenerThatCannotStartIsReportedOnStandardError) {
  olio();
  g_setenv("PATH", (env->root() + "/nothing").c_str(), TRUE);
  testing::internal::CaptureStderr();
  on_stampa_prescrizione_clicked(nullptr, nullptr);
  std::string err = testing::internal::GetCapturedStderr();
  // rfind from position 0 can match only at the start, so this asks for a message that begins with
  // "fork: ".
  EXPECT_EQ(err.rfind("fork: ", 0), 0u) << err;
  EXPECT_EQ(pdf_in_png(), 1);  // the document stays: it is the only copy
}

// The SSN page exported: every block at its place from the patient code at (5, 0) mm.
TEST_F(StampaRicettaTest, TheSsnPageExportedWithThePositions) {
  finestra("05/03/2026");
  std::string pdf = esporta_ssn();
  auto ws = pdf_words(pdf);
  auto find = [&](const std::string& t) -> const PdfWord* {
    for (const auto& w : ws)
      if (w.text == t) return &w;
    return nullptr;
  };
  const PdfWord* codice = find("RSSMRA80");
  ASSERT_NE(codice, nullptr);
  // Measures from the patient code, so the page's own margins cancel out. Expected values are the
  // block's position less the code's: text at (30, 30) mm is 25 across and 30 down.
  auto rel = [&](const char* t, double dx, double dy, double tol_x = 0.15) {
    const PdfWord* w = find(t);
    ASSERT_NE(w, nullptr) << t;
    EXPECT_NEAR((w->x_min - codice->x_min) / kMm, dx, tol_x) << t;
    EXPECT_NEAR((w->y_min - codice->y_min) / kMm, dy, 0.3) << t;
  };
  rel("Prepara", 25, 30);
  rel("Dott.", 133 + 5.6, 75, 1.5);  // after the block's five blanks
  rel("ASLRM1", 40, 150);
  std::string date;
  // The digits stand apart as separate words and are joined here. The 120 mm limit keeps out the
  // doctor's block, which starts at 133 mm and may have a line at the same height.
  for (const auto& w : ws)
    if (std::abs((w.y_min - codice->y_min) / kMm - 87) < 0.3 && (w.x_min - codice->x_min) / kMm < 120) date += w.text;
  // The window holds "05/03/2026": the slashes go and the year is cut to its last two digits.
  EXPECT_EQ(date, "050326");
  for (const auto& f : pdf_font_names(pdf)) EXPECT_EQ(f, "LiberationSans");
  // With no saved position the two values print empty, though the block is still drawn at its
  // fallback place.
  EXPECT_NE(stdout_.find("Timbro: Asse X =  Asse Y = \n"), std::string::npos) << stdout_;
  EXPECT_NE(stdout_.find("Forma farmaceutica = Estratto oleoso\n"), std::string::npos);
}

}  // namespace

namespace {

TEST_F(StampaRicettaTest, SavedPositionsMoveTheBlocks) {
  finestra("18/12/26");
  // The files are written with the window already open, so the export must read them when it
  // prints.
  env->write("coordinate.bin", campi("", "70"));
  env->write("coordinate_testo.bin", campi("12", "40"));
  env->write("coordinate_data.bin", campi("100", "81"));
  std::string pdf = esporta_ssn();
  auto ws = pdf_words(pdf);
  const PdfWord *codice = nullptr, *prepara = nullptr, *dott = nullptr;
  for (const auto& w : ws) {
    if (w.text == "RSSMRA80") codice = &w;
    if (w.text == "Prepara") prepara = &w;
    if (w.text == "Dott.") dott = &w;
  }
  ASSERT_TRUE(codice && prepara && dott);
  // Saved X 12 less the code's 5 gives 7 mm.
  EXPECT_NEAR((prepara->x_min - codice->x_min) / kMm, 7, 0.15);
  EXPECT_NEAR((prepara->y_min - codice->y_min) / kMm, 40, 0.3);
  // Empty X: the fallback 138; Y 70 from the file.
  EXPECT_NEAR((dott->x_min - codice->x_min) / kMm, 133 + 5.6, 1.5);
  EXPECT_NEAR((dott->y_min - codice->y_min) / kMm, 70, 0.3);
  std::string date;
  for (const auto& w : ws)
    if (std::abs((w.y_min - codice->y_min) / kMm - 81) < 0.3) date += w.text;
  EXPECT_EQ(date, "181226");
}

TEST_F(StampaRicettaTest, TheGalenicPdfCarriesTheWindowTexts) {
  finestra("05/03/26", "04/04/26", "Tre");
  on_stampa_prescrizione_clicked(nullptr, nullptr);
  ASSERT_TRUE(attendi_opener());
  auto opened = opened_paths();
  ASSERT_EQ(opened.size(), 1u);
  auto ws = pdf_words(env->root() + "/png/" + opened[0].substr(7));
  auto at = [&](const char* t, double x, double y) { EXPECT_TRUE(pdf_word_at(ws, t, x, y)) << t; };
  at("05/03/26", 100, 664);
  // The box "valida fino al": the date of issue + 30 days; beside it the
  // plan's expiry, the plan date of the window (today, 15/03/26) + 1 month.
  at("04/04/2026", 75, 765);
  at("15/04/2026", 320, 765);
  at("Tre", 60, 575);
}

}  // namespace

namespace {

// Filled by the timer callback while the print handler is still running its dialog, then read by
// the test.
struct DialogoStampa {
  bool visto = false;
  GtkWindow* genitore = nullptr;
};

// Answers the print dialog with "Cancel" as soon as it shows.
gboolean annulla_dialogo(gpointer data) {
  auto* d = static_cast<DialogoStampa*>(data);
  GList* tops = gtk_window_list_toplevels();
  for (GList* l = tops; l; l = l->next)
    if (g_strcmp0(G_OBJECT_TYPE_NAME(l->data), "GtkPrintUnixDialog") == 0 &&
        gtk_widget_get_visible(GTK_WIDGET(l->data))) {
      d->visto = true;
      d->genitore = gtk_window_get_transient_for(GTK_WINDOW(l->data));
      gtk_dialog_response(GTK_DIALOG(l->data), GTK_RESPONSE_CANCEL);
    }
  // Frees the list alone: the windows in it still belong to GTK.
  g_list_free(tops);
  return d->visto ? G_SOURCE_REMOVE : G_SOURCE_CONTINUE;
}

// The dialog belongs to the prescription window; cancelled, it prints
// nothing and the print's record goes once (the sanitizer build checks it).
TEST_F(StampaRicettaTest, TheCancelledDialogPrintsNothing) {
  finestra("05/03/26");
  DialogoStampa d;
  guint source = g_timeout_add(50, annulla_dialogo, &d);
  testing::internal::CaptureStdout();
  on_stampa_ricetta_clicked(nullptr, nullptr);
  std::string out = testing::internal::GetCapturedStdout();
  // The callback removes itself once it has seen the dialog. If it never did, the timer must be
  // stopped here, because it points to d on this test's stack.
  if (!d.visto) g_source_remove(source);
  ASSERT_TRUE(d.visto);
  EXPECT_EQ(d.genitore, GTK_WINDOW(Prescrizione));
  EXPECT_EQ(out, "");  // no page drawn: no position lines
  // A second print after the cancel works as the first.
  std::string pdf = esporta_ssn();
  EXPECT_FALSE(pdf_find(pdf, "Prepara").empty());
}

}  // namespace

namespace {

// The window's own buttons, before and after a composition is ready.
TEST_F(StampaRicettaTest, TheWindowsPrintButtons) {
  finestra("05/03/26", "04/04/26", "Tre");
  Salva_prescrizione = 0;
  for (const char* b : {"stampa_ricetta", "stampa_prescrizione"}) {
    long bells = vdl_bell_count();
    click(W(Prescrizione, b));
    EXPECT_EQ(vdl_bell_count() - bells, 2) << b;
    EXPECT_EQ(messaggio_mostrato(), "Inserisci prima una prescrizione") << b;
    gtk_widget_destroy(mex);
  }
  EXPECT_EQ(pdf_in_png(), 0);

  Salva_prescrizione = 1;
  click(W(Prescrizione, "stampa_prescrizione"));
  ASSERT_TRUE(attendi_opener());
  auto opened = opened_paths();
  ASSERT_EQ(opened.size(), 1u);
  EXPECT_FALSE(pdf_find(env->root() + "/png/" + opened[0].substr(7), "04/04/2026").empty());
}

}  // namespace

namespace {

// A disk that fails while the PDF is written: the message, no file left,
// nothing handed to the opener.
TEST_F(StampaRicettaTest, AWriteFaultGivesTheMessageAndNoFile) {
  olio();
  vdl::io::io_fail_nth(2, 28 /* ENOSPC */, true);  // the file is made, then every call fails
  long bells = vdl_bell_count();
  on_stampa_prescrizione_clicked(nullptr, nullptr);
  // Read before the reset, which must in turn come before the checks: otherwise the forced failure
  // would still be active for later file calls, or after a failed assertion.
  bool fired = vdl::io::io_fault_fired();
  vdl::io::io_reset();
  pump();
  ASSERT_TRUE(fired);
  EXPECT_EQ(vdl_bell_count() - bells, 1);
  EXPECT_EQ(messaggio_mostrato(), "Errore creazione prescrizione");
  // The file had already been created when the writes began to fail, so a count of 0 means the
  // partial document was removed.
  EXPECT_EQ(pdf_in_png(), 0);
  attendi_opener();
  EXPECT_TRUE(opened_paths().empty());
}

}  // namespace
