#include "printing/non_ssn.h"

#include <glib.h>
#include <pango/pangocairo.h>

#include "common/fixed_text.h"
#include "common/raii.h"
#include "composer/composizione.h"
#include "composer/prescription_state.h"
#include "printing/pdf_page.h"
#include "printing/ricetta_ssn.h"

namespace {

constexpr double kSfondoBox[3] = {0.965, 0.975, 0.975};
constexpr double kBordoBox[3] = {0.72, 0.78, 0.78};
constexpr double kTitolo[3] = {0.11, 0.42, 0.43};
constexpr double kTesto[3] = {0.12, 0.14, 0.14};

void colore(cairo_t* cr, const double (&c)[3]) { cairo_set_source_rgb(cr, c[0], c[1], c[2]); }

// Fills first and keeps the path, so the same rectangle can be outlined. It leaves the border
// colour as the source, so text drawn next needs its own colour set.
void box(cairo_t* cr, double x, double y, double w, double h) {
  cairo_rectangle(cr, x, y, w, h);
  colore(cr, kSfondoBox);
  cairo_fill_preserve(cr);
  colore(cr, kBordoBox);
  cairo_set_line_width(cr, 0.8);
  cairo_stroke(cr);
}

// The caller owns the returned layout and must unref it; the callers here hold it in a GObjectPtr.
// The font description can be freed at once because the layout keeps its own copy.
PangoLayout* nuovo_layout(cairo_t* cr, const char* font, double width) {
  PangoLayout* layout = pango_cairo_create_layout(cr);
  PangoFontDescription* desc = pango_font_description_from_string(font);
  pango_layout_set_font_description(layout, desc);
  pango_font_description_free(desc);
  pango_layout_set_width(layout, static_cast<int>(width * PANGO_SCALE));
  pango_layout_set_wrap(layout, PANGO_WRAP_WORD_CHAR);
  return layout;
}

// Escaping makes a code such as A&B print as typed; a bare ampersand would make Pango reject the
// whole string and leave the line blank.
std::string escape(const std::string& text) {
  std::string valid = vdl::plain_text(text);
  vdl::GCharPtr escaped(g_markup_escape_text(valid.c_str(), -1));
  return escaped.get();
}

}  // namespace

void non_ssn_text(cairo_t* cr, const char* text, const char* font, PangoAlignment alignment, double x, double y,
                  double width, double height, vdl::Ritagli* ritagli) {
  vdl::Casella c;
  c.x = x;
  c.y = y;
  c.larghezza = width;
  c.linea_base = false;
  c.altezza = height > 0 ? height : 1e6;
  vdl::testo_in_casella(cr, text ? text : "", c, vdl::stile_pango(font, alignment), ritagli);
}

void non_ssn_markup(cairo_t* cr, const char* markup, double y, vdl::Ritagli* ritagli) {
  vdl::GObjectPtr<PangoLayout> layout(nuovo_layout(cr, "Arial 10", 483));
  pango_layout_set_markup(layout.get(), markup ? markup : "", -1);
  pango_layout_set_ellipsize(layout.get(), PANGO_ELLIPSIZE_END);
  pango_layout_set_height(layout.get(), -1);
  if (ritagli && pango_layout_is_ellipsized(layout.get()))
    ritagli->tagliati.push_back(vdl::utf8_cut(pango_layout_get_text(layout.get()), 40));
  cairo_move_to(cr, 56, y);
  pango_cairo_show_layout(cr, layout.get());
}

void non_ssn_section(cairo_t* cr, const char* title, const char* text, double y, double height, vdl::Ritagli* ritagli) {
  box(cr, 42, y, 511, height);
  colore(cr, kTitolo);
  non_ssn_text(cr, title, "Arial Bold 10", PANGO_ALIGN_LEFT, 56, y + 11, 483, 0, ritagli);
  colore(cr, kTesto);
  non_ssn_text(cr, text, "Arial 11", PANGO_ALIGN_LEFT, 56, y + 34, 483, height - 40, ritagli);
}

