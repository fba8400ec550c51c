#include "printing/ricetta_ssn.h"

#include <algorithm>
#include <cstdio>

#include "common/fixed_text.h"
#include "composer/composizione.h"
#include "composer/date_rules.h"
#include "composer/prescription_state.h"
#include "printing/pdf_page.h"
#include "registries/medici_file.h"

namespace {

// An absent value becomes an empty text, so it leaves a gap in the sentence instead of stopping
// the print.
std::string t(const std::optional<std::string>& s) { return s ? *s : std::string(); }

std::string due(int v) {
  char b[8];
  // The remainder keeps the last two digits: 2026 gives "26" and 7 gives "07".
  std::snprintf(b, sizeof b, "%02d", v % 100);
  return b;
}

}  // namespace

void sostanze_con_quantita_ricetta_ssn() {
  // The clamp keeps a count out of range from indexing past the substance arrays.
  int n = std::clamp(Ricetta_sostanze_count, 0, kMaxSostanzeRicetta);
  std::string testo;
  if (n >= 1) {
    for (int i = 0; i < n; ++i) {
      if (i > 0) testo += "\ne ";
      // Each item is cut by itself, so a long first one cannot push out the second: two items and
      // the three-byte joiner take at most 139 + 3 + 139 = 281 bytes, within the 359 of the
      // target.
      testo += vdl::utf8_cut(Ricetta_sostanze_nome[i].str() + " g " + Ricetta_sostanze_quantita[i].str(), 139);
    }
  } else {
    testo = t(ricetta.sostanze) + " g " + t(ricetta.quantita);
  }
  Ricetta_sostanze_stampa_ssn = testo;  // cut to 359 bytes at a character boundary
}

namespace vdl {

std::string testo_data_ssn(const std::string& entry) {
  std::string d, m, y;
  if (auto g = leggi_data(entry.c_str())) {
    d = due(g->day);
    m = due(g->month);
    y = due(g->year);
  } else {
    // Characters are picked by position, and one past the end gives an empty text: a refused
    // "ab/c" yields "ab", "c" and an empty year.
    auto at = [&entry](size_t i) { return i < entry.size() ? std::string(1, entry[i]) : std::string(); };
    d = at(0) + at(1);
    m = at(3) + at(4);
    y = at(6) + at(7);
  }
  auto spread = [](const std::string& pair) {
    std::string a = pair.size() > 0 ? pair.substr(0, 1) : "";
    std::string b = pair.size() > 1 ? pair.substr(1, 1) : "";
    return a + "   " + b;
  };
  // The fallback picks single bytes and may split a multibyte character, so the result is made
  // valid again here.
  return plain_text(spread(d) + "     " + spread(m) + "     " + spread(y));
}

int valore_intero(const std::string& text) {
  size_t i = 0;
  while (i < text.size() && (text[i] == ' ' || text[i] == '\t')) ++i;
  bool neg = false;
  if (i < text.size() && (text[i] == '-' || text[i] == '+')) neg = text[i++] == '-';
  long long v = 0;
  // The cap of 10^9 keeps the value within an int. Reading stops at the first non-digit, so "2
  // gocce" gives 2, and a text without leading digits gives 0.
  for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) v = std::min(v * 10 + (text[i] - '0'), 1000000000LL);
  return static_cast<int>(neg ? -v : v);
}

namespace {

// The prescription text, by the composition's form.
std::string prescrizione_ssn(const Composizione& c) {
  if (!c.forma) return {};
  std::string s;
  for (size_t i = 0; i < c.sostanze.size(); ++i)
    s += (i ? "\ne " : "") + vdl::utf8_cut(c.sostanze[i].nome + " g " + c.sostanze[i].grammi, 139);
  s = vdl::utf8_cut(s, 359);
  const std::string& pos = c.posologia;
  const std::string unita = valore_intero(pos) > 1 ? c.forma->unita_molte : c.forma->unita_una;
  const std::string volte = valore_intero(c.frequenza) > 1 ? "volte" : "volta";
  const std::string dose = " somministra " + pos + " " + unita + " " + c.frequenza + " " + volte;
  std::string motivo = c.motivo;
  motivo.erase(0, motivo.find_first_not_of(" \t\n\r"));
  if (motivo.find_first_not_of(" \t\n\r") == std::string::npos) motivo.clear();
  const std::string ecc_nome = c.eccipiente ? c.eccipiente->nome : std::string();
  const std::string ecc_qt = c.eccipiente ? c.eccipiente->quantita : std::string();

  std::string out;
  switch (c.forma->forma) {
    case Forma::kCartine:
      out = "Prepara " + s + "\nn. " + c.numero_unita + " cartine" + dose + " al giorno\nper via " + c.via +
            " validità 30 giorni\n" + motivo;
      break;
    case Forma::kCapsule:
      out = "Prepara " + s + "\nn. " + std::to_string(c.capsule) + " capsule decarbossilate\nin " + ecc_nome + " " +
            ecc_qt + dose + " al di per via " + c.via + " Validità 30 giorni\n" + motivo;
      break;
    case Forma::kApribili:
      out = "Prepara " + s + "\nn. " + c.numero_unita + " capsule apribili" + dose + " al giorno\nper via " + c.via +
            " validità 30 giorni\n" + motivo;
      break;
    case Forma::kOlio:
      out = "Prepara " + s + "\nin " + ecc_nome + " ml " + ecc_qt + " metodica " + c.metodo + "\n" + dose.substr(1) +
            " al giorno\nper via " + c.via + " validità 30 giorni\n" + motivo;
      break;
  }
  return vdl::utf8_cut(out, 799);
}

PuntoMm posizione(BloccoStampa b, const char* etichetta) {
  // This reading is for the trace line only and shows the stored texts raw; the returned point may
  // hold fallbacks where a field is empty.
  CampiPosizione c = leggi_campi(b);
  std::printf("%s: Asse X = %s Asse Y = %s\n", etichetta, c.primo.c_str(), c.secondo.c_str());
  return posizione_stampa(b);
}

}  // namespace

