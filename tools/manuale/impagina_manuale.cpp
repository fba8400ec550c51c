// Lays out the user manual as an A4 PDF with cairo and Pango.
//
//   impagina_manuale OUT.pdf FIGDIR VERSION TESTO.md...
//
// The text is a small Markdown subset, one file after the other:
//   "# Titolo"       a chapter (it begins a new page)
//   "## Titolo"      a section
//   "- voce"         a list item (lines beginning with two blanks continue it)
//   "![](file.png)"  a screenshot from FIGDIR, with its caption from
//                    FIGDIR/figure.tsv (written by cattura_finestre)
//   "**grassetto**"  bold inside any text
//   anything else    paragraphs, separated by blank lines
// Every screenshot of figure.tsv must be shown, and only those.
//
// Pages: a title and the contents first, then the chapters; headings are
// numbered, every page carries its number, and the contents give the page of
// every heading. The pages are laid out twice: once to learn where each
// heading falls, then again to draw them with those numbers.
//
// The text reaches Pango as plain text with attributes, never as markup, so
// no character of the manual ("&", "<") can break a page. Fonts are asked for
// as "Arial", which the shipped fontconfig file serves with Liberation Sans.
#include <cairo-pdf.h>
#include <cairo.h>
#include <glib.h>
#include <pango/pangocairo.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "shell/startup_fonts.h"

