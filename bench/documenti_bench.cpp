// The documents that go with a prescription, each beside a baseline made in
// the same run:
//   form pages (the plan in both models, the two pilot pages, the consent):
//     the builder of the program against a bare page that paints the same
//     form picture first and then the same number of single-line texts with
//     cairo's text API, on the same shared PDF page;
//   the non-SSN page: the builder against a page that sets the same texts,
//     one Pango layout each, with nothing else drawn.
// Every benchmark reports the bytes of the file it made ("bytes").
#include <benchmark/benchmark.h>
#include <glib.h>
#include <glib/gstdio.h>
#include <pango/pangocairo.h>
#include <unistd.h>

#include <cstdio>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "build_config.h"
#include "composer/prescription_state.h"
#include "printing/documenti.h"
#include "printing/modello_pt_file.h"
#include "printing/pdf_page.h"
#include "registries/medici_file.h"
#include "shell/startup_fonts.h"

namespace {

// Gives an empty string when the file cannot be read, so a caller cannot tell that from an empty
// file. The bytes are copied by length, not up to a NUL, because the callers pass PNG data through
// it. On failure data stays null, which g_free accepts.
std::string read_all(const std::string& path) {
  gchar* data = nullptr;
  gsize len = 0;
  std::string out;
  if (g_file_get_contents(path.c_str(), &data, &len, nullptr)) out.assign(data, len);
  g_free(data);
  return out;
}

// <tmp>/work is the working directory, <tmp>/png holds the built forms.
class Workdir {
 public:
  // Lays out the three folders, fills png and img from the build tree, and only then enters work.
  // From there the forms are reached as ../png/<name>, so the folder names and their places beside
  // each other must stay as they are.
  Workdir() {
    gchar* dir = g_dir_make_tmp("verdalis-bench-XXXXXX", nullptr);
    root_ = dir ? dir : ".";
    g_free(dir);
    g_mkdir((root_ + "/work").c_str(), 0700);
    g_mkdir((root_ + "/png").c_str(), 0700);
    g_mkdir((root_ + "/img").c_str(), 0700);
    for (const char* n : {"piano-terapeutico.png", "pt_morvento.png", "progetto-pilota-pg1.png",
                          "progetto-pilota-pg2.png", "Consensoinformato.png"}) {
      std::string bytes = read_all(std::string(VERDALIS_BINARY_DIR "/png/") + n);
      g_file_set_contents((root_ + "/png/" + n).c_str(), bytes.data(), static_cast<gssize>(bytes.size()), nullptr);
    }
    std::string logo = read_all(VERDALIS_BINARY_DIR "/img/mt_caduceo.png");
    g_file_set_contents((root_ + "/img/mt_caduceo.png").c_str(), logo.data(), static_cast<gssize>(logo.size()),
                        nullptr);
    // The working directory belongs to the whole process, so this also decides where later
    // relative paths point. A failure is only printed and the benchmark goes on in the old
    // directory.
    if (chdir((root_ + "/work").c_str()) != 0) std::perror(root_.c_str());
  }
  // g_rmdir removes empty folders only, so each subfolder is emptied before it is removed and the
  // root goes last. The sweep does not descend: a folder created inside png, img or work would
  // keep its parent in place.
  ~Workdir() {
    for (const char* sub : {"png", "img", "work"}) {
      std::string d = root_ + "/" + sub;
      // A folder that cannot be opened is skipped. The names read belong to the GDir, so they are
      // used before it is closed, and "." and ".." are not among them.
      if (GDir* dir = g_dir_open(d.c_str(), 0, nullptr)) {
        while (const char* n = g_dir_read_name(dir)) g_unlink((d + "/" + n).c_str());
        g_dir_close(dir);
      }
      g_rmdir(d.c_str());
    }
    g_rmdir(root_.c_str());
  }

