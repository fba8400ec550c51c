// The prescription window with realistic files: the switch to the page
// "Prescrizione" (5 000 raw materials reloaded), "Reload" of 10 000 patients,
// Return adding a substance (check, state, reload, selection, totals), and
// 1 000 cursor moves in the raw-material list. Each is measured beside a
// same-run baseline: a bare fill of the same rows into a fixed-height list of
// the same size, or the same cursor moves with no handler connected. Needs a
// display (run under xvfb-run).
#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

#include "composer/prescription_state.h"
#include "composer/prescrizione_handlers.h"
#include "raw_materials_data.h"
#include "registries/sostanze_file.h"
#include "shell/openers.h"
#include "shell/support.h"
#include "shell/windows.h"
#include "storage/crypto_file.h"
#include "storage/record_file.h"
#include "ui_bench_support.h"

namespace {

using Clock = std::chrono::steady_clock;
constexpr int kPazienti = 10000;

using vdl_bench::pump;
using vdl_bench::seconds_since;

// Writes with plain stdio, past the scrambled layer. It fits a window reading unprotected files,
// which is why Tree resets the layer first.
void write_plain(const char* path, const std::string& bytes) {
  FILE* fp = std::fopen(path, "wb");
  if (!fp) return;
  std::fwrite(bytes.data(), 1, bytes.size(), fp);
  std::fclose(fp);
}

// Fills two fields of each 600-byte record, at offsets 0 and 360, and leaves the rest zero. The
// number is padded to five digits, so "PAZIENTE 00042" sorts in number order and the file is
// already sorted. The total is 6,000,000 bytes.
std::string patients_bytes() {
  std::string out;
  for (int i = 0; i < kPazienti; ++i) {
    vdl::Record r(600, '\0');
    char name[40];
    std::snprintf(name, sizeof name, "PAZIENTE %05d", i);
    vdl::field_put(r, 0, name);
    vdl::field_put(r, 360, ("C" + std::to_string(i)).c_str());
    out += r;
  }
  return out;
}

// Takes the field at the start of each record. The condition leaves out an incomplete record at
// the end, and empty input gives an empty list.
std::vector<std::string> names_of(const std::string& bytes, size_t record) {
  std::vector<std::string> out;
  for (size_t at = 0; at + record <= bytes.size(); at += record) out.push_back(vdl::field_get(bytes.c_str() + at));
  return out;
}

// A working tree with ../img, removed at the end.
class Tree {
 public:
  // The member tree_ is built before this body runs, so the new folder is already current. The
  // resets clear what an earlier benchmark in the same process left in the layer and in the
  // prescription.
  Tree() {
    vdl::crypto_reset();
    vdl::prescription_state_reset();
  }
  // The window goes before the tree and its files.
  ~Tree() {
    if (Prescrizione) gtk_widget_destroy(Prescrizione);
    pump();
  }
  bool ok() const { return tree_.ok; }

