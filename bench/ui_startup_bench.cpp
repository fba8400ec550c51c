// Time from the start of the program to the first map of its main window,
// beside a minimal GTK 3 window measured the same way in the same run, with
// no register and with a register of 200 000 entries (about 200 MB), which
// the scan of the plans about to expire reads after the window is drawn.
// The last benchmark follows that scan: its time from the map to the status
// line, and the longest the main loop went without running a 5 ms timer
// meanwhile (counter "longest_pause_ms"): the window stays responsive.
//
// The benchmark re-runs this same executable as a probe on a fresh data
// folder (VERDALIS_DATA_HOME): "--probe=verdalis" runs the program's own
// start-up (with no argument of its own), "--probe=minimal"
// shows one empty window. Each probe prints the microseconds from its main()
// to the map event of the window and exits.
#include <benchmark/benchmark.h>
#include <glib.h>
#include <glib/gstdio.h>
#include <gtk/gtk.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>

#include "build_config.h"
#include "register/esporta_window.h"
#include "register/registro_file.h"
#include "shell/deskbase.h"
#include "shell/startup.h"
#include "shell/windows.h"

namespace {

gint64 g_start_us = 0;
GtkWidget* g_watched = nullptr;  // nullptr: the program's deskbase

bool g_follow_scan = false;
gint64 g_map_us = 0, g_last_tick_us = 0, g_longest_pause_us = 0;

gboolean scan_tick(gpointer) {
  const gint64 now = g_get_monotonic_time();
  g_longest_pause_us = std::max(g_longest_pause_us, now - g_last_tick_us);
  g_last_tick_us = now;
  if (!scansione_piani_finita()) return G_SOURCE_CONTINUE;
  std::printf("%lld %lld\n", static_cast<long long>(now - g_map_us), static_cast<long long>(g_longest_pause_us));
  std::fflush(stdout);
  _exit(0);
}

gboolean on_map(GSignalInvocationHint*, guint, const GValue* params, gpointer) {
  auto* w = static_cast<GtkWidget*>(g_value_get_object(&params[0]));
  GtkWidget* target = g_watched ? g_watched : deskbase;
  if (target && w == target && g_follow_scan) {
    g_map_us = g_last_tick_us = g_get_monotonic_time();
    g_timeout_add(5, scan_tick, nullptr);
    return FALSE;
  }
  if (target && w == target) {
    std::printf("%lld\n", static_cast<long long>(g_get_monotonic_time() - g_start_us));
    std::fflush(stdout);
    _exit(0);
  }
  return TRUE;
}

void watch_maps() {
  g_type_class_unref(g_type_class_ref(GTK_TYPE_WIDGET));
  g_signal_add_emission_hook(g_signal_lookup("map-event", GTK_TYPE_WIDGET), 0, on_map, nullptr, nullptr);
}

int run_probe(const char* which, int argc, char** argv) {
  watch_maps();
  if (std::strcmp(which, "minimal") == 0) {
    gtk_init(&argc, &argv);
    g_watched = gtk_window_new(GTK_WINDOW_TOPLEVEL);
    gtk_window_set_default_size(GTK_WINDOW(g_watched), 800, 600);
    gtk_widget_show(g_watched);
    gtk_main();
    return 1;
  }
  if (std::strcmp(which, "scan") == 0) g_follow_scan = true;
  // The program takes no argument: the probe's own is not passed on.
  (void)argc;
  return verdalis_main(1, argv);
}

std::string g_self;
// A register of 200 000 entries, written once per run and linked into each
// probe's working tree.
std::string g_register_dir, g_register;

const std::string& big_register() {
  if (!g_register.empty()) return g_register;
  gchar* d = g_dir_make_tmp("verdalis-bench-reg-XXXXXX", nullptr);
  g_register_dir = d;
  g_free(d);
  g_register = g_register_dir + "/registro.bin";
  FILE* fp = std::fopen(g_register.c_str(), "wb");
  std::string r(vdl::kRegistroRecord, '\0');
  for (int i = 0; i < 200000; ++i) {
    std::fill(r.begin(), r.end(), '\0');
    char t[64];
    std::snprintf(t, sizeof t, "PAZIENTE %05d Cod. P%05d", i / 20, i / 20);
    vdl::field_put(r, 0, t);
    vdl::field_put(r, vdl::kRegistroOffset[3], "Bedrocan");
    vdl::field_put(r, vdl::kRegistroOffset[5], "Olio di oliva ml 10");
    vdl::field_put(r, vdl::kRegistroOffset[6], "Estratto oleoso");
    std::snprintf(t, sizeof t, "%02d/%02d/26", 1 + i % 28, 1 + (i / 28) % 12);
    vdl::field_put(r, vdl::kRegistroOffset[10], t);
    vdl::field_put(r, vdl::kRegistroOffset[11], "Uno");
    std::fwrite(r.data(), 1, r.size(), fp);
  }
  std::fclose(fp);
  return g_register;
}

// Microseconds the probe printed (the first figure), -1 on failure; the
// second figure, if any, goes to `second`.
double probe_once(const char* which, bool with_register = false, double* second = nullptr) {
  gchar* root = g_dir_make_tmp("verdalis-bench-XXXXXX", nullptr);
  std::string r = root;
  g_free(root);
  const std::string cartella = r + "/verdalis";
  g_mkdir_with_parents((cartella + "/dati").c_str(), 0700);
  g_mkdir_with_parents((cartella + "/png/pdf").c_str(), 0700);
  if (symlink(VERDALIS_BINARY_DIR "/img", (cartella + "/img").c_str()) != 0) return -1;
  if (with_register && link(big_register().c_str(), (cartella + "/dati/registro.bin").c_str()) != 0) return -1;
  gchar** env = g_environ_setenv(g_get_environ(), "VERDALIS_DATA_HOME", r.c_str(), TRUE);
  gchar* out = nullptr;
  gint status = 0;
  std::string probe = std::string("--probe=") + which;
  const gchar* argv[] = {g_self.c_str(), probe.c_str(), nullptr};
  gboolean ok = g_spawn_sync(r.c_str(), const_cast<gchar**>(argv), env, G_SPAWN_DEFAULT, nullptr, nullptr, &out,
                             nullptr, &status, nullptr);
  g_strfreev(env);
  gchar* rest = nullptr;
  double us = ok && out ? g_ascii_strtod(out, &rest) : -1;
  if (second) *second = rest ? g_ascii_strtod(rest, nullptr) : -1;
  g_free(out);
  std::string cmd = "rm -rf '" + r + "'";
  if (std::system(cmd.c_str()) != 0) {
  }
  return us;
}

void BM_StartupToMap(benchmark::State& state, const char* which, bool with_register) {
  for (auto _ : state) {
    double us = probe_once(which, with_register);
    if (us < 0) {
      state.SkipWithError("probe failed (is there a display?)");
      break;
    }
    state.SetIterationTime(us / 1e6);
  }
}

}  // namespace

