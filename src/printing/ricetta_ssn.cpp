#include "printing/ricetta_ssn.h"

#include <algorithm>
#include <cstdio>

#include "common/fixed_text.h"
#include "composer/date_rules.h"
#include "composer/prescription_state.h"
#include "printing/pdf_page.h"
#include "registries/medici_file.h"

namespace {

std::string t(const std::optional<std::string>& s) { return s ? *s : std::string(); }

std::string due(int v) {
  char b[8];
  std::snprintf(b, sizeof b, "%02d", v % 100);
  return b;
}

}  // namespace

void sostanze_con_quantita_ricetta_ssn() {
  int n = std::clamp(Ricetta_sostanze_count, 0, kMaxSostanzeRicetta);
  std::string testo;
  if (n >= 1) {
    for (int i = 0; i < n; ++i) {
      if (i > 0) testo += "\ne ";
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
  return plain_text(spread(d) + "     " + spread(m) + "     " + spread(y));
}

int valore_intero(const std::string& text) {
  size_t i = 0;
  while (i < text.size() && (text[i] == ' ' || text[i] == '\t')) ++i;
  bool neg = false;
  if (i < text.size() && (text[i] == '-' || text[i] == '+')) neg = text[i++] == '-';
  long long v = 0;
  for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) v = std::min(v * 10 + (text[i] - '0'), 1000000000LL);
  return static_cast<int>(neg ? -v : v);
}

namespace {

std::string prescrizione_ssn() {
  const std::string forma = t(ricetta.forma);
  const std::string s = Ricetta_sostanze_stampa_ssn.str();
  const std::string pos = t(ricetta.posologia), freq = t(ricetta.frequenza), via = t(ricetta.via);
  const bool piu = valore_intero(pos) > 1;
  const std::string volte = valore_intero(freq) > 1 ? "volte" : "volta";
  std::string motivo = Motivo.str();
  motivo.erase(0, motivo.find_first_not_of(" \t\n\r"));
  if (motivo.find_first_not_of(" \t\n\r") == std::string::npos) motivo.clear();

  std::string out;
  if (forma == "Cartine")
    out = "Prepara " + s + "\nn. " + Global_qt_crt.str() + " cartine somministra " + pos + " " +
          (piu ? "cartine" : "cartina") + " " + freq + " " + volte + " al giorno\nper via " + via +
          " validità 30 giorni\n" + motivo;
  else if (forma == "Capsule decarbossilate")
    out = "Prepara " + s + "\nn. " + std::to_string(Global_qt_cps) + " capsule decarbossilate\nin " +
          t(ricetta.nome_eccipiente) + " " + t(ricetta.quantita_eccipiente) + " somministra " + pos + " " +
          (piu ? "capsule" : "capsula") + " " + freq + " " + volte + " al di per via " + via + " Validità 30 giorni\n" +
          motivo;
  else if (forma == "Capsule apribili")
    out = "Prepara " + s + "\nn. " + Global_qt_apribili.str() + " capsule apribili somministra " + pos + " " +
          (piu ? "capsule" : "capsula") + " " + freq + " " + volte + " al giorno\nper via " + via +
          " validità 30 giorni\n" + motivo;
  else if (forma == "Estratto oleoso")
    out = "Prepara " + s + "\nin " + Global_ecp.str() + " ml " + Global_qt_ecp.str() + " metodica " +
          t(ricetta.metodo) + "\nsomministra " + pos + " " + (piu ? "gocce" : "goccia") + " " + freq + " " + volte +
          " al giorno\nper via " + via + " validità 30 giorni\n" + motivo;
  return vdl::utf8_cut(out, 799);
}

PuntoMm posizione(BloccoStampa b, const char* etichetta) {
  CampiPosizione c = leggi_campi(b);
  std::printf("%s: Asse X = %s Asse Y = %s\n", etichetta, c.primo.c_str(), c.secondo.c_str());
  return posizione_stampa(b);
}

}  // namespace

PaginaSsn pagina_ssn(const std::string& data_entry) {
  PaginaSsn p;
  p.timbro = posizione(BloccoStampa::Timbro, "Timbro");
  p.testo = posizione(BloccoStampa::Testo, "Testo");
  p.pos_data = posizione(BloccoStampa::Data, "Timbro");
  p.pos_asp = posizione(BloccoStampa::Asp, "ASP");
  p.data = testo_data_ssn(data_entry);
  open_def();
  std::printf("Forma farmaceutica = %s\n", t(ricetta.forma).c_str());
  sostanze_con_quantita_ricetta_ssn();
  p.codice_paziente = t(Codice_paziente);
  std::printf("ASP DI RESIDENZA = %s\n", t(Residenza_asp).c_str());
  std::fflush(stdout);
  p.asp = vdl::utf8_cut(t(Residenza_asp), 199);
  p.prescrizione = prescrizione_ssn();
  p.medico = vdl::utf8_cut("     Dott. " + t(Nome_start) + " " + t(Cognome_start) + "\n     " + t(Indi_start) +
                               "\n     " + t(Codr_start) + "   " + t(City_start) + " (" + t(Prov_start) +
                               ")\n     COD." + t(Enpam_start) + " Tl." + t(Tel_start),
                           349);
  return p;
}

double larghezza_testo_ssn(double larghezza_pagina_mm, double x_testo_mm) {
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
