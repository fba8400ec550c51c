// The keys every window shares: Escape closes a secondary window or dialog
// (asking first in the prescription window and once something was typed),
// Ctrl+Q is the main menu's Quit, Return presses a dialog's default button.
#include <gtest/gtest.h>
#include <gtk/gtk.h>

#include <string>
#include <vector>

#include "composer/prescription_state.h"
#include "composer/prescrizione_handlers.h"
#include "registries/pazienti_window.h"
#include "shell/deskbase.h"
#include "shell/info.h"
#include "shell/openers.h"
#include "shell/support.h"
#include "shell/windows.h"
#include "support/ui_env.h"
#include "support/ui_lists.h"
#include "ui/builder.h"
#include "ui/registry_windows_support.h"

using namespace vdl_test;

namespace {

class TastiTest : public UiTest {
 protected:
  // The question Escape asks, or nullptr.
  static GtkWidget* domanda() {
    std::vector<GtkWidget*> d = windows_titled("Chiudere la finestra?");
    return d.empty() ? nullptr : d.back();
  }
  static void rispondi(GtkWidget* dialog, gint response) {
    gtk_dialog_response(GTK_DIALOG(dialog), response);
    pump();
  }
};

TEST_F(TastiTest, EscapeClosesSecondaryWindowsAndMessages) {
  apri_info();
  pump();
  ASSERT_NE(Info, nullptr);
  press_key(Info, GDK_KEY_Escape);
  pump();
  EXPECT_EQ(Info, nullptr);

  messaggio("Prova");
  pump();
  ASSERT_EQ(messages().size(), 1u);
  press_key(windows_titled("Messaggio").front(), GDK_KEY_Escape);
  pump();
  EXPECT_TRUE(messages().empty());

  apri_pazienti();
  pump();
  ASSERT_NE(pazienti, nullptr);
  press_key(pazienti, GDK_KEY_Escape);
  pump();
  EXPECT_EQ(pazienti, nullptr);
  EXPECT_EQ(PAZIENTI_OPEN, 0);
  EXPECT_EQ(domanda(), nullptr);
}

TEST_F(TastiTest, EscapeAsksFirstOnceSomethingWasTypedAndInThePrescriptionWindow) {
  apri_pazienti();
  pump();
  ASSERT_NE(pazienti, nullptr);
  GtkWidget* nome = W(pazienti, "nome_paziente");
  gtk_widget_grab_focus(nome);
  for (guint k : {GDK_KEY_r, GDK_KEY_o}) press_key(pazienti, k);
  press_key(pazienti, GDK_KEY_Escape);
  pump();
  GtkWidget* d = domanda();
  ASSERT_NE(d, nullptr);
  EXPECT_NE(pazienti, nullptr);
  rispondi(d, GTK_RESPONSE_CANCEL);
  EXPECT_NE(pazienti, nullptr);
  EXPECT_EQ(domanda(), nullptr);
  press_key(pazienti, GDK_KEY_Escape);
  pump();
  ASSERT_NE(domanda(), nullptr);
  rispondi(domanda(), GTK_RESPONSE_CLOSE);
  EXPECT_EQ(pazienti, nullptr);
  EXPECT_EQ(PAZIENTI_OPEN, 0);

  vdl::prescription_state_reset();
  prescrizione();
  pump();
  ASSERT_NE(Prescrizione, nullptr);
  press_key(Prescrizione, GDK_KEY_Escape);
  pump();
  ASSERT_NE(domanda(), nullptr);
  rispondi(domanda(), GTK_RESPONSE_CANCEL);
  EXPECT_NE(Prescrizione, nullptr);
  press_key(Prescrizione, GDK_KEY_Escape);
  pump();
  ASSERT_NE(domanda(), nullptr);
  rispondi(domanda(), GTK_RESPONSE_CLOSE);
  EXPECT_EQ(Prescrizione, nullptr);
  EXPECT_EQ(PRESCRIZIONE_OPEN, 0);
}

int g_quit = 0;
void conta_quit(GtkMenuItem*, gpointer) { ++g_quit; }

TEST_F(TastiTest, CtrlQIsTheMenusQuitFromAnyWindow) {
  apri_deskbase_principale();
  pump();
  ASSERT_NE(deskbase, nullptr);
  GtkWidget* quit = W(deskbase, "esci2");
  // The real Quit ends the process: counted instead.
  g_signal_handlers_block_matched(quit, G_SIGNAL_MATCH_FUNC, 0, 0, nullptr,
                                  reinterpret_cast<gpointer>(on_esci2_activate), nullptr);
  g_signal_connect(quit, "activate", G_CALLBACK(conta_quit), nullptr);
  g_quit = 0;
  apri_info();
  pump();
  press_key(Info, GDK_KEY_q, GDK_CONTROL_MASK);
  press_key(deskbase, GDK_KEY_q, GDK_CONTROL_MASK);
  EXPECT_EQ(g_quit, 2);
  press_key(Info, GDK_KEY_q);  // q alone is a letter
  EXPECT_EQ(g_quit, 2);
}

TEST_F(TastiTest, ReturnPressesTheDefaultButtonAndADeletionDefaultsToAnnulla) {
  messaggio("Prova");
  pump();
  GtkWidget* box = windows_titled("Messaggio").front();
  EXPECT_EQ(gtk_window_get_default_widget(GTK_WINDOW(box)), W(box, "chiudi_mex"));
  gtk_window_set_focus(GTK_WINDOW(box), nullptr);
  press_key(box, GDK_KEY_Return);
  pump();
  EXPECT_TRUE(messages().empty());

  // A chooser keeps the focus on its choice: arrows still choose.
  on_seleziona_modello_piano_terapeutico1_activate(nullptr, nullptr);
  pump();
  ASSERT_NE(Selezione_modello, nullptr);
  EXPECT_EQ(gtk_window_get_default_widget(GTK_WINDOW(Selezione_modello)), W(Selezione_modello, "uscita_modello"));
  EXPECT_NE(gtk_window_get_focus(GTK_WINDOW(Selezione_modello)), W(Selezione_modello, "uscita_modello"));
  gtk_widget_destroy(Selezione_modello);
  pump();

  GtkWidget* dialog = create_cancella_pazienti();
  ASSERT_NE(dialog, nullptr);
  EXPECT_EQ(gtk_window_get_default_widget(GTK_WINDOW(dialog)), W(dialog, "annulla2"));
  EXPECT_EQ(gtk_window_get_focus(GTK_WINDOW(dialog)), W(dialog, "annulla2"));
  gtk_widget_destroy(dialog);
  pump();
}

TEST_F(TastiTest, TheLabelsOfAFormNameTheirEntries) {
  apri_pazienti();
  pump();
  ASSERT_NE(pazienti, nullptr);
  // Every entry of the insertion page is named by the label on its row.
  int legate = 0;
  for (const char* entry : {"nome_paziente", "indirizzo_paziente", "citta_paziente", "tel_paziente", "eta_p"}) {
    GtkWidget* e = W(pazienti, entry);
    GtkWidget* grid = gtk_widget_get_parent(e);
    while (grid && !GTK_IS_GRID(grid)) grid = gtk_widget_get_parent(grid);
    ASSERT_NE(grid, nullptr) << entry;
    GList* children = gtk_container_get_children(GTK_CONTAINER(grid));
    for (GList* l = children; l; l = l->next)
      if (GTK_IS_LABEL(l->data) && gtk_label_get_mnemonic_widget(GTK_LABEL(l->data)) == e) ++legate;
    g_list_free(children);
  }
  EXPECT_EQ(legate, 5);
  gtk_widget_destroy(pazienti);
  pump();
}

TEST_F(TastiTest, EveryWindowShowsTheProgramsIcon) {
  apri_deskbase_principale();
  apri_info();
  pump();
  for (GtkWidget* w : {deskbase, Info}) {
    ASSERT_NE(w, nullptr);
    // No icon of its own (the main window had the theme's "edit-paste"):
    // the program's icon, by its name in the icon theme or as its picture.
    EXPECT_EQ(gtk_window_get_icon_name(GTK_WINDOW(w)), nullptr);
    EXPECT_EQ(gtk_window_get_icon(GTK_WINDOW(w)), nullptr);
  }
  // The program's own pictures at every installed size, set as the default
  // list: no name for the icon theme to look up.
  EXPECT_EQ(gtk_window_get_default_icon_name(), nullptr);
  GList* icons = gtk_window_get_default_icon_list();
  std::vector<int> sizes;
  for (GList* l = icons; l; l = l->next) {
    GdkPixbuf* icon = GDK_PIXBUF(l->data);
    EXPECT_EQ(gdk_pixbuf_get_width(icon), gdk_pixbuf_get_height(icon));
    sizes.push_back(gdk_pixbuf_get_width(icon));
  }
  EXPECT_EQ(sizes, (std::vector<int>{48, 64, 128, 256}));
  g_list_free(icons);
}

}  // namespace
