// Entry points through which the main window opens the windows of the other
// subsystems. Each is defined in its own subsystem folder.
#pragma once

#include <gtk/gtk.h>

// composer/
void prescrizione();
// Builds the next prescription window while the program is idle, so that
// opening it is quick; the main window asks for it once shown.
void prepara_prescrizione();
// register/
void apri_registro_prescrizioni();  // icon 1 and its menu entry
// Builds the next register browser while the program is idle (as for the
// prescription window); the main window asks for it once shown.
void prepara_registro_prescrizioni();
void on_archivio_prescrizioni1_activate(GtkMenuItem* item, gpointer data);
void on_aggiorna_formato_registro1_activate(GtkMenuItem* item, gpointer data);
// The menu "Registro": the register and the pilot data as CSV, the plans
// about to expire; and the scan of the register for the status line, started
// once the main window has been drawn.
void on_esporta_csv_activate(GtkMenuItem* item, gpointer data);
void on_esporta_raccolta_dati_activate(GtkMenuItem* item, gpointer data);
void on_piani_in_scadenza_activate(GtkMenuItem* item, gpointer data);
void avvia_scansione_piani();
// registries/
void apri_materie_prime(bool from_icon);
void on_sostanze_activate(GtkMenuItem* item, gpointer data);
void apri_pazienti();
void apri_anagrafica_medici();
void on_seleziona_medico_predefinito1_activate(GtkMenuItem* item, gpointer data);
// converter/
void apri_convertitore();
// printing/
void apri_print_model();
void apri_coordinate();
void on_posizione_timbro_activate(GtkMenuItem* item, gpointer data);
void on_seleziona_modello_piano_terapeutico1_activate(GtkMenuItem* item, gpointer data);
void apri_selezione_modello();  // the plan-model choice
void on_modelli_proscrizione1_activate(GtkMenuItem* item, gpointer data);
// shell/ (information window, manual)
void apri_info();
// Hands the user manual to the document opener without waiting for it; the
// information window's "Manuale utente" and the prescription window's help
// button call it.
void apri_manuale_verdalis();
// access/
void on_sicurezza_activate(GtkMenuItem* item, gpointer data);
// backup/
void on_backup_dati_activate(GtkMenuItem* item, gpointer data);
void on_ripristina_backup_activate(GtkMenuItem* item, gpointer data);
// The main window's status line: the reminder when the last backup is more
// than 7 days old (or there is none).
void aggiorna_promemoria_backup();
