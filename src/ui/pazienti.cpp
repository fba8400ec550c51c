/*
 * Builds the pazienti window from pazienti.ui. The definition is used twice: during static
 * initialisation, when its address goes into the registry, and whenever a caller asks for the
 * window, when vdl_ui_build reads it. The table and definition are constant, so repeated calls
 * start from the same data.
 */
#include "printing/consenso.h"
#include "registries/pazienti_window.h"
#include "ui/builder.h"

namespace {
// The cast in VDL_CALLBACK hides each function's signature: GTK passes different arguments for
// changed, key-press and switch-page signals, and a mismatch would compile but could misbehave
// when the signal fires.
const VdlCallback kCallbacks[] = {
    VDL_CALLBACK(on_pazienti_delete_event),
    VDL_CALLBACK(on_notebook3_switch_page),
    VDL_CALLBACK(on_nome_paziente_changed),
    VDL_CALLBACK(on_indirizzo_paziente_changed),
    VDL_CALLBACK(on_citta_paziente_changed),
    VDL_CALLBACK(on_provincia_paziente_changed),
    VDL_CALLBACK(on_cap_paziente_changed),
    VDL_CALLBACK(on_tel_paziente_changed),
    VDL_CALLBACK(on_codice_paziente_changed),
    VDL_CALLBACK(on_eta_p_changed),
    VDL_CALLBACK(on_sesso_p_changed),
    VDL_CALLBACK(on_paz_centro_pr_changed),
    VDL_CALLBACK(on_nome_paziente_key_press_event),
    VDL_CALLBACK(on_indirizzo_paziente_key_press_event),
    VDL_CALLBACK(on_citta_paziente_key_press_event),
    VDL_CALLBACK(on_provincia_paziente_key_press_event),
    VDL_CALLBACK(on_cap_paziente_key_press_event),
    VDL_CALLBACK(on_tel_paziente_key_press_event),
    VDL_CALLBACK(on_codice_paziente_key_press_event),
    VDL_CALLBACK(on_eta_p_key_press_event),
    VDL_CALLBACK(on_sesso_p_key_press_event),
    VDL_CALLBACK(on_paz_centro_pr_key_press_event),
    VDL_CALLBACK(on_pz_uscita1_clicked),
    VDL_CALLBACK(on_p_uscita2_clicked),
    VDL_CALLBACK(on_p_salva1_clicked),
    VDL_CALLBACK(on_find_pazienti_key_press_event),
    VDL_CALLBACK(on_treeview2_cursor_changed),
    VDL_CALLBACK(on_pv_nome_changed),
    VDL_CALLBACK(on_pv_indirizzo_changed),
    VDL_CALLBACK(on_pv_citta_changed),
    VDL_CALLBACK(on_pv_prov_changed),
    VDL_CALLBACK(on_pv_cap_changed),
    VDL_CALLBACK(on_pv_tel_changed),
    VDL_CALLBACK(on_pv_cod_changed),
    VDL_CALLBACK(on_pv_eta_changed),
    VDL_CALLBACK(on_pv_sesso_changed),
    VDL_CALLBACK(on_pv_asp_res_changed),
    VDL_CALLBACK(on_p_salva2_clicked),
    VDL_CALLBACK(on_p_reload_clicked),
    VDL_CALLBACK(on_p_cancella_clicked),
    VDL_CALLBACK(on_consenso_informato_clicked),
};
const VdlWindowDef kDef = {"pazienti.ui", "pazienti", kCallbacks, G_N_ELEMENTS(kCallbacks)};
// The registry is a static inside a function, so it exists even when this constructor runs before
// any code of builder.cpp.
const VdlWindowRegistrar kReg(&kDef);
}  // namespace

GtkWidget* create_pazienti() { return vdl_ui_build(kDef); }
