#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "composer/prescription_state.h"
#include "registries/medici_file.h"
#include "registries/pazienti_window.h"
#include "shell/openers.h"
#include "shell/support.h"
#include "shell/windows.h"
#include "storage/crypto_file.h"
#include "support/ui_env.h"
#include "ui/registry_windows_support.h"

using namespace vdl_test;

namespace {

// The position is the field number in a record: 0 the name, 2 the city, 5 the telephone, 6 the
// code. fill_insertion and the Enter test both rely on this order.
const char* const kIns[] = {"nome_paziente", "indirizzo_paziente", "citta_paziente",  "provincia_paziente",
                            "cap_paziente",  "tel_paziente",       "codice_paziente", "eta_p",
                            "sesso_p",       "paz_centro_pr"};
// The management entries in the same field order, so pv_tel at 5 is also field 5 for
// paziente_buffer_modifica and starts at byte 300 of a record.
const char* const kMg[] = {"pv_nome", "pv_indirizzo", "pv_citta", "pv_prov",  "pv_cap",
                           "pv_tel",  "pv_cod",       "pv_eta",   "pv_sesso", "pv_asp_res"};

// One stored patient: ten fields of 60 bytes, 600 in all. Name, code and city vary; the other
// seven fields are the same in every record, so tests tell patients apart by those three.
std::string pat(const std::string& nome, const std::string& codice = "C1", const std::string& citta = "Palermo") {
  return record_of({nome, "Via Roma 1", citta, "PA", "90100", "091 555", codice, "47", "M", "ASP 6"});
}

class PazientiTest : public UiTest {
 protected:
  // The prescription state is reset as well as the base environment, so nothing kept there carries
  // over between tests.
  void SetUp() override {
    UiTest::SetUp();
    vdl::prescription_state_reset();
  }

