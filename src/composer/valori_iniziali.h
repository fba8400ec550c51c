// The starting values of the integer flags of the prescription being
// composed, written once. Each row: the flag, the value the program starts
// with, and the check button of the prescription window that mirrors it
// (nullptr when no button does). The definitions of the flags
// (prescription_state.cpp), every reset (`prescription_state_reset`,
// `reset_flag_dei_pulsanti`) and the tests read this one table; a window
// test checks every button's built state against it.
#pragma once

// clang-format off
#define VDL_VALORI_INIZIALI(X)                                   \
  X(Ricetta_sostanze_count, 0, nullptr)                          \
  X(Global_qt_cps, 1, nullptr)                                   \
  X(Sel_Olio, 1, "check_olio")                                   \
  X(Sel_Cartine, 0, "check_cartine")                             \
  X(Sel_Capsule, 0, "check_capsule")                             \
  X(Sel_Apribili, 0, "check_apribili")                           \
  X(Via_Orale, 1, "check_orale")                                 \
  X(Via_Inalatoria, 0, "check_inalatoria")                       \
  X(Cerca_in_ricetta, 0, nullptr)                                \
  X(NUM_SOSTANZE, 0, nullptr)                                    \
  X(LIMIT_SOSTANZE, 2, nullptr)                                  \
  X(N_CARTINE, 0, nullptr)                                       \
  X(N_APRIBILI, 0, nullptr)                                      \
  X(Salva_prescrizione, 0, nullptr)                              \
  X(Eccipiente_aggiunto, 0, nullptr)                             \
  X(Paziente_scelto, 0, nullptr)                                 \
  X(Ricerca_Paziente, 0, nullptr)                                \
  X(No_Disturb, 1, "checkbutton_disturbi")                       \
  X(No_Terap, 1, "checkbutton_terapia_psc")                      \
  X(No_Gravid, 1, "checkbutton_gravidanza")                      \
  X(Cons_Inf, 1, "checkbutton_cons_informato")                   \
  X(Anm_Cardio, 1, "checkbutton_anamnesi_cardio")                \
  X(Trat_Altri_Farm, 1, "checkbutton_tempo_sufficiente_altri_farmaci") \
  X(Rid_Dolore_Cronico, 1, "checkbutton_riduzione_dolore_cronico")     \
  X(Rid_Dolore_Spasticita, 0, "checkbutton_riduzione_dolore_spasticita") \
  X(Rid_Dolore_Neuropatico, 0, "checkbutton_riduzione_dolore_neuropatico") \
  X(Prima_prescrizione, 0, "prima_prescrizione")                 \
  X(MMG, 0, "pp_mmg")                                            \
  X(SPECIAL, 1, "pp_special")                                    \
  X(FM2, 0, "pp_fm2")                                            \
  X(FM19, 0, "pp_fm19")                                          \
  X(IMPORTAZIONE, 1, nullptr)                                    \
  X(PP_SPA, 0, "pp_spasticita")                                  \
  X(PP_CRONIC, 1, "pp_cronico")                                  \
  X(PP_ANTIEMET, 0, "pp_anti_cinet")                             \
  X(PP_STIMOL, 0, "pp_stimol")                                   \
  X(PP_GLAUC, 0, "pp_ipoten")                                    \
  X(PP_GILLES, 0, "pp_gilles")                                   \
  X(PP_ALTRO, 0, "pp_altro")                                     \
  X(PP_PRIMA, 0, "pp_prima")                                     \
  X(PP_PROSEC, 1, "pp_prosecuzione")                             \
  X(PP_STOP_TR, 0, "pp_sospensione")                             \
  X(PP_PROSEC_SINT_PIU, 1, "pp_migliorata")                      \
  X(PP_PROSEC_SINT_STAB, 0, "pp_stabile")                        \
  X(PP_SOSP_PEG, 0, "pp_peggiorata")                             \
  X(PP_SOSP_IND, 0, "pp_indesiderati_effetti")                   \
  X(PP_SOSP_STAB, 0, "pp_sosp_stabile")                          \
  X(PP_SOSTITUISCE, 1, "pp_check_sosp")                          \
  X(PP_INTEGRA, 0, "pp_check_integra")                           \
  X(PP2_TR_PREC, 0, "check_no_ind")                              \
  X(PP2_EF_IND, 0, "check_ef_ind")                               \
  X(PP2_INC, 0, "check_inc_pos")                                 \
  X(PP2_MIN6, 0, "check_minore6")                                \
  X(PP2_612, 0, "check_612")                                     \
  X(PP2_OVER12, 0, "check_maggiore12")                           \
  X(PP2_MIGLIORATA, 0, "check_migliorata2")                      \
  X(PP2_NON_MDF, 0, "check_non_mdf")                             \
  X(PP2_PEGGIORATA, 0, "check_peggiorata2")                      \
  X(PP2_OLD_EF_IND, 0, "check_si_effetti")                       \
  X(PP2_TIMBRO, 1, "check_timbro_ssn")                           \
  X(Durata_Piano_T, 1, nullptr)                                  \
  X(ARCHIVIO_IS_OPEN, 0, nullptr)
// clang-format on

namespace vdl {

struct ValoreIniziale {
  const char* nome;      // the flag's name
  int* flag;             // the flag
  int iniziale;          // its starting value
  const char* pulsante;  // the check button mirroring it, or nullptr
};
// Every row of VDL_VALORI_INIZIALI, in order (`n` receives the count).
const ValoreIniziale* valori_iniziali(int* n);

// The starting text of the plan length in days.
constexpr const char* kDurataPianoGIniziale = "30";

}  // namespace vdl
