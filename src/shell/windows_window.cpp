/*
 * Gives the window pointers and open flags their storage, all starting at null or 0, and ties a
 * pointer to its window's lifetime through the "destroy" signal. The handler resets only the
 * pointer, so an open flag has to be cleared separately.
 */
#include "shell/windows.h"

GtkWidget* deskbase = nullptr;
GtkWidget* Prescrizione = nullptr;
GtkWidget* anagrafica = nullptr;
GtkWidget* pazienti = nullptr;
GtkWidget* MateriePrime = nullptr;
GtkWidget* archivio = nullptr;
GtkWidget* base = nullptr;
GtkWidget* Converti = nullptr;
GtkWidget* coordinate = nullptr;
GtkWidget* print_model = nullptr;
GtkWidget* Info = nullptr;
GtkWidget* Licenza = nullptr;
GtkWidget* Primo_accesso = nullptr;
GtkWidget* Protezione = nullptr;
GtkWidget* Selezione = nullptr;
GtkWidget* Selezione_modello = nullptr;
GtkWidget* seleziona_medico = nullptr;
GtkWidget* win_consenso = nullptr;
GtkWidget* window_cal = nullptr;
GtkWidget* window_cal2 = nullptr;
GtkWidget* window_cal3 = nullptr;
GtkWidget* window_cal4 = nullptr;
GtkWidget* cancella = nullptr;
GtkWidget* cancella_pazienti = nullptr;
GtkWidget* cancella_sostanze = nullptr;
GtkWidget* conferma_salva_pres = nullptr;
GtkWidget* elimina_reg = nullptr;
GtkWidget* elimina_registro = nullptr;

int PRESCRIZIONE_OPEN = 0;
int PAZIENTI_OPEN = 0;
int REGISTRO_OPEN = 0;
int MEDICI_OPEN = 0;
int SOSTANZE_OPEN = 0;
int MODELLO_PT_OPEN = 0;

namespace {
void on_window_gone(GtkWidget* window, gpointer slot_ptr) {
  auto** slot = static_cast<GtkWidget**>(slot_ptr);
  // The slot may already hold a newer window when an older one is destroyed; the comparison keeps
  // that newer pointer.
  if (*slot == window) *slot = nullptr;
}
}  // namespace

void vdl_clear_on_destroy(GtkWidget* window, GtkWidget** slot) {
  if (!window || !slot) return;
  // The slot's address is used only when the signal fires, so it must outlive the window, as a
  // global does.
  g_signal_connect(window, "destroy", G_CALLBACK(on_window_gone), slot);
}