  GtkWidget* open() {
    apri_pazienti();
    pump();
    EXPECT_NE(pazienti, nullptr);
    return pazienti;
  }
  // The switch to page 1 lists the file and shows its first patient, so pazienti.bin has to be
  // written before this call. Several tests edit that first patient without selecting a row.
  GtkWidget* gestione() {
    GtkWidget* win = open();
    gtk_notebook_set_current_page(GTK_NOTEBOOK(W(win, "notebook3")), 1);
    pump();
    return win;
  }
  // Texts go to the entries by position, starting from the name. The vector may be shorter than
  // ten, leaving the rest untouched, but not longer, since kIns ends there.
  void fill_insertion(const std::vector<std::string>& texts) {
    for (size_t i = 0; i < texts.size(); ++i) set_text(W(pazienti, kIns[i]), texts[i].c_str());
  }
  // Enter in the search entry starts the search, so setting the text alone would list nothing new.
  void search(const char* text) {
    set_text(W(pazienti, "find_pazienti"), text);
    press_key(W(pazienti, "find_pazienti"), GDK_KEY_Return);
  }
  // The management entries as displayed, in field order; after a deletion or a failed search the
  // tests expect all of them to be empty.
  std::vector<std::string> shown() {
    std::vector<std::string> out;
    for (const char* n : kMg) out.push_back(text_of(W(pazienti, n)));
    return out;
  }
};

// Pins the window as built: size, position, tabs, labels, entry limits, pictures and toolbars.
TEST_F(PazientiTest, OpensWithItsPagesEntriesLimitsAndToolbars) {
  GtkWidget* win = open();
  EXPECT_EQ(PAZIENTI_OPEN, 1);
  EXPECT_STREQ(gtk_window_get_title(GTK_WINDOW(win)), "Anagrafica Pazienti");
  EXPECT_FALSE(gtk_window_get_resizable(GTK_WINDOW(win)));
  gint w = 0, h = 0;
  gtk_window_get_size(GTK_WINDOW(win), &w, &h);
  EXPECT_EQ(w, 788);
  EXPECT_EQ(h, 675);
  gint x = 0, y = 0;
  gtk_window_get_position(GTK_WINDOW(win), &x, &y);
  EXPECT_EQ(x, 165);
  EXPECT_EQ(y, 155);
  EXPECT_EQ(gtk_window_get_focus(GTK_WINDOW(win)), W(win, "nome_paziente"));
  GtkNotebook* nb = GTK_NOTEBOOK(W(win, "notebook3"));
  // Fatal on purpose: the next lines take pages 0 and 1 by number and need both to exist.
  ASSERT_EQ(gtk_notebook_get_n_pages(nb), 2);
  EXPECT_STREQ(gtk_notebook_get_tab_label_text(nb, gtk_notebook_get_nth_page(nb, 0)), "Inserimento");
  EXPECT_STREQ(gtk_notebook_get_tab_label_text(nb, gtk_notebook_get_nth_page(nb, 1)), "Gestione");

  struct Entry {
    const char* name;
    const char* label;
    int max;
  };
  // Limits in characters (0: none); the management entries of 60 hold a
  // whole stored field.
  const Entry entries[] = {
      {"nome_paziente", "Nome e Cognome Paziente", 60},
      {"indirizzo_paziente", "Indirizzo", 60},
      {"citta_paziente", "Citta'", 60},
      {"provincia_paziente", "Provincia", 4},
      {"cap_paziente", "Cap", 10},
      {"tel_paziente", "Telefono", 20},
      {"codice_paziente", "Codice  Paziente", 0},
      {"eta_p", "Età", 4},
      {"sesso_p", "Sesso", 2},
      {"paz_centro_pr", "ASP di Residenza", 60},
      {"pv_nome", "Nome paziente", 60},
      {"pv_indirizzo", "Indirizzo", 60},
      {"pv_citta", "Citta'", 60},
      {"pv_prov", "Provincia", 0},
      {"pv_cap", "Cap", 0},
      {"pv_tel", "Telefono", 20},
      {"pv_cod", "Codice paziente", 60},
      {"pv_eta", "Età", 4},
      {"pv_sesso", "Sesso", 2},
      {"pv_asp_res", "Asp di Residenza", 60},
      {"find_pazienti", nullptr, 30},
  };
  for (const Entry& e : entries) {
    EXPECT_EQ(gtk_entry_get_max_length(GTK_ENTRY(W(win, e.name))), e.max) << e.name;
    // The search entry has no label of its own in the table; the others are found under "lbl_"
    // followed by the entry's name, as in lbl_pv_nome.
    if (e.label) {
      EXPECT_EQ(label_text(W(win, (std::string("lbl_") + e.name).c_str())), e.label) << e.name;
    }
  }
  EXPECT_EQ(label_text(W(win, "label_ricerca_pazienti")), "<b>Ricerca</b>");
  for (const char* picture : {"ico_nome_paziente", "ico_indirizzo_paziente", "ico_citta_paziente", "ico_cap_paziente",
                              "ico_tel_paziente", "image_pannello_pazienti", "image_logo_pazienti"})
    EXPECT_EQ(gtk_image_get_storage_type(GTK_IMAGE(W(win, picture))), GTK_IMAGE_PIXBUF) << picture;

  {
    SCOPED_TRACE("toolbar10");
    expect_tool_items(W(win, "toolbar10"), {{"pz_uscita1", "Uscita"}, {"p_salva1", "Salva"}});
  }
  {
    SCOPED_TRACE("toolbar11");
    expect_tool_items(W(win, "toolbar11"), {{"p_uscita2", "Uscita"},
                                            {"p_salva2", "Salva"},
                                            {"p_reload", "Reload"},
                                            {"|", ""},
                                            {"p_cancella", "Cancella"}});
  }
  EXPECT_EQ(tooltip_of(W(win, "consenso_informato")), "Consenso Informato");
  GtkWidget* consenso = gtk_button_get_image(GTK_BUTTON(W(win, "consenso_informato")));
  // A button may have no image at all, so this stops the test before a null is queried for its
  // storage type.
  ASSERT_TRUE(consenso && GTK_IS_IMAGE(consenso));
  EXPECT_EQ(gtk_image_get_storage_type(GTK_IMAGE(consenso)), GTK_IMAGE_PIXBUF);
  GtkTreeView* view = GTK_TREE_VIEW(W(win, "treeview2"));
  EXPECT_EQ(gtk_tree_view_get_model(view), GTK_TREE_MODEL(lista_pazienti));
  EXPECT_STREQ(gtk_tree_view_column_get_title(gtk_tree_view_get_column(view, 1)), "Paziente");

  // Closing by the button clears the open flag; the window opens again.
  click(W(win, "p_uscita2"));
  EXPECT_EQ(PAZIENTI_OPEN, 0);
  EXPECT_EQ(pazienti, nullptr);
  open();
  EXPECT_EQ(PAZIENTI_OPEN, 1);
}

TEST_F(PazientiTest, TheNameIsUpperCasedAsTypedTheOtherFieldsStoredAsTyped) {
  GtkWidget* win = open();
  GtkWidget* nome = W(win, "nome_paziente");
  // Typed key by key, because the upper-casing happens on input and the cursor has to follow it:
  // eleven characters leave it at 11.
  type_keys(nome, "rossi mario");
  EXPECT_EQ(text_of(nome), "ROSSI MARIO");
  EXPECT_EQ(gtk_editable_get_position(GTK_EDITABLE(nome)), 11);
  // Typing in the middle: the text goes in there, the cursor after it.
  gtk_editable_set_position(GTK_EDITABLE(nome), 6);
  type_keys(nome, "de ");
  EXPECT_EQ(text_of(nome), "ROSSI DE MARIO");
  EXPECT_EQ(gtk_editable_get_position(GTK_EDITABLE(nome)), 9);
  // The other fields are given in lower case and must be stored that way; the name is already in
  // capitals and does not change.
  fill_insertion({"ROSSI DE MARIO", "via roma 1", "palermo", "pa", "90100", "091", "rssmra", "47", "m", "asp 6"});
  click(W(win, "p_salva1"));
  EXPECT_EQ(env->read("pazienti.bin"),
            record_of({"ROSSI DE MARIO", "via roma 1", "palermo", "pa", "90100", "091", "rssmra", "47", "m", "asp 6"}));
  for (const char* n : kIns) EXPECT_EQ(text_of(W(win, n)), "") << n;
  EXPECT_EQ(gtk_window_get_focus(GTK_WINDOW(win)), nome);
  // On the management page the name is stored as typed.
  gtk_notebook_set_current_page(GTK_NOTEBOOK(W(win, "notebook3")), 1);
  pump();
  set_text(W(win, "pv_nome"), "rossi mario");
  click(W(win, "p_salva2"));
  // The first 60 bytes are the name field, and record_of with a single text gives just that one
  // padded field.
  EXPECT_EQ(env->read("pazienti.bin").substr(0, 60), record_of({"rossi mario"}));
}

TEST_F(PazientiTest, EnterMovesThroughTheInsertionEntriesAndTheLastEnablesSalva) {
  GtkWidget* win = open();
  GtkWidget* salva = W(win, "p_salva1");
  // The test disables the button itself, so that finding it enabled at the end can be put down to
  // Enter in the last entry.
  gtk_widget_set_sensitive(salva, FALSE);
  // Runs over entries 0 to 8, each of which has a successor; the last one is handled apart because
  // it keeps the focus. Return and keypad Enter alternate.
  for (size_t i = 0; i + 1 < 10; ++i) {
    gtk_widget_grab_focus(W(win, kIns[i]));
    press_key(W(win, kIns[i]), i % 2 ? GDK_KEY_KP_Enter : GDK_KEY_Return);
    EXPECT_EQ(gtk_window_get_focus(GTK_WINDOW(win)), W(win, kIns[i + 1])) << kIns[i];
  }
  EXPECT_FALSE(gtk_widget_get_sensitive(salva));
  gtk_widget_grab_focus(W(win, "paz_centro_pr"));
  press_key(W(win, "paz_centro_pr"), GDK_KEY_Return);
  EXPECT_EQ(gtk_window_get_focus(GTK_WINDOW(win)), W(win, "paz_centro_pr"));
  EXPECT_TRUE(gtk_widget_get_sensitive(salva));
}

TEST_F(PazientiTest, AMissingFieldWritesNothingAndKeepsTheEntries) {
  GtkWidget* win = open();
  // The patient code, field 6, is the single gap. Unlike a successful insertion, the refusal must
  // leave the other texts in place.
  fill_insertion({"ROSSI", "Via", "Citta", "PA", "90100", "091", "", "47", "M", "ASP"});
  click(W(win, "p_salva1"));
  EXPECT_EQ(messages(), std::vector<std::string>{"Devi riempire tutti i campi"});
  EXPECT_FALSE(env->exists("pazienti.bin"));
  EXPECT_EQ(text_of(W(win, "nome_paziente")), "ROSSI");
  EXPECT_EQ(text_of(W(win, "paz_centro_pr")), "ASP");
}

TEST_F(PazientiTest, InsertingListsTheSortedFile) {
  GtkWidget* win = open();
  fill_insertion({"ZETA", "Via", "Citta", "PA", "90100", "091", "Z1", "47", "M", "ASP"});
  click(W(win, "p_salva1"));
  fill_insertion({"ALFA", "Via", "Citta", "PA", "90100", "091", "A1", "47", "M", "ASP"});
  click(W(win, "p_salva1"));
  std::string bytes = env->read("pazienti.bin");
  // Two records of 600 bytes. Being fatal, this also guards the substr at 600, which would throw
  // on a string shorter than that.
  ASSERT_EQ(bytes.size(), 1200u);
  EXPECT_EQ(bytes.substr(0, 60), record_of({"ALFA"}));
  EXPECT_EQ(bytes.substr(600, 60), record_of({"ZETA"}));
  // The list is up to date with no page switch in between, unlike that of the doctors.
  EXPECT_EQ(rows_of(lista_pazienti), (std::vector<std::string>{"ALFA", "ZETA"}));
}

// Every page switch, either way, writes the record count; a tail shorter
// than a record is no record.
TEST_F(PazientiTest, EveryPageSwitchWritesTheRecordCount) {
  // 1300 bytes: two full records of 600 and a rest of 100, so the count must be 2.
  env->write("pazienti.bin", pat("ALFA") + pat("BETA") + std::string(100, 'x'));
  GtkWidget* win = open();
  // Capturing begins after the window is open, so just the output of the two page switches is
  // compared.
  testing::internal::CaptureStdout();
  gtk_notebook_set_current_page(GTK_NOTEBOOK(W(win, "notebook3")), 1);
  pump();
  gtk_notebook_set_current_page(GTK_NOTEBOOK(W(win, "notebook3")), 0);
  pump();
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "Elementi file = 2\nElementi file = 2\n");
}