 private:
  // The files a run may leave in the folder; they must be gone before the folder itself can be
  // removed.
  vdl_bench::WorkTree tree_{"sostanze.bin", "pazienti.bin", "default.bin", "regione.bin"};
};

// The baseline list: a shown window holding a fixed-height two-column list
// (icon, text) of the prescription window's list size.
class BareList {
 public:
  BareList() {
    window_ = gtk_window_new(GTK_WINDOW_TOPLEVEL);
    gtk_window_set_default_size(GTK_WINDOW(window_), 300, 400);
    GtkWidget* sw = gtk_scrolled_window_new(nullptr, nullptr);
    view_ = gtk_tree_view_new();
    // The class keeps its own reference to the store besides the view's. That lets fill() detach
    // the store without losing it, and the destructor gives the reference back.
    store_ = gtk_list_store_new(2, GDK_TYPE_PIXBUF, G_TYPE_STRING);
    gtk_tree_view_set_model(GTK_TREE_VIEW(view_), GTK_TREE_MODEL(store_));
    GtkTreeViewColumn* icon =
        gtk_tree_view_column_new_with_attributes("", gtk_cell_renderer_pixbuf_new(), "pixbuf", 0, nullptr);
    gtk_tree_view_column_set_sizing(icon, GTK_TREE_VIEW_COLUMN_FIXED);
    gtk_tree_view_column_set_fixed_width(icon, 36);
    gtk_tree_view_append_column(GTK_TREE_VIEW(view_), icon);
    GtkTreeViewColumn* text =
        gtk_tree_view_column_new_with_attributes("Sostanze", gtk_cell_renderer_text_new(), "text", 1, nullptr);
    gtk_tree_view_column_set_sizing(text, GTK_TREE_VIEW_COLUMN_FIXED);
    gtk_tree_view_append_column(GTK_TREE_VIEW(view_), text);
    // GTK allows this mode with fixed-size columns only, which is why both columns above are set
    // to fixed sizing.
    gtk_tree_view_set_fixed_height_mode(GTK_TREE_VIEW(view_), TRUE);
    gtk_container_add(GTK_CONTAINER(sw), view_);
    gtk_container_add(GTK_CONTAINER(window_), sw);
    gtk_widget_show_all(window_);
    pump();
  }
  ~BareList() {
    // Destroying the window drops the view's reference to the store; the unref after it drops the
    // last one held here.
    gtk_widget_destroy(window_);
    g_object_unref(store_);
    pump();
  }
  // Clears and fills the store, cursor on the first row, events run.
  double fill(const std::vector<std::string>& names) {
    auto start = Clock::now();
    // The quickest plain fill: the store detached from the view meanwhile.
    gtk_tree_view_set_model(GTK_TREE_VIEW(view_), nullptr);
    // With the store detached, clearing and inserting send no updates to the view.
    gtk_list_store_clear(store_);
    // Position -1 appends, and setting both columns in the same call saves a second change signal
    // for each row.
    for (const auto& n : names) gtk_list_store_insert_with_values(store_, nullptr, -1, 0, pixbuf, 1, n.c_str(), -1);
    gtk_tree_view_set_model(GTK_TREE_VIEW(view_), GTK_TREE_MODEL(store_));
    GtkTreePath* first = gtk_tree_path_new_first();
    gtk_tree_view_set_cursor(GTK_TREE_VIEW(view_), first, nullptr, FALSE);
    gtk_tree_path_free(first);
    // Inside the timing, because the layout and drawing of the new rows happen while the events
    // run.
    pump();
    return seconds_since(start);
  }

