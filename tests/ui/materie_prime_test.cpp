#include <glib/gstdio.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "registries/materie_prime.h"
#include "registries/materie_prime_window.h"
#include "registries/sostanze_file.h"
#include "registries/titoli_file.h"
#include "shell/deskbase.h"
#include "shell/openers.h"
#include "shell/support.h"
#include "shell/windows.h"
#include "storage/crypto_file.h"
#include "support/ui_env.h"
#include "support/ui_lists.h"

using namespace vdl_test;

namespace {

std::string raw(const std::string& name, const std::string& flag) {
  std::string r(120, '\0');
  r.replace(0, name.size(), name);
  r.replace(60, flag.size(), flag);
  return r;
}

class MateriePrimeTest : public UiTest {
 protected:
  void SetUp() override {
    UiTest::SetUp();
    vdl::materie_prime_reset_state();
  }

  GtkWidget* open(bool from_icon = true) {
    apri_materie_prime(from_icon);
    pump();
    EXPECT_NE(MateriePrime, nullptr);
    return MateriePrime;
  }

  static bool sensitive(GtkWidget* w) { return gtk_widget_get_sensitive(w); }
  static bool active(GtkWidget* w) { return gtk_toggle_button_get_active(GTK_TOGGLE_BUTTON(w)); }
  static bool editable(GtkWidget* w) { return gtk_editable_get_editable(GTK_EDITABLE(w)); }

