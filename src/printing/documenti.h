// The documents that go with a prescription besides the prescription
// itself: the therapeutic plan, the prescription outside the national health
// service, the two pilot-programme pages and the informed consent. Each
// builder reserves a new "../png/tmpfileXXXXXX.pdf", paints the form picture
// first (the non-SSN page has none), draws its texts over it and gives the
// path once the file is whole; no path when the file could not be made.
#pragma once

#include <optional>
#include <string>

#include "common/paths.h"
#include "printing/non_ssn.h"
#include "printing/pagine_documenti.h"

namespace vdl {

// Form pictures.
constexpr const char* kFormaPilota1 = VDL_DIR_PNG "/progetto-pilota-pg1.png";
constexpr const char* kFormaPilota2 = VDL_DIR_PNG "/progetto-pilota-pg2.png";
constexpr const char* kFormaConsenso = VDL_DIR_PNG "/Consensoinformato.png";
constexpr const char* kLogoNonSsn = VDL_DIR_IMG "/mt_caduceo.png";
// Names the two renamed documents take.
constexpr const char* kPdfNonSsn = VDL_DIR_PNG "/non_ssn.pdf";
constexpr const char* kPdfConsenso = VDL_DIR_PNG "/consenso.pdf";

// The default-doctor cache as it is now (unset strings are empty).
MedicoStampa medico_stampa();

// What a viewer shows of a document: "<kind> – <patient code> – dd/mm/yyyy"
// (today), the doctor as author ("Dott. Nome Cognome"), today as creation
// date.
struct MetadatiDocumento {
  std::string titolo, autore, data_iso;
};
MetadatiDocumento metadati_documento(const std::string& tipo, const std::string& codice_paziente,
                                     const MedicoStampa& medico);

// One page: the picture at `forma` (none when empty), then the texts.
std::optional<std::string> crea_pagina_modulo(const std::vector<TestoPagina>& testi, const std::string& forma,
                                              const MetadatiDocumento& meta = {});

// The plan's own texts of the prescription window.
struct CampiPiano {
  std::string data;  // entry_data_sys, the plan date
  int mesi = 1;      // the plan length (Durata_Piano_T)
};

// What is prescribed, from the prescription state: the preparation (the
// galenic page's body), the posology sentence, and the plan length with the
// expiry it gives from the plan date (dd/mm/yyyy; empty when the plan date
// is not a date).
TerapiaStampa terapia_da_stato(const CampiPiano& piano);

// The plan expiry as printed, dd/mm/yyyy (empty when the plan date is not a
// date).
std::string scadenza_stampa(const CampiPiano& piano);

// The plan from the prescription state (with `Regione` already taken from
// the window) and the default doctor, over the current model's picture.
PaginaPianoTerapeutico piano_terapeutico_da_stato(const CampiPiano& piano = {});
// The same without its "Terapia" block (the composition fills that in from
// itself, terapia_di).
PaginaPianoTerapeutico piano_senza_terapia(const CampiPiano& piano = {});
std::optional<std::string> pdf_piano_terapeutico(const CampiPiano& piano = {});

// Entries of the first pilot page the print reads.
struct CampiPilota1 {
  std::string data_inizio;       // pp_data_init
  std::string dose_die;          // pp_dose_die
  std::string somministrazioni;  // pp_somm_num
  std::string altro;             // entry_pp_altro
  std::string data_sospensione;  // pp_data_sosp
  std::string durata = "30";     // pp_giorni_ter (days of therapy)
};
PaginaPilota1 pilota1_da_stato(const CampiPilota1& campi);
std::optional<std::string> pdf_pilota_pg1(const CampiPilota1& campi);

// Entries of the second pilot page the print reads.
struct CampiPilota2 {
  std::string data_ultima;        // entry_data_ultima
  std::string luogo;              // entry_luogo
  std::string data_prescrizione;  // entry_data_prescrizione
};
PaginaPilota2 pilota2_da_stato(const CampiPilota2& campi);
std::optional<std::string> pdf_pilota_pg2(const CampiPilota2& campi);

// The non-SSN page; `data` is the text of entry_data_sys2, `sostanze` the
// substance text of the SSN print.
std::optional<std::string> pdf_non_ssn(const std::string& data, const std::string& sostanze);

// The consent page with the texts of the consent window.
std::optional<std::string> pdf_consenso(const PaginaConsenso& pagina);

// The same documents made from one composition alone (composizione.h): the
// plan over the current model's picture, the two pilot pages, the non-SSN
// page.
struct Composizione;
// The plan's "Terapia" block of composition `c`: its preparation and
// posology, the plan length and expiry of `piano`.
TerapiaStampa terapia_di(const Composizione& c, const CampiPiano& piano);
std::optional<std::string> pdf_piano_terapeutico(const Composizione& c);
std::optional<std::string> pdf_pilota_pg1(const Composizione& c);
std::optional<std::string> pdf_pilota_pg2(const Composizione& c);
std::optional<std::string> pdf_non_ssn(const Composizione& c);

// Renames `path` to `nuovo` when one is given (keeping `path` when the
// rename fails) and hands the file to the document opener. The path opened;
// none when the opener could not be started ("fork: " and the reason on
// standard error).
std::optional<std::string> stampa_e_apri_pdf(const std::string& path, const char* nuovo);

}  // namespace vdl
