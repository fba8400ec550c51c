// The register browser: list, search, detail, deletions, second opening.
#include <gtest/gtest.h>
#include <gtk/gtk.h>

#include <string>
#include <vector>

#include "composer/prescription_state.h"
#include "register/register_window.h"
#include "register/registro_file.h"
#include "shell/deskbase.h"
#include "shell/openers.h"
#include "shell/support.h"
#include "shell/windows.h"
#include "support/ui_env.h"
#include "support/ui_lists.h"

using namespace vdl_test;

namespace {

// Pads t with NULs to the field width w: "2.00" becomes 4 characters and 56 NULs. t must not be
// longer than w, because the unsigned subtraction would wrap to a huge length.
std::string campo(const std::string& t, size_t w = 60) { return t + std::string(w - t.size(), '\0'); }

// A current record whose every field names its patient and field number
// ("P/3" for field 3), so that a filled entry tells where it came from.
std::string corrente(const std::string& paziente) {
  // Field 3 is 300 bytes wide and the other twelve 60, so a record has 12 × 60 + 300 = 1020 bytes.
  // The name is cut to 20 characters in the numbered fields, which keeps them short and still
  // tells "Mario Rossi Cod. 7 bis" (cut to "Mario Rossi Cod. 7 b") from the patient without "bis".
  std::string r = campo(paziente);
  for (int f = 1; f < 13; ++f) r += campo(paziente.substr(0, 20) + "/" + std::to_string(f), f == 3 ? 300 : 60);
  return r;
}

// The older layout: thirteen fields of 60 bytes, 780 in all. Here field 5 starts at byte 300; in
// the 1020-byte layout of corrente() it starts at 180 + 300 + 60 = 540.
std::string vecchio(const std::string& paziente) {
  return campo(paziente) + campo("ASP") + campo("Via") + campo("Bedrocan") + campo("2.00") +
         campo("Nessuno - Unita posologiche 30") + campo("Cartine") + campo("Nessuno") +
         campo("2 cartine 3 volte al giorno") + campo("orale") + campo("01/01/2020") + campo("Uno") +
         campo("01/01/2020");
}

// The order is that of the record's fields, so index i names the entry that shows field i.
// details() and the label check depend on it, and so does the comparison with fields_of().
const char* const kEntries[13] = {"entry_nome",
                                  "entry_asp",
                                  "entry_indi",
                                  "entry_tipo",
                                  "entry_quantita",
                                  "entry_eccipiente",
                                  "entry_forma_farm",
                                  "entry_method",
                                  "entry_somministra",
                                  "entry_via",
                                  "entry_dat_inizio",
                                  "entry_dat_fine",
                                  "entry_prima_prescrizione"};

class ArchivioTest : public UiTest {
 protected:
  // Calls the menu handler directly. The check is an EXPECT because a fatal gtest assertion can
  // stand only in a void function, so a caller that goes on with the window asserts it again.
  GtkWidget* apri() {
    on_archivio_prescrizioni1_activate(nullptr, nullptr);
    pump();
    EXPECT_NE(archivio, nullptr);
    return archivio;
  }
  GtkWidget* view() { return W(archivio, "treeview6"); }
  // Reads column 1 of whatever model the view holds at the moment, top to bottom, so a search
  // result is listed as shown. A view without a model gives an empty list, as does a model without
  // rows.
  std::vector<std::string> rows() {
    std::vector<std::string> out;
    GtkTreeModel* model = gtk_tree_view_get_model(GTK_TREE_VIEW(view()));
    GtkTreeIter it;
    for (bool ok = model && gtk_tree_model_get_iter_first(model, &it); ok; ok = gtk_tree_model_iter_next(model, &it)) {
      gchar* text = nullptr;
      gtk_tree_model_get(model, &it, 1, &text, -1);
      out.push_back(text ? text : "");
      g_free(text);
    }
    return out;
  }
  std::vector<std::string> details() {
    std::vector<std::string> out;
    for (const char* e : kEntries) out.push_back(text_of(W(archivio, e)));
    return out;
  }
  // row counts in the list as displayed, which after a search differs from the place in the file.
  // Setting the cursor also selects the row, and the pump lets the handlers fill the entries.
  void select(int row) {
    GtkTreePath* path = gtk_tree_path_new_from_indices(row, -1);
    gtk_tree_view_set_cursor(GTK_TREE_VIEW(view()), path, nullptr, FALSE);
    gtk_tree_path_free(path);
    pump();
  }
  void search(const char* query) {
    set_text(W(archivio, "ricerca_arc"), query);
    press_key(W(archivio, "ricerca_arc"), GDK_KEY_Return);
    pump();
  }
  // The texts of the message boxes shown, closing them.
  std::vector<std::string> messages() {
    // The qualified name is needed: inside the class, messages() alone would be this method and
    // call itself. The boxes are closed after reading, so the next call does not report them
    // again.
    std::vector<std::string> out = vdl_test::messages();
    close_messages();
    pump();
    return out;
  }
  // The thirteen texts of a record made by corrente().
  static std::vector<std::string> fields_of(const std::string& paziente) {
    // Must build the same texts as corrente(), the cut at 20 characters included.
    std::vector<std::string> out{paziente};
    for (int f = 1; f < 13; ++f) out.push_back(paziente.substr(0, 20) + "/" + std::to_string(f));
    return out;
  }
};

const std::string kAnna = "Anna Verdi Cod. 5", kMario = "Mario Rossi Cod. 7", kLuca = "Luca Neri Cod. 9";

TEST_F(ArchivioTest, WindowAndDialogLayout) {
  // This test needs one record, because with an empty register the two deletion buttons open no
  // dialog.
  env->write("registro.bin", corrente(kAnna));
  GtkWidget* win = apri();
  ASSERT_NE(win, nullptr);
  EXPECT_STREQ(gtk_window_get_title(GTK_WINDOW(win)), "Registro prescrizioni");
  gint w = 0, h = 0;
  gtk_window_get_default_size(GTK_WINDOW(win), &w, &h);
  EXPECT_EQ(w, 835);
  EXPECT_EQ(h, 633);
  // The content fits: the window keeps its size.
  gtk_window_get_size(GTK_WINDOW(win), &w, &h);
  EXPECT_EQ(w, 835);
  EXPECT_EQ(h, 633);
  EXPECT_EQ(gtk_entry_get_max_length(GTK_ENTRY(W(win, "ricerca_arc"))), 30);
  EXPECT_EQ(gtk_entry_get_max_length(GTK_ENTRY(W(win, "entry_nome"))), 80);
  EXPECT_EQ(gtk_entry_get_max_length(GTK_ENTRY(W(win, "entry_indi"))), 60);
  for (const char* e : kEntries) {
    // Three entries stay editable: the excipient, the route and the starting date of the therapy.
    // The other ten must be read-only.
    bool editable = std::string(e) == "entry_eccipiente" || std::string(e) == "entry_via" ||
                    std::string(e) == "entry_prima_prescrizione";
    EXPECT_EQ(gtk_editable_get_editable(GTK_EDITABLE(W(win, e))), editable) << e;
  }
  EXPECT_EQ(gtk_button_get_label(GTK_BUTTON(W(win, "elimina_arc"))), std::string("Elimina tutto"));
  const char* buttons[][2] = {{"uscita_arc", "Uscita"},
                              {"reload_arc", "Reload"},
                              {"cancella_arc", "Cancella"},
                              {"elimina_arc", "Elimina tutto"}};
  for (const auto& [name, label] : buttons)
    EXPECT_EQ(gtk_button_get_label(GTK_BUTTON(W(win, name))), std::string(label));
  EXPECT_STREQ(gtk_label_get_label(GTK_LABEL(W(win, "label_ricerca_arc"))), "<b>Ricerca</b>");
  EXPECT_TRUE(gtk_label_get_use_markup(GTK_LABEL(W(win, "label_ricerca_arc"))));
  const char* const labels[13] = {"Nome paziente",           "ASP Residenza",          "Indirizzo",
                                  "Tipo di cannabis",        "Totale prescritto",      "Eccipiente",
                                  "Forma Farmaceutica",      "Metodo di preparazione", "Posologia",
                                  "Via di somministrazione", "Data prescrizione",      "Durata P.T",
                                  "Data Inizio Terapia"};
  for (size_t i = 0; i < 13; ++i)
    EXPECT_STREQ(gtk_label_get_label(GTK_LABEL(W(win, ("label_" + std::string(kEntries[i])).c_str()))), labels[i])
        << kEntries[i];
  // Every picture is found (a missing file leaves the "broken image" icon).
  for (const char* picture :
       {"image_uscita_arc", "image_reload_arc", "image_cancella_arc", "image_elimina_arc", "image_logo_arc"})
    EXPECT_EQ(gtk_image_get_storage_type(GTK_IMAGE(W(win, picture))), GTK_IMAGE_PIXBUF) << picture;
  EXPECT_EQ(gtk_window_get_focus(GTK_WINDOW(win)), W(win, "ricerca_arc"));

  click(W(win, "cancella_arc"));
  pump();
  ASSERT_NE(elimina_reg, nullptr);
  EXPECT_STREQ(gtk_window_get_title(GTK_WINDOW(elimina_reg)), "Cancella un elemento");
  gtk_window_get_size(GTK_WINDOW(elimina_reg), &w, &h);
  EXPECT_EQ(w, 395);
  EXPECT_EQ(h, 105);
  EXPECT_FALSE(gtk_window_get_resizable(GTK_WINDOW(elimina_reg)));
  EXPECT_EQ(gtk_image_get_storage_type(GTK_IMAGE(W(elimina_reg, "image_elimina_reg"))), GTK_IMAGE_PIXBUF);
  EXPECT_STREQ(gtk_label_get_label(GTK_LABEL(W(elimina_reg, "label_elimina_reg"))),
               "<b>Vuoi eliminare l' elemento selezionato ?</b>");
  EXPECT_TRUE(gtk_window_get_modal(GTK_WINDOW(elimina_reg)));
  EXPECT_EQ(gtk_window_get_transient_for(GTK_WINDOW(elimina_reg)), GTK_WINDOW(win));
  click(W(win, "cancella_arc"));  // a second request shows the same dialog
  pump();
  EXPECT_EQ(windows_titled("Cancella un elemento").size(), 1u);
  click(W(elimina_reg, "annulla_elemento"));
  pump();
  EXPECT_EQ(elimina_reg, nullptr);

  click(W(win, "elimina_arc"));
  pump();
  ASSERT_NE(elimina_registro, nullptr);
  EXPECT_STREQ(gtk_label_get_label(GTK_LABEL(W(elimina_registro, "label_elimina_registro"))),
               "<b>Vuoi eliminare il contenuto di tutto il registro  ?</b>");
  EXPECT_EQ(gtk_window_get_transient_for(GTK_WINDOW(elimina_registro)), GTK_WINDOW(win));
  EXPECT_TRUE(gtk_window_get_modal(GTK_WINDOW(elimina_registro)));
  EXPECT_STREQ(gtk_window_get_title(GTK_WINDOW(elimina_registro)), "Cancella un elemento");
  gtk_window_get_size(GTK_WINDOW(elimina_registro), &w, &h);
  EXPECT_EQ(w, 395);
  EXPECT_EQ(h, 105);
  EXPECT_EQ(gtk_image_get_storage_type(GTK_IMAGE(W(elimina_registro, "image_elimina_registro"))), GTK_IMAGE_PIXBUF);
  // Closing the browser takes the dialog with it.
  click(W(win, "uscita_arc"));
  pump();
  EXPECT_EQ(archivio, nullptr);
  EXPECT_EQ(elimina_registro, nullptr);
  EXPECT_EQ(REGISTRO_OPEN, 0);
}

TEST_F(ArchivioTest, RowsInFileOrderAndARowShowsItsRecord) {
  // Not in the register's order: the list follows the file.
  env->write("registro.bin", corrente(kMario) + corrente(kAnna) + corrente(kLuca));
  ASSERT_NE(apri(), nullptr);
  EXPECT_EQ(rows(), (std::vector<std::string>{kMario, kAnna, kLuca}));
  // No row has been selected by the test yet: opening the browser already shows the record of the
  // first row.
  EXPECT_EQ(details(), fields_of(kMario));
  select(2);
  EXPECT_EQ(details(), fields_of(kLuca));
  EXPECT_EQ(std::string(FIND_PAZIENTE), kLuca);
  EXPECT_EQ(Registro_selezionato, 2);
}

TEST_F(ArchivioTest, BrowsingLeavesTheCompositionAlone) {
  env->write("registro.bin", corrente(kMario) + corrente(kAnna));
  // These values differ from the texts of the records (field 9 of Anna is "Anna Verdi Cod. 5/9"),
  // so a row selection that wrote into the composition would show in the checks below.
  ricetta.forma = "Cartine";
  ricetta.via = "orale";
  ricetta.posologia = "2";
  DATA_PRIMA_PRESCRIZIONE = "01/01/2026";
  ASSERT_NE(apri(), nullptr);
  select(1);
  EXPECT_EQ(ricetta.forma, std::optional<std::string>("Cartine"));
  EXPECT_EQ(ricetta.via, std::optional<std::string>("orale"));
  EXPECT_EQ(ricetta.posologia, std::optional<std::string>("2"));
  EXPECT_EQ(DATA_PRIMA_PRESCRIZIONE.str(), "01/01/2026");
}

TEST_F(ArchivioTest, SearchByCodeListsOnlyThatPatientAndShowsItsFirstEntry) {
  const std::string mario2 = "Mario Rossi Cod. 7 bis";
  env->write("registro.bin", corrente(kAnna) + corrente(kMario) + corrente(kLuca) + corrente(mario2));
  ASSERT_NE(apri(), nullptr);
  // The query is in lower case while the records say "Cod. 7", so case must not matter. It has to
  // be found inside the patient text, which makes records 1 and 3 of the file the result.
  search("cod. 7");
  EXPECT_EQ(rows(), (std::vector<std::string>{kMario, mario2}));
  EXPECT_EQ(details(), fields_of(kMario));
  // The selection is an index into the file, not into the result: row 0 of the result is record 1,
  // and row 1, selected next, is record 3.
  EXPECT_EQ(Registro_selezionato, 1);
  EXPECT_EQ(Ricerca_arc, 1);
  EXPECT_EQ(text_of(W(archivio, "ricerca_arc")), "");
  select(1);
  EXPECT_EQ(Registro_selezionato, 3);

  click(W(archivio, "reload_arc"));
  pump();
  EXPECT_EQ(rows().size(), 4u);
  // Ricerca_arc is 1 while a search result is listed and returns to 0 with the full list.
  EXPECT_EQ(Ricerca_arc, 0);
}

// The text the column `col` shows on row `row`.
std::string cella(GtkWidget* view, int col, int row) {
  GtkTreeView* tv = GTK_TREE_VIEW(view);
  GtkTreeModel* model = gtk_tree_view_get_model(tv);
  GtkTreeIter it;
  if (!gtk_tree_model_iter_nth_child(model, &it, nullptr, row)) return "?";
  GtkTreeViewColumn* c = gtk_tree_view_get_column(tv, col);
  gtk_tree_view_column_cell_set_cell_data(c, model, &it, FALSE, FALSE);
  GList* cells = gtk_cell_layout_get_cells(GTK_CELL_LAYOUT(c));
  gchar* text = nullptr;
  g_object_get(cells->data, "text", &text, nullptr);
  g_list_free(cells);
  std::string out = text ? text : "";
  g_free(text);
  return out;
}

TEST_F(ArchivioTest, TwoEntriesOfOnePatientShowTheirDateAndForm) {
  env->write("registro.bin", corrente(kMario) + corrente(kAnna) + corrente(kMario));
  ASSERT_NE(apri(), nullptr);
  GtkTreeView* tv = GTK_TREE_VIEW(view());
  ASSERT_EQ(gtk_tree_view_get_n_columns(tv), 4u);
  EXPECT_STREQ(gtk_tree_view_column_get_title(gtk_tree_view_get_column(tv, 2)), "Data");
  EXPECT_STREQ(gtk_tree_view_column_get_title(gtk_tree_view_get_column(tv, 3)), "Forma");
  const std::string mario = kMario.substr(0, 20);
  EXPECT_EQ(cella(view(), 2, 0), mario + "/10");
  EXPECT_EQ(cella(view(), 3, 0), mario + "/6");
  EXPECT_EQ(cella(view(), 3, 1), kAnna.substr(0, 20) + "/6");
  // A search result shows the date and form of the entries it lists.
  search("anna");
  EXPECT_EQ(rows(), std::vector<std::string>{kAnna});
  EXPECT_EQ(cella(view(), 2, 0), kAnna.substr(0, 20) + "/10");
}

TEST_F(ArchivioTest, SearchFoldsCaseAndAccentsBothWays) {
  const std::string nicolo = "NICOL\xC3\x92 BASSI Cod. 21", nicolo_piccolo = "Nicol\xC3\xB2 Bassi Cod. 22";
  env->write("registro.bin", corrente(kAnna) + corrente(nicolo) + corrente(kLuca) + corrente(nicolo_piccolo));
  ASSERT_NE(apri(), nullptr);
  for (const char* q : {"nicolo", "NICOL\xC3\x92", "nicol\xC3\xB2"}) {
    search(q);
    EXPECT_EQ(rows(), (std::vector<std::string>{nicolo, nicolo_piccolo})) << q;
    EXPECT_EQ(Registro_selezionato, 1) << q;
  }
}

TEST_F(ArchivioTest, SearchWithoutResultEmptiesEverythingAndCancellaDoesNothing) {
  env->write("registro.bin", corrente(kAnna) + corrente(kMario));
  ASSERT_NE(apri(), nullptr);
  // Selecting a row first gives the search something to clear, so the empty entries and the index
  // -1 must come from the search itself.
  select(1);
  search("Giovanni");
  EXPECT_TRUE(rows().empty());
  EXPECT_EQ(details(), std::vector<std::string>(13, ""));
  EXPECT_EQ(text_of(W(archivio, "ricerca_arc")), "");
  EXPECT_EQ(Registro_selezionato, -1);
  click(W(archivio, "cancella_arc"));
  pump();
  EXPECT_EQ(elimina_reg, nullptr);
  EXPECT_EQ(env->read("registro.bin"), corrente(kAnna) + corrente(kMario));
}

TEST_F(ArchivioTest, DeleteInASearchResultRemovesTheEntryShown) {
  env->write("registro.bin", corrente(kAnna) + corrente(kMario) + corrente(kLuca) + corrente(kMario + " bis"));
  ASSERT_NE(apri(), nullptr);
  search("cod. 7");
  // Row 1 of the result is record 3 of the file. Deleting by row number would remove record 1,
  // which is kMario itself, so the check of the file tells the two apart.
  select(1);
  click(W(archivio, "cancella_arc"));
  pump();
  ASSERT_NE(elimina_reg, nullptr);
  click(W(elimina_reg, "elimina_elemento"));
  pump();
  EXPECT_EQ(elimina_reg, nullptr);
  EXPECT_EQ(env->read("registro.bin"), corrente(kAnna) + corrente(kMario) + corrente(kLuca));
  EXPECT_EQ(rows(), (std::vector<std::string>{kAnna, kMario, kLuca}));
  EXPECT_EQ(Ricerca_arc, 0);
  EXPECT_TRUE(messages().empty());
}

TEST_F(ArchivioTest, DeleteOfAnEntryNoLongerAtItsPlaceDeletesNothing) {
  env->write("registro.bin", corrente(kAnna) + corrente(kMario));
  ASSERT_NE(apri(), nullptr);
  select(1);
  click(W(archivio, "cancella_arc"));
  pump();
  ASSERT_NE(elimina_reg, nullptr);
  // Meanwhile an entry sorting first was saved: index 1 now holds Anna.
  const std::string now = corrente("Aldo Bassi Cod. 1") + corrente(kAnna) + corrente(kMario);
  // The dialog was opened for Mario at index 1 of a two-record file. Deleting index 1 of the new
  // file would remove Anna, so the request must be dropped: the bytes stay as they are and the
  // dialog stays open.
  env->write("registro.bin", now);
  click(W(elimina_reg, "elimina_elemento"));
  pump();
  EXPECT_EQ(env->read("registro.bin"), now);
  EXPECT_NE(elimina_reg, nullptr);
}

TEST_F(ArchivioTest, DeletingTheOnlyEntryAndAnOldFormEntry) {
  env->write("registro.bin", corrente(kAnna));
  ASSERT_NE(apri(), nullptr);
  click(W(archivio, "cancella_arc"));
  pump();
  ASSERT_NE(elimina_reg, nullptr);
  click(W(elimina_reg, "elimina_elemento"));
  pump();
  // The register is emptied, not removed: the file must still exist with length 0.
  EXPECT_TRUE(env->exists("registro.bin"));
  EXPECT_EQ(env->read("registro.bin"), "");
  EXPECT_TRUE(rows().empty());
  click(W(archivio, "uscita_arc"));
  pump();

  const std::string old = vecchio(kAnna) + vecchio(kMario) + vecchio(kLuca);
  env->write("registro.bin", old);
  ASSERT_NE(apri(), nullptr);
  EXPECT_EQ(rows(), (std::vector<std::string>{kAnna, kMario, kLuca}));
  select(1);
  // An old record has to be read by its own offsets. The excipient sits at byte 300 there; byte
  // 540, its place in the current layout, holds "orale" in an old record.
  EXPECT_EQ(text_of(W(archivio, "entry_eccipiente")), "Nessuno - Unita posologiche 30");
  click(W(archivio, "cancella_arc"));
  pump();
  click(W(elimina_reg, "elimina_elemento"));
  pump();
  const std::string now = env->read("registro.bin");
  // Deleting from an old register rewrites what is left in the current layout: 3 records of 780
  // bytes become 2 of 1020, which makes 2040. The former file is kept whole in registro.bak.
  ASSERT_EQ(now.size(), 2040u);
  EXPECT_EQ(now.substr(0, 1020), vdl::registro_allarga(vecchio(kAnna)));
  EXPECT_EQ(now.substr(1020), vdl::registro_allarga(vecchio(kLuca)));
  EXPECT_EQ(env->read("registro.bak"), old);
  EXPECT_EQ(rows(), (std::vector<std::string>{kAnna, kLuca}));
}

TEST_F(ArchivioTest, EliminaTuttoEmptiesTheRegister) {
  env->write("registro.bin", corrente(kAnna) + corrente(kMario));
  ASSERT_NE(apri(), nullptr);
  click(W(archivio, "elimina_arc"));
  pump();
  ASSERT_NE(elimina_registro, nullptr);
  click(W(elimina_registro, "elimina_conferma"));
  pump();
  EXPECT_EQ(elimina_registro, nullptr);
  EXPECT_TRUE(env->exists("registro.bin"));
  EXPECT_EQ(env->read("registro.bin"), "");
  EXPECT_TRUE(rows().empty());
  EXPECT_EQ(details(), std::vector<std::string>(13, ""));
  // An empty register offers neither dialog.
  click(W(archivio, "elimina_arc"));
  click(W(archivio, "cancella_arc"));
  pump();
  EXPECT_EQ(elimina_registro, nullptr);
  EXPECT_EQ(elimina_reg, nullptr);
}

TEST_F(ArchivioTest, SecondOpeningFromMenuAndIconIsRefused) {
  env->write("registro.bin", corrente(kAnna));
  GtkWidget* win = apri();
  ASSERT_NE(win, nullptr);
  on_archivio_prescrizioni1_activate(nullptr, nullptr);
  pump();
  // messages() closes the box it reports, so finding the same single text after the icon shows a
  // new refusal and not the old box.
  EXPECT_EQ(messages(), std::vector<std::string>{"Registro prescrizioni è già aperto"});
  GtkTreePath* icon = gtk_tree_path_new_from_indices(1, -1);
  on_iconview1_item_activated(nullptr, icon, nullptr);
  gtk_tree_path_free(icon);
  pump();
  EXPECT_EQ(messages(), std::vector<std::string>{"Registro prescrizioni è già aperto"});
  EXPECT_EQ(windows_titled("Registro prescrizioni").size(), 1u);
  EXPECT_EQ(archivio, win);
  // Closed by the window manager: it opens again.
  gtk_widget_destroy(win);
  pump();
  // Destroying the window without the Uscita button must also clear the flag; if it stayed set,
  // the next opening would be refused.
  EXPECT_EQ(REGISTRO_OPEN, 0);
  EXPECT_NE(apri(), nullptr);
}

// The rows go with the browser; opened again it lists the register as it
// is then.
TEST_F(ArchivioTest, ClosingLetsTheRowsGoAndTheNextOpeningReadsTheFileAgain) {
  env->write("registro.bin", corrente(kMario) + corrente(kAnna));
  ASSERT_NE(apri(), nullptr);
  EXPECT_EQ(rows(), (std::vector<std::string>{kMario, kAnna}));
  on_uscita_arc_clicked(nullptr, nullptr);
  pump();
  EXPECT_EQ(archivio, nullptr);
  // arc_list goes back to null with the window, so it does not keep pointing to rows that were
  // released.
  EXPECT_EQ(arc_list, nullptr);
  // The file changes while the browser is closed, so a list kept from the first opening would lack
  // Luca.
  env->write("registro.bin", corrente(kMario) + corrente(kAnna) + corrente(kLuca));
  ASSERT_NE(apri(), nullptr);
  ASSERT_NE(arc_list, nullptr);
  EXPECT_EQ(gtk_tree_view_get_model(GTK_TREE_VIEW(view())), GTK_TREE_MODEL(arc_list));
  EXPECT_EQ(rows(), (std::vector<std::string>{kMario, kAnna, kLuca}));
  select(2);
  EXPECT_EQ(details(), fields_of(kLuca));
}

// With the main window shown, the next browser is built while the program
// waits; it lists the register as it is when opened.
TEST_F(ArchivioTest, ABrowserBuiltAheadListsTheRegisterOfItsOpening) {
  env->write("registro.bin", corrente(kMario));
  apri_deskbase_principale();
  // Built once the main window has been drawn.
  for (int i = 0; i < 2000 && hidden_windows_titled("Registro prescrizioni").empty(); ++i) {
    // Each turn sleeps 1 ms, so the loop gives up after about two seconds of sleep and the ASSERT
    // on the count reports the missing window.
    pump();
    g_usleep(1000);
  }
  std::vector<GtkWidget*> ahead = hidden_windows_titled("Registro prescrizioni");
  ASSERT_EQ(ahead.size(), 1u);
  EXPECT_EQ(archivio, nullptr);
  env->write("registro.bin", corrente(kMario) + corrente(kAnna));
  // The same pointer means that the opening took the prepared window. Its rows must include Anna,
  // who was saved after it was built.
  ASSERT_EQ(apri(), ahead[0]);
  EXPECT_TRUE(gtk_widget_get_visible(archivio));
  EXPECT_TRUE(hidden_windows_titled("Registro prescrizioni").empty());
  EXPECT_EQ(rows(), (std::vector<std::string>{kMario, kAnna}));
  EXPECT_EQ(details(), fields_of(kMario));
  EXPECT_EQ(gtk_window_get_focus(GTK_WINDOW(archivio)), W(archivio, "ricerca_arc"));
  // Closed, the next one is built ahead; one destroyed unused is not taken.
  on_uscita_arc_clicked(nullptr, nullptr);
  pump();
  ahead = hidden_windows_titled("Registro prescrizioni");
  ASSERT_EQ(ahead.size(), 1u);
  // The next apri() must notice that the prepared window is gone and show another; using the old
  // pointer would touch a destroyed widget.
  gtk_widget_destroy(ahead[0]);
  pump();
  GtkWidget* win = apri();
  ASSERT_NE(win, nullptr);
  EXPECT_TRUE(gtk_widget_get_visible(win));
  EXPECT_EQ(rows(), (std::vector<std::string>{kMario, kAnna}));
}

TEST_F(ArchivioTest, FieldThatIsNotUtf8ShowsWithoutACritical) {
  // The byte 0xE9 followed by a space is not valid UTF-8. corrente() repeats the name in its other
  // fields, so all thirteen carry the byte.
  std::string r = corrente("Ren\xe9 Dupont Cod. 3");
  env->write("registro.bin", r);
  // The catcher must exist before the window is opened, because the texts are put into the widgets
  // during the opening.
  LogCatcher log;
  ASSERT_NE(apri(), nullptr);
  EXPECT_FALSE(log.contains("UTF-8"));
  EXPECT_FALSE(log.contains("assertion"));
  const std::string shown = text_of(W(archivio, "entry_nome"));
  EXPECT_TRUE(g_utf8_validate(shown.c_str(), -1, nullptr));
  EXPECT_EQ(shown.substr(0, 3), "Ren");
  EXPECT_EQ(rows().size(), 1u);
  EXPECT_EQ(env->read("registro.bin"), r);
}

}  // namespace