  static void close_box(GtkWidget* win) {
    GdkEvent* ev = gdk_event_new(GDK_DELETE);
    ev->any.window = GDK_WINDOW(g_object_ref(gtk_widget_get_window(win)));
    ev->any.send_event = TRUE;
    gtk_main_do_event(ev);
    gdk_event_free(ev);
    pump();
  }
};

TEST_F(MateriePrimeTest, OpensWithItsWidgetsCaptionsAndTheListLaidOut) {
  env->write("sostanze.bin", raw("Olio", "0") + raw("Cera", "1"));
  GtkWidget* win = open();
  EXPECT_STREQ(gtk_window_get_title(GTK_WINDOW(win)), "Archivio sostanze");
  gint w = 0, h = 0;
  gtk_window_get_default_size(GTK_WINDOW(win), &w, &h);
  EXPECT_EQ(w, 952);
  EXPECT_EQ(h, 700);
  GtkWindowPosition pos;
  g_object_get(win, "window-position", &pos, nullptr);
  EXPECT_EQ(pos, GTK_WIN_POS_CENTER);
  // The content fits: the window keeps its size.
  gtk_window_get_size(GTK_WINDOW(win), &w, &h);
  EXPECT_EQ(w, 952);
  EXPECT_EQ(h, 700);
  for (const char* picture : {"image_mol", "image_materie_prime", "image_logo_sostanze"})
    EXPECT_EQ(gtk_image_get_storage_type(GTK_IMAGE(W(win, picture))), GTK_IMAGE_PIXBUF) << picture;
  EXPECT_EQ(SOSTANZE_OPEN, 1);
  EXPECT_EQ(text_of(W(win, "label_materie_prime")), "Materie Prime");
  EXPECT_EQ(gtk_label_get_label(GTK_LABEL(W(win, "label_materie_prime"))), std::string("<b>Materie Prime</b>"));
  EXPECT_EQ(gtk_button_get_label(GTK_BUTTON(W(win, "tipo_eccipiente"))), std::string("Tipo eccipiente  "));
  EXPECT_EQ(gtk_button_get_label(GTK_BUTTON(W(win, "var_tipo_eccipiente"))), std::string("Eccipiente"));
  EXPECT_EQ(gtk_entry_get_max_length(GTK_ENTRY(W(win, "Entry_sostanze"))), 60);
  EXPECT_FALSE(editable(W(win, "entry_modifica_sostanze")));

  // The toolbar, left to right, with captions, tooltips and pictures.
  const char* expected[][2] = {{"uscita_sostanze", "Uscita"},
                               {"ricarica_sostanze", "Reload"},
                               {"Elimina_sostanze", "Elimina"},
                               {"modifica_sostanze", "Modifica"},
                               {"Salva_sostanze", "Salva"}};
  GtkToolbar* bar = GTK_TOOLBAR(W(win, "toolbar22"));
  ASSERT_EQ(gtk_toolbar_get_n_items(bar), 5);
  for (int i = 0; i < 5; ++i) {
    GtkToolItem* item = gtk_toolbar_get_nth_item(bar, i);
    EXPECT_EQ(GTK_WIDGET(item), W(win, expected[i][0]));
    EXPECT_STREQ(gtk_tool_button_get_label(GTK_TOOL_BUTTON(item)), expected[i][1]);
    gchar* tip = gtk_widget_get_tooltip_text(GTK_WIDGET(item));
    EXPECT_STREQ(tip, expected[i][1]);
    g_free(tip);
    EXPECT_TRUE(GTK_IS_IMAGE(gtk_tool_button_get_icon_widget(GTK_TOOL_BUTTON(item))));
  }

  // Sorted on opening; icon and "Sostanze" columns; the first row selected.
  EXPECT_EQ(env->read("sostanze.bin"), raw("Cera", "1") + raw("Olio", "0"));
  GtkTreeView* view = GTK_TREE_VIEW(W(win, "treeview5"));
  EXPECT_EQ(gtk_tree_view_get_model(view), GTK_TREE_MODEL(lista_sostanze));
  ASSERT_EQ(gtk_tree_view_get_n_columns(view), 2u);
  EXPECT_STREQ(gtk_tree_view_column_get_title(gtk_tree_view_get_column(view, 1)), "Sostanze");
  EXPECT_EQ(rows_of(lista_sostanze), (std::vector<std::string>{"Cera", "Olio"}));
  EXPECT_EQ(text_of(W(win, "entry_modifica_sostanze")), "Cera");
  EXPECT_EQ(Item_lista, 0);
  // The first raw material is an excipient: showing it turned the
  // "Eccipiente" box on, which puts the window in change mode.
  EXPECT_TRUE(active(W(win, "var_tipo_eccipiente")));
  EXPECT_EQ(Var_Eccipiente, 1);
  EXPECT_EQ(Modifica_Sostanze, 1);
  EXPECT_TRUE(sensitive(W(win, "Salva_sostanze")));
}

TEST_F(MateriePrimeTest, AddingThroughTheEntryStoresSortsAndListsIt) {
  GtkWidget* win = open();
  GtkWidget* entry = W(win, "Entry_sostanze");
  GtkWidget* salva = W(win, "Salva_sostanze");
  set_text(entry, "Olio di oliva");
  EXPECT_EQ(Nome_Sostanza, "Olio di oliva");
  EXPECT_TRUE(sensitive(salva));
  // No box toggled yet: stored as "0".
  click(salva);
  EXPECT_EQ(env->read("sostanze.bin"), raw("Olio di oliva", "0"));
  EXPECT_EQ(text_of(entry), "");
  EXPECT_FALSE(sensitive(salva));
  EXPECT_EQ(Modifica_Sostanze, 0);

  gtk_toggle_button_set_active(GTK_TOGGLE_BUTTON(W(win, "tipo_eccipiente")), TRUE);
  EXPECT_EQ(Eccipiente, 1);
  ASSERT_TRUE(Val_Eccipiente.has_value());
  EXPECT_EQ(*Val_Eccipiente, "1");
  set_text(entry, "Burro di cacao");
  click(salva);
  set_text(entry, "Zinco");
  click(salva);
  set_text(entry, "acqua");
  click(salva);
  EXPECT_EQ(env->read("sostanze.bin"),
            raw("Burro di cacao", "1") + raw("Olio di oliva", "0") + raw("Zinco", "1") + raw("acqua", "1"));
  EXPECT_EQ(rows_of(lista_sostanze), (std::vector<std::string>{"Burro di cacao", "Olio di oliva", "Zinco", "acqua"}));
  EXPECT_TRUE(gtk_widget_has_focus(entry) || !gtk_window_is_active(GTK_WINDOW(win)));
  set_text(entry, "");
  EXPECT_FALSE(sensitive(salva));
}

TEST_F(MateriePrimeTest, ANameTheSortWouldDropIsRefusedWithAMessageInBothModes) {
  const std::string before = raw("Cera", "0") + raw("Olio", "1");
  env->write("sostanze.bin", before);
  GtkWidget* win = open();
  GtkWidget* salva = W(win, "Salva_sostanze");
  set_text(W(win, "Entry_sostanze"), "Caff\xC3\xA8");
  click(salva);
  EXPECT_EQ(messages(), std::vector<std::string>{vdl::kMessaggioNomeNonValido});
  EXPECT_EQ(env->read("sostanze.bin"), before);
  // The typed text stays to be corrected.
  EXPECT_EQ(text_of(W(win, "Entry_sostanze")), "Caff\xC3\xA8");
  EXPECT_EQ(rows_of(lista_sostanze), (std::vector<std::string>{"Cera", "Olio"}));
  for (GtkWidget* box : windows_titled("Messaggio")) click(W(box, "chiudi_mex"));

  // Change mode (the refused new name cleared first, or "Salva" would have
  // two things to store): an accented name, then an emptied name.
  set_text(W(win, "Entry_sostanze"), "");
  click(W(win, "modifica_sostanze"));
  set_text(W(win, "entry_modifica_sostanze"), "\xC3\x80mido");
  click(salva);
  EXPECT_EQ(messages(), std::vector<std::string>{vdl::kMessaggioNomeNonValido});
  for (GtkWidget* box : windows_titled("Messaggio")) click(W(box, "chiudi_mex"));
  set_text(W(win, "entry_modifica_sostanze"), "");
  click(salva);
  EXPECT_EQ(messages(), std::vector<std::string>{vdl::kMessaggioNomeVuoto});
  EXPECT_EQ(env->read("sostanze.bin"), before);
  EXPECT_EQ(rows_of(lista_sostanze), (std::vector<std::string>{"Cera", "Olio"}));
  // Still in change mode: a valid name now goes through.
  set_text(W(win, "entry_modifica_sostanze"), "Amido");
  click(salva);
  EXPECT_EQ(env->read("sostanze.bin"), raw("Amido", "0") + raw("Olio", "1"));
}

// Back in add mode with no new name typed, "Salva" stores nothing and says
// nothing: it only goes insensitive, and the focus goes to the name entry.
TEST_F(MateriePrimeTest, SalvaInAddModeWithNoNameOnlyGoesInsensitive) {
  const std::string before = raw("Alfa", "0") + raw("Beta", "1");
  env->write("sostanze.bin", before);
  GtkWidget* win = open();
  GtkWidget* salva = W(win, "Salva_sostanze");
  select_row(W(win, "treeview5"), 1);
  ASSERT_EQ(Modifica_Sostanze, 1);
  ASSERT_TRUE(sensitive(salva));
  gtk_toggle_button_set_active(GTK_TOGGLE_BUTTON(W(win, "tipo_eccipiente")), TRUE);
  ASSERT_EQ(Modifica_Sostanze, 0);
  ASSERT_TRUE(sensitive(salva));
  ASSERT_EQ(text_of(W(win, "Entry_sostanze")), "");
  click(salva);
  EXPECT_TRUE(messages().empty());
  EXPECT_EQ(env->read("sostanze.bin"), before);
  EXPECT_FALSE(sensitive(salva));
  EXPECT_EQ(Modifica_Sostanze, 0);
  EXPECT_EQ(gtk_window_get_focus(GTK_WINDOW(win)), W(win, "Entry_sostanze"));
}

// After every "Salva" that stores, the window is back in add mode with
// "Salva" insensitive and the focus in the name entry.
TEST_F(MateriePrimeTest, EverySalvaEndsInAddModeWithTheFocusOnTheNameEntry) {
  env->write("sostanze.bin", raw("Alfa", "1") + raw("Beta", "0"));
  GtkWidget* win = open();
  GtkWidget* salva = W(win, "Salva_sostanze");
  GtkWidget* nome = W(win, "Entry_sostanze");
  // Change mode: the first row (an excipient) turned the box on.
  ASSERT_EQ(Modifica_Sostanze, 1);
  click(W(win, "modifica_sostanze"));
  EXPECT_EQ(gtk_window_get_focus(GTK_WINDOW(win)), W(win, "entry_modifica_sostanze"));
  set_text(W(win, "entry_modifica_sostanze"), "Amido");
  click(salva);
  EXPECT_EQ(env->read("sostanze.bin"), raw("Amido", "1") + raw("Beta", "0"));
  EXPECT_EQ(Modifica_Sostanze, 0);
  EXPECT_FALSE(sensitive(salva));
  EXPECT_FALSE(editable(W(win, "entry_modifica_sostanze")));
  EXPECT_EQ(gtk_window_get_focus(GTK_WINDOW(win)), nome);
  // Add mode.
  set_text(nome, "Cera");
  click(salva);
  EXPECT_EQ(env->read("sostanze.bin"), raw("Amido", "1") + raw("Beta", "0") + raw("Cera", "0"));
  EXPECT_EQ(Modifica_Sostanze, 0);
  EXPECT_FALSE(sensitive(salva));
  EXPECT_EQ(text_of(nome), "");
  EXPECT_EQ(gtk_window_get_focus(GTK_WINDOW(win)), nome);
}

TEST_F(MateriePrimeTest, ModificaChangesTheSelectedRawMaterial) {
  env->write("sostanze.bin", raw("Alfa", "0") + raw("Beta", "0") + raw("Gamma", "0"));
  GtkWidget* win = open();
  GtkWidget* modifica = W(win, "entry_modifica_sostanze");
  GtkWidget* salva = W(win, "Salva_sostanze");
  select_row(W(win, "treeview5"), 1);
  EXPECT_EQ(text_of(modifica), "Beta");
  EXPECT_EQ(Item_lista, 1);
  EXPECT_EQ(Item_Sostanza_Da_Cancellare, 1);
  EXPECT_EQ(Modifica_Sostanze, 0);
  click(W(win, "modifica_sostanze"));
  EXPECT_EQ(Modifica_Sostanze, 1);
  EXPECT_TRUE(sensitive(salva));
  EXPECT_TRUE(editable(modifica));
  set_text(modifica, "Zeta");
  gtk_toggle_button_set_active(GTK_TOGGLE_BUTTON(W(win, "var_tipo_eccipiente")), TRUE);
  click(salva);
  EXPECT_EQ(env->read("sostanze.bin"), raw("Alfa", "0") + raw("Gamma", "0") + raw("Zeta", "1"));
  EXPECT_EQ(rows_of(lista_sostanze), (std::vector<std::string>{"Alfa", "Gamma", "Zeta"}));
  EXPECT_EQ(Modifica_Sostanze, 0);
  EXPECT_FALSE(sensitive(salva));
  EXPECT_FALSE(editable(modifica));
}

TEST_F(MateriePrimeTest, SelectingARowWithAnotherExcipientFlagEntersChangeMode) {
  env->write("sostanze.bin", raw("Alfa", "0") + raw("Beta", "1") + raw("Gamma", "\xC3\xA8"));
  GtkWidget* win = open();
  GtkWidget* salva = W(win, "Salva_sostanze");
  GtkWidget* box = W(win, "var_tipo_eccipiente");
  GtkWidget* view = W(win, "treeview5");
  EXPECT_FALSE(active(box));
  EXPECT_EQ(Modifica_Sostanze, 0);
  EXPECT_FALSE(sensitive(salva));
  select_row(view, 1);
  EXPECT_TRUE(active(box));
  EXPECT_EQ(Var_Eccipiente, 1);
  EXPECT_EQ(Modifica_Sostanze, 1);
  EXPECT_TRUE(sensitive(salva));
  // Saving in that mode writes the box's state into the selected record.
  gtk_toggle_button_set_active(GTK_TOGGLE_BUTTON(box), FALSE);
  click(salva);
  EXPECT_EQ(env->read("sostanze.bin"), raw("Alfa", "0") + raw("Beta", "0") + raw("Gamma", ""));
  EXPECT_FALSE(sensitive(salva));
  // The invalid flag reads as "0": the box goes off.
  select_row(view, 1);
  gtk_toggle_button_set_active(GTK_TOGGLE_BUTTON(box), TRUE);
  select_row(view, 2);
  EXPECT_EQ(text_of(W(win, "entry_modifica_sostanze")), "Gamma");
  EXPECT_FALSE(active(box));
  EXPECT_EQ(Var_Eccipiente, 0);
  // "Tipo eccipiente" goes back to add mode.
  gtk_toggle_button_set_active(GTK_TOGGLE_BUTTON(W(win, "tipo_eccipiente")), TRUE);
  EXPECT_EQ(Modifica_Sostanze, 0);
}

TEST_F(MateriePrimeTest, EliminaDeletesTheSelectedRowAfterConfirmation) {
  env->write("sostanze.bin", raw("Alfa", "0") + raw("Beta", "1") + raw("Gamma", "0"));
  GtkWidget* win = open();
  select_row(W(win, "treeview5"), 1);
  click(W(win, "Elimina_sostanze"));
  auto dialogs = windows_titled("Cancella un elemento");
  ASSERT_EQ(dialogs.size(), 1u);
  GtkWidget* dialog = dialogs[0];
  EXPECT_EQ(dialog, cancella_sostanze);
  EXPECT_FALSE(gtk_window_get_resizable(GTK_WINDOW(dialog)));
  gint w = 0, h = 0;
  gtk_window_get_size(GTK_WINDOW(dialog), &w, &h);
  EXPECT_EQ(w, 366);
  EXPECT_EQ(h, 105);
  EXPECT_EQ(gtk_image_get_storage_type(GTK_IMAGE(W(dialog, "image_cancella_sostanze"))), GTK_IMAGE_PIXBUF);
  EXPECT_EQ(gtk_label_get_label(GTK_LABEL(W(dialog, "label_cancella_sostanze"))),
            std::string("<b>Vuoi eliminare l' elemento selezionato ?</b>"));
  EXPECT_EQ(gtk_button_get_label(GTK_BUTTON(W(dialog, "btt_annulla_sostanze"))), std::string("Annulla"));

  // "Annulla" closes it and changes nothing.
  click(W(dialog, "btt_annulla_sostanze"));
  EXPECT_TRUE(windows_titled("Cancella un elemento").empty());
  EXPECT_EQ(cancella_sostanze, nullptr);
  EXPECT_EQ(env->read("sostanze.bin"), raw("Alfa", "0") + raw("Beta", "1") + raw("Gamma", "0"));

  click(W(win, "Elimina_sostanze"));
  dialog = windows_titled("Cancella un elemento").at(0);
  EXPECT_EQ(gtk_button_get_label(GTK_BUTTON(W(dialog, "btt_del_sostanze"))), std::string("Conferma"));
  click(W(dialog, "btt_del_sostanze"));
  EXPECT_EQ(env->read("sostanze.bin"), raw("Alfa", "0") + raw("Gamma", "0"));
  EXPECT_FALSE(env->exists("sostanze.tmp"));
  EXPECT_TRUE(windows_titled("Cancella un elemento").empty());
  EXPECT_EQ(rows_of(lista_sostanze), (std::vector<std::string>{"Alfa", "Gamma"}));
  EXPECT_EQ(text_of(W(win, "entry_modifica_sostanze")), "");
  EXPECT_EQ(Var_Eccipiente, 0);

  // With an empty file "Conferma" does nothing and the window stays.
  env->write("sostanze.bin", "");
  click(W(win, "Elimina_sostanze"));
  dialog = windows_titled("Cancella un elemento").at(0);
  click(W(dialog, "btt_del_sostanze"));
  EXPECT_EQ(windows_titled("Cancella un elemento").size(), 1u);
  EXPECT_EQ(env->read("sostanze.bin"), "");
}

TEST_F(MateriePrimeTest, WithProtectionOnTheFileStaysPlain) {
  vdl_crypto_set_password("segreta123");
  vdl_crypto_set_enabled(1);
  GtkWidget* win = open();
  set_text(W(win, "Entry_sostanze"), "Olio di canapa");
  click(W(win, "Salva_sostanze"));
  set_text(W(win, "Entry_sostanze"), "Amido");
  click(W(win, "Salva_sostanze"));
  EXPECT_EQ(env->read("sostanze.bin"), raw("Amido", "0") + raw("Olio di canapa", "0"));
  select_row(W(win, "treeview5"), 1);
  click(W(win, "Elimina_sostanze"));
  click(W(cancella_sostanze, "btt_del_sostanze"));
  EXPECT_EQ(env->read("sostanze.bin"), raw("Amido", "0"));
}

TEST_F(MateriePrimeTest, ReloadListsTheFileAsItIsAndRowsKeepTheirRecords) {
  GtkWidget* win = open();
  EXPECT_TRUE(rows_of(lista_sostanze).empty());
  // Written behind the window's back: unsorted, with an invalid name first.
  const std::string bytes = raw("N\xC3\xB2", "1") + raw("Zeta", "0") + raw("Alfa", "1");
  env->write("sostanze.bin", bytes);
  click(W(win, "ricarica_sostanze"));
  EXPECT_EQ(env->read("sostanze.bin"), bytes);
  EXPECT_EQ(rows_of(lista_sostanze), (std::vector<std::string>{"Zeta", "Alfa"}));
  EXPECT_EQ(text_of(W(win, "entry_modifica_sostanze")), "Zeta");
  EXPECT_EQ(Item_Sostanza_Da_Cancellare, 1);
  select_row(W(win, "treeview5"), 1);
  EXPECT_EQ(text_of(W(win, "entry_modifica_sostanze")), "Alfa");
  EXPECT_EQ(Item_Sostanza_Da_Cancellare, 2);
  // Deleting that row deletes that record.
  click(W(win, "Elimina_sostanze"));
  click(W(cancella_sostanze, "btt_del_sostanze"));
  EXPECT_EQ(env->read("sostanze.bin"), raw("Zeta", "0"));
}

// Many adds, changes and deletions in a row: after each one the list and the
// file hold what a plain model of the registry says (records in byte order
// of the name, equal names in the order they came).
TEST_F(MateriePrimeTest, TheListFollowsTheFileThroughManyChanges) {
  std::vector<std::string> model;  // names, as the file should hold them
  std::string bytes;
  for (int i = 0; i < 150; ++i) {
    std::string name = "Sostanza " + std::to_string(1000 + i * 7 % 150);
    bytes += raw(name, "0");
    model.push_back(name);
  }
  env->write("sostanze.bin", bytes);
  auto sort_model = [&model] { std::stable_sort(model.begin(), model.end()); };
  sort_model();  // the window sorts the file when it opens
  GtkWidget* win = open();
  GtkWidget* view = W(win, "treeview5");
  GtkWidget* salva = W(win, "Salva_sostanze");
  unsigned seed = 42;
  auto next = [&seed](unsigned n) {
    seed = seed * 1103515245u + 12345u;
    return (seed >> 16) % n;
  };
  for (int step = 0; step < 40; ++step) {
    int rows = static_cast<int>(model.size());
    switch (next(3)) {
      case 0: {
        std::string name = "Nuova " + std::to_string(next(1000));
        set_text(W(win, "Entry_sostanze"), name.c_str());
        click(salva);
        model.push_back(name);
        sort_model();
        break;
      }
      case 1: {
        if (rows == 0) break;
        int row = static_cast<int>(next(static_cast<unsigned>(rows)));
        std::string name = std::string(next(2) ? "Alfa " : "zeta ") + std::to_string(step);
        select_row(view, row);
        click(W(win, "modifica_sostanze"));
        set_text(W(win, "entry_modifica_sostanze"), name.c_str());
        click(salva);
        model[static_cast<size_t>(row)] = name;
        sort_model();
        break;
      }
      default: {
        if (rows == 0) break;
        int row = static_cast<int>(next(static_cast<unsigned>(rows)));
        select_row(view, row);
        click(W(win, "Elimina_sostanze"));
        click(W(cancella_sostanze, "btt_del_sostanze"));
        model.erase(model.begin() + row);
        break;
      }
    }
    ASSERT_EQ(rows_of(lista_sostanze), model) << "step " << step;
    std::string expected_file;
    for (const auto& name : model) expected_file += raw(name, "0");
    ASSERT_EQ(env->read("sostanze.bin"), expected_file) << "step " << step;
  }
  EXPECT_TRUE(messages().empty());
}

TEST_F(MateriePrimeTest, SecondOpeningIsRefusedFromIconAndMenuAndClosingAllowsReopening) {
  apri_deskbase_principale();
  pump();
  GtkIconView* icons = GTK_ICON_VIEW(W(deskbase, "iconview1"));
  GtkTreePath* two = gtk_tree_path_new_from_indices(2, -1);
  gtk_icon_view_item_activated(icons, two);
  pump();
  ASSERT_NE(MateriePrime, nullptr);
  GtkWidget* first = MateriePrime;
  gtk_icon_view_item_activated(icons, two);
  pump();
  EXPECT_EQ(messages(), std::vector<std::string>{"Archivio materie prime già aperto"});
  EXPECT_EQ(MateriePrime, first);
  EXPECT_EQ(windows_titled("Archivio sostanze").size(), 1u);
  for (GtkWidget* box : windows_titled("Messaggio")) click(W(box, "chiudi_mex"));

  on_sostanze_activate(nullptr, nullptr);
  pump();
  EXPECT_EQ(messages(), std::vector<std::string>{"Archivio sostanze già aperto"});
  EXPECT_EQ(windows_titled("Archivio sostanze").size(), 1u);
  for (GtkWidget* box : windows_titled("Messaggio")) click(W(box, "chiudi_mex"));

  // "Uscita" closes it; the menu opens it again, then the close box.
  click(W(MateriePrime, "uscita_sostanze"));
  EXPECT_EQ(SOSTANZE_OPEN, 0);
  EXPECT_EQ(MateriePrime, nullptr);
  EXPECT_EQ(lista_sostanze, nullptr);
  EXPECT_TRUE(windows_titled("Archivio sostanze").empty());
  on_sostanze_activate(nullptr, nullptr);
  pump();
  ASSERT_NE(MateriePrime, nullptr);
  EXPECT_EQ(SOSTANZE_OPEN, 1);
  EXPECT_TRUE(messages().empty());
  close_box(MateriePrime);
  EXPECT_EQ(SOSTANZE_OPEN, 0);
  EXPECT_EQ(MateriePrime, nullptr);
  gtk_icon_view_item_activated(icons, two);
  pump();
  EXPECT_EQ(windows_titled("Archivio sostanze").size(), 1u);
  EXPECT_TRUE(messages().empty());
  gtk_tree_path_free(two);
}

// The icon resets the composer's excipient choice, the menu keeps it; either
// way "Tipo eccipiente" opens unticked and the flag of a new raw material
// says the same.
TEST_F(MateriePrimeTest, TheIconResetsTheExcipientChoiceAndTheMenuDoesNot) {
  struct Case {
    bool from_icon;
    int eccipiente;
  } cases[] = {{true, 0}, {false, 1}};
  for (const auto& c : cases) {
    Eccipiente = 1;
    Var_Eccipiente = 1;
    Val_Eccipiente = "1";
    Modifica_Sostanze = 1;
    if (c.from_icon)
      apri_materie_prime(true);
    else
      on_sostanze_activate(nullptr, nullptr);
    pump();
    EXPECT_EQ(Eccipiente, c.eccipiente);
    EXPECT_FALSE(Val_Eccipiente.has_value());
    EXPECT_FALSE(active(W(MateriePrime, "tipo_eccipiente")));
    EXPECT_EQ(Modifica_Sostanze, 0);
    click(W(MateriePrime, "uscita_sostanze"));
  }
}

TEST_F(MateriePrimeTest, ComposerSearchFillsTheListAndAnEmptyQueryLeavesItAlone) {
  env->write("sostanze.bin", raw("Olio di oliva", "0") + raw("CERA", "0") + raw("olio di semi", "1"));
  GtkWidget* view = gtk_tree_view_new();
  g_object_ref_sink(view);
  make_view2(view, "cn.png", "Sostanze");
  ASSERT_NE(lista2, nullptr);
  EXPECT_EQ(load_list2_search(view, "sostanze.bin", "OLIO"), 1);
  EXPECT_EQ(rows_of(lista2), (std::vector<std::string>{"Olio di oliva", "olio di semi"}));
  EXPECT_EQ(INDEX_FOUND[1], "2");
  EXPECT_EQ(ELM_FOUND[1], "olio di semi");
  GtkTreePath* cursor = nullptr;
  gtk_tree_view_get_cursor(GTK_TREE_VIEW(view), &cursor, nullptr);
  ASSERT_NE(cursor, nullptr);
  EXPECT_EQ(gtk_tree_path_get_indices(cursor)[0], 0);
  gtk_tree_path_free(cursor);

  EXPECT_EQ(load_list2_search(view, "sostanze.bin", ""), 0);
  EXPECT_EQ(load_list2_search(view, "sostanze.bin", nullptr), 0);
  EXPECT_EQ(rows_of(lista2), (std::vector<std::string>{"Olio di oliva", "olio di semi"}));
  EXPECT_EQ(INDEX_FOUND[1], "2");

  EXPECT_EQ(load_list2_search(view, "sostanze.bin", "zz"), 0);
  EXPECT_TRUE(rows_of(lista2).empty());
  EXPECT_EQ(load_list2_search(view, "manca.bin", "o"), 0);
  g_object_unref(view);
}

// Change mode that came by itself (the first record is an excipient, or a row
// whose flag differs from the box was selected) does not swallow a typed
// name: "Salva" adds it and leaves the selected record alone.
TEST_F(MateriePrimeTest, ATypedNameIsAddedWhenChangeModeCameFromSelectingARow) {
  struct Case {
    const char* how;
    int row;  // row selected after opening, -1: none
  } cases[] = {{"first record an excipient", -1}, {"row with another flag selected", 1}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.how);
    env->write("sostanze.bin", raw("Alfa", "1") + raw("Beta", "0"));
    GtkWidget* win = open();
    if (c.row >= 0) select_row(W(win, "treeview5"), c.row);
    ASSERT_EQ(Modifica_Sostanze, 1);
    set_text(W(win, "Entry_sostanze"), "Cera");
    click(W(win, "Salva_sostanze"));
    EXPECT_TRUE(messages().empty());
    EXPECT_EQ(env->read("sostanze.bin"), raw("Alfa", "1") + raw("Beta", "0") + raw("Cera", "0"));
    EXPECT_EQ(rows_of(lista_sostanze), (std::vector<std::string>{"Alfa", "Beta", "Cera"}));
    EXPECT_EQ(text_of(W(win, "Entry_sostanze")), "");
    EXPECT_EQ(Modifica_Sostanze, 0);
    click(W(win, "uscita_sostanze"));
  }
}

