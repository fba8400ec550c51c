#include "printing/pdf_page.h"

#include <cairo-pdf.h>
#include <glib.h>
#include <glib/gstdio.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <functional>
#include <set>

#include "common/fixed_text.h"
#include "storage/io_seam.h"

namespace vdl {

std::string plain_text(std::string_view text, size_t max_bytes) {
  gchar* valid = g_utf8_make_valid(text.data(), static_cast<gssize>(text.size()));
  std::string out(valid);
  g_free(valid);
  // The cut comes after the repair, because an invalid byte replaced by U+FFFD grows to three
  // bytes and could push the text past the limit.
  if (max_bytes != std::string::npos && out.size() > max_bytes)
    out.resize(utf8_cut_length(out.data(), out.size(), max_bytes));
  return out;
}

FormScale form_scale(int width, int height) {
  double whole_x = std::floor(width / kA4Width);
  double whole_y = std::floor(height / kA4Height);
  FormScale s;
  // 1583 / 595 is about 2.66, whole part 2, so x is 2 * 1.33 = 2.66; a width of 300 has whole part
  // 0 and takes 300 / 595, about 0.504.
  s.x = whole_x >= 1 ? whole_x * 1.33 : width / kA4Width;
  s.y = whole_y >= 1 ? whole_y * 1.29 : height / kA4Height;
  return s;
}

bool paint_form_picture(cairo_t* cr, const std::string& png_path) {
  cairo_surface_t* image = cairo_image_surface_create_from_png(png_path.c_str());
  // Cairo reports a failed load through the status of a non-null error surface, which still has to
  // be destroyed.
  if (cairo_surface_status(image) != CAIRO_STATUS_SUCCESS || cairo_image_surface_get_width(image) <= 0 ||
      cairo_image_surface_get_height(image) <= 0) {
    cairo_surface_destroy(image);
    std::printf("***** load error *****\n");
    std::fflush(stdout);
    return false;
  }
  FormScale s = form_scale(cairo_image_surface_get_width(image), cairo_image_surface_get_height(image));
  // The device scale is pixels per user unit, so a larger value draws the picture smaller: 1583
  // pixels at 2.66 cover about 595 points.
  cairo_surface_set_device_scale(image, s.x, s.y);
  cairo_save(cr);
  cairo_set_operator(cr, CAIRO_OPERATOR_OVER);
  cairo_set_source_surface(cr, image, 0, 0);
  cairo_paint(cr);
  cairo_restore(cr);
  cairo_surface_destroy(image);
  return true;
}

void show_text_at(cairo_t* cr, double x, double y, std::string_view text) {
  Casella c;
  c.x = x;
  c.y = y;
  c.larghezza = 1e6;  // no box: one line as long as the text
  testo_in_casella(cr, text, c, StileTesto{}, nullptr);
}

void select_form_face(cairo_t* cr) {
  cairo_select_font_face(cr, "Arial Bold", CAIRO_FONT_SLANT_NORMAL, CAIRO_FONT_WEIGHT_NORMAL);
  cairo_set_font_size(cr, 10);
}

void show_layout_at(cairo_t* cr, double x, double y, std::string_view text, const char* font, int width) {
  Casella c;
  c.x = x;
  c.y = y;
  c.linea_base = false;
  c.larghezza = width < 0 ? 1e6 : static_cast<double>(width) / PANGO_SCALE;
  c.altezza = 1e6;
  testo_in_casella(cr, text, c, stile_pango(font), nullptr);
}

StileTesto stile_pango(const char* font, PangoAlignment allineamento) {
  StileTesto st;
  st.famiglia = font;
  st.punti = 0;
  st.allineamento = allineamento;
  st.risoluzione = 96;
  st.arrotonda = true;
  st.crenatura = true;
  return st;
}

namespace {

std::string inizio(const std::string& text) {
  std::string s = text;
  for (char& ch : s)
    if (ch == '\n' || ch == '\r' || ch == '\t') ch = ' ';
  std::string cut = utf8_cut(s, 40);
  return cut.size() < s.size() ? cut + "\u2026" : cut;
}

// The byte offsets of the characters `layout` shows with no font's glyph.
std::set<int> sconosciuti(PangoLayout* layout) {
  std::set<int> out;
  if (pango_layout_get_unknown_glyphs_count(layout) == 0) return out;
  PangoLayoutIter* it = pango_layout_get_iter(layout);
  do {
    PangoLayoutRun* run = pango_layout_iter_get_run_readonly(it);
    if (!run) continue;
    const PangoGlyphString* g = run->glyphs;
    for (int i = 0; i < g->num_glyphs; ++i)
      if (g->glyphs[i].glyph & PANGO_GLYPH_UNKNOWN_FLAG) out.insert(run->item->offset + g->log_clusters[i]);
  } while (pango_layout_iter_next_run(it));
  pango_layout_iter_free(it);
  return out;
}

// `t` as laid out in `layout`, each character without a glyph made "?".
std::string sostituisci(PangoLayout* layout, const std::string& t) {
  std::set<int> vuoti = sconosciuti(layout);
  if (vuoti.empty()) return t;
  std::string fixed;
  for (const char* p = t.c_str(); *p;) {
    const char* next = g_utf8_next_char(p);
    if (vuoti.count(static_cast<int>(p - t.c_str())))
      fixed += '?';
    else
      fixed.append(p, next);
    p = next;
  }
  return fixed;
}

PangoLayout* nuovo_layout(cairo_t* cr, const StileTesto& stile, PangoFontDescription** desc) {
  PangoLayout* layout = pango_cairo_create_layout(cr);
  PangoContext* ctx = pango_layout_get_context(layout);
  pango_cairo_context_set_resolution(ctx, stile.risoluzione);
  pango_context_set_round_glyph_positions(ctx, stile.arrotonda ? TRUE : FALSE);
  pango_layout_context_changed(layout);
  if (!stile.crenatura) {
    PangoAttrList* attrs = pango_attr_list_new();
    pango_attr_list_insert(attrs, pango_attr_font_features_new("kern 0"));
    pango_layout_set_attributes(layout, attrs);
    pango_attr_list_unref(attrs);
  }
  *desc = pango_font_description_from_string(stile.famiglia ? stile.famiglia : "Arial Bold");
  if (stile.punti > 0) pango_font_description_set_size(*desc, static_cast<int>(std::lround(stile.punti * PANGO_SCALE)));
  pango_layout_set_font_description(layout, *desc);
  return layout;
}

bool entra(PangoLayout* layout, const Casella& c) {
  if (c.linea_base) return pango_layout_get_line_count(layout) <= std::max(c.righe, 1);
  int w = 0, h = 0;
  pango_layout_get_size(layout, &w, &h);
  return h <= static_cast<int>(c.altezza * PANGO_SCALE) + 1;
}

}  // namespace

std::string taglia_con_puntini(const std::string& text, const std::function<void(const std::string&)>& metti,
                               const std::function<bool()>& entra) {
  std::vector<size_t> fine_caratteri;
  for (const char* p = text.c_str(); *p; p = g_utf8_next_char(p))
    fine_caratteri.push_back(static_cast<size_t>(g_utf8_next_char(p) - text.c_str()));
  auto con_puntini = [&text](size_t bytes) {
    std::string s = text.substr(0, bytes);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\n' || s.back() == '\t' || s.back() == '\r')) s.pop_back();
    return s + "\u2026";
  };
  size_t lo = 0, hi = fine_caratteri.size();  // the text fits cut after lo characters (0 always counts)
  while (lo < hi) {
    size_t mid = (lo + hi + 1) / 2;
    metti(con_puntini(fine_caratteri[mid - 1]));
    if (entra())
      lo = mid;
    else
      hi = mid - 1;
  }
  std::string out = con_puntini(lo ? fine_caratteri[lo - 1] : 0);
  metti(out);
  return out;
}

namespace {

Ritagli& ultimi() {
  static Ritagli r;
  return r;
}

}  // namespace

std::string messaggio_ritagli(const Ritagli& r) {
  if (r.vuoto()) return {};
  auto elenco = [](const std::vector<std::string>& v) {
    std::string out;
    for (size_t i = 0; i < v.size() && i < 3; ++i) out += (i ? "; \u00ab" : "\u00ab") + v[i] + "\u00bb";
    if (v.size() > 3) out += "; ...";
    return out;
  };
  std::string m;
  if (!r.tagliati.empty())
    m += "Alcuni testi non entrano nel loro spazio sul documento e sono stati accorciati con \u00ab\u2026\u00bb: " +
         elenco(r.tagliati) + ".";
  if (!r.sostituiti.empty()) {
    if (!m.empty()) m += "\n";
    m += "Alcuni caratteri non si possono stampare con i caratteri installati e sono stati stampati come "
         "\u00ab?\u00bb: " +
         elenco(r.sostituiti) + ".";
  }
  return m + "\nControllare il documento prima di consegnarlo.";
}

double testo_in_casella(cairo_t* cr, std::string_view text, const Casella& c, const StileTesto& stile,
                        Ritagli* ritagli) {
  std::string t = plain_text(text);
  if (t.empty()) return stile.punti;
  PangoFontDescription* desc = nullptr;
  PangoLayout* layout = nuovo_layout(cr, stile, &desc);
  double punti = stile.punti > 0 ? stile.punti : pango_font_description_get_size(desc) / double(PANGO_SCALE);
  if (punti <= 0) punti = 10;
  // The floor is kPuntiMinimi on the page, whatever the resolution.
  const double minimo = std::min(kPuntiMinimi * 72.0 / (stile.risoluzione > 0 ? stile.risoluzione : 72.0), punti);
  pango_layout_set_width(layout, static_cast<int>(c.larghezza * PANGO_SCALE));
  pango_layout_set_wrap(layout, PANGO_WRAP_WORD_CHAR);
  pango_layout_set_alignment(layout, stile.allineamento);

  auto metti = [&](double p) {
    pango_font_description_set_size(desc, static_cast<int>(std::lround(p * PANGO_SCALE)));
    pango_layout_set_font_description(layout, desc);
    pango_layout_set_spacing(layout, 0);
    pango_layout_set_text(layout, t.c_str(), static_cast<int>(t.size()));
    if (c.interlinea > 0 && pango_layout_get_line_count(layout) > 1) {
      PangoRectangle logical;
      pango_layout_line_get_extents(pango_layout_get_line_readonly(layout, 0), nullptr, &logical);
      int extra = static_cast<int>(c.interlinea * PANGO_SCALE) - logical.height;
      if (extra > 0) pango_layout_set_spacing(layout, extra);
    }
  };
  metti(punti);
  // A character no font has: "?" in its place, and the user is told.
  std::string fixed = sostituisci(layout, t);
  if (fixed != t) {
    if (ritagli) ritagli->sostituiti.push_back(inizio(fixed));
    t = fixed;
    metti(punti);
  }
  while (!entra(layout, c) && punti - 0.5 >= minimo - 1e-9) {
    punti -= 0.5;
    metti(punti);
  }
  if (!entra(layout, c)) {
    // The longest start of the text that fits with "…" after it (cut at a
    // character; blanks before the "…" dropped). The cut is made here, not
    // by Pango's ellipsis, so the document's text is what the page shows.
    if (ritagli) ritagli->tagliati.push_back(inizio(t));
    t = taglia_con_puntini(
        t,
        [&](const std::string& prova) {
          t = prova;
          metti(punti);
        },
        [&] { return entra(layout, c); });
    metti(punti);
  }
  pango_font_description_free(desc);
  double y = c.y;
  if (c.linea_base) y -= pango_layout_get_baseline(layout) / double(PANGO_SCALE);
  cairo_move_to(cr, c.x, y);
  pango_cairo_show_layout(cr, layout);
  g_object_unref(layout);
  return punti;
}

std::string caratteri_stampabili(cairo_t* cr, std::string_view text, const StileTesto& stile, Ritagli* ritagli) {
  std::string t = plain_text(text);
  if (t.empty()) return t;
  PangoFontDescription* desc = nullptr;
  PangoLayout* layout = nuovo_layout(cr, stile, &desc);
  pango_layout_set_text(layout, t.c_str(), static_cast<int>(t.size()));
  std::string fixed = sostituisci(layout, t);
  if (fixed != t && ritagli) ritagli->sostituiti.push_back(inizio(fixed));
  pango_font_description_free(desc);
  g_object_unref(layout);
  return fixed;
}

const Ritagli& ritagli_ultima_pagina() { return ultimi(); }
void azzera_ritagli_ultima_pagina() { ultimi() = Ritagli{}; }

void PdfPage::metadati(const std::string& titolo, const std::string& autore, const std::string& data_iso) {
  if (!surface_) return;
  cairo_pdf_surface_set_metadata(surface_, CAIRO_PDF_METADATA_TITLE, plain_text(titolo).c_str());
  if (!autore.empty()) cairo_pdf_surface_set_metadata(surface_, CAIRO_PDF_METADATA_AUTHOR, plain_text(autore).c_str());
  cairo_pdf_surface_set_metadata(surface_, CAIRO_PDF_METADATA_CREATOR, "Verdalis");
  if (!data_iso.empty()) cairo_pdf_surface_set_metadata(surface_, CAIRO_PDF_METADATA_CREATE_DATE, data_iso.c_str());
}

std::unique_ptr<PdfPage> PdfPage::create(const char* templ, double width, double height) {
  std::unique_ptr<PdfPage> page(new PdfPage());
  page->path_ = templ ? templ : kPdfTemplate;
  page->fp_ = io::open_temp(page->path_, 4);
  if (!page->fp_) return nullptr;
  // The callback keeps the raw object pointer; it stays valid when the unique_ptr is returned,
  // since the object itself does not move.
  page->surface_ = cairo_pdf_surface_create_for_stream(&PdfPage::write_cb, page.get(), width, height);
  page->cr_ = cairo_create(page->surface_);
  return page;
}

cairo_status_t PdfPage::write_cb(void* closure, const unsigned char* data, unsigned int length) {
  auto* self = static_cast<PdfPage*>(closure);
  // After one short write every later block is refused, so nothing is written behind a gap.
  if (self->write_failed_ || !self->fp_) return CAIRO_STATUS_WRITE_ERROR;
  if (length == 0) return CAIRO_STATUS_SUCCESS;
  if (io::write(data, 1, length, self->fp_) != length) {
    self->write_failed_ = true;
    return CAIRO_STATUS_WRITE_ERROR;
  }
  return CAIRO_STATUS_SUCCESS;
}

std::optional<std::string> PdfPage::finish() {
  if (done_) return std::nullopt;
  done_ = true;
  ultimi() = ritagli_;
  cairo_show_page(cr_);
  bool ok = cairo_status(cr_) == CAIRO_STATUS_SUCCESS;
  cairo_destroy(cr_);
  cr_ = nullptr;
  cairo_surface_finish(surface_);
  ok = ok && cairo_surface_status(surface_) == CAIRO_STATUS_SUCCESS && !write_failed_;
  cairo_surface_destroy(surface_);
  surface_ = nullptr;
  if (io::flush(fp_) != 0) ok = false;
  if (io::close(fp_) != 0) ok = false;
  fp_ = nullptr;
  if (!ok) {
    g_unlink(path_.c_str());
    return std::nullopt;
  }
  return path_;
}

void PdfPage::discard() {
  if (cr_) cairo_destroy(cr_);
  cr_ = nullptr;
  if (surface_) {
    cairo_surface_finish(surface_);
    cairo_surface_destroy(surface_);
  }
  surface_ = nullptr;
  if (fp_) io::close(fp_);
  fp_ = nullptr;
  g_unlink(path_.c_str());
}

PdfPage::~PdfPage() {
  if (!done_) discard();
}

}  // namespace vdl
