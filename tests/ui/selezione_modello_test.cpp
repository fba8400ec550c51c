/*
 * Tests the window that chooses the therapeutic plan template and the file mod_pt.bin that
 * remembers the choice. Each test opens the window through its menu handler, acts on the combo box
 * or its entry, then compares the raw file bytes, the global modello and the open flag. Opening
 * only reads, while each selection or edit stores at once, with unknown text falling back to the
 * standard template. The choice is also kept in memory, so a test that wants the file read again
 * must call modello_pt_reset() first.
 */
#include <gtest/gtest.h>
#include <gtk/gtk.h>
#include <sys/stat.h>

#include <string>

#include "printing/modello_pt_file.h"
#include "printing/modello_pt_window.h"
#include "shell/openers.h"
#include "shell/windows.h"
#include "storage/crypto_file.h"
#include "support/ui_env.h"

using namespace vdl_test;

namespace {

class SelezioneModelloTest : public UiTest {
 protected:
  GtkWidget* apri() {
    on_seleziona_modello_piano_terapeutico1_activate(nullptr, nullptr);
    pump();
    EXPECT_NE(Selezione_modello, nullptr);
    return Selezione_modello;
  }
  static GtkComboBox* combo(GtkWidget* win) { return GTK_COMBO_BOX(W(win, "comboboxentry1")); }
  // The combo box has an editable entry as its child; typing there and picking a row are separate
  // ways to change the choice.
  static GtkWidget* entry(GtkWidget* win) { return gtk_bin_get_child(GTK_BIN(W(win, "comboboxentry1"))); }
  std::string stored() const { return env->read("mod_pt.bin"); }
};

// Stored form is the file name padded with NULs to 60 bytes: 15 + 45 here, 21 + 39 below.
// Comparing whole strings checks the padding as well as the name.
const std::string kMorvento = "pt_morvento.png" + std::string(45, '\0');
const std::string kStandard = "piano-terapeutico.png" + std::string(39, '\0');

TEST_F(SelezioneModelloTest, WindowLayout) {
  GtkWidget* win = apri();
  EXPECT_STREQ(gtk_window_get_title(GTK_WINDOW(win)), "Selezione");
  EXPECT_FALSE(gtk_window_get_resizable(GTK_WINDOW(win)));
  int w = 0, h = 0;
  gtk_widget_get_size_request(win, &w, &h);
  EXPECT_EQ(w, 374);
  EXPECT_EQ(h, 151);
  EXPECT_EQ(text_of(W(win, "label_modello")), "Scegli il modello di piano terapeutico");
  EXPECT_EQ(gtk_button_get_label(GTK_BUTTON(W(win, "uscita_modello"))), std::string("Uscita"));
  GtkTreeModel* model = gtk_combo_box_get_model(combo(win));
  ASSERT_EQ(gtk_tree_model_iter_n_children(model, nullptr), 2);
  GtkTreeIter it;
  gchar* text = nullptr;
  // Row 1 is Morvento and row 0 the standard template; the other tests rely on these indexes.
  ASSERT_TRUE(gtk_tree_model_iter_nth_child(model, &it, nullptr, 1));
  gtk_tree_model_get(model, &it, 0, &text, -1);
  EXPECT_STREQ(text, "Piano Terapeutico Morvento");
  // gtk_tree_model_get returns a copy of the string, which the caller must free.
  g_free(text);
  // Each channel is at most 1, so a sum of 3.0 means pure white.
  GdkRGBA c{};
  G_GNUC_BEGIN_IGNORE_DEPRECATIONS
  gtk_style_context_get_background_color(gtk_widget_get_style_context(W(win, "event_modello")), GTK_STATE_FLAG_NORMAL,
                                         &c);
  G_GNUC_END_IGNORE_DEPRECATIONS
  EXPECT_DOUBLE_EQ(c.red + c.green + c.blue, 3.0);
}

TEST_F(SelezioneModelloTest, StoredModelIsShownAndOpeningWritesNothing) {
  // File names and captions are both accepted, ignoring case and outer spaces; unknown text such
  // as "xyz" selects row 0.
  struct Case {
    std::string bytes;
    int item;
  } cases[] = {
      {"  PT_MORVENTO.PNG  ", 1},
      {"piano terapeutico morvento", 1},
      {"Piano Terapeutico Standard", 0},
      {"xyz", 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.bytes);
    // Drops the choice kept from the previous case, so that this opening reads the new file.
    vdl::modello_pt_reset();
    env->write("mod_pt.bin", c.bytes);
    struct stat before {};
    ASSERT_EQ(stat(env->path("mod_pt.bin").c_str(), &before), 0);
    // File times have limited resolution. The 20 ms pause makes a rewrite during opening show up
    // as a different time.
    g_usleep(20000);
    GtkWidget* win = apri();
    EXPECT_EQ(gtk_combo_box_get_active(combo(win)), c.item);
    struct stat after {};
    ASSERT_EQ(stat(env->path("mod_pt.bin").c_str(), &after), 0);
    EXPECT_EQ(stored(), c.bytes);
    EXPECT_EQ(after.st_mtim.tv_sec, before.st_mtim.tv_sec);
    EXPECT_EQ(after.st_mtim.tv_nsec, before.st_mtim.tv_nsec);
    // The inode also reveals a file replaced by a new one with the same bytes.
    EXPECT_EQ(after.st_ino, before.st_ino);
    gtk_widget_destroy(win);
    pump();
    EXPECT_EQ(Selezione_modello, nullptr);
    EXPECT_EQ(MODELLO_PT_OPEN, 0);
  }
}

TEST_F(SelezioneModelloTest, NoFileShowsStandardAndCreatesNothing) {
  GtkWidget* win = apri();
  EXPECT_EQ(gtk_combo_box_get_active(combo(win)), 0);
  EXPECT_FALSE(env->exists("mod_pt.bin"));
}

TEST_F(SelezioneModelloTest, ChoosingAnItemStoresIt) {
  GtkWidget* win = apri();
  gtk_combo_box_set_active(combo(win), 1);
  pump();
  EXPECT_EQ(stored(), kMorvento);
  EXPECT_EQ(modello.str(), "pt_morvento.png");
  gtk_combo_box_set_active(combo(win), 0);
  pump();
  EXPECT_EQ(stored(), kStandard);
  EXPECT_EQ(modello.str(), "piano-terapeutico.png");
}

TEST_F(SelezioneModelloTest, EveryTypedTextStores) {
  GtkWidget* win = apri();
  const std::string typed = "Pt_Morvento.png";
  for (size_t n = 1; n <= typed.size(); ++n) {
    set_text(entry(win), typed.substr(0, n).c_str());
    SCOPED_TRACE(typed.substr(0, n));
    // Only the full 15 characters match. Each shorter prefix, even "Pt_Morvento.pn", stores the
    // standard template.
    EXPECT_EQ(stored(), n == typed.size() ? kMorvento : kStandard);
  }
  EXPECT_EQ(modello.str(), "pt_morvento.png");
  // Going back to a partial name must replace the Morvento choice already stored.
  set_text(entry(win), "Pt_");
  EXPECT_EQ(stored(), kStandard);
  set_text(entry(win), "  piano terapeutico MORVENTO ");
  EXPECT_EQ(stored(), kMorvento);
  // Empty text counts as unknown and stores the standard template, not an empty record.
  set_text(entry(win), "");
  EXPECT_EQ(stored(), kStandard);
}

TEST_F(SelezioneModelloTest, ProtectedChoiceIsScrambledAndReadsBack) {
  vdl_crypto_set_password("segreta123");
  vdl_crypto_set_enabled(1);
  GtkWidget* win = apri();
  gtk_combo_box_set_active(combo(win), 1);
  pump();
  std::string raw = stored();
  // Protection keeps the 60-byte length; only the content becomes unreadable.
  EXPECT_EQ(raw.size(), 60u);
  EXPECT_EQ(raw.find("morvento"), std::string::npos);
  // Must be closed first, since opening again would just present the existing window without
  // loading anything.
  gtk_widget_destroy(win);
  pump();
  vdl::modello_pt_reset();  // as in the next run
  win = apri();
  EXPECT_EQ(gtk_combo_box_get_active(combo(win)), 1);
  // Password and enabled flag are global, and this class does not reset them itself; left on, they
  // would change the bytes other tests compare.
  vdl::crypto_reset();
}

TEST_F(SelezioneModelloTest, SecondOpeningPresentsTheFirst) {
  GtkWidget* first = apri();
  GtkWidget* second = apri();
  EXPECT_EQ(first, second);
  EXPECT_EQ(windows_titled("Selezione").size(), 1u);
  EXPECT_EQ(MODELLO_PT_OPEN, 1);
  click(W(first, "uscita_modello"));
  EXPECT_EQ(Selezione_modello, nullptr);
  // Checked without a pump(): the click handler itself must destroy the window and clear the flag.
  EXPECT_EQ(MODELLO_PT_OPEN, 0);
  EXPECT_TRUE(windows_titled("Selezione").empty());
  GtkWidget* third = apri();
  EXPECT_NE(third, nullptr);
  EXPECT_EQ(MODELLO_PT_OPEN, 1);
}

TEST_F(SelezioneModelloTest, ChoiceTakesEffectWithoutRereadingTheFile) {
  env->write("mod_pt.bin", "Piano Terapeutico Standard");
  GtkWidget* win = apri();
  gtk_combo_box_set_active(combo(win), 1);
  pump();
  // "xyz" would load as the standard template, so modello staying on Morvento proves that the
  // value came from memory.
  env->write("mod_pt.bin", "xyz");
  carica_modello_pt();
  EXPECT_EQ(modello.str(), "pt_morvento.png");
}

}  // namespace
