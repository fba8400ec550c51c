// One oil-extract prescription along the whole road, in the real windows,
// with 10 000 patients, 5 000 raw materials and a register of 50 000 entries:
// the window opened, the patient searched, the page "Prescrizione" (which
// loads the raw materials), a substance and the excipient typed, the galenic
// page, the plan and the non-SSN page written (the opener a program that does
// nothing), the prescription saved. "Road" times it whole; "Steps" times each
// step alone in the same run and reports their sum and the slowest window
// opening as counters. "Openings" opens, with the same files, every window a
// doctor meets on the way (the main window, each icon and menu of it, the
// prescription window and the windows opened from it) and reports each
// opening, from the call to the first drawing of every window it shows,
// beside a bare window opened and drawn in the same run. Needs a display
// (run under xvfb-run).
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <ctime>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "composer/prescription_state.h"
#include "composer/prescrizione_handlers.h"
#include "printing/document_opener.h"
#include "raw_materials_data.h"
#include "register/register_window.h"
#include "register/registro_file.h"
#include "shell/deskbase.h"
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
    write_plain("anagrafica.bin", doctor() + doctor());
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

// The toplevels shown now.
std::set<GtkWidget*> shown_toplevels() {
  std::set<GtkWidget*> out;
  GList* all = gtk_window_list_toplevels();
  for (GList* l = all; l; l = l->next)
    if (gtk_widget_get_visible(GTK_WIDGET(l->data))) out.insert(GTK_WIDGET(l->data));
  g_list_free(all);
  return out;
}

std::set<GtkWidget*>* g_drawn = nullptr;

gboolean note_drawn(GtkWidget* w, cairo_t*, gpointer) {
  if (g_drawn) g_drawn->insert(w);
  return FALSE;
}

// The toolkit draws a window without emitting "draw" while nobody listens to
// it, so every window mapped during an opening is given a listener.
gboolean listen_to_draw(GSignalInvocationHint*, guint, const GValue* values, gpointer) {
  GObject* obj = static_cast<GObject*>(g_value_get_object(&values[0]));
  if (obj && GTK_IS_WINDOW(obj) && !g_object_get_data(obj, "bench-draw")) {
    g_signal_connect_after(obj, "draw", G_CALLBACK(note_drawn), nullptr);
    g_object_set_data(obj, "bench-draw", GINT_TO_POINTER(1));
  }
  return TRUE;
}

// The processor time of this process, in seconds: less moved by the other
// programs of a busy machine than the time on the clock.
double cpu_seconds() {
  timespec ts{};
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &ts);
  return static_cast<double>(ts.tv_sec) + static_cast<double>(ts.tv_nsec) * 1e-9;
}

// Calls `open` and runs the main loop until every window it showed has been
// drawn once; returns the seconds taken (-1: no window, or one never drawn)
// and the windows shown; `cpu` gets the processor time of the opening.
double open_drawn(const std::function<void()>& open, std::vector<GtkWidget*>* windows, double* cpu = nullptr) {
  std::set<GtkWidget*> before = shown_toplevels(), drawn;
  g_drawn = &drawn;
  guint signal = g_signal_lookup("map", GTK_TYPE_WIDGET);
  gulong hook = g_signal_add_emission_hook(signal, 0, listen_to_draw, nullptr, nullptr);
  auto start = Clock::now();
  const double cpu_start = cpu_seconds();
  open();
  std::vector<GtkWidget*> fresh;
  for (GtkWidget* w : shown_toplevels())
    if (!before.count(w)) fresh.push_back(w);
  auto all_drawn = [&] {
    for (GtkWidget* w : fresh)
      if (!drawn.count(w)) return false;
    return true;
  };
  for (int i = 0; i < 20000 && !all_drawn(); ++i) {
    gtk_main_iteration_do(FALSE);
    if (!gtk_events_pending() && !all_drawn()) g_usleep(100);
  }
  double t = vdl_bench::seconds_since(start);
  if (cpu) *cpu = cpu_seconds() - cpu_start;
  g_signal_remove_emission_hook(signal, hook);
  g_drawn = nullptr;
  if (fresh.empty() || !all_drawn()) {
    t = -1;
    for (GtkWidget* w : fresh)
      std::fprintf(stderr, "shown %s \"%s\" drawn %d\n", G_OBJECT_TYPE_NAME(w),
                   GTK_IS_WINDOW(w) ? gtk_window_get_title(GTK_WINDOW(w)) : "", static_cast<int>(drawn.count(w)));
  }
  if (windows) *windows = fresh;
  return t;
}

