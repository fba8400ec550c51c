// The register browser over 50 000 entries (5 000 patients x 10), each case
// beside its same-run baseline (counters *_ms and ratio):
//   - Open: opening the browser until its first draw, against the layer's
//     read of the register plus a bare fixed-height tree view filled with the
//     same texts and drawn;
//   - CursorChange: selecting a row in the middle of 50 000 entries, against
//     the same in a register of 100;
//   - Search: a search matching one entry in ten, against the full listing
//     (Reload);
//   - Delete: deleting the shown entry (Cancella, Conferma), against the
//     layer's read plus atomic rewrite of the register and the full listing.
// Needs a display (run under xvfb-run).
#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

#include "register/register_window.h"
#include "register/registro_file.h"
#include "shell/openers.h"
#include "shell/support.h"
#include "shell/windows.h"
#include "storage/crypto_file.h"
#include "storage/record_file.h"
#include "ui_bench_support.h"

namespace {

// 5000 x 10 gives 50 000 records; half of that, row 25 000, is the middle row used by the cursor
// and delete cases.
constexpr int kPatients = 5000;
constexpr int kPerPatient = 10;

using vdl_bench::pump;
using vdl_bench::seconds_since;

// Runs the main loop until `w` has been drawn once.
void until_drawn(GtkWidget* w) {
  bool drawn = false;
  gulong id = g_signal_connect_after(w, "draw", G_CALLBACK(+[](GtkWidget*, cairo_t*, gpointer d) -> gboolean {
                                       *static_cast<bool*>(d) = true;
                                       // FALSE lets the emission go on, so watching the draw does
                                       // not stop it.
                                       return FALSE;
                                     }),
                                     &drawn);
  // The turns are limited so that a widget which never draws cannot hang the run. An idle turn
  // sleeps 200 microseconds, so 2000 of them wait at least 0.4 s.
  for (int i = 0; i < 2000 && !drawn; ++i) {
    gtk_main_iteration_do(FALSE);
    if (!gtk_events_pending()) g_usleep(200);
  }
  // The handler holds the address of a local variable, so it must be gone before this function
  // returns.
  g_signal_handler_disconnect(w, id);
}

std::string paziente(int p) {
  char name[64];
  std::snprintf(name, sizeof name, "Paziente %05d Cod. %05d", p, p);
  return name;
}

// Builds entry e of patient p as a 1020-byte record of zero bytes with texts laid over it at fixed
// offsets. Each text replaces as many bytes as it has, so the record keeps its length, and the
// zeros left after a text end it. A text longer than the gap to the next offset would be partly
// overwritten by the following put.
std::string record(int p, int e) {
  std::string r(1020, '\0');
  auto put = [&](size_t at, const std::string& t) { r.replace(at, t.size(), t); };
  put(0, paziente(p));
  put(60, "ASP Palermo");
  put(120, "Via Roma " + std::to_string(p));
  put(180, "Bedrocan + Bediol");
  put(480, "1.50");
  put(540, "Olio di oliva ml 10");
  put(600, "Estratto oleoso");
  put(660, "Romano-Hazekamp");
  // The daily count cycles through 1, 2 and 3: entry 0 gets 1, entry 4 gets 2, entry 5 gets 3.
  put(720, "1 goccia " + std::to_string(e % 3 + 1) + " volte al giorno");
  put(780, "orale");
  put(840, "15/03/2026");
  put(900, "Uno");
  put(960, "01/02/2026");
  return r;
}

// Entries of one patient are adjacent and patients go up in number, so entry e of patient p is
// record p * 10 + e. With 10 patients this makes the small register of 100.
std::string register_bytes(int patients) {
  std::string out;
  for (int p = 0; p < patients; ++p)
    for (int e = 0; e < kPerPatient; ++e) out += record(p, e);
  return out;
}

// Built on the first call and kept for the whole process, about 51 MB (50 000 x 1020 bytes). The
// benchmarks first call it before their loops, so building it is not in a measured time.
const std::string& big() {
  static const std::string bytes = register_bytes(kPatients);
  return bytes;
}

class Workdir {
 public:
  Workdir() {
    if (!tree_.ok) std::perror("work");
    vdl::crypto_reset();
  }
  // The browser goes before the tree and its files.
  ~Workdir() {
    if (archivio) gtk_widget_destroy(archivio);
    pump();
  }

