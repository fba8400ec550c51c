// Time from the start of the program to the first map of its main window,
// beside a minimal GTK 3 window measured the same way in the same run.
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

#include <cstdio>
#include <cstring>
#include <string>

#include "build_config.h"
#include "shell/deskbase.h"
#include "shell/startup.h"
#include "shell/windows.h"

namespace {

gint64 g_start_us = 0;
GtkWidget* g_watched = nullptr;  // nullptr: the program's deskbase

gboolean on_map(GSignalInvocationHint*, guint, const GValue* params, gpointer) {
  auto* w = static_cast<GtkWidget*>(g_value_get_object(&params[0]));
  GtkWidget* target = g_watched ? g_watched : deskbase;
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
  // The program takes no argument: the probe's own is not passed on.
  (void)argc;
  return verdalis_main(1, argv);
}

std::string g_self;

double probe_once(const char* which) {
  gchar* root = g_dir_make_tmp("verdalis-bench-XXXXXX", nullptr);
  std::string r = root;
  g_free(root);
  const std::string cartella = r + "/verdalis";
  g_mkdir_with_parents((cartella + "/dati").c_str(), 0700);
  g_mkdir_with_parents((cartella + "/png/pdf").c_str(), 0700);
  if (symlink(VERDALIS_BINARY_DIR "/img", (cartella + "/img").c_str()) != 0) return -1;
  gchar** env = g_environ_setenv(g_get_environ(), "VERDALIS_DATA_HOME", r.c_str(), TRUE);
  gchar* out = nullptr;
  gint status = 0;
  std::string probe = std::string("--probe=") + which;
  const gchar* argv[] = {g_self.c_str(), probe.c_str(), nullptr};
  gboolean ok = g_spawn_sync(r.c_str(), const_cast<gchar**>(argv), env, G_SPAWN_DEFAULT, nullptr, nullptr, &out,
                             nullptr, &status, nullptr);
  g_strfreev(env);
  double us = ok && out ? g_ascii_strtod(out, nullptr) : -1;
  g_free(out);
  std::string cmd = "rm -rf '" + r + "'";
  if (std::system(cmd.c_str()) != 0) {
  }
  return us;
}

void BM_StartupToMap(benchmark::State& state, const char* which) {
  for (auto _ : state) {
    double us = probe_once(which);
    if (us < 0) {
      state.SkipWithError("probe failed (is there a display?)");
      break;
    }
    state.SetIterationTime(us / 1e6);
  }
}

}  // namespace

BENCHMARK_CAPTURE(BM_StartupToMap, minimal_gtk_window, "minimal")
    ->UseManualTime()
    ->Iterations(15)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_StartupToMap, verdalis_main_window, "verdalis")
    ->UseManualTime()
    ->Iterations(15)
    ->Unit(benchmark::kMillisecond);

int main(int argc, char** argv) {
  g_start_us = g_get_monotonic_time();
  for (int i = 1; i < argc; ++i)
    if (std::strncmp(argv[i], "--probe=", 8) == 0) return run_probe(argv[i] + 8, argc, argv);
  g_self = argv[0][0] == '/' ? argv[0] : std::string(g_get_current_dir()) + "/" + argv[0];
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
