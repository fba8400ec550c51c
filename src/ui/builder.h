// Builds a window from its GtkBuilder description compiled into the binary.
//
// Every window has src/ui/<window>.ui and a create_<window>() that calls
// vdl_ui_build with the window's explicit handler table. The builder:
//   - registers each handler of the table (no dlsym) and connects the signals
//     the .ui names;
//   - resolves every GtkImage "file" that is a bare picture name through the
//     pixmap directories (create_pixmap rules: empty image and a warning when
//     missing);
//   - registers the toplevel and every named widget as object data on the
//     toplevel, so lookup_widget finds any of them from any widget of the
//     window, menus included;
//   - returns the toplevel unshown.
#pragma once

#include <gtk/gtk.h>

#include <cstddef>
#include <string>
#include <vector>

struct VdlCallback {
  const char* name;
  GCallback func;
};

struct VdlWindowDef {
  const char* ui_file;   // "deskbase.ui"
  const char* toplevel;  // id of the toplevel object: "deskbase"
  const VdlCallback* callbacks;
  size_t n_callbacks;
};

// Declares a window definition and makes it known to the registry used by the
// cross-checking test.
struct VdlWindowRegistrar {
  explicit VdlWindowRegistrar(const VdlWindowDef* def);
};

GtkWidget* vdl_ui_build(const VdlWindowDef& def);

// The icon of every window: the program's icon as the desktop file names it.
extern const char* const kIconaProgramma;

// Sets the program's icon (compiled-in pictures) as every window's default
// icon; once, after gtk_init. Every window built by vdl_ui_build has it.
void vdl_ui_icona_programma();

// Every window definition linked into the program.
const std::vector<const VdlWindowDef*>& vdl_ui_window_defs();

#define VDL_CALLBACK(fn) \
  VdlCallback { #fn, G_CALLBACK(fn) }
