/*
 * Drives the form-printing window through its widgets and checks which PDF path reaches the
 * external opener. apri() opens the window, a click on Conferma_stampa starts the opener as a
 * separate process, and attendi_opener() waits for it to end. That wait has to come before
 * opened_paths() is read, since the process writes its path in its own time. The list of paths
 * grows through a whole test, so the loops compare its size and its last element.
 */
#include <glib.h>
#include <glib/gstdio.h>
#include <gtest/gtest.h>
#include <gtk/gtk.h>

#include <string>

#include "printing/document_opener.h"
#include "printing/print_model_window.h"
#include "shell/bell.h"
#include "shell/deskbase.h"
#include "shell/openers.h"
#include "shell/windows.h"
#include "support/ui_env.h"

using namespace vdl_test;

namespace {

class PrintModelTest : public UiTest {
 protected:
  void TearDown() override {
    // Removing the hold file first lets an opener script that still waits on it finish. Left in
    // place after a failed assertion, it would keep the script looping and the wait below would
    // run to its full five seconds.
    g_unlink((env->root() + "/hold").c_str());
    attendi_opener();
    UiTest::TearDown();
  }
  GtkWidget* apri() {
    apri_print_model();
    pump();
    EXPECT_NE(print_model, nullptr);
    return print_model;
  }
  static bool attendi_opener(int ms = 5000) {
    // Turns milliseconds into the microseconds of the GLib clock: 5000 gives 5000000. The deadline
    // ends the loop even if an opener hangs, and the return value is then false.
    gint64 end = g_get_monotonic_time() + ms * 1000;
    while (vdl::document_opener_running() > 0 && g_get_monotonic_time() < end) {
      gtk_main_iteration_do(FALSE);
      g_usleep(2000);
    }
    return vdl::document_opener_running() == 0;
  }
  static GtkWidget* entry_of(GtkWidget* win) { return gtk_bin_get_child(GTK_BIN(W(win, "combo_print"))); }
};

TEST_F(PrintModelTest, TheWindowOpensOnTheFirstForm) {
  GtkWidget* w = apri();
  EXPECT_STREQ(gtk_window_get_title(GTK_WINDOW(w)), "Sampa modelli di prescrizione");
  EXPECT_FALSE(gtk_window_get_resizable(GTK_WINDOW(w)));
  int ww = 0, wh = 0;
  gtk_window_get_size(GTK_WINDOW(w), &ww, &wh);
  EXPECT_EQ(ww, 420);
  EXPECT_EQ(wh, 236);
  GtkComboBox* combo = GTK_COMBO_BOX(W(w, "combo_print"));
  EXPECT_TRUE(gtk_combo_box_get_has_entry(combo));
  EXPECT_EQ(gtk_combo_box_get_active(combo), 0);
  EXPECT_EQ(text_of(entry_of(w)), "Piano terapeutico");
  GtkTreeModel* model = gtk_combo_box_get_model(combo);
  EXPECT_EQ(gtk_tree_model_iter_n_children(model, nullptr), 3);
  EXPECT_EQ(gtk_image_get_storage_type(GTK_IMAGE(W(w, "image_print_model"))), GTK_IMAGE_PIXBUF);
  EXPECT_STREQ(gtk_button_get_label(GTK_BUTTON(W(w, "annulla_stampa"))), "Chiudi");
  EXPECT_STREQ(gtk_button_get_label(GTK_BUTTON(W(w, "Conferma_stampa"))), "Conferma");
}

TEST_F(PrintModelTest, EachItemOpensItsFormAndCloses) {
  const char* expected[] = {"../png/pdf/PianoTerapeutico.pdf", "../png/pdf/Prescrizione.pdf",
                            "../png/pdf/ProgettoPilota.pdf"};
  for (int i = 0; i < 3; ++i) {
    GtkWidget* w = apri();
    gtk_combo_box_set_active(GTK_COMBO_BOX(W(w, "combo_print")), i);
    click(W(w, "Conferma_stampa"));
    EXPECT_EQ(print_model, nullptr);
    EXPECT_TRUE(windows_titled("Sampa modelli di prescrizione").empty());
    ASSERT_TRUE(attendi_opener());
    auto opened = opened_paths();
    // The list is cumulative within the test: with i = 1 it holds two paths, and the one just
    // opened is the last.
    ASSERT_EQ(opened.size(), static_cast<size_t>(i + 1));
    EXPECT_EQ(opened.back(), expected[i]);
  }
}

TEST_F(PrintModelTest, ATypedFormNameIsComparedNeverMadeAPath) {
  struct Case {
    const char* typed;
    const char* opened;  // nullptr: a bell and nothing opened
  } cases[] = {
      {"Prescrizione", "../png/pdf/Prescrizione.pdf"},
      {"xyz", nullptr},
      {"prescrizione", nullptr},
      {"../../etc/passwd", nullptr},
      {"", nullptr},
  };
  // Counts the openings expected so far. After the first case it stays at 1, so the four refused
  // names must leave the list at one path.
  size_t n_opened = 0;
  for (const auto& c : cases) {
    GtkWidget* w = apri();
    set_text(entry_of(w), c.typed);
    long bells = vdl_bell_count();
    click(W(w, "Conferma_stampa"));
    EXPECT_TRUE(windows_titled("Sampa modelli di prescrizione").empty()) << c.typed;
    attendi_opener();
    auto opened = opened_paths();
    if (c.opened) {
      ++n_opened;
      EXPECT_EQ(vdl_bell_count(), bells) << c.typed;
      ASSERT_EQ(opened.size(), n_opened);
      EXPECT_EQ(opened.back(), c.opened);
    } else {
      EXPECT_EQ(vdl_bell_count() - bells, 1) << c.typed;
      EXPECT_EQ(opened.size(), n_opened) << c.typed;
    }
  }
}

TEST_F(PrintModelTest, AnOpenerThatWaitsDoesNotHoldTheWindow) {
  std::string hold = env->root() + "/hold";
  write_file(hold, "");
  // This replacement opener polls until the hold file is gone and then appends its argument to
  // opened.txt. The hold file is written first, otherwise the script could end at once.
  write_file(env->root() + "/bin/xdg-open", "#!/bin/sh\nwhile [ -e \"" + hold +
                                                "\" ]; do sleep 0.02; done\nprintf '%s\\n' \"$1\" >> \"" + env->root() +
                                                "/opened.txt\"\n");
  GtkWidget* w = apri();
  gint64 t0 = g_get_monotonic_time();
  click(W(w, "Conferma_stampa"));
  // The script cannot end before the file is removed further down, so a click that waited for it
  // would not return in time. The running count of 1 shows that it is indeed still waiting.
  EXPECT_LT(g_get_monotonic_time() - t0, 3 * G_USEC_PER_SEC);
  EXPECT_TRUE(windows_titled("Sampa modelli di prescrizione").empty());
  EXPECT_EQ(vdl::document_opener_running(), 1);
  g_unlink(hold.c_str());
  ASSERT_TRUE(attendi_opener());
  EXPECT_EQ(opened_paths(), std::vector<std::string>{"../png/pdf/PianoTerapeutico.pdf"});
}

TEST_F(PrintModelTest, WhenNoOpenerCanStartTheWindowStays) {
  GtkWidget* w = apri();
  // With a PATH that names just this directory under the test root, the opener program is not
  // found and cannot start.
  g_setenv("PATH", (env->root() + "/nothing").c_str(), TRUE);
  testing::internal::CaptureStderr();
  click(W(w, "Conferma_stampa"));
  std::string err = testing::internal::GetCapturedStderr();
  EXPECT_EQ(err.rfind("fork: ", 0), 0u) << err;
  EXPECT_EQ(print_model, w);
  EXPECT_EQ(windows_titled("Sampa modelli di prescrizione").size(), 1u);
}

TEST_F(PrintModelTest, ChiudiClosesOnlyItsWindowAndIconAndMenuOpenOneEach) {
  apri_deskbase_principale();
  GtkTreePath* path = gtk_tree_path_new_from_indices(6, -1);
  gtk_icon_view_item_activated(GTK_ICON_VIEW(W(deskbase, "iconview1")), path);
  gtk_tree_path_free(path);
  pump();
  // print_model follows the window opened last, so the first one must be kept here before the menu
  // opens the second.
  GtkWidget* primo = print_model;
  ASSERT_NE(primo, nullptr);
  gtk_menu_item_activate(GTK_MENU_ITEM(W(deskbase, "modelli_proscrizione1")));
  pump();
  GtkWidget* secondo = print_model;
  ASSERT_NE(secondo, primo);
  EXPECT_EQ(windows_titled("Sampa modelli di prescrizione").size(), 2u);
  EXPECT_EQ(gtk_combo_box_get_active(GTK_COMBO_BOX(W(secondo, "combo_print"))), 0);
  click(W(primo, "annulla_stampa"));
  EXPECT_EQ(windows_titled("Sampa modelli di prescrizione").size(), 1u);
  EXPECT_EQ(print_model, secondo);
  // Gives an opener started by mistake the time to write its path before the list is expected to
  // be empty.
  attendi_opener();
  EXPECT_TRUE(opened_paths().empty());
}

}  // namespace
