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
#include <memory>
#include <optional>
#include <string>
#include <string_view>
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
};

}  // namespace vdl