// The search ignores case and matches inside a word: "ross" finds DEROSSI, record 1, and ROSSI,
// record 3. The second row of the result must therefore select record 3, not record 1.
TEST_F(PazientiTest, SearchingRossListsBothMatchesAndTheSecondRowShowsTheFourthRecord) {
  env->write("pazienti.bin", pat("ANNA BIANCHI", "AB") + pat("DEROSSI ANNA", "DA") + pat("MARCO VERDI", "MV") +
                                 pat("ROSSI MARIO", "RM"));
  GtkWidget* win = gestione();
  EXPECT_EQ(rows_of(lista_pazienti).size(), 4u);
  search("ross");
  EXPECT_TRUE(pazienti_in_ricerca());
  EXPECT_EQ(rows_of(lista_pazienti), (std::vector<std::string>{"DEROSSI ANNA", "ROSSI MARIO"}));
  EXPECT_EQ(text_of(W(win, "find_pazienti")), "");
  // The first match is shown without any selection by the test.
  EXPECT_EQ(text_of(W(win, "pv_cod")), "DA");
  select_row(W(win, "treeview2"), 1);
  EXPECT_EQ(text_of(W(win, "pv_nome")), "ROSSI MARIO");
  EXPECT_EQ(text_of(W(win, "pv_cod")), "RM");
  EXPECT_EQ(paziente_selezionato(), 3);
  // A Save from the search result changes that record and lists all again.
  set_text(W(win, "pv_tel"), "333");
  click(W(win, "p_salva2"));
  // Record 3 starts at 3 * 600 = 1800, and the telephone, field 5, lies 300 bytes further on.
  EXPECT_EQ(env->read("pazienti.bin").substr(3 * 600 + 300, 60), record_of({"333"}));
  EXPECT_FALSE(pazienti_in_ricerca());
  EXPECT_EQ(rows_of(lista_pazienti).size(), 4u);
}

