#include "printing/modello_prescrizione.h"

#include <cmath>

#include "common/fixed_text.h"
#include "common/number_format.h"
#include "common/paths.h"
#include "composer/arithmetic.h"
#include "composer/date_rules.h"
#include "composer/prescription_state.h"
#include "printing/documenti.h"
#include "printing/pdf_page.h"
#include "registries/medici_file.h"

namespace vdl {
namespace {

std::string t(const std::optional<std::string>& s) { return s ? *s : std::string(); }

// Quotes become blanks and points commas, as the unit forms print them.
void normalizza(std::optional<std::string>& s) {
  if (!s) return;
  for (char& c : *s) {
    if (c == '\'') c = ' ';
    if (c == '.') c = ',';
  }
}

std::string corpo(const std::string& forma) {
  if (forma == "Estratto oleoso")
    return sostanze_con_quantita_ricetta() + " in " + Global_ecp.str() + " ml " + t(ricetta.quantita_eccipiente) +
           " metodica " + t(ricetta.metodo);
  if (forma == "Capsule decarbossilate")
    return Global_tipo.str() + " g " + t(ricetta.quantita) + " in " + Global_ecp.str() + " " +
           t(ricetta.quantita_eccipiente) + " n° " + std::to_string(Global_qt_cps) + " capsule decarbossilate";
  if (forma == "Capsule apribili")
    return Global_tipo.str() + " g " + t(ricetta.quantita) + " n° " + Global_qt_apribili.str() + " capsule apribili";
  if (forma == "Cartine")
    return Global_tipo.str() + " g " + t(ricetta.quantita) + " n° " + Global_qt_crt.str() + " cartine";
  return {};
}

}  // namespace

std::string testo_preparazione() { return utf8_cut(corpo(Global_ff.str()), 899); }

std::string validita_ricetta(const std::string& data_emissione) {
  auto d = leggi_data(data_emissione.c_str());
  return d ? testo_data_accettata(aggiungi_giorni(*d, 30)) : std::string();
}

PaginaPrescrizione pagina_prescrizione(const TestiFinestraPrescrizione& finestra, const MedicoStampa& medico) {
  PaginaPrescrizione p;
  p.corpo = testo_preparazione();
  auto& r = p.righe;
  auto segno = [&r](bool on, double x, double y) {
    if (on) r.push_back({x, y, "x"});
  };
  // A text on its writing line, which ends at `fine`.
  auto riga = [&r](double x, double y, const std::string& testo, double fine) {
    TestoPagina t;
    t.x = x;
    t.y = y;
    t.testo = testo;
    t.fine = fine;
    r.push_back(t);
  };

  segno(Via_Orale, 60, 274);
  segno(Via_Inalatoria, 60, 307);
  segno(Sel_Capsule || Sel_Cartine, 60, 378);
  segno(Sel_Cartine, 317, 378);
  segno(Sel_Capsule || Sel_Apribili, 425, 379);
  segno(Sel_Olio, 60, 409);

  const bool unita = Sel_Apribili || Sel_Capsule || Sel_Cartine;
  if (ricetta.quantita) {
    if (Sel_Olio) riga(245, 409, *ricetta.quantita + "/" + t(ricetta.quantita_eccipiente) + " ml", 420);
    if (unita) riga(245, 409, "g " + *ricetta.quantita, 420);
  }

  // The dose line. Forms counted in units (openable capsules too) print the
  // grams of one dose; the oil prints the milligrams and drops of one dose.
  if (unita) {
    normalizza(ricetta.quantita);
    normalizza(ricetta.posologia);
    float q = static_cast<float>(somma_quantita_testo(ricetta.quantita ? ricetta.quantita->c_str() : nullptr));
    float pos = static_cast<float>(numero_da_testo(ricetta.posologia));
    if (ricetta.quantita) riga(330, 480, "g " + format_fixed(q * pos, 2), 540);
  } else {
    float mg = calcola_mg_goccia();
    double f = numero_da_testo(ricetta.frequenza);
    // No daily frequency: no quotient to show.
    std::string dose = f != 0 && std::isfinite(mg / f) ? format_fixed(mg / f, 2) : std::string("-");
    riga(325, 480, "mg " + dose + " / " + t(ricetta.posologia) + " gocce", 540);
  }

  riga(240, 510, t(ricetta.frequenza), 420);
  riga(60, 575, finestra.scadenza_pt, 250);
  r.push_back({60, Prima_prescrizione ? 612.0 : 632.0, "x"});

  if (!medico.nome.empty()) timbro_medico(r, medico, 345, 665);
  riga(100, 664, finestra.data, 250);
  riga(kCodicePazienteX, kCodicePazienteY, t(Codice_paziente), 330);
  // The box "valida fino al" holds the prescription's own validity; the
  // plan's expiry stands beside it on its own labelled line.
  riga(75, 765, validita_ricetta(finestra.data), 250);
  CampiPiano piano{finestra.data_piano, finestra.mesi};
  std::string scadenza = scadenza_stampa(piano);
  riga(kScadenzaPianoX, kScadenzaPianoY, scadenza.empty() ? finestra.scadenza : scadenza, 500);
  return p;
}

namespace {
// Picture first (normal operator), then the lines, then the body.
std::optional<std::string> disegna(PdfPage& page, const PaginaPrescrizione& pagina, const std::string& picture) {
  paint_form_picture(page.cr(), picture);
  cairo_set_source_rgb(page.cr(), 0, 0, 0);
  disegna_testi(page.cr(), pagina.righe, page.ritagli());
  // The body in the composition frame (55, 145)-(485, 242): 420 points wide
  // from (60, 150), down to 5 points above the frame's bottom.
  Casella c;
  c.x = 60;
  c.y = 150;
  c.larghezza = 420;
  c.linea_base = false;
  c.altezza = 87;
  testo_in_casella(page.cr(), pagina.corpo, c, stile_pango("Arial Bold 10"), page.ritagli());
  return page.finish();
}
}  // namespace

std::optional<std::string> disegna_pagina_prescrizione(const PaginaPrescrizione& pagina, const std::string& picture) {
  auto page = PdfPage::create();
  if (!page) return std::nullopt;
  return disegna(*page, pagina, picture);
}

std::optional<std::string> modello_prescrizione(const TestiFinestraPrescrizione& finestra) {
  auto page = PdfPage::create();
  if (!page) return std::nullopt;
  open_def();
  MedicoStampa m = medico_stampa();
  MetadatiDocumento meta = metadati_documento("Prescrizione galenica", t(Codice_paziente), m);
  page->metadati(meta.titolo, meta.autore, meta.data_iso);
  return disegna(*page, pagina_prescrizione(finestra, m), VDL_DIR_PNG "/prescrizione.png");
}

}  // namespace vdl
