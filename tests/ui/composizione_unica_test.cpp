// One prescription window, never closed, several prescriptions in a row (the
// sequences a doctor follows): every document and the register entry come
// from the composition the window shows at the click, and nothing of an
// earlier prescription leaks into the next one.
#include <glib.h>
#include <gtest/gtest.h>
#include <gtk/gtk.h>

#include <string>
#include <vector>

#include <functional>
#include "build_config.h"
#include "composer/composizione.h"
#include "composer/forme.h"
#include "composer/prescription_state.h"
#include "composer/prescrizione_handlers.h"
#include "composer/prescrizione_window.h"
#include "composer/valori_iniziali.h"
#include "printing/modello_prescrizione.h"
#include "printing/non_ssn.h"
#include "printing/ricetta_ssn.h"
#include "register/register_window.h"
#include "register/registro_file.h"
#include "register/registro_voce.h"
#include "registries/medici_file.h"
#include "shell/openers.h"
#include "shell/support.h"
#include "shell/windows.h"
#include "storage/crypto_file.h"
#include "storage/record_file.h"
#include "support/records.h"
#include "support/ui_env.h"
#include "support/ui_prescrizione.h"

using namespace vdl_test;

namespace {

constexpr const char* kFm2 = "Cannabis FM2 (THC 6% - CBD 8%)";
constexpr const char* kBedrocan = "Cannabis Bedrocan (THC 22%)";

class ComposizioneUnicaTest : public UiTest {
 public:
  void SetUp() override {
    UiTest::SetUp();
    vdl::crypto_reset();
    vdl::prescription_state_reset();
    vdl::medici_reset_state();
    env->write("default.bin", record_of({"Anna", "Verdi", "Via Roma 1", "Palermo", "PA", "90100", "091555", "E77",
                                         "anna@posta.it", "Centro Sud", "ASP Palermo", "Neurologia"}));
    env->write(
        "pazienti.bin",
        record_of(
            {"BIANCHI LUCA", "Via Mare 5", "Catania", "CT", "95100", "095222", "BNC02", "45", "M", "ASP Catania"}) +
            record_of({"NERI PAOLO", "Via Po 3", "Enna", "EN", "94100", "0935", "NRP04", "50", "M", "ASP Enna"}) +
            record_of({"ROSSI MARIO", "Via Lago 2", "Enna", "EN", "94100", "0935111", "RSS01", "61", "M", "ASP Enna"}));
    // Rows of the full list: 0 Bedrocan, 1 FM2, 2 the olive oil (sorted).
    env->write("sostanze.bin", text_records({kFm2, "0", kBedrocan, "0", "Olio di oliva", "1"}, 2));
    prescrizione();
    pump();
    win = Prescrizione;
    ASSERT_NE(win, nullptr);
  }

  void riga(const char* view, int row) {
    GtkWidget* v = W(win, view);
    GtkTreePath* path = gtk_tree_path_new_from_indices(row, -1);
    gtk_tree_view_set_cursor(GTK_TREE_VIEW(v), path, nullptr, FALSE);
    gtk_tree_path_free(path);
    pump();
  }
  // The row of the full raw-material list that shows `nome`.
  void materia(const std::string& nome) {
    GtkWidget* v = W(win, "treeview4");
    for (long i = 0; i < static_cast<long>(vdl_list_rows(v)); ++i)
      if (const std::string* t = vdl_list_row_text(v, i); t && *t == nome)
        return riga("treeview4", static_cast<int>(i));
    ADD_FAILURE() << nome;
  }
  void paziente(int row) {
    gtk_notebook_set_current_page(GTK_NOTEBOOK(W(win, "notebook4")), 0);
    pump();
    riga("treeview3", row == 0 ? 1 : 0);
    riga("treeview3", row);
    gtk_notebook_set_current_page(GTK_NOTEBOOK(W(win, "notebook4")), 1);
    pump();
  }
  void combo(const char* name, const char* text) { type_in_combo(win, name, text); }
  void quantita(const char* text) {
    type_quantity(win, text);
    pump();
  }
  void cerca(const char* text) {
    GtkWidget* c = W(win, "cerca_sostanze");
    set_text(c, text);
    press_key(c, GDK_KEY_Return);
    pump();
  }
  void forma(const char* pulsante) {
    gtk_toggle_button_set_active(GTK_TOGGLE_BUTTON(W(win, pulsante)), TRUE);
    pump();
  }
  void salva() {
    click(W(win, "salva_prescrizione"));
    pump();
    ASSERT_NE(conferma_salva_pres, nullptr) << "no dialog";
    click(W(conferma_salva_pres, "conferma_salva"));
    pump();
  }
  // The oil for patient `row`: `sostanze` with their grams, the olive oil by
  // search with `ml`, posology and frequency.
  void olio(int row, const std::vector<std::pair<std::string, const char*>>& sostanze, const char* ml, const char* p,
            const char* f) {
    paziente(row);
    forma("check_olio");
    combo("combo_posologia", p);
    combo("combo_freq", f);
    for (const auto& [nome, g] : sostanze) {
      materia(nome);
      quantita(g);
    }
    cerca("olio");
    quantita(ml);
  }
  void unita(int row, const char* pulsante, const char* nome, const char* g, const char* n, const char* p,
             const char* f) {
    paziente(row);
    forma(pulsante);
    combo("combo_posologia", p);
    combo("combo_freq", f);
    materia(nome);
    quantita(g);
    quantita(n);
  }

