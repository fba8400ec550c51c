// Composing on the page "Prescrizione": raw materials, quantities, forms,
// route, previews, totals and the ready flag.
#include <gtest/gtest.h>
#include <gtk/gtk.h>

#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "composer/arithmetic.h"
#include "composer/prescription_state.h"
#include "composer/prescrizione_handlers.h"
#include "register/register_window.h"
#include "register/registro_file.h"
#include "shell/openers.h"
#include "shell/support.h"
#include "shell/windows.h"
#include "storage/crypto_file.h"
#include "support/records.h"
#include "support/ui_env.h"
#include "support/ui_lists.h"
#include "ui/registry_windows_support.h"

using namespace vdl_test;

namespace {

// Indication that closes the preview of a completed prescription in the cases below. It brings its
// own line break and leading space, so the expected texts put in front of it end where the
// program's own text ends.
const char* const kMotivoCronico =
    "\n Riduzione del dolore cronico refrattario\nalle terapie farmacologiche convenzionali";

// Fixture for the composing page. A typical test selects a raw material with select_row(), enters
// its quantity with type() and compares the preview, the total and the globals the handlers leave
// behind. win, list and qty are borrowed from the open window: a test that closes and reopens the
// window has to fetch them again.
class ComposizioneTest : public UiTest {
 public:
  // State is reset and sostanze.bin written before prescrizione() opens the window, so that the
  // list is filled from this file. Composing happens on notebook page 1, counted from 0.
  void SetUp() override {
    UiTest::SetUp();
    vdl::crypto_reset();
    vdl::prescription_state_reset();
    // Two fields per record: the name and the excipient flag. ALFA and BETA are ordinary
    // substances, OLIO DI OLIVA is an excipient.
    env->write("sostanze.bin", text_records({"ALFA", "0", "BETA", "0", "OLIO DI OLIVA", "1"}, 2));
    prescrizione();
    pump();
    win = Prescrizione;
    ASSERT_NE(win, nullptr);
    gtk_notebook_set_current_page(GTK_NOTEBOOK(W(win, "notebook4")), 1);
    pump();
    list = W(win, "treeview4");
    qty = W(win, "quantita_sostanze");
  }

  void select_row(int row) {
    // Away and back, so that the cursor handler runs even on the row it is on.
    GtkTreePath* path = gtk_tree_path_new_from_indices(row == 0 ? 1 : 0, -1);
    // Row 0 is reached by way of row 1, any other row by way of row 0, so a list with one row
    // offers no real detour. The row passed over is selected for a moment too; what a test sees
    // afterwards comes from the last selection.
    gtk_tree_view_set_cursor(GTK_TREE_VIEW(list), path, nullptr, FALSE);
    gtk_tree_path_free(path);
    path = gtk_tree_path_new_from_indices(row, -1);
    gtk_tree_view_set_cursor(GTK_TREE_VIEW(list), path, nullptr, FALSE);
    gtk_tree_path_free(path);
    pump();
  }
  void activate_row(int row) {
    GtkTreePath* path = gtk_tree_path_new_from_indices(row, -1);
    // This emits the double-click signal without moving the cursor. A test that depends on the
    // selected name has to select the row first.
    gtk_tree_view_row_activated(GTK_TREE_VIEW(list), path, gtk_tree_view_get_column(GTK_TREE_VIEW(list), 1));
    gtk_tree_path_free(path);
    pump();
  }
  // The whole text is put in at once and a single key follows. Return confirms the quantity;
  // another key, such as Tab, shows what the handler does with the text without confirming by
  // Return.
  gboolean type(const char* text, guint key = GDK_KEY_Return) {
    set_text(qty, text);
    return press_key(qty, key);
  }
  void search(const char* text) {
    GtkWidget* e = W(win, "cerca_sostanze");
    set_text(e, text);
    press_key(e, GDK_KEY_Return);
  }
  void set_combo(const char* combo, const char* text) {
    // The text goes into the entry inside the combo, so values that are not in its list, such as
    // "01", can be tried as well.
    gtk_entry_set_text(GTK_ENTRY(gtk_bin_get_child(GTK_BIN(W(win, combo)))), text);
    pump();
  }
  void set_active(const char* id, bool on) {
    // GTK emits "toggled" only when the state changes. Setting a button that is already on does
    // nothing, so a test that needs the handler to run must start from the other state.
    gtk_toggle_button_set_active(GTK_TOGGLE_BUTTON(W(win, id)), on);
    pump();
  }
  bool active(const char* id) { return gtk_toggle_button_get_active(GTK_TOGGLE_BUTTON(W(win, id))); }
  void toggle(const char* id) { set_active(id, !active(id)); }
  std::string preview() { return text_of(W(win, "label_anteprima")); }
  std::string totale() { return text_of(W(win, "totale_cannabis")); }
  std::vector<std::string> rows() { return rows_of(list); }

  void write(const char* name, const std::string& bytes) { env->write(name, bytes); }