namespace {

// ---------------------------------------------------------------------------
// Page geometry, in points.
constexpr double kPaginaL = 595, kPaginaA = 842;
constexpr double kMargineS = 62, kMargineD = 62, kMargineAlto = 60, kMargineBasso = 60;
constexpr double kLarghezza = kPaginaL - kMargineS - kMargineD;    // 471
constexpr double kPiede = 14;                                      // footer line height
constexpr double kFondo = kPaginaA - kMargineBasso - kPiede - 12;  // last y of the body
constexpr double kAltezzaFiguraMax = 400;
constexpr double kPuntiPerPixel = 0.75;

[[noreturn]] void errore(const std::string& msg) {
  std::fprintf(stderr, "impagina_manuale: %s\n", msg.c_str());
  std::exit(1);
}

// ---------------------------------------------------------------------------
// The text.

enum class Tipo { Capitolo, Sezione, Paragrafo, Voce, Figura };

struct Blocco {
  Tipo tipo;
  std::string testo;   // Markdown inline text (headings: without the number)
  std::string numero;  // "2" or "2.1" for headings, "3" for figures
  std::string file;    // figures
};

std::string spoglia(const std::string& s) {
  size_t a = s.find_first_not_of(" \t\r");
  if (a == std::string::npos) return "";
  size_t b = s.find_last_not_of(" \t\r");
  return s.substr(a, b - a + 1);
}

std::vector<Blocco> leggi_testi(const std::vector<std::string>& files) {
  std::vector<Blocco> blocchi;
  std::string corrente;
  Tipo tipo_corrente = Tipo::Paragrafo;
  auto chiudi = [&] {
    if (!corrente.empty()) blocchi.push_back({tipo_corrente, corrente, "", ""});
    corrente.clear();
  };
  for (const auto& f : files) {
    gchar* dati = nullptr;
    if (!g_file_get_contents(f.c_str(), &dati, nullptr, nullptr)) errore("testo non leggibile: " + f);
    if (!g_utf8_validate(dati, -1, nullptr)) errore("testo non in UTF-8: " + f);
    gchar** righe = g_strsplit(dati, "\n", -1);
    g_free(dati);
    for (gchar** r = righe; *r; ++r) {
      std::string riga = *r;
      if (!riga.empty() && riga.back() == '\r') riga.pop_back();
      std::string s = spoglia(riga);
      if (s.empty()) {
        chiudi();
      } else if (riga.rfind("# ", 0) == 0) {
        chiudi();
        blocchi.push_back({Tipo::Capitolo, spoglia(riga.substr(2)), "", ""});
      } else if (riga.rfind("## ", 0) == 0) {
        chiudi();
        blocchi.push_back({Tipo::Sezione, spoglia(riga.substr(3)), "", ""});
      } else if (riga.rfind("![", 0) == 0) {
        chiudi();
        size_t a = riga.find("](");
        size_t b = riga.rfind(')');
        if (a == std::string::npos || b == std::string::npos || b < a) errore("figura malformata: " + riga);
        blocchi.push_back({Tipo::Figura, "", "", riga.substr(a + 2, b - a - 2)});
      } else if (riga.rfind("- ", 0) == 0) {
        chiudi();
        tipo_corrente = Tipo::Voce;
        corrente = s.substr(2);
      } else if (riga.rfind("  ", 0) == 0 && tipo_corrente == Tipo::Voce && !corrente.empty()) {
        corrente += " " + s;
      } else {
        if (corrente.empty()) tipo_corrente = Tipo::Paragrafo;
        if (!corrente.empty()) corrente += " ";
        corrente += s;
      }
    }
    g_strfreev(righe);
    chiudi();
  }
  int cap = 0, sez = 0, fig = 0;
  for (auto& b : blocchi) {
    if (b.tipo == Tipo::Capitolo) {
      b.numero = std::to_string(++cap);
      sez = 0;
    } else if (b.tipo == Tipo::Sezione) {
      if (cap == 0) errore("sezione prima di ogni capitolo: " + b.testo);
      b.numero = std::to_string(cap) + "." + std::to_string(++sez);
    } else if (b.tipo == Tipo::Figura) {
      b.numero = std::to_string(++fig);
    }
  }
  return blocchi;
}

// "**bold**" to plain text with bold attributes.
struct TestoRicco {
  std::string testo;
  std::vector<std::pair<size_t, size_t>> grassetti;  // byte ranges
};

TestoRicco ricco(const std::string& md) {
  TestoRicco out;
  bool in_grassetto = false;
  size_t inizio = 0;
  for (size_t i = 0; i < md.size(); ++i) {
    if (md.compare(i, 2, "**") == 0) {
      if (in_grassetto)
        out.grassetti.push_back({inizio, out.testo.size()});
      else
        inizio = out.testo.size();
      in_grassetto = !in_grassetto;
      ++i;
      continue;
    }
    out.testo += md[i];
  }
  if (in_grassetto) errore("grassetto non chiuso: " + md);
  return out;
}

// ---------------------------------------------------------------------------
// Pango.

struct Caratteri {
  PangoFontMap* mappa;
  PangoContext* contesto;
  Caratteri() {
    mappa = pango_cairo_font_map_new();
    // Sizes in points: one Pango unit of size is one point of the page.
    pango_cairo_font_map_set_resolution(PANGO_CAIRO_FONT_MAP(mappa), 72);
    contesto = pango_font_map_create_context(mappa);
    cairo_font_options_t* opz = cairo_font_options_create();
    cairo_font_options_set_hint_metrics(opz, CAIRO_HINT_METRICS_OFF);
    cairo_font_options_set_hint_style(opz, CAIRO_HINT_STYLE_NONE);
    pango_cairo_context_set_font_options(contesto, opz);
    cairo_font_options_destroy(opz);
    pango_context_set_round_glyph_positions(contesto, FALSE);
  }
  ~Caratteri() {
    g_object_unref(contesto);
    g_object_unref(mappa);
  }
};

using LayoutPtr = std::unique_ptr<PangoLayout, void (*)(gpointer)>;

LayoutPtr layout(Caratteri& c, const std::string& md, const char* font, double larghezza,
                 PangoAlignment allinea = PANGO_ALIGN_LEFT, double interlinea = 1.15) {
  LayoutPtr l(pango_layout_new(c.contesto), g_object_unref);
  PangoFontDescription* fd = pango_font_description_from_string(font);
  pango_layout_set_font_description(l.get(), fd);
  pango_font_description_free(fd);
  pango_layout_set_width(l.get(), static_cast<int>(larghezza * PANGO_SCALE));
  pango_layout_set_wrap(l.get(), PANGO_WRAP_WORD_CHAR);
  pango_layout_set_alignment(l.get(), allinea);
  pango_layout_set_line_spacing(l.get(), static_cast<float>(interlinea));
  TestoRicco r = ricco(md);
  pango_layout_set_text(l.get(), r.testo.c_str(), static_cast<int>(r.testo.size()));
  PangoAttrList* attrs = pango_attr_list_new();
  // Letters stay letters in the text a reader copies or searches.
  pango_attr_list_insert(attrs, pango_attr_font_features_new("liga=0, clig=0"));
  for (auto [a, b] : r.grassetti) {
    PangoAttribute* at = pango_attr_weight_new(PANGO_WEIGHT_BOLD);
    at->start_index = static_cast<guint>(a);
    at->end_index = static_cast<guint>(b);
    pango_attr_list_insert(attrs, at);
  }
  pango_layout_set_attributes(l.get(), attrs);
  pango_attr_list_unref(attrs);
  return l;
}

double altezza(PangoLayout* l) {
  PangoRectangle logico;
  pango_layout_get_extents(l, nullptr, &logico);
  return logico.height / double(PANGO_SCALE);
}

// ---------------------------------------------------------------------------
// The pages.

struct Figura {
  std::string didascalia;
  cairo_surface_t* immagine = nullptr;
};

struct VoceIndice {
  std::string numero, testo;
  bool capitolo;
  int pagina;
};

class Impaginatore {
 public:
  Impaginatore(Caratteri& c, cairo_t* cr, cairo_surface_t* superficie, std::string versione)
      : c_(c), cr_(cr), superficie_(superficie), versione_(std::move(versione)) {}

