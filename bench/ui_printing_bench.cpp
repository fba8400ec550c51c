// The SSN print exported to PDF through the toolkit's print operation (the
// path of the print dialog, without the dialog), beside the export of an
// empty page by the same kind of operation in the same run. Each result
// carries the bytes of the file written ("bytes").
//
// Needs a display (xvfb-run). Runs in a fresh directory under $TMPDIR.
#include <benchmark/benchmark.h>
#include <glib.h>
#include <glib/gstdio.h>
#include <gtk/gtk.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <string>

#include "composer/prescription_state.h"
#include "printing/stampa_ricetta.h"
#include "registries/medici_file.h"
#include "shell/startup_fonts.h"

namespace {

std::string g_dir;

// Gives -1 when stat fails, so a run that left no file shows a "bytes" counter of -1, distinct
// from the 0 of an empty file.
long file_size(const std::string& path) {
  struct stat st;
  return stat(path.c_str(), &st) == 0 ? static_cast<long>(st.st_size) : -1;
}

// Fills the shared prescription globals, since the print call below is handed only an action and a
// path. The reset comes first, so that the fields set here do not mix with values from earlier
// work.
void prescrizione() {
  vdl::prescription_state_reset();
  Salva_prescrizione = 1;
  ricetta.forma = "Estratto oleoso";
  // The count has to agree with the slots filled below: 2 covers indexes 0 and 1 of the parallel
  // name and quantity arrays. Quantities are text, with a decimal comma.
  Ricetta_sostanze_count = 2;
  Ricetta_sostanze_nome[0] = "Bedrocan";
  Ricetta_sostanze_quantita[0] = "1";
  Ricetta_sostanze_nome[1] = "Bediol";
  Ricetta_sostanze_quantita[1] = "0,5";
  Global_ecp = "Olio di oliva";
  Global_qt_ecp = "10";
  ricetta.metodo = "Romano-Hazekamp";
  ricetta.posologia = "5";
  ricetta.frequenza = "2";
  ricetta.via = "orale";
  Codice_paziente = "RSSMRA80A01H501U";
  Residenza_asp = "ASL Roma 1";
  Motivo = "Dolore cronico neuropatico resistente ai trattamenti convenzionali";
  Nome_start = "Anna";
  Cognome_start = "Verdi";
}

void BM_EsportaRicettaSsn(benchmark::State& state) {
  prescrizione();
  std::string pdf = g_dir + "/ssn.pdf";
  // Text already buffered has to leave while the descriptor is still the real stdout, or it would
  // end in /dev/null with the page's lines.
  std::fflush(stdout);
  int saved = dup(STDOUT_FILENO);  // the page's position lines
  FILE* null = std::fopen("/dev/null", "w");
  dup2(fileno(null), STDOUT_FILENO);
  for (auto _ : state) stampa_ricetta_ssn(GTK_PRINT_OPERATION_ACTION_EXPORT, pdf.c_str());
  // Flushed again before the descriptor is put back: lines still in the stdio buffer would
  // otherwise come out on the real stdout, among the benchmark's results.
  std::fflush(stdout);
  dup2(saved, STDOUT_FILENO);
  close(saved);
  std::fclose(null);
  state.counters["bytes"] = static_cast<double>(file_size(pdf));
}

void vuota(GtkPrintOperation*, GtkPrintContext*, gint, gpointer) {}

void BM_EsportaPaginaVuota(benchmark::State& state) {
  std::string pdf = g_dir + "/vuota.pdf";
  for (auto _ : state) {
    // Built anew in each pass, so the creation, page setup and release of the operation are timed
    // together with the export.
    GtkPrintOperation* op = gtk_print_operation_new();
    gtk_print_operation_set_n_pages(op, 1);
    gtk_print_operation_set_unit(op, GTK_UNIT_MM);
    GtkPageSetup* setup = gtk_page_setup_new();
    GtkPaperSize* a4 = gtk_paper_size_new(GTK_PAPER_NAME_A4);
    gtk_page_setup_set_paper_size_and_default_margins(setup, a4);
    gtk_paper_size_free(a4);
    gtk_print_operation_set_default_page_setup(op, setup);
    g_object_unref(setup);
    gtk_print_operation_set_export_filename(op, pdf.c_str());
    // Connected before the run, which emits the signal for the page. The handler draws nothing, so
    // the page stays empty.
    g_signal_connect(op, "draw-page", G_CALLBACK(vuota), nullptr);
    gtk_print_operation_run(op, GTK_PRINT_OPERATION_ACTION_EXPORT, nullptr, nullptr);
    g_object_unref(op);
  }
  state.counters["bytes"] = static_cast<double>(file_size(pdf));
}

BENCHMARK(BM_EsportaRicettaSsn)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_EsportaPaginaVuota)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  if (!gtk_init_check(&argc, &argv)) {
    std::fprintf(stderr, "this benchmark needs a display (run it under xvfb-run)\n");
    return 1;
  }
  vdl::font_config_startup();
  gchar* dir = g_dir_make_tmp("verdalis-bench-XXXXXX", nullptr);
  g_dir = dir ? dir : ".";
  g_free(dir);
  g_mkdir((g_dir + "/work").c_str(), 0700);
  if (chdir((g_dir + "/work").c_str()) != 0) std::perror(g_dir.c_str());
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  // The process leaves the directory before it is removed. The files go first, then work, then the
  // parent, because g_rmdir removes only empty directories.
  if (chdir("/") != 0) std::perror("/");
  g_unlink((g_dir + "/ssn.pdf").c_str());
  g_unlink((g_dir + "/vuota.pdf").c_str());
  g_rmdir((g_dir + "/work").c_str());
  g_rmdir(g_dir.c_str());
  return 0;
}
