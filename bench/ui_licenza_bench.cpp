// Filling the licence view from a 5 000-line text (the lines classified and
// tagged), beside one untagged insert of the same text into the same kind of
// view, in the same run. Only the filling is timed: making the view and
// destroying it (where the toolkit takes every tag off the text again) are
// left out of both. Needs a display (run it under xvfb-run).
#include <benchmark/benchmark.h>
#include <gtk/gtk.h>

#include <cstdio>
#include <string>

#include "shell/info.h"

namespace {

// Title, warnings, the nine sections, list items and plain paragraphs, in
// the proportions of a long licence.
const std::string& testo_5000() {
  static const std::string testo = [] {
    std::string t = "Licenza d'uso di prova\n";
    for (int i = 1; i < 5000; ++i) {
      if (i % 50 == 1)
        t += std::to_string((i / 50) % 9 + 1) + ". Sezione numero " + std::to_string(i / 50);
      else if (i % 25 == 0)
        t += "ATTENZIONE: un avviso che il lettore non deve perdere, ripetuto nel testo.";
      else if (i % 4 == 0)
        t += "- una voce di elenco con qualche parola in più per andare a capo se serve";
      else
        t += "Una riga di testo normale della licenza, con parole accentate: perché, età, più, così.";
      if (i + 1 < 5000) t += '\n';
    }
    return t;
  }();
  return testo;
}

void BM_VistaLicenzaConTag(benchmark::State& state) {
  const std::string& testo = testo_5000();
  for (auto _ : state) {
    state.PauseTiming();
    GtkWidget* view = g_object_ref_sink(gtk_text_view_new());
    state.ResumeTiming();
    vdl_riempi_licenza(GTK_TEXT_VIEW(view), testo.c_str());
    benchmark::DoNotOptimize(gtk_text_buffer_get_char_count(gtk_text_view_get_buffer(GTK_TEXT_VIEW(view))));
    state.PauseTiming();
    gtk_widget_destroy(view);
    g_object_unref(view);
    state.ResumeTiming();
  }
}
BENCHMARK(BM_VistaLicenzaConTag)->Unit(benchmark::kMillisecond);

void BM_InserimentoSenzaTag(benchmark::State& state) {
  const std::string& testo = testo_5000();
  for (auto _ : state) {
    state.PauseTiming();
    GtkWidget* view = g_object_ref_sink(gtk_text_view_new());
    state.ResumeTiming();
    gtk_text_buffer_set_text(gtk_text_view_get_buffer(GTK_TEXT_VIEW(view)), testo.c_str(), -1);
    benchmark::DoNotOptimize(gtk_text_buffer_get_char_count(gtk_text_view_get_buffer(GTK_TEXT_VIEW(view))));
    state.PauseTiming();
    gtk_widget_destroy(view);
    g_object_unref(view);
    state.ResumeTiming();
  }
}
BENCHMARK(BM_InserimentoSenzaTag)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  if (!gtk_init_check(&argc, &argv)) {
    std::fprintf(stderr, "ui_licenza_bench needs a display (run it under xvfb-run)\n");
    return 1;
  }
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
