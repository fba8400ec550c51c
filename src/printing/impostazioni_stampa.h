// The print dialog's choices kept for the SSN print: the printer, its tray
// and paper and the rest of what the dialog chose, read before each print
// and written after each one that went ahead, in kFileImpostazioniStampa
// (data folder, mode 0600, the toolkit's key-file form). Whatever would
// change the form or the number of forms printed goes back to its default
// every time: one copy, all pages, 100 % scale, one page per sheet, portrait,
// and the file "Stampa su file" offers is set afresh.
#pragma once

#include <gtk/gtk.h>

// The settings for the next print (new reference): those kept in the file,
// or fresh ones when there is none or it cannot be read (a line on standard
// error then), with the defaults above applied.
GtkPrintSettings* impostazioni_stampa_leggi();

// Keeps `settings` (a copy with the defaults above applied). False, with a
// line on standard error, when the file cannot be written; the old file then
// stays as it was.
bool impostazioni_stampa_salva(GtkPrintSettings* settings);

// The paper of the next SSN print: the one kept in `settings`, or A4.
GtkPageSetup* pagina_stampa_ssn(GtkPrintSettings* settings);

// Whether the reminder to check the print position with a trial print was
// already given (a mark kept in the same file); the second marks it given.
bool avviso_posizione_dato();
void segna_avviso_posizione_dato();
