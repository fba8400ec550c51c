#include <gtest/gtest.h>

#include <glib/gstdio.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "common/clock.h"
#include "registries/materie_prime_window.h"
#include "shell/deskbase.h"
#include "shell/openers.h"
#include "shell/support.h"
#include "shell/windows.h"
#include "support/ui_env.h"

using namespace vdl_test;

namespace {

// Adds nothing to UiTest; it only gives these tests a suite name of their own, so they can be
// selected as a group.
class ShellTest : public UiTest {};

TEST_F(ShellTest, MainWindowShowsNineIconsWithTheirCaptionsInOrder) {
  apri_deskbase_principale();
  pump();
  ASSERT_NE(deskbase, nullptr);
  EXPECT_STREQ(gtk_window_get_title(GTK_WINDOW(deskbase)), "Verdalis");
  GtkTreeModel* model = gtk_icon_view_get_model(GTK_ICON_VIEW(W(deskbase, "iconview1")));
  // This has to be an ASSERT: the loop below indexes expected[i] with no bound of its own, so a
  // tenth row would read past the nine captions.
  ASSERT_EQ(gtk_tree_model_iter_n_children(model, nullptr), 9);
  const char* expected[] = {"Nova prescrizione",
                            "Registro prescrizioni",
                            "Materie prime",
                            "Anagrafica pazienti",
                            "Anagrafica medici",
                            "Convertitore",
                            "Stampe",
                            "Impostazioni",
                            "About"};
  GtkTreeIter it;
  gboolean ok = gtk_tree_model_get_iter_first(model, &it);
  // The iterator and i advance together, which ties each row's position to its caption.
  // gtk_tree_model_iter_next returns FALSE after the last row and so ends the loop.
  for (int i = 0; ok; ++i, ok = gtk_tree_model_iter_next(model, &it)) {
    gchar* caption = nullptr;
    GdkPixbuf* pic = nullptr;
    // gtk_tree_model_get hands out a copy of the string and a new reference to the picture, so
    // both are released in every round. The -1 ends the list of column and pointer pairs.
    gtk_tree_model_get(model, &it, 0, &caption, 1, &pic, -1);
    // The store holds the caption as markup, so the whole wrapped string is compared: row 6 must
    // be the word Stampe inside the bold 8-point span, not the bare word.
    EXPECT_EQ(std::string(caption), std::string("<span font_desc=\"Sans Bold 8\">") + expected[i] + "</span>");
    EXPECT_NE(pic, nullptr) << "icon " << i << " has no picture";
    g_free(caption);
    if (pic) g_object_unref(pic);
  }
  EXPECT_EQ(text_of(W(deskbase, "label_release")), "1.12.0");
}

TEST_F(ShellTest, ClockShowsOraAndTheFixedTime) {
  apri_deskbase_principale();
  pump();
  std::string clock = text_of(W(deskbase, "orologio"));
  // Searching backwards from position 0 can only match at the very start, so this is a "starts
  // with" test; text without the prefix yields npos rather than 0.
  ASSERT_EQ(clock.rfind("Ora: ", 0), 0u) << clock;
  // The locale decides the format; the fixed minute and second are in it.
  EXPECT_NE(clock.find("20"), std::string::npos) << clock;
  EXPECT_NE(clock.find("30"), std::string::npos) << clock;
  // Calls the clock update directly. TRUE is what GLib expects from a timeout callback that wants
  // to be called again; FALSE would end its timer.
  EXPECT_TRUE(setTime(deskbase));
}

TEST_F(ShellTest, SecondRequestPresentsTheSameMainWindow) {
  apri_deskbase_principale();
  GtkWidget* first = deskbase;
  apri_deskbase_principale();
  EXPECT_EQ(deskbase, first);
  // Comparing the pointers alone would miss an extra window that was opened but not stored in
  // deskbase, so the windows with that title are counted too.
  EXPECT_EQ(windows_titled("Verdalis").size(), 1u);
}

TEST_F(ShellTest, MenuItemsCarryTheirShortcutsAndPictures) {
  apri_deskbase_principale();
  pump();
  // Ctrl+N and Ctrl+M on the main window activate their menu items.
  struct Case {
    const char* item;
    guint key;
  };
  for (const Case& c : {Case{"nuova_prescrizione_menu", GDK_KEY_n}, Case{"anagrafica_medici1", GDK_KEY_m}}) {
    int activations = 0;
    // The swapped connection passes &activations as the first argument, so the lambda can count
    // through it. The unary plus turns the captureless lambda into a plain function pointer, which
    // the G_CALLBACK cast needs.
    gulong id =
        g_signal_connect_swapped(W(deskbase, c.item), "activate", G_CALLBACK(+[](int* n) { ++*n; }), &activations);
    // Asks the accelerator groups attached to the window directly, so neither a key event nor
    // keyboard focus is needed. TRUE means that some accelerator handled the key; the counter then
    // proves it was this item's.
    EXPECT_TRUE(gtk_accel_groups_activate(G_OBJECT(deskbase), c.key, GDK_CONTROL_MASK)) << c.item;
    EXPECT_EQ(activations, 1) << c.item;
    // activations lives for one round only. A handler left connected would write through a
    // dangling pointer the next time the item is activated.
    g_signal_handler_disconnect(W(deskbase, c.item), id);
  }
  GtkWidget* quit = W(deskbase, "esci2");
  // The label is returned raw, with the underscore that marks the mnemonic letter, so it is part
  // of the expected text.
  EXPECT_STREQ(gtk_menu_item_get_label(GTK_MENU_ITEM(quit)), "_Quit");
  G_GNUC_BEGIN_IGNORE_DEPRECATIONS
  GtkWidget* img = gtk_image_menu_item_get_image(GTK_IMAGE_MENU_ITEM(quit));
  G_GNUC_END_IGNORE_DEPRECATIONS
  ASSERT_NE(img, nullptr);
  // The storage type tells whether the picture was really loaded: a file that cannot be found
  // leaves GTK_IMAGE_EMPTY, as MissingPictureGivesEmptyImageAndWarning shows.
  EXPECT_EQ(gtk_image_get_storage_type(GTK_IMAGE(img)), GTK_IMAGE_PIXBUF);
  EXPECT_FALSE(gtk_widget_get_sensitive(W(deskbase, "separatormenuitem2")));
}

TEST_F(ShellTest, LookupWidgetClimbsOutOfAMenu) {
  apri_deskbase_principale();
  // A GTK menu sits in a popup window of its own, not below the main window. Plain parent links
  // would therefore end at that popup; the lookup has to pass from the menu to the item it is
  // attached to.
  GtkWidget* menu = W(deskbase, "menuitem2_menu");
  ASSERT_TRUE(GTK_IS_MENU(menu));
  EXPECT_EQ(lookup_widget(menu, "orologio"), W(deskbase, "orologio"));
  // Starts one level deeper: from the item to its menu, then from the menu to the widget it is
  // attached to, and on up to the main window.
  EXPECT_EQ(lookup_widget(W(deskbase, "esci2"), "iconview1"), W(deskbase, "iconview1"));
}

TEST_F(ShellTest, LookupWidgetFollowsGladeParentKeyAndWarnsWhenMissing) {
  apri_deskbase_principale();
  GtkWidget* popup = gtk_menu_new();
  // A new widget starts with a floating reference. Sinking it makes the test the owner, which the
  // g_object_unref at the end balances.
  g_object_ref_sink(popup);
  g_object_set_data(G_OBJECT(popup), "GladeParentKey", W(deskbase, "event_menu"));
  // A menu with no attach widget climbs through its GladeParentKey.
  EXPECT_EQ(lookup_widget(popup, "label_release"), W(deskbase, "label_release"));
  {
    // The block limits the catcher's lifetime to the one lookup that is meant to fail.
    LogCatcher log;
    EXPECT_EQ(lookup_widget(deskbase, "non_esiste"), nullptr);
    EXPECT_TRUE(log.contains("Widget not found: non_esiste"));
  }
  g_object_unref(popup);
}

TEST_F(ShellTest, UnknownColourSlotChangesNothing) {
  // The box is never shown or put in a window; its colours are read straight from its style
  // context, so no drawing is needed.
  GtkWidget* box = gtk_event_box_new();
  g_object_ref_sink(box);
  GtkStyleContext* ctx = gtk_widget_get_style_context(box);
  GdkRGBA before, after, green;
  G_GNUC_BEGIN_IGNORE_DEPRECATIONS
  gtk_style_context_get_background_color(ctx, GTK_STATE_FLAG_NORMAL, &before);
  // No slot has this name, so the call has to leave the box as it was. The colour read before it
  // is compared with the one read after it, which keeps the check independent of the theme.
  setcolor(255, 0, 0, box, "bg_sbagliato");
  gtk_style_context_get_background_color(ctx, GTK_STATE_FLAG_NORMAL, &after);
  EXPECT_TRUE(gdk_rgba_equal(&before, &after));
  setcolor(0, 255, 0, box, "bg_normal");
  gtk_style_context_get_background_color(ctx, GTK_STATE_FLAG_NORMAL, &green);
  // The channels run from 0 to 1, and 255 and 0 map exactly onto those ends, so an exact
  // comparison works here. MainWindowBackgroundColours uses values in between and needs a
  // tolerance.
  EXPECT_DOUBLE_EQ(green.green, 1.0);
  EXPECT_DOUBLE_EQ(green.red, 0.0);
  // A later change of another slot keeps the first one.
  setcolor(0, 0, 255, box, "fg_normal");
  // Reuses after for the background as it stands once the text colour has been set; it must still
  // equal the green stored above.
  gtk_style_context_get_background_color(ctx, GTK_STATE_FLAG_NORMAL, &after);
  EXPECT_TRUE(gdk_rgba_equal(&green, &after));
  G_GNUC_END_IGNORE_DEPRECATIONS
  GdkRGBA fg;
  gtk_style_context_get_color(ctx, GTK_STATE_FLAG_NORMAL, &fg);
  EXPECT_DOUBLE_EQ(fg.blue, 1.0);
  g_object_unref(box);
}

TEST_F(ShellTest, TwoMessagesOpenTwoBoxesAndClosingOneKeepsTheOther) {
  messaggio("Primo");
  // mex holds only the latest box, so the first one is saved before the second message replaces
  // it.
  GtkWidget* first = mex;
  messaggio("Secondo");
  GtkWidget* second = mex;
  pump();
  ASSERT_NE(first, second);
  auto boxes = windows_titled("Messaggio");
  EXPECT_EQ(boxes.size(), 2u);
  EXPECT_EQ(text_of(W(first, "mex_label")), "Primo");
  EXPECT_EQ(text_of(W(second, "mex_label")), "Secondo");
  EXPECT_FALSE(gtk_window_get_modal(GTK_WINDOW(first)));
  EXPECT_FALSE(gtk_window_get_resizable(GTK_WINDOW(first)));
  click(W(first, "chiudi_mex"));
  boxes = windows_titled("Messaggio");
  // An ASSERT, because boxes[0] is read next and an empty result would have no element there.
  ASSERT_EQ(boxes.size(), 1u);
  // Checking which box is left, and not just how many, catches a close button that destroys the
  // box mex points to instead of its own.
  EXPECT_EQ(boxes[0], second);
}

TEST_F(ShellTest, ArcViewTwiceKeepsTheFirstLayoutAndStore) {
  GtkWidget* view = gtk_tree_view_new();
  g_object_ref_sink(view);
  make_arc_view(view, "user.png", "Pazienti");
  // The store is remembered so that the second call can be shown to keep it: the global must still
  // hold the same pointer, and the view must still use it as its model.
  GtkListStore* store = arc_list;
  ASSERT_NE(store, nullptr);
  EXPECT_EQ(gtk_tree_view_get_n_columns(GTK_TREE_VIEW(view)), 2u);
  EXPECT_EQ(gtk_tree_view_column_get_fixed_width(gtk_tree_view_get_column(GTK_TREE_VIEW(view), 0)), 28);
  // Everything differs in this call except the view. Two columns and the title Pazienti afterwards
  // show that the repeat was ignored; appending would give four columns, and replacing would give
  // the title Altro.
  make_arc_view(view, "cn.png", "Altro");
  EXPECT_EQ(arc_list, store);
  EXPECT_EQ(gtk_tree_view_get_n_columns(GTK_TREE_VIEW(view)), 2u);
  EXPECT_STREQ(gtk_tree_view_column_get_title(gtk_tree_view_get_column(GTK_TREE_VIEW(view), 1)), "Pazienti");
  EXPECT_EQ(gtk_tree_view_get_model(GTK_TREE_VIEW(view)), GTK_TREE_MODEL(store));
  g_object_unref(view);
}

TEST_F(ShellTest, ViewAllReplacesColumnsAndEmptyIconMeansAsl) {
  GtkWidget* view = gtk_tree_view_new();
  g_object_ref_sink(view);
  make_view_all(view, "cn.png", "Prima");
  // Here a repeat replaces the layout, unlike make_arc_view. The store returned by this second
  // call is the one the view must end up with.
  GtkListStore* store = make_view_all(view, "", "Sostanze");
  EXPECT_STREQ(pixmap_file, "../img/mini/asl.png");
  ASSERT_NE(pixbuf, nullptr);
  // Two columns, not four: the pair made by the first call has to be removed before the new pair
  // is added.
  EXPECT_EQ(gtk_tree_view_get_n_columns(GTK_TREE_VIEW(view)), 2u);
  EXPECT_EQ(gtk_tree_view_column_get_fixed_width(gtk_tree_view_get_column(GTK_TREE_VIEW(view), 0)), 36);
  EXPECT_STREQ(gtk_tree_view_column_get_title(gtk_tree_view_get_column(GTK_TREE_VIEW(view), 1)), "Sostanze");
  EXPECT_EQ(gtk_tree_view_get_model(GTK_TREE_VIEW(view)), GTK_TREE_MODEL(store));
  EXPECT_TRUE(gtk_tree_view_get_headers_visible(GTK_TREE_VIEW(view)));
  g_object_unref(view);
}

TEST_F(ShellTest, UnreadableRowIconLeavesListWithoutIcon) {
  GtkWidget* view = gtk_tree_view_new();
  g_object_ref_sink(view);
  // Capturing must start before the call, and GetCapturedStderr both ends it and returns the text.
  // The message is looked for on standard error here, not through LogCatcher.
  testing::internal::CaptureStderr();
  make_view2(view, "manca.png", "Sostanze");
  std::string err = testing::internal::GetCapturedStderr();
  EXPECT_NE(err.find("Impossibile leggere il file di immagine ../img/mini/manca.png"), std::string::npos) << err;
  EXPECT_EQ(pixbuf, nullptr);
  // A missing icon is not fatal: pixbuf ends up null, yet the list store is still created, so the
  // rows can be shown without a picture.
  EXPECT_NE(lista2, nullptr);
  g_object_unref(view);
}

TEST_F(ShellTest, MissingPictureGivesEmptyImageAndWarning) {
  LogCatcher log;
  // create_pixmap returns an image widget even when the file is missing, so its callers can place
  // the result without checking it for null.
  GtkWidget* img = create_pixmap(nullptr, "non_esiste.png");
  g_object_ref_sink(img);
  EXPECT_EQ(gtk_image_get_storage_type(GTK_IMAGE(img)), GTK_IMAGE_EMPTY);
  EXPECT_TRUE(log.contains("Couldn't find pixmap file: non_esiste.png"));
  g_object_unref(img);
  GtkWidget* ok = create_pixmap(nullptr, "user-info.png");
  g_object_ref_sink(ok);
  EXPECT_EQ(gtk_image_get_storage_type(GTK_IMAGE(ok)), GTK_IMAGE_PIXBUF);
  g_object_unref(ok);
}

TEST_F(ShellTest, TextToFillsAnEntryByName) {
  apri_deskbase_principale();
  GtkWidget* entry = gtk_entry_new();
  // The entry is never packed into the window. It can be found only through this data key, which
  // is how a widget is registered under a name.
  g_object_set_data(G_OBJECT(deskbase), "prova", entry);
  g_object_ref_sink(entry);
  text_to(deskbase, "prova", "abc");
  EXPECT_EQ(text_of(entry), "abc");
  // Null text has to clear the entry. Because it holds abc at this point, a call that ignored null
  // would leave that text behind and fail the next check.
  text_to(deskbase, "prova", nullptr);
  EXPECT_EQ(text_of(entry), "");
  // Data set without a destroy function holds no reference. The key is cleared before the entry is
  // released, so the window is not left with a pointer to a freed widget.
  g_object_set_data(G_OBJECT(deskbase), "prova", nullptr);
  g_object_unref(entry);
}

// The main window's parts, their sizes and where each sits.
TEST_F(ShellTest, MainWindowLayoutFollowsItsDescription) {
  apri_deskbase_principale();
  pump();
  // A null parent skips only the direct-parent check. For ag_label1, for example, the size of 150
  // x 16 is compared here and its place inside event_rel is checked by the second table.
  struct Part {
    const char* name;
    const char* parent;  // nearest named container
    int width, height;   // size request, -1 when free
  };
  const Part parts[] = {
      {"menubar2", "alignment92", 478, 38},
      {"event_menu", "vbox55", -1, -1},
      {"vbox55", "vbox_base", -1, 315},
      {"scrolledwindow8", "event_menu", -1, -1},
      {"iconview1", "scrolledwindow8", -1, -1},
      {"Image_desk", "vbox_base", -1, -1},
      {"ag_label1", nullptr, 150, 16},
      {"image11", nullptr, 32, 50},
      {"label_release", nullptr, 110, 16},
      {"frame2", "event_licenza1", 65, 62},
      {"image12", nullptr, 120, 32},
      {"frame19", nullptr, 40, 36},
      {"eventime", "frame19", -1, -1},
      {"orologio", "eventime", -1, 30},
      {"image_protect", nullptr, -1, 54},
  };
  for (const Part& p : parts) {
    GtkWidget* w = W(deskbase, p.name);
    ASSERT_NE(w, nullptr) << p.name;
    int width = 0, height = 0;
    // This reads the requested size, not the allocated one, so the result does not change with
    // theme, font or screen. GTK reports -1 for a side that was never set, as with the width of
    // vbox55.
    gtk_widget_get_size_request(w, &width, &height);
    EXPECT_EQ(width, p.width) << p.name;
    EXPECT_EQ(height, p.height) << p.name;
    if (p.parent) {
      EXPECT_EQ(gtk_widget_get_parent(w), W(deskbase, p.parent)) << p.name;
    }
  }
  // The release row, the separator strip and the clock row each sit in their
  // own event box, the base in a white one between two 42 x 17 spacers.
  const std::pair<const char*, const char*> inside[] = {
      {"ag_label1", "event_rel"},    {"image11", "event_rel"},      {"label_release", "event_rel"},
      {"image12", "event_licenza1"}, {"frame19", "event_licenza1"}, {"image_protect", "event_licenza1"},
      {"vbox_base", "event_base"},   {"vbox55", "event_base"},      {"iconview1", "event_base"},
  };
  // Ancestry holds at any depth, so containers in between may change without breaking these pairs.
  // The parent column of the first table is stricter and accepts only the immediate container.
  for (const auto& [child, box] : inside)
    EXPECT_TRUE(gtk_widget_is_ancestor(W(deskbase, child), W(deskbase, box))) << child << " in " << box;
  GtkWidget* strip = gtk_bin_get_child(GTK_BIN(W(deskbase, "eventbox3")));
  ASSERT_TRUE(GTK_IS_SEPARATOR(strip));
  int sw = 0, sh = 0;
  gtk_widget_get_size_request(strip, &sw, &sh);
  EXPECT_EQ(sh, 6);
  // The parent of vbox_base has no name in these tables, so it is reached from its child. The
  // returned list belongs to the caller and is freed below; the widgets in it do not.
  GList* row = gtk_container_get_children(GTK_CONTAINER(gtk_widget_get_parent(W(deskbase, "vbox_base"))));
  ASSERT_EQ(g_list_length(row), 3u);
  // Visits only the first and the last node of the three, the two spacers, and skips vbox_base
  // between them.
  for (GList* l : {row, g_list_last(row)}) {
    int w = 0, h = 0;
    gtk_widget_get_size_request(GTK_WIDGET(l->data), &w, &h);
    EXPECT_EQ(w, 42);
    EXPECT_EQ(h, 17);
  }
  g_list_free(row);

  EXPECT_EQ(gtk_frame_get_shadow_type(GTK_FRAME(W(deskbase, "frame2"))), GTK_SHADOW_NONE);
  EXPECT_EQ(gtk_frame_get_shadow_type(GTK_FRAME(W(deskbase, "frame19"))), GTK_SHADOW_IN);
  GtkWidget* frame_label = gtk_frame_get_label_widget(GTK_FRAME(W(deskbase, "frame2")));
  ASSERT_TRUE(GTK_IS_LABEL(frame_label));
  EXPECT_STREQ(gtk_label_get_label(GTK_LABEL(frame_label)), "<b>Verdalis</b>");
  EXPECT_TRUE(gtk_label_get_use_markup(GTK_LABEL(frame_label)));
  GtkScrolledWindow* scroll = GTK_SCROLLED_WINDOW(W(deskbase, "scrolledwindow8"));
  // Both start as NEVER, a value the test does not expect, so AUTOMATIC can only have come from
  // the getter.
  GtkPolicyType h = GTK_POLICY_NEVER, v = GTK_POLICY_NEVER;
  gtk_scrolled_window_get_policy(scroll, &h, &v);
  EXPECT_EQ(h, GTK_POLICY_AUTOMATIC);
  EXPECT_EQ(v, GTK_POLICY_AUTOMATIC);
  EXPECT_EQ(gtk_scrolled_window_get_shadow_type(scroll), GTK_SHADOW_IN);
  EXPECT_EQ(gtk_container_get_border_width(GTK_CONTAINER(W(deskbase, "iconview1"))), 1u);

  GtkWindow* win = GTK_WINDOW(deskbase);
  int ww = 0, wh = 0;
  gtk_widget_get_size_request(deskbase, &ww, &wh);
  // For a window the size request is also its minimum, so the user cannot make it smaller than 800
  // x 600.
  EXPECT_EQ(ww, 800);
  EXPECT_EQ(wh, 600);
  EXPECT_EQ(gtk_window_get_gravity(win), GDK_GRAVITY_CENTER);
  EXPECT_FALSE(gtk_window_get_focus_on_map(win));
  EXPECT_TRUE(gtk_widget_get_can_focus(deskbase));
  EXPECT_TRUE(gtk_widget_get_can_default(deskbase));
  EXPECT_TRUE(gtk_widget_get_visible(deskbase));

  // The pictures of the window, each found in the picture directory.
  const std::pair<const char*, const char*> pictures[] = {
      {"Image_desk", "opengraph-icon.png"},
      {"image11", "Release.png"},
      {"image12", "OS_cross.png"},
      {"image_protect", "unprotected.png"},
  };
  for (const auto& [image, file] : pictures) {
    EXPECT_EQ(gtk_image_get_storage_type(GTK_IMAGE(W(deskbase, image))), GTK_IMAGE_PIXBUF) << image;
    gchar* path = nullptr;
    g_object_get(W(deskbase, image), "file", &path, nullptr);
    // Only the end of the path is compared, as its directory may be given in several ways. The
    // leading slash forces a whole file name: a path ending in NewRelease.png would not pass for
    // Release.png.
    EXPECT_TRUE(path && g_str_has_suffix(path, std::string("/").append(file).c_str())) << image << ": " << path;
    g_free(path);
  }
}

TEST_F(ShellTest, IconViewLaysItemsOutVerticallyWithItsSpacing) {
  apri_deskbase_principale();
  GtkIconView* view = GTK_ICON_VIEW(W(deskbase, "iconview1"));
  // The globals iconview and icon_list must refer to the widget and the model of the window that
  // is open, because other code and tests reach the icons through them.
  EXPECT_EQ(iconview, GTK_WIDGET(view));
  EXPECT_EQ(GTK_TREE_MODEL(icon_list), gtk_icon_view_get_model(view));
  // The picture (column 1) above the caption (column 0, markup).
  GtkCellArea* area = gtk_cell_layout_get_area(GTK_CELL_LAYOUT(view));
  // The cells come in the order they were packed, so the picture is expected first. Only the list
  // is freed below; the renderers stay owned by the view, and the two pointers remain valid after
  // it.
  GList* cells = gtk_cell_layout_get_cells(GTK_CELL_LAYOUT(view));
  ASSERT_EQ(g_list_length(cells), 2u);
  GtkCellRenderer* picture = GTK_CELL_RENDERER(cells->data);
  GtkCellRenderer* caption = GTK_CELL_RENDERER(cells->next->data);
  g_list_free(cells);
  ASSERT_TRUE(GTK_IS_CELL_RENDERER_PIXBUF(picture));
  ASSERT_TRUE(GTK_IS_CELL_RENDERER_TEXT(caption));
  // The cell area knows which model column feeds each renderer property. Swapped columns would
  // leave both renderers in place and still show nothing useful, so the mapping is checked as well
  // as the types.
  EXPECT_EQ(gtk_cell_area_attribute_get_column(area, picture, "pixbuf"), 1);
  EXPECT_EQ(gtk_cell_area_attribute_get_column(area, caption, "markup"), 0);
  EXPECT_EQ(gtk_icon_view_get_item_orientation(view), GTK_ORIENTATION_VERTICAL);
  EXPECT_EQ(gtk_icon_view_get_spacing(view), 20);
  EXPECT_EQ(gtk_icon_view_get_item_width(view), 150);
  // The remembered parts are the window's own.
  EXPECT_EQ(event_menu, W(deskbase, "event_menu"));
  EXPECT_EQ(eventbox3, W(deskbase, "eventbox3"));
  EXPECT_EQ(label_release, W(deskbase, "label_release"));
}

// The nine pictures are drawn at the size the icons show them (64 x 64):
// none is scaled down from a larger picture, which blurs its lines.
TEST_F(ShellTest, MenuPicturesAreShownAtTheSizeTheyAreDrawnAt) {
  apri_deskbase_principale();
  GtkTreeModel* model = GTK_TREE_MODEL(icon_list);
  ASSERT_EQ(gtk_tree_model_iter_n_children(model, nullptr), 9);
  GtkTreeIter it;
  int i = 0;
  // i moves with the iterator because it also names the file: the row at position 3 is compared
  // with ../img/menu/3.png. The two advance in the same step so that they cannot drift apart.
  for (gboolean ok = gtk_tree_model_get_iter_first(model, &it); ok; ok = gtk_tree_model_iter_next(model, &it), ++i) {
    GdkPixbuf* shown = nullptr;
    gtk_tree_model_get(model, &it, 1, &shown, -1);
    ASSERT_NE(shown, nullptr) << "icon " << i;
    EXPECT_EQ(gdk_pixbuf_get_width(shown), 64) << "icon " << i;
    EXPECT_EQ(gdk_pixbuf_get_height(shown), 64) << "icon " << i;
    g_object_unref(shown);
    const std::string file = "../img/menu/" + std::to_string(i) + ".png";
    int w = 0, h = 0;
    // Reads the size from the file itself. The size in the store alone would prove nothing: a 128
    // x 128 file scaled down on loading would also show up there as 64 x 64.
    ASSERT_NE(gdk_pixbuf_get_file_info(file.c_str(), &w, &h), nullptr) << file;
    EXPECT_EQ(w, 64) << file;
    EXPECT_EQ(h, 64) << file;
  }
}

TEST_F(ShellTest, MainWindowBackgroundColours) {
  apri_deskbase_principale();
  pump();
  struct Colour {
    const char* box;
    int r, g, b;
  };
  const Colour colours[] = {
      {"event_base", 255, 255, 255},     {"event_menu", 250, 255, 255}, {"event_rel", 255, 255, 255},
      {"event_licenza1", 210, 220, 230}, {"eventbox3", 118, 198, 214},  {"eventime", 198, 209, 245},
  };
  // GTK keeps each channel as a fraction, so 210 is held as 210/255. Multiplying back by 255 may
  // miss the whole number by a rounding error, hence the tolerance of 1e-6 in place of equality.
  for (const Colour& c : colours) {
    GdkRGBA got;
    G_GNUC_BEGIN_IGNORE_DEPRECATIONS
    gtk_style_context_get_background_color(gtk_widget_get_style_context(W(deskbase, c.box)), GTK_STATE_FLAG_NORMAL,
                                           &got);
    G_GNUC_END_IGNORE_DEPRECATIONS
    EXPECT_NEAR(got.red * 255, c.r, 1e-6) << c.box;
    EXPECT_NEAR(got.green * 255, c.g, 1e-6) << c.box;
    EXPECT_NEAR(got.blue * 255, c.b, 1e-6) << c.box;
  }
}

// Every menu entry: where it is, its caption, picture and handler.
TEST_F(ShellTest, MenuBarHasEveryEntryWithCaptionPictureAndHandler) {
  apri_deskbase_principale();
  pump();
  struct Entry {
    const char* menu;  // submenu the item sits in, nullptr for the bar
    const char* item;
    const char* caption;
    const char* picture;
    GCallback handler;
  };
  const Entry entries[] = {
      {nullptr, "menuitem2", "_Menu", "cn.png", nullptr},
      {"menuitem2_menu", "nuova_prescrizione_menu", "Nuova prescrizione", "mini_alizams.png",
       G_CALLBACK(on_nuova_prescrizione_menu_activate)},
      {"menuitem2_menu", "archivio_prescrizioni1", "Registro prescrizioni", "mini_prescrizioni.png",
       G_CALLBACK(on_archivio_prescrizioni1_activate)},
      {"menuitem2_menu", "numera", "Anagrafica pazienti", "mini_pazienti.png", G_CALLBACK(on_pazienti_activate)},
      {"menuitem2_menu", "anagrafica_medici1", "Anagrafica medici", "frm.png",
       G_CALLBACK(on_anagrafica_medici1_activate)},
      {"menuitem2_menu", "sostanze", "Materie Prime", "avogadro2.png", G_CALLBACK(on_sostanze_activate)},
      {"menuitem2_menu", "esci2", "_Quit", "exit_menu.png", G_CALLBACK(on_esci2_activate)},
      {nullptr, "registro_menu", "_Registro", "mini_prescrizioni.png", nullptr},
      {"registro_menu_menu", "esporta_csv", "Esporta _CSV", "modelli.png", G_CALLBACK(on_esporta_csv_activate)},
      {"registro_menu_menu", "esporta_raccolta_dati", "Esporta _raccolta dati", "mini_pazienti.png",
       G_CALLBACK(on_esporta_raccolta_dati_activate)},
      {"registro_menu_menu", "piani_in_scadenza", "_Piani in scadenza", "Attenzione-mini.png",
       G_CALLBACK(on_piani_in_scadenza_activate)},
      {nullptr, "impostazioni1", "_Impostazioni", "mt_settings.png", nullptr},
      {"impostazioni1_menu", "sicurezza", "Impostazioni di sicurezza", "mini_protezione.png",
       G_CALLBACK(on_sicurezza_activate)},
      {"impostazioni1_menu", "posizione_timbro", "Posizione timbro", "posizione_timbro.png",
       G_CALLBACK(on_posizione_timbro_activate)},
      {"impostazioni1_menu", "seleziona_modello_piano_terapeutico1", "Seleziona Modello Piano Terapeutico",
       "mini_modelli.png", G_CALLBACK(on_seleziona_modello_piano_terapeutico1_activate)},
      {"impostazioni1_menu", "seleziona_medico_predefinito1", "Seleziona medico predefinito", "mini_selezione.png",
       G_CALLBACK(on_seleziona_medico_predefinito1_activate)},
      {"impostazioni1_menu", "backup_dati_menu", "Backup dei dati", "mini_backup.png",
       G_CALLBACK(on_backup_dati_activate)},
      {"impostazioni1_menu", "ripristina_backup_menu", "Ripristina da backup", "mini_ripristino.png",
       G_CALLBACK(on_ripristina_backup_activate)},
      {nullptr, "utilit__1", "_Utilità", "utils18.png", nullptr},
      {"utilit__1_menu", "aggiorna_formato_registro1", "Aggiorna formato registro", "Attenzione-mini.png",
       G_CALLBACK(on_aggiorna_formato_registro1_activate)},
      {nullptr, "stampe1", "_Stampe", "printer22.png", nullptr},
      {"stampe1_menu", "modelli_proscrizione1", "Modelli di prescrizione", "modelli.png",
       G_CALLBACK(on_modelli_proscrizione1_activate)},
  };
  std::map<std::string, std::vector<std::string>> order;
  for (const Entry& e : entries) {
    GtkWidget* item = W(deskbase, e.item);
    ASSERT_TRUE(GTK_IS_IMAGE_MENU_ITEM(item)) << e.item;
    const char* container = e.menu ? e.menu : "menubar2";
    EXPECT_EQ(gtk_widget_get_parent(item), W(deskbase, container)) << e.item;
    order[container].push_back(e.item);
    EXPECT_STREQ(gtk_menu_item_get_label(GTK_MENU_ITEM(item)), e.caption);
    EXPECT_EQ(gtk_menu_item_get_use_underline(GTK_MENU_ITEM(item)), strchr(e.caption, '_') != nullptr) << e.item;
    G_GNUC_BEGIN_IGNORE_DEPRECATIONS
    GtkWidget* img = gtk_image_menu_item_get_image(GTK_IMAGE_MENU_ITEM(item));
    G_GNUC_END_IGNORE_DEPRECATIONS
    ASSERT_TRUE(GTK_IS_IMAGE(img)) << e.item;
    EXPECT_EQ(gtk_image_get_storage_type(GTK_IMAGE(img)), GTK_IMAGE_PIXBUF) << e.item;
    gchar* path = nullptr;
    g_object_get(img, "file", &path, nullptr);
    EXPECT_TRUE(path && g_str_has_suffix(path, (std::string("/") + e.picture).c_str())) << e.item << ": " << path;
    g_free(path);
    if (e.handler)
      EXPECT_NE(g_signal_handler_find(item, G_SIGNAL_MATCH_FUNC, 0, 0, nullptr, reinterpret_cast<gpointer>(e.handler),
                                      nullptr),
                0u)
          << e.item;
    else
      EXPECT_NE(gtk_menu_item_get_submenu(GTK_MENU_ITEM(item)), nullptr) << e.item;
  }
  // Items in the order of the table (the bar also holds its separator).
  order["menubar2"].insert(order["menubar2"].begin() + 4, "separatormenuitem2");
  for (const auto& [container, names] : order) {
    GList* kids = gtk_container_get_children(GTK_CONTAINER(W(deskbase, container.c_str())));
    std::vector<std::string> got;
    for (GList* l = kids; l; l = l->next) got.push_back(gtk_buildable_get_name(GTK_BUILDABLE(l->data)));
    g_list_free(kids);
    EXPECT_EQ(got, names) << container;
  }
  EXPECT_TRUE(GTK_IS_SEPARATOR_MENU_ITEM(W(deskbase, "separatormenuitem2")));
  EXPECT_STREQ(gtk_widget_get_tooltip_text(W(deskbase, "sicurezza")), "Sicurezza dati");
}

// One guarded window: the flag that marks it as open, the position of its icon, its menu handler,
// and the wording for each of the two ways to ask for it. A null handler means that only the icon
// is tried.
struct AlreadyOpen {
  int* flag;
  int icon;  // -1: only the menu entry
  void (*menu)(GtkMenuItem*, gpointer);
  const char* icon_text;
  const char* menu_text;
};

// A guarded window asked for again only brings a message box with the wording
// of the path that asked.
TEST_F(ShellTest, SecondRequestForAGuardedWindowShowsItsMessage) {
  apri_deskbase_principale();
  pump();
  const AlreadyOpen cases[] = {
      {&REGISTRO_OPEN, 1, nullptr, "Registro prescrizioni è già aperto", nullptr},
      {&SOSTANZE_OPEN, 2, on_sostanze_activate, "Archivio materie prime già aperto", "Archivio sostanze già aperto"},
      {&PAZIENTI_OPEN, 3, on_pazienti_activate, "Anagrafica pazienti è già aperta", "Anagrafica pazienti è già aperto"},
      {&MEDICI_OPEN, 4, on_anagrafica_medici1_activate, "Anagrafica medici già aperta",
       "Anagrafica medici è già aperto"},
  };
  // Returns an empty string when the count is wrong or no box exists, so the caller's comparison
  // fails without a null window being used. It uses EXPECT because gtest's ASSERT macros need a
  // function that returns void.
  auto last_message = [](size_t expected_boxes) -> std::string {
    auto boxes = windows_titled("Messaggio");
    EXPECT_EQ(boxes.size(), expected_boxes);
    if (boxes.size() != expected_boxes || !mex) return "";
    return text_of(W(mex, "mex_label"));
  };
  // The boxes are never closed, so the count only grows: 1 after the registry icon, 2 and 3 for
  // the raw materials, 4 and 5 for the patients, 6 and 7 for the doctors.
  size_t boxes = 0;
  // Setting the flag by hand stands in for an open window, so no real registry window is needed.
  // It goes back to 0 at the end of the round, because it is a global that would otherwise keep
  // the window blocked.
  for (const AlreadyOpen& c : cases) {
    *c.flag = 1;
    // The path is the row number in the icon list: 2 is the third icon, Materie prime. Activating
    // by path follows the same route as a double click on that icon.
    GtkTreePath* path = gtk_tree_path_new_from_indices(c.icon, -1);
    on_iconview1_item_activated(GTK_ICON_VIEW(W(deskbase, "iconview1")), path, nullptr);
    gtk_tree_path_free(path);
    pump();
    EXPECT_EQ(last_message(++boxes), c.icon_text);
    if (c.menu) {
      // Called directly with neither item nor data, so the handler has to work without using its
      // arguments.
      c.menu(nullptr, nullptr);
      pump();
      EXPECT_EQ(last_message(++boxes), c.menu_text);
    }
    // A refused request must leave the guard alone; clearing it would let the next request open a
    // second window.
    EXPECT_EQ(*c.flag, 1);
    *c.flag = 0;
  }
}

TEST_F(ShellTest, QuitEndsTheProcessWithStatusOneWritingNothing) {
  apri_deskbase_principale();
  pump();
  GtkWidget* quit = W(deskbase, "esci2");
  // EXPECT_EXIT runs the statement in a child process, so the exit ends only that child and the
  // test goes on with its own window intact.
  EXPECT_EXIT(gtk_menu_item_activate(GTK_MENU_ITEM(quit)), testing::ExitedWithCode(1), "");
  // The same check for closing by the window button. The handler is expected to end the process
  // itself with status 1; if it returns, the block reaches exit(0) and the wrong status fails the
  // test.
  EXPECT_EXIT(
      {
        GdkEvent* ev = gdk_event_new(GDK_DELETE);
        ev->any.window = GDK_WINDOW(g_object_ref(gtk_widget_get_window(deskbase)));
        gboolean handled = FALSE;
        g_signal_emit_by_name(deskbase, "delete-event", ev, &handled);
        gdk_event_free(ev);
        std::exit(0);
      },
      testing::ExitedWithCode(1), "");
  // The child processes share this working directory, so any file they had written while quitting
  // would be listed here.
  GDir* dir = g_dir_open(".", 0, nullptr);
  ASSERT_NE(dir, nullptr);
  std::vector<std::string> written;
  while (const char* name = g_dir_read_name(dir)) written.push_back(name);
  g_dir_close(dir);
  // gtest evaluates the streamed part only when the check fails, so front() is called only when
  // the vector has an element.
  EXPECT_TRUE(written.empty()) << written.front();
}

// The clock runs on a one-second timer and shows the time the clock gives.
TEST_F(ShellTest, ClockTimerFiresEverySecond) {
  apri_deskbase_principale();
  pump();
  // The timer is found by its user data, the window pointer, and not by an id. A null context
  // means GLib's default one.
  GSource* timer = g_main_context_find_source_by_user_data(nullptr, deskbase);
  ASSERT_NE(timer, nullptr);
  // Both values are in microseconds, so the difference is the time left until the next tick: above
  // 0 as it is not yet due, and at most 1,000,000, one second.
  gint64 wait = g_source_get_ready_time(timer) - g_source_get_time(timer);
  EXPECT_GT(wait, 0);
  EXPECT_LE(wait, 1000 * 1000);
  std::string before = text_of(W(deskbase, "orologio"));
  // Minute 45 and second 55 differ from the 20 and 30 that the clock test above expects, so
  // finding them proves that the label was refreshed after the change.
  GDateTime* later = g_date_time_new_local(kYear, kMonth, kDay, 11, 45, 55);
  vdl::clock_set_fixed(later);
  g_date_time_unref(later);
  // Three seconds leave room for more than one tick on a slow machine, and keep a dead timer from
  // hanging the test.
  gint64 give_up = g_get_monotonic_time() + 3 * G_USEC_PER_SEC;
  // Stops as soon as the label changes. FALSE keeps each iteration from blocking, so the deadline
  // is still looked at when nothing happens, and the 10 ms sleep avoids a busy loop. The comma
  // makes both calls the loop's single statement.
  while (text_of(W(deskbase, "orologio")) == before && g_get_monotonic_time() < give_up)
    g_main_context_iteration(nullptr, FALSE), g_usleep(10000);
  std::string after = text_of(W(deskbase, "orologio"));
  EXPECT_NE(after.find("45"), std::string::npos) << after;
  EXPECT_NE(after.find("55"), std::string::npos) << after;
  EXPECT_EQ(after.rfind("Ora: ", 0), 0u) << after;
}

// The clock's timer goes with its window: once the window is destroyed no
// tick reaches it (a tick there looked widgets up in a destroyed window).
TEST_F(ShellTest, ClockTimerEndsWithItsWindow) {
  apri_deskbase_principale();
  pump();
  GtkWidget* window = deskbase;
  // Without this premise the last check would also pass for a window that never had a timer.
  ASSERT_NE(g_main_context_find_source_by_user_data(nullptr, window), nullptr);
  gtk_widget_destroy(window);
  // The global would otherwise still point to the destroyed window. The local copy serves below
  // only as a search key and is not dereferenced.
  deskbase = nullptr;
  EXPECT_EQ(g_main_context_find_source_by_user_data(nullptr, window), nullptr);
}

// The message box as laid out: picture, bold title, the message and a row
// with a spacer and "Chiudi", between two 20-pixel spacers.
TEST_F(ShellTest, MessageBoxLayout) {
  GtkWidget* box = create_mex();
  ASSERT_NE(box, nullptr);
  EXPECT_STREQ(gtk_window_get_title(GTK_WINDOW(box)), "Messaggio");
  // create_mex only builds the box; it must come back hidden, with the placeholder text Mex, so
  // that the caller can set the message before showing it.
  EXPECT_FALSE(gtk_widget_get_visible(box));
  int dw = 0, dh = 0;
  gtk_window_get_default_size(GTK_WINDOW(box), &dw, &dh);
  EXPECT_EQ(dw, 533);
  EXPECT_EQ(dh, 200);
  GtkWindowPosition pos;
  g_object_get(box, "window-position", &pos, nullptr);
  EXPECT_EQ(pos, GTK_WIN_POS_CENTER);
  EXPECT_FALSE(gtk_window_get_resizable(GTK_WINDOW(box)));
  EXPECT_EQ(text_of(W(box, "mex_label")), "Mex");
  EXPECT_STREQ(gtk_button_get_label(GTK_BUTTON(W(box, "chiudi_mex"))), "Chiudi");

  // Copies the children into a vector so that they can be indexed, and frees the GList at once;
  // the widgets stay owned by their container.
  auto kids = [](GtkWidget* w) {
    std::vector<GtkWidget*> out;
    GList* l = gtk_container_get_children(GTK_CONTAINER(w));
    for (GList* i = l; i; i = i->next) out.push_back(GTK_WIDGET(i->data));
    g_list_free(l);
    return out;
  };
  auto size = [](GtkWidget* w) {
    int width = 0, height = 0;
    gtk_widget_get_size_request(w, &width, &height);
    return std::make_pair(width, height);
  };
  // The window holds a row of three: spacer, column, spacer. The column and the button row inside
  // it have no names in this test, so they are reached by position, and each count is asserted
  // before it is indexed.
  auto outer = kids(gtk_bin_get_child(GTK_BIN(box)));
  ASSERT_EQ(outer.size(), 3u);
  EXPECT_EQ(size(outer[0]).first, 20);
  EXPECT_EQ(size(outer[2]).first, 20);
  auto column = kids(outer[1]);
  ASSERT_EQ(column.size(), 4u);
  EXPECT_EQ(column[0], W(box, "image_mex"));
  EXPECT_EQ(size(column[0]), std::make_pair(197, 76));
  gchar* file = nullptr;
  g_object_get(column[0], "file", &file, nullptr);
  EXPECT_TRUE(file && g_str_has_suffix(file, "/user-info.png")) << file;
  g_free(file);
  ASSERT_TRUE(GTK_IS_LABEL(column[1]));
  EXPECT_STREQ(gtk_label_get_label(GTK_LABEL(column[1])), "<b>Messaggio</b>");
  EXPECT_TRUE(gtk_label_get_use_markup(GTK_LABEL(column[1])));
  EXPECT_EQ(size(column[1]).second, 23);
  EXPECT_EQ(column[2], W(box, "mex_label"));
  EXPECT_EQ(size(column[2]).second, 48);
  auto row = kids(column[3]);
  ASSERT_EQ(row.size(), 2u);
  EXPECT_EQ(size(row[0]).first, 402);
  EXPECT_EQ(row[1], W(box, "chiudi_mex"));
  EXPECT_EQ(size(row[1]), std::make_pair(93, 46));
  // GTK keeps its own reference to every toplevel window, so the box would stay alive past the
  // test unless it is destroyed explicitly.
  gtk_widget_destroy(box);
}

// Closing a box by its window button destroys it too; the registered
// widgets go with the window.
TEST_F(ShellTest, ClosingAMessageBoxReleasesIt) {
  messaggio("Uno");
  pump();
  GtkWidget* box = mex;
  ASSERT_NE(box, nullptr);
  GtkWidget* label = W(box, "mex_label");
  // A weak pointer is set to null when its object is disposed of. Watching both the label and the
  // box shows that the widgets inside go too, and not only the window.
  g_object_add_weak_pointer(G_OBJECT(label), reinterpret_cast<gpointer*>(&label));
  g_object_add_weak_pointer(G_OBJECT(box), reinterpret_cast<gpointer*>(&box));
  GdkEvent* ev = gdk_event_new(GDK_DELETE);
  // gdk_event_free drops the reference on the event's window, so the event is given one of its
  // own; without it the widget's reference would be taken away.
  ev->any.window = GDK_WINDOW(g_object_ref(gtk_widget_get_window(box)));
  // Feeds the event through GTK's normal dispatch, as if the window manager had sent it. Unless a
  // handler returns TRUE, GTK answers a delete event by destroying the window.
  gtk_main_do_event(ev);
  gdk_event_free(ev);
  pump();
  EXPECT_EQ(box, nullptr);
  EXPECT_EQ(label, nullptr);
  EXPECT_TRUE(windows_titled("Messaggio").empty());
  EXPECT_EQ(mex, nullptr);  // no pointer left to a window that is gone
}

// Without the pictures the window still opens: empty images with a warning
// each, icons without picture.
TEST_F(ShellTest, MissingPicturesLeaveEmptyImagesAndIconsWithoutPicture) {
  std::string bare = env->root() + "/senza_immagini";
  // Pictures are loaded by paths relative to the working directory, such as ../img/menu/0.png. The
  // img directory made here holds no files, so from the sibling work directory every such path
  // leads to nothing.
  ASSERT_EQ(g_mkdir_with_parents((bare + "/img/menu").c_str(), 0700), 0);
  ASSERT_EQ(g_mkdir_with_parents((bare + "/work").c_str(), 0700), 0);
  ASSERT_EQ(g_chdir((bare + "/work").c_str()), 0);
  // The warnings are issued while the window is being built, so the catcher has to exist before it
  // is opened.
  LogCatcher log;
  apri_deskbase_principale();
  pump();
  ASSERT_NE(deskbase, nullptr);
  for (const char* file : {"cn.png", "exit_menu.png", "modelli.png", "opengraph-icon.png", "unprotected.png"})
    EXPECT_TRUE(log.contains(std::string("Couldn't find pixmap file: ") + file)) << file;
  EXPECT_EQ(gtk_image_get_storage_type(GTK_IMAGE(W(deskbase, "image_protect"))), GTK_IMAGE_EMPTY);
  G_GNUC_BEGIN_IGNORE_DEPRECATIONS
  GtkWidget* img = gtk_image_menu_item_get_image(GTK_IMAGE_MENU_ITEM(W(deskbase, "esci2")));
  G_GNUC_END_IGNORE_DEPRECATIONS
  ASSERT_TRUE(GTK_IS_IMAGE(img));
  EXPECT_EQ(gtk_image_get_storage_type(GTK_IMAGE(img)), GTK_IMAGE_EMPTY);
  GtkTreeModel* model = GTK_TREE_MODEL(icon_list);
  // All nine rows must still be there: a missing picture leaves column 1 null but may not drop the
  // row, or the positions that icon activation relies on would shift.
  ASSERT_EQ(gtk_tree_model_iter_n_children(model, nullptr), 9);
  GtkTreeIter it;
  for (gboolean ok = gtk_tree_model_get_iter_first(model, &it); ok; ok = gtk_tree_model_iter_next(model, &it)) {
    GdkPixbuf* pic = nullptr;
    gtk_tree_model_get(model, &it, 1, &pic, -1);
    EXPECT_EQ(pic, nullptr);
    if (pic) g_object_unref(pic);
  }
  EXPECT_EQ(text_of(W(deskbase, "label_release")), "1.12.0");
}

// The three list layouts side by side: what each sets and what it leaves.
TEST_F(ShellTest, ListLayoutsDifferAsEachListNeeds) {
  enum Kind { kAll, kTwo, kArc };
  struct Case {
    Kind kind;
    int icon_width;
    bool styled;  // centred renderers, headers and alternating rows
  };
  for (const Case& c : {Case{kAll, 36, true}, Case{kTwo, 36, true}, Case{kArc, 28, false}}) {
    // Adds the kind's number to each failure message, 0 for kAll, 1 for kTwo and 2 for kArc, as
    // the same checks run for all three.
    SCOPED_TRACE(c.kind);
    GtkWidget* view = gtk_tree_view_new();
    g_object_ref_sink(view);
    GtkTreeView* tv = GTK_TREE_VIEW(view);
    // Headers are visible by default in GTK. Hiding them first makes the difference show: a styled
    // layout has to turn them on again, while the arc layout leaves them hidden.
    gtk_tree_view_set_headers_visible(tv, FALSE);
    GtkListStore* store = nullptr;
    if (c.kind == kAll) {
      store = make_view_all(view, "user.png", "Paziente");
    } else if (c.kind == kTwo) {
      make_view2(view, "user.png", "Paziente");
      // make_view2 hands its store over through the global lista2, and make_arc_view through
      // arc_list; only make_view_all's return value is used here.
      store = lista2;
    } else {
      make_arc_view(view, "user.png", "Paziente");
      store = arc_list;
    }
    ASSERT_NE(store, nullptr);
    EXPECT_STREQ(pixmap_file, "../img/mini/user.png");
    EXPECT_NE(pixbuf, nullptr);
    EXPECT_EQ(gtk_tree_view_get_model(tv), GTK_TREE_MODEL(store));
    ASSERT_EQ(gtk_tree_model_get_n_columns(GTK_TREE_MODEL(store)), 2);
    EXPECT_EQ(gtk_tree_model_get_column_type(GTK_TREE_MODEL(store), 0), GDK_TYPE_PIXBUF);
    EXPECT_EQ(gtk_tree_model_get_column_type(GTK_TREE_MODEL(store), 1), G_TYPE_STRING);
    ASSERT_EQ(gtk_tree_view_get_n_columns(tv), 2u);
    GtkTreeViewColumn* icon = gtk_tree_view_get_column(tv, 0);
    GtkTreeViewColumn* text = gtk_tree_view_get_column(tv, 1);
    EXPECT_STREQ(gtk_tree_view_column_get_title(icon), "");
    EXPECT_EQ(gtk_tree_view_column_get_sizing(icon), GTK_TREE_VIEW_COLUMN_FIXED);
    EXPECT_EQ(gtk_tree_view_column_get_fixed_width(icon), c.icon_width);
    EXPECT_STREQ(gtk_tree_view_column_get_title(text), "Paziente");
    // The globals column and renderer must end up on the text column, which is created after the
    // icon column, so code that adjusts them afterwards changes the text and not the icon.
    EXPECT_EQ(text, column);  // the column created last
    GList* icon_cells = gtk_cell_layout_get_cells(GTK_CELL_LAYOUT(icon));
    GList* text_cells = gtk_cell_layout_get_cells(GTK_CELL_LAYOUT(text));
    // Tests the list before its data, because a column without renderers gives a null list.
    ASSERT_TRUE(icon_cells && GTK_IS_CELL_RENDERER_PIXBUF(icon_cells->data));
    ASSERT_TRUE(text_cells && GTK_IS_CELL_RENDERER_TEXT(text_cells->data));
    EXPECT_EQ(GTK_CELL_RENDERER(text_cells->data), renderer);
    float ix = 0, iy = 0, tx = 0, ty = 0;
    gtk_cell_renderer_get_alignment(GTK_CELL_RENDERER(icon_cells->data), &ix, &iy);
    gtk_cell_renderer_get_alignment(GTK_CELL_RENDERER(text_cells->data), &tx, &ty);
    g_list_free(icon_cells);
    g_list_free(text_cells);
    // Icons centred both ways, text vertically centred and left-aligned.
    EXPECT_FLOAT_EQ(ix, 0.5f);
    EXPECT_FLOAT_EQ(iy, 0.5f);
    EXPECT_FLOAT_EQ(tx, 0.0f);
    EXPECT_FLOAT_EQ(ty, 0.5f);
    EXPECT_EQ(gtk_tree_view_get_headers_visible(tv), c.styled);
    G_GNUC_BEGIN_IGNORE_DEPRECATIONS
    EXPECT_EQ(gtk_tree_view_get_rules_hint(tv), c.styled);
    G_GNUC_END_IGNORE_DEPRECATIONS
    // The register list keeps its own reference to its store; the others
    // leave the store to the view.
    g_object_add_weak_pointer(G_OBJECT(store), reinterpret_cast<gpointer*>(&store));
    // Dropping the only reference to the view destroys it and releases its hold on the model. The
    // weak pointer then tells the cases apart: store turns null unless something else still owns
    // the model.
    g_object_unref(view);
    if (c.kind == kArc)
      EXPECT_NE(store, nullptr);
    else
      EXPECT_EQ(store, nullptr);
    // In the arc case the store outlives this round. The weak pointer refers to a local variable,
    // so it is removed; otherwise the store's later disposal would write to a dead stack address.
    if (store) g_object_remove_weak_pointer(G_OBJECT(store), reinterpret_cast<gpointer*>(&store));
  }
}

}  // namespace

