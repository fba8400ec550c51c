// The print buttons of the documents that go with a prescription, on the
// prescription window itself: the plan, the non-SSN prescription, the two
// pilot-programme pages and the consent.
#include <glib.h>
#include <glib/gstdio.h>
#include <gtest/gtest.h>
#include <gtk/gtk.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "build_config.h"
#include "composer/prescription_state.h"
#include "composer/prescrizione_handlers.h"
#include "composer/prescrizione_window.h"
#include "printing/document_opener.h"
#include "printing/modello_pt_file.h"
#include "printing/raccolta_pilota_file.h"
#include "registries/medici_file.h"
#include "shell/bell.h"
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

class DocumentiWindowTest : public UiTest {
 protected:
  void SetUp() override {
    UiTest::SetUp();
    vdl::font_config_startup();
    vdl::crypto_reset();
    vdl::prescription_state_reset();
    vdl::medici_reset_state();
    vdl::modello_pt_reset();
    for (const char* n : {"piano-terapeutico.png", "pt_morvento.png", "progetto-pilota-pg1.png",
                          "progetto-pilota-pg2.png", "Consensoinformato.png"})
      write_file(env->root() + "/png/" + n, read_file(std::string(VERDALIS_BINARY_DIR "/png/") + n));
    env->write("default.bin", record_of({"Anna", "Verdi", "Via Roma 1", "Palermo", "PA", "90100", "091555", "E77",
                                         "anna@posta.it", "Centro Sud", "ASP Palermo", "Neurologia"}));
    env->write("pazienti.bin",
               record_of({"ROSSI MARIO", "Via Lago 2", "Enna", "EN", "94100", "0935111", "RSS01", "61", "M", "ASP 4"}));
  }
  GtkWidget* apri() {
    prescrizione();
    pump();
    EXPECT_NE(Prescrizione, nullptr);
    composizione_pronta();  // a composed prescription
    return Prescrizione;
  }
  void wait_opener() {
    gint64 end = g_get_monotonic_time() + 5 * G_USEC_PER_SEC;
    while (vdl::document_opener_running() > 0 && g_get_monotonic_time() < end) pump();
  }
  // Clicks `button` of the window and returns the one path the opener got.
  std::string stampa(const char* button) {
    size_t before = opened_paths().size();
    click(W(Prescrizione, button));
    wait_opener();
    std::vector<std::string> paths = opened_paths();
    EXPECT_EQ(paths.size(), before + 1) << button;
    return paths.size() > before ? env->root() + "/work/" + paths.back() : "";
  }
  std::vector<std::string> png_files() const {
    std::vector<std::string> out;
    if (GDir* d = g_dir_open((env->root() + "/png").c_str(), 0, nullptr)) {
      while (const char* n = g_dir_read_name(d))
        if (g_str_has_suffix(n, ".pdf")) out.emplace_back(n);
      g_dir_close(d);
    }
    std::sort(out.begin(), out.end());
    return out;
  }
  static int marks(const std::vector<PdfWord>& words) {
    return static_cast<int>(std::count_if(words.begin(), words.end(), [](const PdfWord& w) { return w.text == "x"; }));
  }
  static void regione(GtkWidget* win, const char* typed) {
    set_text(gtk_bin_get_child(GTK_BIN(W(win, "combo_regione"))), typed);
  }
};

TEST_F(DocumentiWindowTest, PlanPrintsTheWindowsRegionAndPatientOverTheChosenModel) {
  GtkWidget* win = apri();
  regione(win, "Lazio");
  std::string pdf = stampa("stampa_piano_t");
  EXPECT_NE(pdf.find("/png/tmpfile"), std::string::npos) << pdf;
  auto words = pdf_words(pdf);
  EXPECT_TRUE(pdf_word_at(words, "Lazio", 155, 128));
  EXPECT_TRUE(pdf_word_at(words, "RSS01", 310, 303));
  EXPECT_TRUE(pdf_word_at(words, "61", 150, 323));
  EXPECT_TRUE(pdf_word_at(words, "Centro", 200, 177));
  EXPECT_TRUE(pdf_word_at(words, "Dott.", 262, 220));
  EXPECT_EQ(marks(words), 7);

  // The model changes while the window stays open, and the next print must follow it: the region
  // moves from height 128 to 155, while the patient code stays at 310, 303.
  vdl::scegli_modello_pt(1);
  regione(win, "Val di Noto");  // a region typed by hand
  words = pdf_words(stampa("stampa_piano_t"));
  // Words are matched one at a time, so "Val" alone stands for the three-word region.
  EXPECT_TRUE(pdf_word_at(words, "Val", 155, 155));
  EXPECT_TRUE(pdf_word_at(words, "RSS01", 310, 303));
}