  int pagina() const { return pagina_; }

  void inizia() {
    pagina_ = 1;
    y_ = kMargineAlto;
  }

  void nuova_pagina() {
    chiudi_pagina();
    ++pagina_;
    y_ = kMargineAlto;
  }

  void chiudi_pagina() {
    if (!cr_) return;
    auto sx = layout(c_, "Verdalis " + versione_ + " · Manuale utente", "Arial 8.5", kLarghezza);
    auto dx = layout(c_, std::to_string(pagina_), "Arial 9", kLarghezza, PANGO_ALIGN_RIGHT);
    double yp = kPaginaA - kMargineBasso - kPiede;
    cairo_set_source_rgb(cr_, 0.55, 0.60, 0.62);
    cairo_set_line_width(cr_, 0.5);
    cairo_move_to(cr_, kMargineS, yp - 4);
    cairo_line_to(cr_, kPaginaL - kMargineD, yp - 4);
    cairo_stroke(cr_);
    cairo_set_source_rgb(cr_, 0.30, 0.33, 0.35);
    disegna(sx.get(), kMargineS, yp);
    disegna(dx.get(), kMargineS, yp);
    cairo_show_page(cr_);
  }

  void spazio(double h) {
    if (y_ > kMargineAlto) y_ += h;
  }

  // Makes room for `h` points, going to a new page when they do not fit.
  void serve(double h) {
    if (y_ + h > kFondo && y_ > kMargineAlto) nuova_pagina();
  }

  // A layout line by line, breaking across pages.
  void righe(PangoLayout* l, double x, double colore = 0.1) {
    PangoLayoutIter* it = pango_layout_get_iter(l);
    double base0 = -1;
    double y_inizio = y_;
    do {
      PangoRectangle log;
      pango_layout_iter_get_line_extents(it, nullptr, &log);
      double top = log.y / double(PANGO_SCALE), h = log.height / double(PANGO_SCALE);
      double baseline = pango_layout_iter_get_baseline(it) / double(PANGO_SCALE);
      if (base0 < 0) base0 = top;
      double yy = y_inizio + (top - base0);
      if (yy + h > kFondo) {
        nuova_pagina();
        y_inizio = y_ - (top - base0);
        yy = y_;
      }
      if (cr_) {
        cairo_set_source_rgb(cr_, colore, colore, colore);
        // A line's extents carry the offset of its alignment.
        cairo_move_to(cr_, x + log.x / double(PANGO_SCALE), yy + (baseline - top));
        pango_cairo_update_context(cr_, c_.contesto);
        pango_cairo_show_layout_line(cr_, pango_layout_iter_get_line_readonly(it));
      }
      y_ = yy + h;
    } while (pango_layout_iter_next_line(it));
    pango_layout_iter_free(it);
  }