namespace {

// At the size the main window asks for (800 x 600, not maximised) the nine
// icons are all in sight: four columns of the item width, three rows, no
// scrolling; a caption too long for its item wraps inside it.
TEST_F(ShellTest, AtItsRequestedSizeTheMainWindowShowsAllNineIcons) {
  apri_deskbase_principale();
  gtk_window_unmaximize(GTK_WINDOW(deskbase));
  gtk_window_resize(GTK_WINDOW(deskbase), 800, 600);
  // A resize needs several exchanges with the window system before the final sizes reach the icon
  // view, so the loop is run repeatedly before anything is measured.
  for (int i = 0; i < 20; ++i) pump();
  GtkIconView* view = GTK_ICON_VIEW(W(deskbase, "iconview1"));
  GtkAllocation shown;
  gtk_widget_get_allocation(W(deskbase, "scrolledwindow8"), &shown);
  // GTK adds the item padding on both sides of the requested 150. With a padding of 6, for
  // instance, an item is 162 wide: four take 648 pixels, while five would need 810 and not fit in
  // 800.
  const int item = 150 + 2 * gtk_icon_view_get_item_padding(view);
  auto rect = [&](int i) {
    GtkTreePath* path = gtk_tree_path_new_from_indices(i, -1);
    GdkRectangle r{};
    EXPECT_TRUE(gtk_icon_view_get_cell_rect(view, path, nullptr, &r)) << "icon " << i;
    gtk_tree_path_free(path);
    return r;
  };
  for (int i = 0; i < 9; ++i) {
    GtkTreePath* path = gtk_tree_path_new_from_indices(i, -1);
    // Four columns filled row by row: icon 5 is in column 1 of row 1, and icon 8, the last, in
    // column 0 of row 2.
    EXPECT_EQ(gtk_icon_view_get_item_column(view, path), i % 4) << "icon " << i;
    EXPECT_EQ(gtk_icon_view_get_item_row(view, path), i / 4) << "icon " << i;
    gtk_tree_path_free(path);
    GdkRectangle r = rect(i);
    EXPECT_EQ(r.width, item) << "icon " << i;
    EXPECT_LE(r.x + r.width, shown.width) << "icon " << i;
    EXPECT_LE(r.y + r.height, shown.height) << "icon " << i;
  }
  GtkAdjustment* v = gtk_scrollable_get_vadjustment(GTK_SCROLLABLE(view));
  // The adjustment's upper bound is the height of the content and its page size the visible part;
  // content no taller than the page leaves nothing to scroll.
  EXPECT_LE(gtk_adjustment_get_upper(v), gtk_adjustment_get_page_size(v)) << "the icons scroll";

  // Taken from icon 1 before the caption of icon 0 is changed, as the height to compare the longer
  // caption with.
  const int one_line = rect(1).height;
  GtkTreeIter it;
  ASSERT_TRUE(gtk_tree_model_get_iter_first(GTK_TREE_MODEL(icon_list), &it));
  // Changes only the caption column of the live store; the view learns of it from the model's
  // signals and lays the items out again while pump runs.
  gtk_list_store_set(icon_list, &it, 0,
                     "<span font_desc=\"Sans Bold 8\">Una didascalia molto lunga per una sola riga</span>", -1);
  for (int i = 0; i < 5; ++i) pump();
  EXPECT_EQ(rect(0).width, item);
  EXPECT_GT(rect(0).height, one_line) << "the long caption wraps onto more lines";
}

// At 800 x 600 (a small screen, or the window not maximised) the whole
// window is in sight: the bottom row with the clock and the padlock ends
// inside it instead of being cut off below the window's edge.
TEST_F(ShellTest, AtItsRequestedSizeTheClockRowIsInsideTheWindow) {
  apri_deskbase_principale();
  gtk_window_unmaximize(GTK_WINDOW(deskbase));
  gtk_window_resize(GTK_WINDOW(deskbase), 800, 600);
  // Waits for the window system to apply the resize, at most 400 rounds with 2 ms of sleep in
  // each, 0.8 seconds of sleeping in all. It stops early once the height is 600.
  for (int i = 0; i < 400 && gtk_widget_get_allocated_height(deskbase) != 600; ++i) {
    pump();
    g_usleep(2000);
  }
  int minimum = 0;
  gtk_widget_get_preferred_height(deskbase, &minimum, nullptr);
  // GTK never makes a window smaller than its content's minimum, so a minimum above 600 would
  // itself keep the bottom row from fitting.
  EXPECT_LE(minimum, 600);
  // The limits below are measured against 600 and mean nothing at any other height, so the test
  // stops here if the resize was not applied.
  ASSERT_EQ(gtk_widget_get_allocated_height(deskbase), 600);
  for (const char* name : {"orologio", "image_protect", "frame2"}) {
    GtkWidget* w = W(deskbase, name);
    int x = 0, y = 0;
    // Converts the widget's top-left corner to window coordinates. A clock row at y 540 with a
    // height of 54 would end at 594 and pass; one starting at 560 would end at 614 and fail.
    ASSERT_TRUE(gtk_widget_translate_coordinates(w, deskbase, 0, 0, &x, &y)) << name;
    EXPECT_GE(y, 0) << name;
    EXPECT_LE(y + gtk_widget_get_allocated_height(w), 600) << name;
  }
  // The banner is drawn at the height that leaves room for that row.
  GdkPixbuf* banner = gtk_image_get_pixbuf(GTK_IMAGE(W(deskbase, "Image_desk")));
  ASSERT_NE(banner, nullptr);
  EXPECT_EQ(gdk_pixbuf_get_height(banner), 120);
}

}  // namespace