TEST_F(PazientiTest, AnAccentedNameIsListedAndFoundHoweverItIsTypedAndEveryRowSelectsItsOwnRecord) {
  env->write("pazienti.bin",
             pat("ANNA", "A") + pat("NICCOL\xC3\x92 ROSSI", "N") + pat("ROSSI MARIO", "R") + pat("ZETA \xFF", "Z"));
  GtkWidget* win = gestione();
  // Every named record has a row; bytes that are not UTF-8 show as U+FFFD.
  EXPECT_EQ(rows_of(lista_pazienti),
            (std::vector<std::string>{"ANNA", "NICCOL\xC3\x92 ROSSI", "ROSSI MARIO", "ZETA \xEF\xBF\xBD"}));
  select_row(W(win, "treeview2"), 2);
  EXPECT_EQ(text_of(W(win, "pv_cod")), "R");
  EXPECT_EQ(paziente_selezionato(), 2);
  select_row(W(win, "treeview2"), 3);
  EXPECT_EQ(text_of(W(win, "pv_cod")), "Z");
  for (const char* q : {"niccolo", "NICCOL\xC3\x92", "niccol\xC3\xB2"}) {
    search(q);
    EXPECT_EQ(rows_of(lista_pazienti), (std::vector<std::string>{"NICCOL\xC3\x92 ROSSI"})) << q;
    EXPECT_EQ(text_of(W(win, "pv_nome")), "NICCOL\xC3\x92 ROSSI") << q;
    EXPECT_EQ(text_of(W(win, "pv_cod")), "N") << q;
  }
}

