// Where a rendered page or picture carries ink: counts the pixels of a
// rectangle that are darker than near white, so tests can check that a
// picture was painted, or that a text and the form never share a pixel.
#pragma once

#include <cairo.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

namespace vdl_test {

// A loaded PNG (owned; empty when the file cannot be read).
class InkImage {
 public:
  explicit InkImage(const std::string& png) : s_(cairo_image_surface_create_from_png(png.c_str())) {
    if (ok()) cairo_surface_flush(s_);
  }
  ~InkImage() { cairo_surface_destroy(s_); }
  InkImage(const InkImage&) = delete;
  InkImage& operator=(const InkImage&) = delete;

  bool ok() const { return cairo_surface_status(s_) == CAIRO_STATUS_SUCCESS; }
  int width() const { return ok() ? cairo_image_surface_get_width(s_) : 0; }
  int height() const { return ok() ? cairo_image_surface_get_height(s_) : 0; }
  // A pixel is inked when one of its channels is below `threshold` (premultiplied
  // over white: transparent pixels count as white).
  bool inked(int x, int y, int threshold = 200) const {
    if (!ok() || x < 0 || y < 0 || x >= width() || y >= height()) return false;
    const unsigned char* row = cairo_image_surface_get_data(s_) + y * cairo_image_surface_get_stride(s_);
    uint32_t px = reinterpret_cast<const uint32_t*>(row)[x];
    int a = (px >> 24) & 255;
    if (cairo_image_surface_get_format(s_) == CAIRO_FORMAT_RGB24) a = 255;
    auto over_white = [a](int c) { return c + (255 - a); };
    return over_white((px >> 16) & 255) < threshold || over_white((px >> 8) & 255) < threshold ||
           over_white(px & 255) < threshold;
  }
  // Inked pixels of [x0, x1) x [y0, y1); -1 when the image is missing.
  int count(int x0, int y0, int x1, int y1, int threshold = 200) const {
    if (!ok()) return -1;
    int n = 0;
    for (int y = std::max(0, y0); y < std::min(height(), y1); ++y)
      for (int x = std::max(0, x0); x < std::min(width(), x1); ++x) n += inked(x, y, threshold);
    return n;
  }

 private:
  cairo_surface_t* s_;
};

}  // namespace vdl_test