  void titolo_copertina() {
    auto t = layout(c_, "Verdalis", "Arial Bold 34", kLarghezza);
    auto s = layout(c_, "Manuale utente", "Arial 18", kLarghezza);
    auto v = layout(c_, "Versione " + versione_ + " · Prescrizioni galeniche di Cannabis Terapeutica", "Arial 10.5",
                    kLarghezza);
    y_ += 40;
    righe(t.get(), kMargineS, 0.10);
    y_ += 4;
    righe(s.get(), kMargineS, 0.25);
    y_ += 6;
    righe(v.get(), kMargineS, 0.35);
    if (cr_) {
      cairo_set_source_rgb(cr_, 0.09, 0.54, 0.63);
      cairo_rectangle(cr_, kMargineS, y_ + 12, kLarghezza, 2);
      cairo_fill(cr_);
    }
    y_ += 40;
  }

  void indice(const std::vector<VoceIndice>& voci) {
    auto t = layout(c_, "Indice", "Arial Bold 16", kLarghezza);
    righe(t.get(), kMargineS);
    y_ += 10;
    for (const auto& v : voci) {
      double rientro = v.capitolo ? 0 : 18;
      const char* font = v.capitolo ? "Arial Bold 10.5" : "Arial 10.5";
      if (v.capitolo) spazio(5);
      auto testo = layout(c_, v.numero + "  " + v.testo, font, kLarghezza - rientro - 40);
      auto num = layout(c_, std::to_string(v.pagina), font, kLarghezza, PANGO_ALIGN_RIGHT);
      serve(altezza(testo.get()));
      // The whole entry is a link to its page.
      if (cr_ && v.pagina > 0) cairo_tag_begin(cr_, CAIRO_TAG_LINK, ("page=" + std::to_string(v.pagina)).c_str());
      double y0 = y_;
      righe(testo.get(), kMargineS + rientro);
      double y1 = y_;
      y_ = y0;
      righe(num.get(), kMargineS);
      if (cr_ && v.pagina > 0) cairo_tag_end(cr_, CAIRO_TAG_LINK);
      y_ = y1 + 2;
    }
  }

  int titolo(const Blocco& b) {
    bool cap = b.tipo == Tipo::Capitolo;
    auto l = layout(c_, b.numero + "  " + b.testo, cap ? "Arial Bold 17" : "Arial Bold 12.5", kLarghezza);
    if (cap) {
      if (y_ > kMargineAlto) nuova_pagina();
    } else {
      spazio(12);
      serve(altezza(l.get()) + 44);  // never alone at the foot of a page
    }
    int pagina = pagina_;
    if (cr_) {
      int id = cairo_pdf_surface_add_outline(superficie_, cap ? CAIRO_PDF_OUTLINE_ROOT : capitolo_outline_,
                                             (b.numero + " " + ricco(b.testo).testo).c_str(),
                                             ("page=" + std::to_string(pagina_)).c_str(), CAIRO_PDF_OUTLINE_FLAG_OPEN);
      if (cap) capitolo_outline_ = id;
    }
    righe(l.get(), kMargineS, cap ? 0.07 : 0.12);
    if (cap && cr_) {
      cairo_set_source_rgb(cr_, 0.09, 0.54, 0.63);
      cairo_rectangle(cr_, kMargineS, y_ + 3, kLarghezza, 1.2);
      cairo_fill(cr_);
    }
    y_ += cap ? 14 : 5;
    return pagina;
  }

  void paragrafo(const std::string& md) {
    auto l = layout(c_, md, "Arial 10.5", kLarghezza);
    righe(l.get(), kMargineS);
    y_ += 7;
  }

  void voce(const std::string& md) {
    constexpr double kRientro = 16;
    auto l = layout(c_, md, "Arial 10.5", kLarghezza - kRientro);
    auto punto = layout(c_, "•", "Arial 10.5", kRientro);
    serve(altezza(punto.get()));
    double y0 = y_;
    righe(punto.get(), kMargineS + 4);
    y_ = y0;
    righe(l.get(), kMargineS + kRientro);
    y_ += 3;
  }

