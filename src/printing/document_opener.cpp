#include "printing/document_opener.h"

#include <glib.h>
#include <sys/wait.h>

#include <cstdio>

#include "build_config.h"
#include "common/raii.h"

namespace vdl {
namespace {

int g_running = 0;
std::string g_program;
GestoreFallimentoOpener g_handler = nullptr;

// What the child watch needs once the child has ended.
struct Figlio {
  std::string percorso;
  std::string program;
};

void segnala(const FallimentoOpener& f) {
  if (g_handler) {
    g_handler(f);
    return;
  }
  if (f.avviato) std::fprintf(stderr, "Impossibile aprire %s: %s\n", f.percorso.c_str(), f.motivo.c_str());
}

void on_child_exit(GPid pid, gint status, gpointer data) {
  std::unique_ptr<Figlio> figlio(static_cast<Figlio*>(data));
  g_spawn_close_pid(pid);
  if (g_running > 0) --g_running;
  std::string motivo = motivo_uscita_opener(figlio->program, status);
  if (!motivo.empty()) segnala(FallimentoOpener{figlio->percorso, motivo, true});
}

// What the opener xdg-open means by its exit statuses.
const char* significato_xdg_open(int code) {
  switch (code) {
    case 1:
      return "argomenti non validi";
    case 2:
      return "il documento non esiste";
    case 3:
      return "nessun programma trovato per aprire questo tipo di documento";
    case 4:
      return "l'apertura non è riuscita";
    default:
      return nullptr;
  }
}

}  // namespace

void document_opener_set_failure_handler(GestoreFallimentoOpener handler) { g_handler = handler; }

std::string percorso_assoluto(const std::string& path) {
  GCharPtr abs(g_canonicalize_filename(path.c_str(), nullptr));
  return abs ? std::string(abs.get()) : path;
}

std::string motivo_uscita_opener(const std::string& program, int status) {
  GCharPtr base(g_path_get_basename(program.c_str()));
  std::string nome = base ? base.get() : program;
  if (WIFEXITED(status)) {
    int code = WEXITSTATUS(status);
    if (code == 0) return "";
    std::string m = "il programma di apertura " + nome + " è terminato con il codice " + std::to_string(code);
    if (nome == "xdg-open")
      if (const char* s = significato_xdg_open(code)) m += " (" + std::string(s) + ")";
    return m;
  }
  if (WIFSIGNALED(status))
    return "il programma di apertura " + nome + " è stato interrotto dal segnale " + std::to_string(WTERMSIG(status));
  return "il programma di apertura " + nome + " è terminato in modo anomalo";
}

bool document_open(const std::string& path, std::string* error) {
  std::string program = g_program.empty() ? std::string(VERDALIS_OPENER) : g_program;
  // The viewer may start elsewhere than the working directory: it gets the
  // whole path.
  std::string assoluto = percorso_assoluto(path);
  // No shell: the path is one argument whatever it holds.
  gchar* argv[] = {const_cast<gchar*>(program.c_str()), const_cast<gchar*>(assoluto.c_str()), nullptr};
  GPid pid = 0;
  GError* raw = nullptr;
  gboolean ok = g_spawn_async(nullptr, argv, nullptr, GSpawnFlags(G_SPAWN_SEARCH_PATH | G_SPAWN_DO_NOT_REAP_CHILD),
                              nullptr, nullptr, &pid, &raw);
  GErrorPtr err(raw);
  if (!ok) {
    std::string motivo = err && err->message ? err->message : "errore sconosciuto";
    if (error) *error = motivo;
    segnala(FallimentoOpener{assoluto, "impossibile avviare il programma di apertura: " + motivo, false});
    return false;
  }
  ++g_running;
  g_child_watch_add(pid, &on_child_exit, new Figlio{assoluto, program});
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
