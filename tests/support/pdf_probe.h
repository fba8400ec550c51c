// Reading produced PDFs back: the words with their boxes (pdftotext -bbox),
// the embedded fonts (pdffonts), the page sizes, and the pages rendered to
// pictures (pdftoppm). The tools run without a shell, argv only.
#pragma once

#include <cairo.h>
#include <glib.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "build_config.h"

namespace vdl_test {

struct PdfWord {
  double xmin = 0, ymin = 0, xmax = 0, ymax = 0;
  std::string text;
  int page = 1;
};

struct PdfPage {
  double width = 0, height = 0;
  std::vector<PdfWord> words;
};

// Standard output of argv, "" when the tool cannot run.
inline std::string run_tool(const std::vector<std::string>& args) {
  std::vector<gchar*> argv;
  for (const std::string& a : args) argv.push_back(const_cast<gchar*>(a.c_str()));
  argv.push_back(nullptr);
  gchar* out = nullptr;
  gint status = 0;
  std::string result;
  if (g_spawn_sync(nullptr, argv.data(), nullptr, GSpawnFlags(G_SPAWN_SEARCH_PATH | G_SPAWN_STDERR_TO_DEV_NULL),
                   nullptr, nullptr, &out, nullptr, &status, nullptr) &&
      out)
    result = out;
  g_free(out);
  return result;
}

inline std::string xml_unescape(std::string s) {
  const std::pair<const char*, const char*> ents[] = {
      {"&lt;", "<"}, {"&gt;", ">"}, {"&quot;", "\""}, {"&apos;", "'"}, {"&amp;", "&"}};
  for (const auto& [from, to] : ents)
    for (size_t p = 0; (p = s.find(from, p)) != std::string::npos; p += std::string(to).size())
      s.replace(p, std::string(from).size(), to);
  return s;
}

// Every page of the PDF with its words.
inline std::vector<PdfPage> pdf_pages(const std::string& pdf) {
  std::string xml = run_tool({"pdftotext", "-bbox", pdf, "-"});
  std::vector<PdfPage> pages;
  static const std::regex page_re(R"re(<page width="([0-9.]+)" height="([0-9.]+)">)re");
  static const std::regex word_re(
      R"re(<word xMin="([0-9.-]+)" yMin="([0-9.-]+)" xMax="([0-9.-]+)" yMax="([0-9.-]+)">([^<]*)</word>)re");
  std::istringstream lines(xml);
  std::string line;
  std::smatch m;
  while (std::getline(lines, line)) {
    if (std::regex_search(line, m, page_re)) {
      pages.push_back({g_ascii_strtod(m[1].str().c_str(), nullptr), g_ascii_strtod(m[2].str().c_str(), nullptr), {}});
    } else if (!pages.empty() && std::regex_search(line, m, word_re)) {
      PdfWord w{g_ascii_strtod(m[1].str().c_str(), nullptr),
                g_ascii_strtod(m[2].str().c_str(), nullptr),
                g_ascii_strtod(m[3].str().c_str(), nullptr),
                g_ascii_strtod(m[4].str().c_str(), nullptr),
                xml_unescape(m[5].str()),
                static_cast<int>(pages.size())};
      pages.back().words.push_back(w);
    }
  }
  return pages;
}

// Words of every page.
inline std::vector<PdfWord> pdf_words(const std::string& pdf) {
  std::vector<PdfWord> all;
  for (const PdfPage& p : pdf_pages(pdf)) all.insert(all.end(), p.words.begin(), p.words.end());
  return all;
}

// Words equal to `text`.
inline std::vector<PdfWord> words_equal(const std::vector<PdfWord>& words, const std::string& text) {
  std::vector<PdfWord> out;
  for (const PdfWord& w : words)
    if (w.text == text) out.push_back(w);
  return out;
}

// The embedded fonts' base names without the subset prefix ("LiberationSans-Bold").
inline std::vector<std::string> pdf_fonts(const std::string& pdf) {
  std::string text = run_tool({"pdffonts", pdf});
  std::vector<std::string> fonts;
  std::istringstream lines(text);
  std::string line;
  int n = 0;
  while (std::getline(lines, line)) {
    if (++n <= 2 || line.empty()) continue;
    std::string name = line.substr(0, line.find(' '));
    size_t plus = name.find('+');
    if (plus == 6) name = name.substr(7);
    fonts.push_back(name);
  }
  return fonts;
}

// Points the fontconfig of the process at the program's alias file, so that
// "Arial" and "Arial Bold" are Liberation Sans as in the program. Call before
// the first font is looked up.
inline void use_program_fonts() { g_setenv("FONTCONFIG_FILE", VERDALIS_SOURCE_DIR "/assets/fonts.conf", TRUE); }

}  // namespace vdl_test

namespace vdl_test {

// Page `page` (from 1) of the PDF rendered at `dpi` as an image surface (the
// caller destroys it); at 72 dpi one pixel is one page point.
inline cairo_surface_t* pdf_render(const std::string& pdf, int page, int dpi, const std::string& out_prefix) {
  std::string p = std::to_string(page);
  run_tool({"pdftoppm", "-png", "-singlefile", "-r", std::to_string(dpi), "-f", p, "-l", p, pdf, out_prefix});
  return cairo_image_surface_create_from_png((out_prefix + ".png").c_str());
}

// Pixels of the rectangle [x0, x1) x [y0, y1) that are not near white.
inline int inked_pixels(cairo_surface_t* img, int x0, int y0, int x1, int y1) {
  if (cairo_surface_status(img) != CAIRO_STATUS_SUCCESS) return -1;
  cairo_surface_flush(img);
  const int stride = cairo_image_surface_get_stride(img);
  const int w = cairo_image_surface_get_width(img), h = cairo_image_surface_get_height(img);
  const unsigned char* data = cairo_image_surface_get_data(img);
  int n = 0;
  for (int y = std::max(0, y0); y < std::min(h, y1); ++y)
    for (int x = std::max(0, x0); x < std::min(w, x1); ++x) {
      uint32_t px = *reinterpret_cast<const uint32_t*>(data + y * stride + 4 * x);
      int r = (px >> 16) & 255, g = (px >> 8) & 255, b = px & 255;
      if (r < 200 || g < 200 || b < 200) ++n;
    }
  return n;
}

}  // namespace vdl_test
