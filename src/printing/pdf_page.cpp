/*
 * Builds a one-page PDF through cairo on a reserved file and offers the painters that put the form
 * picture and the texts on it. A PdfPage owns a chain: drawing goes to cr_, cairo passes the
 * encoded bytes from surface_ to write_cb, and write_cb puts them on fp_. The chain has to be
 * taken down in that same order, because finishing the surface can still produce bytes. A page
 * ends either in finish or in the destructor, and done_ keeps the destructor from removing a file
 * that finish has delivered.
 */
#include "printing/pdf_page.h"

#include <cairo-pdf.h>
#include <glib.h>
#include <glib/gstdio.h>

#include <cmath>
#include <cstdio>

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
  std::string t = plain_text(text);
  if (t.empty()) return;
  cairo_move_to(cr, x, y);
  cairo_show_text(cr, t.c_str());
}

void select_form_face(cairo_t* cr) {
  cairo_select_font_face(cr, "Arial Bold", CAIRO_FONT_SLANT_NORMAL, CAIRO_FONT_WEIGHT_NORMAL);
  cairo_set_font_size(cr, 10);
}

void show_layout_at(cairo_t* cr, double x, double y, std::string_view text, const char* font, int width) {
  std::string t = plain_text(text);
  PangoLayout* layout = pango_cairo_create_layout(cr);
  PangoFontDescription* desc = pango_font_description_from_string(font);
  pango_layout_set_font_description(layout, desc);
  // The layout keeps its own copy of the description, so this one can go at once.
  pango_font_description_free(desc);
  pango_layout_set_width(layout, width);
  pango_layout_set_wrap(layout, PANGO_WRAP_WORD_CHAR);
  pango_layout_set_text(layout, t.c_str(), static_cast<int>(t.size()));
  cairo_move_to(cr, x, y);
  pango_cairo_show_layout(cr, layout);
  g_object_unref(layout);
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
  cairo_show_page(cr_);
  // Cairo errors stick to the context, so this one reading covers all the drawing, but it must
  // come before the context is destroyed.
  bool ok = cairo_status(cr_) == CAIRO_STATUS_SUCCESS;
  cairo_destroy(cr_);
  cr_ = nullptr;
  // This pushes the rest of the PDF through write_cb, so fp_ must still be open and write_failed_
  // is final only afterwards.
  cairo_surface_finish(surface_);
  ok = ok && cairo_surface_status(surface_) == CAIRO_STATUS_SUCCESS && !write_failed_;
  cairo_surface_destroy(surface_);
  surface_ = nullptr;
  // Buffered bytes may fail only here or at the close, so both results count, and the close runs
  // even after a failed flush.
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
