// The prescription being composed: program-lifetime state shared by the
// prescription window, the patients registry, printing, the register and the
// converter. Everything the composer keeps lives here, with the program's own
// names; nothing here depends on the toolkit.
//
// Texts. A fixed-size text is vdl::FixedText<N> (N bytes with the terminator,
// cut at a character boundary on assignment). A text reference, which may be
// unset, is std::optional<std::string>: std::nullopt means "not set".
//
// Text references hold COPIES. The prescription window used to keep pointers
// into its widgets' buffers and into the buffers below; here the window
// stores the widget's text at the moment it reads it, and a reference that
// "points at" one of the buffers below holds that buffer's text as it was
// when the reference was set. Whoever changes such a buffer afterwards and
// wants the reference to follow sets the reference again (the functions of
// composer/arithmetic.h do so where the composer relies on it). A copy never
// dangles once its window has gone.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "common/fixed_text.h"
#include "composer/stima_rules.h"

// ---------------------------------------------------------------------------
// The record of the prescription: twelve text references, in this order.
struct Ricetta {
  std::optional<std::string> sostanze;             // selected name, or the joined names
  std::optional<std::string> quantita;             // quantity text(s), grams
  std::optional<std::string> numero_unita;         // sachets / openable capsules to prepare
  std::optional<std::string> nome_eccipiente;      // excipient name
  std::optional<std::string> quantita_eccipiente;  // excipient quantity (ml of oil)
  std::optional<std::string> forma;                // "Estratto oleoso", "Cartine", ...
  std::optional<std::string> via;                  // "orale" or "Inalatoria tramite specifico inalatore"
  std::optional<std::string> posologia;            // entry of combo_posologia (units per dose)
  std::optional<std::string> frequenza;            // entry of combo_freq (doses per day)
  std::optional<std::string> metodo;               // entry of combo_metodi
  std::optional<std::string> scadenza;             // text of scadenza_pt (plan length as a word)
  std::optional<std::string> data;                 // text of entry_data_sys2 (prescription date)
};
extern Ricetta ricetta;

// ---------------------------------------------------------------------------
// Substances of the prescription (at most two besides the excipient).
constexpr int kMaxSostanzeRicetta = 2;
extern int Ricetta_sostanze_count;
extern vdl::FixedText<60> Ricetta_sostanze_nome[kMaxSostanzeRicetta];
extern vdl::FixedText<60> Ricetta_sostanze_quantita[kMaxSostanzeRicetta];
extern vdl::FixedText<300> Ricetta_sostanze_descrizione;   // "%s g %s" items joined by " + "
extern vdl::FixedText<300> Ricetta_sostanze_nomi;          // names joined by " + "
extern vdl::FixedText<120> Ricetta_sostanze_quantita_txt;  // quantities joined by " + "
extern vdl::FixedText<360> Ricetta_sostanze_stampa;        // "%s g %s" when no substance was added
extern vdl::FixedText<360> Ricetta_sostanze_stampa_ssn;    // the same for the SSN print
extern vdl::FixedText<60> Sostanza_selezionata_ricetta;    // selected in treeview4
extern vdl::FixedText<60> Eccipiente_selezionato_ricetta;  // selected in treeview4

// ---------------------------------------------------------------------------
// Copies read by printing and the register.
extern vdl::FixedText<200> Global_ff;  // preparation form
extern vdl::FixedText<60> Global_via;
extern vdl::FixedText<61> Global_metodo;
extern vdl::FixedText<300> Global_tipo;  // names of the substances
extern vdl::FixedText<300> Global_ecp;   // name of the excipient
extern vdl::FixedText<10> Global_qt_ecp;
extern vdl::FixedText<10> Global_qt_crt;
extern vdl::FixedText<10> Global_qt_apribili;
extern int Global_qt_cps;  // decarboxylated capsules; starts at 1
extern vdl::FixedText<500> Posologia_Gocce;
extern vdl::FixedText<500> Posologia_Cartine;
extern vdl::FixedText<500> Posologia_Apribili;
extern vdl::FixedText<120> Motivo;  // therapeutic indication line