namespace vdl {

namespace {

std::string o_vuoto(const std::optional<std::string>& s) { return s ? *s : std::string(); }

PaginaNonSsn testi_con_sostanze(const Composizione& c, const std::string& sostanze) {
  const MedicoStampa& m = c.medico;
  PaginaNonSsn p;
  p.nome = vdl::utf8_cut(riga_dottore(m, 159), 159);
  p.specializzazione = m.specializzazione;
  p.indirizzo = vdl::utf8_cut(m.indirizzo + " - " + m.cap + " " + m.citta + " (" + m.provincia + ")", 219);
  p.codice = vdl::utf8_cut("Cod. ENPAM " + m.enpam + "  |  Tel. " + m.telefono, 179);
  p.data = vdl::utf8_cut("Data: " + c.data, 99);
  p.codice_paziente = c.paziente.codice;

  const bool plurale = valore_intero(c.posologia) > 1;
  const std::string ecc_nome = c.eccipiente ? c.eccipiente->nome : std::string();
  const std::string ecc_qt = c.eccipiente ? c.eccipiente->quantita : std::string();
  std::string prescrizione = sostanze, unita = "dose";
  if (c.forma) {
    unita = plurale ? c.forma->unita_molte : c.forma->unita_una;
    switch (c.forma->forma) {
      case Forma::kCartine:
        prescrizione = sostanze + "\nN. " + c.numero_unita + " Cartine / Bustine";
        break;
      case Forma::kApribili:
        prescrizione = sostanze + "\nN. " + c.numero_unita + " Capsule apribili";
        break;
      case Forma::kCapsule:
        prescrizione = sostanze + "\nN. " + std::to_string(c.capsule) + " Capsule decarbossilate";
        break;
      case Forma::kOlio:
        prescrizione = sostanze + "\nin " + ecc_nome + " ml " + ecc_qt + " metodica " + c.metodo;
        break;
    }
  }
  p.prescrizione = vdl::utf8_cut(prescrizione, 699);
  p.posologia = frase_posologia(c);
  return p;
}

}  // namespace

PaginaNonSsn testi_non_ssn(const Composizione& c) {
  // The substances as the SSN form prints them.
  std::string s;
  for (size_t i = 0; i < c.sostanze.size(); ++i)
    s += (i ? "\ne " : "") + vdl::utf8_cut(c.sostanze[i].nome + " g " + c.sostanze[i].grammi, 139);
  return testi_con_sostanze(c, vdl::utf8_cut(s, 359));
}

PaginaNonSsn testi_non_ssn(const MedicoStampa& m, const std::string& data, const std::string& sostanze) {
  TestiComposizione f;
  f.data = data;
  f.capsule_qt = std::to_string(Global_qt_cps);
  Composizione c = composizione_da_stato(f);
  c.medico = m;
  return testi_con_sostanze(c, sostanze);
}

std::string frase_posologia(const Composizione& c) {
  const bool plurale = valore_intero(c.posologia) > 1;
  const std::string unita = c.forma ? (plurale ? c.forma->unita_molte : c.forma->unita_una) : "dose";
  const char* volte = valore_intero(c.frequenza) > 1 ? "volte" : "volta";
  return vdl::utf8_cut(c.posologia + " " + unita + " " + c.frequenza + " " + volte + " al giorno per via " + c.via,
                       299);
}

std::string frase_posologia() {
  const bool plurale = valore_intero(o_vuoto(ricetta.posologia)) > 1;
  const std::string forma = o_vuoto(ricetta.forma);
  std::string unita = "dose";
  if (forma == "Cartine")
    unita = plurale ? "cartine" : "cartina";
  else if (forma == "Capsule apribili" || forma == "Capsule decarbossilate")
    unita = plurale ? "capsule" : "capsula";
  else if (forma == "Estratto oleoso")
    unita = plurale ? "gocce" : "goccia";
  const char* volte = valore_intero(o_vuoto(ricetta.frequenza)) > 1 ? "volte" : "volta";
  return vdl::utf8_cut(o_vuoto(ricetta.posologia) + " " + unita + " " + o_vuoto(ricetta.frequenza) + " " + volte +
                           " al giorno per via " + o_vuoto(ricetta.via),
                       299);
}

void disegna_non_ssn(cairo_t* cr, const PaginaNonSsn& p, cairo_surface_t* logo, Ritagli* ritagli) {
  // 1. the page
  cairo_set_source_rgb(cr, 1, 1, 1);
  cairo_paint(cr);
  // 2. the logo, 60 points high
  if (logo && cairo_surface_status(logo) == CAIRO_STATUS_SUCCESS) {
    int h = cairo_image_surface_get_height(logo);
    if (h > 0) {
      double s = 60.0 / h;
      cairo_save(cr);
      cairo_translate(cr, 42, 39);
      cairo_scale(cr, s, s);
      cairo_set_source_surface(cr, logo, 0, 0);
      cairo_paint(cr);
      cairo_restore(cr);
    }
  }
  // 3-5. the doctor's heading and the date
  cairo_set_source_rgb(cr, 0.08, 0.34, 0.35);
  non_ssn_text(cr, p.nome.c_str(), "Arial Bold 15", PANGO_ALIGN_LEFT, 94, 39, 300, 23, ritagli);
  cairo_set_source_rgb(cr, 0.2, 0.23, 0.23);
  non_ssn_text(cr, p.specializzazione.c_str(), "Arial 9", PANGO_ALIGN_LEFT, 94, 62, 300, 15, ritagli);
  non_ssn_text(cr, p.indirizzo.c_str(), "Arial 8", PANGO_ALIGN_LEFT, 94, 77, 330, 13, ritagli);
  non_ssn_text(cr, p.codice.c_str(), "Arial 8", PANGO_ALIGN_LEFT, 94, 90, 330, 24, ritagli);
  cairo_set_source_rgb(cr, 0.08, 0.34, 0.35);
  non_ssn_text(cr, p.data.c_str(), "Arial Bold 11", PANGO_ALIGN_RIGHT, 400, 43, 153, 60, ritagli);
  // 6. the rule, in the colour of the date
  cairo_set_line_width(cr, 1.5);
  cairo_move_to(cr, 42, 116);
  cairo_line_to(cr, 553, 116);
  cairo_stroke(cr);
  // 7-10. the patient
  box(cr, 42, 137, 511, 100);
  colore(cr, kTitolo);
  non_ssn_text(cr, "PAZIENTE", "Arial Bold 10", PANGO_ALIGN_LEFT, 56, 148, 483);
  std::string riga = "<b><span foreground=\"#1C6B6E\">" + escape("Codice paziente:") +
                     "</span></b> <span foreground=\"#1F2424\">" +
                     escape(caratteri_stampabili(cr, p.codice_paziente, stile_pango("Arial 10"), ritagli)) + "</span>";
  non_ssn_markup(cr, riga.c_str(), 174, ritagli);
  riga = "<b><span foreground=\"#1C6B6E\">" + escape("MOTIVAZIONE DELLA PRESCRIZIONE:") +
         "</span></b> <span foreground=\"#1F2424\">" + escape("Medicinale non presente in commercio") + "</span>";
  non_ssn_markup(cr, riga.c_str(), 194);
  // 11-12. the prescription and its posology
  non_ssn_section(cr, "PRESCRIZIONE", p.prescrizione.c_str(), 257, 175, ritagli);
  non_ssn_section(cr, "POSOLOGIA E VIA DI SOMMINISTRAZIONE", p.posologia.c_str(), 452, 90, ritagli);
  // 13. the notes
  box(cr, 42, 562, 511, 82);
  colore(cr, kTitolo);
  non_ssn_text(cr, "AVVERTENZE", "Arial Bold 10", PANGO_ALIGN_LEFT, 56, 573, 483);
  colore(cr, kTesto);
  non_ssn_text(cr, "Il trattamento con i cannabinoidi \xC3\xA8 di supporto ai protocolli terapeutici standard",
               "Arial 9", PANGO_ALIGN_LEFT, 56, 590, 483);
  non_ssn_text(cr, "RICETTA NON RIPETIBILE VALIDA 30 GIORNI ESCLUSO QUELLO DI EMISSIONE.", "Arial 9", PANGO_ALIGN_LEFT,
               56, 606, 483);
  // 14. the stamp
  box(cr, 304, 660, 249, 108);
  cairo_set_source_rgb(cr, 0.35, 0.39, 0.39);
  non_ssn_text(cr, "TIMBRO E FIRMA DEL MEDICO", "Arial Bold 8", PANGO_ALIGN_CENTER, 318, 673, 221);
  colore(cr, kTesto);
  non_ssn_text(cr, p.nome.c_str(), "Arial Bold 9", PANGO_ALIGN_CENTER, 320, 712, 217, 16, ritagli);
  non_ssn_text(cr, p.codice.c_str(), "Arial 7", PANGO_ALIGN_CENTER, 320, 729, 217, 36, ritagli);
  // 15. the footer
  cairo_set_source_rgb(cr, 0.5, 0.54, 0.54);
  non_ssn_text(cr, "Prescrizione medica non SSN", "Arial 7", PANGO_ALIGN_CENTER, 42, 792, 511);
}

}  // namespace vdl
