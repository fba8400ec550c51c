// The one way the program shows a document: the desktop's document opener
// (the build setting VERDALIS_OPENER, looked up on PATH) is started as a child
// process with the path as its only argument. Nothing waits for it: the main
// loop keeps running while the viewer starts, and a child watch reaps exactly
// the child started here once it ends.
#pragma once

#include <string>

namespace vdl {

// Starts the opener on `path`. True once the child runs; false when it could
// not be started, with the reason in *error (when given).
bool document_open(const std::string& path, std::string* error = nullptr);

// The printing paths: starts the opener and, when no child can be started,
// writes "fork: " and the reason on standard error. True once started.
bool document_open_or_report(const std::string& path);

// Children started by document_open and not reaped yet (tests wait for 0).
int document_opener_running();

// The program started as the opener (tests point it at a fake; "" or NULL
// puts the build setting back).
void document_opener_set_program(const char* program);

}  // namespace vdl