TEST_F(DocumentiWindowTest, NonSsnIsOpenedUnderItsOwnName) {
  GtkWidget* win = apri();
  ricetta.forma = "Estratto oleoso";
  ricetta.sostanze = "Bedrocan";
  ricetta.quantita = "1";
  vdl::scrivi_prescrizione("combo_posologia", "1");
  vdl::scrivi_prescrizione("combo_freq", "3");
  ricetta.via = "orale";
  set_text(W(win, "entry_data_sys2"), "14/03/26");
  for (int i = 0; i < 2; ++i) {
    click(W(win, "btt_non_ssn"));
    wait_opener();
  }
  EXPECT_EQ(opened_paths(), (std::vector<std::string>{"../png/non_ssn.pdf", "../png/non_ssn.pdf"}));
  EXPECT_EQ(png_files(), std::vector<std::string>{"non_ssn.pdf"});
  std::string all = pdf_all_text(env->root() + "/png/non_ssn.pdf");
  EXPECT_NE(all.find("Data: 14/03/26"), std::string::npos) << all;
  EXPECT_NE(all.find("Bedrocan g 1"), std::string::npos) << all;
  EXPECT_NE(all.find("1 goccia 3 volte al giorno per via orale"), std::string::npos) << all;
  EXPECT_NE(all.find("Codice paziente: RSS01"), std::string::npos) << all;
  EXPECT_NE(all.find("Dott. Anna Verdi"), std::string::npos) << all;
}

TEST_F(DocumentiWindowTest, PilotPageOnePrintsTheWindowsEntries) {
  GtkWidget* win = apri();
  regione(win, "Puglia");
  set_text(W(win, "pp_data_init"), "01/03/26");
  set_text(W(win, "pp_dose_die"), "10mg");
  set_text(W(win, "pp_somm_num"), "2");
  set_text(W(win, "pp_data_sosp"), "30/09/26");
  set_text(W(win, "entry_pp_altro"), "Emicrania");
  std::string pdf = stampa("stampa_prg_pl");
  EXPECT_NE(pdf.find("/png/tmpfile"), std::string::npos) << pdf;
  auto words = pdf_words(pdf);
  EXPECT_TRUE(pdf_word_at(words, "Puglia", 88, 159));
  EXPECT_TRUE(pdf_word_at(words, "01/03/26", 190, 397));
  EXPECT_TRUE(pdf_word_at(words, "30", 395, 397));
  EXPECT_TRUE(pdf_word_at(words, "10mg", 130, 434));
  EXPECT_TRUE(pdf_word_at(words, "2", 190, 452));
  EXPECT_TRUE(pdf_word_at(words, "30/09/26", 322, 794));
  EXPECT_TRUE(pdf_word_at(words, "Anna", 88, 212));
  EXPECT_TRUE(pdf_word_at(words, "RSS01", 150, 326));
  // "altro" is not asked for: its text stays off the page.
  EXPECT_TRUE(pdf_find(pdf, "Emicrania").empty());
}

// Each printed first page leaves its record in the data collection: one per
// patient and day, a reprint replacing it.
TEST_F(DocumentiWindowTest, PilotPageOneLeavesItsRecordInTheDataCollection) {
  GtkWidget* win = apri();
  regione(win, "Sicilia");
  set_text(W(win, "pp_data_init"), "01/03/26");
  set_text(W(win, "pp_dose_die"), "0.25");
  stampa("stampa_prg_pl");
  Codice_paziente = std::string("VRD02");  // another patient's page
  stampa("stampa_prg_pl");
  Codice_paziente = std::string("RSS01");
  set_text(W(win, "pp_dose_die"), "0.5");  // the first page printed again
  stampa("stampa_prg_pl");
  std::vector<vdl::Record> r;
  ASSERT_TRUE(vdl::raccolta_leggi_periodo(vdl::kRaccoltaPilotaPath, {1, 1, 2026}, {31, 12, 2026}, r));
  ASSERT_EQ(r.size(), 2u);
  auto campo = [](const vdl::Record& rec, size_t k) {
    return vdl::field_get(rec, vdl::raccolta_offset(k), vdl::raccolta_larghezza(k));
  };
  EXPECT_EQ(campo(r[0], vdl::kRcCodice), "RSS01");
  EXPECT_EQ(campo(r[0], vdl::kRcDose), "0.5");
  EXPECT_EQ(campo(r[0], vdl::kRcData), "15/03/2026");
  EXPECT_EQ(campo(r[0], vdl::kRcRegione), "Sicilia");
  EXPECT_EQ(campo(r[0], vdl::kRcEta), "61");
  EXPECT_EQ(campo(r[0], vdl::kRcSesso), "M");
  EXPECT_EQ(campo(r[0], vdl::kRcDataInizio), "01/03/26");
  EXPECT_EQ(campo(r[1], vdl::kRcCodice), "VRD02");
  EXPECT_EQ(campo(r[1], vdl::kRcDose), "0.25");
}

