// The galenic prescription PDF (its form picture painted first, the texts
// after it) beside a same-run baseline: the same picture and the same texts
// drawn by cairo's text API alone, on the same kind of stream. The SSN page
// drawn in millimetres beside an empty page of the same PDF surface. Each
// result carries the bytes of the file written ("bytes").
//
// Runs in a fresh directory under $TMPDIR (default /tmp), with work/ as the
// working directory and png/ beside it holding the built form picture.
#include <benchmark/benchmark.h>
#include <cairo-pdf.h>
#include <glib.h>
#include <glib/gstdio.h>
#include <pango/pangocairo.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <string>

#include "build_config.h"
#include "composer/arithmetic.h"
#include "composer/prescription_state.h"
#include "printing/documenti.h"
#include "printing/modello_prescrizione.h"
#include "printing/pdf_page.h"
#include "printing/ricetta_ssn.h"
#include "registries/medici_file.h"
#include "shell/startup_fonts.h"

namespace {

constexpr double kMm = 72 / 25.4;

class Workdir {
 public:
  Workdir() {
    gchar* dir = g_dir_make_tmp("verdalis-bench-XXXXXX", nullptr);
    root_ = dir ? dir : ".";
    g_free(dir);
    g_mkdir((root_ + "/work").c_str(), 0700);
    g_mkdir((root_ + "/png").c_str(), 0700);
    gchar* png = nullptr;
    gsize len = 0;
    if (g_file_get_contents(VERDALIS_BINARY_DIR "/png/prescrizione.png", &png, &len, nullptr))
      g_file_set_contents((root_ + "/png/prescrizione.png").c_str(), png, static_cast<gssize>(len), nullptr);
    g_free(png);
    if (chdir((root_ + "/work").c_str()) != 0) std::perror(root_.c_str());
  }
  ~Workdir() {
    if (chdir("/") != 0) std::perror("/");
    GDir* d = g_dir_open((root_ + "/png").c_str(), 0, nullptr);
    while (const char* n = d ? g_dir_read_name(d) : nullptr) g_unlink((root_ + "/png/" + n).c_str());
    if (d) g_dir_close(d);
    g_rmdir((root_ + "/png").c_str());
    g_unlink((root_ + "/work/base.pdf").c_str());
    g_rmdir((root_ + "/work").c_str());
    g_rmdir(root_.c_str());
  }

