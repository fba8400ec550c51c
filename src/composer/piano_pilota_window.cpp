// The therapeutic-plan and pilot-programme fields of the prescription
// window: the region, the first-prescription pair, and the check buttons of
// the two pilot pages with the flags the printed forms read.
//
// A button is changed from code only with gtk_toggle_button_set_active, so
// its own handler runs at once when its state changes and nothing runs when
// it already had that state: the order of every step below relies on it.
#include <cstddef>
#include <optional>
#include <string>

#include "common/raii.h"
#include "composer/prescription_state.h"
#include "composer/prescrizione_handlers.h"
#include "composer/prescrizione_window.h"
#include "composer/regione_file.h"
#include "composer/stima_window.h"
#include "registries/medici_file.h"
#include "shell/support.h"

namespace {

GtkToggleButton* pulsante(GtkWidget* any, const char* name) {
  GtkWidget* w = any ? lookup_widget(any, name) : nullptr;
  return w && GTK_IS_TOGGLE_BUTTON(w) ? GTK_TOGGLE_BUTTON(w) : nullptr;
}

void imposta(GtkWidget* any, const char* name, bool on) {
  if (GtkToggleButton* b = pulsante(any, name)) gtk_toggle_button_set_active(b, on ? TRUE : FALSE);
}

bool attivo(GtkWidget* any, const char* name) {
  GtkToggleButton* b = pulsante(any, name);
  return b && gtk_toggle_button_get_active(b);
}

bool attivo(GtkToggleButton* b) { return b && gtk_toggle_button_get_active(b); }

GtkWidget* W(GtkToggleButton* b) { return GTK_WIDGET(b); }

// A group whose buttons exclude each other: turned on, a button sets its
// flag and turns the others off; turned off, it clears its flag only.
struct Membro {
  const char* name;
  int* flag;
};

template <size_t N>
void esclusivo(GtkToggleButton* button, const Membro (&group)[N], size_t me) {
  if (!attivo(button)) {
    *group[me].flag = 0;
    return;
  }
  *group[me].flag = 1;
  for (size_t i = 0; i < N; ++i)
    if (i != me) imposta(W(button), group[i].name, false);
}

const Membro kEsigenze[] = {
    {"pp_spasticita", &PP_SPA}, {"pp_cronico", &PP_CRONIC}, {"pp_anti_cinet", &PP_ANTIEMET}, {"pp_stimol", &PP_STIMOL},
    {"pp_ipoten", &PP_GLAUC},   {"pp_gilles", &PP_GILLES},  {"pp_altro", &PP_ALTRO},
};
const Membro kImpiego[] = {{"pp_check_sosp", &PP_SOSTITUISCE}, {"pp_check_integra", &PP_INTEGRA}};
const Membro kTerapiaConvenzionale[] = {
    {"check_no_ind", &PP2_TR_PREC}, {"check_ef_ind", &PP2_EF_IND}, {"check_inc_pos", &PP2_INC}};
const Membro kDurata[] = {{"check_minore6", &PP2_MIN6}, {"check_612", &PP2_612}, {"check_maggiore12", &PP2_OVER12}};
const Membro kEsito[] = {{"check_migliorata2", &PP2_MIGLIORATA},
                         {"check_non_mdf", &PP2_NON_MDF},
                         {"check_peggiorata2", &PP2_PEGGIORATA},
                         {"check_si_effetti", &PP2_OLD_EF_IND}};

// The product: FM2 and FM19 exclude each other; neither means imported.
void prodotto(GtkToggleButton* button, int& flag, const char* other) {
  if (attivo(button)) {
    flag = 1;
    imposta(W(button), other, false);
    text_to(W(button), "pp_varieta", "");
  } else {
    flag = 0;
    text_to(W(button), "pp_varieta", ricetta.sostanze ? ricetta.sostanze->c_str() : "");
  }
  IMPORTAZIONE = (FM2 != 1 && FM19 != 1) ? 1 : 0;
}

std::optional<std::string> testo_entry(GtkEditable* editable) {
  if (!editable || !GTK_IS_ENTRY(editable)) return std::nullopt;
  return std::string(gtk_entry_get_text(GTK_ENTRY(editable)));
}

}  // namespace

// ---------------------------------------------------------------------------
// Region.

void on_combo_regione_changed(GtkComboBox* combo, gpointer) {
  if (Caricamento_regione || !combo) return;
  const char* testo = testo_combo_entry(GTK_WIDGET(combo));
  if (!testo) return;
  // Every letter typed rewrites the file; a failure keeps the previous
  // region and is not reported.
  vdl::scrivi_regione(testo);
}

// ---------------------------------------------------------------------------
// First prescription or continuation (page "Prescrizione"). Each of the two
// acts on its own new state.

