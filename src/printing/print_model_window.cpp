#include "printing/print_model_window.h"

#include <cstring>

#include "common/paths.h"
#include "printing/document_opener.h"
#include "shell/bell.h"
#include "shell/openers.h"
#include "shell/support.h"
#include "shell/windows.h"

const char* modulo_in_bianco(const char* testo) {
  static const struct {
    const char* voce;
    const char* pdf;
  } kModuli[] = {
      {"Piano terapeutico", VDL_DIR_PDF "/PianoTerapeutico.pdf"},
      {"Prescrizione", VDL_DIR_PDF "/Prescrizione.pdf"},
      {"Progetto Pilota", VDL_DIR_PDF "/ProgettoPilota.pdf"},
  };
  if (!testo) return nullptr;
  for (const auto& m : kModuli)
    if (std::strcmp(testo, m.voce) == 0) return m.pdf;
  return nullptr;
}

void apri_print_model() {
  GtkWidget* w = create_print_model();
  if (!w) return;
  print_model = w;
  // Without this the global would dangle once either button destroys the window.
  vdl_clear_on_destroy(w, &print_model);
  if (GtkWidget* combo = lookup_widget(w, "combo_print")) gtk_combo_box_set_active(GTK_COMBO_BOX(combo), 0);
  gtk_widget_show(w);
}

void on_modelli_proscrizione1_activate(GtkMenuItem*, gpointer) { apri_print_model(); }

void on_Conferma_stampa_clicked(GtkButton* button, gpointer) {
  GtkWidget* win = gtk_widget_get_toplevel(GTK_WIDGET(button));
  GtkWidget* combo = lookup_widget(GTK_WIDGET(button), "combo_print");
  const char* testo = testo_combo_entry(combo);
  const char* pdf = modulo_in_bianco(testo);
  // An unknown text rings the bell and still closes the window; only a failed opening leaves it
  // up.
  if (!pdf) {
    vdl_bell();
  } else if (!vdl::document_open_or_report(pdf)) {
    return;  // nothing could be started: the window stays
  }
  if (win && gtk_widget_is_toplevel(win)) gtk_widget_destroy(win);
}

void on_annulla_stampa_clicked(GtkButton* button, gpointer) {
  GtkWidget* win = gtk_widget_get_toplevel(GTK_WIDGET(button));
  if (win && gtk_widget_is_toplevel(win)) gtk_widget_destroy(win);
}
