// One prescription, one truth: the composition as the doctor sees it, taken
// at a click as one immutable value. The seven documents of the prescription
// window and the register's "Salva" each take one `Composizione` when their
// button is pressed and build their page or record from it alone; nothing
// they print is read from the prescription state afterwards.
//
// The prescription state (prescription_state.h) stays the composer's working
// memory; `composizione_da_stato` is the one reader that turns it into a
// snapshot, with the texts of the window given by the caller.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "composer/forme.h"
#include "composer/stima_rules.h"
#include "printing/pagine_documenti.h"
#include "registries/pazienti_file.h"

namespace vdl {

// A substance of the preparation and its grams as typed: the grams of the
// whole preparation (oil extract), of each unit (sachets, openable capsules)
// or of each capsule (decarboxylated capsules).
struct SostanzaComposta {
  std::string nome;
  std::string grammi;
};

// The excipient and its quantity as typed (millilitres of oil).
struct EccipienteComposto {
  std::string nome;
  std::string quantita;
};

// The texts of the prescription window a snapshot needs besides the state.
struct TestiComposizione {
  std::string data;                    // entry_data_sys2, the prescription's date
  std::string scadenza;                // entry_scadenza, the plan's expiry
  std::string scadenza_pt;             // scadenza_pt, the plan's length as a word
  std::string capsule_qt;              // capsule_qt, decarboxylated capsules as shown
  std::string data_inizio;             // pp_data_init, the start of therapy
  std::string data_piano;              // entry_data_sys, the plan's date
  std::string pp_giorni_ter = "30";    // pp_giorni_ter, days of therapy
  std::optional<std::string> regione;  // the entry of combo_regione
  // The entries of the pilot pages the prints read.
  std::string pp_dose_die, pp_somm_num, pp_altro, pp_data_sosp;
  std::string data_ultima, luogo, data_prescrizione;
};

struct Composizione {
  PazienteRicetta paziente;
  std::string codice_piano;  // the plan's patient code (piano.codice)
  bool paziente_scelto = false;
  MedicoStampa medico;

  const FormaPreparazione* forma = nullptr;  // nullptr: no known form
  std::vector<SostanzaComposta> sostanze;    // at most two
  std::optional<EccipienteComposto> eccipiente;
  std::string numero_unita;  // sachets or openable capsules to prepare, as typed
  std::string capsule_qt;    // decarboxylated capsules as shown in capsule_qt
  int capsule = 0;           // its integer value

  std::string via;  // "orale" or "Inalatoria tramite specifico inalatore"
  bool via_orale = false, via_inalatoria = false;
  std::string posologia, frequenza, metodo;  // the three combos' texts
  std::string motivo;                        // the indication line

  std::string data, scadenza, scadenza_pt, data_inizio, data_piano;
  int mesi = 1;  // the plan length (Durata_Piano_T)
  bool prima_prescrizione = false;
  // The settings of the estimate of the dose in mg of THC and CBD.
  ImpostazioniStima stima;

  // The plan and the pilot pages' own fields (flags and texts), with the
  // doctor and the patient of this composition.
  PaginaPianoTerapeutico piano;
  PaginaPilota1 pilota1;
  PaginaPilota2 pilota2;

  // The names joined by " + ".
  std::string nomi() const;
  // "<name> g <grams>" items joined by `separatore`.
  std::string descrizione(const std::string& separatore = " + ") const;
  // The form's text ("" without a form).
  std::string forma_testo() const;
  bool e(Forma f) const { return forma && forma->forma == f; }
};

// The composition in the prescription state, with the window's texts and the
// default-doctor cache as they are now. Substances are the ones added to the
// composition (for sachets and openable capsules the one completed with its
// units), the excipient only once it has closed the composition and only for
// a form that takes one.
Composizione composizione_da_stato(const TestiComposizione& finestra);

// Grams of cannabis in the preparation: the sum of the grams (oil extract);
// grams per unit x units (sachets, openable capsules); grams per capsule x
// the capsules shown (decarboxylated capsules).
double totale_cannabis(const Composizione& c);

// Milligrams of cannabis in the daily drops of an oil extract, as
// calcola_mg_goccia works them out (with the drops per ml of `c.stima`), from `c`: 0 without the excipient's
// millilitres or when not a finite number.
float mg_goccia(const Composizione& c);

// What the composition lacks to be printed or saved, as one message naming
// every missing part; nothing when it is complete. A composition with
// nothing in it gives "Inserisci prima una prescrizione".
std::optional<std::string> composizione_mancante(const Composizione& c);
constexpr const char* kMsgInserisciPrescrizione = "Inserisci prima una prescrizione";

// The question asked before a document or a save for a patient the doctor
// has not chosen: "Stampare per <NOME> (<codice>)?".
std::string domanda_paziente(const Composizione& c);

// The patients registry's record handed over to the composition: the
// patient's texts, the plan record (its patient code only while no register
// entry is reopened into the window) and `Asp_Residenza`.
void composizione_paziente(const PazienteRicetta& p);

}  // namespace vdl