// A new name typed and a change asked for the selected record: "Salva"
// stores neither and says why; both texts stay. Pressing "Modifica" without
// changing anything is no change: the typed name is added.
TEST_F(MateriePrimeTest, ANewNameAndAChangeTogetherStoreNothingAndSayWhy) {
  struct Case {
    const char* how;
    const char* modifica_text;  // typed after pressing "Modifica"; nullptr: not pressed
    bool tick_by_hand;          // "Eccipiente" ticked by the user
    bool refused;
  } cases[] = {
      {"Modifica entry edited", "Beta due", false, true},
      {"Eccipiente ticked by hand", nullptr, true, true},
      {"Modifica pressed, nothing changed", "Beta", false, false},
  };
  const std::string before = raw("Alfa", "0") + raw("Beta", "0");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.how);
    env->write("sostanze.bin", before);
    GtkWidget* win = open();
    select_row(W(win, "treeview5"), 1);
    if (c.modifica_text) {
      click(W(win, "modifica_sostanze"));
      set_text(W(win, "entry_modifica_sostanze"), c.modifica_text);
    }
    if (c.tick_by_hand) gtk_toggle_button_set_active(GTK_TOGGLE_BUTTON(W(win, "var_tipo_eccipiente")), TRUE);
    set_text(W(win, "Entry_sostanze"), "Cera");
    click(W(win, "Salva_sostanze"));
    if (c.refused) {
      EXPECT_EQ(messages(), std::vector<std::string>{vdl::kMessaggioDueModifiche});
      EXPECT_EQ(env->read("sostanze.bin"), before);
      EXPECT_EQ(text_of(W(win, "Entry_sostanze")), "Cera");
      EXPECT_EQ(text_of(W(win, "entry_modifica_sostanze")), c.modifica_text ? c.modifica_text : "Beta");
      // Emptying the new name lets the change through.
      set_text(W(win, "Entry_sostanze"), "");
      click(W(win, "Salva_sostanze"));
      EXPECT_EQ(env->read("sostanze.bin"),
                c.tick_by_hand ? raw("Alfa", "0") + raw("Beta", "1") : raw("Alfa", "0") + raw("Beta due", "0"));
    } else {
      EXPECT_TRUE(messages().empty());
      EXPECT_EQ(env->read("sostanze.bin"), before + raw("Cera", "0"));
    }
    for (GtkWidget* box : windows_titled("Messaggio")) click(W(box, "chiudi_mex"));
    click(W(win, "uscita_sostanze"));
  }
}