  vdl::Composizione ora() { return vdl::composizione_della_finestra(); }
  std::string ssn() { return vdl::pagina_ssn(ora()).prescrizione; }
  std::string non_ssn() { return vdl::testi_non_ssn(ora()).prescrizione; }
  std::string galenica() { return vdl::pagina_prescrizione(ora()).corpo; }
  std::string riga_galenica(double x, double y) {
    for (const auto& r : vdl::pagina_prescrizione(ora()).righe)
      if (r.x == x && r.y == y) return r.testo;
    return "<none>";
  }
  std::vector<vdl::Record> registro() {
    std::vector<vdl::Record> out;
    vdl::leggi_tutto_registro(vdl::kRegistroPath, out);
    return out;
  }
  static std::string campo(const vdl::Record& r, size_t i) {
    return vdl::field_get(r, vdl::kRegistroOffset[i], vdl::kRegistroLarghezza[i]);
  }

  GtkWidget* win = nullptr;
};

bool contiene(const std::string& s, const std::string& what) { return s.find(what) != std::string::npos; }

// 1. Oil for one patient, saved; then sachets for another in the same window.
TEST_F(ComposizioneUnicaTest, SachetsAfterASavedOilPrintOnlyTheSachets) {
  olio(0, {{kFm2, "5"}}, "50", "5", "2");
  ASSERT_TRUE(contiene(ssn(), std::string("Prepara ") + kFm2 + " g 5")) << ssn();
  salva();
  ASSERT_EQ(registro().size(), 1u);

  unita(2, "check_cartine", kBedrocan, "0,1", "20", "1", "2");
  const vdl::Composizione c = ora();
  EXPECT_EQ(c.paziente.codice, "RSS01");
  for (const std::string& doc : {ssn(), non_ssn(), galenica()}) {
    EXPECT_TRUE(contiene(doc, std::string(kBedrocan) + " g 0,1")) << doc;
    EXPECT_FALSE(contiene(doc, "FM2")) << doc;
    EXPECT_TRUE(contiene(doc, "20")) << doc;
  }
  EXPECT_TRUE(contiene(ssn(), "n. 20 cartine somministra 1 cartina 2 volte al giorno")) << ssn();
  // 0,1 g in each of 20 sachets.
  EXPECT_EQ(text_of(W(win, "totale_cannabis")), "2.00");
  salva();
  std::vector<vdl::Record> r = registro();
  ASSERT_EQ(r.size(), 2u);
  EXPECT_EQ(campo(r[1], 0), "ROSSI MARIO Cod. RSS01");
  EXPECT_EQ(campo(r[1], 4), "2.00");
  EXPECT_EQ(vdl::registro_nomi(campo(r[1], 3)), kBedrocan);
}

// 2. Openable capsules after saved decarboxylated capsules.
TEST_F(ComposizioneUnicaTest, OpenableCapsulesAfterDecarboxylatedOnesPrintTheirOwnSubstance) {
  paziente(1);
  forma("check_capsule");
  combo("combo_posologia", "2");
  combo("combo_freq", "3");
  materia(kBedrocan);
  quantita("0,1");
  cerca("olio");
  quantita("20");
  EXPECT_EQ(text_of(W(win, "capsule_qt")), "180.00");
  EXPECT_EQ(text_of(W(win, "totale_cannabis")), "18.00");
  EXPECT_TRUE(contiene(ssn(), "in Olio di oliva 20")) << ssn();
  salva();

  unita(0, "check_apribili", kFm2, "0,2", "30", "1", "1");
  for (const std::string& doc : {ssn(), non_ssn(), galenica()}) {
    EXPECT_TRUE(contiene(doc, std::string(kFm2) + " g 0,2")) << doc;
    EXPECT_FALSE(contiene(doc, "Bedrocan")) << doc;
  }
  EXPECT_EQ(text_of(W(win, "totale_cannabis")), "6.00");
}

// 3. Two oils in a row: the second holds its own substance alone.
TEST_F(ComposizioneUnicaTest, ASecondOilHoldsOnlyItsOwnSubstance) {
  olio(0, {{kFm2, "5"}}, "50", "5", "2");
  salva();
  olio(2, {{kBedrocan, "1"}}, "10", "5", "2");
  for (const std::string& doc : {ssn(), non_ssn(), galenica()}) {
    EXPECT_TRUE(contiene(doc, std::string(kBedrocan) + " g 1")) << doc;
    EXPECT_FALSE(contiene(doc, "FM2")) << doc;
  }
  // 1 g in 10 ml, 28 drops a ml, 10 drops a day: 35.71 mg a day, 17.86 a dose.
  EXPECT_EQ(riga_galenica(325, 480), "mg 17.86 / 5 gocce");
  EXPECT_NEAR(vdl::mg_goccia(ora()), 35.71, 0.01);
}

// 5. The olive oil chosen in the full list is the excipient.
TEST_F(ComposizioneUnicaTest, AnExcipientChosenInTheFullListIsTheExcipient) {
  paziente(0);
  combo("combo_posologia", "1");
  combo("combo_freq", "1");
  materia(kFm2);
  quantita("5");
  materia("Olio di oliva");
  EXPECT_EQ(Eccipiente, 1);
  quantita("50");
  const vdl::Composizione c = ora();
  ASSERT_EQ(c.sostanze.size(), 1u);
  EXPECT_EQ(c.sostanze[0].nome, kFm2);
  ASSERT_TRUE(c.eccipiente);
  EXPECT_EQ(c.eccipiente->nome, "Olio di oliva");
  EXPECT_EQ(text_of(W(win, "totale_cannabis")), "5.00");
  EXPECT_EQ(riga_galenica(245, 409), "5/50 ml");
}

// Complete before printed: one message names what is missing.
TEST_F(ComposizioneUnicaTest, AnIncompleteCompositionIsRefusedWithWhatIsMissing) {
  paziente(0);
  materia(kFm2);
  quantita("5");  // no excipient yet
  ASSERT_EQ(Salva_prescrizione, 1);
  click(W(win, "stampa_prescrizione"));
  pump();
  ASSERT_NE(mex, nullptr);
  EXPECT_EQ(text_of(W(mex, "mex_label")), "Prescrizione incompleta, manca l'eccipiente con la sua quantit\xC3\xA0");
  EXPECT_TRUE(opened_paths().empty());
  gtk_widget_destroy(mex);
  // An empty Return marks the composition ready, but there is nothing in it.
  click(W(win, "pulisci_ricetta"));
  quantita("");
  EXPECT_EQ(Salva_prescrizione, 1);
  click(W(win, "btt_non_ssn"));
  pump();
  ASSERT_NE(mex, nullptr);
  EXPECT_EQ(text_of(W(mex, "mex_label")), "Inserisci prima una prescrizione");
  EXPECT_TRUE(opened_paths().empty());
}

// The patient the program selected is asked about once; a choice is not.
TEST_F(ComposizioneUnicaTest, APatientNotChosenIsAskedAboutOnce) {
  gtk_notebook_set_current_page(GTK_NOTEBOOK(W(win, "notebook4")), 1);
  pump();
  combo("combo_posologia", "1");
  combo("combo_freq", "1");
  materia(kFm2);
  quantita("5");
  cerca("olio");
  quantita("50");
  risposta_domande(false);
  click(W(win, "stampa_prescrizione"));
  pump();
  ASSERT_EQ(domande_poste().size(), 1u);
  EXPECT_EQ(domande_poste()[0], "Stampare per BIANCHI LUCA (BNC02)?");
  EXPECT_TRUE(opened_paths().empty());
  risposta_domande(true);
  click(W(win, "stampa_prescrizione"));
  pump();
  click(W(win, "btt_non_ssn"));
  pump();
  EXPECT_EQ(domande_poste().size(), 2u);  // asked again after the no, then not after the yes
  EXPECT_EQ(opened_paths().size(), 2u);
}

// 6. "Selezione" closed without a choice leaves no oil on the inhaled route.
TEST_F(ComposizioneUnicaTest, SelezioneClosedByTheWindowManagerKeepsAValidPair) {
  forma("check_olio");
  gtk_toggle_button_set_active(GTK_TOGGLE_BUTTON(W(win, "check_inalatoria")), TRUE);
  pump();
  ASSERT_NE(Selezione, nullptr);
  GdkEvent* ev = gdk_event_new(GDK_DELETE);
  ev->any.window = GDK_WINDOW(g_object_ref(gtk_widget_get_window(Selezione)));
  gtk_main_do_event(ev);
  gdk_event_free(ev);
  pump();
  EXPECT_EQ(Selezione, nullptr);
  EXPECT_TRUE(gtk_toggle_button_get_active(GTK_TOGGLE_BUTTON(W(win, "check_orale"))));
  EXPECT_FALSE(gtk_toggle_button_get_active(GTK_TOGGLE_BUTTON(W(win, "check_inalatoria"))));
  EXPECT_EQ(Sel_Olio, 1);
  EXPECT_EQ(Via_Orale, 1);
  EXPECT_EQ(Via_Inalatoria, 0);
  // A choice there moves the form instead.
  gtk_toggle_button_set_active(GTK_TOGGLE_BUTTON(W(win, "check_inalatoria")), TRUE);
  pump();
  ASSERT_NE(Selezione, nullptr);
  click(W(Selezione, "btt_selezione"));
  pump();
  EXPECT_EQ(Sel_Cartine, 1);
  EXPECT_EQ(Sel_Olio, 0);
  EXPECT_TRUE(gtk_toggle_button_get_active(GTK_TOGGLE_BUTTON(W(win, "check_inalatoria"))));
}

// 4. Reopen, then print: each form, one and two substances, reprint equals
// the first print.
TEST_F(ComposizioneUnicaTest, AReopenedEntryReprintsItsComposition) {
  struct Caso {
    const char* nome;
    std::function<void(ComposizioneUnicaTest*)> componi;
  };
  const Caso casi[] = {
      {"oil",
       [](ComposizioneUnicaTest* t) {
         t->olio(0, {{kFm2, "5"}}, "50", "5", "2");
       }},
      {"two oils",
       [](ComposizioneUnicaTest* t) {
         t->olio(0, {{kFm2, "2"}, {kBedrocan, "1"}}, "30", "3", "2");
       }},
      {"sachets", [](ComposizioneUnicaTest* t) { t->unita(2, "check_cartine", kBedrocan, "0,1", "20", "1", "2"); }},
      {"openable", [](ComposizioneUnicaTest* t) { t->unita(1, "check_apribili", kFm2, "0,2", "30", "1", "1"); }},
      {"capsules",
       [](ComposizioneUnicaTest* t) {
         t->paziente(1);
         t->forma("check_capsule");
         t->combo("combo_posologia", "2");
         t->combo("combo_freq", "3");
         t->materia(kBedrocan);
         t->quantita("0,1");
         t->materia(kFm2);
         t->quantita("0,05");
         t->cerca("olio");
         t->quantita("20");
       }},
  };
  for (const Caso& caso : casi) {
    SCOPED_TRACE(caso.nome);
    env->write("registro.bin", "");
    caso.componi(this);
    const std::string ssn1 = ssn(), non1 = non_ssn(), gal1 = galenica(), tot1 = text_of(W(win, "totale_cannabis"));
    salva();
    ASSERT_EQ(registro().size(), 1u);
    EXPECT_EQ(campo(registro()[0], 4), tot1);
    on_archivio_prescrizioni1_activate(nullptr, nullptr);
    pump();
    ASSERT_NE(archivio, nullptr);
    GtkWidget* v = W(archivio, "treeview6");
    GtkTreePath* path = gtk_tree_path_new_from_indices(0, -1);
    gtk_tree_view_set_cursor(GTK_TREE_VIEW(v), path, nullptr, FALSE);
    pump();
    gtk_tree_view_row_activated(GTK_TREE_VIEW(v), path, gtk_tree_view_get_column(GTK_TREE_VIEW(v), 0));
    gtk_tree_path_free(path);
    pump();
    EXPECT_EQ(ssn(), ssn1);
    EXPECT_EQ(non_ssn(), non1);
    EXPECT_EQ(galenica(), gal1);
    EXPECT_EQ(text_of(W(win, "totale_cannabis")), tot1);
    EXPECT_TRUE(ora().paziente_scelto);
    if (archivio) gtk_widget_destroy(archivio);
    pump();
    click(W(win, "pulisci_ricetta"));
    pump();
  }
}

// An entry saved before the list reopens as it always did.
TEST_F(ComposizioneUnicaTest, AnOldEntryReopensAsBefore) {
  env->write("registro.bin", read_file(VERDALIS_SOURCE_DIR "/tests/fixtures/registro_prima_del_v1.bin"));
  on_archivio_prescrizioni1_activate(nullptr, nullptr);
  pump();
  ASSERT_NE(archivio, nullptr);
  // Record 3 of the fixture: ROSSI MARIO, 20 sachets, total 4.00 at P 1, F 2.
  GtkWidget* v = W(archivio, "treeview6");
  GtkTreePath* path = gtk_tree_path_new_from_indices(3, -1);
  gtk_tree_view_set_cursor(GTK_TREE_VIEW(v), path, nullptr, FALSE);
  pump();
  EXPECT_EQ(text_of(W(archivio, "entry_tipo")), kBedrocan);
  gtk_tree_view_row_activated(GTK_TREE_VIEW(v), path, gtk_tree_view_get_column(GTK_TREE_VIEW(v), 0));
  gtk_tree_path_free(path);
  pump();
  EXPECT_EQ(ricetta.quantita.value_or(""), "0.10");
  EXPECT_EQ(ricetta.numero_unita.value_or(""), "20");
  EXPECT_EQ(Sel_Cartine, 1);
  EXPECT_TRUE(contiene(text_of(W(win, "label_anteprima")), "cartine da g 0.10 numero 20"))
      << text_of(W(win, "label_anteprima"));
}

// The one table of starting values against the window: every flag a check
// button mirrors starts as that button is built, and a new window puts the
// flags back there whatever the previous prescription left.
TEST_F(ComposizioneUnicaTest, EveryFlagStartsAsItsButtonIsBuilt) {
  int n = 0;
  const vdl::ValoreIniziale* righe = vdl::valori_iniziali(&n);
  int pulsanti = 0;
  for (int i = 0; i < n; ++i) {
    if (!righe[i].pulsante) continue;
    ++pulsanti;
    GtkWidget* b = W(win, righe[i].pulsante);
    ASSERT_TRUE(GTK_IS_TOGGLE_BUTTON(b)) << righe[i].pulsante;
    EXPECT_EQ(gtk_toggle_button_get_active(GTK_TOGGLE_BUTTON(b)) ? 1 : 0, righe[i].iniziale) << righe[i].nome;
    EXPECT_EQ(*righe[i].flag, righe[i].iniziale) << righe[i].nome;
  }
  EXPECT_GE(pulsanti, 45);
  gtk_widget_destroy(win);
  pump();
  for (int i = 0; i < n; ++i)
    if (righe[i].pulsante) *righe[i].flag = 1 - righe[i].iniziale;
  prescrizione();
  pump();
  win = Prescrizione;
  ASSERT_NE(win, nullptr);
  for (int i = 0; i < n; ++i) {
    if (righe[i].pulsante) {
      EXPECT_EQ(*righe[i].flag, righe[i].iniziale) << righe[i].nome;
    }
  }
}

}  // namespace
