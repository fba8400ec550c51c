/*
 * Runs command-line PDF tools and turns their text output into words, fonts, sizes and page counts
 * that tests can compare. The functions that take a PDF path reach the tool through run_output,
 * directly or by way of pdf_words, and parse what it prints. A tool that cannot be started yields
 * empty text, which ends as an empty list or string, false or -1 rather than an exception.
 * pdf_word_at runs nothing and searches words already collected.
 */
#include "support/pdf_tools.h"

#include <glib.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <regex>
#include <sstream>

namespace vdl_test {

// The status is the raw one from g_spawn_sync, not a decoded exit code, so only its comparison
// with 0 is portable; -1 means the tool did not start. Output is taken as a C string and ends at
// the first NUL.
std::string run_output(const std::vector<std::string>& argv, int* exit_status) {
  std::vector<gchar*> args;
  // These pointers borrow from argv's strings, which outlive the synchronous call.
  for (const auto& a : argv) args.push_back(const_cast<gchar*>(a.c_str()));
  args.push_back(nullptr);
  gchar* out = nullptr;
  gint status = -1;
  gboolean ok =
      g_spawn_sync(nullptr, args.data(), nullptr, GSpawnFlags(G_SPAWN_SEARCH_PATH | G_SPAWN_STDERR_TO_DEV_NULL),
                   nullptr, nullptr, &out, nullptr, &status, nullptr);
  if (exit_status) *exit_status = ok ? status : -1;
  std::string result = ok && out ? out : "";
  g_free(out);
  return result;
}

namespace {
std::string unescape(std::string s) {
  // &amp; comes last so that text is decoded only once: "&amp;lt;" becomes "&lt;", whereas
  // decoding &amp; first would turn it into "<".
  const std::pair<const char*, const char*> ents[] = {{"&lt;", "<"},  {"&gt;", ">"},   {"&quot;", "\""},
                                                      {"&#39;", "'"}, {"&apos;", "'"}, {"&amp;", "&"}};
  for (const auto& [from, to] : ents) {
    size_t pos = 0;
    while ((pos = s.find(from, pos)) != std::string::npos) {
      s.replace(pos, std::strlen(from), to);
      pos += std::strlen(to);
    }
  }
  return s;
}
}  // namespace

std::vector<PdfWord> pdf_words(const std::string& pdf) {
  std::string html = run_output({"pdftotext", "-bbox", pdf, "-"});
  std::vector<PdfWord> words;
  static const std::regex re(
      "<word xMin=\"([0-9.]+)\" yMin=\"([0-9.]+)\" xMax=\"([0-9.]+)\" yMax=\"([0-9.]+)\">([^<]*)</word>");
  // The matches point into html, so it must stay alive and unchanged during the loop.
  for (auto it = std::sregex_iterator(html.begin(), html.end(), re); it != std::sregex_iterator(); ++it) {
    const auto& m = *it;
    // g_ascii_strtod ignores the locale. Under it_IT, strtod would expect a decimal comma and read
    // "12.5" as 12.
    words.push_back({unescape(m[5].str()), g_ascii_strtod(m[1].str().c_str(), nullptr),
                     g_ascii_strtod(m[2].str().c_str(), nullptr), g_ascii_strtod(m[3].str().c_str(), nullptr),
                     g_ascii_strtod(m[4].str().c_str(), nullptr)});
  }
  return words;
}

// Runs pdftotext again on each call; for many lookups, collect pdf_words once.
std::vector<PdfWord> pdf_find(const std::string& pdf, const std::string& text) {
  std::vector<PdfWord> out;
  for (const auto& w : pdf_words(pdf))
    if (w.text == text) out.push_back(w);
  return out;
}

std::string pdf_all_text(const std::string& pdf) {
  std::string all;
  for (const auto& w : pdf_words(pdf)) {
    if (!all.empty()) all += ' ';
    all += w.text;
  }
  return all;
}

std::vector<std::string> pdf_font_names(const std::string& pdf) {
  std::istringstream in(run_output({"pdffonts", pdf}));
  std::vector<std::string> names;
  std::string line;
  int n = 0;
  while (std::getline(in, line)) {
    if (++n <= 2) continue;  // header and rule
    std::istringstream row(line);
    std::string name;
    row >> name;
    if (name.empty()) continue;
    size_t plus = name.find('+');
    // A subset font has a six-letter tag before the plus, so "ABCDEF+LiberationSans" becomes
    // "LiberationSans".
    if (plus == 6) name = name.substr(plus + 1);
    names.push_back(name);
  }
  return names;
}

// On failure width and height are left untouched, so check the result before using them.
bool pdf_page_size(const std::string& pdf, double* width, double* height) {
  std::string info = run_output({"pdfinfo", pdf});
  static const std::regex re("Page size:\\s+([0-9.]+) x ([0-9.]+) pts");
  std::smatch m;
  if (!std::regex_search(info, m, re)) return false;
  *width = g_ascii_strtod(m[1].str().c_str(), nullptr);
  *height = g_ascii_strtod(m[2].str().c_str(), nullptr);
  return true;
}

int pdf_page_count(const std::string& pdf) {
  std::string info = run_output({"pdfinfo", pdf});
  static const std::regex re("Pages:\\s+([0-9]+)");
  std::smatch m;
  if (!std::regex_search(info, m, re)) return -1;
  return std::atoi(m[1].str().c_str());
}

std::vector<std::string> pdf_image_sizes(const std::string& pdf) {
  std::istringstream in(run_output({"pdfimages", "-list", pdf}));
  std::vector<std::string> sizes;
  std::string line;
  int n = 0;
  while (std::getline(in, line)) {
    if (++n <= 2) continue;
    std::istringstream row(line);
    std::string page, num, type, w, h;
    // The type is read only to reach the width and height columns, so masks listed by pdfimages
    // get entries too.
    row >> page >> num >> type >> w >> h;
    if (!h.empty()) sizes.push_back(w + "x" + h);
  }
  return sizes;
}

std::string pdf_render(const std::string& pdf, const std::string& out_base, int dpi) {
  int status = -1;
  // With -singlefile only one page is rendered and no page number is added, which is why the name
  // returned below is exact.
  run_output({"pdftoppm", "-png", "-r", std::to_string(dpi), "-singlefile", pdf, out_base}, &status);
  if (status != 0) return "";
  return out_base + ".png";
}

// Both tolerances are strict: for y = 100, y_min must lie within 0.3 of 90.95.
bool pdf_word_at(const std::vector<PdfWord>& words, const std::string& text, double x, double y) {
  for (const PdfWord& w : words)
    if (w.text == text && std::abs(w.x_min - x) < 0.3 && std::abs(w.y_min - (y - 9.05)) < 0.3) return true;
  return false;
}

}  // namespace vdl_test
