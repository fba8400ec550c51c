// The SSN page on paper: laid out from the paper's corner on every printer
// and in the export, on A4 unless another paper was kept; the print dialog's
// choices kept in the data folder; "Stampa su file" offering the documents'
// folder and a name of its own.
#include <glib.h>
#include <glib/gstdio.h>
#include <gtest/gtest.h>
#include <gtk/gtk.h>
#include <gtk/gtkunixprint.h>
#include <sys/stat.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "common/raii.h"
#include "composer/arithmetic.h"
#include "composer/prescription_state.h"
#include "composer/prescrizione_window.h"
#include "printing/impostazioni_stampa.h"
#include "printing/stampa_ricetta.h"
#include "printing/stampa_ssn_rules.h"
#include "registries/medici_file.h"
#include "shell/openers.h"
#include "shell/startup_fonts.h"
#include "shell/support.h"
#include "shell/windows.h"
#include "support/pdf_tools.h"
#include "support/png_ink.h"
#include "support/ui_env.h"

using namespace vdl_test;

namespace {

std::string campi(const std::string& a, const std::string& b) {
  std::string out(20, '\0');
  out.replace(0, a.size(), a);
  out.replace(10, b.size(), b);
  return out;
}

struct Box {
  const char* text;
  double x0, y0, x1, y1;
};

// The word boxes of the exported page, in points from the paper's corner, as
// the export drew them before the page was laid out from the corner (read
// with pdftotext -bbox). Without position files:
const std::vector<Box> kSenzaPosizioni = {
    {"RSSMRA80", 32.172, 18.002, 86.042, 29.162},     {"Prepara", 103.039, 103.041, 138.599, 114.201},
    {"Bedrocan", 141.369, 103.041, 184.159, 114.201}, {"1", 195.259, 103.041, 200.819, 114.201},
    {"in", 103.039, 114.211, 110.819, 125.371},       {"somministra", 103.039, 125.381, 156.919, 136.541},
    {"5", 159.689, 125.381, 165.249, 136.541},        {"2", 197.469, 125.381, 203.029, 136.541},
    {"dolore", 103.039, 147.720, 130.829, 158.880},   {"due", 556.359, 147.720, 573.039, 158.880},
    {"anni", 103.039, 158.890, 121.939, 170.050},     {"Dott.", 423.030, 230.600, 444.120, 241.760},
    {"Anna", 446.350, 230.600, 469.690, 241.760},     {"Verdi", 472.460, 230.600, 495.230, 241.760},
    {"0", 278.789, 264.615, 284.349, 275.775},        {"5", 292.659, 264.615, 298.219, 275.775},
    {"ASLRM1", 145.559, 443.197, 185.549, 454.357},   {"0", 312.069, 264.615, 317.629, 275.775},
    {"3", 325.939, 264.615, 331.499, 275.775},        {"2", 345.349, 264.615, 350.909, 275.775},
    {"6", 359.219, 264.615, 364.779, 275.775},        {"COD.", 423.030, 264.109, 448.010, 275.269},
    {"Tl.", 450.600, 264.109, 461.690, 275.269},
};
// With the four positions stored (stamp 120/70, text 12/40, date 100/81,
// ASP 35/140 mm):
const std::vector<Box> kConPosizioni = {
    {"RSSMRA80", 32.172, 18.002, 86.042, 29.162},    {"Prepara", 52.016, 131.389, 87.576, 142.549},
    {"Bedrocan", 90.346, 131.389, 133.136, 142.549}, {"1", 144.236, 131.389, 149.796, 142.549},
    {"in", 52.016, 142.558, 59.796, 153.718},        {"somministra", 52.016, 153.728, 105.896, 164.888},
    {"5", 108.666, 153.728, 114.226, 164.888},       {"2", 146.446, 153.728, 152.006, 164.888},
    {"dolore", 52.016, 176.068, 79.806, 187.228},    {"due", 505.336, 176.068, 522.016, 187.228},
    {"anni", 524.786, 176.068, 543.686, 187.228},    {"Dott.", 372.006, 216.428, 393.096, 227.588},
    {"Anna", 395.326, 216.428, 418.666, 227.588},    {"Verdi", 421.436, 216.428, 444.206, 227.588},
    {"0", 301.465, 247.607, 307.025, 258.767},       {"5", 315.335, 247.607, 320.895, 258.767},
    {"ASLRM1", 117.211, 414.854, 157.201, 426.014},  {"0", 334.745, 247.607, 340.305, 258.767},
    {"3", 348.615, 247.607, 354.175, 258.767},       {"2", 368.025, 247.607, 373.585, 258.767},
    {"COD.", 372.006, 249.937, 396.986, 261.097},    {"6", 381.895, 247.607, 387.455, 258.767},
    {"Tl.", 399.576, 249.937, 410.666, 261.097},
};

// Every expected box is on the page within `tol` points (and a word of the
// same text); the first one missing is named.
::testing::AssertionResult stesse_posizioni(const std::vector<PdfWord>& ws, const std::vector<Box>& attese,
                                            double tol) {
  for (const Box& b : attese) {
    bool trovato = false;
    double migliore = 1e9;
    for (const PdfWord& w : ws) {
      if (w.text != b.text) continue;
      double d = std::max(
          {std::abs(w.x_min - b.x0), std::abs(w.y_min - b.y0), std::abs(w.x_max - b.x1), std::abs(w.y_max - b.y1)});
      migliore = std::min(migliore, d);
      if (d <= tol) trovato = true;
    }
    if (!trovato)
      return ::testing::AssertionFailure()
             << "\"" << b.text << "\" not at (" << b.x0 << ", " << b.y0 << "); nearest one " << migliore << " pt away";
  }
  return ::testing::AssertionSuccess();
}

// The ink of a rendered page within the box `b` (points, one point of slack
// round it), in points: the pages of a queue that sends pictures instead of
// texts are compared by where their ink is.
struct Inchiostro {
  bool c = false;
  double x0 = 1e9, y0 = 1e9, x1 = -1, y1 = -1;
};
constexpr int kDpi = 144;  // two pixels to the point
Inchiostro inchiostro(const InkImage& img, const Box& b) {
  Inchiostro r;
  const double k = kDpi / 72.0;
  for (int y = static_cast<int>((b.y0 - 1) * k); y < (b.y1 + 1) * k; ++y)
    for (int x = static_cast<int>((b.x0 - 1) * k); x < (b.x1 + 1) * k; ++x)
      if (img.inked(x, y, 128)) {
        r.c = true;
        r.x0 = std::min(r.x0, x / k);
        r.y0 = std::min(r.y0, y / k);
        r.x1 = std::max(r.x1, (x + 1) / k);
        r.y1 = std::max(r.y1, (y + 1) / k);
      }
  return r;
}

// The ink of every block's first word sits where the export's does, within
// `tol` points.
::testing::AssertionResult stesso_inchiostro(const std::string& pdf, const std::string& riferimento,
                                             const std::string& base, double tol) {
  InkImage a(pdf_render(pdf, base + "_a", kDpi)), b(pdf_render(riferimento, base + "_b", kDpi));
  if (!a.ok() || !b.ok()) return ::testing::AssertionFailure() << "cannot render " << pdf;
  for (const Box& box : kConPosizioni) {
    std::string t = box.text;
    if (t != "RSSMRA80" && t != "Prepara" && t != "dolore" && t != "Dott." && t != "ASLRM1" && t != "COD.") continue;
    Inchiostro x = inchiostro(a, box), y = inchiostro(b, box);
    if (!x.c || !y.c) return ::testing::AssertionFailure() << "no ink for \"" << t << "\"";
    double d = std::max({std::abs(x.x0 - y.x0), std::abs(x.y0 - y.y0), std::abs(x.x1 - y.x1), std::abs(x.y1 - y.y1)});
    if (d > tol)
      return ::testing::AssertionFailure()
             << "\"" << t << "\" inked at (" << x.x0 << ", " << x.y0 << ")-(" << x.x1 << ", " << x.y1
             << "), the export at (" << y.x0 << ", " << y.y0 << ")-(" << y.x1 << ", " << y.y1 << ")";
  }
  return ::testing::AssertionSuccess();
}

// The print dialog answered by a step of the test as soon as it shows.
struct Dialogo {
  std::function<void(GtkPrintUnixDialog*)> passo;
  int visti = 0;
};

gboolean rispondi(gpointer data) {
  auto* d = static_cast<Dialogo*>(data);
  GList* tops = gtk_window_list_toplevels();
  GtkPrintUnixDialog* dialog = nullptr;
  for (GList* l = tops; l && !dialog; l = l->next)
    if (GTK_IS_PRINT_UNIX_DIALOG(l->data) && gtk_widget_get_visible(GTK_WIDGET(l->data)))
      dialog = GTK_PRINT_UNIX_DIALOG(l->data);
  g_list_free(tops);
  if (!dialog) return G_SOURCE_CONTINUE;
  ++d->visti;
  g_object_ref(dialog);
  bool risposto = false;
  gulong id = g_signal_connect_swapped(dialog, "response", G_CALLBACK(+[](bool* r) { *r = true; }), &risposto);
  d->passo(dialog);
  g_signal_handler_disconnect(dialog, id);
  // A step that stopped early still closes the dialog.
  if (!risposto) {
    ADD_FAILURE() << "the dialog was left open";
    gtk_dialog_response(GTK_DIALOG(dialog), GTK_RESPONSE_CANCEL);
  }
  g_object_unref(dialog);
  return G_SOURCE_REMOVE;
}

gboolean trova_file(GtkPrinter* p, gpointer data) {
  // The toolkit's own "Print to File", whatever the language calls it.
  if (gtk_printer_is_virtual(p) && gtk_printer_accepts_pdf(p) &&
      g_strcmp0(G_OBJECT_TYPE_NAME(gtk_printer_get_backend(p)), "GtkPrintBackendFile") == 0) {
    *static_cast<std::string*>(data) = gtk_printer_get_name(p);
    return TRUE;
  }
  return FALSE;
}

// Runs the main loop until `cond` holds or `ms` have passed.
bool attendi(const std::function<bool()>& cond, int ms = 10000) {
  gint64 end = g_get_monotonic_time() + ms * 1000LL;
  while (!cond() && g_get_monotonic_time() < end) {
    gtk_main_iteration_do(FALSE);
    g_usleep(2000);
  }
  return cond();
}

// The dialog's widget built under the id `id` (its own template names it).
GtkWidget* parte_dialogo(GtkWidget* w, const char* id) {
  if (GTK_IS_BUILDABLE(w) && g_strcmp0(gtk_buildable_get_name(GTK_BUILDABLE(w)), id) == 0) return w;
  GtkWidget* found = nullptr;
  if (GTK_IS_CONTAINER(w)) {
    GList* children = gtk_container_get_children(GTK_CONTAINER(w));
    for (GList* l = children; l && !found; l = l->next) found = parte_dialogo(GTK_WIDGET(l->data), id);
    g_list_free(children);
  }
  return found;
}

// A click on the printer called `nome` in the dialog's list; false when the
// list does not show it.
bool scegli_stampante(GtkPrintUnixDialog* d, const std::string& nome) {
  GtkWidget* view = parte_dialogo(GTK_WIDGET(d), "printer_treeview");
  if (!view) return false;
  GtkTreeModel* model = gtk_tree_view_get_model(GTK_TREE_VIEW(view));
  GtkTreeIter it;
  for (gboolean ok = gtk_tree_model_get_iter_first(model, &it); ok; ok = gtk_tree_model_iter_next(model, &it)) {
    // The column holding the row's printer (the list keeps it as an object).
    bool questa = false;
    for (int c = 0; c < gtk_tree_model_get_n_columns(model) && !questa; ++c) {
      if (!g_type_is_a(gtk_tree_model_get_column_type(model, c), G_TYPE_OBJECT)) continue;
      GObject* o = nullptr;
      gtk_tree_model_get(model, &it, c, &o, -1);
      questa = o && GTK_IS_PRINTER(o) && nome == gtk_printer_get_name(GTK_PRINTER(o));
      if (o) g_object_unref(o);
    }
    if (questa) {
      gtk_tree_selection_select_iter(gtk_tree_view_get_selection(GTK_TREE_VIEW(view)), &it);
      return true;
    }
  }
  return false;
}

class StampaSsnCartaTest : public UiTest {
 protected:
  void SetUp() override {
    UiTest::SetUp();
    vdl::font_config_startup();
    vdl::prescription_state_reset();
    prescrizione();
    pump();
    ASSERT_NE(Prescrizione, nullptr);
    set_text(W(Prescrizione, "entry_data_sys2"), "05/03/2026");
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
    // The combos show the method, posology and frequency.
    vdl::scrivi_prescrizione("combo_metodi", "Romano");
    vdl::scrivi_prescrizione("combo_posologia", "5");
    vdl::scrivi_prescrizione("combo_freq", "2");
    ricetta.via = "orale";
    // Long enough to wrap: the wrap width stays that of the exported page.
    Motivo =
        "dolore neuropatico cronico resistente alle terapie convenzionali con oppioidi e antinfiammatori da oltre "
        "due anni";
    Codice_paziente = "RSSMRA80";
    Residenza_asp = "ASLRM1";
    Nome_start = "Anna";
    Cognome_start = "Verdi";
  }
  void posizioni() {
    env->write("coordinate.bin", campi("120", "70"));
    env->write("coordinate_testo.bin", campi("12", "40"));
    env->write("coordinate_data.bin", campi("100", "81"));
    env->write("coordinate_asp.bin", campi("140", "35"));
  }
  std::string esporta(const char* nome = "ssn.pdf") {
    std::string pdf = env->root() + "/" + nome;
    testing::internal::CaptureStdout();
    GtkPrintOperationResult r = stampa_ricetta_ssn(GTK_PRINT_OPERATION_ACTION_EXPORT, pdf.c_str());
    testing::internal::GetCapturedStdout();
    EXPECT_EQ(r, GTK_PRINT_OPERATION_RESULT_APPLY);
    return pdf;
  }
  static std::string stampante_file() {
    std::string nome;
    gtk_enumerate_printers(trova_file, &nome, nullptr, TRUE);
    return nome;
  }
  // The button "Stampa SSN", the dialog answered by `passo`.
  void stampa(const std::function<void(GtkPrintUnixDialog*)>& passo) {
    Dialogo d{passo};
    guint source = g_timeout_add(30, rispondi, &d);
    on_stampa_ricetta_clicked(nullptr, nullptr);
    if (d.visti == 0) g_source_remove(source);
    ASSERT_EQ(d.visti, 1);
    pump();
  }
  std::string impostazioni() const { return env->read(vdl::kFileImpostazioniStampa); }
  std::string valore(const char* chiave) const {
    GKeyFile* kf = g_key_file_new();
    std::string testo = impostazioni();
    std::string v;
    if (g_key_file_load_from_data(kf, testo.c_str(), testo.size(), G_KEY_FILE_NONE, nullptr)) {
      gchar* s = g_key_file_get_string(kf, "Print Settings", chiave, nullptr);
      if (s) v = s;
      g_free(s);
    }
    g_key_file_free(kf);
    return v;
  }
  static int messaggi_aperti() {
    int n = 0;
    GList* tops = gtk_window_list_toplevels();
    for (GList* l = tops; l; l = l->next)
      if (g_object_get_data(G_OBJECT(l->data), "mex_label") && gtk_widget_get_visible(GTK_WIDGET(l->data))) ++n;
    g_list_free(tops);
    return n;
  }
  std::string uscita_predefinita() const {
    return "file://" + env->root() + "/png/ricetta_ssn_2026-03-15_10-20-30.pdf";
  }
};

// The export keeps every word box it had, with and without stored
// positions, on an A4 page.
TEST_F(StampaSsnCartaTest, TheExportKeepsItsWordBoxes) {
  for (bool con : {false, true}) {
    if (con) posizioni();
    std::string pdf = esporta(con ? "con.pdf" : "senza.pdf");
    double w = 0, h = 0;
    ASSERT_TRUE(pdf_page_size(pdf, &w, &h));
    EXPECT_NEAR(w, 595.276, 0.01);
    EXPECT_NEAR(h, 841.89, 0.01);
    EXPECT_TRUE(stesse_posizioni(pdf_words(pdf), con ? kConPosizioni : kSenzaPosizioni, 0.05)) << con;
  }
  // An export chooses nothing: nothing is kept.
  EXPECT_FALSE(env->exists(vdl::kFileImpostazioniStampa));
}

// A paper kept from the dialog is the paper of the next print; the texts stay
// where they are from the paper's corner.
TEST_F(StampaSsnCartaTest, AKeptPaperIsUsedAndTheTextsStayFromTheCorner) {
  GtkPrintSettings* s = gtk_print_settings_new();
  GtkPaperSize* letter = gtk_paper_size_new(GTK_PAPER_NAME_LETTER);
  gtk_print_settings_set_paper_size(s, letter);
  gtk_paper_size_free(letter);
  ASSERT_TRUE(impostazioni_stampa_salva(s));
  g_object_unref(s);
  std::string pdf = esporta();
  double w = 0, h = 0;
  ASSERT_TRUE(pdf_page_size(pdf, &w, &h));
  EXPECT_NEAR(w, 612, 0.01);
  EXPECT_NEAR(h, 792, 0.01);
  EXPECT_TRUE(stesse_posizioni(pdf_words(pdf), kSenzaPosizioni, 0.05));
}

// A settings file that cannot be read, or that is not a file: A4 and fresh
// settings, a line on standard error, and the print goes ahead.
TEST_F(StampaSsnCartaTest, AnUnreadableSettingsFileGivesTheDefaults) {
  for (int caso = 0; caso < 2; ++caso) {
    g_remove(env->path(vdl::kFileImpostazioniStampa).c_str());
    if (caso == 0)
      env->write(vdl::kFileImpostazioniStampa, "[Print Settings\n\x01\xff");
    else
      g_mkdir(env->path(vdl::kFileImpostazioniStampa).c_str(), 0700);
    testing::internal::CaptureStderr();
    std::string pdf = esporta();
    std::string err = testing::internal::GetCapturedStderr();
    EXPECT_NE(err.find(vdl::kFileImpostazioniStampa), std::string::npos) << caso << err;
    double w = 0, h = 0;
    ASSERT_TRUE(pdf_page_size(pdf, &w, &h));
    EXPECT_NEAR(w, 595.276, 0.01) << caso;
    EXPECT_TRUE(stesse_posizioni(pdf_words(pdf), kSenzaPosizioni, 0.05)) << caso;
  }
}

// Through the dialog to "Print to File": the page lands in png/ under the
// name offered; the printer chosen is kept (0600) with one copy, the next
// dialog comes up on it with one copy and the name offered afresh, also
// after the program starts again (nothing but the file is kept).
TEST_F(StampaSsnCartaTest, TheDialogsChoicesAreKeptAndTheCopiesGoBackToOne) {
  std::string file = stampante_file();
  ASSERT_FALSE(file.empty());
  posizioni();
  std::string uscita = env->root() + "/png/ricetta_ssn_2026-03-15_10-20-30.pdf";
  stampa([&](GtkPrintUnixDialog* d) {
    // The user picks the file printer and three copies.
    ASSERT_TRUE(attendi([&] { return scegli_stampante(d, file); }));
    GtkPrinter* p = gtk_print_unix_dialog_get_selected_printer(d);
    ASSERT_TRUE(p && file == gtk_printer_get_name(p));
    GtkWidget* copie = parte_dialogo(GTK_WIDGET(d), "copies_spin");
    ASSERT_NE(copie, nullptr);
    gtk_spin_button_set_value(GTK_SPIN_BUTTON(copie), 3);
    GtkPrintSettings* s = gtk_print_unix_dialog_get_settings(d);
    EXPECT_EQ(g_strcmp0(gtk_print_settings_get(s, GTK_PRINT_SETTINGS_OUTPUT_URI), uscita_predefinita().c_str()), 0)
        << gtk_print_settings_get(s, GTK_PRINT_SETTINGS_OUTPUT_URI);
    g_object_unref(s);
    gtk_dialog_response(GTK_DIALOG(d), GTK_RESPONSE_OK);
  });
  ASSERT_TRUE(attendi([&] { return !pdf_words(uscita).empty(); })) << "nothing printed to " << uscita;
  EXPECT_EQ(pdf_page_count(uscita), 3);
  EXPECT_TRUE(stesse_posizioni(pdf_words(uscita), kConPosizioni, 0.05));

  GStatBuf st;
  ASSERT_EQ(g_stat(env->path(vdl::kFileImpostazioniStampa).c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0600u);
  EXPECT_EQ(valore("printer"), file) << impostazioni();
  EXPECT_EQ(valore("n-copies"), "1");
  EXPECT_EQ(valore("output-uri"), "");
  EXPECT_EQ(valore("paper-format"), GTK_PAPER_NAME_A4);

  for (int volta = 0; volta < 2; ++volta) {
    // The second time round the program has started again: it keeps nothing
    // of the earlier prints but the file, and a file named elsewhere is not
    // offered again.
    g_unlink(uscita.c_str());
    if (volta == 1) {
      std::string kept = impostazioni();
      kept += "output-uri=file://" + env->root() + "/altrove.pdf\n";
      env->write(vdl::kFileImpostazioniStampa, kept);
    }
    stampa([&](GtkPrintUnixDialog* d) {
      attendi([&] { return gtk_print_unix_dialog_get_selected_printer(d) != nullptr; });
      GtkPrinter* p = gtk_print_unix_dialog_get_selected_printer(d);
      EXPECT_EQ(p ? gtk_printer_get_name(p) : "", file) << volta;
      GtkPrintSettings* s = gtk_print_unix_dialog_get_settings(d);
      EXPECT_EQ(gtk_print_settings_get_n_copies(s), 1) << volta;
      EXPECT_EQ(g_strcmp0(gtk_print_settings_get(s, GTK_PRINT_SETTINGS_OUTPUT_URI), uscita_predefinita().c_str()), 0)
          << gtk_print_settings_get(s, GTK_PRINT_SETTINGS_OUTPUT_URI);
      g_object_unref(s);
      gtk_dialog_response(GTK_DIALOG(d), GTK_RESPONSE_OK);
    });
    std::string atteso = env->root() + "/png/ricetta_ssn_2026-03-15_10-20-30.pdf";
    ASSERT_TRUE(attendi([&] { return !pdf_words(atteso).empty(); })) << volta;
    EXPECT_EQ(pdf_page_count(atteso), 1);
    EXPECT_TRUE(stesse_posizioni(pdf_words(atteso), kConPosizioni, 0.05)) << volta;
    EXPECT_EQ(valore("printer"), file);
  }
  EXPECT_FALSE(env->exists("output.pdf"));
}

// A paper chosen in the dialog's page setup is the page printed and is kept
// for the next print; the texts stay where they are from the corner.
TEST_F(StampaSsnCartaTest, APaperChosenInTheDialogIsKept) {
  std::string file = stampante_file();
  ASSERT_FALSE(file.empty());
  std::string uscita = env->root() + "/png/ricetta_ssn_2026-03-15_10-20-30.pdf";
  stampa([&](GtkPrintUnixDialog* d) {
    ASSERT_TRUE(attendi([&] { return scegli_stampante(d, file); }));
    GtkWidget* combo = parte_dialogo(GTK_WIDGET(d), "paper_size_combo");
    ASSERT_NE(combo, nullptr);
    ASSERT_TRUE(attendi([&] { return gtk_widget_is_sensitive(combo); }));
    // The row of US Letter, as the user would pick it.
    GtkTreeModel* model = gtk_combo_box_get_model(GTK_COMBO_BOX(combo));
    GtkTreeIter it;
    bool scelto = false;
    for (gboolean ok = gtk_tree_model_get_iter_first(model, &it); ok && !scelto;
         ok = gtk_tree_model_iter_next(model, &it))
      for (int c = 0; c < gtk_tree_model_get_n_columns(model) && !scelto; ++c) {
        if (!g_type_is_a(gtk_tree_model_get_column_type(model, c), G_TYPE_OBJECT)) continue;
        GObject* o = nullptr;
        gtk_tree_model_get(model, &it, c, &o, -1);
        if (o && GTK_IS_PAGE_SETUP(o) &&
            g_strcmp0(gtk_paper_size_get_name(gtk_page_setup_get_paper_size(GTK_PAGE_SETUP(o))),
                      GTK_PAPER_NAME_LETTER) == 0) {
          gtk_combo_box_set_active_iter(GTK_COMBO_BOX(combo), &it);
          scelto = true;
        }
        if (o) g_object_unref(o);
      }
    ASSERT_TRUE(scelto) << "no Letter in the dialog's papers";
    gtk_dialog_response(GTK_DIALOG(d), GTK_RESPONSE_OK);
  });
  ASSERT_TRUE(attendi([&] { return !pdf_words(uscita).empty(); }));
  double w = 0, h = 0;
  ASSERT_TRUE(pdf_page_size(uscita, &w, &h));
  EXPECT_NEAR(w, 612, 0.01);
  EXPECT_NEAR(h, 792, 0.01);
  EXPECT_TRUE(stesse_posizioni(pdf_words(uscita), kSenzaPosizioni, 0.05));
  EXPECT_EQ(valore("paper-format"), GTK_PAPER_NAME_LETTER) << impostazioni();
  // The next print starts on it.
  std::string pdf = esporta();
  ASSERT_TRUE(pdf_page_size(pdf, &w, &h));
  EXPECT_NEAR(w, 612, 0.01);
}

// Once, before the first print laid out from the corner: the reminder to
// check the position with a trial print. Not again, also after a cancel.
TEST_F(StampaSsnCartaTest, TheReminderToCheckThePositionComesOnce) {
  auto annulla = [](GtkPrintUnixDialog* d) { gtk_dialog_response(GTK_DIALOG(d), GTK_RESPONSE_CANCEL); };
  stampa(annulla);
  EXPECT_EQ(messaggi_aperti(), 1);
  ASSERT_NE(mex, nullptr);
  EXPECT_EQ(text_of(lookup_widget(mex, "mex_label")), kAvvisoPosizione);
  gtk_widget_destroy(mex);
  for (int i = 0; i < 2; ++i) {
    stampa(annulla);
    EXPECT_EQ(messaggi_aperti(), 0) << i;
  }
  GStatBuf st;
  ASSERT_EQ(g_stat(env->path(vdl::kFileImpostazioniStampa).c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0600u);
}

// A CUPS server of the test's own with a PDF queue whose default paper is
// Letter (tests/support/cups-pdf-queue.sh). It must be reached before the
// toolkit's printing first asks for the server in this process.
class CodaCups {
 public:
  static constexpr const char* kNome = "VerdalisPDF";
  CodaCups() {
    gchar* d = g_dir_make_tmp("verdalis-cups-XXXXXX", nullptr);
    if (!d) {
      motivo_ = "no temporary folder";
      return;
    }
    dir_ = d;
    g_free(d);
    int status = -1;
    std::string out = run_output({"bash", VERDALIS_CUPS_QUEUE, "start", dir_, kNome}, &status);
    while (!out.empty() && out.back() == '\n') out.pop_back();
    if (status != 0) {
      motivo_ = out.empty() ? "the queue could not be made" : out;
      return;
    }
    g_setenv("CUPS_SERVER", out.c_str(), TRUE);
    pronta_ = true;
  }
  ~CodaCups() {
    if (dir_.empty()) return;
    run_output({"bash", VERDALIS_CUPS_QUEUE, "stop", dir_});
    g_unsetenv("CUPS_SERVER");
    run_output({"rm", "-rf", dir_});
  }
  bool pronta() const { return pronta_; }
  const std::string& motivo() const { return motivo_; }
  // The PDFs the queue has written so far.
  std::vector<std::string> pdf() const {
    std::vector<std::string> out;
    GDir* d = g_dir_open((dir_ + "/out").c_str(), 0, nullptr);
    while (const char* f = d ? g_dir_read_name(d) : nullptr)
      if (g_str_has_suffix(f, ".pdf")) out.push_back(dir_ + "/out/" + f);
    if (d) g_dir_close(d);
    return out;
  }
  // The documents the queue was sent, as they came (the server keeps them).
  std::vector<std::string> inviati() const {
    std::vector<std::string> out;
    GDir* d = g_dir_open((dir_ + "/spool").c_str(), 0, nullptr);
    while (const char* f = d ? g_dir_read_name(d) : nullptr)
      if (f[0] == 'd') out.push_back(dir_ + "/spool/" + f);
    if (d) g_dir_close(d);
    std::sort(out.begin(), out.end());
    return out;
  }
  std::string log() const { return read_file(dir_ + "/log/error_log"); }

 private:
  std::string dir_, motivo_;
  bool pronta_ = false;
};

// The same page through a real CUPS PDF queue: A4 although the queue's
// default is Letter, every text where the export puts it from the paper's
// corner (half a point), the queue kept for the next print with one copy.
TEST_F(StampaSsnCartaTest, ARealCupsPdfQueuePrintsTheSamePageOnA4) {
  CodaCups coda;
  if (!coda.pronta()) GTEST_SKIP() << "no CUPS PDF queue on this machine: " << coda.motivo();
  posizioni();
  const std::string riferimento = esporta();
  ASSERT_TRUE(stesse_posizioni(pdf_words(riferimento), kConPosizioni, 0.05));
  for (int volta = 0; volta < 2; ++volta) {
    std::vector<std::string> prima = coda.pdf();
    stampa([&](GtkPrintUnixDialog* d) {
      if (volta == 0) {
        ASSERT_TRUE(attendi([&] { return scegli_stampante(d, CodaCups::kNome); }, 30000)) << "queue not listed";
      } else {
        // Kept from the first print: the queue, with one copy.
        attendi(
            [&] {
              GtkPrinter* p = gtk_print_unix_dialog_get_selected_printer(d);
              return p && g_strcmp0(gtk_printer_get_name(p), CodaCups::kNome) == 0;
            },
            30000);
        GtkPrinter* p = gtk_print_unix_dialog_get_selected_printer(d);
        EXPECT_STREQ(p ? gtk_printer_get_name(p) : "", CodaCups::kNome);
        GtkPrintSettings* s = gtk_print_unix_dialog_get_settings(d);
        EXPECT_EQ(gtk_print_settings_get_n_copies(s), 1);
        g_object_unref(s);
      }
      if (volta == 0) {
        GtkWidget* copie = parte_dialogo(GTK_WIDGET(d), "copies_spin");
        ASSERT_NE(copie, nullptr);
        gtk_spin_button_set_value(GTK_SPIN_BUTTON(copie), 2);
      }
      // The printer's details (its paper among them) come after it is listed.
      attendi(
          [&] {
            GtkPrinter* p = gtk_print_unix_dialog_get_selected_printer(d);
            return p && gtk_printer_has_details(p);
          },
          30000);
      gtk_dialog_response(GTK_DIALOG(d), GTK_RESPONSE_OK);
    });
    ASSERT_TRUE(attendi([&] { return coda.pdf().size() > prima.size(); }, 60000)) << "nothing from the queue\n"
                                                                                  << coda.log();
    std::string pdf;
    for (const std::string& f : coda.pdf())
      if (std::find(prima.begin(), prima.end(), f) == prima.end()) pdf = f;
    // Written whole once it reads.
    ASSERT_TRUE(attendi([&] { return pdf_page_count(pdf) > 0; }, 30000)) << pdf;
    double w = 0, h = 0;
    ASSERT_TRUE(pdf_page_size(pdf, &w, &h));
    EXPECT_NEAR(w, 595.276, 1) << volta;
    EXPECT_NEAR(h, 841.89, 1) << volta;
    EXPECT_EQ(pdf_page_count(pdf), volta == 0 ? 2 : 1);
    // What the program sent the server: the export's page, word for word.
    std::vector<std::string> inviati = coda.inviati();
    ASSERT_EQ(inviati.size(), static_cast<size_t>(volta + 1));
    EXPECT_TRUE(stesse_posizioni(pdf_words(inviati.back()), kConPosizioni, 0.05)) << volta;
    // The queue may pass the page on as a picture (cups-pdf here does): then
    // its ink is compared with the export's.
    std::vector<PdfWord> ws = pdf_words(pdf);
    if (ws.empty())
      EXPECT_TRUE(stesso_inchiostro(pdf, riferimento, env->root() + "/r" + std::to_string(volta), 0.5)) << volta;
    else
      EXPECT_TRUE(stesse_posizioni(ws, kConPosizioni, 0.5)) << volta;
    EXPECT_EQ(valore("printer"), CodaCups::kNome);
    EXPECT_EQ(valore("n-copies"), "1");
  }
}

}  // namespace
