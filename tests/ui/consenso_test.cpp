#include <glib.h>
#include <glib/gstdio.h>
#include <gtest/gtest.h>
#include <gtk/gtk.h>

#include <algorithm>
#include <string>
#include <vector>

#include "build_config.h"
#include "composer/prescription_state.h"
#include "printing/consenso_window.h"
#include "printing/document_opener.h"
#include "printing/documenti_window.h"
#include "registries/medici_file.h"
#include "shell/bell.h"
#include "shell/openers.h"
#include "shell/startup_fonts.h"
#include "shell/support.h"
#include "shell/windows.h"
#include "support/pdf_tools.h"
#include "support/ui_env.h"
#include "ui/registry_windows_support.h"

using namespace vdl_test;

namespace {

class ConsensoTest : public UiTest {
 protected:
  void SetUp() override {
    UiTest::SetUp();
    vdl::font_config_startup();
    vdl::prescription_state_reset();
    vdl::medici_reset_state();
    write_file(env->root() + "/png/Consensoinformato.png", read_file(VERDALIS_BINARY_DIR "/png/Consensoinformato.png"));
    vdl::cache_medico_da_record(vdl::medico_record({"Anna", "Verdi", "Via Roma 1", "Palermo", "PA", "90100", "091555",
                                                    "E77", "a@posta.it", "Centro", "ASP", "Neurologia"}));
    composizione_pronta();
    paziente("ROSSI MARIO", "Enna", "Via Lago 2", "0935111");
  }
  static void paziente(const char* nome, const char* citta, const char* indirizzo, const char* tel) {
    Nome_paziente = nome;
    Citta_paziente = citta;
    Indirizzo_paziente = indirizzo;
    Telefono_paziente = tel;
  }
  // Opens the window from the prescription's button; the new window.
  GtkWidget* apri() {
    GtkWidget* before = win_consenso;
    on_button_consenso_clicked(nullptr, nullptr);
    pump();
    EXPECT_NE(win_consenso, nullptr);
    EXPECT_NE(win_consenso, before);
    return win_consenso;
  }
  void wait_opener() {
    gint64 end = g_get_monotonic_time() + 5 * G_USEC_PER_SEC;
    while (vdl::document_opener_running() > 0 && g_get_monotonic_time() < end) pump();
  }
  std::vector<std::string> png_files() const {
    std::vector<std::string> out;
    if (GDir* d = g_dir_open((env->root() + "/png").c_str(), 0, nullptr)) {
      while (const char* n = g_dir_read_name(d)) out.emplace_back(n);
      g_dir_close(d);
    }
    std::sort(out.begin(), out.end());
    return out;
  }
  std::string consenso_pdf() const { return env->root() + "/png/consenso.pdf"; }
  static std::string testo_label(GtkWidget* w) { return gtk_label_get_text(GTK_LABEL(w)); }
  static bool grassetto(GtkWidget* w) {
    return gtk_label_get_use_markup(GTK_LABEL(w)) &&
           std::string(gtk_label_get_label(GTK_LABEL(w))).rfind("<b>", 0) == 0;
  }
};

TEST_F(ConsensoTest, WindowShowsThePatientTheDoctorAndToday) {
  // Capturing must begin before apri(), since the date line is printed while the window opens.
  testing::internal::CaptureStdout();
  GtkWidget* win = apri();
  std::string out = testing::internal::GetCapturedStdout();
  EXPECT_NE(out.find("Data sistema = 15/03/26\n"), std::string::npos) << out;
  EXPECT_STREQ(gtk_window_get_title(GTK_WINDOW(win)), "Consenso Informato");
  int w = 0, h = 0;
  gtk_widget_get_size_request(win, &w, &h);
  EXPECT_EQ(w, 650);
  EXPECT_EQ(h, 750);
  EXPECT_EQ(text_of(W(win, "consenso_nome")), "ROSSI MARIO");
  EXPECT_EQ(text_of(W(win, "consenso_residente")), "Enna");
  EXPECT_EQ(text_of(W(win, "consenso_indirizzo")), "Via Lago 2");
  EXPECT_EQ(text_of(W(win, "consenso_tel")), "0935111");
  EXPECT_EQ(text_of(W(win, "consenso_nato")), "");
  EXPECT_EQ(text_of(W(win, "consenso_emer")), "");
  EXPECT_EQ(text_of(W(win, "consenso_dr")), "Anna  Verdi");
  EXPECT_EQ(text_of(W(win, "data_consenso")), "15/03/26");
  EXPECT_EQ(gtk_window_get_focus(GTK_WINDOW(win)), W(win, "consenso_nato"));
  // Each colour channel is at most 1.0, so a sum of 3.0 can only mean pure white.
  for (const char* box : {"event_consenso", "event_base_consenso"}) {
    GdkRGBA c{};
    G_GNUC_BEGIN_IGNORE_DEPRECATIONS
    gtk_style_context_get_background_color(gtk_widget_get_style_context(W(win, box)), GTK_STATE_FLAG_NORMAL, &c);
    G_GNUC_END_IGNORE_DEPRECATIONS
    EXPECT_DOUBLE_EQ(c.red + c.green + c.blue, 3.0) << box;
  }
}

TEST_F(ConsensoTest, EveryCaptionAndTextWordForWord) {
  GtkWidget* win = apri();
  // The long text is split right after \x99 on purpose: a hex escape takes in every hex digit that
  // follows, so the "a" of "assunzione" would become part of the escape if it stood in the same
  // literal.
  struct Label {
    const char* id;
    const char* text;
    bool bold;
  } labels[] = {
      {"label_intestazione_consenso",
       "CONSENSO INFORMATO PER LA TERAPIA CON PREPARATI GALENICI\nA BASE DI CANNABIS TERAPEUTICA", true},
      {"label_titolo_consenso", "Consenso informato", true},
      {"label_consenso_nome", "Il sottoscritto/a", false},
      {"label_consenso_nato", "Nato a", false},
      {"label_consenso_residente", "Residente a", false},
      {"label_consenso_indirizzo", "Indirizzo", false},
      {"label_consenso_tel", "Telefono", false},
      {"label_consenso_emer", "Tl. Emergenza", false},
      {"label_dr_consenso", "Dichiaro di essere stato correttamente informato dal Dr.", true},
      {"label_merito_consenso",
       "In merito alla terapiaa cui verr\xC3\xB2 sottoposto/a, con particolare riferimento a:", true},
      {"label_lista_consenso",
       "- Principi attivi prescritti\n- Dosaggio\n- Modalit\xC3\xA0 di somministrazione\n- Durata del "
       "trattamento\n- Implicazioni medico legali dovute all\xE2\x80\x99"
       "assunzione di sostanze psicotrope durante l\xE2\x80\x99utilizzo di macchinari\n(peresempio guida "
       "autovettura)\n\n\ned ai potenziali effetti collaterali ed avversi, ed esprimo liberamente il mio consenso "
       "al trattamento.",
       true},
      {"label_ricevo_consenso", "Ricevo e sottoscrivo la dichiarazione di impegno ad aderire alle condizioni di cura.",
       false},
      {"label_data_consenso", "Data", false},
  };
  for (const Label& l : labels) {
    SCOPED_TRACE(l.id);
    EXPECT_EQ(testo_label(W(win, l.id)), l.text);
    EXPECT_EQ(grassetto(W(win, l.id)), l.bold);
  }
  // The std::string on the right makes this a comparison of contents; two plain char pointers
  // would be compared by address.
  EXPECT_EQ(gtk_tool_button_get_label(GTK_TOOL_BUTTON(W(win, "uscita_consenso"))), std::string("Uscita"));
  EXPECT_EQ(gtk_tool_button_get_label(GTK_TOOL_BUTTON(W(win, "stampa_consenso"))), std::string("Stampa"));
  // The pictures were found (an empty image means a missing file).
  for (const char* img :
       {"image_consenso", "image_verdalis_consenso", "image_uscita_consenso", "image_stampa_consenso"})
    EXPECT_EQ(gtk_image_get_storage_type(GTK_IMAGE(W(win, img))), GTK_IMAGE_PIXBUF) << img;
}

TEST_F(ConsensoTest, PagePrintsTheWindowsOwnEntries) {
  GtkWidget* win = apri();
  // The user corrects the patient's texts in the window: the page carries
  // the corrections, not the prescription's patient.
  set_text(W(win, "consenso_nome"), "BIANCHI LUCIA");
  set_text(W(win, "consenso_residente"), "Catania");
  set_text(W(win, "consenso_indirizzo"), "Corso Italia 9");
  set_text(W(win, "consenso_tel"), "095222");
  set_text(W(win, "consenso_nato"), "Siracusa");
  set_text(W(win, "consenso_emer"), "3470001");
  click(W(win, "stampa_consenso"));
  wait_opener();
  EXPECT_EQ(opened_paths(), std::vector<std::string>{"../png/consenso.pdf"});
  auto words = pdf_words(consenso_pdf());
  // Looks for one word near a position on the page, so a text of several words such as "Corso
  // Italia 9" is checked by its first word.
  auto at = [&](const std::string& t, double x, double y) { return pdf_word_at(words, t, x, y); };
  EXPECT_TRUE(at("BIANCHI", 85, 142));
  EXPECT_TRUE(at("Siracusa", 265, 142));
  EXPECT_TRUE(at("Catania", 75, 165));
  EXPECT_TRUE(at("Corso", 215, 165));
  EXPECT_TRUE(at("095222", 62, 187));
  EXPECT_TRUE(at("3470001", 290, 187));
  EXPECT_TRUE(at("Anna", 260, 244));
  EXPECT_TRUE(at("15/03/26", 43, 545));
  // The fixture's patient must be absent altogether, which rules out a page that mixes edited
  // entries with the global values.
  EXPECT_TRUE(pdf_find(consenso_pdf(), "ROSSI").empty());
  EXPECT_TRUE(pdf_find(consenso_pdf(), "Enna").empty());
  EXPECT_EQ(pdf_font_names(consenso_pdf()), std::vector<std::string>{"LiberationSans-Bold"});
}

TEST_F(ConsensoTest, PrintingTwiceLeavesOnlyTheLatestDocument) {
  GtkWidget* win = apri();
  click(W(win, "stampa_consenso"));
  wait_opener();
  set_text(W(win, "consenso_nato"), "Ragusa");
  click(W(win, "stampa_consenso"));
  wait_opener();
  EXPECT_EQ(opened_paths(), (std::vector<std::string>{"../png/consenso.pdf", "../png/consenso.pdf"}));
  // "pdf" is there even when nothing has been printed, so the only entry printing adds is
  // consenso.pdf, with no numbered copies or leftover working files.
  EXPECT_EQ(png_files(), (std::vector<std::string>{"Consensoinformato.png", "consenso.pdf", "pdf"}));
  EXPECT_EQ(pdf_find(consenso_pdf(), "Ragusa").size(), 1u);
}

TEST_F(ConsensoTest, TwoWindowsPrintTheirOwnTexts) {
  GtkWidget* first = apri();
  // Changes the globals while the first window is open; its entries must not follow.
  paziente("VERDI ANNA", "Trapani", "Via Mare 1", "0923111");
  GtkWidget* second = apri();
  EXPECT_EQ(win_consenso, second);
  EXPECT_EQ(text_of(W(first, "consenso_nome")), "ROSSI MARIO");
  EXPECT_EQ(text_of(W(second, "consenso_nome")), "VERDI ANNA");
  click(W(first, "stampa_consenso"));
  wait_opener();
  EXPECT_EQ(pdf_find(consenso_pdf(), "ROSSI").size(), 1u);
  EXPECT_TRUE(pdf_find(consenso_pdf(), "VERDI").empty());
  // The newest closes: the pointer no longer names it, the first still prints.
  click(W(second, "uscita_consenso"));
  EXPECT_EQ(win_consenso, nullptr);
  // win_consenso is null at this point, so the print handler has to find its texts through the
  // window that was clicked and not through the global pointer.
  click(W(first, "stampa_consenso"));
  wait_opener();
  EXPECT_EQ(pdf_find(consenso_pdf(), "Enna").size(), 1u);
  // The previous PDF already contained "Enna", so it is this count of two that proves the second
  // print took place.
  EXPECT_EQ(opened_paths().size(), 2u);
}

TEST_F(ConsensoTest, NoComposedPrescriptionRefusesBothButtons) {
  GtkWidget* win = apri();
  // Cleared only after the window is open, because apri() expects a new window and would fail with
  // the flag at 0.
  Salva_prescrizione = 0;
  long bells = vdl_bell_count();
  click(W(win, "stampa_consenso"));
  EXPECT_EQ(vdl_bell_count() - bells, 2);
  auto boxes = windows_titled("Messaggio");
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(text_of(W(boxes[0], "mex_label")), "Inserisci prima una prescrizione");
  EXPECT_FALSE(g_file_test(consenso_pdf().c_str(), G_FILE_TEST_EXISTS));
  EXPECT_EQ(png_files(), (std::vector<std::string>{"Consensoinformato.png", "pdf"}));

  // The handler is called directly, since apri() would report the refusal as a failure. The first
  // message box is still open, hence two of them below.
  on_button_consenso_clicked(nullptr, nullptr);
  pump();
  EXPECT_EQ(win_consenso, win);  // no new window
  EXPECT_EQ(windows_titled("Consenso Informato").size(), 1u);
  EXPECT_EQ(windows_titled("Messaggio").size(), 2u);
  EXPECT_TRUE(opened_paths().empty());
}

TEST_F(ConsensoTest, APageThatCannotBeMadeIsReported) {
  GtkWidget* win = apri();
  // The directory is removed after the window has loaded its pictures, so that printing is the
  // only step left to fail.
  run_output({"rm", "-rf", env->root() + "/png"});
  click(W(win, "stampa_consenso"));
  auto boxes = windows_titled("Messaggio");
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(text_of(W(boxes[0], "mex_label")), "Errore creazione file di stampa");
  // Gives an opener started by mistake time to record its path before the list is checked for
  // emptiness.
  wait_opener();
  EXPECT_TRUE(opened_paths().empty());
}

TEST_F(ConsensoTest, DoctorLineIsCutAt119BytesOnACharacterBoundary) {
  // 59 + 2 blanks + 57 + a two-byte letter = 120 bytes: the letter does not
  // fit whole and is left out.
  vdl::cache_medico_da_record(vdl::medico_record(
      {std::string(59, 'a'), std::string(57, 'b') + "\xC3\xA8", "", "", "", "", "", "", "", "", "", ""}));
  GtkWidget* win = apri();
  EXPECT_EQ(text_of(W(win, "consenso_dr")), std::string(59, 'a') + "  " + std::string(57, 'b'));
  // One letter fewer in the first name: 58 + 2 + 57 + 2 = 119 bytes, exactly the limit, so the
  // accented letter is kept. The doctor is read at opening, so a second window is needed to see
  // the change.
  vdl::cache_medico_da_record(vdl::medico_record(
      {std::string(58, 'a'), std::string(57, 'b') + "\xC3\xA8", "", "", "", "", "", "", "", "", "", ""}));
  win = apri();
  EXPECT_EQ(text_of(W(win, "consenso_dr")), std::string(58, 'a') + "  " + std::string(57, 'b') + "\xC3\xA8");
}

TEST_F(ConsensoTest, FromThePatientsWindowThePagePrintsThePatientShownThere) {
  // The prescription holds ROSSI MARIO; the patients window shows BIANCHI.
  env->write(
      "pazienti.bin",
      record_of({"BIANCHI LUCIA", "Corso Italia 9", "Catania", "CT", "95100", "095222", "BNC01", "40", "F", "ASP 3"}) +
          record_of({"ROSSI MARIO", "Via Lago 2", "Enna", "EN", "94100", "0935111", "RSS01", "61", "M", "ASP 4"}));
  apri_pazienti();
  pump();
  ASSERT_NE(pazienti, nullptr);
  gtk_notebook_set_current_page(GTK_NOTEBOOK(W(pazienti, "notebook3")), 1);
  pump();
  // Row 0 is the first record written above, BIANCHI LUCIA. The assertion that follows stops the
  // test if the selection did not reach the form, as later checks would then mean nothing.
  select_row(W(pazienti, "treeview2"), 0);
  ASSERT_EQ(text_of(W(pazienti, "pv_nome")), "BIANCHI LUCIA");
  click(W(pazienti, "consenso_informato"));
  // Read straight from the global because apri() would go through the prescription's button and
  // bring in ROSSI MARIO.
  GtkWidget* win = win_consenso;
  ASSERT_NE(win, nullptr);
  EXPECT_EQ(text_of(W(win, "consenso_nome")), "BIANCHI LUCIA");
  EXPECT_EQ(text_of(W(win, "consenso_residente")), "Catania");
  EXPECT_EQ(text_of(W(win, "consenso_indirizzo")), "Corso Italia 9");
  EXPECT_EQ(text_of(W(win, "consenso_tel")), "095222");
  click(W(win, "stampa_consenso"));
  wait_opener();
  EXPECT_EQ(opened_paths(), std::vector<std::string>{"../png/consenso.pdf"});
  EXPECT_EQ(pdf_find(consenso_pdf(), "BIANCHI").size(), 1u);
  EXPECT_EQ(pdf_find(consenso_pdf(), "Catania").size(), 1u);
  EXPECT_TRUE(pdf_find(consenso_pdf(), "ROSSI").empty());
  EXPECT_TRUE(pdf_find(consenso_pdf(), "Enna").empty());
}

}  // namespace
