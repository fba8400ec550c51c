// The pieces every printed PDF of the program shares:
//   - a fresh file reserved from "../png/tmpfileXXXXXX.pdf", the PDF written
//     on it through io::write (so write faults are seen and reported);
//   - the form painter: the picture of the paper form painted first, at one
//     picture unit per page point when it is drawn at 1583 x 2172 px;
//   - plain-text helpers: every text is made valid UTF-8 and cut only at
//     character boundaries, never read as markup;
//   - a finish that says whether the file is whole, and removes it when not.
//
// A page is drawn in this order: create, paint_form, texts, finish.
#pragma once

#include <cairo.h>
#include <pango/pangocairo.h>

#include <cstdio>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "common/paths.h"

namespace vdl {

constexpr double kA4Width = 595.0;   // points
constexpr double kA4Height = 842.0;  // points
// Where every document is written before it is shown.
constexpr const char* kPdfTemplate = VDL_DIR_PNG "/tmpfileXXXXXX.pdf";

// `text` made valid UTF-8 (invalid bytes become U+FFFD) and cut to at most
// `max_bytes` bytes without splitting a character.
std::string plain_text(std::string_view text, size_t max_bytes = std::string::npos);

// Device scale that makes a picture of `width` x `height` pixels cover the
// page: (whole part of width/595) x 1.33 and (whole part of height/842) x
// 1.29; an axis whose whole part is 0 (a picture smaller than the page) is
// scaled to the page, width/595 or height/842. A 1583 x 2172 picture gives
// 2.66 x 2.58.
struct FormScale {
  double x;
  double y;
};
FormScale form_scale(int width, int height);

// Paints the PNG at `png_path` from (0, 0) with the normal operator at the
// scale of form_scale. When the picture cannot be loaded, writes
// "***** load error *****" on standard output and paints nothing.
bool paint_form_picture(cairo_t* cr, const std::string& png_path);

// Single line of text whose baseline starts at (x, y), in the current face.
void show_text_at(cairo_t* cr, double x, double y, std::string_view text);

// Face of the single lines of the forms: "Arial Bold", normal slant and
// weight, size 10.
void select_form_face(cairo_t* cr);

// Plain text laid out by Pango with `font` (a font description such as
// "Arial Bold 10"), top-left corner at (x, y); `width` in Pango units
// (points x PANGO_SCALE), -1 for no limit, wrapping at words and then
// characters.
void show_layout_at(cairo_t* cr, double x, double y, std::string_view text, const char* font, int width);

// --- Text in its box ---------------------------------------------------------
// Every text of every page is drawn through Pango into a box: first wrapped
// to the box width, then, while it does not fit, made smaller half a point
// at a time down to kPuntiMinimi, and only then cut with "…". A character
// the chosen font lacks comes from another installed font that has it (the
// font configuration's fallback, DejaVu with the program's set-up); a
// character no installed font has is printed as "?".
constexpr double kPuntiMinimi = 7.0;

// What the texts of one document had to give up.
struct Ritagli {
  std::vector<std::string> tagliati;    // the start of every text cut with "…"
  std::vector<std::string> sostituiti;  // the start of every text with a character printed as "?"
  bool vuoto() const { return tagliati.empty() && sostituiti.empty(); }
};

// The one message the user sees before the document is handed over, or the
// empty text when nothing had to be cut or replaced.
std::string messaggio_ritagli(const Ritagli& r);

struct Casella {
  double x = 0, y = 0;   // the first baseline's start, or the top-left corner (see linea_base)
  double larghezza = 0;  // points; the text never runs past x + larghezza
  // linea_base: (x, y) is where the first line's baseline starts and the text
  // has at most `righe` lines; otherwise (x, y) is the top-left corner and
  // the text takes at most `altezza` points downwards.
  bool linea_base = true;
  int righe = 1;
  double altezza = 0;
  // Points from one baseline to the next (the writing lines of a form); 0:
  // the font's own line height. Never less than the font's own.
  double interlinea = 0;
};

struct StileTesto {
  const char* famiglia = "Arial Bold";  // a Pango family (and style) without size
  double punti = 10;
  bool grassetto = false;
  PangoAlignment allineamento = PANGO_ALIGN_LEFT;
  // Pango's sizes are points at this resolution: 72 makes a point one page
  // unit (the size cairo's text API gives); the non-SSN page is made for
  // PangoCairo's default 96.
  double risoluzione = 72;
  // The single lines of the forms keep the places cairo's own text API gave
  // their words: unrounded advances, no kerning. The Pango pages (the
  // non-SSN page, the galenic body) keep Pango's own: rounded, kerned.
  bool arrotonda = false;
  bool crenatura = false;
};

// The style of the Pango pages: `font` a description with its size, at 96
// dpi, rounded and kerned as Pango lays out by default.
StileTesto stile_pango(const char* font, PangoAlignment allineamento = PANGO_ALIGN_LEFT);

// Draws `text` (plain text, made valid UTF-8) in `c` with `stile`, in the
// current source colour; what had to give way goes into `ritagli` (may be
// NULL). The size the text was drawn at.
double testo_in_casella(cairo_t* cr, std::string_view text, const Casella& c, const StileTesto& stile,
                        Ritagli* ritagli);

// `text` (made valid UTF-8) with every character no installed font has, in
// the font of `stile`, replaced by "?" (and told in `ritagli`, may be NULL).
std::string caratteri_stampabili(cairo_t* cr, std::string_view text, const StileTesto& stile, Ritagli* ritagli);

// The longest start of `text` that still fits with "…" after it, cut at a
// character (blanks before the "…" dropped): `metti` lays a candidate out,
// `entra` says whether it fits. The cut is made in the text, not by Pango's
// ellipsis, so a document's text is what its page shows. The text chosen,
// laid out last.
std::string taglia_con_puntini(const std::string& text, const std::function<void(const std::string&)>& metti,
                               const std::function<bool()>& entra);

class PdfPage {
 public:
  // Reserves a new file from `templ` (six X's then ".pdf") and starts a PDF
  // of one page of width x height points on it. NULL when no file can be
  // made (for instance, no ../png).
  static std::unique_ptr<PdfPage> create(const char* templ = kPdfTemplate, double width = kA4Width,
                                         double height = kA4Height);
  ~PdfPage();  // a page never finished is discarded: its file is removed
  PdfPage(const PdfPage&) = delete;
  PdfPage& operator=(const PdfPage&) = delete;

  cairo_t* cr() const { return cr_; }
  // What the texts drawn on this page gave up; finish() hands it on to
  // ritagli_ultima_pagina().
  Ritagli* ritagli() { return &ritagli_; }
  // Title, author and creation date (ISO 8601, e.g. "2027-01-05T10:20:30")
  // of the document, as a viewer shows them.
  void metadati(const std::string& titolo, const std::string& autore, const std::string& data_iso);
  const std::string& path() const { return path_; }

  // Ends the page and the file. The path once every byte is written and the
  // file closed; otherwise the file is removed and no path is given.
  std::optional<std::string> finish();

 private:
  PdfPage() = default;
  static cairo_status_t write_cb(void* closure, const unsigned char* data, unsigned int length);
  void discard();

  std::string path_;
  FILE* fp_ = nullptr;
  cairo_surface_t* surface_ = nullptr;
  cairo_t* cr_ = nullptr;
  bool write_failed_ = false;
  bool done_ = false;
  Ritagli ritagli_;
};

// What the last page finished by this process gave up (empty before any).
// The document buttons read it to tell the user before the document is
// handed over.
const Ritagli& ritagli_ultima_pagina();
void azzera_ritagli_ultima_pagina();

}  // namespace vdl