TEST_F(PazientiTest, ANameTypedWithAccentsIsStoredUpperCasedAndListed) {
  GtkWidget* win = open();
  GtkWidget* nome = W(win, "nome_paziente");
  type_keys(nome, "nicol\xC3\xB2 bassi");
  EXPECT_EQ(text_of(nome), "NICOL\xC3\x92 BASSI");
  fill_insertion({"NICOL\xC3\x92 BASSI", "Via", "Ragusa", "RG", "97100", "0932", "NB1", "40", "M", "ASP 7"});
  click(W(win, "p_salva1"));
  EXPECT_EQ(env->read("pazienti.bin").substr(0, 60), record_of({"NICOL\xC3\x92 BASSI"}));
  EXPECT_EQ(rows_of(lista_pazienti), (std::vector<std::string>{"NICOL\xC3\x92 BASSI"}));
}

TEST_F(PazientiTest, OnlyEditedFieldsAreStoredAndXMeansUntouched) {
  env->write("pazienti.bin", pat("ANNA") + pat("BRUNO"));
  GtkWidget* win = gestione();
  // Showing a record edits nothing.
  for (size_t f = 0; f < 10; ++f) EXPECT_EQ(paziente_buffer_modifica(f), "X");
  // "X" is the mark for an unedited field, so typing exactly that changes nothing and the old
  // telephone, 091 555, stays. An emptied Cap, by contrast, is a real edit and is stored as empty.
  set_text(W(win, "pv_tel"), "X");
  set_text(W(win, "pv_cap"), "");
  set_text(W(win, "pv_eta"), "48");
  click(W(win, "p_salva2"));
  EXPECT_EQ(env->read("pazienti.bin"),
            record_of({"ANNA", "Via Roma 1", "Palermo", "PA", "", "091 555", "C1", "48", "M", "ASP 6"}) + pat("BRUNO"));
  // The save clears the marks, so a second one would not apply the same edits again.
  for (size_t f = 0; f < 10; ++f) EXPECT_EQ(paziente_buffer_modifica(f), "X");
}

