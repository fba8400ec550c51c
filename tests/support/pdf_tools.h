// Reading printed documents back in tests: the words with their boxes
// (pdftotext -bbox), the embedded fonts (pdffonts), the page size (pdfinfo),
// the images (pdfimages -list) and page renderings (pdftoppm).
#pragma once

#include <string>
#include <vector>

namespace vdl_test {

struct PdfWord {
  std::string text;
  double x_min, y_min, x_max, y_max;  // points, from the top-left corner
};

// Runs argv (searched on PATH); its standard output, or "" on failure.
std::string run_output(const std::vector<std::string>& argv, int* exit_status = nullptr);

std::vector<PdfWord> pdf_words(const std::string& pdf);
// Whether one of `words` reads `text` with its baseline starting at (x, y),
// within 0.3 pt: the box top of a word in 10 pt Liberation Sans Bold is
// 9.05 pt above its baseline.
bool pdf_word_at(const std::vector<PdfWord>& words, const std::string& text, double x, double y);
// The words of `pdf` that read exactly `text`.
std::vector<PdfWord> pdf_find(const std::string& pdf, const std::string& text);
// All words joined by single blanks, in reading order.
std::string pdf_all_text(const std::string& pdf);
// Names of the embedded fonts without the subset tag ("LiberationSans-Bold").
std::vector<std::string> pdf_font_names(const std::string& pdf);
// Page size in points of page 1 ("595 x 842" gives 595, 842).
bool pdf_page_size(const std::string& pdf, double* width, double* height);
int pdf_page_count(const std::string& pdf);
// Sizes of the images in the PDF (pdfimages -list): "WxH" each.
std::vector<std::string> pdf_image_sizes(const std::string& pdf);
// Renders page 1 to PNG at `dpi`; returns the PNG path ("" on failure).
std::string pdf_render(const std::string& pdf, const std::string& out_base, int dpi);

}  // namespace vdl_test
