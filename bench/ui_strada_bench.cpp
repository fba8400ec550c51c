// One oil-extract prescription along the whole road, in the real windows,
// with 10 000 patients, 5 000 raw materials and a register of 50 000 entries:
// the window opened, the patient searched, the page "Prescrizione" (which
// loads the raw materials), a substance and the excipient typed, the galenic
// page, the plan and the non-SSN page written (the opener a program that does
// nothing), the prescription saved. "Road" times it whole; "Steps" times each
// step alone in the same run and reports their sum and the slowest window
// opening as counters. Needs a display (run under xvfb-run).
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "composer/prescription_state.h"
#include "composer/prescrizione_handlers.h"
#include "printing/document_opener.h"
#include "raw_materials_data.h"
#include "register/register_window.h"
#include "register/registro_file.h"
#include "shell/openers.h"
#include "shell/support.h"
#include "shell/windows.h"
#include "storage/crypto_file.h"
#include "storage/record_file.h"
#include "ui_bench_support.h"

namespace {

using Clock = std::chrono::steady_clock;

using vdl_bench::pump;

void write_plain(const std::string& path, const std::string& bytes) {
  g_file_set_contents(path.c_str(), bytes.data(), static_cast<gssize>(bytes.size()), nullptr);
}

std::string patients_bytes() {
  std::string out;
  for (int i = 0; i < 10000; ++i) {
    vdl::Record r(600, '\0');
    char name[40];
    std::snprintf(name, sizeof name, "PAZIENTE %05d", i);
    vdl::field_put(r, 0, name);
    vdl::field_put(r, 360, ("C" + std::to_string(i)).c_str());
    vdl::field_put(r, 540, "ASP di prova");
    out += r;
  }
  return out;
}

// The raw materials of the other benchmarks, with two names the road types.
std::string raw_materials() {
  std::string out = vdl_bench::raw_materials_bytes(0);
  out.replace(0, 120, vdl::sostanza_record("ALFA CANNABIS", "0"));
  out.replace(120, 120, vdl::sostanza_record("ALFA OLIO DI OLIVA", "1"));
  return out;
}

// 50 000 entries of patients sorted before the one saved ("PAZIENTE ..."),
// so the save appends in order, as a doctor's saves mostly do.
std::string register_bytes() {
  std::string out;
  for (int i = 0; i < 50000; ++i) {
    vdl::Record r(vdl::kRegistroRecord, '\0');
    char name[60];
    std::snprintf(name, sizeof name, "ANNA %05d Cod. A%d", i, i);
    vdl::field_put(r, vdl::kRegistroOffset[0], name, vdl::kRegistroLarghezza[0]);
    vdl::field_put(r, vdl::kRegistroOffset[3], "ALFA CANNABIS", vdl::kRegistroLarghezza[3]);
    out += r;
  }
  return out;
}

std::string doctor() {
  std::string r(720, '\0');
  const char* f[] = {"Paolo", "Marchetti", "Via 1", "Bologna", "BO", "40100", "051", "2", "p@e.it", "C", "A", "N"};
  for (int i = 0; i < 12; ++i) vdl::field_put(r, i * 60, f[i]);
  return r;
}

void key(GtkWidget* w, guint keyval) {
  GtkWidget* top = gtk_widget_get_toplevel(w);
  if (!gtk_widget_get_realized(top)) gtk_widget_realize(top);
  if (!gtk_widget_get_realized(w)) gtk_widget_realize(w);
  GdkEvent* ev = gdk_event_new(GDK_KEY_PRESS);
  GdkWindow* gw = gtk_widget_get_window(w);
  ev->key.window = gw ? GDK_WINDOW(g_object_ref(gw)) : nullptr;
  ev->key.send_event = TRUE;
  ev->key.time = GDK_CURRENT_TIME;
  ev->key.keyval = keyval;
  gdk_event_set_device(ev, gdk_seat_get_keyboard(gdk_display_get_default_seat(gdk_display_get_default())));
  gtk_widget_event(w, ev);
  gdk_event_free(ev);
  pump();
}

GtkWidget* W(const char* name) { return lookup_widget(Prescrizione, name); }

void type(const char* entry, const char* text) {
  gtk_entry_set_text(GTK_ENTRY(W(entry)), text);
  key(W(entry), GDK_KEY_Return);
}

void wait_opener() {
  while (vdl::document_opener_running() > 0) {
    pump();
    g_usleep(200);
  }
}

// A working tree (work/, img -> the built pictures, png/ with the form
// pictures) with the big files, made again before every road.
class Tree {
 public:
  Tree() {
    gchar* root = g_dir_make_tmp("verdalis-strada-XXXXXX", nullptr);
    dir_ = root ? root : ".";
    g_free(root);
    g_mkdir_with_parents((dir_ + "/work").c_str(), 0700);
    g_mkdir_with_parents((dir_ + "/png/pdf").c_str(), 0700);
    if (symlink(VERDALIS_BINARY_DIR "/img", (dir_ + "/img").c_str()) != 0) std::perror("img");
    if (GDir* d = g_dir_open(VERDALIS_BINARY_DIR "/png", 0, nullptr)) {
      while (const char* n = g_dir_read_name(d)) {
        if (!g_str_has_suffix(n, ".png")) continue;
        gchar* bytes = nullptr;
        gsize len = 0;
        std::string from = std::string(VERDALIS_BINARY_DIR "/png/") + n;
        if (g_file_get_contents(from.c_str(), &bytes, &len, nullptr))
          write_plain(dir_ + "/png/" + n, std::string(bytes, len));
        g_free(bytes);
      }
      g_dir_close(d);
    }
    ok_ = chdir((dir_ + "/work").c_str()) == 0;
    pazienti_ = patients_bytes();
    sostanze_ = raw_materials();
    registro_ = register_bytes();
  }
  ~Tree() {
    if (chdir("/") != 0) std::perror("/");
    std::string cmd = "rm -rf '" + dir_ + "'";
    if (std::system(cmd.c_str()) != 0) std::perror("rm");
  }
  void reset() {
    if (Prescrizione) gtk_widget_destroy(Prescrizione);
    pump();
    vdl::crypto_reset();
    vdl::prescription_state_reset();
    write_plain("pazienti.bin", pazienti_);
    write_plain("sostanze.bin", sostanze_);
    write_plain("registro.bin", registro_);
    write_plain("default.bin", doctor());
    g_unlink("registro.bak");
  }
  bool ok() const { return ok_; }