 private:
  std::string root_;
};

Workdir& workdir() {
  static Workdir w;
  return w;
}

long file_size(const std::string& path) {
  struct stat st;
  return stat(path.c_str(), &st) == 0 ? static_cast<long>(st.st_size) : -1;
}

// An oil prescription of two substances, with a default doctor.
void prescrizione() {
  vdl::prescription_state_reset();
  Global_ff = "Estratto oleoso";
  ricetta.forma = "Estratto oleoso";
  Ricetta_sostanze_count = 2;
  Ricetta_sostanze_nome[0] = "Bedrocan";
  Ricetta_sostanze_quantita[0] = "1";
  Ricetta_sostanze_nome[1] = "Bediol";
  Ricetta_sostanze_quantita[1] = "0,5";
  aggiorna_sostanze_ricetta();
  Global_ecp = "Olio di oliva";
  Global_qt_ecp = "10";
  ricetta.quantita_eccipiente = "10";
  ricetta.metodo = "Romano-Hazekamp";
  ricetta.posologia = "5";
  ricetta.frequenza = "2";
  ricetta.via = "orale";
  Codice_paziente = "RSSMRA80A01H501U";
  Residenza_asp = "ASL Roma 1";
  Motivo = "Dolore cronico neuropatico resistente ai trattamenti convenzionali";
  Nome_start = "Anna";
  Cognome_start = "Verdi";
  Indi_start = "Via Roma 1";
  Codr_start = "00100";
  City_start = "Roma";
  Prov_start = "RM";
  Enpam_start = "12345";
  Tel_start = "06123";
}

cairo_status_t to_file(void* closure, const unsigned char* data, unsigned int length) {
  return std::fwrite(data, 1, length, static_cast<FILE*>(closure)) == length ? CAIRO_STATUS_SUCCESS
                                                                             : CAIRO_STATUS_WRITE_ERROR;
}

void BM_ModelloPrescrizione(benchmark::State& state) {
  workdir();
  prescrizione();
  vdl::PaginaPrescrizione pagina =
      vdl::pagina_prescrizione({"05/03/26", "04/04/26", "Tre", "05/03/26", 1}, vdl::medico_stampa());
  long bytes = 0;
  for (auto _ : state) {
    auto path = vdl::disegna_pagina_prescrizione(pagina);
    if (!path) {
      state.SkipWithError("no PDF");
      return;
    }
    state.PauseTiming();
    bytes = file_size(*path);
    g_unlink(path->c_str());
    state.ResumeTiming();
  }
  state.counters["bytes"] = static_cast<double>(bytes);
}

// The floor: the same picture painted the same way, the same texts (the
// body as one line) by cairo's text API, on a plain file stream.
void BM_BaselineFiguraETesti(benchmark::State& state) {
  workdir();
  prescrizione();
  vdl::PaginaPrescrizione pagina =
      vdl::pagina_prescrizione({"05/03/26", "04/04/26", "Tre", "05/03/26", 1}, vdl::medico_stampa());
  long bytes = 0;
  for (auto _ : state) {
    FILE* fp = std::fopen("base.pdf", "wb");
    cairo_surface_t* s = cairo_pdf_surface_create_for_stream(to_file, fp, 595, 842);
    cairo_t* cr = cairo_create(s);
    cairo_surface_t* img = cairo_image_surface_create_from_png("../png/prescrizione.png");
    cairo_surface_set_device_scale(img, 2.66, 2.58);
    cairo_set_source_surface(cr, img, 0, 0);
    cairo_paint(cr);
    cairo_surface_destroy(img);
    cairo_set_source_rgb(cr, 0, 0, 0);
    cairo_select_font_face(cr, "Arial Bold", CAIRO_FONT_SLANT_NORMAL, CAIRO_FONT_WEIGHT_NORMAL);
    cairo_set_font_size(cr, 10);
    cairo_move_to(cr, 60, 160);
    cairo_show_text(cr, pagina.corpo.c_str());
    for (const auto& t : pagina.righe) {
      cairo_move_to(cr, t.x, t.y);
      cairo_show_text(cr, t.testo.c_str());
    }
    cairo_destroy(cr);
    cairo_surface_finish(s);
    cairo_surface_destroy(s);
    std::fclose(fp);
  }
  bytes = file_size("base.pdf");
  state.counters["bytes"] = static_cast<double>(bytes);
}

// An A4 PDF in millimetres, as the print context gives it.
template <typename Draw>
long pagina_mm(const Draw& draw) {
  FILE* fp = std::fopen("base.pdf", "wb");
  cairo_surface_t* s = cairo_pdf_surface_create_for_stream(to_file, fp, 210 * kMm, 297 * kMm);
  cairo_t* cr = cairo_create(s);
  cairo_scale(cr, kMm, kMm);
  PangoLayout* layout = pango_cairo_create_layout(cr);
  pango_cairo_context_set_resolution(pango_layout_get_context(layout), 25.4);
  draw(cr, layout);
  g_object_unref(layout);
  cairo_show_page(cr);
  cairo_destroy(cr);
  cairo_surface_finish(s);
  cairo_surface_destroy(s);
  std::fclose(fp);
  return file_size("base.pdf");
}

void BM_PaginaSsn(benchmark::State& state) {
  workdir();
  prescrizione();
  // The page's position lines go to /dev/null while it runs.
  std::fflush(stdout);
  int saved = dup(STDOUT_FILENO);
  FILE* null = std::fopen("/dev/null", "w");
  dup2(fileno(null), STDOUT_FILENO);
  long bytes = 0;
  for (auto _ : state) {
    vdl::PaginaSsn p = vdl::pagina_ssn("05/03/26");
    bytes = pagina_mm([&](cairo_t* cr, PangoLayout* layout) { vdl::disegna_pagina_ssn(cr, layout, p, 210); });
  }
  std::fflush(stdout);
  dup2(saved, STDOUT_FILENO);
  close(saved);
  std::fclose(null);
  state.counters["bytes"] = static_cast<double>(bytes);
}

void BM_PaginaVuota(benchmark::State& state) {
  workdir();
  long bytes = 0;
  for (auto _ : state) bytes = pagina_mm([](cairo_t*, PangoLayout*) {});
  state.counters["bytes"] = static_cast<double>(bytes);
}

BENCHMARK(BM_ModelloPrescrizione)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BaselineFiguraETesti)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PaginaSsn)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PaginaVuota)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  vdl::font_config_startup();
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
