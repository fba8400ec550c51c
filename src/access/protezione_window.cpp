// The protection settings window and the switch it asks for.
#include <string>

#include "access/access.h"
#include "common/paths.h"
#include "shell/deskbase.h"
#include "shell/openers.h"
#include "shell/support.h"
#include "shell/windows.h"

void on_sicurezza_activate(GtkMenuItem*, gpointer) {
  if (Protezione) {
    gtk_window_present(GTK_WINDOW(Protezione));
    return;
  }
  Protezione = create_Protezione();
  if (!Protezione) return;
  vdl_clear_on_destroy(Protezione, &Protezione);
  setcolor(255, 255, 255, lookup_widget(Protezione, "eventbox34"), "bg_normal");
  setcolor(255, 255, 255, lookup_widget(Protezione, "toolbar_protezione"), "bg_normal");
  // Selecting the entry also sets the picture (on_cifratura_changed).
  gtk_combo_box_set_active(GTK_COMBO_BOX(lookup_widget(Protezione, "Cifratura")), Protezione_dati_attiva == 1 ? 1 : 0);
  gtk_widget_show(Protezione);
}

void on_cifratura_changed(GtkComboBox* combo, gpointer) {
  GtkWidget* image = lookup_widget(GTK_WIDGET(combo), "image1925");
  if (!image) return;
  bool attiva = gtk_combo_box_get_active(combo) == 1;
  gtk_image_set_from_file(GTK_IMAGE(image),
                          attiva ? VDL_DIR_IMG "/Protezione_attiva.png" : VDL_DIR_IMG "/Protezione_inattiva.png");
}

void on_prot_annulla_clicked(GtkToolButton* button, gpointer) {
  GtkWidget* window = gtk_widget_get_toplevel(GTK_WIDGET(button));
  if (window && gtk_widget_is_toplevel(window)) gtk_widget_destroy(window);
}

void on_conferma_scelta_clicked(GtkToolButton* button, gpointer) {
  GtkWidget* window = gtk_widget_get_toplevel(GTK_WIDGET(button));
  GtkWidget* combo = lookup_widget(GTK_WIDGET(button), "Cifratura");
  if (!combo) return;
  int scelta = gtk_combo_box_get_active(GTK_COMBO_BOX(combo));
  if (scelta < 0) {
    messaggio("Seleziona una modalita' di protezione dati.");
    return;
  }
  bool attiva = scelta == 1;
  // A switch still waiting for its password is cancelled first (its access
  // window goes, which clears the request), so that a password typed later
  // never carries out a choice the user has since changed.
  if (Richiesta_accesso != 0) {
    if (Primo_accesso) gtk_widget_destroy(Primo_accesso);
    Richiesta_accesso = 0;
  }
  if (attiva == (Protezione_dati_attiva == 1)) {
    if (window && gtk_widget_is_toplevel(window)) gtk_widget_destroy(window);
    return;
  }
  Richiesta_accesso = attiva ? 1 : 2;
  apri_primo_accesso();
}

bool esegui_cambio_protezione(GtkWidget* access_window) {
  const bool on = Richiesta_accesso == 1;
  std::string blocking;
  if (!vdl::converti_archivi(on, &blocking)) {
    // The files are back as they were (or readable under the setting that
    // stayed); both windows stay open, the message names the file at fault.
    std::string text = "Errore durante la conversione degli archivi.";
    if (!blocking.empty()) text += " (" + blocking + ")";
    imposta_messaggio_accesso(access_window, text.c_str());
    vdl_set_padlock(Protezione_dati_attiva == 1);
    return false;
  }
  vdl_set_padlock(on);
  if (access_window) {
    text_to(access_window, "password", "");
    text_to(access_window, "ripeti_passwd", "");
    gtk_widget_destroy(access_window);
  }
  Richiesta_accesso = 0;
  if (Protezione) gtk_widget_destroy(Protezione);
  messaggio(on ? "Protezione dati attivata." : "Protezione dati disattivata.");
  return true;
}
