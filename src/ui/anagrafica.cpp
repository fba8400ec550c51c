/*
 * Builds the anagrafica window from its description and a long explicit handler table. At program
 * start the definition enters the shared registry; later, create_anagrafica passes the same
 * definition to vdl_ui_build, which registers the handlers before it connects the signals. The
 * caller receives the toplevel and is the one to destroy it.
 */
#include "registries/medici_window.h"
#include "ui/builder.h"

namespace {
// The macro turns each function's name into the string the description is matched against, so
// renaming a handler here means renaming it in anagrafica.ui too.
const VdlCallback kCallbacks[] = {
    VDL_CALLBACK(on_anagrafica_delete_event),
    VDL_CALLBACK(on_notebook1_switch_page),
    VDL_CALLBACK(on_nome_changed),
    VDL_CALLBACK(on_Cognome_changed),
    VDL_CALLBACK(on_indirizzo_changed),
    VDL_CALLBACK(on_citta_changed),
    VDL_CALLBACK(on_frm_prov_changed),
    VDL_CALLBACK(on_frm_cap_changed),
    VDL_CALLBACK(on_frm_tel_changed),
    VDL_CALLBACK(on_c_farma_changed),
    VDL_CALLBACK(on_email_med_changed),
    VDL_CALLBACK(on_centro_p_changed),
    VDL_CALLBACK(on_azienda_san_changed),
    VDL_CALLBACK(on_Specializzazione_changed),
    VDL_CALLBACK(on_nome_key_press_event),
    VDL_CALLBACK(on_Cognome_key_press_event),
    VDL_CALLBACK(on_indirizzo_key_press_event),
    VDL_CALLBACK(on_citta_key_press_event),
    VDL_CALLBACK(on_frm_prov_key_press_event),
    VDL_CALLBACK(on_frm_cap_key_press_event),
    VDL_CALLBACK(on_frm_tel_key_press_event),
    VDL_CALLBACK(on_c_farma_key_press_event),
    VDL_CALLBACK(on_email_med_key_press_event),
    VDL_CALLBACK(on_centro_p_key_press_event),
    VDL_CALLBACK(on_azienda_san_key_press_event),
    VDL_CALLBACK(on_Specializzazione_key_press_event),
    VDL_CALLBACK(on_chiudi1_clicked),
    VDL_CALLBACK(on_chiudi2_clicked),
    VDL_CALLBACK(on_salva1_clicked),
    VDL_CALLBACK(on_treeview1_cursor_changed),
    VDL_CALLBACK(on_v_nome_changed),
    VDL_CALLBACK(on_v_cognome_key_press_event),
    VDL_CALLBACK(on_v_indirizzo_changed),
    VDL_CALLBACK(on_v_citta_changed),
    VDL_CALLBACK(on_v_prov_changed),
    VDL_CALLBACK(on_v_cap_changed),
    VDL_CALLBACK(on_v_tel_changed),
    VDL_CALLBACK(on_v_enpam_changed),
    VDL_CALLBACK(on_v_email_med_changed),
    VDL_CALLBACK(on_v_centro_changed),
    VDL_CALLBACK(on_v_azienda_san_changed),
    VDL_CALLBACK(on_v_specializzazione_changed),
    VDL_CALLBACK(on_salva2_clicked),
    VDL_CALLBACK(on_reload_clicked),
    VDL_CALLBACK(on_elimina_clicked),
    VDL_CALLBACK(on_predefinita_activate),
};
// G_N_ELEMENTS takes the count from the array, so a new row is registered without another edit.
const VdlWindowDef kDef = {"anagrafica.ui", "anagrafica", kCallbacks, G_N_ELEMENTS(kCallbacks)};
const VdlWindowRegistrar kReg(&kDef);
}  // namespace

// Null when the description cannot be parsed or holds no widget with the id "anagrafica", so test
// the result before use.
GtkWidget* create_anagrafica() { return vdl_ui_build(kDef); }
