// What the handlers of the prescription window share: the two lists with the
// rows they show, the window's fields for the totals, and small accessors.
#pragma once

#include <gtk/gtk.h>

#include <optional>
#include <string>
#include <vector>

#include "composer/arithmetic.h"

// The store of the patient list `treeview3`.
extern GtkListStore* lista_pazienti2;

// Fills the patient list from the patients file `path`: the records whose
// name is printable ASCII; the cursor goes to the first row, which chooses
// that patient.
void load_pazienti_prescrizione(GtkWidget* view, const char* path);
// Fills the raw-material list from "sostanze.bin" (valid names); the cursor
// goes to the first row, which selects it.
void load_sostanze2(GtkWidget* view);

namespace vdl {

// A row of the raw-material list as it was loaded: the record it shows, its
// name and flag as read then, and whether it came from a search.
struct RigaSostanza {
  long index;
  std::string nome;
  bool eccipiente;
  bool da_ricerca;
};
// Row `pos` of the raw-material list `view` as last loaded or searched.
std::optional<RigaSostanza> riga_sostanza(GtkWidget* view, long pos);

// Runs the raw-material search into `treeview4` (rows kept with their
// records); 1 when something was found.
int cerca_sostanze_ricetta(GtkWidget* view, const char* query);

// The prescription window's widget `name`, or nullptr without the window.
GtkWidget* widget_prescrizione(const char* name);
// Writes `text` into the window's widget `name`: an entry, the entry of an
// editable drop-down, or a label; nothing for another kind of widget or
// without the window.
void scrivi_prescrizione(const char* name, const std::string& text);
// Sets the toggle button `name` on or off.
void attiva_prescrizione(const char* name, bool on);
// Chooses the first item of the drop-down `name`.
void scegli_primo_prescrizione(const char* name);
// Text of an entry, or of the entry of a combo box with entry; nothing when
// the widget is missing.
std::optional<std::string> testo_campo(GtkWidget* widget);
// True while the page "Prescrizione" is the one shown.
bool pagina_prescrizione_corrente();
// Gives the focus to `cerca_sostanze`, only while "Prescrizione" is the page
// shown (keys typed on a hidden page would be lost).
void fuoco_cerca_sostanze();

// calcola_totale over the window's combos and entries.
void calcola_totale_finestra();
// The first step of calcola_totale alone: ricetta.posologia, .frequenza,
// .metodo, .scadenza and .data from the window.
void aggiorna_campi_ricetta();

// A new composition in a new window: the excipient's quantity is open again,
// the capsules for 30 days are worked out again.
void composizione_nuova();
// The window starts the next composition from empty ("Cancella", a
// confirmed save, a reopen): the state (svuota_composizione_intera), the
// capsules, the combos, the preview, the total, the form buttons. The
// patient's choice is asked again when `paziente_da_scegliere`.
void composizione_ricomincia(bool paziente_da_scegliere);
// The capsules for 30 days are written into capsule_qt again at the next
// totals (until then a number the doctor typed there is kept).
void capsule_ricalcola();
// The capsules for 30 days of the posology and frequency shown now count as
// written: the number capsule_qt shows is kept by the totals.
void capsule_mantieni();
// A prescription reopened from the register comes with its excipient and
// the excipient's quantity: from then on that quantity is kept as if the
// excipient had just been added (the keys typed afterwards leave it alone).
// Called where the reopening mark may be about to be cleared.
void composizione_segna_riaperta();

struct Composizione;
// The composition the window shows, taken now: the default-doctor cache
// refreshed, the combos read, the window's dates and pilot entries with it.
Composizione composizione_della_finestra();

// Raw-material records in "sostanze.bin" (size / 120).
long conta_sostanze();

}  // namespace vdl
