#include <gtest/gtest.h>

#include <string>

#include "shell/deskbase.h"
#include "shell/support.h"
#include "shell/windows.h"
#include "support/ui_env.h"

using namespace vdl_test;

namespace {

class ShellTest : public UiTest {};

TEST_F(ShellTest, MainWindowShowsNineIconsWithTheirCaptionsInOrder) {
  apri_deskbase_principale();
  pump();
  ASSERT_NE(deskbase, nullptr);
  EXPECT_STREQ(gtk_window_get_title(GTK_WINDOW(deskbase)), "Verdalis");
  GtkTreeModel* model = gtk_icon_view_get_model(GTK_ICON_VIEW(W(deskbase, "iconview1")));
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
  for (int i = 0; ok; ++i, ok = gtk_tree_model_iter_next(model, &it)) {
    gchar* caption = nullptr;
    GdkPixbuf* pic = nullptr;
    gtk_tree_model_get(model, &it, 0, &caption, 1, &pic, -1);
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
  ASSERT_EQ(clock.rfind("Ora: ", 0), 0u) << clock;
  // The locale decides the format; the fixed minute and second are in it.
  EXPECT_NE(clock.find("20"), std::string::npos) << clock;
  EXPECT_NE(clock.find("30"), std::string::npos) << clock;
  EXPECT_TRUE(setTime(deskbase));
}

TEST_F(ShellTest, SecondRequestPresentsTheSameMainWindow) {
  apri_deskbase_principale();
  GtkWidget* first = deskbase;
  apri_deskbase_principale();
  EXPECT_EQ(deskbase, first);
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
    gulong id =
        g_signal_connect_swapped(W(deskbase, c.item), "activate", G_CALLBACK(+[](int* n) { ++*n; }), &activations);
    EXPECT_TRUE(gtk_accel_groups_activate(G_OBJECT(deskbase), c.key, GDK_CONTROL_MASK)) << c.item;
    EXPECT_EQ(activations, 1) << c.item;
    g_signal_handler_disconnect(W(deskbase, c.item), id);
  }
  GtkWidget* quit = W(deskbase, "esci2");
  EXPECT_STREQ(gtk_menu_item_get_label(GTK_MENU_ITEM(quit)), "_Quit");
  G_GNUC_BEGIN_IGNORE_DEPRECATIONS
  GtkWidget* img = gtk_image_menu_item_get_image(GTK_IMAGE_MENU_ITEM(quit));
  G_GNUC_END_IGNORE_DEPRECATIONS
  ASSERT_NE(img, nullptr);
  EXPECT_EQ(gtk_image_get_storage_type(GTK_IMAGE(img)), GTK_IMAGE_PIXBUF);
  EXPECT_FALSE(gtk_widget_get_sensitive(W(deskbase, "separatormenuitem2")));
}

TEST_F(ShellTest, LookupWidgetClimbsOutOfAMenu) {
  apri_deskbase_principale();
  GtkWidget* menu = W(deskbase, "menuitem2_menu");
  ASSERT_TRUE(GTK_IS_MENU(menu));
  EXPECT_EQ(lookup_widget(menu, "orologio"), W(deskbase, "orologio"));
  EXPECT_EQ(lookup_widget(W(deskbase, "esci2"), "iconview1"), W(deskbase, "iconview1"));
}

TEST_F(ShellTest, LookupWidgetFollowsGladeParentKeyAndWarnsWhenMissing) {
  apri_deskbase_principale();
  GtkWidget* popup = gtk_menu_new();
  g_object_ref_sink(popup);
  g_object_set_data(G_OBJECT(popup), "GladeParentKey", W(deskbase, "event_menu"));
  // A menu with no attach widget climbs through its GladeParentKey.
  EXPECT_EQ(lookup_widget(popup, "label_release"), W(deskbase, "label_release"));
  {
    LogCatcher log;
    EXPECT_EQ(lookup_widget(deskbase, "non_esiste"), nullptr);
    EXPECT_TRUE(log.contains("Widget not found: non_esiste"));
  }
  g_object_unref(popup);
}

TEST_F(ShellTest, UnknownColourSlotChangesNothing) {
  GtkWidget* box = gtk_event_box_new();
  g_object_ref_sink(box);
  GtkStyleContext* ctx = gtk_widget_get_style_context(box);
  GdkRGBA before, after, green;
  G_GNUC_BEGIN_IGNORE_DEPRECATIONS
  gtk_style_context_get_background_color(ctx, GTK_STATE_FLAG_NORMAL, &before);
  setcolor(255, 0, 0, box, "bg_sbagliato");
  gtk_style_context_get_background_color(ctx, GTK_STATE_FLAG_NORMAL, &after);
  EXPECT_TRUE(gdk_rgba_equal(&before, &after));
  setcolor(0, 255, 0, box, "bg_normal");
  gtk_style_context_get_background_color(ctx, GTK_STATE_FLAG_NORMAL, &green);
  EXPECT_DOUBLE_EQ(green.green, 1.0);
  EXPECT_DOUBLE_EQ(green.red, 0.0);
  // A later change of another slot keeps the first one.
  setcolor(0, 0, 255, box, "fg_normal");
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
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0], second);
}

TEST_F(ShellTest, ArcViewTwiceKeepsTheFirstLayoutAndStore) {
  GtkWidget* view = gtk_tree_view_new();
  g_object_ref_sink(view);
  make_arc_view(view, "user.png", "Pazienti");
  GtkListStore* store = arc_list;
  ASSERT_NE(store, nullptr);
  EXPECT_EQ(gtk_tree_view_get_n_columns(GTK_TREE_VIEW(view)), 2u);
  EXPECT_EQ(gtk_tree_view_column_get_fixed_width(gtk_tree_view_get_column(GTK_TREE_VIEW(view), 0)), 28);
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
  GtkListStore* store = make_view_all(view, "", "Sostanze");
  EXPECT_STREQ(pixmap_file, "../img/mini/asl.png");
  ASSERT_NE(pixbuf, nullptr);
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
  testing::internal::CaptureStderr();
  make_view2(view, "manca.png", "Sostanze");
  std::string err = testing::internal::GetCapturedStderr();
  EXPECT_NE(err.find("Impossibile leggere il file di immagine ../img/mini/manca.png"), std::string::npos) << err;
  EXPECT_EQ(pixbuf, nullptr);
  EXPECT_NE(lista2, nullptr);
  g_object_unref(view);
}

TEST_F(ShellTest, MissingPictureGivesEmptyImageAndWarning) {
  LogCatcher log;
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
  g_object_set_data(G_OBJECT(deskbase), "prova", entry);
  g_object_ref_sink(entry);
  text_to(deskbase, "prova", "abc");
  EXPECT_EQ(text_of(entry), "abc");
  text_to(deskbase, "prova", nullptr);
  EXPECT_EQ(text_of(entry), "");
  g_object_set_data(G_OBJECT(deskbase), "prova", nullptr);
  g_object_unref(entry);
}

}  // namespace
