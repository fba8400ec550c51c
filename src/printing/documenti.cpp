#include "printing/documenti.h"

#include <cairo.h>

#include <cstdio>
#include <memory>

#include "common/clock.h"
#include "common/paths.h"
#include "common/raii.h"
#include "composer/composizione.h"
#include "composer/date_rules.h"
#include "composer/prescription_state.h"
#include "composer/stima_ricetta.h"
#include "printing/document_opener.h"
#include "printing/modello_prescrizione.h"
#include "printing/modello_pt_file.h"
#include "printing/pdf_page.h"
#include "registries/medici_file.h"
#include "storage/io_seam.h"

namespace vdl {
namespace {

// From here on unset and empty are the same, because the page structs hold plain strings.
std::string testo(const std::optional<std::string>& s) { return s ? *s : std::string(); }

}  // namespace

// Gives a copy and reads no file itself, so a caller that wants the cache refreshed calls open_def
// first.
MedicoStampa medico_stampa() {
  MedicoStampa m;
  m.nome = testo(Nome_start);
  m.cognome = testo(Cognome_start);
  m.indirizzo = testo(Indi_start);
  m.citta = testo(City_start);
  m.provincia = testo(Prov_start);
  m.cap = testo(Codr_start);
  m.telefono = testo(Tel_start);
  m.enpam = testo(Enpam_start);
  m.email = testo(Email_start);
  m.centro = testo(Centro_start);
  m.azienda = testo(Azienda_start);
  m.specializzazione = testo(Special_start);
  return m;
}

MetadatiDocumento metadati_documento(const std::string& tipo, const std::string& codice, const MedicoStampa& m) {
  MetadatiDocumento d;
  GDateTimePtr now(clock_now_local());
  GCharPtr oggi(g_date_time_format(now.get(), "%d/%m/%Y"));
  GCharPtr iso(g_date_time_format(now.get(), "%Y-%m-%dT%H:%M:%S"));
  d.titolo = tipo + (codice.empty() ? "" : " \u2013 " + codice) + " \u2013 " + oggi.get();
  if (!m.nome.empty() || !m.cognome.empty()) d.autore = riga_dottore(m, 159);
  d.data_iso = iso.get();
  return d;
}

static void metti_metadati(PdfPage& page, const MetadatiDocumento& meta) {
  if (!meta.titolo.empty()) page.metadati(meta.titolo, meta.autore, meta.data_iso);
}

std::optional<std::string> crea_pagina_modulo(const std::vector<TestoPagina>& testi, const std::string& forma,
                                              const MetadatiDocumento& meta) {
  std::unique_ptr<PdfPage> page = PdfPage::create();
  if (!page) return std::nullopt;
  metti_metadati(*page, meta);
  // The form first, with the normal operator: the texts stay vector text
  // over it.
  if (!forma.empty()) paint_form_picture(page->cr(), forma);
  disegna_testi(page->cr(), testi, page->ritagli());
  return page->finish();
}

std::string scadenza_stampa(const CampiPiano& piano) {
  auto fine = scadenza_da_durata(piano.data.c_str(), piano.mesi);
  return fine ? testo_data_accettata(*fine) : std::string();
}

TerapiaStampa terapia_da_stato(const CampiPiano& piano) {
  TerapiaStampa t;
  t.preparazione = testo_preparazione();
  // The other forms name themselves in the text ("cartine", "capsule ...").
  if (Global_ff.str() == "Estratto oleoso" && !t.preparazione.empty()) t.preparazione += ", estratto oleoso";
  t.posologia = frase_posologia();
  t.mesi = durata_valida(piano.mesi);
  t.scadenza = scadenza_stampa(piano);
  t.dose_mg = riga_stima_ricetta();
  return t;
}

PaginaPianoTerapeutico piano_terapeutico_da_stato(const CampiPiano& campi) {
  PaginaPianoTerapeutico p = piano_senza_terapia(campi);
  p.terapia = terapia_da_stato(campi);
  return p;
}

PaginaPianoTerapeutico piano_senza_terapia(const CampiPiano& campi) {
  MedicoStampa m = medico_stampa();
  PaginaPianoTerapeutico p;
  p.morvento = modello == "pt_morvento.png";
  p.regione = testo(Regione);
  p.centro = m.centro;
  p.azienda = m.azienda;
  p.riga_medico = riga_dottore(m, 39);
  p.telefono = m.telefono;
  p.email = m.email;
  p.codice = piano.codice.str();
  p.eta = testo(Eta_paziente);
  p.sesso = testo(Sesso_paziente);
  p.residenza = testo(Residenza_asp);
  p.no_disturb = No_Disturb != 0;
  p.no_terap = No_Terap != 0;
  p.no_gravid = No_Gravid != 0;
  p.cons_inf = Cons_Inf != 0;
  p.anm_cardio = Anm_Cardio != 0;
  p.trat_altri_farm = Trat_Altri_Farm != 0;
  p.rid_dolore_cronico = Rid_Dolore_Cronico != 0;
  p.rid_dolore_spasticita = Rid_Dolore_Spasticita != 0;
  p.rid_dolore_neuropatico = Rid_Dolore_Neuropatico != 0;
  p.data = campi.data;
  return p;
}

std::optional<std::string> pdf_piano_terapeutico(const CampiPiano& piano) {
  carica_modello_pt();
  open_def();
  // `modello` is always one of the two model names, never typed text.
  const std::string forma = std::string(VDL_DIR_PNG "/") + Modelli_pt[modello_pt_corrente()];
  PaginaPianoTerapeutico p = piano_terapeutico_da_stato(piano);
  return crea_pagina_modulo(testi_piano_terapeutico(p), forma,
                            metadati_documento("Piano terapeutico", p.codice, medico_stampa()));
}

PaginaPilota1 pilota1_da_stato(const CampiPilota1& c) {
  MedicoStampa m = medico_stampa();
  PaginaPilota1 p;
  p.regione = testo(Regione);
  p.asp = Asp_Residenza.str();
  p.nome = m.nome;
  p.cognome = m.cognome;
  p.telefono = m.telefono;
  p.email = m.email;
  p.specializzazione = m.specializzazione;
  p.codice = testo(Codice_paziente);
  p.eta = testo(Eta_paziente);
  p.sesso = testo(Sesso_paziente);
  p.tipo = Global_tipo.str();
  p.data_inizio = c.data_inizio;
  p.dose_die = c.dose_die;
  p.somministrazioni = c.somministrazioni;
  p.altro = c.altro;
  p.data_sospensione = c.data_sospensione;
  p.durata = c.durata;
  p.dose_mg = riga_stima_ricetta();
  p.special = SPECIAL != 0;
  p.mmg = MMG != 0;
  p.fm2 = FM2 != 0;
  p.fm19 = FM19 != 0;
  p.importazione = IMPORTAZIONE != 0;
  p.via_orale = Via_Orale != 0;
  p.via_inalatoria = Via_Inalatoria != 0;
  p.spa = PP_SPA != 0;
  p.cronic = PP_CRONIC != 0;
  p.antiemet = PP_ANTIEMET != 0;
  p.stimol = PP_STIMOL != 0;
  p.glauc = PP_GLAUC != 0;
  p.gilles = PP_GILLES != 0;
  p.altro_on = PP_ALTRO != 0;
  p.prima = PP_PRIMA != 0;
  p.prosec = PP_PROSEC != 0;
  p.stop_tr = PP_STOP_TR != 0;
  p.prosec_sint_piu = PP_PROSEC_SINT_PIU != 0;
  p.prosec_sint_stab = PP_PROSEC_SINT_STAB != 0;
  p.sosp_peg = PP_SOSP_PEG != 0;
  p.sosp_ind = PP_SOSP_IND != 0;
  p.sosp_stab = PP_SOSP_STAB != 0;
  p.sostituisce = PP_SOSTITUISCE != 0;
  p.integra = PP_INTEGRA != 0;
  return p;
}

std::optional<std::string> pdf_pilota_pg1(const CampiPilota1& campi) {
  std::unique_ptr<PdfPage> page = PdfPage::create();
  if (!page) return std::nullopt;
  open_def();
  PaginaPilota1 p = pilota1_da_stato(campi);
  metti_metadati(*page, metadati_documento("Progetto pilota \u2013 pagina 1", p.codice, medico_stampa()));
  paint_form_picture(page->cr(), kFormaPilota1);
  disegna_testi(page->cr(), testi_pilota_pg1(p), page->ritagli());
  return page->finish();
}

// Here the free texts come from the TEXT_ globals, and only the two dates and the place come from
// the entries.
PaginaPilota2 pilota2_da_stato(const CampiPilota2& c) {
  PaginaPilota2 p;
  p.altro = testo(TEXT_ALTRO);
  p.prodotto = testo(TEXT_PRODOTTO);
  p.posologia = testo(TEXT_POSOLOGIA);
  p.osservazioni = testo(TEXT_OSSERVAZIONI);
  p.data_ultima = c.data_ultima;
  p.luogo = c.luogo;
  p.data_prescrizione = c.data_prescrizione;
  p.tr_prec = PP2_TR_PREC != 0;
  p.ef_ind = PP2_EF_IND != 0;
  p.inc = PP2_INC != 0;
  p.min6 = PP2_MIN6 != 0;
  p.m612 = PP2_612 != 0;
  p.over12 = PP2_OVER12 != 0;
  p.migliorata = PP2_MIGLIORATA != 0;
  p.non_mdf = PP2_NON_MDF != 0;
  p.peggiorata = PP2_PEGGIORATA != 0;
  p.old_ef_ind = PP2_OLD_EF_IND != 0;
  p.timbro = PP2_TIMBRO != 0;
  p.medico = medico_stampa();  // the cache as it is, not refreshed
  return p;
}

std::optional<std::string> pdf_pilota_pg2(const CampiPilota2& campi) {
  PaginaPilota2 p = pilota2_da_stato(campi);
  return crea_pagina_modulo(testi_pilota_pg2(p), kFormaPilota2,
                            metadati_documento("Progetto pilota \u2013 pagina 2", testo(Codice_paziente), p.medico));
}

std::optional<std::string> pdf_non_ssn(const std::string& data, const std::string& sostanze) {
  std::unique_ptr<PdfPage> page = PdfPage::create();
  if (!page) return std::nullopt;
  open_def();
  PaginaNonSsn p = testi_non_ssn(medico_stampa(), data, sostanze);
  metti_metadati(*page, metadati_documento("Prescrizione non SSN", p.codice_paziente, medico_stampa()));
  cairo_surface_t* logo = cairo_image_surface_create_from_png(kLogoNonSsn);
  disegna_non_ssn(page->cr(), p, logo, page->ritagli());
  cairo_surface_destroy(logo);
  return page->finish();
}

std::optional<std::string> pdf_consenso(const PaginaConsenso& pagina) {
  std::unique_ptr<PdfPage> page = PdfPage::create();
  if (!page) return std::nullopt;
  open_def();
  metti_metadati(*page, metadati_documento("Consenso informato", testo(Codice_paziente), medico_stampa()));
  paint_form_picture(page->cr(), kFormaConsenso);
  disegna_testi(page->cr(), testi_consenso(pagina), page->ritagli());
  return page->finish();
}

TerapiaStampa terapia_di(const Composizione& c, const CampiPiano& piano) {
  TerapiaStampa t;
  t.preparazione = testo_preparazione(c);
  // The other forms name themselves in the text ("cartine", "capsule ...").
  if (c.e(Forma::kOlio) && !t.preparazione.empty()) t.preparazione += ", estratto oleoso";
  t.posologia = frase_posologia(c);
  t.mesi = durata_valida(piano.mesi);
  t.scadenza = scadenza_stampa(piano);
  return t;
}

std::optional<std::string> pdf_piano_terapeutico(const Composizione& c) {
  carica_modello_pt();
  // `modello` is always one of the two model names, never typed text.
  const std::string forma = std::string(VDL_DIR_PNG "/") + Modelli_pt[modello_pt_corrente()];
  return crea_pagina_modulo(testi_piano_terapeutico(c.piano), forma,
                            metadati_documento("Piano terapeutico", c.piano.codice, c.medico));
}

std::optional<std::string> pdf_pilota_pg1(const Composizione& c) {
  std::unique_ptr<PdfPage> page = PdfPage::create();
  if (!page) return std::nullopt;
  metti_metadati(*page, metadati_documento("Progetto pilota \u2013 pagina 1", c.pilota1.codice, c.medico));
  paint_form_picture(page->cr(), kFormaPilota1);
  disegna_testi(page->cr(), testi_pilota_pg1(c.pilota1), page->ritagli());
  return page->finish();
}

std::optional<std::string> pdf_pilota_pg2(const Composizione& c) {
  return crea_pagina_modulo(testi_pilota_pg2(c.pilota2), kFormaPilota2,
                            metadati_documento("Progetto pilota \u2013 pagina 2", c.paziente.codice, c.medico));
}

std::optional<std::string> pdf_non_ssn(const Composizione& c) {
  std::unique_ptr<PdfPage> page = PdfPage::create();
  if (!page) return std::nullopt;
  PaginaNonSsn p = testi_non_ssn(c);
  metti_metadati(*page, metadati_documento("Prescrizione non SSN", p.codice_paziente, c.medico));
  cairo_surface_t* logo = cairo_image_surface_create_from_png(kLogoNonSsn);
  disegna_non_ssn(page->cr(), p, logo, page->ritagli());
  cairo_surface_destroy(logo);
  return page->finish();
}

std::optional<std::string> stampa_e_apri_pdf(const std::string& path, const char* nuovo) {
  std::string aperto = path;
  // An empty name is treated like null and no rename is tried. `aperto` changes only when the
  // rename gives 0, so after a failure the file is opened under its first path.
  if (nuovo && *nuovo && io::rename(path.c_str(), nuovo) == 0) aperto = nuovo;
  // A path returned here means that the opener was started, not that the document was shown.
  if (!document_open_or_report(aperto)) return std::nullopt;
  return aperto;
}

}  // namespace vdl
