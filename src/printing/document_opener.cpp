/*
 * Starts an external program on a file and counts the children not yet reaped. A successful start
 * raises the count and registers a child watch, whose callback releases the pid and lowers the
 * count. That callback comes from the GLib main loop, so the count falls only while the loop runs.
 */
#include "printing/document_opener.h"

#include <glib.h>

#include <cstdio>

#include "build_config.h"

namespace vdl {
namespace {

int g_running = 0;
std::string g_program;

void on_child_exit(GPid pid, gint /*status*/, gpointer /*data*/) {
  // The exit status is not examined: a failing opener shows nothing.
  g_spawn_close_pid(pid);
  if (g_running > 0) --g_running;
}

}  // namespace

bool document_open(const std::string& path, std::string* error) {
  // A local copy, so that the pointer placed in `argv` stays valid through the spawn call.
  std::string program = g_program.empty() ? std::string(VERDALIS_OPENER) : g_program;
  // No shell: the path is one argument whatever it holds.
  gchar* argv[] = {const_cast<gchar*>(program.c_str()), const_cast<gchar*>(path.c_str()), nullptr};
  GPid pid = 0;
  GError* err = nullptr;
  // G_SPAWN_DO_NOT_REAP_CHILD leaves the ended child to the watch added below; without the flag
  // GLib would reap it itself and the watch could not be used.
  gboolean ok = g_spawn_async(nullptr, argv, nullptr, GSpawnFlags(G_SPAWN_SEARCH_PATH | G_SPAWN_DO_NOT_REAP_CHILD),
                              nullptr, nullptr, &pid, &err);
  if (!ok) {
    if (error) *error = err && err->message ? err->message : "errore sconosciuto";
    if (err) g_error_free(err);
    return false;
  }
  ++g_running;
  g_child_watch_add(pid, &on_child_exit, nullptr);
  return true;
}

bool document_open_or_report(const std::string& path) {
  std::string reason;
  if (document_open(path, &reason)) return true;
  std::fprintf(stderr, "fork: %s\n", reason.c_str());
  return false;
}

int document_opener_running() { return g_running; }

void document_opener_set_program(const char* program) { g_program = program ? program : ""; }

}  // namespace vdl