void on_prima_prescrizione_toggled(GtkToggleButton* button, gpointer) {
  if (attivo(button)) {
    Prima_prescrizione = 1;
    imposta(W(button), "prosecuzione", false);
    imposta(W(button), "pp_prosecuzione", false);
    imposta(W(button), "pp_prima", true);
  } else {
    Prima_prescrizione = 0;
  }
  vdl::aggiorna_stima_finestra();  // the first prescription's threshold
  vdl::fuoco_cerca_sostanze();
}

void on_prosecuzione_toggled(GtkToggleButton* button, gpointer) {
  if (attivo(button)) {
    Prima_prescrizione = 0;
    imposta(W(button), "prima_prescrizione", false);
    imposta(W(button), "pp_prosecuzione", true);
  } else {
    Prima_prescrizione = 1;
  }
  vdl::aggiorna_stima_finestra();
  vdl::fuoco_cerca_sostanze();
}

// ---------------------------------------------------------------------------
// Prescriber and product (page "Progetto Pilota Pg1").

void on_pp_mmg_toggled(GtkToggleButton* button, gpointer) {
  if (!attivo(button)) {
    MMG = 0;
    return;
  }
  MMG = 1;
  imposta(W(button), "pp_special", false);
  SPECIAL = 0;
  text_to(W(button), "pp_specialista", "");
}

void on_pp_special_toggled(GtkToggleButton* button, gpointer) {
  if (!attivo(button)) {
    SPECIAL = 0;
    return;
  }
  MMG = 0;
  imposta(W(button), "pp_mmg", false);
  SPECIAL = 1;
  if (Special_start && !Special_start->empty()) text_to(W(button), "pp_specialista", Special_start->c_str());
}

void on_pp_fm2_toggled(GtkToggleButton* button, gpointer) { prodotto(button, FM2, "pp_fm19"); }
void on_pp_fm19_toggled(GtkToggleButton* button, gpointer) { prodotto(button, FM19, "pp_fm2"); }

// ---------------------------------------------------------------------------
// Exclusive groups.

void on_pp_spasticita_toggled(GtkToggleButton* b, gpointer) { esclusivo(b, kEsigenze, 0); }
void on_pp_cronico_toggled(GtkToggleButton* b, gpointer) { esclusivo(b, kEsigenze, 1); }
void on_pp_anti_cinet_toggled(GtkToggleButton* b, gpointer) { esclusivo(b, kEsigenze, 2); }
void on_pp_stimol_toggled(GtkToggleButton* b, gpointer) { esclusivo(b, kEsigenze, 3); }
void on_pp_ipoten_toggled(GtkToggleButton* b, gpointer) { esclusivo(b, kEsigenze, 4); }
void on_pp_gilles_toggled(GtkToggleButton* b, gpointer) { esclusivo(b, kEsigenze, 5); }
void on_pp_altro_toggled(GtkToggleButton* b, gpointer) { esclusivo(b, kEsigenze, 6); }
void on_pp_check_sosp_toggled(GtkToggleButton* b, gpointer) { esclusivo(b, kImpiego, 0); }
void on_pp_check_integra_toggled(GtkToggleButton* b, gpointer) { esclusivo(b, kImpiego, 1); }
void on_check_no_ind_toggled(GtkToggleButton* b, gpointer) { esclusivo(b, kTerapiaConvenzionale, 0); }
void on_check_ef_ind_toggled(GtkToggleButton* b, gpointer) { esclusivo(b, kTerapiaConvenzionale, 1); }
void on_check_inc_pos_toggled(GtkToggleButton* b, gpointer) { esclusivo(b, kTerapiaConvenzionale, 2); }
void on_check_minore6_toggled(GtkToggleButton* b, gpointer) { esclusivo(b, kDurata, 0); }
void on_check_612_toggled(GtkToggleButton* b, gpointer) { esclusivo(b, kDurata, 1); }
void on_check_maggiore12_toggled(GtkToggleButton* b, gpointer) { esclusivo(b, kDurata, 2); }
void on_check_migliorata2_toggled(GtkToggleButton* b, gpointer) { esclusivo(b, kEsito, 0); }
void on_check_non_mdf_toggled(GtkToggleButton* b, gpointer) { esclusivo(b, kEsito, 1); }
void on_check_peggiorata2_toggled(GtkToggleButton* b, gpointer) { esclusivo(b, kEsito, 2); }
void on_check_si_effetti_toggled(GtkToggleButton* b, gpointer) { esclusivo(b, kEsito, 3); }

// ---------------------------------------------------------------------------
// Course of the therapy. Turned on, a button sets its flag and changes the
// others in the order below; turned off, it clears its flag only. A course
// turned on by one of its outcomes keeps that outcome: its default outcome
// is chosen only when no other outcome of that course is on.