// Ticked in one opening, "Tipo eccipiente" is unticked in the next one from
// the menu, and a new raw material is stored as what the box shows.
TEST_F(MateriePrimeTest, AnOpeningFromTheMenuStoresWhatTheExcipientBoxShows) {
  GtkWidget* win = open(true);
  gtk_toggle_button_set_active(GTK_TOGGLE_BUTTON(W(win, "tipo_eccipiente")), TRUE);
  click(W(win, "uscita_sostanze"));
  on_sostanze_activate(nullptr, nullptr);
  pump();
  ASSERT_NE(MateriePrime, nullptr);
  EXPECT_FALSE(active(W(MateriePrime, "tipo_eccipiente")));
  set_text(W(MateriePrime, "Entry_sostanze"), "Cera");
  click(W(MateriePrime, "Salva_sostanze"));
  EXPECT_EQ(env->read("sostanze.bin"), raw("Cera", "0"));
}

TEST_F(MateriePrimeTest, TheDeletionWindowBelongsToTheRawMaterialsWindow) {
  env->write("sostanze.bin", raw("Alfa", "0") + raw("Beta", "0"));
  GtkWidget* win = open();
  click(W(win, "Elimina_sostanze"));
  ASSERT_NE(cancella_sostanze, nullptr);
  GtkWindow* dialog = GTK_WINDOW(cancella_sostanze);
  EXPECT_TRUE(gtk_window_get_modal(dialog));
  EXPECT_EQ(gtk_window_get_transient_for(dialog), GTK_WINDOW(win));
  EXPECT_TRUE(gtk_window_get_destroy_with_parent(dialog));
  // The raw-materials window going (its own "Uscita", whatever the
  // confirmation shows) takes it along.
  click(W(win, "uscita_sostanze"));
  EXPECT_EQ(MateriePrime, nullptr);
  EXPECT_EQ(cancella_sostanze, nullptr);
  EXPECT_TRUE(windows_titled("Cancella un elemento").empty());
  EXPECT_EQ(env->read("sostanze.bin"), raw("Alfa", "0") + raw("Beta", "0"));
}

