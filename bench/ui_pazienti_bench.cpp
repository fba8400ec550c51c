// The patients window with 10 000 patients, protection off and on: an
// insertion, an edit of a telephone and a delete, each timed from the
// handler to the reloaded list, and a search; beside them, in the same run,
// the storage layer's atomic rewrite of the same 6 MB ("pazienti.bin" itself,
// scrambled when protection is on) and a read of it.
// Also "Selezione Medico" opened with 1 000 doctors beside a bare combo box
// filled with the same texts. Needs a display (run under xvfb-run).
#include <benchmark/benchmark.h>
#include <glib.h>
#include <glib/gstdio.h>
#include <gtk/gtk.h>
#include <unistd.h>

#include <array>
#include <chrono>
#include <cstdio>
#include <random>
#include <string>
#include <vector>

#include "build_config.h"
#include "registries/medici_file.h"
#include "registries/medici_window.h"
#include "registries/pazienti_file.h"
#include "registries/pazienti_window.h"
#include "shell/openers.h"
#include "shell/support.h"
#include "shell/windows.h"
#include "storage/crypto_file.h"
#include "storage/record_file.h"
#include "ui_bench_support.h"

namespace {

constexpr int kPatients = 10000;
constexpr int kDoctors = 1000;

using vdl_bench::pump;
using vdl_bench::seconds_since;

// Gives min_len to min_len + 11 capital letters: with min_len 5, between 5 and 16. The generator
// is passed by reference, so successive calls continue one sequence.
std::string random_name(std::mt19937& rng, size_t min_len) {
  static const char letters[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZ";
  std::string s;
  size_t len = min_len + rng() % 12;
  for (size_t k = 0; k < len; ++k) s += letters[rng() % 26];
  return s;
}

// 10 000 patients in the file's order.
std::vector<vdl::Record> patients() {
  // The fixed seed gives the runs with protection off and on the same patients, so their times can
  // be compared.
  std::mt19937 rng(10000);
  std::vector<vdl::Record> recs;
  for (int i = 0; i < kPatients; ++i) {
    std::string name = random_name(rng, 5) + " " + random_name(rng, 4);
    recs.push_back(
        vdl::paziente_record({name, "Via Roma " + std::to_string(i), "Palermo", "PA", "90100",
                              "091 " + std::to_string(100000 + i), "COD" + std::to_string(i), "47", "M", "ASP 6"}));
  }
  // Sorts on the name, the field at offset 0, ignoring case. The sort is stable, so equal names
  // stay in the order they were made.
  std::stable_sort(recs.begin(), recs.end(), vdl::order_by_field_folded(0));
  return recs;
}

// A fresh working tree with the files of the runs.
struct WorkTree : vdl_bench::WorkTree {
  // The base destructor removes the folder with rmdir, which fails unless it is empty, so a file
  // that a run may leave there has to be in this list. Names that do not exist do no harm.
  WorkTree() : vdl_bench::WorkTree({"pazienti.bin", "pazienti.tmp", "plain.bin", "anagrafica.bin", "default.bin"}) {}
};

// Off means the state that crypto_reset leaves, with no password set. Call it before writing the
// file or opening the window, so that both work in the same mode.
void protection(bool on) {
  vdl::crypto_reset();
  if (on) {
    vdl_crypto_set_password("bench-password");
    vdl_crypto_set_enabled(1);
  }
}

enum class Change { kInsert, kEditTelephone, kDelete };

// Emitting the signal runs the handler before the call returns, and pump then works off the events
// it queued, so a timed click includes the redrawing. The button is looked up in the patients
// window, which must be open.
void click(const char* name) {
  g_signal_emit_by_name(lookup_widget(pazienti, name), "clicked");
  pump();
}

// Each round reloads the original file, puts the cursor on a row, prepares the change untimed,
// times it, checks the row count, and restores the file with the rewrite that serves as the
// baseline.
void BM_PatientChange(benchmark::State& state, Change change, bool protect) {
  WorkTree tree;
  // Without the working folder the relative names would point into whatever folder is current, so
  // nothing is written.
  if (!tree.ok) {
    state.SkipWithError("no working directory");
    return;
  }
  protection(protect);
  const std::vector<vdl::Record> recs = patients();
  std::string bytes;
  // The records joined in file order are the file's readable content, kept in memory to restore it
  // after each change.
  for (const auto& r : recs) bytes += r;
  vdl::rewrite_records(vdl::kFilePazienti, vdl::pazienti_file().layout, recs);
  apri_pazienti();
  pump();
  gtk_notebook_set_current_page(GTK_NOTEBOOK(lookup_widget(pazienti, "notebook3")), 1);
  pump();
  GtkWidget* view = lookup_widget(pazienti, "treeview2");
  double change_total = 0, rewrite_total = 0;
  int i = 0;
  for (auto _ : state) {
    // The file as it was (the rewrite after the previous change restored it).
    click("p_reload");
    // Row 5000 is in the middle of rows 0 to 9999. The cursor is set after the reload, which fills
    // the list again, and pump lets the selection's handlers finish before any timing.
    GtkTreePath* path = gtk_tree_path_new_from_indices(5000, -1);
    gtk_tree_view_set_cursor(GTK_TREE_VIEW(view), path, nullptr, FALSE);
    gtk_tree_path_free(path);
    pump();
    // Each case starts the clock itself, after its own preparation.
    std::chrono::steady_clock::time_point start;
    long expected = kPatients;
    switch (change) {
      case Change::kInsert: {
        gtk_notebook_set_current_page(GTK_NOTEBOOK(lookup_widget(pazienti, "notebook3")), 0);
        pump();
        // Paired by index with texts below. A field added here needs its text at the same place
        // there, and the count of 10 in the loop changed.
        const char* ins[] = {"nome_paziente", "indirizzo_paziente", "citta_paziente",  "provincia_paziente",
                             "cap_paziente",  "tel_paziente",       "codice_paziente", "eta_p",
                             "sesso_p",       "paz_centro_pr"};
        // In name order "MMMM" falls close to the middle of the random names, so the new record
        // goes inside the file and not at an end.
        std::string name = "MMMM NUOVO " + std::to_string(i++);
        const std::string texts[] = {name, "Via", "Citta", "PA", "90100", "091", "C", "40", "F", "ASP"};
        for (size_t f = 0; f < 10; ++f)
          gtk_entry_set_text(GTK_ENTRY(lookup_widget(pazienti, ins[f])), texts[f].c_str());
        // Started after the entries are filled, so their change signals are not counted.
        start = std::chrono::steady_clock::now();
        click("p_salva1");
        expected = kPatients + 1;
        break;
      }
      case Change::kEditTelephone:
        gtk_entry_set_text(GTK_ENTRY(lookup_widget(pazienti, "pv_tel")), ("333 " + std::to_string(i++)).c_str());
        start = std::chrono::steady_clock::now();
        click("p_salva2");
        break;
      case Change::kDelete:
        // Deleting takes two steps. This click opens the confirmation window, untimed, and it must
        // come first because the next lookup needs that window.
        click("p_cancella");
        start = std::chrono::steady_clock::now();
        // click() cannot be used here, since it searches the patients window and this button is in
        // the confirmation window.
        g_signal_emit_by_name(lookup_widget(cancella_pazienti, "conferma2"), "clicked");
        pump();
        expected = kPatients - 1;
        break;
    }
    // Taken before the check, so counting the rows is not timed.
    double took = seconds_since(start);
    // The list must hold 10,001 rows after an insertion, 10,000 after an edit and 9,999 after a
    // delete. Any other number ends the benchmark with an error.
    if (gtk_tree_model_iter_n_children(GTK_TREE_MODEL(lista_pazienti), nullptr) != expected) {
      state.SkipWithError("the list does not show the changed file");
      break;
    }
    // The layer's atomic rewrite of the same bytes, scrambled as the file
    // is: it also puts the file back for the next change.
    start = std::chrono::steady_clock::now();
    // Restores the file alone. The window goes on showing the changed list until the reload at the
    // start of the next round.
    vdl::atomic_replace(vdl::kFilePazienti, bytes);
    rewrite_total += seconds_since(start);
    change_total += took;
    // Reports the change alone; the reload, the preparation and the restoring stay out of the
    // result.
    state.SetIterationTime(took);
  }
  double n = static_cast<double>(state.iterations());
  // Avoids dividing by zero when no round was completed. Both totals cover the same rounds, so 30
  // ms a change against 20 ms a rewrite gives a ratio of 1.5.
  if (n > 0 && rewrite_total > 0) {
    state.counters["change_ms"] = change_total / n * 1e3;
    state.counters["atomic_rewrite_ms"] = rewrite_total / n * 1e3;
    state.counters["ratio_to_rewrite"] = change_total / rewrite_total;
  }
  // The window is closed while the working tree still exists, since the tree's destructor runs
  // when the function returns.
  if (pazienti) gtk_widget_destroy(pazienti);
  pump();
}

void BM_PatientSearch(benchmark::State& state, bool protect) {
  WorkTree tree;
  if (!tree.ok) {
    state.SkipWithError("no working directory");
    return;
  }
  protection(protect);
  vdl::rewrite_records(vdl::kFilePazienti, vdl::pazienti_file().layout, patients());
  apri_pazienti();
  pump();
  gtk_notebook_set_current_page(GTK_NOTEBOOK(lookup_widget(pazienti, "notebook3")), 1);
  pump();
  GtkWidget* find = lookup_widget(pazienti, "find_pazienti");
  // The handler is called directly, without going through GTK's event delivery, so the event is
  // zeroed and just its type and key are filled in.
  GdkEventKey key{};
  key.type = GDK_KEY_PRESS;
  key.keyval = GDK_KEY_Return;
  double search_total = 0, read_total = 0;
  for (auto _ : state) {
    // Set before the clock starts. Two given letters begin one random name in 676, so about 15 of
    // the 10,000 start with "AB".
    gtk_entry_set_text(GTK_ENTRY(find), "AB");
    auto start = std::chrono::steady_clock::now();
    on_find_pazienti_key_press_event(find, &key, nullptr);
    pump();
    double took = seconds_since(start);
    // A search without a result would time something else, so it ends the benchmark with an error.
    if (!pazienti_in_ricerca()) {
      state.SkipWithError("the search found nothing");
      break;
    }
    start = std::chrono::steady_clock::now();
    std::string whole;
    // The baseline reads the same file in the same protection mode, into a new string each round.
    vdl::read_whole(vdl::kFilePazienti, whole);
    benchmark::DoNotOptimize(whole.data());
    read_total += seconds_since(start);
    search_total += took;
    state.SetIterationTime(took);
  }
  double n = static_cast<double>(state.iterations());
  if (n > 0 && read_total > 0) {
    state.counters["search_ms"] = search_total / n * 1e3;
    state.counters["read_ms"] = read_total / n * 1e3;
    state.counters["ratio_to_read"] = search_total / read_total;
  }
  if (pazienti) gtk_widget_destroy(pazienti);
  pump();
}

void BM_SelezioneMedico(benchmark::State& state) {
  WorkTree tree;
  if (!tree.ok) {
    state.SkipWithError("no working directory");
    return;
  }
  protection(false);
  std::mt19937 rng(1000);
  std::vector<vdl::Record> recs;
  std::vector<std::string> texts;
  for (int i = 0; i < kDoctors; ++i) {
    // Values in braces are evaluated from left to right, so the two random names are drawn in a
    // fixed order.
    std::array<std::string, vdl::kCampiMedico> f = {
        random_name(rng, 4), random_name(rng, 5), "Via", "Citta", "PA", "90100", "091", "ENP", "m@m.it", "C", "ASP",
        "Neurologia"};
    recs.push_back(vdl::medico_record(f));
  }
  vdl::rewrite_records(vdl::kFileAnagrafica, vdl::medici_file().layout, recs);
  for (const auto& r : recs) texts.push_back(vdl::medico_nome_cognome(r, vdl::kMaxVoceMedico));
  // The default is the last doctor written, so the window has to find it at the far end, at index
  // 999. The check below relies on the window listing the doctors in file order.
  medico_scrivi_default(recs[kDoctors - 1]);
  double open_total = 0, bare_total = 0;
  for (auto _ : state) {
    auto start = std::chrono::steady_clock::now();
    on_seleziona_medico_predefinito1_activate(nullptr, nullptr);
    pump();
    double took = seconds_since(start);
    GtkComboBox* combo = GTK_COMBO_BOX(lookup_widget(seleziona_medico, "combo_medici"));
    if (gtk_combo_box_get_active(combo) != kDoctors - 1) {
      state.SkipWithError("the default is not preselected");
      break;
    }
    // Closed in each round, untimed, so that the next one opens the window from nothing.
    gtk_widget_destroy(seleziona_medico);
    pump();

    // The baseline does the least that gives the same list on screen: a window with one combo box,
    // the same texts, the same selection, and its events run.
    start = std::chrono::steady_clock::now();
    GtkWidget* win = gtk_window_new(GTK_WINDOW_TOPLEVEL);
    GtkWidget* bare = gtk_combo_box_text_new_with_entry();
    gtk_container_add(GTK_CONTAINER(win), bare);
    for (const auto& t : texts) gtk_combo_box_text_append_text(GTK_COMBO_BOX_TEXT(bare), t.c_str());
    gtk_combo_box_set_active(GTK_COMBO_BOX(bare), kDoctors - 1);
    gtk_widget_show_all(win);
    pump();
    bare_total += seconds_since(start);
    gtk_widget_destroy(win);
    pump();
    open_total += took;
    state.SetIterationTime(took);
  }
  double n = static_cast<double>(state.iterations());
  if (n > 0 && bare_total > 0) {
    state.counters["open_ms"] = open_total / n * 1e3;
    state.counters["bare_combo_ms"] = bare_total / n * 1e3;
    state.counters["ratio_to_bare"] = open_total / bare_total;
  }
}

}  // namespace

// The change and the protection are bound here and the label goes into the benchmark's name.
// UseManualTime makes the library take the time given to SetIterationTime.
BENCHMARK_CAPTURE(BM_PatientChange, insert_off, Change::kInsert, false)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_PatientChange, insert_on, Change::kInsert, true)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_PatientChange, telephone_off, Change::kEditTelephone, false)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_PatientChange, telephone_on, Change::kEditTelephone, true)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_PatientChange, delete_off, Change::kDelete, false)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_PatientChange, delete_on, Change::kDelete, true)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_PatientSearch, off, false)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_PatientSearch, on, true)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SelezioneMedico)->UseManualTime()->Unit(benchmark::kMillisecond);

// GTK must be started before any benchmark creates a widget, so main goes through the shared
// function and not BENCHMARK_MAIN.
int main(int argc, char** argv) { return vdl_bench::run_ui_benchmarks(argc, argv); }