// Destroys those of `windows` that still exist (a window may have taken
// others with it), newest first.
void close_all(const std::vector<GtkWidget*>& windows) {
  for (auto it = windows.rbegin(); it != windows.rend(); ++it) {
    GList* all = gtk_window_list_toplevels();
    bool alive = g_list_find(all, *it) != nullptr;
    g_list_free(all);
    if (alive) gtk_widget_destroy(*it);
  }
  pump();
}

void icon(int n) {
  GtkTreePath* path = gtk_tree_path_new_from_indices(n, -1);
  on_iconview1_item_activated(nullptr, path, nullptr);
  gtk_tree_path_free(path);
}

struct Opening {
  const char* name;
  std::function<void()> open;
  bool stays = false;               // the window stays open for the next openings
  std::function<void()> prepare{};  // untimed, before the opening
  std::function<void()> after{};    // untimed, once its windows are closed
  bool pause = true;                // the doctor's pause before the click
};

// A doctor's pause between two clicks (a click takes a good part of a
// second): the main loop runs until it has had nothing to do for 30 ms, so
// what the program does while it waits for the user is not in the opening.
void pause_of_the_doctor() {
  auto quiet_since = Clock::now();
  for (int i = 0; i < 100000; ++i) {
    if (gtk_events_pending()) {
      gtk_main_iteration_do(FALSE);
      quiet_since = Clock::now();
    } else if (vdl_bench::seconds_since(quiet_since) > 0.03) {
      break;
    } else {
      g_usleep(500);
    }
  }
}

// Destroys the windows built ahead (hidden, never shown).
void drop_hidden_windows() {
  pump();
  GList* all = gtk_window_list_toplevels();
  for (GList* l = all; l; l = l->next)
    if (!gtk_widget_get_visible(GTK_WIDGET(l->data)) && !gtk_widget_get_realized(GTK_WIDGET(l->data)) &&
        GTK_IS_WINDOW(l->data) && g_strcmp0(gtk_window_get_title(GTK_WINDOW(l->data)), "Prescrizione") == 0)
      gtk_widget_destroy(GTK_WIDGET(l->data));
  g_list_free(all);
  pump();
}

void compose() {
  type("entry_pres_search", "PAZIENTE 05000");
  gtk_notebook_set_current_page(GTK_NOTEBOOK(W("notebook4")), 1);
  pump();
  type("cerca_sostanze", "ALFA CANNABIS");
  type("quantita_sostanze", "5");
  type("cerca_sostanze", "ALFA OLIO");
  type("quantita_sostanze", "50");
}

void toggle_on(const char* name) {
  gtk_toggle_button_set_active(GTK_TOGGLE_BUTTON(W(name)), TRUE);
  pump();
}

// Every opening of the road, in the order a doctor meets them, with the
// untimed steps between them (the patient chosen, the composition).
std::vector<Opening> openings() {
  auto button = [](const char* name) { return GTK_BUTTON(W(name)); };
  return {
      {"main_window", [] { apri_deskbase_principale(); }, true},
      {"icon_prescrizione", [] { icon(0); }},
      // A click before the program had the time to build the next window
      // ahead: the whole building is in this opening.
      {"menu_prescrizione_at_once",
       [] { on_nuova_prescrizione_menu_activate(nullptr, nullptr); },
       false,
       drop_hidden_windows,
       {},
       false},
      {"icon_register", [] { icon(1); }},
      {"icon_raw_materials", [] { icon(2); }},
      {"icon_patients", [] { icon(3); }},
      {"icon_doctors", [] { icon(4); }},
      {"icon_converter", [] { icon(5); }},
      {"icon_print_models", [] { icon(6); }},
      {"icon_stamp_position", [] { icon(7); }},
      {"icon_info", [] { icon(8); }},
      {"menu_register", [] { on_archivio_prescrizioni1_activate(nullptr, nullptr); }},
      {"menu_patients", [] { on_pazienti_activate(nullptr, nullptr); }},
      {"menu_doctors", [] { on_anagrafica_medici1_activate(nullptr, nullptr); }},
      {"menu_raw_materials", [] { on_sostanze_activate(nullptr, nullptr); }},
      {"menu_protection", [] { on_sicurezza_activate(nullptr, nullptr); }},
      {"menu_plan_model", [] { on_seleziona_modello_piano_terapeutico1_activate(nullptr, nullptr); }},
      {"menu_default_doctor", [] { on_seleziona_medico_predefinito1_activate(nullptr, nullptr); }},
      {"menu_register_format", [] { on_aggiorna_formato_registro1_activate(nullptr, nullptr); }},
      {"message", [] { messaggio("Prova"); }},
      {"menu_prescrizione", [] { on_nuova_prescrizione_menu_activate(nullptr, nullptr); }, true},
      // The inhaled route asks for another form than the oil.
      {"selezione", [] { toggle_on("check_inalatoria"); }, false, compose, [] { toggle_on("check_orale"); }},
      {"calendar_1", [=] { on_btt_calendar_clicked(button("btt_calendar"), nullptr); }},
      {"calendar_2", [=] { on_pp_cal_init_terapia_clicked(button("pp_cal_init_terapia"), nullptr); }},
      {"calendar_3", [=] { on_pp_cal_fine_clicked(button("pp_cal_fine"), nullptr); }},
      {"calendar_4", [=] { on_button_data_ultima_clicked(button("button_data_ultima"), nullptr); }},
      {"consent", [] { on_button_consenso_clicked(nullptr, nullptr); }},
      {"save_confirmation", [] { on_salva_prescrizione_clicked(nullptr, nullptr); }, true},
  };
}