  GtkWidget* win = nullptr;
  GtkWidget* list = nullptr;
  GtkWidget* qty = nullptr;
};

// Quantities are typed with a decimal comma and stay that way in the preview, while the total is
// written with a point and two decimals: 1,5 and 0,5 give 2.00.
TEST_F(ComposizioneTest, TwoSubstancesThenTheThirdIsRefused) {
  ASSERT_EQ(rows(), (std::vector<std::string>{"ALFA", "BETA", "OLIO DI OLIVA"}));
  select_row(1);
  type("1,5");
  EXPECT_EQ(preview(), "Prepara BETA g 1,5");
  EXPECT_EQ(totale(), "1.50");
  EXPECT_EQ(text_of(qty), "");
  select_row(0);
  type("0,5");
  EXPECT_EQ(preview(), "Prepara BETA g 1,5 + ALFA g 0,5");
  EXPECT_EQ(totale(), "2.00");
  // BETA is already in the prescription, yet typing it again is refused as a third substance: the
  // limit counts entries, not different names. The message takes the place of the preview.
  select_row(1);
  type("1");
  EXPECT_EQ(preview(), "Massimo 2 sostanze non eccipienti per ricetta");
  EXPECT_EQ(Ricetta_sostanze_count, 2);
  // The refused quantity is not the prescription's.
  EXPECT_EQ(ricetta.quantita.value_or(""), "1,5 + 0,5");
  EXPECT_EQ(totale(), "2.00");
  EXPECT_EQ(text_of(qty), "");
}

// A raw material stored as an excipient is the excipient wherever it is
// chosen, the full list included; it never becomes a substance.
TEST_F(ComposizioneTest, AnExcipientChosenInTheFullListIsTheExcipient) {
  select_row(2);
  EXPECT_EQ(Eccipiente, 1);
  type("30");
  EXPECT_EQ(Ricetta_sostanze_count, 0);
  EXPECT_EQ(ricetta.nome_eccipiente.value_or(""), "OLIO DI OLIVA");
  EXPECT_EQ(ricetta.quantita_eccipiente.value_or(""), "30");
  EXPECT_EQ(Eccipiente_aggiunto, 1);
}

TEST_F(ComposizioneTest, TheExcipientClosesTheOilExtractAndKeepsItsQuantity) {
  select_row(1);
  type("1,5");
  // The search finds the upper-case name from lower-case text. A single excipient left in the list
  // switches the quantity entry over to it: the focus moves there, the background changes and the
  // form buttons are locked until the quantity is in.
  search("olio");
  EXPECT_EQ(rows(), std::vector<std::string>{"OLIO DI OLIVA"});
  EXPECT_EQ(Eccipiente, 1);
  EXPECT_EQ(gtk_window_get_focus(GTK_WINDOW(win)), qty);
  EXPECT_FALSE(gtk_widget_get_sensitive(W(win, "check_cartine")));
  EXPECT_EQ(background(W(win, "event_quantita")), (std::vector<int>{54, 181, 164}));
  // This quantity is now the millilitres of the excipient, not a second substance. Entering it
  // completes the extract, restores the colour, reloads the full list and sets the ready flag.
  type("30");
  EXPECT_EQ(background(W(win, "event_quantita")), (std::vector<int>{239, 240, 241}));
  EXPECT_EQ(preview(), std::string(" Prepara BETA g 1,5 in OLIO DI OLIVA ml 30\nmetodica Sifap somministra 1  goccia 1 "
                                   "volta al di per via orale\n Validita 30 giorni ") +
                           kMotivoCronico);
  // The posology is kept in a string of its own with different wording from the preview: "1 al di"
  // without "volta".
  EXPECT_STREQ(Posologia_Gocce.c_str(), "Somministra 1 goccia 1 al di per via orale");
  EXPECT_STREQ(Global_ecp.c_str(), "OLIO DI OLIVA");
  EXPECT_EQ(rows().size(), 3u);
  // The full list it reloads names no excipient: the next quantity is a
  // substance again.
  EXPECT_EQ(Eccipiente, 0);
  EXPECT_TRUE(gtk_widget_get_sensitive(W(win, "check_cartine")));
  EXPECT_EQ(Salva_prescrizione, 1);
  // A Tab in the emptied entry leaves the excipient's quantity alone.
  type("", GDK_KEY_Tab);
  EXPECT_STREQ(Global_qt_ecp.c_str(), "30");
  EXPECT_EQ(ricetta.quantita_eccipiente.value_or(""), "30");
  // 1,5 g in 30 ml, one drop once a day: 1.5/30/28*1000 = 1.79 mg.
  EXPECT_NEAR(calcola_mg_goccia(), 1.7857, 1e-3);
}

TEST_F(ComposizioneTest, SachetsTakeTheGramsThenTheNumber) {
  set_active("check_cartine", true);
  set_combo("combo_posologia", "2");
  set_combo("combo_freq", "3");
  select_row(1);
  type("0,5");
  EXPECT_EQ(preview(), "Prepara BETA cartine da g 0,5");
  EXPECT_EQ(text_of(W(win, "label_quantita")), "Inserisci il numero di cartine");
  EXPECT_EQ(Salva_prescrizione, 0);
  EXPECT_EQ(N_CARTINE, 1);
  EXPECT_EQ(N_APRIBILI, 1);
  type("20");
  EXPECT_EQ(preview(), std::string("Prepara BETA cartine da g 0,5 numero 20\n somministra 2 cartine 3 volte al giorno "
                                   "per via orale\n validità 30 giorni ") +
                           kMotivoCronico);
  EXPECT_EQ(text_of(W(win, "capsule_qt")), "20");
  EXPECT_EQ(totale(), "10.00");  // 0,5 g in each of 20 sachets
  EXPECT_STREQ(Posologia_Cartine.c_str(), "Somministra 2 cartine 3 al di per via orale");
  EXPECT_EQ(Salva_prescrizione, 1);
  EXPECT_EQ(N_CARTINE, 0);
  EXPECT_STREQ(gtk_label_get_label(GTK_LABEL(W(win, "label_quantita"))), "<b>Quantità\u00a0 in g o ml</b>");
  // The reload chose its first row; the prescription keeps its substance.
  EXPECT_EQ(ricetta.sostanze.value_or(""), "BETA");
  EXPECT_STREQ(Sostanza_selezionata_ricetta.c_str(), "BETA");
  EXPECT_STREQ(Global_tipo.c_str(), "BETA");
  EXPECT_EQ(ricetta.quantita.value_or(""), "0,5");
  EXPECT_EQ(ricetta.numero_unita.value_or(""), "20");
}

// Unlike sachets, this form takes one entry. The number of capsules is worked out from the combos:
// 2 capsules x 3 times x 30 days = 180, and 180 x 0.1 g gives the total of 18.00. The entry shows
// the number with decimals, the global holds it as an integer.
TEST_F(ComposizioneTest, DecarboxylatedCapsulesForThirtyDays) {
  set_active("check_capsule", true);
  set_combo("combo_posologia", "2");
  set_combo("combo_freq", "3");
  select_row(1);
  type("0,1");
  EXPECT_EQ(preview(), "Prepara BETA g 0,1 n. 180 Capsule decarbossilate");
  EXPECT_EQ(text_of(W(win, "capsule_qt")), "180.00");
  EXPECT_EQ(totale(), "18.00");
  EXPECT_EQ(Global_qt_cps, 180);
}

// Sachets and openable capsules, each through both steps and then a combo
// change; totals are grams per unit x units, the cannabis prepared (the
// posology and the frequency say how it is taken).
TEST_F(ComposizioneTest, UnitFormsThroughBothStepsAndTheCombos) {
  struct Case {
    const char* button;
    const char* posologia;
    const char* frequenza;
    const char* grammi;
    const char* unita;
    const char* step1;
    const char* label1;
    std::vector<int> colour1;
    const char* step2;  // followed by the indication
    const char* posologia_testo;
    const char* totale2;
    const char* combo;  // changed to "3"
    const char* anteprima_combo;
    const char* totale3;
  };
  const Case cases[] = {
      {"check_apribili",
       "1",
       "2",
       "0,2",
       "30",
       "Prepara BETA capsula apribili da g 0,2",
       "Inserisci il numero di capsule",
       {13, 242, 36},
       "Prepara BETA capsula apribili da g 0,2 numero 30\n somministra 1 capsula 2 volte al giorno per via orale\n "
       "validità 30 giorni ",
       "Somministra 1 capsule apribili 2 al di per via orale",
       "6.00",
       "combo_freq",
       "Prepara BETA capsule apribili da g 0,2 numero 30\n somministra 1 capsula 3 volte al giorno per via orale\n "
       "Validità 30 giorni ",
       "6.00"},
      {"check_cartine",
       "1",
       "2",
       "0,5",
       "20",
       "Prepara BETA cartina da g 0,5",
       "Inserisci il numero di cartine",
       {111, 219, 239},
       "Prepara BETA cartina da g 0,5 numero 20\n somministra 1 cartina 2 volte al giorno per via orale\n "
       "validità 30 giorni ",
       "Somministra 1 cartine 2 al di per via orale",
       "10.00",
       "combo_posologia",
       "Prepara BETA cartine da g 0,5 numero 20\n somministra 3 cartine 2 volte al giorno per via orale\n "
       "Validità 30 giorni ",
       "10.00"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.button);
    click(W(win, "pulisci_ricetta"));
    set_active(c.button, true);
    set_combo("combo_posologia", c.posologia);
    set_combo("combo_freq", c.frequenza);
    select_row(1);
    type(c.grammi);
    EXPECT_EQ(preview(), c.step1);
    EXPECT_EQ(text_of(W(win, "label_quantita")), c.label1);
    EXPECT_EQ(background(W(win, "event_quantita")), c.colour1);
    EXPECT_EQ(Salva_prescrizione, 0);
    type(c.unita);
    EXPECT_EQ(background(W(win, "event_quantita")), (std::vector<int>{239, 240, 241}));
    EXPECT_EQ(preview(), std::string(c.step2) + kMotivoCronico);
    const bool apribili = std::string(c.button) == "check_apribili";
    EXPECT_STREQ((apribili ? Posologia_Apribili : Posologia_Cartine).c_str(), c.posologia_testo);
    EXPECT_STREQ(Global_qt_crt.c_str(), c.unita);
    if (apribili) {
      EXPECT_STREQ(Global_qt_apribili.c_str(), c.unita);
    }
    EXPECT_EQ(text_of(W(win, "capsule_qt")), c.unita);
    EXPECT_EQ(totale(), c.totale2);
    EXPECT_EQ(Salva_prescrizione, 1);
    EXPECT_EQ(ricetta.sostanze.value_or(""), "BETA");
    EXPECT_EQ(ricetta.quantita.value_or(""), c.grammi);
    set_combo(c.combo, "3");
    EXPECT_EQ(preview(), std::string(c.anteprima_combo) + kMotivoCronico);
    EXPECT_EQ(totale(), c.totale3);
  }
}

// Decarboxylated capsules closed by the excipient, then the frequency: the
// capsules for thirty days follow (2 x 1 x 30 = 60) and the preview with them.
TEST_F(ComposizioneTest, DecarboxylatedCapsulesInTheExcipientFollowTheFrequency) {
  set_active("check_capsule", true);
  set_combo("combo_posologia", "2");
  set_combo("combo_freq", "3");
  select_row(1);
  type("0,1");
  search("olio");
  ASSERT_EQ(Eccipiente, 1);
  // The excipient's 5 appears in the preview but stays out of the total, which is still 180 x 0.1
  // g = 18.00.
  type("5");
  EXPECT_EQ(preview(),
            std::string(" Prepara BETA g 0,1 n. 180 capsule decarbossilate\n in OLIO DI OLIVA 5 somministra 2 "
                        "capsule 3 volte al di per via orale  Validità 30 giorni\n ") +
                kMotivoCronico);
  EXPECT_EQ(totale(), "18.00");
  EXPECT_EQ(Salva_prescrizione, 1);
  EXPECT_STREQ(Global_ecp.c_str(), "OLIO DI OLIVA");
  set_combo("combo_freq", "1");
  EXPECT_EQ(text_of(W(win, "capsule_qt")), "60.00");
  EXPECT_EQ(Global_qt_cps, 60);
  EXPECT_EQ(preview(),
            std::string(" Prepara BETA g 0,1 n. 60 capsule decarbossilate\n in OLIO DI OLIVA 5 somministra 2 "
                        "capsule 1 volta al di per via orale Validità 30 giorni\n") +
                kMotivoCronico);
  // 60 capsules x 0.1 g = 6 g.
  EXPECT_EQ(totale(), "6.00");
}

// An oil prescription reopened from the register keeps its millilitres of
// excipient through a Tab in the empty quantity entry and a visit to the
// first page, as one composed here does; "Cancella" starts a new one.
TEST_F(ComposizioneTest, AReopenedExcipientKeepsItsQuantity) {
  // The file is replaced so that its names match those in the register entry created below.
  write("sostanze.bin", text_records({"ALFA", "0", "Bedrocan", "0", "Olio di oliva", "1"}, 2));
  // The fields follow the order of vdl::kRegistroOffset. The sixth holds the excipient's name, the
  // unit and the quantity in one text, so reopening the entry has to separate "10,5" from the
  // rest.
  const char* const campi[13] = {"MARIO ROSSI Cod. 7",
                                 "ASP Palermo",
                                 "Via Roma 1",
                                 "Bedrocan",
                                 "1.00",
                                 "Olio di oliva ml 10,5",
                                 "Estratto oleoso",
                                 "Sifap",
                                 "5 gocce 2 volte al giorno",
                                 "orale",
                                 "15/03/26",
                                 "Uno",
                                 "01/02/2026"};
  // A register entry is a block of 1020 bytes filled with zeros, with each text copied in at its
  // own offset. replace() takes out as many bytes as it puts in, so the block keeps its size and
  // the later offsets stay right.
  std::string voce(1020, '\0');
  for (size_t i = 0; i < 13; ++i) voce.replace(vdl::kRegistroOffset[i], std::string(campi[i]).size(), campi[i]);
  write("registro.bin", voce);
  on_archivio_prescrizioni1_activate(nullptr, nullptr);
  pump();
  ASSERT_NE(archivio, nullptr);
  GtkTreeView* tv = GTK_TREE_VIEW(W(archivio, "treeview6"));
  GtkTreePath* path = gtk_tree_path_new_from_indices(0, -1);
  // The cursor is set before the activation because the emitted signal would not move it.
  gtk_tree_view_set_cursor(tv, path, nullptr, FALSE);
  pump();
  gtk_tree_view_row_activated(tv, path, gtk_tree_view_get_column(tv, 1));
  gtk_tree_path_free(path);
  pump();
  // Reopening must reuse the window that is already open; otherwise win, list and qty would no
  // longer belong to the current one.
  ASSERT_EQ(Prescrizione, win);
  ASSERT_EQ(ricetta.quantita_eccipiente.value_or(""), "10,5");

  GtkWidget* nb = W(win, "notebook4");
  gtk_notebook_set_current_page(GTK_NOTEBOOK(nb), 0);
  pump();
  gtk_notebook_set_current_page(GTK_NOTEBOOK(nb), 1);
  pump();
  type("", GDK_KEY_Tab);
  EXPECT_EQ(ricetta.quantita_eccipiente.value_or(""), "10,5");
  EXPECT_STREQ(Global_qt_ecp.c_str(), "10,5");
  // 1 g in 10,5 ml, 5 drops twice a day: 1/10.5/28*1000*10 = 34.01 mg.
  EXPECT_NEAR(calcola_mg_goccia(), 34.01, 0.01);

  click(W(win, "pulisci_ricetta"));
  select_row(1);
  // An ordinary digit key is enough here. The handler takes over the text found in the entry, so
  // "2" becomes the excipient's quantity, which shows that the reopened 10,5 is no longer held.
  type("2", GDK_KEY_2);
  EXPECT_EQ(ricetta.quantita_eccipiente.value_or(""), "2");
}

// Names and codes are shown as they are written: the preview and the code
// line are plain text, never markup.
TEST_F(ComposizioneTest, ThePreviewAndTheCodeLineArePlainText) {
  // The window is already open when these files are written. Going to page 0 and back to page 1
  // brings the new names into the list, as the check on the rows confirms.
  write("sostanze.bin", text_records({"A<B & C>", "0", "OLIO DI OLIVA", "1"}, 2));
  write("pazienti.bin", text_records({"ANNA", "", "", "", "", "", "<i>7</i> & 8", "40", "F", "ASP"}, 10));
  GtkWidget* nb = W(win, "notebook4");
  gtk_notebook_set_current_page(GTK_NOTEBOOK(nb), 0);
  pump();
  // This button takes over the patient, whose code is the seventh field of the record. The code
  // contains tags and an ampersand, which must appear in the label as typed.
  click(W(win, "button8"));
  gtk_notebook_set_current_page(GTK_NOTEBOOK(nb), 1);
  pump();
  GtkWidget* codice = W(win, "label_codice_paziente");
  EXPECT_FALSE(gtk_label_get_use_markup(GTK_LABEL(codice)));
  EXPECT_EQ(text_of(codice), "Codice Paziente: <i>7</i> & 8");
  ASSERT_EQ(rows(), (std::vector<std::string>{"A<B & C>", "OLIO DI OLIVA"}));
  select_row(0);
  type("1");
  EXPECT_FALSE(gtk_label_get_use_markup(GTK_LABEL(W(win, "label_anteprima"))));
  EXPECT_EQ(preview(), "Prepara A<B & C> g 1");
}

TEST_F(ComposizioneTest, ARowChoosesTheRawMaterialItShows) {
  search("al");
  EXPECT_EQ(rows(), std::vector<std::string>{"ALFA"});
  click(W(win, "reload_sostanze2"));
  EXPECT_EQ(rows().size(), 3u);
  GtkWidget* cerca = W(win, "cerca_sostanze");
  set_text(cerca, "x");
  press_key(cerca, GDK_KEY_x);  // any key, no search: the flag says "search"
  EXPECT_EQ(Cerca_in_ricetta, 1);
  select_row(1);
  EXPECT_STREQ(Sostanza_selezionata_ricetta.c_str(), "BETA");
  EXPECT_EQ(ricetta.sostanze.value_or(""), "BETA");
  // The excipient of the full list is the excipient, and not the substance.
  select_row(2);
  EXPECT_EQ(Eccipiente, 1);
  EXPECT_STRNE(Sostanza_selezionata_ricetta.c_str(), "OLIO DI OLIVA");
  EXPECT_STREQ(Eccipiente_selezionato_ricetta.c_str(), "OLIO DI OLIVA");
  // A double click narrows the list to the selected name, in search mode.
  activate_row(2);
  EXPECT_EQ(rows(), std::vector<std::string>{"OLIO DI OLIVA"});
  EXPECT_EQ(Eccipiente, 1);
  EXPECT_STREQ(Eccipiente_selezionato_ricetta.c_str(), "OLIO DI OLIVA");
}

TEST_F(ComposizioneTest, FormsAndRoute) {
  struct Case {
    const char* button;
    const char* forma;
    int olio, cartine, capsule, apribili;
  };
  // The oil extract comes last because the inhaled-route part after the loop starts from it.
  const Case cases[] = {
      {"check_cartine", "Cartine", 0, 1, 0, 0},
      {"check_capsule", "Capsule decarbossilate", 0, 0, 1, 0},
      {"check_apribili", "Capsule apribili", 0, 0, 0, 1},
      {"check_olio", "Estratto oleoso", 1, 0, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.button);
    set_active(c.button, true);
    EXPECT_EQ(ricetta.forma.value_or(""), c.forma);
    EXPECT_STREQ(Global_ff.c_str(), c.forma);
    EXPECT_EQ(Sel_Olio, c.olio);
    EXPECT_EQ(Sel_Cartine, c.cartine);
    EXPECT_EQ(Sel_Capsule, c.capsule);
    EXPECT_EQ(Sel_Apribili, c.apribili);
    // The four buttons are separate toggles that have to behave like one group, so the count of
    // active ones must stay at exactly 1 after each change.
    int on = 0;
    for (const char* b : {"check_cartine", "check_olio", "check_capsule", "check_apribili"}) on += active(b);
    EXPECT_EQ(on, 1);
    // The number of units makes no sense for an oil extract, so that entry is disabled for this
    // form alone.
    EXPECT_EQ(gtk_widget_get_sensitive(W(win, "capsule_qt")), !c.olio);
    // A click on the active button leaves it on.
    toggle(c.button);
    EXPECT_TRUE(active(c.button));
    EXPECT_EQ(Sel_Olio, c.olio);
    EXPECT_EQ(Sel_Cartine, c.cartine);
  }

  // Inhaled with the oil extract: the form must change.
  set_active("check_inalatoria", true);
  EXPECT_FALSE(active("check_orale"));
  EXPECT_EQ(ricetta.via.value_or(""), "Inalatoria tramite specifico inalatore");
  EXPECT_EQ(Via_Inalatoria, 1);
  EXPECT_EQ(Via_Orale, 0);
  // The route is already switched to inhaled when this window asks for a new form; the choice made
  // in it changes the form and leaves the route alone.
  ASSERT_NE(Selezione, nullptr);
  EXPECT_STREQ(gtk_window_get_title(GTK_WINDOW(Selezione)), "Selezione");
  int width = 0, height = 0;
  gtk_window_get_size(GTK_WINDOW(Selezione), &width, &height);
  EXPECT_EQ(width, 338);
  EXPECT_EQ(height, 138);
  EXPECT_FALSE(gtk_window_get_resizable(GTK_WINDOW(Selezione)));
  EXPECT_STREQ(gtk_label_get_label(GTK_LABEL(lookup_widget(Selezione, "label_selezione"))),
               "<b>Scegli una forma farmaceutica</b>");
  EXPECT_STREQ(gtk_button_get_label(GTK_BUTTON(lookup_widget(Selezione, "btt_selezione"))), "Conferma");
  GtkWidget* combo = lookup_widget(Selezione, "combo_selezione");
  // Two forms are offered, sachets and openable capsules. The oil extract and the decarboxylated
  // capsules do not go with inhalation.
  EXPECT_EQ(gtk_tree_model_iter_n_children(gtk_combo_box_get_model(GTK_COMBO_BOX(combo)), nullptr), 2);
  EXPECT_EQ(gtk_combo_box_get_active(GTK_COMBO_BOX(combo)), 0);
  EXPECT_EQ(text_of(gtk_bin_get_child(GTK_BIN(combo))), "Cartine");
  gtk_combo_box_set_active(GTK_COMBO_BOX(combo), 1);
  click(lookup_widget(Selezione, "btt_selezione"));
  EXPECT_EQ(Selezione, nullptr);
  EXPECT_TRUE(active("check_apribili"));
  EXPECT_FALSE(active("check_olio"));
  EXPECT_EQ(Sel_Apribili, 1);
  EXPECT_EQ(Sel_Olio + Sel_Cartine + Sel_Capsule, 0);
  EXPECT_TRUE(active("check_inalatoria"));

  // Decarboxylated capsules cannot be inhaled: the route goes back to oral.
  set_active("check_capsule", true);
  EXPECT_TRUE(active("check_orale"));
  EXPECT_FALSE(active("check_inalatoria"));
  EXPECT_EQ(ricetta.via.value_or(""), "orale");
  EXPECT_EQ(Via_Orale, 1);
  EXPECT_EQ(Via_Inalatoria, 0);
  // Exactly one route: turning oral off turns inhaled on.
  set_active("check_orale", false);
  EXPECT_TRUE(active("check_inalatoria"));
}

TEST_F(ComposizioneTest, FrequencyOneIsOnceAnyOtherTextIsTimes) {
  select_row(1);
  type("1,5");
  search("olio");
  type("30");
  // The frequency is compared as text, not as a number: "01" is not "1", so it gets the plural
  // "volte" and is shown as typed.
  set_combo("combo_freq", "01");
  EXPECT_NE(preview().find("\n metodica Sifap somministra 1 goccia 01 volte al di"), std::string::npos) << preview();
  set_combo("combo_freq", "1");
  EXPECT_NE(preview().find("\n metodica Sifap somministra 1 goccia 1 volta al di"), std::string::npos) << preview();
  // The two nouns change independently: a posology of 3 gives "gocce" while the frequency 1 keeps
  // "volta".
  set_combo("combo_posologia", "3");
  EXPECT_NE(preview().find("somministra 3 gocce 1 volta al di"), std::string::npos) << preview();
  // The excipient's name stays, reopened from the register or not.
  ARCHIVIO_IS_OPEN = 1;
  set_combo("combo_posologia", "4");
  EXPECT_EQ(ricetta.nome_eccipiente.value_or(""), "OLIO DI OLIVA");
  EXPECT_NE(preview().find("in OLIO DI OLIVA ml 30"), std::string::npos) << preview();
}

TEST_F(ComposizioneTest, CancellaEmptiesAndReloadShowsTheFullList) {
  select_row(1);
  type("1,5");
  set_combo("combo_posologia", "4");
  click(W(win, "pulisci_ricetta"));
  EXPECT_STREQ(gtk_label_get_label(GTK_LABEL(W(win, "label_quantita"))), "<b>Quantità</b>");
  EXPECT_EQ(preview(), "Anteprima");
  EXPECT_EQ(Ricetta_sostanze_count, 0);
  EXPECT_EQ(Salva_prescrizione, 0);
  EXPECT_EQ(Cerca_in_ricetta, 0);
  EXPECT_EQ(NUM_SOSTANZE, 0);
  EXPECT_STREQ(Sostanza_selezionata_ricetta.c_str(), "");
  // The fallback "?" tells an empty text from a missing value: after "Cancella" the field must be
  // present and empty.
  EXPECT_EQ(ricetta.quantita.value_or("?"), "");
  EXPECT_EQ(text_of(W(win, "capsule_qt")), "30");
  EXPECT_EQ(gtk_combo_box_get_active(GTK_COMBO_BOX(W(win, "combo_posologia"))), 0);
  // The ten choices show that refilling the combo neither loses nor doubles its rows.
  EXPECT_EQ(gtk_tree_model_iter_n_children(gtk_combo_box_get_model(GTK_COMBO_BOX(W(win, "combo_posologia"))), nullptr),
            10);
  EXPECT_TRUE(gtk_widget_get_sensitive(W(win, "check_olio")));

  // Halfway through sachets: the grams typed, the number of units to come.
  set_active("check_cartine", true);
  select_row(1);
  type("0,5");
  ASSERT_EQ(text_of(W(win, "label_quantita")), "Inserisci il numero di cartine");
  click(W(win, "pulisci_ricetta"));
  // If the step flag survived, the next number typed would be taken as a count of sachets instead
  // of a quantity.
  EXPECT_EQ(N_CARTINE, 0);
  EXPECT_STREQ(gtk_label_get_label(GTK_LABEL(W(win, "label_quantita"))), "<b>Quantità</b>");
  set_active("check_olio", true);

  search("beta");
  EXPECT_EQ(rows().size(), 1u);
  // A search locks the form buttons for an ordinary substance too, not just for an excipient.
  // Reload unlocks them and clears both the search text and the flag.
  EXPECT_FALSE(gtk_widget_get_sensitive(W(win, "check_olio")));
  click(W(win, "reload_sostanze2"));
  EXPECT_EQ(rows().size(), 3u);
  EXPECT_EQ(Cerca_in_ricetta, 0);
  EXPECT_EQ(Salva_prescrizione, 1);
  EXPECT_TRUE(gtk_widget_get_sensitive(W(win, "check_olio")));
  EXPECT_EQ(text_of(W(win, "cerca_sostanze")), "");
}

// The handler itself, as the entry sees it before the key: true stops the
// key, and only a refused text is stopped.
gboolean quantity_key(GtkWidget* entry, const char* text, guint keyval) {
  gtk_entry_set_text(GTK_ENTRY(entry), text);
  // Zero-initialised, so the handler sees nothing but the event type and the key; it must not
  // depend on the other fields, such as the event's window.
  GdkEventKey ev{};
  ev.type = GDK_KEY_PRESS;
  ev.keyval = keyval;
  // A direct call returns the handler's own answer, and the key itself is never inserted into the
  // entry. Pending events are processed afterwards so that the widgets are up to date for the
  // checks.
  gboolean stop = on_quantita_sostanze_key_press_event(entry, &ev, nullptr);
  pump();
  return stop;
}

TEST_F(ComposizioneTest, ANonNumericQuantityIsRefused) {
  select_row(1);
  EXPECT_FALSE(quantity_key(qty, "5", GDK_KEY_5));
  // The second point makes "5.5." invalid. Besides stopping the key, the refusal shows a message
  // box, empties the entry and leaves the substance count and the ready flag as they were.
  EXPECT_TRUE(quantity_key(qty, "5.5.", GDK_KEY_Return));
  auto boxes = windows_titled("Messaggio");
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(text_of(lookup_widget(boxes[0], "mex_label")), "Devi inserire solo un valore numerico");
  EXPECT_EQ(text_of(qty), "");
  EXPECT_EQ(Ricetta_sostanze_count, 0);
  EXPECT_EQ(Salva_prescrizione, 0);
  EXPECT_FALSE(quantity_key(qty, "0,25", GDK_KEY_KP_Enter));
  EXPECT_EQ(Ricetta_sostanze_count, 1);
  EXPECT_EQ(preview(), "Prepara BETA g 0,25");
}

// The ready flag: set by a completed entry, cleared by a new composition,
// untouched by everything else.
TEST_F(ComposizioneTest, ReadyFlag) {
  struct Step {
    const char* what;
    std::function<void(ComposizioneTest&)> act;
    int expect;  // -1: unchanged
  };
  // The steps build on each other, so their order matters. "Cancella" stands between the steps
  // that set the flag, which proves that each of them sets it again from 0. The unchanged steps
  // that follow run with the flag at 0; the next test runs similar ones with the flag at 1.
  const Step steps[] = {
      {"substance added", [](ComposizioneTest& t) { t.select_row(1), t.type("1,5"); }, 1},
      {"Cancella", [](ComposizioneTest& t) { click(W(t.win, "pulisci_ricetta")); }, 0},
      {"empty Enter", [](ComposizioneTest& t) { t.type(""); }, 1},
      {"Cancella", [](ComposizioneTest& t) { click(W(t.win, "pulisci_ricetta")); }, 0},
      {"Reload", [](ComposizioneTest& t) { click(W(t.win, "reload_sostanze2")); }, 1},
      {"Cancella", [](ComposizioneTest& t) { click(W(t.win, "pulisci_ricetta")); }, 0},
      {"refused quantity", [](ComposizioneTest& t) { t.type("x"); }, -1},
      {"search", [](ComposizioneTest& t) { t.search("beta"); }, -1},
      {"selection", [](ComposizioneTest& t) { t.select_row(0); }, -1},
      {"double click", [](ComposizioneTest& t) { t.activate_row(0); }, -1},
      {"form", [](ComposizioneTest& t) { t.set_active("check_capsule", true); }, -1},
      {"route", [](ComposizioneTest& t) { t.set_active("check_inalatoria", true); }, -1},
      {"combo", [](ComposizioneTest& t) { t.set_combo("combo_freq", "2"); }, -1},
      {"capsule count", [](ComposizioneTest& t) { set_text(W(t.win, "capsule_qt"), "40"); }, -1},
      {"patient choice",
       [](ComposizioneTest& t) {
         t.write("pazienti.bin", text_records({"ANNA", "", "", "", "", "", "C0", "40", "F", "ASP"}, 10));
         click(W(t.win, "button8"));
         EXPECT_EQ(text_of(W(t.win, "entry_cod")), "C0");
       },
       -1},
      {"Selezione",
       [](ComposizioneTest& t) {
         // Oil and the oral route are set first because earlier steps left other choices active.
         // Only a real change to inhaled while oil is chosen opens the selection window.
         t.set_active("check_olio", true);
         t.set_active("check_orale", true);
         t.set_active("check_inalatoria", true);
         // A fatal check inside a lambda leaves the lambda, not the test, so the remaining steps
         // still run.
         ASSERT_NE(Selezione, nullptr);
         click(lookup_widget(Selezione, "btt_selezione"));
         EXPECT_TRUE(t.active("check_cartine"));
       },
       -1},
      {"page change",
       [](ComposizioneTest& t) {
         gtk_notebook_set_current_page(GTK_NOTEBOOK(W(t.win, "notebook4")), 2);
         gtk_notebook_set_current_page(GTK_NOTEBOOK(W(t.win, "notebook4")), 1);
         pump();
       },
       -1},
      {"sachets, grams", [](ComposizioneTest& t) { t.set_active("check_cartine", true), t.select_row(1), t.type("1"); },
       0},
      {"sachets, number", [](ComposizioneTest& t) { t.type("10"); }, 1},
      {"third refused",
       [](ComposizioneTest& t) {
         t.set_active("check_olio", true);
         // The count is raised by hand so that the next quantity is the third one, without having
         // to compose two substances first.
         Ricetta_sostanze_count = 2;
         t.select_row(1), t.type("1");
       },
       -1},
  };
  for (const Step& s : steps) {
    // Read before the action, as the reference for the steps marked -1.
    const int before = Salva_prescrizione;
    s.act(*this);
    EXPECT_EQ(Salva_prescrizione, s.expect < 0 ? before : s.expect) << s.what;
  }
}

// The same actions from a ready composition: none of them takes the ready
// state away.
TEST_F(ComposizioneTest, AReadyCompositionStaysReadyThroughEverythingElse) {
  select_row(1);
  type("1,5");
  ASSERT_EQ(Salva_prescrizione, 1);
  // No step restores the flag, so once one of them clears it the later checks fail as well; the
  // first name reported is the one to look at.
  const std::pair<const char*, std::function<void(ComposizioneTest&)>> steps[] = {
      {"refused quantity", [](ComposizioneTest& t) { t.type("x"); }},
      {"key in the search", [](ComposizioneTest& t) { press_key(W(t.win, "cerca_sostanze"), GDK_KEY_b); }},
      {"search", [](ComposizioneTest& t) { t.search("beta"); }},
      {"selection", [](ComposizioneTest& t) { t.select_row(0); }},
      {"double click", [](ComposizioneTest& t) { t.activate_row(0); }},
      {"form", [](ComposizioneTest& t) { t.set_active("check_cartine", true); }},
      {"route", [](ComposizioneTest& t) { t.set_active("check_inalatoria", true); }},
      {"combo", [](ComposizioneTest& t) { t.set_combo("combo_posologia", "3"); }},
      {"method", [](ComposizioneTest& t) { t.set_combo("combo_metodi", "Cannazza"); }},
      {"capsule count", [](ComposizioneTest& t) { set_text(W(t.win, "capsule_qt"), "40"); }},
      {"page change",
       [](ComposizioneTest& t) {
         gtk_notebook_set_current_page(GTK_NOTEBOOK(W(t.win, "notebook4")), 3);
         gtk_notebook_set_current_page(GTK_NOTEBOOK(W(t.win, "notebook4")), 1);
         pump();
       }},
  };
  for (const auto& [what, act] : steps) {
    act(*this);
    EXPECT_EQ(Salva_prescrizione, 1) << what;
  }
}

}  // namespace

