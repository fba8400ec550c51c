#include <glib/gstdio.h>
#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

#include "registries/medici_file.h"
#include "registries/medici_window.h"
#include "shell/deskbase.h"
#include "shell/openers.h"
#include "shell/support.h"
#include "shell/windows.h"
#include "storage/crypto_file.h"
#include "storage/io_seam.h"
#include "support/ui_env.h"
#include "ui/registry_windows_support.h"

using namespace vdl_test;

namespace {

// The position is the field number: entry i receives field i of doctor_fields, so 6 is the
// telephone and 8 the email. The Enter test also takes this order as the focus order, so a
// reordering would break both uses.
const char* const kIns[] = {"nome",    "Cognome", "indirizzo", "citta",    "frm_prov",    "frm_cap",
                            "frm_tel", "c_farma", "email_med", "centro_p", "azienda_san", "Specializzazione"};
// Management-page counterparts in the same field order: v_tel at 6 edits what frm_tel at 6
// inserted. The same numbers are passed to medico_buffer_modifica.
const char* const kMg[] = {"v_nome", "v_cognome", "v_indirizzo", "v_citta",  "v_prov",        "v_cap",
                           "v_tel",  "v_enpam",   "v_email_med", "v_centro", "v_azienda_san", "v_specializzazione"};

// One doctor as stored on disk: twelve fields of 60 bytes, 720 in all. Records have no separator,
// so joining these strings with + gives the bytes of a whole file.
std::string doc(const std::string& nome, const std::string& cognome) { return record_of(doctor_fields(nome, cognome)); }

// Fixture whose helpers open a window, let GTK settle and return it. They are built on one
// another: gestione() goes through open(), and combo_items() through combo().
class MediciTest : public UiTest {
 protected:
  // The base set-up runs first, then the registry's own state is reset, so that a selection or
  // cached default from one test does not decide the outcome of the next.
  void SetUp() override {
    UiTest::SetUp();
    vdl::medici_reset_state();
  }
  // EXPECT_NE does not stop the test, so a window that failed to open is still returned as null
  // after the failure is recorded.
  GtkWidget* open() {
    apri_anagrafica_medici();
    pump();
    EXPECT_NE(anagrafica, nullptr);
    return anagrafica;
  }
  // Page 1 is the management page. The switch itself fills lista_medici and shows the first
  // doctor, so files must be written before this call.
  GtkWidget* gestione() {
    GtkWidget* win = open();
    gtk_notebook_set_current_page(GTK_NOTEBOOK(W(win, "notebook1")), 1);
    pump();
    return win;
  }
  // Calls the menu handler directly with null arguments; no main window is needed for it. The
  // drop-down is filled from anagrafica.bin as it stands at this moment.
  GtkWidget* selezione() {
    on_seleziona_medico_predefinito1_activate(nullptr, nullptr);
    pump();
    EXPECT_NE(seleziona_medico, nullptr);
    return seleziona_medico;
  }
  // Looked up afresh on each call through the global, so it stays right when the selection window
  // is closed and reopened, but it needs that window open.
  static GtkComboBox* combo() { return GTK_COMBO_BOX(W(seleziona_medico, "combo_medici")); }
  static std::vector<std::string> combo_items() { return texts_of(gtk_combo_box_get_model(combo()), 0); }
  // Reads the label in the registry window, not in the selection window, so anagrafica must be
  // open.
  static std::string predf() { return text_of(W(anagrafica, "label_predf")); }
};

TEST_F(MediciTest, OpensWithItsPagesLabelsLimitsToolbarsAndColours) {
  GtkWidget* win = open();
  EXPECT_EQ(MEDICI_OPEN, 1);
  EXPECT_STREQ(gtk_window_get_title(GTK_WINDOW(win)), "Anagrafica Medici");
  EXPECT_FALSE(gtk_window_get_resizable(GTK_WINDOW(win)));
  gint w = 0, h = 0;
  gtk_window_get_size(GTK_WINDOW(win), &w, &h);
  EXPECT_EQ(w, 788);
  EXPECT_EQ(h, 690);
  gint x = 0, y = 0;
  gtk_window_get_position(GTK_WINDOW(win), &x, &y);
  EXPECT_EQ(x, 165);
  EXPECT_EQ(y, 155);
  EXPECT_EQ(predf(), "Medico .....");

  // Labels as they stand, blanks included.
  const std::pair<const char*, const char*> labels[] = {
      {"grid_inserimento_medico_lbl_nome", "  Nome Medico                             Cognome"},
      {"grid_inserimento_medico_lbl_indirizzo", "Indirizzo"},
      {"grid_inserimento_medico_lbl_citta", "Citta'"},
      {"grid_inserimento_medico_lbl_frm_prov", "Provincia"},
      {"grid_inserimento_medico_lbl_frm_cap", "Cap"},
      {"grid_inserimento_medico_lbl_frm_tel", "Telefono"},
      {"grid_inserimento_medico_lbl_c_farma", "Codice Enpam"},
      {"grid_inserimento_medico_lbl_email_med", "Email"},
      {"grid_inserimento_medico_lbl_centro_p", "Centro prescrittore"},
      {"grid_inserimento_medico_lbl_azienda_san", "Azienda Sanitaria"},
      {"grid_inserimento_medico_lbl_Specializzazione", "Specializzazione"},
      {"grid_gestione_medico_lbl_nome", "    Nome Medico                                         Cognome"},
      {"grid_gestione_medico_lbl_v_citta", "Citta'"},
      {"grid_gestione_medico_lbl_v_email_med", "  Email"},
      {"grid_gestione_medico_lbl_v_centro", "Centro Prescrittore"},
      {"label_rel_medici", "Rel 1.0"},
      {"label_frame_predefinito", "<b>Medico predefinito</b>"},
  };
  for (const auto& [id, text] : labels) EXPECT_EQ(label_text(W(win, id)), text) << id;
  // Every entry holds a whole field; the management ones say how to confirm.
  for (const char* n : kIns) EXPECT_EQ(gtk_entry_get_max_length(GTK_ENTRY(W(win, n))), 60) << n;
  for (const char* n : kMg) {
    EXPECT_EQ(gtk_entry_get_max_length(GTK_ENTRY(W(win, n))), 60) << n;
    EXPECT_EQ(tooltip_of(W(win, n)), "Conferma con Enter") << n;
  }
  for (const char* picture :
       {"grid_inserimento_medico_ico_nome", "grid_inserimento_medico_ico_indirizzo",
        "grid_inserimento_medico_ico_citta", "grid_inserimento_medico_ico_frm_cap",
        "grid_inserimento_medico_ico_frm_tel", "grid_inserimento_medico_ico_email_med", "image_pannello_medici"})
    EXPECT_EQ(gtk_image_get_storage_type(GTK_IMAGE(W(win, picture))), GTK_IMAGE_PIXBUF) << picture;
  EXPECT_EQ(gtk_button_get_label(GTK_BUTTON(W(win, "predefinita"))), std::string("Salva come predefinito"));

  {
    SCOPED_TRACE("toolbar4");
    expect_tool_items(W(win, "toolbar4"), {{"chiudi1", "Uscita"}, {"salva1", "Salva"}});
  }
  {
    SCOPED_TRACE("toolbar5");
    expect_tool_items(
        W(win, "toolbar5"),
        {{"chiudi2", "Uscita"}, {"salva2", "Salva"}, {"reload", "Reload"}, {"|", ""}, {"elimina", "Cancella"}});
  }
  struct Colour {
    const char* widget;
    std::vector<int> rgb;
  };
  const Colour colours[] = {{"event_salva_medico", {54, 181, 164}},
                            {"predefinita", {54, 181, 164}},
                            {"event_medico_predefinito", {35, 248, 195}},
                            {"event_label_medico", {253, 255, 4}}};
  for (const Colour& c : colours) EXPECT_EQ(background(W(win, c.widget)), c.rgb) << c.widget;
  // And they are what the user sees: the button itself and the strip around
  // it, the label's box, drawn on the management page.
  gtk_notebook_set_current_page(GTK_NOTEBOOK(W(win, "notebook1")), 1);
  pump();
  struct Pixel {
    const char* widget;
    int x, y;  // from the widget's top-left corner; negative: from the far edge
    std::vector<int> rgb;
  };
  const Pixel pixels[] = {{"predefinita", 5, -6, {54, 181, 164}},
                          {"predefinita", -5, 6, {54, 181, 164}},
                          {"event_salva_medico", 1, 1, {54, 181, 164}},
                          {"event_salva_medico", -2, -2, {54, 181, 164}},
                          {"event_label_medico", 2, 2, {253, 255, 4}}};
  for (const Pixel& p : pixels) EXPECT_EQ(painted_at(W(win, p.widget), p.x, p.y), p.rgb) << p.widget << " " << p.x;
  GtkTreeView* view = GTK_TREE_VIEW(W(win, "treeview1"));
  EXPECT_EQ(gtk_tree_view_get_model(view), GTK_TREE_MODEL(lista_medici));
  EXPECT_STREQ(gtk_tree_view_column_get_title(gtk_tree_view_get_column(view, 1)), "Medico");

  click(W(win, "chiudi1"));
  EXPECT_EQ(MEDICI_OPEN, 0);
  EXPECT_EQ(anagrafica, nullptr);
}

// The refusal is tested through the menu handler, with the main window open. The pointer
// comparison proves that the first window was kept and not replaced.
TEST_F(MediciTest, TheMainWindowRefusesASecondInstance) {
  apri_deskbase_principale();
  on_anagrafica_medici1_activate(nullptr, nullptr);
  pump();
  ASSERT_NE(anagrafica, nullptr);
  GtkWidget* first = anagrafica;
  on_anagrafica_medici1_activate(nullptr, nullptr);
  pump();
  EXPECT_EQ(anagrafica, first);
  EXPECT_EQ(messages(), std::vector<std::string>{"Anagrafica medici è già aperto"});
}

TEST_F(MediciTest, EnterMovesThroughTheInsertionEntries) {
  GtkWidget* win = open();
  // Even positions get Return and odd ones the keypad Enter, so both keys are covered. The last
  // entry, 11, has no successor and must keep the focus.
  for (size_t i = 0; i < 12; ++i) {
    gtk_widget_grab_focus(W(win, kIns[i]));
    press_key(W(win, kIns[i]), i % 2 ? GDK_KEY_KP_Enter : GDK_KEY_Return);
    EXPECT_EQ(gtk_window_get_focus(GTK_WINDOW(win)), W(win, kIns[i < 11 ? i + 1 : 11])) << kIns[i];
  }
}

TEST_F(MediciTest, InsertingNeedsEveryFieldAndEmptiesTheEntries) {
  GtkWidget* win = open();
  auto f = doctor_fields("Anna", "Zeta");
  // Field 8, the email, is left out: a single gap has to be enough to refuse the insertion and
  // create no file.
  for (size_t i = 0; i < 12; ++i)
    if (i != 8) set_text(W(win, kIns[i]), f[i].c_str());
  click(W(win, "salva1"));
  EXPECT_EQ(messages(), std::vector<std::string>{"Devi riempire tutti i campi"});
  EXPECT_FALSE(env->exists("anagrafica.bin"));
  // messages() reports the boxes still open, so the old one is closed to let the next check expect
  // none.
  close_messages();
  set_text(W(win, "email_med"), f[8].c_str());
  click(W(win, "salva1"));
  EXPECT_TRUE(messages().empty());
  EXPECT_EQ(env->read("anagrafica.bin"), doc("Anna", "Zeta"));
  for (const char* n : kIns) EXPECT_EQ(text_of(W(win, n)), "") << n;
  EXPECT_EQ(gtk_window_get_focus(GTK_WINDOW(win)), W(win, "nome"));
  // The management list is filled on the switch to its page, sorted.
  auto g = doctor_fields("Aldo", "Moro");
  // Aldo is inserted after Anna but must be listed before her, which shows that the order is not
  // that of insertion.
  for (size_t i = 0; i < 12; ++i) set_text(W(win, kIns[i]), g[i].c_str());
  click(W(win, "salva1"));
  // Two doctors are stored by now, yet the list stays empty because inserting does not fill it.
  EXPECT_TRUE(rows_of(lista_medici).empty());
  gtk_notebook_set_current_page(GTK_NOTEBOOK(W(win, "notebook1")), 1);
  pump();
  EXPECT_EQ(rows_of(lista_medici), (std::vector<std::string>{"Aldo Moro", "Anna Zeta"}));
  EXPECT_EQ(text_of(W(win, "v_cognome")), "Moro");
}

// A default.bin shorter than one record counts as missing: 100 bytes against the 720 of a full
// one. Each case opens and closes its own window, so no label is left over from the case before.
TEST_F(MediciTest, TheLabelOfTheDefaultOnEveryPageSwitch) {
  struct Case {
    const char* what;
    std::string bytes;  // "" : no default.bin
    const char* label;
  };
  const Case cases[] = {
      {"missing", "", ".... Medico"},
      {"100 bytes", doc("Bruno", "Alfa").substr(0, 100), ".... Medico"},
      {"full", doc("Bruno", "Alfa"), "Bruno Alfa"},
  };
  for (const Case& c : cases) {
    if (c.bytes.empty())
      g_remove(env->path("default.bin").c_str());
    else
      env->write("default.bin", c.bytes);
    GtkWidget* win = open();
    gtk_notebook_set_current_page(GTK_NOTEBOOK(W(win, "notebook1")), 1);
    pump();
    EXPECT_EQ(predf(), c.label) << c.what;
    // Overwritten on purpose: without this the label would already hold the expected text, and the
    // switch back could pass while doing nothing.
    gtk_label_set_text(GTK_LABEL(W(win, "label_predf")), "?");
    gtk_notebook_set_current_page(GTK_NOTEBOOK(W(win, "notebook1")), 0);
    pump();
    EXPECT_EQ(predf(), c.label) << c.what << " (back to the first page)";
    click(W(win, "chiudi1"));
  }
}

// The doctor in row 1 equals default.bin in every field, so saving an edit must change the
// registry, the default file and the cached telephone together.
TEST_F(MediciTest, EditingTheDefaultsTelephoneUpdatesDefaultBinAndTheCache) {
  env->write("anagrafica.bin", doc("Anna", "Zeta") + doc("Bruno", "Alfa"));
  env->write("default.bin", doc("Bruno", "Alfa"));
  GtkWidget* win = gestione();
  select_row(W(win, "treeview1"), 1);
  set_text(W(win, "v_tel"), "333 1234567");
  // Setting the text records the edit at once under field 6, before any save.
  EXPECT_EQ(medico_buffer_modifica(6), "333 1234567");
  click(W(win, "salva2"));
  auto f = doctor_fields("Bruno", "Alfa");
  f[6] = "333 1234567";
  EXPECT_EQ(env->read("default.bin"), record_of(f));
  EXPECT_EQ(env->read("anagrafica.bin"), doc("Anna", "Zeta") + record_of(f));
  EXPECT_EQ(Tel_start.value_or(""), "333 1234567");
  // "X" marks a field as unedited; a successful save has to put all twelve back to it.
  for (size_t i = 0; i < 12; ++i) EXPECT_EQ(medico_buffer_modifica(i), "X");
  // The list is reloaded: the first doctor is shown.
  EXPECT_EQ(text_of(W(win, "v_nome")), "Anna");
}

TEST_F(MediciTest, ADoctorDifferingInAnyFieldIsNotTheDefault) {
  auto f = doctor_fields("Bruno", "Alfa");
  // Just the health authority, field 10, differs. Name and surname still agree, so a comparison by
  // name alone would wrongly take this doctor for the default.
  f[10] = "ASP altra";
  const std::string def = record_of(f);
  env->write("anagrafica.bin", doc("Anna", "Zeta") + doc("Bruno", "Alfa"));
  env->write("default.bin", def);
  GtkWidget* win = gestione();
  select_row(W(win, "treeview1"), 1);
  set_text(W(win, "v_tel"), "000");
  click(W(win, "salva2"));
  EXPECT_EQ(env->read("default.bin"), def);
  selezione();
  // -1 is GTK's value for no active row: no doctor in the list equals the stored default.
  EXPECT_EQ(gtk_combo_box_get_active(combo()), -1);
}

TEST_F(MediciTest, DeletingTheLastDoctorRemovesTheDefaultAndKeepsTheCache) {
  env->write("anagrafica.bin", doc("Anna", "Zeta"));
  env->write("default.bin", doc("Anna", "Zeta"));
  // The cache has to hold the default before the deletion, since the test later expects Nome_start
  // to be "Anna" still, with default.bin gone.
  open_def();
  GtkWidget* win = gestione();
  click(W(win, "elimina"));
  ASSERT_NE(cancella, nullptr);
  expect_deletion_dialog(cancella, win);
  click(W(cancella, "conferma"));
  EXPECT_EQ(cancella, nullptr);
  EXPECT_EQ(env->read("anagrafica.bin"), "");
  EXPECT_FALSE(env->exists("default.bin"));
  EXPECT_EQ(predf(), " ... Medico");
  EXPECT_EQ(Nome_start.value_or(""), "Anna");
  EXPECT_TRUE(rows_of(lista_medici).empty());
  // With the list empty no record is selected, and -1 is what makes the next click on the delete
  // button open no dialog.
  EXPECT_EQ(medico_selezionato(), -1);
  click(W(win, "elimina"));
  EXPECT_EQ(cancella, nullptr);
}

// The doctor to delete is fixed when the dialog opens. Row 1, Bruno, is selected, the dialog asked
// for, then row 2, Carla, selected: confirming removes Bruno and leaves Carla. Cancelling first
// shows that the same steps write nothing.
TEST_F(MediciTest, TheDialogDeletesTheDoctorChosenWhenItWasAskedFor) {
  env->write("anagrafica.bin", doc("Anna", "Zeta") + doc("Bruno", "Alfa") + doc("Carla", "Neri"));
  env->write("default.bin", doc("Anna", "Zeta"));
  GtkWidget* win = gestione();
  select_row(W(win, "treeview1"), 1);
  click(W(win, "elimina"));
  select_row(W(win, "treeview1"), 2);
  click(W(cancella, "annulla"));
  EXPECT_EQ(cancella, nullptr);
  EXPECT_EQ(env->read("anagrafica.bin"), doc("Anna", "Zeta") + doc("Bruno", "Alfa") + doc("Carla", "Neri"));
  select_row(W(win, "treeview1"), 1);
  click(W(win, "elimina"));
  select_row(W(win, "treeview1"), 2);
  click(W(cancella, "conferma"));
  EXPECT_EQ(env->read("anagrafica.bin"), doc("Anna", "Zeta") + doc("Carla", "Neri"));
  // Anna is the default and was not the one deleted, so default.bin must stay as it was.
  EXPECT_EQ(env->read("default.bin"), doc("Anna", "Zeta"));
  EXPECT_EQ(rows_of(lista_medici), (std::vector<std::string>{"Anna Zeta", "Carla Neri"}));
}

TEST_F(MediciTest, AnAccentedFirstNameIsListedAndEveryRowShowsItsOwnDoctor) {
  env->write("anagrafica.bin", doc("Anna", "Zeta") + doc("Nicol\xC3\xB2", "Bassi") + doc("Sara", "Conti"));
  GtkWidget* win = gestione();
  EXPECT_EQ(rows_of(lista_medici), (std::vector<std::string>{"Anna Zeta", "Nicol\xC3\xB2 Bassi", "Sara Conti"}));
  select_row(W(win, "treeview1"), 1);
  EXPECT_EQ(text_of(W(win, "v_cognome")), "Bassi");
  EXPECT_EQ(medico_selezionato(), 1);
  select_row(W(win, "treeview1"), 2);
  EXPECT_EQ(text_of(W(win, "v_cognome")), "Conti");
  EXPECT_EQ(medico_selezionato(), 2);
  // ... while "Selezione Medico" offers every doctor.
  selezione();
  EXPECT_EQ(combo_items(), (std::vector<std::string>{"Anna Zeta", "Nicol\xC3\xB2 Bassi", "Sara Conti"}));
}

TEST_F(MediciTest, LongCityAndEnpamShownByARowSurviveASaveIncludingDefaultBin) {
  auto f = doctor_fields("Bruno", "Alfa");
  // 45 characters fit the 60-byte field. An entry with a lower limit would cut them on display,
  // and a save taking its text would then store the cut value.
  f[3] = std::string(45, 'c');
  f[7] = std::string(45, 'e');
  env->write("anagrafica.bin", doc("Anna", "Zeta") + record_of(f));
  env->write("default.bin", record_of(f));
  GtkWidget* win = gestione();
  select_row(W(win, "treeview1"), 1);
  EXPECT_EQ(text_of(W(win, "v_citta")), f[3]);
  // Filling the entries from a row must not count as typing, or a save would rewrite fields the
  // user left alone.
  EXPECT_EQ(medico_buffer_modifica(3), "X");
  set_text(W(win, "v_tel"), "333");
  click(W(win, "salva2"));
  f[6] = "333";
  EXPECT_EQ(env->read("anagrafica.bin"), doc("Anna", "Zeta") + record_of(f));
  EXPECT_EQ(env->read("default.bin"), record_of(f));
}

TEST_F(MediciTest, AnEmptyFirstNameIsRefused) {
  const std::string before = doc("Anna", "Zeta") + doc("Bruno", "Alfa");
  env->write("anagrafica.bin", before);
  GtkWidget* win = gestione();
  // No row is selected by hand: the page switch has already chosen the first doctor, and it is his
  // name that is emptied.
  set_text(W(win, "v_nome"), "");
  click(W(win, "salva2"));
  EXPECT_EQ(messages(), std::vector<std::string>{"Il nome non può essere vuoto"});
  EXPECT_EQ(env->read("anagrafica.bin"), before);
}

TEST_F(MediciTest, WriteFailuresShowTheMessageAndLeaveTheFiles) {
  const std::string before = doc("Anna", "Zeta") + doc("Bruno", "Alfa");
  env->write("anagrafica.bin", before);
  env->write("default.bin", doc("Anna", "Zeta"));
  GtkWidget* win = gestione();
  // The default's telephone: two files to write, neither changes.
  select_row(W(win, "treeview1"), 0);
  set_text(W(win, "v_tel"), "333");
  // The write fails while both files are due to change. Neither may be altered, and the typed
  // telephone stays in its entry so that the user can try again.
  click_with_disk_full(W(win, "salva2"));
  EXPECT_EQ(messages(), std::vector<std::string>{"Errore nell'apertura del file"});
  EXPECT_EQ(env->read("anagrafica.bin"), before);
  EXPECT_EQ(env->read("default.bin"), doc("Anna", "Zeta"));
  EXPECT_EQ(text_of(W(win, "v_tel")), "333");
  close_messages();

  select_row(W(win, "treeview1"), 1);
  click_with_disk_full(W(win, "predefinita"));
  EXPECT_EQ(messages(), std::vector<std::string>{"Errore nell'apertura del file"});
  EXPECT_EQ(env->read("default.bin"), doc("Anna", "Zeta"));
  close_messages();
  // Bruno was selected for the failed change, so the label must still name Anna, whom default.bin
  // still holds.
  EXPECT_EQ(predf(), "Anna Zeta");
  click(W(win, "elimina"));
  click_with_disk_full(W(cancella, "conferma"));
  // After a failed deletion the dialog stays open, whereas a successful one closes it and clears
  // the global.
  EXPECT_NE(cancella, nullptr);
  EXPECT_EQ(env->read("anagrafica.bin"), before);
  EXPECT_EQ(messages(), std::vector<std::string>{"Errore nell'apertura del file"});
}

TEST_F(MediciTest, SelezioneMedicoFillsWithoutWritingAndPreselectsTheDefault) {
  // Bruno is stored twice with identical bytes. Both copies are offered, and the first match,
  // index 1, is the one preselected.
  const std::string doctors = doc("Anna", "Zeta") + doc("Bruno", "Alfa") + doc("Bruno", "Alfa");
  env->write("anagrafica.bin", doctors);
  env->write("default.bin", doc("Bruno", "Alfa"));
  GtkWidget* win = selezione();
  EXPECT_STREQ(gtk_window_get_title(GTK_WINDOW(win)), "Selezione Medico");
  EXPECT_FALSE(gtk_window_get_resizable(GTK_WINDOW(win)));
  gint w = 0, h = 0;
  gtk_window_get_size(GTK_WINDOW(win), &w, &h);
  EXPECT_EQ(w, 374);
  EXPECT_EQ(h, 151);
  EXPECT_EQ(label_text(W(win, "label_seleziona_medico")), "<b>Scegli il medico predefinito</b>");
  EXPECT_EQ(combo_items(), (std::vector<std::string>{"Anna Zeta", "Bruno Alfa", "Bruno Alfa"}));
  EXPECT_EQ(gtk_combo_box_get_active(combo()), 1);
  EXPECT_EQ(Caricamento_medico_predefinito, 0);
  // Filling took nothing as a choice: the cache is still unset.
  EXPECT_FALSE(Nome_start.has_value());
  EXPECT_EQ(env->read("default.bin"), doc("Bruno", "Alfa"));
  // Typing in the entry chooses nothing.
  GtkWidget* entry = gtk_bin_get_child(GTK_BIN(combo()));
  // The text equals the first item exactly, and still only picking a row may count as a choice.
  set_text(entry, "Anna Zeta");
  EXPECT_EQ(env->read("default.bin"), doc("Bruno", "Alfa"));
  EXPECT_FALSE(Nome_start.has_value());
  // A second request brings the same window forward.
  on_seleziona_medico_predefinito1_activate(nullptr, nullptr);
  EXPECT_EQ(seleziona_medico, win);
  click(W(win, "esc_medici"));
  EXPECT_EQ(seleziona_medico, nullptr);
}

TEST_F(MediciTest, AChoiceWritesTheDefaultFillsTheCacheAndTheLabel) {
  env->write("anagrafica.bin", doc("Anna", "Zeta") + doc("Bruno", "Alfa"));
  // The registry window is opened first because the choice must also update the label there.
  gestione();
  selezione();
  // Setting the active row emits "changed" just as a pick by the user does, which runs the whole
  // path from file to cache to label.
  gtk_combo_box_set_active(combo(), 1);
  pump();
  EXPECT_EQ(env->read("default.bin"), doc("Bruno", "Alfa"));
  EXPECT_EQ(Nome_start.value_or(""), "Bruno");
  EXPECT_EQ(Special_start.value_or(""), "Neurologia");
  EXPECT_EQ(predf(), "Bruno Alfa");
  EXPECT_TRUE(messages().empty());
}

// The prescription window, when open, shows the chosen doctor at once.
TEST_F(MediciTest, AChoiceFillsTheDoctorEntriesOfAnOpenPrescriptionWindow) {
  env->write("anagrafica.bin", doc("Anna", "Zeta") + doc("Bruno", "Alfa"));
  const std::pair<const char*, const char*> expected[] = {
      {"Entry_centro", "Centro Alfa"},  {"entry_Azienda_San", "ASP Alfa"},
      {"entry_Med_Pres", "Bruno Alfa"}, {"entry_tel", "091Alfa"},
      {"entry_mail", "Alfa@m.it"},      {"pp_nome", "Bruno"},
      {"pp_cognome", "Alfa"},           {"pp_tel", "091Alfa"},
      {"pp_mail", "Alfa@m.it"},         {"pp_specialista", "Neurologia"},
  };
  // A stand-in with the entries of the prescription window, found by name
  // as the program finds every widget.
  GtkWidget* win = gtk_window_new(GTK_WINDOW_TOPLEVEL);
  GtkWidget* box = gtk_box_new(GTK_ORIENTATION_VERTICAL, 0);
  gtk_container_add(GTK_CONTAINER(win), box);
  for (const auto& [name, text] : expected) {
    GtkWidget* entry = gtk_entry_new();
    gtk_container_add(GTK_CONTAINER(box), entry);
    // This is the lookup by name that W() relies on; the box keeps the entries alive, not this
    // association.
    g_object_set_data(G_OBJECT(win), name, entry);
  }
  Prescrizione = win;
  // The window pointer and the open flag are set together, before the choice, as they would be
  // with a real prescription window.
  PRESCRIZIONE_OPEN = 1;
  selezione();
  gtk_combo_box_set_active(combo(), 1);
  pump();
  for (const auto& [name, text] : expected)
    EXPECT_EQ(text_of(static_cast<GtkWidget*>(g_object_get_data(G_OBJECT(win), name))), text) << name;
  // Both are cleared before the window is destroyed, so that no later code finds a pointer to a
  // dead widget.
  Prescrizione = nullptr;
  PRESCRIZIONE_OPEN = 0;
  gtk_widget_destroy(win);
}

// The open list holds Bruno at 0 and Carla at 1. Inserting Anna, sorted first, makes the file
// Anna, Bruno, Carla, so index 1 now means Bruno. The choice must be dropped, the list refilled
// and nothing left active; index 2 then gives Carla.
TEST_F(MediciTest, AChoiceFromAnOldListWritesNothingAndRefillsIt) {
  env->write("anagrafica.bin", doc("Bruno", "Alfa") + doc("Carla", "Neri"));
  selezione();
  // A doctor inserted meanwhile moves every index.
  ASSERT_EQ(vdl::medico_inserisci(
                {"Anna", "Zeta", "Via", "Citta", "PA", "90100", "091", "ENP", "a@m.it", "Centro", "ASP", "Neuro"}),
            vdl::Esito::kFatto);
  gtk_combo_box_set_active(combo(), 1);  // "Carla Neri" in the old list
  pump();
  EXPECT_FALSE(env->exists("default.bin"));
  EXPECT_FALSE(Nome_start.has_value());
  EXPECT_EQ(messages(), std::vector<std::string>{"Archivio modificato: elenco aggiornato"});
  EXPECT_EQ(combo_items(), (std::vector<std::string>{"Anna Zeta", "Bruno Alfa", "Carla Neri"}));
  EXPECT_EQ(gtk_combo_box_get_active(combo()), -1);
  close_messages();
  gtk_combo_box_set_active(combo(), 2);
  pump();
  EXPECT_EQ(env->read("default.bin"), doc("Carla", "Neri"));
}

TEST_F(MediciTest, AChoiceThatCannotBeWrittenShowsTheMessageAndTheRealDefault) {
  env->write("anagrafica.bin", doc("Anna", "Zeta") + doc("Bruno", "Alfa"));
  env->write("default.bin", doc("Anna", "Zeta"));
  selezione();
  EXPECT_EQ(gtk_combo_box_get_active(combo()), 0);
  // The failure is armed after the window is open, so filling the list is not affected and the
  // first operation to fail belongs to the choice.
  vdl::io::io_fail_nth(1, 28 /* ENOSPC */, true);
  gtk_combo_box_set_active(combo(), 1);
  pump();
  // The pending events have run by now; the failure is lifted before the results are read back.
  vdl::io::io_reset();
  EXPECT_EQ(messages(), std::vector<std::string>{"Errore nell'apertura del file"});
  EXPECT_EQ(env->read("default.bin"), doc("Anna", "Zeta"));
  // The drop-down goes back from Bruno to Anna, so what it shows agrees with what is on disk.
  EXPECT_EQ(gtk_combo_box_get_active(combo()), 0);
  EXPECT_FALSE(Nome_start.has_value());
}

TEST_F(MediciTest, AnotherDropDownIsNotTakenForTheDoctorsOne) {
  env->write("anagrafica.bin", doc("Anna", "Zeta") + doc("Bruno", "Alfa"));
  selezione();
  GtkWidget* other = gtk_combo_box_text_new();
  // The widget belongs to no container, so its floating reference is taken over here and released
  // at the end of the test.
  g_object_ref_sink(other);
  gtk_combo_box_text_append_text(GTK_COMBO_BOX_TEXT(other), "Modello A");
  gtk_combo_box_text_append_text(GTK_COMBO_BOX_TEXT(other), "Modello B");
  // The same handler is connected to a foreign drop-down. Its row 1 would be Bruno in the doctors'
  // list, so acting on the index without checking the sender would write default.bin.
  g_signal_connect(other, "changed", G_CALLBACK(on_comboboxentry1_changed), nullptr);
  gtk_combo_box_set_active(GTK_COMBO_BOX(other), 1);
  EXPECT_FALSE(env->exists("default.bin"));
  EXPECT_FALSE(Nome_start.has_value());
  g_object_unref(other);
}

}  // namespace
