#include "printing/piano_titolazione.h"

#include <algorithm>
#include <memory>

#include "common/number_format.h"
#include "printing/documenti.h"

namespace vdl {
namespace {

constexpr double kSinistra = 42, kDestra = 553, kLarghezza = kDestra - kSinistra;
constexpr double kAltezzaRiga = 14;
constexpr double kTimbroY = 730;  // top of the stamp box on the last page

// A number as typed: no decimals when whole, otherwise one or two.
std::string numero(double v) {
  if (v == static_cast<long>(v)) return std::to_string(static_cast<long>(v));
  std::string s = format_fixed(v, 2);
  while (!s.empty() && s.back() == '0') s.pop_back();
  return s;
}

std::string gocce(double n) { return numero(n) + (n == 1 ? " goccia" : " gocce"); }

std::string unita(UnitaPasso u, double v, std::optional<Cannabinoide> c, bool per_dose) {
  if (u == UnitaPasso::kGocce) return gocce(v) + (per_dose ? " per dose" : "");
  return numero(v) + " mg" + (c ? std::string(" di ") + nome_cannabinoide(*c) : std::string()) + " al giorno";
}

StileTesto stile(double punti, bool grassetto = false, PangoAlignment a = PANGO_ALIGN_LEFT) {
  StileTesto s;
  s.famiglia = "Arial";
  s.punti = punti;
  s.grassetto = grassetto;
  s.allineamento = a;
  return s;
}

// One line (or `righe` lines) whose first baseline starts at (x, y).
void linea(cairo_t* cr, const std::string& t, double x, double y, double larghezza, double punti, bool grassetto,
           Ritagli* ritagli, int righe = 1, PangoAlignment a = PANGO_ALIGN_LEFT) {
  Casella c;
  c.x = x;
  c.y = y;
  c.larghezza = larghezza;
  c.righe = righe;
  testo_in_casella(cr, t, c, stile(punti, grassetto, a), ritagli);
}

struct Colonna {
  double x, larghezza;
};
// Dal, Al, Giorni, Gocce per dose, Dosi al giorno, mg THC, mg CBD.
const Colonna kColonne[7] = {{kSinistra, 66}, {110, 66}, {178, 58}, {238, 78}, {318, 58}, {378, 86}, {466, 87}};

void intestazione_tabella(cairo_t* cr, double y, bool stima, Ritagli* ritagli) {
  const std::string s = stima ? " (stima)" : "";
  const std::string titoli[7] = {
      "Dal", "Al", "Giorni", "Gocce per dose", "Dosi al giorno", "mg THC al giorno" + s, "mg CBD al giorno" + s};
  cairo_set_source_rgb(cr, 0.11, 0.42, 0.43);
  for (int i = 0; i < 7; ++i) linea(cr, titoli[i], kColonne[i].x, y, kColonne[i].larghezza - 4, 8.5, true, ritagli, 2);
  cairo_set_line_width(cr, 0.8);
  cairo_move_to(cr, kSinistra, y + 16);
  cairo_line_to(cr, kDestra, y + 16);
  cairo_stroke(cr);
  cairo_set_source_rgb(cr, 0, 0, 0);
}

std::string mg_o_nd(const std::optional<MgIntervallo>& m) {
  return m ? testo_mg_intervallo(*m) : std::string("titolo non indicato");
}

void riga_tabella(cairo_t* cr, const RigaTitolazione& r, double y, Ritagli* ritagli) {
  std::string giorni = r.giorno_dal == r.giorno_al ? std::to_string(r.giorno_dal)
                                                   : std::to_string(r.giorno_dal) + "-" + std::to_string(r.giorno_al);
  const std::string celle[7] = {testo_data_accettata(r.dal),
                                testo_data_accettata(r.al),
                                giorni,
                                std::to_string(r.gocce) + (r.tetto ? " (tetto)" : ""),
                                std::to_string(r.dosi),
                                mg_o_nd(r.thc_giorno),
                                mg_o_nd(r.cbd_giorno)};
  for (int i = 0; i < 7; ++i) linea(cr, celle[i], kColonne[i].x, y, kColonne[i].larghezza - 4, 9.5, i == 3, ritagli);
}

// The head of every page: title, doctor and date, patient code.
double testata(cairo_t* cr, const PaginaTitolazione& p, int pagina, Ritagli* ritagli) {
  cairo_set_source_rgb(cr, 0.08, 0.34, 0.35);
  linea(cr, "PIANO DI TITOLAZIONE", kSinistra, 58, 340, 16, true, ritagli);
  linea(cr, "Data: " + p.data, 400, 58, kDestra - 400, 10, true, ritagli, 1, PANGO_ALIGN_RIGHT);
  cairo_set_source_rgb(cr, 0.2, 0.23, 0.23);
  std::string medico = p.medico.nome.empty() && p.medico.cognome.empty() ? std::string() : riga_dottore(p.medico, 159);
  if (!p.medico.specializzazione.empty()) medico += (medico.empty() ? "" : " - ") + p.medico.specializzazione;
  linea(cr, medico, kSinistra, 76, 400, 9, false, ritagli);
  if (pagina > 1)
    linea(cr, "pagina " + std::to_string(pagina), 400, 76, kDestra - 400, 9, false, ritagli, 1, PANGO_ALIGN_RIGHT);
  cairo_set_source_rgb(cr, 0, 0, 0);
  linea(cr, "Codice paziente: " + p.codice_paziente, kSinistra, 98, kLarghezza, 11, true, ritagli);
  cairo_set_line_width(cr, 1.2);
  cairo_set_source_rgb(cr, 0.08, 0.34, 0.35);
  cairo_move_to(cr, kSinistra, 106);
  cairo_line_to(cr, kDestra, 106);
  cairo_stroke(cr);
  cairo_set_source_rgb(cr, 0, 0, 0);
  return 126;
}

}  // namespace

std::string testo_schema(const ParametriTitolazione& p, std::optional<Cannabinoide> prevalente) {
  std::string s = "da " + unita(p.unita_passi, p.inizio, prevalente, true);
  if (p.passo > 0)
    s += ", +" + unita(p.unita_passi, p.passo, prevalente, true) + " ogni " + std::to_string(p.giorni_passo) +
         (p.giorni_passo == 1 ? " giorno" : " giorni");
  s += ", fino a " + unita(p.unita_tetto, p.tetto, prevalente, true);
  s += "; " + std::to_string(p.dosi_giorno) + (p.dosi_giorno == 1 ? " dose al giorno" : " dosi al giorno");
  return s;
}

std::string testo_figure_goccia(const FigureGoccia& f) {
  std::string s = "THC " + (f.thc ? testo_mg_intervallo(*f.thc) + " mg" : std::string("titolo non indicato"));
  s += ", CBD " + (f.cbd ? testo_mg_intervallo(*f.cbd) + " mg" : std::string("titolo non indicato"));
  s += " per goccia";
  if (!f.fonte.empty()) s += " (" + f.fonte + ")";
  return s;
}

std::string nota_prevalente(const PaginaTitolazione& p) {
  std::string s;
  if (p.piano.prevalente && p.figure.thc && p.figure.cbd) {
    Cannabinoide c = *p.piano.prevalente;
    Cannabinoide altro = c == Cannabinoide::kThc ? Cannabinoide::kCbd : Cannabinoide::kThc;
    s = std::string("Ogni goccia di questo olio contiene THC e CBD in rapporto fisso: lo schema aumenta il ") +
        nome_cannabinoide(c) + ", il cannabinoide prevalente, e il " + nome_cannabinoide(altro) + " lo segue.";
  }
  if (p.protocollo) {
    if (!s.empty()) s += " ";
    s += std::string("Protocollo \"") + p.protocollo->nome + "\" del consenso (" + p.protocollo->fonte +
         "; Bhaskar et al., J Cannabis Res 2021;3:22), applicato al " + nome_cannabinoide(p.protocollo->cannabinoide) +
         " di questo olio. Lo schema del consenso che inizia con il CBD e aggiunge poi il THC richiede due "
         "preparazioni distinte.";
  }
  if (p.parametri.unita_passi == UnitaPasso::kMg || p.parametri.unita_tetto == UnitaPasso::kMg) {
    if (!s.empty()) s += " ";
    s += "Le gocce sono arrotondate per difetto (almeno 1) sul valore più alto dei milligrammi per goccia.";
  }
  return s;
}

int disegna_piano_titolazione(cairo_t* cr, const PaginaTitolazione& p, Ritagli* ritagli) {
  int pagina = 1;
  double y = testata(cr, p, pagina, ritagli);
  linea(cr, "Preparazione: " + p.preparazione, kSinistra, y, kLarghezza, 10, false, ritagli, 2);
  y += 28;
  std::string schema = (p.protocollo ? std::string(p.protocollo->nome) : std::string("Passi del medico")) + ": " +
                       testo_schema(p.parametri, p.piano.prevalente) + ". Dal " +
                       testo_data_accettata(p.parametri.dal) + " al " + testo_data_accettata(p.parametri.al) + " (" +
                       std::to_string(p.piano.giorni) + " giorni).";
  linea(cr, "Schema: " + schema, kSinistra, y, kLarghezza, 10, false, ritagli, 2);
  y += 28;
  linea(cr, "Milligrammi per goccia: " + testo_figure_goccia(p.figure), kSinistra, y, kLarghezza, 10, false, ritagli,
        2);
  y += 28;
  std::string nota = nota_prevalente(p);
  if (!nota.empty()) {
    cairo_set_source_rgb(cr, 0.2, 0.23, 0.23);
    linea(cr, nota, kSinistra, y, kLarghezza, 8.5, false, ritagli, 4);
    cairo_set_source_rgb(cr, 0, 0, 0);
    y += 46;
  }
  y += 4;
  intestazione_tabella(cr, y, p.figure.stima, ritagli);
  y += 30;

  int sulla_pagina = 0, limite = kRighePrimaPagina;
  for (const RigaTitolazione& r : p.piano.righe) {
    if (sulla_pagina == limite) {
      cairo_show_page(cr);
      ++pagina;
      y = testata(cr, p, pagina, ritagli);
      intestazione_tabella(cr, y, p.figure.stima, ritagli);
      y += 30;
      sulla_pagina = 0;
      limite = kRigheAltrePagine;
    }
    riga_tabella(cr, r, y, ritagli);
    y += kAltezzaRiga;
    ++sulla_pagina;
  }

  // The oil, the warnings, then the stamp at the foot of the last page.
  std::vector<std::string> fondo;
  fondo.push_back("Olio necessario per l'intero piano: " + testo_ml(p.piano.ml_necessari) + " ml (" +
                  std::to_string(p.piano.gocce_totali) + " gocce a " + numero(p.parametri.gocce_ml) +
                  " gocce/ml). Olio prescritto: " +
                  (p.parametri.ml_prescritti > 0 ? testo_ml(p.parametri.ml_prescritti) + " ml." : "non indicato."));
  for (const std::string& a : p.piano.avvisi) fondo.push_back("ATTENZIONE: " + a + ".");
  double serve = 10 + 26.0 * static_cast<double>(fondo.size());
  if (y + serve > kTimbroY - 8) {
    cairo_show_page(cr);
    ++pagina;
    y = testata(cr, p, pagina, ritagli);
  }
  y += 10;
  for (size_t i = 0; i < fondo.size(); ++i) {
    if (i > 0) cairo_set_source_rgb(cr, 0.7, 0.1, 0.1);
    linea(cr, fondo[i], kSinistra, y, kLarghezza, 10, i > 0, ritagli, 2);
    y += 26;
  }
  cairo_set_source_rgb(cr, 0, 0, 0);

  cairo_rectangle(cr, 304, kTimbroY, 249, 84);
  cairo_set_source_rgb(cr, 0.72, 0.78, 0.78);
  cairo_set_line_width(cr, 0.8);
  cairo_stroke(cr);
  cairo_set_source_rgb(cr, 0.35, 0.39, 0.39);
  linea(cr, "TIMBRO E FIRMA DEL MEDICO", 318, kTimbroY + 13, 221, 8, true, ritagli, 1, PANGO_ALIGN_CENTER);
  cairo_set_source_rgb(cr, 0, 0, 0);
  if (!p.medico.nome.empty() || !p.medico.cognome.empty()) {
    std::vector<TestoPagina> timbro;
    timbro_medico(timbro, p.medico, 314, kTimbroY + 32);
    disegna_testi(cr, timbro, ritagli);
  }
  cairo_set_source_rgb(cr, 0.5, 0.54, 0.54);
  linea(cr,
        std::string("Piano di titolazione") + (p.figure.stima ? " - i milligrammi sono stime" : "") +
            " - non sostituisce le indicazioni del medico",
        kSinistra, 828, kLarghezza, 7, false, ritagli, 1, PANGO_ALIGN_CENTER);
  cairo_set_source_rgb(cr, 0, 0, 0);
  return pagina;
}

std::optional<std::string> pdf_piano_titolazione(const PaginaTitolazione& p) {
  if (!p.piano.valido()) return std::nullopt;
  std::unique_ptr<PdfPage> page = PdfPage::create();
  if (!page) return std::nullopt;
  MetadatiDocumento meta = metadati_documento("Piano di titolazione", p.codice_paziente, p.medico);
  page->metadati(meta.titolo, meta.autore, meta.data_iso);
  disegna_piano_titolazione(page->cr(), p, page->ritagli());
  return page->finish();
}

}  // namespace vdl