TEST_F(PazientiTest, AnEditOnOneRowIsNotCarriedToTheNextRow) {
  const std::string before = pat("ANNA", "A") + pat("BRUNO", "B");
  env->write("pazienti.bin", before);
  GtkWidget* win = gestione();
  // The edit is made on ANNA and not saved. Selecting BRUNO drops it, so the following save must
  // neither change BRUNO nor go back to ANNA.
  set_text(W(win, "pv_tel"), "999");
  select_row(W(win, "treeview2"), 1);
  EXPECT_EQ(paziente_buffer_modifica(5), "X");
  click(W(win, "p_salva2"));
  EXPECT_EQ(env->read("pazienti.bin"), before);
}

TEST_F(PazientiTest, DeletingTheOnlyRecordLeavesAnEmptyFileListAndEntries) {
  env->write("pazienti.bin", pat("ANNA"));
  GtkWidget* win = gestione();
  click(W(win, "p_cancella"));
  ASSERT_NE(cancella_pazienti, nullptr);
  expect_deletion_dialog(cancella_pazienti, win);
  // Kept for the size checks before the confirmation; after that click the dialog no longer
  // exists.
  GtkWindow* dialog = GTK_WINDOW(cancella_pazienti);
  EXPECT_FALSE(gtk_window_get_resizable(dialog));
  gint w = 0, h = 0;
  gtk_window_get_size(dialog, &w, &h);
  EXPECT_EQ(w, 395);
  EXPECT_EQ(h, 105);
  EXPECT_EQ(label_text(W(cancella_pazienti, "label_cancella_pazienti")),
            "<b>Vuoi eliminare l' elemento selezionato ?</b>");
  click(W(cancella_pazienti, "conferma2"));
  EXPECT_EQ(cancella_pazienti, nullptr);
  // Checked apart from the contents, to tell a file that was emptied from one that was removed.
  EXPECT_TRUE(env->exists("pazienti.bin"));
  EXPECT_EQ(env->read("pazienti.bin"), "");
  EXPECT_TRUE(rows_of(lista_pazienti).empty());
  for (const std::string& t : shown()) EXPECT_EQ(t, "");
  // With no record left there is no selection, and that is why the next click on the delete button
  // opens no dialog.
  EXPECT_EQ(paziente_selezionato(), -1);
  // Nothing is left to delete.
  click(W(win, "p_cancella"));
  EXPECT_EQ(cancella_pazienti, nullptr);
}

