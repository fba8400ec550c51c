// Window pieces the registry windows share.
#pragma once

#include <gtk/gtk.h>

#include <array>
#include <cstddef>
#include <string>

#include "registries/medici_file.h"
#include "registries/registry_file.h"
#include "shell/support.h"
#include "shell/windows.h"

// Return or keypad Enter.
bool vdl_is_enter(const GdkEventKey* event);
// Makes `dialog` modal, transient for `parent` and destroyed with it.
void vdl_dialog_of(GtkWidget* dialog, GtkWidget* parent);
// A message box over a modal dialog: modal too, so that it can be closed.
void vdl_messaggio_sopra(GtkWidget* dialog, const char* text);

namespace vdl {

// What a deletion was asked for: the record shown when the delete button was
// pressed, kept with its confirmation dialog.
struct Cancellazione {
  long index;
  Record record;
};

// Keeps `asked` with `dialog` (released with it).
void cancellazione_su(GtkWidget* dialog, const Cancellazione& asked);
// The deletion kept with the dialog of `button`, nullptr when there is none;
// `dialog` receives that dialog.
const Cancellazione* cancellazione_chiesta(GtkButton* button, GtkWidget** dialog);

// After saving the edit buffers: the message of `esito`, then the list from
// what was written (`riempi`) when it was saved, from the file (`ricarica`)
// when the file had changed under the list or lost the record.
// What the last rewrite of a registry file has to tell (a copy kept of an
// incomplete last record, a file refused), in a message box; nothing when
// it has nothing to tell.
inline void avviso_archivio() {
  const std::string avviso = registry_take_notice();
  if (!avviso.empty()) messaggio(avviso.c_str());
}

// On opening a registry window: what is wrong with its file, if anything.
inline void avviso_stato_archivio(const RegistryFile& file) {
  const std::string avviso = registry_state_notice(file);
  if (!avviso.empty()) messaggio(avviso.c_str());
}

template <typename Riempi, typename Ricarica>
void dopo_modifica(Esito esito, Riempi&& riempi, Ricarica&& ricarica) {
  if (const char* text = messaggio_esito(esito)) messaggio(text);
  avviso_archivio();
  if (esito == Esito::kFatto)
    riempi();
  else if (esito == Esito::kElencoCambiato || esito == Esito::kNessunRecord)
    ricarica();
}

// The two pages of a registry window of N text fields: the entries of the
// insertion page and the record being typed there; the entries of the
// management page, the record they show (index -1: none, the record as
// loaded) and their edit buffers ("X": untouched).
template <size_t N>
class SchedaRegistro {
 public:
  using Campo = std::string (*)(const Record& record, size_t campo);

  SchedaRegistro(const char* const (&inserimento)[N], const char* const (&gestione)[N], Campo campo)
      : inserimento_(inserimento), gestione_(gestione), campo_(campo) {}

  const std::array<std::string, N>& nuovo() const { return nuovo_; }
  const std::array<std::string, N>& buffers() const { return buffers_; }
  long sel() const { return sel_; }
  const Record& sel_record() const { return sel_record_; }

  void reset_buffers() { buffers_ = buffers_intatti<N>(); }
  void deselect() {
    sel_ = -1;
    sel_record_.clear();
    reset_buffers();
  }
  // The window is gone: nothing shown, nothing typed.
  void chiudi() {
    deselect();
    for (auto& f : nuovo_) f.clear();
  }

  // A change of insertion entry `campo`.
  void inserito(size_t campo, GtkEditable* editable) {
    nuovo_[campo] = testo_campo(gtk_entry_get_text(GTK_ENTRY(editable)));
  }
  // A change of management entry `campo`, unless the entries are being
  // filled from a record.
  void modificato(size_t campo, GtkEditable* editable) {
    if (filling_) return;
    buffers_[campo] = testo_campo(gtk_entry_get_text(GTK_ENTRY(editable)));
  }
  // Enter in insertion entry `campo`: the focus goes to the next one. False
  // when `campo` is the last.
  bool avanti(size_t campo, GtkWidget* widget) const {
    if (campo + 1 >= N) return false;
    if (GtkWidget* next = lookup_widget(widget, inserimento_[campo + 1])) gtk_widget_grab_focus(next);
    return true;
  }
  // After an insertion: the insertion entries and the typed record emptied,
  // the focus on the first entry.
  void svuota_inserimento(GtkWidget* window) {
    for (const char* name : inserimento_) text_to(window, name, "");
    for (auto& f : nuovo_) f.clear();
    if (GtkWidget* first = lookup_widget(window, inserimento_[0])) gtk_widget_grab_focus(first);
  }
  // The management entries emptied, the edit buffers left as they are.
  void svuota_gestione(GtkWidget* window) {
    filling_ = true;
    for (const char* name : gestione_) text_to(window, name, "");
    filling_ = false;
  }
  // The cursor of the list moved: its record goes to the management entries
  // (as valid UTF-8) and becomes the one shown, its buffers untouched. Nothing
  // changes for a row without a record.
  void mostra_selezione(GtkTreeView* view) {
    long index = vdl_list_selected_record(GTK_WIDGET(view));
    const Record* record = vdl_list_record(GTK_WIDGET(view), index);
    if (!record) return;
    sel_ = index;
    sel_record_ = *record;
    GtkWidget* top = gtk_widget_get_toplevel(GTK_WIDGET(view));
    filling_ = true;
    for (size_t f = 0; f < N; ++f) text_to(top, gestione_[f], testo_valido(campo_(sel_record_, f)).c_str());
    filling_ = false;
    reset_buffers();
  }
  // Opens the confirmation dialog made by `create` for the record shown, over
  // `parent`, with `*slot` naming it while it exists. Nothing without a
  // record shown or without `parent`.
  void chiedi_cancellazione(GtkWidget** slot, GtkWidget* (*create)(), GtkWidget* parent) const {
    if (sel_ < 0 || !parent) return;
    GtkWidget* dialog = create();
    *slot = dialog;
    if (!dialog) return;
    vdl_clear_on_destroy(dialog, slot);
    vdl_dialog_of(dialog, parent);
    cancellazione_su(dialog, Cancellazione{sel_, sel_record_});
    gtk_widget_show(dialog);
  }

 private:
  const char* const (&inserimento_)[N];
  const char* const (&gestione_)[N];
  Campo campo_;
  std::array<std::string, N> nuovo_;
  std::array<std::string, N> buffers_ = buffers_intatti<N>();
  long sel_ = -1;
  Record sel_record_;
  bool filling_ = false;
};

}  // namespace vdl
