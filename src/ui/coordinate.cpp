/*
 * Builds the coordinate window from coordinate.ui and a table of handlers. Each row is registered
 * under its own name, so the order of the rows has no effect on the window and serves only the
 * reader.
 */
#include "printing/coordinate_window.h"
#include "ui/builder.h"

namespace {
// The rows come in four runs of seven, twenty-eight in all. The naming differs between runs
// (on_left_txt_clicked but on_data_sx_clicked), so copy a name from the header rather than derive
// it from a neighbour.
const VdlCallback kCallbacks[] = {
    VDL_CALLBACK(on_button_up_clicked),
    VDL_CALLBACK(on_button_sx_clicked),
    VDL_CALLBACK(on_button_dx_clicked),
    VDL_CALLBACK(on_button_dn_clicked),
    VDL_CALLBACK(on_def_coord_btt_clicked),
    VDL_CALLBACK(on_ok_coord_btt_clicked),
    VDL_CALLBACK(on_coordinate_chiudi_clicked),
    VDL_CALLBACK(on_up_txt_clicked),
    VDL_CALLBACK(on_left_txt_clicked),
    VDL_CALLBACK(on_txt_dx_clicked),
    VDL_CALLBACK(on_dn_txt_clicked),
    VDL_CALLBACK(on_def_coord_txt_clicked),
    VDL_CALLBACK(on_btt_salva_testo_clicked),
    VDL_CALLBACK(on_chiudi_def_txt_clicked),
    VDL_CALLBACK(on_up_data_clicked),
    VDL_CALLBACK(on_data_sx_clicked),
    VDL_CALLBACK(on_data_dx_clicked),
    VDL_CALLBACK(on_data_dn_clicked),
    VDL_CALLBACK(on_def_coord_data_clicked),
    VDL_CALLBACK(on_btt_salva_data_clicked),
    VDL_CALLBACK(on_chiudi_def_data_clicked),
    VDL_CALLBACK(on_up_asp_clicked),
    VDL_CALLBACK(on_left_asp_clicked),
    VDL_CALLBACK(on_right_asp_clicked),
    VDL_CALLBACK(on_dn_asp_clicked),
    VDL_CALLBACK(on_asp_def_clicked),
    VDL_CALLBACK(on_asp_memo_clicked),
    VDL_CALLBACK(on_asp_exit_clicked),
};
const VdlWindowDef kDef = {"coordinate.ui", "coordinate", kCallbacks, G_N_ELEMENTS(kCallbacks)};
const VdlWindowRegistrar kReg(&kDef);
}  // namespace

GtkWidget* create_coordinate() { return vdl_ui_build(kDef); }