// "Conferma" deletes the record chosen at "Elimina", not whatever is
// selected when it is pressed, and nothing when that record is no longer the
// one at its place in the file.
TEST_F(MateriePrimeTest, ConfermaDeletesTheRecordChosenAtEliminaOnlyIfItIsStillThere) {
  const std::string three = raw("Alfa", "0") + raw("Beta", "1") + raw("Gamma", "0");
  env->write("sostanze.bin", three);
  GtkWidget* win = open();
  GtkWidget* view = W(win, "treeview5");
  select_row(view, 1);
  click(W(win, "Elimina_sostanze"));
  select_row(view, 2);  // the selection moves meanwhile
  click(W(cancella_sostanze, "btt_del_sostanze"));
  EXPECT_EQ(env->read("sostanze.bin"), raw("Alfa", "0") + raw("Gamma", "0"));
  EXPECT_TRUE(messages().empty());

  // The file changed behind the window: another record is now at that place.
  env->write("sostanze.bin", three);
  click(W(win, "ricarica_sostanze"));
  select_row(view, 1);
  click(W(win, "Elimina_sostanze"));
  const std::string changed = raw("Alfa", "0") + raw("Bianco", "0") + raw("Gamma", "0");
  env->write("sostanze.bin", changed);
  click(W(cancella_sostanze, "btt_del_sostanze"));
  EXPECT_EQ(env->read("sostanze.bin"), changed);
  EXPECT_EQ(messages(), std::vector<std::string>{vdl::kMessaggioEliminaCambiato});
  EXPECT_EQ(cancella_sostanze, nullptr);
}