PaginaSsn pagina_ssn(const Composizione& c) {
  PaginaSsn p;
  p.timbro = posizione(BloccoStampa::Timbro, "Timbro");
  p.testo = posizione(BloccoStampa::Testo, "Testo");
  p.pos_data = posizione(BloccoStampa::Data, "Timbro");
  p.pos_asp = posizione(BloccoStampa::Asp, "ASP");
  p.data = testo_data_ssn(c.data);
  std::printf("Forma farmaceutica = %s\n", c.forma_testo().c_str());
  p.codice_paziente = c.paziente.codice;
  std::printf("ASP DI RESIDENZA = %s\n", c.paziente.asp.c_str());
  std::fflush(stdout);
  p.asp = vdl::utf8_cut(c.paziente.asp, 199);
  p.prescrizione = prescrizione_ssn(c);
  const MedicoStampa& m = c.medico;
  p.medico = vdl::utf8_cut("     Dott. " + m.nome + " " + m.cognome + "\n     " + m.indirizzo + "\n     " + m.cap +
                               "   " + m.citta + " (" + m.provincia + ")\n     COD." + m.enpam + " Tl." + m.telefono,
                           349);
  return p;
}

PaginaSsn pagina_ssn(const std::string& data_entry) {
  open_def();
  sostanze_con_quantita_ricetta_ssn();
  TestiComposizione f;
  f.data = data_entry;
  f.capsule_qt = std::to_string(Global_qt_cps);
  return pagina_ssn(composizione_da_stato(f));
}

double larghezza_testo_ssn(double larghezza_pagina_mm, double x_testo_mm) {
  // On a 210 mm width, X at 30 leaves 180 mm; X at 180 would leave 30, so 40 is used and lines may
  // pass the right edge.
  return std::max(larghezza_pagina_mm - x_testo_mm, 40.0);
}

void disegna_pagina_ssn(cairo_t* cr, PangoLayout* layout, const PaginaSsn& p, double larghezza_pagina_mm,
                        double altezza_pagina_mm, Ritagli* ritagli) {
  // In millimetre units Pango would round every advance to a whole unit.
  pango_context_set_round_glyph_positions(pango_layout_get_context(layout), FALSE);
  PangoFontDescription* desc = pango_font_description_from_string("arial 10");
  pango_layout_set_font_description(layout, desc);
  pango_font_description_free(desc);
  pango_layout_context_changed(layout);
  StileTesto stile;
  stile.famiglia = "arial 10";
  stile.punti = 0;
  auto show = [&](double x, double y, const std::string& text) {
    std::string valid = caratteri_stampabili(cr, text, stile, ritagli);
    pango_layout_set_text(layout, valid.c_str(), static_cast<int>(valid.size()));
    cairo_move_to(cr, x, y);
    pango_cairo_show_layout(cr, layout);
  };
  cairo_set_source_rgb(cr, 0, 0, 0);
  pango_layout_set_width(layout, -1);
  show(5, 0, p.codice_paziente);
  show(p.pos_asp.x, p.pos_asp.y, p.asp);
  pango_layout_set_width(layout, static_cast<int>(larghezza_testo_ssn(larghezza_pagina_mm, p.testo.x) * PANGO_SCALE));
  pango_layout_set_wrap(layout, PANGO_WRAP_WORD_CHAR);
  // The prescription text ends at the bottom of the printable area: cut
  // with "…" when it would run past it.
  {
    std::string testo = caratteri_stampabili(cr, p.prescrizione, stile, ritagli);
    pango_layout_set_text(layout, testo.c_str(), static_cast<int>(testo.size()));
    const bool limite = altezza_pagina_mm > p.testo.y;
    const int alto = static_cast<int>((altezza_pagina_mm - p.testo.y) * PANGO_SCALE);
    auto entra = [&] {
      int w = 0, h = 0;
      pango_layout_get_size(layout, &w, &h);
      return h <= alto;
    };
    if (limite && !entra()) {
      if (ritagli) ritagli->tagliati.push_back(utf8_cut(p.prescrizione, 40));
      taglia_con_puntini(
          testo, [&](const std::string& prova) { pango_layout_set_text(layout, prova.c_str(), -1); }, entra);
    }
    cairo_move_to(cr, p.testo.x, p.testo.y);
    pango_cairo_show_layout(cr, layout);
  }
  pango_layout_set_width(layout, -1);
  show(p.timbro.x, p.timbro.y, p.medico);
  show(p.pos_data.x, p.pos_data.y, p.data);
}

}  // namespace vdl