// The days of therapy follow the plan's length, "Uno" ... "Sei": the window
// shows them on the pilot page and the page prints what the window shows.
TEST_F(DocumentiWindowTest, PilotPageOnePrintsTheDaysOfThePlanLength) {
  GtkWidget* win = apri();
  for (int mesi = 1; mesi <= 6; ++mesi) {
    Durata_Piano_T = mesi;  // as a day chosen in the expiry popup leaves it
    gtk_notebook_set_current_page(GTK_NOTEBOOK(W(win, "notebook4")), 1);
    pump();
    gtk_notebook_set_current_page(GTK_NOTEBOOK(W(win, "notebook4")), 2);
    pump();
    const std::string giorni = std::to_string(30 * mesi);
    EXPECT_EQ(gtk_entry_get_text(GTK_ENTRY(W(win, "pp_giorni_ter"))), giorni);
    auto words = pdf_words(stampa("stampa_prg_pl"));
    EXPECT_TRUE(pdf_word_at(words, giorni.c_str(), 395, 397)) << mesi;
  }
}

// A text that had to be cut, and a character no font has, are told once,
// before the document is handed over; a document that fits says nothing.
TEST_F(DocumentiWindowTest, ACutTextIsToldBeforeTheDocumentIsOpened) {
  GtkWidget* win = apri();
  stampa("stampa_piano_t");
  EXPECT_EQ(mex, nullptr) << "nothing was cut";
  std::string lunga = "\xF0\x9F\xAB\xA0 ";
  while (lunga.size() < 2000) lunga += "assumere gocce ";
  vdl::scrivi_prescrizione("combo_posologia", lunga);  // as the window shows it
  stampa("stampa_piano_t");
  ASSERT_NE(mex, nullptr);
  std::string m = gtk_label_get_text(GTK_LABEL(lookup_widget(mex, "mex_label")));
  EXPECT_NE(m.find("accorciati"), std::string::npos) << m;
  EXPECT_NE(m.find("\u00ab?\u00bb"), std::string::npos) << m;
  (void)win;
}

TEST_F(DocumentiWindowTest, PilotPageTwoPrintsTheWindowsEntriesAndTheStamp) {
  GtkWidget* win = apri();
  // The button sits on the second pilot page; showing it refreshes the
  // doctor the page prints (the print itself uses the cache as it is).
  gtk_notebook_set_current_page(GTK_NOTEBOOK(W(win, "notebook4")), 3);
  pump();
  // The place is first filled from the doctor's town. Typing Monreale over it then proves that the
  // page prints the entry and not the doctor's record.
  EXPECT_EQ(text_of(W(win, "entry_luogo")), "Palermo");
  set_text(W(win, "entry_data_ultima"), "02/02/26");
  set_text(W(win, "entry_luogo"), "Monreale");
  set_text(W(win, "entry_data_prescrizione"), "15/03/26");
  std::string pdf = stampa("button_pp_pg2");
  auto words = pdf_words(pdf);
  EXPECT_TRUE(pdf_word_at(words, "02/02/26", 285, 312));
  EXPECT_TRUE(pdf_word_at(words, "Monreale", 332, 693));
  EXPECT_TRUE(pdf_word_at(words, "15/03/26", 465, 693));
  EXPECT_TRUE(pdf_word_at(words, "Dott.", 60, 655));
  EXPECT_TRUE(pdf_word_at(words, "90100", 60, 675));
  EXPECT_TRUE(pdf_word_at(words, "COD.E77", 60, 685));
}