namespace {

// Tells a window that it has the keyboard focus, as the X server does when
// the user clicks it (a focus event of its own: other tests sharing the
// display cannot take it away).
void set_focus(GtkWidget* win, bool in) {
  GdkEvent* ev = gdk_event_new(GDK_FOCUS_CHANGE);
  // The window must be realized, or it has no GdkWindow to name here. The extra reference is the
  // one that gdk_event_free gives back.
  ev->focus_change.window = GDK_WINDOW(g_object_ref(gtk_widget_get_window(win)));
  ev->focus_change.send_event = TRUE;
  ev->focus_change.in = in;
  // Dispatches at once and not through the queue, so gtk_window_is_active already gives the new
  // answer when this function returns.
  gtk_main_do_event(ev);
  gdk_event_free(ev);
}

// Only `win` is active among the program's windows.
void make_active(GtkWidget* win) {
  GList* tops = gtk_window_list_toplevels();
  // The other windows lose focus before win gains it, so two are never active together. Unrealized
  // ones are skipped, as set_focus needs their GdkWindow.
  for (GList* l = tops; l; l = l->next)
    if (l->data != win && gtk_widget_get_realized(GTK_WIDGET(l->data))) set_focus(GTK_WIDGET(l->data), false);
  g_list_free(tops);
  set_focus(win, true);
}

// Takes the last match as the newest box. At least one box must be open, because back() has no
// meaning on an empty vector.
GtkWidget* newest_box() { return windows_titled("Messaggio").back(); }

// A message box stays in front of the window it is about (the program's
// active window, else the main window), so a click on that window does not
// hide it; a registry window stays in front of the main window.
TEST_F(ShellTest, MessagesAndRegistryWindowsStayInFrontOfTheirWindow) {
  // Comes before the main window is opened on purpose: with no window to belong to, the message
  // must stand alone and have no parent.
  messaggio("prima dell'accesso");
  EXPECT_EQ(gtk_window_get_transient_for(GTK_WINDOW(newest_box())), nullptr);
  click(W(newest_box(), "chiudi_mex"));

  // The main window alone (active or not): its messages belong to it.
  apri_deskbase_principale();
  pump();
  messaggio("dalla finestra principale");
  EXPECT_EQ(gtk_window_get_transient_for(GTK_WINDOW(newest_box())), GTK_WINDOW(deskbase));
  click(W(newest_box(), "chiudi_mex"));

  apri_materie_prime(true);
  pump();
  ASSERT_NE(MateriePrime, nullptr);
  EXPECT_EQ(gtk_window_get_transient_for(GTK_WINDOW(MateriePrime)), GTK_WINDOW(deskbase));

  make_active(MateriePrime);
  // Confirms the premise: if the focus event had not taken effect, the box would fall back to the
  // main window and the next check would fail for a misleading reason.
  ASSERT_TRUE(gtk_window_is_active(GTK_WINDOW(MateriePrime)));
  messaggio("dalla finestra delle materie prime");
  GtkWidget* box = newest_box();
  EXPECT_EQ(gtk_window_get_transient_for(GTK_WINDOW(box)), GTK_WINDOW(MateriePrime));
  // A message from a message box belongs to the same window.
  make_active(box);
  ASSERT_TRUE(gtk_window_is_active(GTK_WINDOW(box)));
  messaggio("dal messaggio");
  // The first box is still open and active, yet the new one is tied to the raw materials window.
  // Tying it to the box would make it depend on a window that is about to be closed.
  EXPECT_EQ(gtk_window_get_transient_for(GTK_WINDOW(newest_box())), GTK_WINDOW(MateriePrime));
  // No window of the program active (the user is in another program): the
  // main window.
  GList* tops = gtk_window_list_toplevels();
  // Takes the focus from every realized window and gives it to none, which is the state GTK sees
  // while the user works in another program.
  for (GList* l = tops; l; l = l->next)
    if (gtk_widget_get_realized(GTK_WIDGET(l->data))) set_focus(GTK_WIDGET(l->data), false);
  g_list_free(tops);
  messaggio("da un altro programma");
  EXPECT_EQ(gtk_window_get_transient_for(GTK_WINDOW(newest_box())), GTK_WINDOW(deskbase));
}

}  // namespace

