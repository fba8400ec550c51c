// The rows of a registry list kept with its view: the row table, the
// row-by-row update and the texts shown.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "shell/support.h"
#include "support/ui_env.h"
#include "support/ui_lists.h"

using namespace vdl_test;

namespace {

class ListRowsTest : public UiTest {
 protected:
  void SetUp() override {
    UiTest::SetUp();
    window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
    view = gtk_tree_view_new();
    gtk_container_add(GTK_CONTAINER(window), view);
    store = make_view_all(view, "user.png", "Paziente");
    vdl_list_fixed_height(view);
    g_signal_connect(
        store, "row-inserted",
        G_CALLBACK(+[](GtkTreeModel*, GtkTreePath*, GtkTreeIter*, gpointer n) { ++*static_cast<int*>(n); }), &inserted);
    g_signal_connect(store, "row-deleted",
                     G_CALLBACK(+[](GtkTreeModel*, GtkTreePath*, gpointer n) { ++*static_cast<int*>(n); }), &deleted);
    gtk_widget_show_all(window);
    pump();
  }
  void TearDown() override {
    gtk_widget_destroy(window);
    pump();
    UiTest::TearDown();
  }

  std::vector<std::string> shown() const { return rows_of(store); }

  GtkWidget* window = nullptr;
  GtkWidget* view = nullptr;
  GtkListStore* store = nullptr;
  int inserted = 0;
  int deleted = 0;
};

TEST_F(ListRowsTest, RowsMapToTheirRecordsAndTheCursorGoesToTheFirstRow) {
  std::vector<vdl::RegistryRow> rows = {{0, "ANNA"}, {2, "MARIO"}, {5, "ZETA"}};
  std::vector<vdl::Record> records = {"r0", "r1", "r2", "r3", "r4", "r5"};
  vdl_list_fill(view, store, rows, records);
  EXPECT_EQ(shown(), (std::vector<std::string>{"ANNA", "MARIO", "ZETA"}));
  EXPECT_EQ(vdl_list_rows(view), 3u);
  EXPECT_EQ(vdl_list_selected_row(view), 0);
  EXPECT_EQ(vdl_list_selected_record(view), 0);
  EXPECT_EQ(vdl_list_row_record(view, 1), 2);
  EXPECT_EQ(vdl_list_row_record(view, 2), 5);
  EXPECT_EQ(vdl_list_row_record(view, 3), -1);
  EXPECT_EQ(vdl_list_row_record(view, -1), -1);
  ASSERT_NE(vdl_list_row_text(view, 1), nullptr);
  EXPECT_EQ(*vdl_list_row_text(view, 1), "MARIO");
  ASSERT_NE(vdl_list_record(view, 5), nullptr);
  EXPECT_EQ(*vdl_list_record(view, 5), "r5");
  EXPECT_EQ(vdl_list_record(view, 6), nullptr);

  GtkTreePath* path = gtk_tree_path_new_from_indices(2, -1);
  gtk_tree_view_set_cursor(GTK_TREE_VIEW(view), path, nullptr, FALSE);
  gtk_tree_path_free(path);
  EXPECT_EQ(vdl_list_selected_record(view), 5);
  EXPECT_TRUE(gtk_tree_view_get_fixed_height_mode(GTK_TREE_VIEW(view)));
}

TEST_F(ListRowsTest, AReloadChangesOnlyTheRowsThatDiffer) {
  std::vector<vdl::RegistryRow> rows;
  for (long i = 0; i < 200; ++i) rows.push_back({i, "P" + std::to_string(1000 + i)});
  vdl_list_fill(view, store, rows);
  inserted = deleted = 0;
  // One record inserted in the middle: one row added, indices after it move.
  std::vector<vdl::RegistryRow> after(rows.begin(), rows.begin() + 100);
  after.push_back({100, "P1099a"});
  for (long i = 100; i < 200; ++i) after.push_back({i + 1, rows[static_cast<size_t>(i)].text});
  vdl_list_fill(view, store, after);
  EXPECT_EQ(inserted, 1);
  EXPECT_EQ(deleted, 0);
  EXPECT_EQ(shown()[100], "P1099a");
  EXPECT_EQ(vdl_list_row_record(view, 199), 199);
  EXPECT_EQ(vdl_list_row_record(view, 200), 200);
  // An empty load leaves no row and no table.
  vdl_list_fill(view, store, {});
  EXPECT_TRUE(shown().empty());
  EXPECT_EQ(vdl_list_selected_record(view), -1);
  EXPECT_EQ(vdl_list_row_record(view, 0), -1);
}

TEST_F(ListRowsTest, TextsAreShownAsValidUtf8AndKeptAsStored) {
  vdl_list_fill(view, store, {{0, "ROSSI\xFF"}, {1, "NICCOL\xC3\x92"}});
  EXPECT_EQ(shown(), (std::vector<std::string>{"ROSSI\xEF\xBF\xBD", "NICCOL\xC3\x92"}));
  EXPECT_EQ(*vdl_list_row_text(view, 0), "ROSSI\xFF");
}

TEST_F(ListRowsTest, TheTableLivesWithItsView) {
  GtkWidget* other = gtk_tree_view_new();
  gtk_container_add(GTK_CONTAINER(gtk_window_new(GTK_WINDOW_TOPLEVEL)), other);
  GtkListStore* other_store = make_view_all(other, "frm.png", "Medico");
  vdl_list_fill(view, store, {{3, "A"}});
  vdl_list_fill(other, other_store, {{7, "B"}, {8, "C"}});
  EXPECT_EQ(vdl_list_row_record(view, 0), 3);
  EXPECT_EQ(vdl_list_row_record(other, 0), 7);
  EXPECT_EQ(vdl_list_rows(view), 1u);
  gtk_widget_destroy(gtk_widget_get_toplevel(other));
  pump();
  EXPECT_EQ(vdl_list_row_record(view, 0), 3);
}

// The width of `w` once the toolkit has laid it out at `wanted` (the
// window's new size goes through the X server first).
int laid_out_width(GtkWidget* w, int wanted) {
  for (int i = 0; i < 400 && gtk_widget_get_allocated_width(w) != wanted; ++i) {
    pump();
    g_usleep(2000);
  }
  return gtk_widget_get_allocated_width(w);
}

TEST_F(ListRowsTest, ARowCutByTheColumnShowsItsWholeTextAsATooltip) {
  gtk_widget_set_size_request(view, 300, 200);
  const std::string lungo =
      "DELLA ROVERE BONCOMPAGNI LUDOVISI MARIA ASSUNTA FILOMENA - VIA DEI MILLE 124 - RSSMRA80A41H501U";
  vdl_list_fill(view, store, {{0, "BIANCHI ANNA"}, {1, lungo}});
  ASSERT_EQ(laid_out_width(view, 300), 300);
  EXPECT_TRUE(gtk_widget_get_has_tooltip(view));
  EXPECT_EQ(vdl_list_cut_text(view, 1), lungo);
  // A name that shows whole needs no tooltip; nor does a row that is not there.
  EXPECT_EQ(vdl_list_cut_text(view, 0), "");
  EXPECT_EQ(vdl_list_cut_text(view, 2), "");
  // Widened until the long row fits, it shows whole too.
  gtk_widget_set_size_request(view, 1500, 200);
  ASSERT_EQ(laid_out_width(view, 1500), 1500);
  EXPECT_EQ(vdl_list_cut_text(view, 1), "");
}

}  // namespace