// ---------------------------------------------------------------------------
// Form and route flags (0 or 1).
extern int Sel_Olio;  // starts at 1
extern int Sel_Cartine;
extern int Sel_Capsule;
extern int Sel_Apribili;
extern int Via_Orale;  // starts at 1
extern int Via_Inalatoria;

// ---------------------------------------------------------------------------
// Composition control.
// `Eccipiente` (1 while the selected raw material is an excipient) is also
// written by the raw-materials window, so it is defined with that registry's
// state (registries/materie_prime_state.cpp); declared here as well because
// it is part of the composition.
extern int Eccipiente;
extern int Cerca_in_ricetta;    // treeview4 shows a search result
extern int NUM_SOSTANZE;        // substances after the latest addition
extern int LIMIT_SOSTANZE;      // 2, never changed
extern int N_CARTINE;           // next number is the number of sachets...
extern int N_APRIBILI;          // ... or of openable capsules (always equal to N_CARTINE)
extern int Salva_prescrizione;  // composition ready: save and print act only while 1
// 1 once the excipient has closed the composition (its quantity is then
// fixed) or a register entry reopened with one.
extern int Eccipiente_aggiunto;
// 1 once the doctor has chosen the patient of this composition (a click or
// a key move onto a row, a search that leaves one row, a reopen, or a yes to
// the question asked before a document); the first row the program selects
// is no choice.
extern int Paziente_scelto;

// The quantity handler's own heap copies (sachet/capsule grams, number of
// units, substance name, last quantity), kept here so that no other file
// needs globals of its own.
struct QuantitaBuffers {
  std::optional<std::string> buffer;
  std::optional<std::string> buffer_n_cartine;
  std::optional<std::string> buffer_tipo_cannabis;
  std::optional<std::string> buffer_q_cannabis;
};
extern QuantitaBuffers quantita_buffers;

// Excipient name used by the combo handlers for a prescription reopened from
// the register; nothing fills it, so it stays unset.
extern std::optional<std::string> BUFFER_ECCIPIENTE;

// 1 while the patient list of the prescription window shows a search result.
extern int Ricerca_Paziente;

// ---------------------------------------------------------------------------
// Clinical flags of the page "Piano Terapeutico".
extern int No_Disturb;          // starts at 1
extern int No_Terap;            // starts at 1
extern int No_Gravid;           // starts at 1
extern int Cons_Inf;            // starts at 1
extern int Anm_Cardio;          // starts at 1
extern int Trat_Altri_Farm;     // starts at 1
extern int Rid_Dolore_Cronico;  // starts at 1; the three indications exclude each other
extern int Rid_Dolore_Spasticita;
extern int Rid_Dolore_Neuropatico;
extern int Prima_prescrizione;  // 1 first prescription, 0 continuation

// ---------------------------------------------------------------------------
// Therapeutic-plan and pilot-programme flags.
extern int MMG;
extern int SPECIAL;  // starts at 1
extern int FM2;
extern int FM19;
extern int IMPORTAZIONE;  // starts at 1
extern int PP_SPA;
extern int PP_CRONIC;  // starts at 1
extern int PP_ANTIEMET;
extern int PP_STIMOL;
extern int PP_GLAUC;
extern int PP_GILLES;
extern int PP_ALTRO;
extern int PP_PRIMA;
extern int PP_PROSEC;  // starts at 1
extern int PP_STOP_TR;
extern int PP_PROSEC_SINT_PIU;  // starts at 1
extern int PP_PROSEC_SINT_STAB;
extern int PP_SOSP_PEG;
extern int PP_SOSP_IND;
extern int PP_SOSP_STAB;
extern int PP_SOSTITUISCE;  // starts at 1
extern int PP_INTEGRA;
extern int PP2_TR_PREC;
extern int PP2_EF_IND;
extern int PP2_INC;
extern int PP2_MIN6;
extern int PP2_612;
extern int PP2_OVER12;
extern int PP2_MIGLIORATA;
extern int PP2_NON_MDF;
extern int PP2_PEGGIORATA;
extern int PP2_OLD_EF_IND;
extern int PP2_TIMBRO;  // starts at 1