  void figura(const Blocco& b, const Figura& f) {
    int w = cairo_image_surface_get_width(f.immagine), h = cairo_image_surface_get_height(f.immagine);
    // Wide windows are scaled down to the text width; the others keep the size
    // they have on a 96 dpi screen (0.75 pt a pixel); none is taller than
    // kAltezzaFiguraMax.
    double scala = std::min(kLarghezza / w, kPuntiPerPixel);
    if (h * scala > kAltezzaFiguraMax) scala = kAltezzaFiguraMax / h;
    double lw = w * scala, lh = h * scala;
    auto did = layout(c_, "**Figura " + b.numero + ".** " + f.didascalia, "Arial 9", kLarghezza, PANGO_ALIGN_CENTER);
    spazio(6);
    serve(lh + 6 + altezza(did.get()));
    double x = kMargineS + (kLarghezza - lw) / 2;
    if (cr_) {
      cairo_save(cr_);
      cairo_translate(cr_, x, y_);
      cairo_scale(cr_, scala, scala);
      cairo_set_source_surface(cr_, f.immagine, 0, 0);
      cairo_pattern_set_filter(cairo_get_source(cr_), CAIRO_FILTER_BEST);
      cairo_paint(cr_);
      cairo_restore(cr_);
      cairo_set_source_rgb(cr_, 0.70, 0.74, 0.76);
      cairo_set_line_width(cr_, 0.6);
      cairo_rectangle(cr_, x, y_, lw, lh);
      cairo_stroke(cr_);
    }
    y_ += lh + 6;
    righe(did.get(), kMargineS, 0.30);
    y_ += 10;
  }

 private:
  void disegna(PangoLayout* l, double x, double y) {
    cairo_move_to(cr_, x, y);
    pango_cairo_update_context(cr_, c_.contesto);
    pango_cairo_show_layout(cr_, l);
  }

  Caratteri& c_;
  cairo_t* cr_;
  cairo_surface_t* superficie_;
  std::string versione_;
  int pagina_ = 1;
  double y_ = kMargineAlto;
  int capitolo_outline_ = CAIRO_PDF_OUTLINE_ROOT;
};

// One pass over the whole manual; returns the page of every heading, in order.
std::vector<int> impagina(Caratteri& c, cairo_t* cr, cairo_surface_t* sup, const std::string& versione,
                          const std::vector<Blocco>& blocchi, std::vector<VoceIndice>& voci,
                          const std::map<std::string, Figura>& figure, int* pagine) {
  Impaginatore p(c, cr, sup, versione);
  p.inizia();
  p.titolo_copertina();
  p.indice(voci);
  std::vector<int> pagine_titoli;
  for (const auto& b : blocchi) {
    switch (b.tipo) {
      case Tipo::Capitolo:
      case Tipo::Sezione:
        pagine_titoli.push_back(p.titolo(b));
        break;
      case Tipo::Paragrafo:
        p.paragrafo(b.testo);
        break;
      case Tipo::Voce:
        p.voce(b.testo);
        break;
      case Tipo::Figura:
        p.figura(b, figure.at(b.file));
        break;
    }
  }
  p.chiudi_pagina();
  *pagine = p.pagina();
  return pagine_titoli;
}

cairo_status_t scrivi_file(void* closure, const unsigned char* data, unsigned int length) {
  return std::fwrite(data, 1, length, static_cast<FILE*>(closure)) == length ? CAIRO_STATUS_SUCCESS
                                                                             : CAIRO_STATUS_WRITE_ERROR;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 5) {
    std::fprintf(stderr, "uso: impagina_manuale OUT.pdf FIGDIR VERSIONE TESTO.md...\n");
    return 2;
  }
  std::string out = argv[1], figdir = argv[2], versione = argv[3];
  std::vector<std::string> testi(argv + 4, argv + argc);
  std::vector<Blocco> blocchi = leggi_testi(testi);