 private:
  // Built before the constructor's body, which can therefore test it, and destroyed after the
  // destructor's body, when the browser is already gone.
  vdl_bench::WorkTree tree_{"registro.bin", "registro.bak", "registro.tmp"};
};

void store(const std::string& bytes) { vdl::atomic_replace("registro.bin", bytes); }

// Acts on whichever browser archivio points to at the moment, so a caller with two of them open
// must set archivio first. The path stays owned here and is freed after the call.
void set_row(int row) {
  GtkTreeView* tv = GTK_TREE_VIEW(lookup_widget(archivio, "treeview6"));
  GtkTreePath* path = gtk_tree_path_new_from_indices(row, -1);
  gtk_tree_view_set_cursor(tv, path, nullptr, FALSE);
  gtk_tree_path_free(path);
}

// The bare baseline: the layer's read, a fixed-height tree view with the
// same texts, drawn once.
double bare_view(const char* path) {
  auto start = std::chrono::steady_clock::now();
  std::vector<vdl::Record> records;
  vdl::read_all_records(path, vdl::registro_layout(), records);
  GtkWidget* win = gtk_window_new(GTK_WINDOW_TOPLEVEL);
  gtk_window_set_default_size(GTK_WINDOW(win), 835, 633);
  GtkWidget* scroll = gtk_scrolled_window_new(nullptr, nullptr);
  GtkListStore* store = gtk_list_store_new(1, G_TYPE_STRING);
  GtkWidget* view = gtk_tree_view_new();
  GtkTreeViewColumn* col =
      gtk_tree_view_column_new_with_attributes("Pazienti", gtk_cell_renderer_text_new(), "text", 0, nullptr);
  // Fixed-height mode requires every column to have fixed sizing, so this is set before the mode
  // is switched on.
  gtk_tree_view_column_set_sizing(col, GTK_TREE_VIEW_COLUMN_FIXED);
  gtk_tree_view_append_column(GTK_TREE_VIEW(view), col);
  gtk_tree_view_set_fixed_height_mode(GTK_TREE_VIEW(view), TRUE);
  for (const vdl::Record& r : records)
    gtk_list_store_insert_with_values(store, nullptr, -1, 0, vdl::field_get(r, 0).c_str(), -1);
  // The model is attached only once it is full, so the view does not have to follow 50 000 single
  // insertions. The view then holds its own reference and the local one can be dropped.
  gtk_tree_view_set_model(GTK_TREE_VIEW(view), GTK_TREE_MODEL(store));
  g_object_unref(store);
  gtk_container_add(GTK_CONTAINER(scroll), view);
  gtk_container_add(GTK_CONTAINER(win), scroll);
  gtk_widget_show_all(win);
  until_drawn(view);
  double t = seconds_since(start);
  gtk_widget_destroy(win);
  pump();
  return t;
}

// Turns summed seconds into milliseconds per iteration: a total of 0.5 s and a base of 0.25 s over
// 10 iterations give 50 ms, 25 ms and a ratio of 2. With no iterations or no base time it sets no
// counter, which also avoids dividing by zero.
void report(benchmark::State& state, double total, double base, const char* name, const char* base_name) {
  double n = static_cast<double>(state.iterations());
  if (n <= 0 || base <= 0) return;
  state.counters[name] = total / n * 1e3;
  state.counters[base_name] = base / n * 1e3;
  state.counters["ratio"] = total / base;
}

void BM_Open(benchmark::State& state) {
  Workdir dir;
  store(big());
  double total = 0, base = 0;
  for (auto _ : state) {
    auto start = std::chrono::steady_clock::now();
    on_archivio_prescrizioni1_activate(nullptr, nullptr);
    until_drawn(lookup_widget(archivio, "treeview6"));
    double t = seconds_since(start);
    total += t;
    state.SetIterationTime(t);
    // Closed outside the measured span, and before the baseline opens its own window, so each pass
    // starts with no browser shown.
    gtk_widget_destroy(archivio);
    pump();
    base += bare_view("registro.bin");
  }
  report(state, total, base, "open_ms", "read_and_bare_view_ms");
}

void BM_CursorChange(benchmark::State& state) {
  Workdir dir;
  double total = 0, base = 0;
  store(register_bytes(10));
  on_archivio_prescrizioni1_activate(nullptr, nullptr);
  pump();
  GtkWidget* small = archivio;
  store(big());
  vdl_clear_on_destroy(small, &small);
  // The first browser stays reachable through small. Clearing archivio and the open flag lets the
  // same handler build a second one, which is then taken from archivio as large.
  archivio = nullptr;
  REGISTRO_OPEN = 0;
  on_archivio_prescrizioni1_activate(nullptr, nullptr);
  pump();
  GtkWidget* large = archivio;
  int i = 0;
  for (auto _ : state) {
    archivio = large;
    auto start = std::chrono::steady_clock::now();
    // Alternates between rows 25 000 and 25 001, so each pass really moves the cursor; selecting
    // the same row twice would measure no change.
    set_row(kPatients * kPerPatient / 2 + (i++ % 2));
    pump();
    double t = seconds_since(start);
    total += t;
    state.SetIterationTime(t);
    // The same in a register of 100: its file is the small one for a moment.
    state.PauseTiming();
    store(register_bytes(10));
    state.ResumeTiming();
    archivio = small;
    start = std::chrono::steady_clock::now();
    // i has already been incremented, so this alternates between rows 51 and 50, near the middle
    // of the 100.
    set_row(50 + (i % 2));
    pump();
    base += seconds_since(start);
    state.PauseTiming();
    store(big());
    state.ResumeTiming();
  }
  // Pointed back at the large browser, which the Workdir destructor then destroys; the small one
  // is destroyed here.
  archivio = large;
  if (small) gtk_widget_destroy(small);
  report(state, total, base, "cursor_50000_ms", "cursor_100_ms");
}

void BM_Search(benchmark::State& state) {
  Workdir dir;
  store(big());
  on_archivio_prescrizioni1_activate(nullptr, nullptr);
  pump();
  GtkWidget* ricerca = lookup_widget(archivio, "ricerca_arc");
  GtkWidget* reload = lookup_widget(archivio, "reload_arc");
  double total = 0, base = 0;
  for (auto _ : state) {
    // Patients whose number ends in 3: one entry in ten.
    gtk_entry_set_text(GTK_ENTRY(ricerca), "3 Cod");
    GdkEvent* ev = gdk_event_new(GDK_KEY_PRESS);
    ev->key.keyval = GDK_KEY_Return;
    // Freeing the event releases its window, so the event is given a reference of its own; without
    // it the entry's window would lose one it still needs.
    ev->key.window = GDK_WINDOW(g_object_ref(gtk_widget_get_window(ricerca)));
    auto start = std::chrono::steady_clock::now();
    on_ricerca_arc_key_press_event(ricerca, &ev->key, nullptr);
    pump();
    double t = seconds_since(start);
    gdk_event_free(ev);
    total += t;
    state.SetIterationTime(t);
    start = std::chrono::steady_clock::now();
    // Reload is the baseline and also puts the full listing back, so the next search does not
    // start from a filtered list.
    g_signal_emit_by_name(reload, "clicked");
    pump();
    base += seconds_since(start);
  }
  report(state, total, base, "search_ms", "full_listing_ms");
}

void BM_Delete(benchmark::State& state) {
  Workdir dir;
  store(big());
  on_archivio_prescrizioni1_activate(nullptr, nullptr);
  pump();
  double total = 0, base = 0;
  for (auto _ : state) {
    set_row(kPatients * kPerPatient / 2);
    pump();
    // Selecting the entry and asking for its deletion are left out of the time; only the
    // confirmation, clicked in the elimina_reg window, is measured.
    g_signal_emit_by_name(lookup_widget(archivio, "cancella_arc"), "clicked");
    pump();
    auto start = std::chrono::steady_clock::now();
    g_signal_emit_by_name(lookup_widget(elimina_reg, "elimina_elemento"), "clicked");
    pump();
    double t = seconds_since(start);
    total += t;
    state.SetIterationTime(t);
    state.PauseTiming();
    // Puts the deleted entry back in the file, so the baseline handles all 50 000 records. The
    // reload at its end also refreshes the browser, and the next pass deletes from a full register
    // again.
    store(big());
    state.ResumeTiming();
    start = std::chrono::steady_clock::now();
    std::vector<vdl::Record> records;
    vdl::read_all_records("registro.bin", vdl::registro_layout(), records);
    vdl::rewrite_records("registro.bin", vdl::registro_layout(), records);
    g_signal_emit_by_name(lookup_widget(archivio, "reload_arc"), "clicked");
    pump();
    base += seconds_since(start);
  }
  report(state, total, base, "delete_ms", "read_rewrite_listing_ms");
}

}  // namespace

// With manual time the reported figure is what SetIterationTime receives, so the baseline run in
// the same pass shows only in the counters.
BENCHMARK(BM_Open)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CursorChange)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Search)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Delete)->UseManualTime()->Unit(benchmark::kMillisecond);

int main(int argc, char** argv) { return vdl_bench::run_ui_benchmarks(argc, argv); }