// Free texts of the second pilot page (copies of their entries).
extern std::optional<std::string> TEXT_ALTRO;
extern std::optional<std::string> TEXT_PRODOTTO;
extern std::optional<std::string> TEXT_POSOLOGIA;
extern std::optional<std::string> TEXT_OSSERVAZIONI;
extern std::optional<std::string> TEXT_LUOGO;
extern std::optional<std::string> TEXT_DATA_ULTIMA;
extern std::optional<std::string> TEXT_DATA_PRESCRIZIONE;

// Set while the window opening puts the stored region into combo_regione.
extern bool Caricamento_regione;

// ---------------------------------------------------------------------------
// Plan duration and dates.
extern int Durata_Piano_T;                          // months; starts at 1
extern vdl::FixedText<30> Durata_piano_txt;         // "Uno" ... "Sei"
extern vdl::FixedText<10> Durata_Piano_G;           // days; starts as "30"
extern vdl::FixedText<60> DATA_PRIMA_PRESCRIZIONE;  // dd/mm/yy or dd/mm/yyyy
// Monotonic time (microseconds) at which a calendar popup was last closed by
// choosing a day; 0 until the first choice.
extern int64_t ultimo_click_calendario_chiuso;

// ---------------------------------------------------------------------------
// Patient and region.
extern std::optional<std::string> Nome_paziente;
extern std::optional<std::string> Indirizzo_paziente;
extern std::optional<std::string> Citta_paziente;
extern std::optional<std::string> Telefono_paziente;
extern std::optional<std::string> Codice_paziente;
extern std::optional<std::string> Eta_paziente;
extern std::optional<std::string> Sesso_paziente;
extern std::optional<std::string> Residenza_asp;
extern vdl::FixedText<200> Asp_Residenza;

// The therapeutic-plan record, fields in this order.
struct Piano {
  vdl::FixedText<61> codice;  // patient code
  vdl::FixedText<61> eta;     // age
  vdl::FixedText<61> sesso;   // sex
  vdl::FixedText<200> asp;    // ASP of residence
};
extern Piano piano;

// Region text of combo_regione (a copy).
extern std::optional<std::string> Regione;

// 1 while the prescription window was filled from the register: choosing a
// patient then leaves the plan's patient code as the register gave it.
extern int ARCHIVIO_IS_OPEN;

// Settings of the estimate of the dose in mg of THC and CBD (yield, titration,
// drops per ml), kept with the prescription; drops per ml is also the dropper
// of calcola_mg_goccia.
extern vdl::ImpostazioniStima Impostazioni_stima;

namespace vdl {
// Puts every item above back to the value the program starts with
// (including `Eccipiente`).
void prescription_state_reset();

// Empties the composition: no substance in it, no names, quantities or
// description, no raw material or excipient chosen (the excipient's name
// and Global_ecp emptied too).
void svuota_composizione();
// The next composition starts empty: every substance, the excipient and its
// quantity, the grams per unit and the units, the copies for printing and the
// register, the posology sentences and the composition's counters and flags
// (ready, search, sachet steps, excipient) go back to their starting values.
// What persists is what the window shows and the doctor carries over: the
// doctor, the dates, the plan and pilot fields, the form and the route, the
// patient (whose choice is asked again when `paziente_scelto_anche` is false).
void svuota_composizione_intera(bool paziente_scelto_anche);
// Forgets the free texts of the second pilot page.
void svuota_testi_pilota2();

// Puts every flag mirrored by a check button of the prescription window
// (form, route, clinical, first prescription, plan and pilot-programme
// flags, and IMPORTAZIONE, which follows the product buttons) back to the
// state the window's buttons are built in, so that a new window shows what
// the flags say.
void reset_flag_dei_pulsanti();
}  // namespace vdl