// The composer's list store is forgotten with its view, so a later search
// never writes into a store that is gone.
TEST_F(MateriePrimeTest, TheComposerListStoreIsForgottenWithItsView) {
  env->write("sostanze.bin", raw("Olio di oliva", "0"));
  GtkWidget* first = gtk_tree_view_new();
  GtkWidget* second = gtk_tree_view_new();
  g_object_ref_sink(first);
  g_object_ref_sink(second);
  make_view2(first, "cn.png", "Sostanze");
  make_view2(second, "cn.png", "Sostanze");
  GtkListStore* of_second = lista2;
  // The view laid out earlier goes: the newer store stays named.
  gtk_widget_destroy(first);
  g_object_unref(first);
  EXPECT_EQ(lista2, of_second);
  gtk_widget_destroy(second);
  g_object_unref(second);
  EXPECT_EQ(lista2, nullptr);
  EXPECT_EQ(load_list2_search(nullptr, "sostanze.bin", "olio"), 1);
  EXPECT_EQ(ELM_FOUND[0], "Olio di oliva");
}

// A file its owner made read-only is not replaced: "Salva" changes nothing
// and just goes insensitive, in both modes, and the typed name stays.
TEST_F(MateriePrimeTest, AReadOnlyFileIsLeftAsItIs) {
  const std::string before = raw("Alfa", "0") + raw("Beta", "0");
  env->write("sostanze.bin", before);
  ASSERT_EQ(g_chmod("sostanze.bin", 0444), 0);
  GtkWidget* win = open();
  set_text(W(win, "Entry_sostanze"), "Cera");
  click(W(win, "Salva_sostanze"));
  EXPECT_EQ(env->read("sostanze.bin"), before);
  EXPECT_FALSE(sensitive(W(win, "Salva_sostanze")));
  EXPECT_EQ(text_of(W(win, "Entry_sostanze")), "Cera");
  set_text(W(win, "Entry_sostanze"), "");
  select_row(W(win, "treeview5"), 1);
  click(W(win, "modifica_sostanze"));
  set_text(W(win, "entry_modifica_sostanze"), "Beta due");
  click(W(win, "Salva_sostanze"));
  EXPECT_EQ(env->read("sostanze.bin"), before);
  EXPECT_FALSE(sensitive(W(win, "Salva_sostanze")));
  EXPECT_TRUE(messages().empty());
  g_chmod("sostanze.bin", 0644);
}

}  // namespace