 private:
  std::string root_;
};

// Sets the global state that a builder and its baseline both start from, so a change here reaches
// both sides of a comparison. The reset comes first, since it would otherwise undo the values
// assigned below it.
void fill_state() {
  vdl::prescription_state_reset();
  vdl::cache_medico_da_record(
      vdl::medico_record({"Anna", "Verdi", "Via Roma 1", "Palermo", "PA", "90100", "091 5551234", "E77123",
                          "anna.verdi@posta.it", "Centro di Terapia del Dolore", "ASP Palermo", "Neurologia"}));
  Regione = "Sicilia";
  piano.codice = "VRDNNA70A41G273X";
  Codice_paziente = "VRDNNA70A41G273X";
  Eta_paziente = "54";
  Sesso_paziente = "F";
  Residenza_asp = "ASP 6 Palermo";
  Asp_Residenza = "ASP 6 Palermo";
  Global_tipo = "Bedrocan";
  TEXT_ALTRO = "Fisioterapia";
  TEXT_PRODOTTO = "Bediol";
  TEXT_POSOLOGIA = "5 gocce due volte al giorno";
  TEXT_OSSERVAZIONI = "Buona risposta al trattamento";
  ricetta.forma = "Estratto oleoso";
  ricetta.posologia = "5";
  ricetta.frequenza = "2";
  ricetta.via = "orale";
  ricetta.metodo = "SIFAP";
  Global_ecp = "Olio di oliva";
  Global_qt_ecp = "10";
}

const vdl::CampiPilota1 kPilota1{"01/03/26", "10 mg", "2", "Emicrania", "30/09/26"};
const vdl::CampiPilota2 kPilota2{"02/02/26", "Palermo", "15/03/26"};
const vdl::PaginaConsenso kConsenso{"Maria Bianchi", "Siracusa",    "Catania",  "Corso Italia 9", "095 222333",
                                    "347 0001112",   "Anna  Verdi", "15/03/26", "15/04/2026"};

// Runs `make` once per iteration, removes the file and reports its size.
void run(benchmark::State& state, const std::function<std::optional<std::string>()>& make) {
  double bytes = 0;
  for (auto _ : state) {
    std::optional<std::string> path = make();
    // An empty result ends the whole benchmark with an error and no "bytes" counter. The caller's
    // Workdir is still cleaned up, as it is a local there.
    if (!path) {
      state.SkipWithError("no document");
      return;
    }
    // Measuring and deleting the file stay off the clock, so the timed part is make() alone.
    state.PauseTiming();
    GStatBuf st;
    // The value is overwritten each time, so the counter shows the size of the last file measured,
    // not a sum or a mean.
    if (g_stat(path->c_str(), &st) == 0) bytes = static_cast<double>(st.st_size);
    g_unlink(path->c_str());
    state.ResumeTiming();
  }
  state.counters["bytes"] = bytes;
}

// The baseline of the form pages: the picture, then `n` texts of the form
// face, as many as the document prints.
std::optional<std::string> bare_form_page(const std::string& picture, const std::vector<vdl::TestoPagina>& testi) {
  std::unique_ptr<vdl::PdfPage> page = vdl::PdfPage::create();
  if (!page) return std::nullopt;
  // Cairo paints later drawing over earlier drawing, so the picture has to come before the texts
  // or it would cover them.
  vdl::paint_form_picture(page->cr(), picture);
  // The face stays selected in the cairo context, so one call serves all the texts of the loop.
  vdl::select_form_face(page->cr());
  for (const vdl::TestoPagina& t : testi) vdl::show_text_at(page->cr(), t.x, t.y, t.testo);
  return page->finish();
}

// The argument, 0 or 1, picks the plan model. Setup happens once before run and is not timed; the
// Workdir is declared first so that it outlives the loop.
void Piano(benchmark::State& state) {
  Workdir dir;
  fill_state();
  vdl::scegli_modello_pt(static_cast<int>(state.range(0)));
  run(state, [] { return vdl::pdf_piano_terapeutico(); });
}

void Baseline_Piano(benchmark::State& state) {
  Workdir dir;
  fill_state();
  vdl::scegli_modello_pt(static_cast<int>(state.range(0)));
  // The texts are worked out once, outside the timing, so the loop measures only the page, its
  // picture and the drawing. This needs the state filled and the model chosen beforehand.
  auto testi = vdl::testi_piano_terapeutico(vdl::piano_terapeutico_da_stato());
  // The same argument indexes Modelli_pt, which keeps the picture in step with the chosen model.
  // The path is relative to work.
  std::string picture = std::string("../png/") + Modelli_pt[state.range(0)];
  run(state, [&] { return bare_form_page(picture, testi); });
}

void Pilota1(benchmark::State& state) {
  Workdir dir;
  fill_state();
  run(state, [] { return vdl::pdf_pilota_pg1(kPilota1); });
}

void Baseline_Pilota1(benchmark::State& state) {
  Workdir dir;
  fill_state();
  // pilota1_da_stato joins the fixed fields with the global state, so fill_state must have run
  // before it.
  auto testi = vdl::testi_pilota_pg1(vdl::pilota1_da_stato(kPilota1));
  run(state, [&] { return bare_form_page(vdl::kFormaPilota1, testi); });
}

void Pilota2(benchmark::State& state) {
  Workdir dir;
  fill_state();
  run(state, [] { return vdl::pdf_pilota_pg2(kPilota2); });
}

void Baseline_Pilota2(benchmark::State& state) {
  Workdir dir;
  fill_state();
  auto testi = vdl::testi_pilota_pg2(vdl::pilota2_da_stato(kPilota2));
  run(state, [&] { return bare_form_page(vdl::kFormaPilota2, testi); });
}

void Consenso(benchmark::State& state) {
  Workdir dir;
  fill_state();
  run(state, [] { return vdl::pdf_consenso(kConsenso); });
}

void Baseline_Consenso(benchmark::State& state) {
  Workdir dir;
  fill_state();
  // Unlike the pilot baselines, the texts are taken from kConsenso directly, with no step that
  // reads the state.
  auto testi = vdl::testi_consenso(kConsenso);
  run(state, [&] { return bare_form_page(vdl::kFormaConsenso, testi); });
}

void NonSsn(benchmark::State& state) {
  Workdir dir;
  fill_state();
  // The date and the prescription are repeated in Baseline_NonSsn; change them in both places or
  // the two pages no longer carry the same texts.
  run(state, [] { return vdl::pdf_non_ssn("15/03/26", "Bedrocan g 1"); });
}

// The same texts as the non-SSN page, one plain Pango layout each, in the
// page's fonts, without boxes, colours or logo.
void Baseline_NonSsn(benchmark::State& state) {
  Workdir dir;
  fill_state();
  vdl::PaginaNonSsn p = vdl::testi_non_ssn(vdl::medico_stampa(), "15/03/26", "Bedrocan g 1");
  // The text is an owned string because one entry is built by concatenation; the font can be a
  // bare pointer because each one is a literal.
  struct T {
    std::string text;
    const char* font;
    double y;
  };
  // Nineteen entries make nineteen layouts per page. All are drawn at x 56, so the date at y 43
  // lands close to the name at 39: the page stands for the cost of the texts, not for their
  // arrangement.
  const std::vector<T> texts = {
      {p.nome, "Arial Bold 15", 39},
      {p.specializzazione, "Arial 9", 62},
      {p.indirizzo, "Arial 8", 77},
      {p.codice, "Arial 8", 90},
      {p.data, "Arial Bold 11", 43},
      {"PAZIENTE", "Arial Bold 10", 148},
      {"Codice paziente: " + p.codice_paziente, "Arial 10", 174},
      {"MOTIVAZIONE DELLA PRESCRIZIONE: Medicinale non presente in commercio", "Arial 10", 194},
      {"PRESCRIZIONE", "Arial Bold 10", 268},
      {p.prescrizione, "Arial 11", 291},
      {"POSOLOGIA E VIA DI SOMMINISTRAZIONE", "Arial Bold 10", 463},
      {p.posologia, "Arial 11", 486},
      {"AVVERTENZE", "Arial Bold 10", 573},
      {"Il trattamento con i cannabinoidi \xC3\xA8 di supporto ai protocolli terapeutici standard", "Arial 9", 590},
      {"RICETTA NON RIPETIBILE VALIDA 30 GIORNI ESCLUSO QUELLO DI EMISSIONE.", "Arial 9", 606},
      {"TIMBRO E FIRMA DEL MEDICO", "Arial Bold 8", 673},
      {p.nome, "Arial Bold 9", 712},
      {p.codice, "Arial 7", 729},
      {"Prescrizione medica non SSN", "Arial 7", 792},
  };
  // The return type is spelled out because the lambda also returns nullopt, from which no common
  // type could be deduced. Capturing by reference works because run finishes before texts goes
  // away.
  run(state, [&]() -> std::optional<std::string> {
    std::unique_ptr<vdl::PdfPage> page = vdl::PdfPage::create();
    if (!page) return std::nullopt;
    // The width is in Pango units, 1024 to one unit of the page, so 483 becomes 494592, while x
    // and y are passed unscaled.
    for (const T& t : texts) vdl::show_layout_at(page->cr(), 56, t.y, t.text, t.font, 483 * PANGO_SCALE);
    return page->finish();
  });
}

// Each Arg adds one run, and its value is used as an index into Modelli_pt, so a further Arg needs
// an entry there. Real time is used so that waiting on the file counts, not just processor time.
BENCHMARK(Baseline_Piano)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(Piano)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime();
// Registered without Arg, since these functions do not read state.range.
BENCHMARK(Baseline_Pilota1)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(Pilota1)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(Baseline_Pilota2)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(Pilota2)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(Baseline_Consenso)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(Consenso)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(Baseline_NonSsn)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(NonSsn)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

int main(int argc, char** argv) {
  // Font setup comes before any benchmark runs, so the builders and baselines draw under the same
  // configuration.
  vdl::font_config_startup();
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
