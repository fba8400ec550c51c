// The program's windows: one global pointer per window, named after it, and
// the open flags of the windows that refuse a second instance.
//
// An open flag is 1 while its window exists and 0 otherwise: it is set before
// the window is built and cleared by every path that closes the window.
#pragma once

#include <gtk/gtk.h>

extern GtkWidget* deskbase;
extern GtkWidget* Prescrizione;
extern GtkWidget* anagrafica;
extern GtkWidget* pazienti;
extern GtkWidget* MateriePrime;
extern GtkWidget* archivio;
extern GtkWidget* base;
extern GtkWidget* Converti;
extern GtkWidget* coordinate;
extern GtkWidget* print_model;
extern GtkWidget* Info;
extern GtkWidget* Licenza;
extern GtkWidget* Primo_accesso;
extern GtkWidget* Protezione;
extern GtkWidget* Selezione;
extern GtkWidget* Selezione_modello;
extern GtkWidget* seleziona_medico;
extern GtkWidget* win_consenso;
extern GtkWidget* window_cal;
extern GtkWidget* window_cal2;
extern GtkWidget* window_cal3;
extern GtkWidget* window_cal4;
extern GtkWidget* cancella;
extern GtkWidget* cancella_pazienti;
extern GtkWidget* cancella_sostanze;
extern GtkWidget* conferma_salva_pres;
extern GtkWidget* elimina_reg;
extern GtkWidget* elimina_registro;

extern int PRESCRIZIONE_OPEN;
extern int PAZIENTI_OPEN;
extern int REGISTRO_OPEN;
extern int MEDICI_OPEN;
extern int SOSTANZE_OPEN;
extern int MODELLO_PT_OPEN;

// Connects "destroy" so that *slot returns to NULL when the window goes.
void vdl_clear_on_destroy(GtkWidget* window, GtkWidget** slot);