namespace {

// The "Titolo" frame: the titre a name states is shown and cannot be typed
// over; a name without one takes the batch titre typed, which is stored in
// titoli.bin and shown again; a text that is no percentage is refused.
TEST_F(MateriePrimeTest, TheTitreFrameShowsWhatTheNameStatesOrTakesTheBatchTitre) {
  env->write("sostanze.bin", raw("Bedrocan THC 22% CBD <1%", "0") + raw("Flos lotto 7", "0"));
  GtkWidget* win = open();
  GtkWidget* view = W(win, "treeview5");
  select_row(view, 0);
  EXPECT_EQ(text_of(W(win, "label_titolo_letto")), "Dal nome: THC 22 %, CBD < 1 %");
  EXPECT_FALSE(gtk_widget_get_sensitive(W(win, "titolo_thc")));
  EXPECT_FALSE(gtk_widget_get_sensitive(W(win, "salva_titolo")));

  select_row(view, 1);
  EXPECT_NE(text_of(W(win, "label_titolo_letto")).find("Il nome non indica il titolo"), std::string::npos);
  ASSERT_TRUE(gtk_widget_get_sensitive(W(win, "titolo_thc")));
  set_text(W(win, "titolo_thc"), "sei");
  click(W(win, "salva_titolo"));
  EXPECT_FALSE(env->exists("titoli.bin"));
  ASSERT_EQ(messages().size(), 1u);
  EXPECT_NE(messages()[0].find("Titolo THC non valido"), std::string::npos);
  close_messages();
  set_text(W(win, "titolo_thc"), "19,5");
  set_text(W(win, "titolo_cbd"), "< 1");
  click(W(win, "salva_titolo"));
  EXPECT_EQ(text_of(W(win, "label_titolo_letto")), "Titolo del lotto in uso: THC 19.5 %, CBD < 1 %");
  ASSERT_TRUE(vdl::titolo_lotto("Flos lotto 7"));
  EXPECT_EQ(vdl::titolo_lotto("Flos lotto 7")->thc, "19,5");

  // Another row and back: the stored titre comes back into the entries.
  select_row(view, 0);
  EXPECT_EQ(text_of(W(win, "titolo_thc")), "");
  select_row(view, 1);
  EXPECT_EQ(text_of(W(win, "titolo_thc")), "19,5");
  EXPECT_EQ(text_of(W(win, "titolo_cbd")), "< 1");
}

}  // namespace
