/*
 * Tests the window that sets print positions for stamp, text, date and residence, one notebook
 * page for each. The position files are read when a window opens, arrow and default buttons change
 * the entries alone, and each page's save button writes its own file as two fixed fields. The
 * tests compare those files byte by byte, then reopen the window to see the values come back. The
 * global pointer coordinate names the newest window until it closes, and deskbase is the main
 * window whose icons and menu also open this one.
 */
#include <glib/gstdio.h>
#include <gtest/gtest.h>
#include <gtk/gtk.h>

#include <string>

#include "printing/coordinate_window.h"
#include "shell/deskbase.h"
#include "shell/openers.h"
#include "shell/windows.h"
#include "support/ui_env.h"

using namespace vdl_test;

namespace {

// Builds the expected content of a position file: 20 bytes, two fields of 10 padded with zero
// bytes. campi("130", "68") puts 130 at offset 0 and 68 at offset 10. Texts of up to 9 characters
// keep a closing zero byte and leave the total length at 20.
std::string campi(const std::string& a, const std::string& b) {
  std::string out(20, '\0');
  out.replace(0, a.size(), a);
  out.replace(10, b.size(), b);
  return out;
}

GdkRGBA sfondo(GtkWidget* w) {
  GdkRGBA c{};
  // The call is deprecated in GTK 3 but returns the plain background colour the tests need; the
  // macros silence the warning for it alone.
  G_GNUC_BEGIN_IGNORE_DEPRECATIONS
  gtk_style_context_get_background_color(gtk_widget_get_style_context(w), GTK_STATE_FLAG_NORMAL, &c);
  G_GNUC_END_IGNORE_DEPRECATIONS
  return c;
}

class CoordinateTest : public UiTest {
 protected:
  GtkWidget* apri() {
    apri_coordinate();
    pump();
    EXPECT_NE(coordinate, nullptr);
    return coordinate;
  }
  // Activates icon `index` of the main window.
  void icona(int index) {
    // The main window is opened on first use and then reused, so several icona() and menu() calls
    // in one test act on the same one.
    if (!deskbase) apri_deskbase_principale();
    GtkTreePath* path = gtk_tree_path_new_from_indices(index, -1);
    // Activates the item through the icon view, so the signal connection of the main window is
    // exercised along with the handler. In the path above, -1 ends the list of indices.
    gtk_icon_view_item_activated(GTK_ICON_VIEW(W(deskbase, "iconview1")), path);
    gtk_tree_path_free(path);
    pump();
  }
  void menu(const char* item) {
    if (!deskbase) apri_deskbase_principale();
    gtk_menu_item_activate(GTK_MENU_ITEM(W(deskbase, item)));
    pump();
  }
  static std::string clicca(GtkWidget* win, const char* button) {
    testing::internal::CaptureStdout();
    click(W(win, button));
    return testing::internal::GetCapturedStdout();
  }
};

TEST_F(CoordinateTest, TheWindowAndItsFourPages) {
  GtkWidget* w = apri();
  EXPECT_STREQ(gtk_window_get_title(GTK_WINDOW(w)), "Coordinate di stampa");
  EXPECT_FALSE(gtk_window_get_resizable(GTK_WINDOW(w)));
  int ww = 0, wh = 0;
  gtk_window_get_size(GTK_WINDOW(w), &ww, &wh);
  EXPECT_EQ(ww, 441);
  EXPECT_EQ(wh, 547);
  GtkNotebook* nb = GTK_NOTEBOOK(W(w, "notebook5"));
  EXPECT_EQ(gtk_bin_get_child(GTK_BIN(w)), GTK_WIDGET(nb));
  ASSERT_EQ(gtk_notebook_get_n_pages(nb), 4);
  const char* tabs[] = {"Posizione timbro", "Posizione testo", "Posizione Data", "Asp Residenza"};
  for (int i = 0; i < 4; ++i)
    EXPECT_STREQ(gtk_notebook_get_tab_label_text(nb, gtk_notebook_get_nth_page(nb, i)), tabs[i]);
  // Every entry takes 4 characters but the text X, which has no limit.
  for (const char* e : {"colonne", "linee", "linee_testo", "Data_c", "Data_l", "asse_x", "asse_y"})
    EXPECT_EQ(gtk_entry_get_max_length(GTK_ENTRY(W(w, e))), 4) << e;
  // Zero means no limit in GTK, which lets this entry hold more than its file field can; two tests
  // below rely on that.
  EXPECT_EQ(gtk_entry_get_max_length(GTK_ENTRY(W(w, "colonne_testo"))), 0);
  for (const char* b : {"def_coord_btt", "def_coord_txt", "def_coord_data", "asp_def"})
    EXPECT_STREQ(gtk_widget_get_tooltip_text(W(w, b)), "Valori di default") << b;
  for (const char* e : {"event_timbro", "event_testo", "eventbox27", "event_ambulanza"}) {
    GdkRGBA c = sfondo(W(w, e));
    // One step of an 8-bit channel is about 0.0039, so a tolerance of 0.001 accepts no
    // neighbouring shade.
    EXPECT_NEAR(c.red, 0, 1e-3) << e;
    EXPECT_NEAR(c.green, 115 / 255.0, 1e-3) << e;
    EXPECT_NEAR(c.blue, 229 / 255.0, 1e-3) << e;
  }
  for (const char* e : {"eventbox_coordinate", "eventbox6", "eventbox26", "event_testo2", "eventbox28", "eventb_asp"}) {
    GdkRGBA c = sfondo(W(w, e));
    // Each channel is at most 1, so a sum of 3 can be reached by white alone.
    EXPECT_NEAR(c.red + c.green + c.blue, 3, 1e-3) << e;
  }
  // The pictures are found (the lamp too).
  for (const char* img : {"image_testa1", "image_testa4", "lampada1", "lampada3", "img_button_up", "img_asp_memo"})
    EXPECT_EQ(gtk_image_get_storage_type(GTK_IMAGE(W(w, img))), GTK_IMAGE_PIXBUF) << img;
}

// The four tabs are all in sight at the window's width: none hidden behind
// the notebook's scroll arrows, none running past the window's edge.
TEST_F(CoordinateTest, AllFourTabsShowSideBySide) {
  GtkWidget* w = apri();
  GtkNotebook* nb = GTK_NOTEBOOK(W(w, "notebook5"));
  // Several rounds give the notebook time to settle its layout before positions are read.
  for (int i = 0; i < 20; ++i) pump();
  int end = 0;
  for (int i = 0; i < 4; ++i) {
    GtkWidget* tab = gtk_notebook_get_tab_label(nb, gtk_notebook_get_nth_page(nb, i));
    SCOPED_TRACE(gtk_label_get_text(GTK_LABEL(tab)));
    // The notebook unmarks the tabs it hides behind its scroll arrows, so this catches a hidden
    // tab that still has a position.
    EXPECT_TRUE(gtk_widget_get_child_visible(tab));
    int x = 0, y = 0;
    ASSERT_TRUE(gtk_widget_translate_coordinates(tab, w, 0, 0, &x, &y));
    // end is the right edge of the previous tab in window coordinates; starting at or after it
    // means the tabs follow in order without overlapping. The last edge has to stay within the 441
    // pixels of the window.
    EXPECT_GE(x, end);
    end = x + gtk_widget_get_allocated_width(tab);
    EXPECT_LE(end, 441);
  }
}

// Every page heads its blue strip with a picture of one size.
TEST_F(CoordinateTest, TheFourHeadingPicturesAreOfOneSize) {
  GtkWidget* w = apri();
  for (const char* img : {"image_testa1", "image_testa2", "image_testa3", "image_testa4"}) {
    ASSERT_EQ(gtk_image_get_storage_type(GTK_IMAGE(W(w, img))), GTK_IMAGE_PIXBUF) << img;
    // The pixbuf belongs to the image and is not released here. The ASSERT before it guarantees
    // that there is one to measure.
    GdkPixbuf* pb = gtk_image_get_pixbuf(GTK_IMAGE(W(w, img)));
    EXPECT_EQ(gdk_pixbuf_get_width(pb), 64) << img;
    EXPECT_EQ(gdk_pixbuf_get_height(pb), 64) << img;
  }
}

TEST_F(CoordinateTest, WithNoFilesTheEntriesAreEmptyAndStepsStartFromZero) {
  GtkWidget* w = apri();
  for (const char* e : {"colonne", "linee", "colonne_testo", "linee_testo", "Data_c", "Data_l", "asse_x", "asse_y"})
    EXPECT_EQ(text_of(W(w, e)), "") << e;
  // An empty entry counts as zero, so one step right gives 1 and one step up gives -1; negative
  // positions are allowed.
  click(W(w, "button_dx"));
  EXPECT_EQ(text_of(W(w, "colonne")), "1");
  click(W(w, "button_up"));
  EXPECT_EQ(text_of(W(w, "linee")), "-1");
  EXPECT_FALSE(env->exists("coordinate.bin"));
}

// Each arrow moves its own entry: up and left subtract, down and right add.
TEST_F(CoordinateTest, EveryArrowMovesItsEntryOneStep) {
  GtkWidget* w = apri();
  struct Case {
    const char* button;
    const char* entry;
    const char* after;
  } cases[] = {
      {"button_up", "linee", "49"},        {"button_dn", "linee", "51"},      {"button_sx", "colonne", "49"},
      {"button_dx", "colonne", "51"},      {"up_txt", "linee_testo", "49"},   {"dn_txt", "linee_testo", "51"},
      {"left_txt", "colonne_testo", "49"}, {"txt_dx", "colonne_testo", "51"}, {"up_data", "Data_l", "49"},
      {"data_dn", "Data_l", "51"},         {"data_sx", "Data_c", "49"},       {"data_dx", "Data_c", "51"},
      {"up_asp", "asse_y", "49"},          {"dn_asp", "asse_y", "51"},        {"left_asp", "asse_x", "49"},
      {"right_asp", "asse_x", "51"},
  };
  for (const auto& c : cases) {
    // Set back to 50 each time, because two buttons share an entry and the result must not depend
    // on the previous case.
    set_text(W(w, c.entry), "50");
    click(W(w, c.button));
    EXPECT_EQ(text_of(W(w, c.entry)), c.after) << c.button;
  }
  // The 4-character entries stop at 9999 rather than show "1000".
  set_text(W(w, "colonne"), "9999");
  click(W(w, "button_dx"));
  EXPECT_EQ(text_of(W(w, "colonne")), "9999");
  // This entry has no length limit, so the same step goes on to the five characters of 10000.
  set_text(W(w, "colonne_testo"), "9999");
  click(W(w, "txt_dx"));
  EXPECT_EQ(text_of(W(w, "colonne_testo")), "10000");
}

TEST_F(CoordinateTest, SavingTheAspPageStoresYFirstAndReopeningShowsIt) {
  GtkWidget* w = apri();
  gtk_notebook_set_current_page(GTK_NOTEBOOK(W(w, "notebook5")), 3);
  set_text(W(w, "asse_x"), "110");
  set_text(W(w, "asse_y"), "36");
  // This page stores asse_y in the first field and asse_x in the second, and the printed line
  // follows the order of the file, so its first figure is the 36.
  EXPECT_EQ(clicca(w, "asp_memo"), "Scrivo le coordinate Asse X = 36 Asse Y = 110\n");
  // The length is passed because the text contains zero bytes. The literal is split in two since
  // "\0" followed directly by "110" would be read as the octal escape \011 and a 0.
  EXPECT_EQ(env->read("coordinate_asp.bin"), std::string("36\0\0\0\0\0\0\0\0"
                                                         "110\0\0\0\0\0\0\0",
                                                         20));
  click(W(w, "asp_exit"));
  EXPECT_EQ(coordinate, nullptr);

  // Reopening from the main window reads the file again and has to put each field back in its own
  // entry, undoing the swapped order. The other pages have no file yet and stay empty.
  icona(7);
  ASSERT_NE(coordinate, nullptr);
  EXPECT_EQ(text_of(W(coordinate, "asse_x")), "110");
  EXPECT_EQ(text_of(W(coordinate, "asse_y")), "36");
  EXPECT_EQ(text_of(W(coordinate, "colonne")), "");
  click(W(coordinate, "coordinate_chiudi"));

  menu("posizione_timbro");
  ASSERT_NE(coordinate, nullptr);
  EXPECT_EQ(text_of(W(coordinate, "asse_x")), "110");
  EXPECT_EQ(text_of(W(coordinate, "asse_y")), "36");
}

TEST_F(CoordinateTest, EverySaveButtonWritesItsFileAndItsLine) {
  GtkWidget* w = apri();
  struct Case {
    const char *x_entry, *y_entry, *button, *file, *line;
  } cases[] = {
      {"colonne", "linee", "ok_coord_btt", "coordinate.bin", "X = 130 Y = 68\n"},
      {"colonne_testo", "linee_testo", "btt_salva_testo", "coordinate_testo.bin",
       "Scrivo testo: Asse X = 130 Asse Y = 68\n"},
      {"Data_c", "Data_l", "btt_salva_data", "coordinate_data.bin", "Scrivo la data Asse X = 130 Asse Y = 68\n"},
  };
  // These three pages store X in the first field and Y in the second, unlike the residence page,
  // so the same pair gives the same bytes in each file.
  for (const auto& c : cases) {
    set_text(W(w, c.x_entry), "130");
    set_text(W(w, c.y_entry), "68");
    EXPECT_EQ(clicca(w, c.button), c.line);
    EXPECT_EQ(env->read(c.file), campi("130", "68")) << c.file;
  }
  // Closed and opened again, the stamp page shows what was saved.
  click(W(w, "chiudi_def_data"));
  menu("posizione_timbro");
  EXPECT_EQ(text_of(W(coordinate, "colonne")), "130");
  EXPECT_EQ(text_of(W(coordinate, "linee")), "68");
  EXPECT_EQ(text_of(W(coordinate, "Data_c")), "130");
}

TEST_F(CoordinateTest, ALongTextXKeepsNineCharactersInItsFile) {
  GtkWidget* w = apri();
  set_text(W(w, "colonne_testo"), "123456789012");
  set_text(W(w, "linee_testo"), "5");
  clicca(w, "btt_salva_testo");
  // The field is 10 bytes with a closing zero, so 9 of the 12 characters are kept and the Y at
  // offset 10 is not overwritten.
  EXPECT_EQ(env->read("coordinate_testo.bin"), campi("123456789", "5"));
}

TEST_F(CoordinateTest, DefaultButtonsFillTheEntriesAndSaveNothing) {
  // Written before the window opens, because that is when the files are read.
  env->write("coordinate_data.bin", campi("7", "8"));
  GtkWidget* w = apri();
  EXPECT_EQ(text_of(W(w, "Data_c")), "7");
  struct Case {
    const char *button, *x_entry, *y_entry, *x, *y;
  } cases[] = {
      {"def_coord_btt", "colonne", "linee", "130", "68"},
      {"def_coord_txt", "colonne_testo", "linee_testo", "10", "50"},
      {"def_coord_data", "Data_c", "Data_l", "100", "81"},
      {"asp_def", "asse_x", "asse_y", "110", "36"},
  };
  for (const auto& c : cases) {
    // A save prints a line, so empty output is a first sign that nothing was written; the file
    // checks after the loop confirm it.
    EXPECT_EQ(clicca(w, c.button), "");
    EXPECT_EQ(text_of(W(w, c.x_entry)), c.x) << c.button;
    EXPECT_EQ(text_of(W(w, c.y_entry)), c.y) << c.button;
  }
  // The entries now show 100 and 81, yet the file keeps the old pair until the save button is
  // used.
  EXPECT_EQ(env->read("coordinate_data.bin"), campi("7", "8"));
  EXPECT_FALSE(env->exists("coordinate.bin"));
  EXPECT_FALSE(env->exists("coordinate_asp.bin"));
}

TEST_F(CoordinateTest, TwoWindowsEachActOnThemselvesAlsoAfterTheNewerCloses) {
  GtkWidget* primo = apri();
  GtkWidget* secondo = apri();
  ASSERT_NE(primo, secondo);
  EXPECT_EQ(coordinate, secondo);
  // The older window is clicked while coordinate names the newer one, so a handler that relied on
  // the pointer would change the wrong entry.
  click(W(primo, "button_dx"));
  EXPECT_EQ(text_of(W(primo, "colonne")), "1");
  EXPECT_EQ(text_of(W(secondo, "colonne")), "");
  click(W(secondo, "def_coord_btt"));
  EXPECT_EQ(text_of(W(primo, "colonne")), "1");

  click(W(secondo, "coordinate_chiudi"));
  // The pointer is cleared although primo is still open, and the clicks that follow have to work
  // without it.
  EXPECT_EQ(coordinate, nullptr);
  EXPECT_EQ(windows_titled("Coordinate di stampa").size(), 1u);
  click(W(primo, "button_dx"));
  EXPECT_EQ(text_of(W(primo, "colonne")), "2");
  set_text(W(primo, "linee"), "9");
  EXPECT_EQ(clicca(primo, "ok_coord_btt"), "X = 2 Y = 9\n");
  EXPECT_EQ(env->read("coordinate.bin"), campi("2", "9"));

  // A newer window, then the older closed: the pointer still names the newer.
  GtkWidget* terzo = apri();
  click(W(primo, "asp_exit"));
  // Closing a window clears the pointer just when it names that window; here it names terzo and
  // has to stay.
  EXPECT_EQ(coordinate, terzo);
  EXPECT_EQ(text_of(W(terzo, "linee")), "9");  // the position saved above
  click(W(terzo, "button_dn"));
  EXPECT_EQ(text_of(W(terzo, "linee")), "10");
}

TEST_F(CoordinateTest, AnUnwritableFileIsLeftAloneSilently) {
  // A folder cannot be opened as a file for writing, even by a user whom permission bits would not
  // stop, so the save fails on any account.
  g_mkdir(env->path("coordinate.bin").c_str(), 0700);  // a folder where the file should be
  GtkWidget* w = apri();
  set_text(W(w, "colonne"), "1");
  set_text(W(w, "linee"), "2");
  // The line is printed for a successful write, so a failed one shows no text, and the window
  // stays open with its entries.
  EXPECT_EQ(clicca(w, "ok_coord_btt"), "");
  EXPECT_TRUE(g_file_test(env->path("coordinate.bin").c_str(), G_FILE_TEST_IS_DIR));
  EXPECT_NE(coordinate, nullptr);
}

TEST_F(CoordinateTest, EachCloseButtonClosesTheWholeWindow) {
  for (const char* b : {"coordinate_chiudi", "chiudi_def_txt", "chiudi_def_data", "asp_exit"}) {
    GtkWidget* w = apri();
    // Leaves an unsaved change in the entry, so the missing file afterwards shows that closing
    // discards it, whichever page's button is used.
    set_text(W(w, "colonne"), "5");
    click(W(w, b));
    EXPECT_TRUE(windows_titled("Coordinate di stampa").empty()) << b;
    EXPECT_FALSE(env->exists("coordinate.bin")) << b;
  }
}

}  // namespace