void on_pp_prima_toggled(GtkToggleButton* b, gpointer) {
  if (!attivo(b)) {
    PP_PRIMA = 0;
    return;
  }
  PP_PRIMA = 1;
  for (const char* off : {"pp_migliorata", "pp_stabile", "pp_peggiorata", "pp_indesiderati_effetti", "pp_sosp_stabile",
                          "pp_prosecuzione", "prosecuzione", "pp_sospensione"})
    imposta(W(b), off, false);
  imposta(W(b), "prima_prescrizione", true);
}

void on_pp_prosecuzione_toggled(GtkToggleButton* b, gpointer) {
  if (!attivo(b)) {
    PP_PROSEC = 0;
    return;
  }
  PP_PROSEC = 1;
  for (const char* off : {"pp_prima", "pp_sospensione", "prima_prescrizione"}) imposta(W(b), off, false);
  imposta(W(b), "prosecuzione", true);
  if (!attivo(W(b), "pp_stabile")) imposta(W(b), "pp_migliorata", true);
}

void on_pp_sospensione_toggled(GtkToggleButton* b, gpointer) {
  if (!attivo(b)) {
    PP_STOP_TR = 0;
    return;
  }
  PP_STOP_TR = 1;
  for (const char* off : {"pp_prosecuzione", "pp_prima"}) imposta(W(b), off, false);
  if (!attivo(W(b), "pp_indesiderati_effetti") && !attivo(W(b), "pp_sosp_stabile"))
    imposta(W(b), "pp_peggiorata", true);
}

void on_pp_migliorata_toggled(GtkToggleButton* b, gpointer) {
  if (!attivo(b)) {
    PP_PROSEC_SINT_PIU = 0;
    return;
  }
  PP_PROSEC_SINT_PIU = 1;
  PP_PROSEC_SINT_STAB = 0;
  for (const char* off : {"pp_peggiorata", "pp_indesiderati_effetti", "pp_stabile", "pp_sosp_stabile"})
    imposta(W(b), off, false);
  imposta(W(b), "pp_prosecuzione", true);
}

void on_pp_stabile_toggled(GtkToggleButton* b, gpointer) {
  if (!attivo(b)) {
    PP_PROSEC_SINT_STAB = 0;
    return;
  }
  PP_PROSEC_SINT_STAB = 1;
  for (const char* off : {"pp_migliorata", "pp_peggiorata", "pp_indesiderati_effetti", "pp_sosp_stabile"})
    imposta(W(b), off, false);
  imposta(W(b), "pp_prosecuzione", true);
}

void on_pp_peggiorata_toggled(GtkToggleButton* b, gpointer) {
  if (!attivo(b)) {
    PP_SOSP_PEG = 0;
    return;
  }
  PP_SOSP_PEG = 1;
  for (const char* off : {"pp_indesiderati_effetti", "pp_sosp_stabile", "pp_migliorata", "pp_stabile"})
    imposta(W(b), off, false);
  imposta(W(b), "pp_sospensione", true);
}

void on_pp_indesiderati_effetti_toggled(GtkToggleButton* b, gpointer) {
  if (!attivo(b)) {
    PP_SOSP_IND = 0;
    return;
  }
  PP_SOSP_IND = 1;
  for (const char* off : {"pp_peggiorata", "pp_sosp_stabile", "pp_migliorata", "pp_stabile"}) imposta(W(b), off, false);
  imposta(W(b), "pp_sospensione", true);
}

void on_pp_sosp_stabile_toggled(GtkToggleButton* b, gpointer) {
  if (!attivo(b)) {
    PP_SOSP_STAB = 0;
    return;
  }
  PP_SOSP_STAB = 1;
  for (const char* off : {"pp_indesiderati_effetti", "pp_stabile", "pp_migliorata", "pp_peggiorata"})
    imposta(W(b), off, false);
  imposta(W(b), "pp_sospensione", true);
}

// ---------------------------------------------------------------------------
// Second pilot page: the stamp and the free texts.

void on_check_timbro_ssn_toggled(GtkToggleButton* b, gpointer) { PP2_TIMBRO = attivo(b) ? 1 : 0; }

void on_entry_altro_changed(GtkEditable* e, gpointer) { TEXT_ALTRO = testo_entry(e); }
void on_entry_prodotto_changed(GtkEditable* e, gpointer) { TEXT_PRODOTTO = testo_entry(e); }
void on_entry_posologia_changed(GtkEditable* e, gpointer) { TEXT_POSOLOGIA = testo_entry(e); }
void on_entry_osservazioni_changed(GtkEditable* e, gpointer) { TEXT_OSSERVAZIONI = testo_entry(e); }
void on_entry_luogo_changed(GtkEditable* e, gpointer) { TEXT_LUOGO = testo_entry(e); }
void on_entry_data_ultima_changed(GtkEditable* e, gpointer) { TEXT_DATA_ULTIMA = testo_entry(e); }
void on_entry_data_prescrizione_changed(GtkEditable* e, gpointer) { TEXT_DATA_PRESCRIZIONE = testo_entry(e); }
