// "Salva" in the raw-materials window with 5 000 raw materials: the handler
// as the user runs it (add, sort, atomic rewrite, refill of the list store of
// the shown window, first row selected), beside the plain rewrite of the same
// bytes in the same run. Needs a display (run under xvfb-run).
#include <benchmark/benchmark.h>
#include <glib.h>
#include <glib/gstdio.h>
#include <gtk/gtk.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <random>
#include <string>
#include <vector>

#include "build_config.h"
#include "raw_materials_data.h"
#include "registries/materie_prime_window.h"
#include "registries/sostanze_file.h"
#include "shell/openers.h"
#include "shell/support.h"
#include "shell/windows.h"
#include "storage/crypto_file.h"
#include "ui_bench_support.h"

namespace {

using vdl_bench::kRecords;

std::string registry_bytes() { return vdl_bench::raw_materials_bytes(0); }

// Overwrites the file in place, with no temporary file and no rename, which makes it the plain
// cost that the handler's save is compared with. If the file cannot be opened it returns without
// writing.
void write_plain(const char* path, const std::string& bytes) {
  FILE* fp = std::fopen(path, "wb");
  if (!fp) return;
  std::fwrite(bytes.data(), 1, bytes.size(), fp);
  std::fclose(fp);
}

using vdl_bench::pump;
using vdl_bench::seconds_since;

void BM_SalvaInTheWindow(benchmark::State& state) {
  // Declared first, so it is destroyed last, after the window has been closed at the end of the
  // function.
  vdl_bench::WorkTree tree({"sostanze.bin", "plain.bin"});
  if (!tree.ok) {
    state.SkipWithError("no working directory");
    return;
  }
  vdl::crypto_reset();
  const std::string bytes = registry_bytes();
  // The file has to be in place before the window is opened on it.
  write_plain("sostanze.bin", bytes);
  apri_materie_prime(true);
  pump();
  GtkWidget* entry = lookup_widget(MateriePrime, "Entry_sostanze");
  GtkWidget* salva = lookup_widget(MateriePrime, "Salva_sostanze");
  double add_total = 0, plain_total = 0;
  int i = 0;
  for (auto _ : state) {
    // Each pass starts again from the same kRecords entries, so additions do not pile up and the
    // row check below can expect exactly one more. The rising number gives each pass a new name.
    write_plain("sostanze.bin", bytes);
    std::string name = "Nuova sostanza " + std::to_string(i++);
    gtk_entry_set_text(GTK_ENTRY(entry), name.c_str());
    auto start = std::chrono::steady_clock::now();
    g_signal_emit_by_name(salva, "clicked");
    pump();
    double add = seconds_since(start);
    // Checked between the two measured spans, so it costs neither of them. A save that did not
    // reach the list stops the benchmark, and its time is not added to the totals.
    if (gtk_tree_model_iter_n_children(GTK_TREE_MODEL(lista_sostanze), nullptr) != kRecords + 1) {
      state.SkipWithError("the list does not show 5 001 rows");
      break;
    }
    start = std::chrono::steady_clock::now();
    write_plain("plain.bin", bytes);
    plain_total += seconds_since(start);
    add_total += add;
    state.SetIterationTime(add);
  }
  double n = static_cast<double>(state.iterations());
  // If the loop stopped before a complete pass, plain_total is still 0 and no counters are set,
  // which avoids a division by zero.
  if (n > 0 && plain_total > 0) {
    state.counters["salva_ms"] = add_total / n * 1e3;
    state.counters["plain_rewrite_ms"] = plain_total / n * 1e3;
    state.counters["ratio_to_plain"] = add_total / plain_total;
  }
  if (MateriePrime) gtk_widget_destroy(MateriePrime);
  pump();
}

}  // namespace

BENCHMARK(BM_SalvaInTheWindow)->UseManualTime()->Unit(benchmark::kMillisecond);

int main(int argc, char** argv) { return vdl_bench::run_ui_benchmarks(argc, argv); }