  // The screenshots and their captions.
  std::map<std::string, Figura> figure;
  {
    gchar* dati = nullptr;
    if (!g_file_get_contents((figdir + "/figure.tsv").c_str(), &dati, nullptr, nullptr))
      errore("manca " + figdir + "/figure.tsv");
    gchar** righe = g_strsplit(dati, "\n", -1);
    g_free(dati);
    for (gchar** r = righe; *r; ++r) {
      if (!**r) continue;
      gchar** campi = g_strsplit(*r, "\t", 2);
      if (!campi[0] || !campi[1]) errore(std::string("riga di figure.tsv malformata: ") + *r);
      Figura f;
      f.didascalia = campi[1];
      f.immagine = cairo_image_surface_create_from_png((figdir + "/" + campi[0]).c_str());
      if (cairo_surface_status(f.immagine) != CAIRO_STATUS_SUCCESS)
        errore(std::string("immagine illeggibile: ") + campi[0]);
      figure[campi[0]] = f;
      g_strfreev(campi);
    }
    g_strfreev(righe);
  }
  std::set<std::string> usate;
  for (const auto& b : blocchi) {
    if (b.tipo != Tipo::Figura) continue;
    if (!figure.count(b.file)) errore("il testo mostra una finestra che non è stata fotografata: " + b.file);
    if (!usate.insert(b.file).second) errore("figura mostrata due volte: " + b.file);
  }
  for (const auto& [file, f] : figure)
    if (!usate.count(file)) errore("finestra fotografata ma assente dal testo: " + file);

  std::vector<VoceIndice> voci;
  for (const auto& b : blocchi)
    if (b.tipo == Tipo::Capitolo || b.tipo == Tipo::Sezione)
      voci.push_back({b.numero, b.testo, b.tipo == Tipo::Capitolo, 0});

  // "Arial" is Liberation Sans by the program's own font rules.
  if (!vdl::font_config_startup()) errore("regole dei caratteri non trovate");
  Caratteri caratteri;
  // First pass: where the headings fall (the contents take the same room
  // whatever their page numbers are).
  int pagine = 0;
  std::vector<int> dove = impagina(caratteri, nullptr, nullptr, versione, blocchi, voci, figure, &pagine);
  for (size_t i = 0; i < voci.size(); ++i) voci[i].pagina = dove[i];

  // Second pass: the pages themselves.
  std::string tmp = out + ".tmp";
  FILE* fp = std::fopen(tmp.c_str(), "wb");
  if (!fp) errore("impossibile scrivere " + tmp);
  cairo_surface_t* sup = cairo_pdf_surface_create_for_stream(scrivi_file, fp, kPaginaL, kPaginaA);
  cairo_pdf_surface_set_metadata(sup, CAIRO_PDF_METADATA_TITLE, "Verdalis - Manuale utente");
  cairo_pdf_surface_set_metadata(sup, CAIRO_PDF_METADATA_AUTHOR, "Progetto Verdalis");
  cairo_pdf_surface_set_metadata(sup, CAIRO_PDF_METADATA_CREATOR, "Verdalis");
  cairo_pdf_surface_set_metadata(sup, CAIRO_PDF_METADATA_CREATE_DATE, "2026-03-15T10:20:30");
  cairo_t* cr = cairo_create(sup);
  int pagine2 = 0;
  std::vector<int> dove2 = impagina(caratteri, cr, sup, versione, blocchi, voci, figure, &pagine2);
  cairo_destroy(cr);
  cairo_surface_finish(sup);
  cairo_status_t st = cairo_surface_status(sup);
  cairo_surface_destroy(sup);
  bool scritto = std::fclose(fp) == 0 && st == CAIRO_STATUS_SUCCESS;
  for (auto& [file, f] : figure) cairo_surface_destroy(f.immagine);
  if (!scritto) {
    std::remove(tmp.c_str());
    errore(std::string("PDF non scritto: ") + cairo_status_to_string(st));
  }
  if (dove2 != dove || pagine2 != pagine) {
    std::remove(tmp.c_str());
    errore("le due impaginazioni non coincidono");
  }
  if (std::rename(tmp.c_str(), out.c_str()) != 0) errore("impossibile scrivere " + out);
  std::printf("Manuale: %d pagine, %zu titoli, %zu figure\n", pagine, voci.size(), figure.size());
  return 0;
}