// The record is remembered when the dialog opens and compared with the file on confirming. In the
// second half ANNA is chosen at record 0, then the file gains AARON there: the delete must be
// refused, not applied to AARON.
TEST_F(PazientiTest, TheDialogDeletesTheRecordChosenWhenItWasAskedForAndOnlyWhileItIsThere) {
  env->write("pazienti.bin", pat("ANNA") + pat("BRUNO") + pat("CARLO"));
  GtkWidget* win = gestione();
  select_row(W(win, "treeview2"), 1);
  click(W(win, "p_cancella"));
  // The list moves on behind the dialog: BRUNO, chosen, is the one deleted.
  select_row(W(win, "treeview2"), 2);
  click(W(cancella_pazienti, "conferma2"));
  EXPECT_EQ(env->read("pazienti.bin"), pat("ANNA") + pat("CARLO"));
  EXPECT_EQ(rows_of(lista_pazienti), (std::vector<std::string>{"ANNA", "CARLO"}));

  // The file changes under the dialog: nothing is deleted.
  select_row(W(win, "treeview2"), 0);
  click(W(win, "p_cancella"));
  env->write("pazienti.bin", pat("AARON") + pat("ANNA") + pat("CARLO"));
  click(W(cancella_pazienti, "conferma2"));
  EXPECT_EQ(env->read("pazienti.bin"), pat("AARON") + pat("ANNA") + pat("CARLO"));
  EXPECT_EQ(messages(), std::vector<std::string>{"Archivio modificato: elenco aggiornato"});
  EXPECT_EQ(rows_of(lista_pazienti), (std::vector<std::string>{"AARON", "ANNA", "CARLO"}));
  // The dialog closes here, as its choice is out of date; after a failed write it stays open for
  // another try.
  EXPECT_EQ(cancella_pazienti, nullptr);
}

TEST_F(PazientiTest, WithProtectionOnNoNameReachesTheDiskInTheClear) {
  // The password is set before protection is switched on, so that the first write already has it.
  vdl_crypto_set_password("segreta");
  vdl_crypto_set_enabled(1);
  GtkWidget* win = open();
  fill_insertion({"ROSSI MARIO", "Via Roma", "Palermo", "PA", "90100", "091", "RSSMRA", "47", "M", "ASP"});
  click(W(win, "p_salva1"));
  std::string disk = env->read("pazienti.bin");
  // A protected record takes the same 600 bytes as a plain one. The check also keeps the two
  // searches below from passing on an empty file.
  ASSERT_EQ(disk.size(), 600u);
  EXPECT_EQ(disk.find("ROSSI"), std::string::npos);
  EXPECT_EQ(disk.find("RSSMRA"), std::string::npos);
  gtk_notebook_set_current_page(GTK_NOTEBOOK(W(win, "notebook3")), 1);
  pump();
  // The same file read through the program gives the name back, so the bytes were changed
  // reversibly and not lost.
  EXPECT_EQ(rows_of(lista_pazienti), std::vector<std::string>{"ROSSI MARIO"});
}

// The management entries hold a whole field: a long city or code shown by
// selecting its row is not cut when another field is saved.
TEST_F(PazientiTest, LongCityAndCodeSurviveASaveOfTheTelephone) {
  // 45 characters are within the 60 of a field but beyond what a shorter entry would hold, so a
  // cut on display would show up in the saved record.
  const std::string city(45, 'c'), code(45, 'k');
  env->write("pazienti.bin", pat("ANNA") + pat("BRUNO", code, city));
  GtkWidget* win = gestione();
  select_row(W(win, "treeview2"), 1);
  EXPECT_EQ(text_of(W(win, "pv_citta")), city);
  EXPECT_EQ(text_of(W(win, "pv_cod")), code);
  set_text(W(win, "pv_tel"), "333");
  click(W(win, "p_salva2"));
  EXPECT_EQ(env->read("pazienti.bin"),
            pat("ANNA") + record_of({"BRUNO", "Via Roma 1", city, "PA", "90100", "333", code, "47", "M", "ASP 6"}));
}

// A search without matches leaves no list, no selection and no search mode, and it does not fall
// back to the full list. With the selection at -1, saving and deleting have no record to act on;
// Reload brings the list back.
TEST_F(PazientiTest, AFailedSearchSelectsNothingSoSaveAndDeleteDoNothing) {
  const std::string before = pat("ANNA") + pat("BRUNO");
  env->write("pazienti.bin", before);
  GtkWidget* win = gestione();
  search("zzz");
  EXPECT_TRUE(rows_of(lista_pazienti).empty());
  for (const std::string& t : shown()) EXPECT_EQ(t, "");
  EXPECT_EQ(text_of(W(win, "find_pazienti")), "");
  EXPECT_FALSE(pazienti_in_ricerca());
  EXPECT_EQ(paziente_selezionato(), -1);
  for (size_t f = 0; f < 10; ++f) EXPECT_EQ(paziente_buffer_modifica(f), "X");
  click(W(win, "p_salva2"));
  click(W(win, "p_cancella"));
  EXPECT_EQ(cancella_pazienti, nullptr);
  EXPECT_EQ(env->read("pazienti.bin"), before);
  // Typed into the empty entries, still nothing to save into.
  set_text(W(win, "pv_tel"), "333");
  click(W(win, "p_salva2"));
  EXPECT_EQ(env->read("pazienti.bin"), before);
  click(W(win, "p_reload"));
  EXPECT_EQ(rows_of(lista_pazienti), (std::vector<std::string>{"ANNA", "BRUNO"}));
}

