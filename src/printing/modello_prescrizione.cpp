#include "printing/modello_prescrizione.h"

#include <cmath>

#include "common/fixed_text.h"
#include "common/number_format.h"
#include "common/paths.h"
#include "composer/arithmetic.h"
#include "composer/composizione.h"
#include "composer/date_rules.h"
#include "composer/prescription_state.h"
#include "composer/stima_ricetta.h"
#include "printing/documenti.h"
#include "printing/pdf_page.h"
#include "registries/medici_file.h"

namespace vdl {
namespace {

// Quotes become blanks and points commas, as the unit forms print them.
std::string normalizza(std::string s) {
  for (char& c : s) {
    if (c == '\'') c = ' ';
    if (c == '.') c = ',';
  }
  return s;
}

std::string corpo(const Composizione& c) {
  if (!c.forma) return {};
  const std::string ecc_nome = c.eccipiente ? c.eccipiente->nome : std::string();
  const std::string ecc_qt = c.eccipiente ? c.eccipiente->quantita : std::string();
  switch (c.forma->forma) {
    case Forma::kOlio:
      return c.descrizione() + " in " + ecc_nome + " ml " + ecc_qt + " metodica " + c.metodo;
    case Forma::kCapsule:
      return c.descrizione() + " in " + ecc_nome + " " + ecc_qt + " n\xC2\xB0 " + std::to_string(c.capsule) +
             " capsule decarbossilate";
    case Forma::kApribili:
      return c.descrizione() + " n\xC2\xB0 " + c.numero_unita + " capsule apribili";
    case Forma::kCartine:
      return c.descrizione() + " n\xC2\xB0 " + c.numero_unita + " cartine";
  }
  return {};
}

// The grams as one text: "1" or "1 + 0,5".
std::string grammi(const Composizione& c) {
  std::string out;
  for (size_t i = 0; i < c.sostanze.size(); ++i) out += (i ? " + " : "") + c.sostanze[i].grammi;
  return out;
}

}  // namespace

std::string testo_preparazione(const Composizione& c) { return utf8_cut(corpo(c), 899); }

std::string testo_preparazione() {
  TestiComposizione f;
  f.capsule_qt = std::to_string(Global_qt_cps);
  return testo_preparazione(composizione_da_stato(f));
}

std::string validita_ricetta(const std::string& data_emissione) {
  auto d = leggi_data(data_emissione.c_str());
  return d ? testo_data_accettata(aggiungi_giorni(*d, 30)) : std::string();
}

PaginaPrescrizione pagina_prescrizione(const Composizione& c) {
  PaginaPrescrizione p;
  p.corpo = testo_preparazione(c);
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

  const bool olio = c.e(Forma::kOlio), cartine = c.e(Forma::kCartine), capsule = c.e(Forma::kCapsule),
             apribili = c.e(Forma::kApribili);
  segno(c.via_orale, 60, 274);
  segno(c.via_inalatoria, 60, 307);
  segno(capsule || cartine, 60, 378);
  segno(cartine, 317, 378);
  segno(capsule || apribili, 425, 379);
  segno(olio, 60, 409);

  const bool unita = apribili || capsule || cartine;
  const std::string g = grammi(c);
  if (!c.sostanze.empty()) {
    if (olio) riga(245, 409, g + "/" + (c.eccipiente ? c.eccipiente->quantita : std::string()) + " ml", 420);
    if (unita) riga(245, 409, "g " + g, 420);
  }

  // Under the dose line: the dose in mg of THC and CBD a day (two lines at
  // most, x 325-540).
  {
    TestoPagina dose_mg;
    dose_mg.x = kDoseMgX;
    dose_mg.y = kDoseMgY;
    dose_mg.testo = riga_stima(c);
    dose_mg.fine = 540;
    dose_mg.righe = 2;
    if (!dose_mg.testo.empty()) r.push_back(dose_mg);
  }

  // The dose line. Forms counted in units (openable capsules too) print the
  // grams of one dose; the oil prints the milligrams and drops of one dose.
  if (unita) {
    const std::string q_testo = normalizza(g);
    float q = static_cast<float>(somma_quantita_testo(q_testo.c_str()));
    float pos = static_cast<float>(numero_da_testo(normalizza(c.posologia).c_str()));
    if (!c.sostanze.empty()) riga(330, 480, "g " + format_fixed(q * pos, 2), 540);
  } else {
    float mg = mg_goccia(c);
    double f = numero_da_testo(c.frequenza.c_str());
    // No daily frequency: no quotient to show.
    std::string dose = f != 0 && std::isfinite(mg / f) ? format_fixed(mg / f, 2) : std::string("-");
    riga(325, 480, "mg " + dose + " / " + c.posologia + " gocce", 540);
  }

  riga(240, 510, c.frequenza, 420);
  riga(60, 575, c.scadenza_pt, 250);
  r.push_back({60, c.prima_prescrizione ? 612.0 : 632.0, "x"});

  if (!c.medico.nome.empty()) timbro_medico(r, c.medico, 345, 665);
  riga(100, 664, c.data, 250);
  riga(kCodicePazienteX, kCodicePazienteY, c.paziente.codice, 330);
  // The box "valida fino al" holds the prescription's own validity; the
  // plan's expiry stands beside it on its own labelled line.
  riga(75, 765, validita_ricetta(c.data), 250);
  CampiPiano piano{c.data_piano, c.mesi};
  std::string scadenza = scadenza_stampa(piano);
  riga(kScadenzaPianoX, kScadenzaPianoY, scadenza.empty() ? c.scadenza : scadenza, 500);
  return p;
}

namespace {
Composizione da_stato(const TestiFinestraPrescrizione& finestra) {
  TestiComposizione f;
  f.data = finestra.data;
  f.scadenza = finestra.scadenza;
  f.scadenza_pt = finestra.scadenza_pt;
  f.data_piano = finestra.data_piano;
  f.capsule_qt = std::to_string(Global_qt_cps);
  Composizione c = composizione_da_stato(f);
  c.mesi = finestra.mesi;
  return c;
}
}  // namespace

PaginaPrescrizione pagina_prescrizione(const TestiFinestraPrescrizione& finestra, const MedicoStampa& medico) {
  Composizione c = da_stato(finestra);
  c.medico = medico;
  return pagina_prescrizione(c);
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

std::optional<std::string> modello_prescrizione(const Composizione& c) {
  auto page = PdfPage::create();
  if (!page) return std::nullopt;
  MetadatiDocumento meta = metadati_documento("Prescrizione galenica", c.paziente.codice, c.medico);
  page->metadati(meta.titolo, meta.autore, meta.data_iso);
  return disegna(*page, pagina_prescrizione(c), VDL_DIR_PNG "/prescrizione.png");
}

std::optional<std::string> modello_prescrizione(const TestiFinestraPrescrizione& finestra) {
  open_def();
  Composizione c = da_stato(finestra);
  return modello_prescrizione(c);
}

}  // namespace vdl