void Openings(benchmark::State& state) {
  Tree tree;
  if (!tree.ok()) return state.SkipWithError("no working tree");
  std::vector<Opening> list = openings();
  std::map<std::string, double> sum, worst, first, cpu_sum;
  double bare_sum = 0, bare_worst = 0;
  // Manual time: only the openings count, so the loop's clock is not paused.
  std::string error;
  for (auto _ : state) {
    tree.reset();
    deskbase = nullptr;
    std::vector<GtkWidget*> kept;
    double total = 0;
    for (const Opening& o : list) {
      std::vector<GtkWidget*> windows;
      if (o.prepare) o.prepare();
      if (o.pause) pause_of_the_doctor();
      double cpu = 0;
      double t = open_drawn(o.open, &windows, &cpu);
      if (t < 0) {
        error = std::string(o.name) + " showed no window or was never drawn";
        break;
      }
      total += t;
      sum[o.name] += t;
      worst[o.name] = std::max(worst[o.name], t);
      if (!first.count(o.name)) first[o.name] = t;
      cpu_sum[o.name] += cpu;
      if (o.stays)
        kept.insert(kept.end(), windows.begin(), windows.end());
      else
        close_all(windows);
      if (o.after) o.after();
    }
    if (conferma_salva_pres) gtk_button_clicked(GTK_BUTTON(lookup_widget(conferma_salva_pres, "conferma_salva")));
    pump();
    if (error.empty() && !saved()) error = "the prescription was not saved";
    close_all(kept);
    deskbase = nullptr;

    // The bare baseline: a window with one label, shown and drawn.
    double bare = open_drawn(
        [] {
          GtkWidget* w = gtk_window_new(GTK_WINDOW_TOPLEVEL);
          gtk_container_add(GTK_CONTAINER(w), gtk_label_new("Verdalis"));
          gtk_widget_show_all(w);
        },
        &kept);
    close_all(kept);
    bare_sum += bare;
    bare_worst = std::max(bare_worst, bare);
    state.SetIterationTime(total);
    if (!error.empty()) {
      state.SkipWithError(error.c_str());
      break;
    }
  }
  const double n = static_cast<double>(state.iterations());
  double slowest = 0;
  for (const auto& [name, s] : sum) {
    state.counters[name + "_ms"] = benchmark::Counter(s * 1000 / n);
    state.counters[name + "_max_ms"] = benchmark::Counter(worst[name] * 1000);
    state.counters[name + "_first_ms"] = benchmark::Counter(first[name] * 1000);
    state.counters[name + "_cpu_ms"] = benchmark::Counter(cpu_sum[name] * 1000 / n);
    slowest = std::max(slowest, worst[name]);
  }
  state.counters["bare_window_ms"] = benchmark::Counter(bare_sum * 1000 / n);
  state.counters["bare_window_max_ms"] = benchmark::Counter(bare_worst * 1000);
  state.counters["slowest_opening_ms"] = benchmark::Counter(slowest * 1000);
}

}  // namespace

BENCHMARK(Road)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);
BENCHMARK(Steps)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(5);
BENCHMARK(Openings)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(5);

// The pictures' "../img" is relative to each road's working directory.
int main(int argc, char** argv) { return vdl_bench::run_ui_benchmarks(argc, argv); }
