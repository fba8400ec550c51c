#include "printing/modello_prescrizione.h"

#include <cmath>

#include "common/fixed_text.h"
#include "common/number_format.h"
#include "composer/arithmetic.h"
#include "composer/composizione.h"
#include "composer/prescription_state.h"
#include "printing/documenti.h"
#include "printing/pdf_page.h"
#include "registries/medici_file.h"

namespace vdl {
namespace {

std::string t(const std::optional<std::string>& s) { return s ? *s : std::string(); }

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

PaginaPrescrizione pagina_prescrizione(const Composizione& c) {
  PaginaPrescrizione p;
  p.corpo = utf8_cut(corpo(c), 899);
  auto& r = p.righe;
  auto segno = [&r](bool on, double x, double y) {
    if (on) r.push_back({x, y, "x"});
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
    if (olio) r.push_back({245, 409, g + "/" + (c.eccipiente ? c.eccipiente->quantita : std::string()) + " ml"});
    if (unita) r.push_back({245, 409, "g " + g});
  }

  // The dose line. Forms counted in units (openable capsules too) print the
  // grams of one dose; the oil prints the milligrams and drops of one dose.
  if (unita) {
    const std::string q_testo = normalizza(g);
    float q = static_cast<float>(somma_quantita_testo(q_testo.c_str()));
    float pos = static_cast<float>(numero_da_testo(normalizza(c.posologia).c_str()));
    if (!c.sostanze.empty()) r.push_back({330, 480, "g " + format_fixed(q * pos, 2)});
  } else {
    float mg = mg_goccia(c);
    double f = numero_da_testo(c.frequenza.c_str());
    // No daily frequency: no quotient to show.
    std::string dose = f != 0 && std::isfinite(mg / f) ? format_fixed(mg / f, 2) : std::string("-");
    r.push_back({325, 480, "mg " + dose + " / " + c.posologia + " gocce"});
  }

  r.push_back({240, 510, c.frequenza});
  r.push_back({60, 575, c.scadenza_pt});
  r.push_back({60, c.prima_prescrizione ? 612.0 : 632.0, "x"});

  if (!c.medico.nome.empty()) timbro_medico(r, c.medico, 345, 665);
  r.push_back({100, 664, c.data});
  r.push_back({75, 765, c.scadenza});
  return p;
}

namespace {
Composizione da_stato(const TestiFinestraPrescrizione& finestra) {
  TestiComposizione f;
  f.data = finestra.data;
  f.scadenza = finestra.scadenza;
  f.scadenza_pt = finestra.scadenza_pt;
  f.capsule_qt = std::to_string(Global_qt_cps);
  return composizione_da_stato(f);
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
  disegna_testi(page.cr(), pagina.righe);
  show_layout_at(page.cr(), 60, 150, pagina.corpo, "Arial Bold 10", 420 * PANGO_SCALE);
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
  return disegna(*page, pagina_prescrizione(c), "../png/prescrizione.png");
}

std::optional<std::string> modello_prescrizione(const TestiFinestraPrescrizione& finestra) {
  open_def();
  return modello_prescrizione(da_stato(finestra));
}

}  // namespace vdl