namespace {

// The theme draws the ticks of check and radio buttons from SVG pictures:
// without the picture library's SVG loader (installed by the set-up) a user
// sees check boxes without ticks.
TEST_F(ShellTest, TheThemeCanLoadItsCheckAndRadioMarks) {
  // One mark for check buttons and one for radio buttons; both are read from the resources built
  // into the GTK library, so no file of the program is involved.
  for (const char* mark : {"check-symbolic.svg", "bullet-symbolic.svg"}) {
    std::string path = std::string("/org/gtk/libgtk/theme/Adwaita/assets/") + mark;
    GError* error = nullptr;
    GdkPixbuf* pic = gdk_pixbuf_new_from_resource(path.c_str(), &error);
    // error is set only when loading fails, so the message falls back to an empty text, and both
    // results are released only if present.
    EXPECT_NE(pic, nullptr) << mark << ": " << (error ? error->message : "");
    if (pic) g_object_unref(pic);
    if (error) g_error_free(error);
  }
}

}  // namespace

namespace {

// A main window that goes (only ever in these tests: closing it ends the
// program) takes its clock with it: no tick later reaches freed memory.
TEST_F(ShellTest, TheClockTimerEndsWithItsWindow) {
  apri_deskbase_principale();
  pump();
  GtkWidget* window = deskbase;
  ASSERT_NE(g_main_context_find_source_by_user_data(nullptr, window), nullptr);
  gtk_widget_destroy(window);
  // Runs the loop once more between the destruction and the search, which
  // ClockTimerEndsWithItsWindow does not do. From here on the old address only serves as the key
  // to search by.
  pump();
  EXPECT_EQ(g_main_context_find_source_by_user_data(nullptr, window), nullptr);
}

}  // namespace
