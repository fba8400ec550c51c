// The pages of the therapeutic plan, of the two pilot-programme pages and of
// the informed consent: each page is a list of single-line texts, drawn with
// cairo's text API at the start of their baseline, in page points from the
// top-left corner of an A4 page (595 x 842). The lists are built from plain
// structs of texts and flags, so that what lands where can be checked
// without any window; the builders in documenti_*.cpp fill the structs from
// the prescription state and the windows.
#pragma once

#include <cairo.h>

#include "printing/pdf_page.h"

#include <string>
#include <vector>

namespace vdl {

struct TestoPagina {
  double x = 0, y = 0;
  std::string testo;
  // false: face "Arial Bold" at normal weight (every text of these pages);
  // true: face "Arial" at bold weight (the region line of the plan).
  bool arial_grassetto = false;
  // The box of the text: from x to `fine` (page points; 0: the page's right
  // margin, 555), at most `righe` lines from the baseline at y down.
  double fine = 0;
  int righe = 1;
  double interlinea = 0;  // points between baselines of a text of several lines; 0: the font's
};

// Draws every text at size 10 in its box (pdf_page.h: wrapped, made smaller
// down to 7 points, then cut with "…"); each is made valid UTF-8 first, so
// one bad byte never blanks the rest of the page. What had to give way goes
// into `ritagli` (may be NULL).
void disegna_testi(cairo_t* cr, const std::vector<TestoPagina>& testi, Ritagli* ritagli = nullptr);

// The default doctor as the documents print it (the cache's twelve strings;
// an unset one is the empty text).
struct MedicoStampa {
  std::string nome, cognome, indirizzo, citta, provincia, cap, telefono, enpam, email, centro, azienda,
      specializzazione;
};

// "Dott. %s %s" of first name and surname, cut to `limite` bytes at a
// character boundary.
std::string riga_dottore(const MedicoStampa& m, size_t limite);

// The doctor's stamp: four lines of at most 59 bytes from (x, y) down, 10
// points apart: "Dott." and the name, the address, "cap city (province)",
// "COD.<Enpam> Tl.<telephone>".
void timbro_medico(std::vector<TestoPagina>& out, const MedicoStampa& m, double x, double y);

// --- Therapeutic plan ------------------------------------------------------
// What is prescribed, as the plan's "Terapia" block and the consent print
// it. The plan's length and its expiry are one fact (composer/date_rules.h,
// `fatto_piano`): the expiry is the plan date plus the length.
struct TerapiaStampa {
  std::string preparazione;  // substances with grams, excipient, form
  std::string posologia;     // the posology sentence
  int mesi = 0;              // plan length, 1..6; 0: not known
  std::string scadenza;      // plan expiry, dd/mm/yyyy; empty: not known
  std::string dose_mg;       // the dose in mg of THC and CBD a day (composer/stima_rules.h); empty: none
};

// "Durata: N mese/mesi" and "Scadenza: dd/mm/yyyy" (empty when not known).
std::string riga_durata(const TerapiaStampa& t);
std::string riga_scadenza(const TerapiaStampa& t);

// The Terapia block of the plan (both models), in the frame the form
// pictures draw at (352, 440)-(555, 622): the preparation from baseline 474
// (at most 4 lines), the posology from 535 (at most 3), "Durata: ..." at 577,
// "Scadenza: ..." at 592, the dose in milligrams of THC and CBD a day at
// 607 (x 356-551, at most 2 lines, inside the frame).
constexpr double kTerapiaX = 356, kTerapiaFine = 551;
constexpr double kTerapiaPreparazioneY = 474, kTerapiaPosologiaY = 535, kTerapiaDurataY = 577, kTerapiaScadenzaY = 592,
                 kTerapiaLiberaY = 607;

struct PaginaPianoTerapeutico {
  bool morvento = false;  // model 1: the region line sits 27 points lower
  std::string regione, centro, azienda, riga_medico, telefono, email;
  std::string codice, eta, sesso, residenza;
  std::string data;  // the plan date (entry_data_sys), on the "Data" line at (72, 812)
  TerapiaStampa terapia;
  bool no_disturb = false, no_terap = false, no_gravid = false, cons_inf = false, anm_cardio = false,
       trat_altri_farm = false, rid_dolore_cronico = false, rid_dolore_spasticita = false,
       rid_dolore_neuropatico = false;
};
std::vector<TestoPagina> testi_piano_terapeutico(const PaginaPianoTerapeutico& p);

// --- Pilot programme, page 1 ------------------------------------------------
// The dose in mg of THC and CBD a day, right of the daily dose (the form has
// no room under "Dose giornaliera"): baseline 434, x 330-555, at most 2 lines.
constexpr double kDoseMgPilotaX = 330, kDoseMgPilotaY = 434;
struct PaginaPilota1 {
  std::string regione, asp, nome, cognome, telefono, email, specializzazione;
  std::string codice, eta, sesso, tipo;  // tipo: the substance names (imported product)
  std::string data_inizio, dose_die, somministrazioni, altro, data_sospensione;
  std::string durata = "30";  // days of therapy (pp_giorni_ter: 30 per month of the plan)
  std::string dose_mg;        // the dose in mg of THC and CBD a day, right of the daily dose
  // fm19: the product the form and the window name "FM1".
  bool special = false, mmg = false, fm2 = false, fm19 = false, importazione = false;
  bool via_orale = false, via_inalatoria = false;
  bool spa = false, cronic = false, antiemet = false, stimol = false, glauc = false, gilles = false, altro_on = false;
  bool prima = false, prosec = false, stop_tr = false;
  bool prosec_sint_piu = false, prosec_sint_stab = false;
  bool sosp_peg = false, sosp_ind = false, sosp_stab = false;
  bool sostituisce = false, integra = false;
};
std::vector<TestoPagina> testi_pilota_pg1(const PaginaPilota1& p);

// --- Pilot programme, page 2 ------------------------------------------------
struct PaginaPilota2 {
  std::string altro, prodotto, posologia, osservazioni;  // empty: not set
  std::string data_ultima, luogo, data_prescrizione;
  bool tr_prec = false, ef_ind = false, inc = false;
  bool min6 = false, m612 = false, over12 = false;
  bool migliorata = false, non_mdf = false, peggiorata = false, old_ef_ind = false;
  bool timbro = false;
  MedicoStampa medico;  // the doctor block needs a first name
};
std::vector<TestoPagina> testi_pilota_pg2(const PaginaPilota2& p);

// --- Informed consent -------------------------------------------------------
struct PaginaConsenso {
  std::string nome, nato, residente, indirizzo, telefono, emergenza, dottore, data;
  std::string scadenza_piano;  // dd/mm/yyyy: when the therapy is re-evaluated; empty: not known
};

// The paragraph printed after the form's own text (benefits expected and
// when the therapy is re-evaluated), from baseline 458, x 40-555, at most 6
// lines.
std::string paragrafo_consenso(const std::string& scadenza_piano);
std::vector<TestoPagina> testi_consenso(const PaginaConsenso& p);

}  // namespace vdl