TEST_F(PazientiTest, AnEmptyNameIsRefused) {
  const std::string before = pat("ANNA") + pat("BRUNO");
  env->write("pazienti.bin", before);
  GtkWidget* win = gestione();
  set_text(W(win, "pv_nome"), "");
  // A valid edit goes along with the empty name, to show that the refusal covers the whole save
  // and not just the name field.
  set_text(W(win, "pv_tel"), "333");
  click(W(win, "p_salva2"));
  EXPECT_EQ(messages(), std::vector<std::string>{"Il nome non può essere vuoto"});
  EXPECT_EQ(env->read("pazienti.bin"), before);
  // What was typed stays to be corrected.
  EXPECT_EQ(text_of(W(win, "pv_tel")), "333");
}

// Takes the three operations that write, in turn: save, delete and insert. Each must report the
// failure and leave the file as it was.
TEST_F(PazientiTest, WriteFailuresShowTheMessageAndLeaveTheFileAndTheEntries) {
  const std::string before = pat("ANNA") + pat("BRUNO");
  env->write("pazienti.bin", before);
  GtkWidget* win = gestione();

  set_text(W(win, "pv_tel"), "333");
  click_with_disk_full(W(win, "p_salva2"));
  EXPECT_EQ(messages(), std::vector<std::string>{"Errore nell'apertura del file"});
  EXPECT_EQ(env->read("pazienti.bin"), before);
  EXPECT_EQ(text_of(W(win, "pv_tel")), "333");
  close_messages();

  click(W(win, "p_cancella"));
  ASSERT_NE(cancella_pazienti, nullptr);
  click_with_disk_full(W(cancella_pazienti, "conferma2"));
  EXPECT_EQ(env->read("pazienti.bin"), before);
  EXPECT_NE(cancella_pazienti, nullptr) << "the dialog stays open";
  std::vector<GtkWidget*> boxes = windows_titled("Messaggio");
  // Fatal, because the next lines use the first box.
  ASSERT_EQ(boxes.size(), 1u);
  // Over the modal dialog the message box can be closed.
  EXPECT_TRUE(gtk_window_get_modal(GTK_WINDOW(boxes[0])));
  // The dialog is modal, so a message box that was not modal above it would get no input and could
  // not be dismissed.
  EXPECT_EQ(gtk_window_get_transient_for(GTK_WINDOW(boxes[0])), GTK_WINDOW(cancella_pazienti));
  close_messages();
  // The dialog is still open after the failure and is cancelled before the test goes back to the
  // insertion page.
  click(W(cancella_pazienti, "annulla2"));

  gtk_notebook_set_current_page(GTK_NOTEBOOK(W(win, "notebook3")), 0);
  pump();
  fill_insertion({"CARLO", "Via", "Citta", "PA", "90100", "091", "C", "47", "M", "ASP"});
  click_with_disk_full(W(win, "p_salva1"));
  EXPECT_EQ(messages(), std::vector<std::string>{"Errore nell'apertura del file"});
  EXPECT_EQ(env->read("pazienti.bin"), before);
  // The typed patient stays in the entries; they are emptied only once the record has been
  // written.
  EXPECT_EQ(text_of(W(win, "nome_paziente")), "CARLO");
}

}  // namespace