 private:
  GtkWidget* window_;
  GtkWidget* view_;
  GtkListStore* store_;
};

// Searches the prescription window, so call it after prescrizione() has opened it. The widgets it
// returns live as long as that window.
GtkWidget* W(const char* name) { return lookup_widget(Prescrizione, name); }

void set_page(int n) {
  gtk_notebook_set_current_page(GTK_NOTEBOOK(W("notebook4")), n);
  pump();
}

// Both totals must come from the same rounds. 40 ms a round for the window and 20 ms for the
// baseline give a ratio of 2. With no rounds or no baseline time it adds no counters.
void report(benchmark::State& state, double window_total, double base_total, const char* what) {
  double n = static_cast<double>(state.iterations());
  if (n <= 0 || base_total <= 0) return;
  state.counters[std::string(what) + "_ms"] = window_total / n * 1e3;
  state.counters["baseline_ms"] = base_total / n * 1e3;
  state.counters["ratio_to_baseline"] = window_total / base_total;
}

void BM_SwitchToPrescrizione(benchmark::State& state) {
  Tree tree;
  if (!tree.ok()) return state.SkipWithError("no working directory");
  const std::string bytes = vdl_bench::raw_materials_bytes(7);
  write_plain("sostanze.bin", bytes);
  const std::vector<std::string> names = names_of(bytes, vdl::kRecordSostanza);
  prescrizione();
  pump();
  BareList bare;
  double win = 0, base = 0;
  for (auto _ : state) {
    // Goes back first, untimed, because setting the page that is already current does nothing and
    // there would be no reload to measure.
    set_page(0);
    auto start = Clock::now();
    set_page(1);
    double t = seconds_since(start);
    // A list without its 5,000 rows means the switch did not load the file, so its time is not
    // reported.
    if (gtk_tree_model_iter_n_children(GTK_TREE_MODEL(lista2), nullptr) != vdl_bench::kRecords)
      return state.SkipWithError("the list does not show 5 000 rows");
    win += t;
    base += bare.fill(names);
    state.SetIterationTime(t);
  }
  report(state, win, base, "switch");
}

void BM_ReloadPazienti(benchmark::State& state) {
  Tree tree;
  if (!tree.ok()) return state.SkipWithError("no working directory");
  const std::string bytes = patients_bytes();
  write_plain("pazienti.bin", bytes);
  // 600 is the record length used by patients_bytes(); the two have to stay equal.
  const std::vector<std::string> names = names_of(bytes, 600);
  prescrizione();
  pump();
  BareList bare;
  // Looked up once, outside the timing, since the window stays open for all the rounds.
  GtkWidget* reload = W("button8");
  double win = 0, base = 0;
  for (auto _ : state) {
    auto start = Clock::now();
    g_signal_emit_by_name(reload, "clicked");
    pump();
    double t = seconds_since(start);
    win += t;
    base += bare.fill(names);
    state.SetIterationTime(t);
  }
  report(state, win, base, "reload");
}

void BM_ReturnAddsASubstance(benchmark::State& state) {
  Tree tree;
  if (!tree.ok()) return state.SkipWithError("no working directory");
  const std::string bytes = vdl_bench::raw_materials_bytes(7);
  write_plain("sostanze.bin", bytes);
  const std::vector<std::string> names = names_of(bytes, vdl::kRecordSostanza);
  prescrizione();
  pump();
  set_page(1);
  BareList bare;
  GtkWidget* qty = W("quantita_sostanze");
  GtkWidget* cancella = W("pulisci_ricetta");
  // A widget has no GDK window until it is realized, and the key event below needs one.
  gtk_widget_realize(Prescrizione);
  double win = 0, base = 0;
  for (auto _ : state) {
    // Empties the prescription from the round before, so that each round adds its substance to an
    // empty one and the count below can be exactly 1.
    g_signal_emit_by_name(cancella, "clicked");
    pump();
    GtkTreePath* row = gtk_tree_path_new_from_indices(1 + static_cast<int>(state.iterations() % 2), -1);
    // The cursor chooses the substance that Return will add. Its handlers finish in the pump
    // below, before the clock starts.
    gtk_tree_view_set_cursor(GTK_TREE_VIEW(W("treeview4")), row, nullptr, FALSE);
    gtk_tree_path_free(row);
    pump();
    gtk_entry_set_text(GTK_ENTRY(qty), "1,5");
    GdkEvent* ev = gdk_event_new(GDK_KEY_PRESS);
    // gdk_event_free releases the event's window, so the event needs a reference of its own.
    // Without it the prescription window would lose one in each round.
    ev->key.window = GDK_WINDOW(g_object_ref(gtk_widget_get_window(Prescrizione)));
    ev->key.keyval = GDK_KEY_Return;
    // An event made by hand carries no device, and GTK expects one on key events.
    gdk_event_set_device(ev, gdk_seat_get_keyboard(gdk_display_get_default_seat(gdk_display_get_default())));
    auto start = Clock::now();
    // Sends the event straight to the entry, so the test does not depend on which widget has the
    // focus.
    gtk_widget_event(qty, ev);
    pump();
    double t = seconds_since(start);
    gdk_event_free(ev);
    if (Ricetta_sostanze_count != 1) return state.SkipWithError("no substance was added");
    win += t;
    base += bare.fill(names);
    state.SetIterationTime(t);
  }
  report(state, win, base, "return");
}

// 1 000 moves of the cursor down the full list.
double move_cursor(GtkWidget* view) {
  auto start = Clock::now();
  for (int i = 0; i < 1000; ++i) {
    GtkTreePath* path = gtk_tree_path_new_from_indices(i % vdl_bench::kRecords, -1);
    gtk_tree_view_set_cursor(GTK_TREE_VIEW(view), path, nullptr, FALSE);
    gtk_tree_path_free(path);
  }
  pump();
  return seconds_since(start);
}

void BM_CursorMoves(benchmark::State& state) {
  Tree tree;
  if (!tree.ok()) return state.SkipWithError("no working directory");
  write_plain("sostanze.bin", vdl_bench::raw_materials_bytes(7));
  prescrizione();
  pump();
  set_page(1);
  GtkWidget* view = W("treeview4");
  double win = 0, base = 0;
  for (auto _ : state) {
    double t = move_cursor(view);
    // Blocking matches both the function and the data, so the null here must be the data the
    // handler was connected with. The second pass then makes the same moves in the same list
    // without the handler's work.
    g_signal_handlers_block_by_func(view, reinterpret_cast<gpointer>(on_treeview4_cursor_changed), nullptr);
    base += move_cursor(view);
    // Blocks are counted, so each needs its unblock; otherwise the next round would time the
    // window without its handler.
    g_signal_handlers_unblock_by_func(view, reinterpret_cast<gpointer>(on_treeview4_cursor_changed), nullptr);
    win += t;
    state.SetIterationTime(t);
  }
  report(state, win, base, "moves");
}

}  // namespace

// The reported time is the window's side alone; the baseline appears in the counters that report()
// adds.
BENCHMARK(BM_SwitchToPrescrizione)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ReloadPazienti)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ReturnAddsASubstance)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CursorMoves)->UseManualTime()->Unit(benchmark::kMillisecond);

int main(int argc, char** argv) { return vdl_bench::run_ui_benchmarks(argc, argv); }