TEST_F(DocumentiWindowTest, ConsentButtonOpensTheWindowForThePrescriptionsPatient) {
  GtkWidget* win = apri();
  click(W(win, "button_consenso"));
  ASSERT_NE(win_consenso, nullptr);
  EXPECT_EQ(text_of(W(win_consenso, "consenso_nome")), "ROSSI MARIO");
  EXPECT_EQ(text_of(W(win_consenso, "consenso_residente")), "Enna");
  EXPECT_EQ(text_of(W(win_consenso, "consenso_indirizzo")), "Via Lago 2");
  EXPECT_EQ(text_of(W(win_consenso, "consenso_tel")), "0935111");
  // The comparison is exact, including the two spaces between first name and surname.
  EXPECT_EQ(text_of(W(win_consenso, "consenso_dr")), "Anna  Verdi");
}

TEST_F(DocumentiWindowTest, NoComposedPrescriptionRefusesEveryDocumentButton) {
  GtkWidget* win = apri();
  // Must come after apri(), which sets the flag to 1.
  Salva_prescrizione = 0;
  const char* buttons[] = {"stampa_piano_t", "btt_non_ssn", "stampa_prg_pl", "button_pp_pg2", "button_consenso"};
  for (const char* b : buttons) {
    SCOPED_TRACE(b);
    long bells = vdl_bell_count();
    click(W(win, b));
    // Two bells here against one in the failure test below: the message box rings once by itself,
    // and the refusal adds another.
    EXPECT_EQ(vdl_bell_count() - bells, 2);
    EXPECT_EQ(messages().back(), "Inserisci prima una prescrizione");
    close_messages();
  }
  EXPECT_EQ(win_consenso, nullptr);
  EXPECT_TRUE(png_files().empty());
  // Waiting first means that an opener started by mistake has time to record its path before the
  // list is checked.
  wait_opener();
  EXPECT_TRUE(opened_paths().empty());
}

TEST_F(DocumentiWindowTest, ADocumentThatCannotBeMadeIsReported) {
  GtkWidget* win = apri();
  // Takes away both the page images and the place where the PDFs are written, so none of the four
  // documents can be made.
  run_output({"rm", "-rf", env->root() + "/png"});
  struct Case {
    const char* button;
    const char* message;
  } cases[] = {
      {"stampa_piano_t", "Errore creazione piano terapeutico"},
      {"btt_non_ssn", "Errore creazione file di stampa"},
      {"stampa_prg_pl", "Errore creazione file di stampa"},
      {"button_pp_pg2", "Errore creazione progetto pilota (pagina 2)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.button);
    long bells = vdl_bell_count();
    click(W(win, c.button));
    EXPECT_EQ(vdl_bell_count() - bells, 1);
    // Compares the whole list, so exactly one message may be open; closing it at the end of each
    // pass keeps the next comparison valid.
    EXPECT_EQ(messages(), std::vector<std::string>{c.message});
    close_messages();
  }
  wait_opener();
  EXPECT_TRUE(opened_paths().empty());
}

TEST_F(DocumentiWindowTest, AViewerThatStaysOpenDoesNotHoldTheProgram) {
  GtkWidget* win = apri();
  // An opener that runs the viewer in the foreground: it ends only once the
  // file "release" appears.
  const std::string release = env->root() + "/release";
  // The script records its argument only after the loop ends, so no path is listed while the
  // viewer is still "open".
  write_file(env->root() + "/bin/xdg-open", "#!/bin/sh\nwhile [ ! -e \"" + release +
                                                "\" ]; do sleep 0.02; done\nprintf '%s\\n' \"$1\" >> \"" + env->root() +
                                                "/opened.txt\"\n");
  gint64 t0 = g_get_monotonic_time();
  click(W(win, "stampa_piano_t"));
  click(W(win, "stampa_prg_pl"));
  // The release file is written only after both clicks, so a click that waited for its viewer
  // would never return; the limit also catches one that is merely slow.
  EXPECT_LT(g_get_monotonic_time() - t0, 3 * G_USEC_PER_SEC);
  EXPECT_EQ(vdl::document_opener_running(), 2);
  // Has to precede wait_opener(), which would otherwise use up its five seconds with both viewers
  // still running.
  write_file(release, "");
  wait_opener();
  EXPECT_EQ(vdl::document_opener_running(), 0);
  EXPECT_EQ(opened_paths().size(), 2u);
}

}  // namespace
