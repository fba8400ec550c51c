// The one way the program shows a document: the desktop's document opener
// (the build setting VERDALIS_OPENER, looked up on PATH) is started as a child
// process with the document's absolute path as its only argument. Nothing
// waits for it: the main loop keeps running while the viewer starts, and a
// child watch reaps exactly the child started here once it ends.
//
// A failure is never silent: an opener that cannot be started, or that ends
// with a non-zero status or by a signal, goes to the failure handler with the
// document's absolute path and the reason (the windows show it in a message
// box).
#pragma once

#include <string>

namespace vdl {

// How an opener failed: it could not be started (`avviato` false), or it
// ran and then failed (`avviato` true: a viewer may still be reachable for
// the document's folder).
struct FallimentoOpener {
  std::string percorso;  // the document's absolute path
  std::string motivo;    // the reason, in the program's language
  bool avviato;
};
using GestoreFallimentoOpener = void (*)(const FallimentoOpener& f);

// The handler of every opener failure; nullptr puts back the default, which
// writes a line on standard error for an opener that ran and failed (the
// callers report a start failure themselves).
void document_opener_set_failure_handler(GestoreFallimentoOpener handler);

// `path` made absolute against the working directory ("." and ".." taken
// out; links are left as they are).
std::string percorso_assoluto(const std::string& path);

// Starts the opener on `path` (made absolute). True once the child runs;
// false when it could not be started, with the reason in *error (when
// given) and the failure handed to the handler.
bool document_open(const std::string& path, std::string* error = nullptr);

// The printing paths: starts the opener and, when no child can be started,
// also writes "fork: " and the reason on standard error. True once started.
bool document_open_or_report(const std::string& path);

// The reason shown for an opener `program` that ended with the wait status
// `status` (as given by the child watch); "" when it ended with status 0.
std::string motivo_uscita_opener(const std::string& program, int status);

// Children started by document_open and not reaped yet (tests wait for 0).
int document_opener_running();

// The program started as the opener (tests point it at a fake; "" or NULL
// puts the build setting back).
void document_opener_set_program(const char* program);

}  // namespace vdl
