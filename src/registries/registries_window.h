// Window pieces the registry windows share.
#pragma once

#include <gtk/gtk.h>

// Return or keypad Enter.
bool vdl_is_enter(const GdkEventKey* event);
// Makes `dialog` modal, transient for `parent` and destroyed with it.
void vdl_dialog_of(GtkWidget* dialog, GtkWidget* parent);
// A message box over a modal dialog: modal too, so that it can be closed.
void vdl_messaggio_sopra(GtkWidget* dialog, const char* text);
