// The dialog "Piano di titolazione" of the prescription window (oil
// extracts only): a preset of the consensus or the doctor's own steps, the
// plan's days, the milligrams per drop it rests on, a summary as the doctor
// types, and "Stampa", which makes the page (printing/piano_titolazione.h)
// and hands it to the document opener.
#pragma once

#include <gtk/gtk.h>

#include <optional>
#include <string>
#include <vector>

#include "composer/composizione.h"
#include "printing/piano_titolazione.h"

// The open dialog, or NULL.
extern GtkWidget* Titolazione;

GtkWidget* create_Titolazione();

// The prescription window's button (declared with its other handlers too).
void on_btt_titolazione_clicked(GtkToolButton* button, gpointer data);

void on_Titolazione_destroyed(GtkWidget* window, gpointer data);
void on_combo_tit_protocollo_changed(GtkComboBox* combo, gpointer data);
void on_titolazione_changed(GtkWidget* widget, gpointer data);
void on_btt_tit_chiudi_clicked(GtkButton* button, gpointer data);
void on_btt_tit_stampa_clicked(GtkButton* button, gpointer data);

// The page the dialog `w` describes now, from its fields and the
// composition `c` (patient code, preparation, oil prescribed, doctor);
// `errori` gets what keeps it from being made (a field that is not a number
// or a date, or the plan's own reasons).
vdl::PaginaTitolazione pagina_titolazione_finestra(GtkWidget* w, const vdl::Composizione& c,
                                                   std::vector<std::string>* errori);