void BM_ScanAfterMap(benchmark::State& state, bool with_register) {
  double longest = 0;
  for (auto _ : state) {
    double pause = -1;
    double us = probe_once("scan", with_register, &pause);
    if (us < 0) {
      state.SkipWithError("probe failed (is there a display?)");
      break;
    }
    longest = std::max(longest, pause);
    state.SetIterationTime(us / 1e6);
  }
  state.counters["longest_pause_ms"] = longest / 1000.0;
}

BENCHMARK_CAPTURE(BM_StartupToMap, minimal_gtk_window, "minimal", false)
    ->UseManualTime()
    ->Iterations(15)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_StartupToMap, verdalis_main_window, "verdalis", false)
    ->UseManualTime()
    ->Iterations(15)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_StartupToMap, verdalis_main_window_register_200000, "verdalis", true)
    ->UseManualTime()
    ->Iterations(15)
    ->Unit(benchmark::kMillisecond);
// Without a register, the same figures give the pause of the other work done
// once the main window is drawn (the windows built ahead).
BENCHMARK_CAPTURE(BM_ScanAfterMap, no_register, false)->UseManualTime()->Iterations(5)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_ScanAfterMap, register_200000, true)
    ->UseManualTime()
    ->Iterations(5)
    ->Unit(benchmark::kMillisecond);

int main(int argc, char** argv) {
  g_start_us = g_get_monotonic_time();
  for (int i = 1; i < argc; ++i)
    if (std::strncmp(argv[i], "--probe=", 8) == 0) return run_probe(argv[i] + 8, argc, argv);
  g_self = argv[0][0] == '/' ? argv[0] : std::string(g_get_current_dir()) + "/" + argv[0];
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  if (!g_register_dir.empty()) {
    std::remove(g_register.c_str());
    g_rmdir(g_register_dir.c_str());
  }
  return 0;
}