 private:
  std::string dir_, pazienti_, sostanze_, registro_;
  bool ok_ = false;
};

struct Step {
  const char* name;
  bool opens_window;
  std::function<void()> run;
};

std::vector<Step> road() {
  return {
      {"open", true,
       [] {
         prescrizione();
         pump();
       }},
      {"patient", false, [] { type("entry_pres_search", "PAZIENTE 05000"); }},
      {"page", false,
       [] {
         gtk_notebook_set_current_page(GTK_NOTEBOOK(W("notebook4")), 1);
         pump();
       }},
      {"substance", false,
       [] {
         type("cerca_sostanze", "ALFA CANNABIS");
         type("quantita_sostanze", "5");
       }},
      {"excipient", false,
       [] {
         type("cerca_sostanze", "ALFA OLIO");
         type("quantita_sostanze", "50");
       }},
      {"galenic", false,
       [] {
         on_stampa_prescrizione_clicked(nullptr, nullptr);
         wait_opener();
       }},
      {"plan", false,
       [] {
         on_stampa_piano_t_clicked(nullptr, nullptr);
         wait_opener();
       }},
      {"non_ssn", false,
       [] {
         on_btt_non_ssn_clicked(nullptr, nullptr);
         wait_opener();
       }},
      {"confirm", true,
       [] {
         on_salva_prescrizione_clicked(nullptr, nullptr);
         pump();
       }},
      {"save", false,
       [] {
         if (conferma_salva_pres) gtk_button_clicked(GTK_BUTTON(lookup_widget(conferma_salva_pres, "conferma_salva")));
         pump();
       }},
  };
}

// The road ends with the register one entry longer: anything else means a
// step did not do its work, and the figures would be of another road.
bool saved() {
  GStatBuf st;
  return g_stat("registro.bin", &st) == 0 && st.st_size == 50001 * vdl::kRegistroRecord;
}

void Road(benchmark::State& state) {
  Tree tree;
  if (!tree.ok()) return state.SkipWithError("no working tree");
  vdl::document_opener_set_program("true");
  std::vector<Step> steps = road();
  for (auto _ : state) {
    state.PauseTiming();
    tree.reset();
    state.ResumeTiming();
    for (auto& s : steps) s.run();
    state.PauseTiming();
    if (!saved()) state.SkipWithError("the road did not save");
    state.ResumeTiming();
  }
}

void Steps(benchmark::State& state) {
  Tree tree;
  if (!tree.ok()) return state.SkipWithError("no working tree");
  vdl::document_opener_set_program("true");
  std::vector<Step> steps = road();
  double sum = 0, slowest_window = 0;
  std::vector<double> per_step(steps.size(), 0);
  for (auto _ : state) {
    state.PauseTiming();
    tree.reset();
    double total = 0;
    for (size_t i = 0; i < steps.size(); ++i) {
      const Step& s = steps[i];
      auto a = Clock::now();
      s.run();
      double t = vdl_bench::seconds_since(a);
      total += t;
      per_step[i] += t;
      if (s.opens_window) slowest_window = std::max(slowest_window, t);
    }
    sum += total;
    if (!saved()) state.SkipWithError("the steps did not save");
    state.SetIterationTime(total);
    state.ResumeTiming();
  }
  state.counters["sum_ms"] = benchmark::Counter(sum * 1000 / static_cast<double>(state.iterations()));
  state.counters["slowest_window_ms"] = benchmark::Counter(slowest_window * 1000);
  for (size_t i = 0; i < steps.size(); ++i)
    state.counters[std::string(steps[i].name) + "_ms"] =
        benchmark::Counter(per_step[i] * 1000 / static_cast<double>(state.iterations()));
}

}  // namespace

BENCHMARK(Road)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);
BENCHMARK(Steps)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(5);

// The pictures' "../img" is relative to each road's working directory.
int main(int argc, char** argv) { return vdl_bench::run_ui_benchmarks(argc, argv); }
