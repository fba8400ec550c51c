#include <cstring>

#include "printing/modello_pt.h"
#include "printing/modello_pt_file.h"
#include "printing/modello_pt_window.h"
#include "shell/openers.h"
#include "shell/support.h"
#include "shell/windows.h"

void modello_pt_combo_changed(GtkComboBox* combo) {
  if (Caricamento_modello_pt || !combo) return;
  int active = gtk_combo_box_get_active(combo);
  int index = 0;
  if (active == 0 || active == 1) {
    index = active;
  } else {
    // Text typed into the entry: only the two names of model 1 choose it.
    const char* typed = testo_combo_entry(GTK_WIDGET(combo));
    index = vdl::modello_pt_da_testo(typed, typed ? std::strlen(typed) : 0);
  }
  // A file that cannot be written leaves the choice for this run only.
  vdl::scegli_modello_pt(index);
}

void apri_selezione_modello() {
  if (MODELLO_PT_OPEN && Selezione_modello) {
    gtk_window_present(GTK_WINDOW(Selezione_modello));
    return;
  }
  MODELLO_PT_OPEN = 1;
  Selezione_modello = create_Selezione_modello();
  g_signal_connect(Selezione_modello, "destroy", G_CALLBACK(on_selezione_modello_destroyed), nullptr);
  setcolor(255, 255, 255, lookup_widget(Selezione_modello, "event_modello"), "bg_normal");
  carica_modello_pt();
  Caricamento_modello_pt = true;
  gtk_combo_box_set_active(GTK_COMBO_BOX(lookup_widget(Selezione_modello, "comboboxentry1")),
                           vdl::modello_pt_corrente());
  Caricamento_modello_pt = false;
  gtk_widget_show(Selezione_modello);
}

void on_uscita_modello_clicked(GtkButton* button, gpointer) {
  GtkWidget* top = gtk_widget_get_toplevel(GTK_WIDGET(button));
  if (top && gtk_widget_is_toplevel(top)) gtk_widget_destroy(top);
}

void on_selezione_modello_destroyed(GtkWidget* window, gpointer) {
  if (window != Selezione_modello) return;
  Selezione_modello = nullptr;
  MODELLO_PT_OPEN = 0;
}

// on_comboboxentry1_changed (registries/medici_window.cpp) sends here every
// change of a drop-down that is not the doctor-selection one.