// An oil extract in olive oil, then decarboxylated capsules without an
// excipient, in a new window or after "Cancella": nothing of the oil is left
// in the capsules' preview or in the texts their documents print.
TEST_F(ComposizioneTest, TheNextPrescriptionStartsWithoutThePreviousExcipient) {
  for (bool nuova_finestra : {true, false}) {
    SCOPED_TRACE(nuova_finestra ? "new window" : "Cancella");
    // The first pass ends with capsules chosen, so the oil form has to be selected again for the
    // second.
    set_active("check_olio", true);
    select_row(1);
    type("1,5");
    search("olio");
    type("30");
    ASSERT_STREQ(Global_ecp.c_str(), "OLIO DI OLIVA");
    if (nuova_finestra) {
      click(W(win, "exit_prescrizione"));
      pump();
      ASSERT_EQ(Prescrizione, nullptr);
      prescrizione();
      pump();
      // The old window is gone together with its list and entry, so the three cached pointers are
      // fetched again, after moving to the composing page as SetUp() does.
      win = Prescrizione;
      ASSERT_NE(win, nullptr);
      gtk_notebook_set_current_page(GTK_NOTEBOOK(W(win, "notebook4")), 1);
      pump();
      list = W(win, "treeview4");
      qty = W(win, "quantita_sostanze");
    } else {
      click(W(win, "pulisci_ricetta"));
      pump();
    }
    // The excipient must be absent here, not merely empty. After the capsules are composed, the
    // later check accepts either.
    EXPECT_FALSE(ricetta.nome_eccipiente.has_value());
    EXPECT_STREQ(Global_ecp.c_str(), "");
    set_active("check_capsule", true);
    select_row(0);
    type("0,1");
    set_combo("combo_freq", "2");
    EXPECT_EQ(preview().find("OLIO"), std::string::npos) << preview();
    // rfind() with position 0 tests whether the preview starts with this text. The number comes
    // from 1 capsule x 2 times x 30 days = 60, so the posology must also be back at 1.
    EXPECT_EQ(preview().rfind(" Prepara ALFA g 0,1 n. 60 capsule decarbossilate\n", 0), 0u) << preview();
    EXPECT_STREQ(Global_ecp.c_str(), "");
    EXPECT_EQ(ricetta.nome_eccipiente.value_or(""), "");
    // Leaves an empty composition for the next pass, which goes on in the same window.
    click(W(win, "pulisci_ricetta"));
    pump();
  }
}
