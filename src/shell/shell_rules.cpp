#include "shell/shell_rules.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include <glib.h>

#include "common/fixed_text.h"
#include "common/paths.h"

namespace {
constexpr size_t kCompareLimit = 59;

// Appends the folded form of one character: its canonical decomposition
// without the combining marks (accents), each part case-folded.
void fold_char(gunichar c, std::string& out) {
  gunichar parts[G_UNICHAR_MAX_DECOMPOSITION_LENGTH];
  gsize n = g_unichar_fully_decompose(c, FALSE, parts, G_UNICHAR_MAX_DECOMPOSITION_LENGTH);
  for (gsize i = 0; i < n; ++i) {
    if (g_unichar_ismark(parts[i])) continue;
    char utf8[8];
    gint len = g_unichar_to_utf8(parts[i], utf8);
    if (len == 1) {
      out += static_cast<char>(g_ascii_tolower(utf8[0]));
      continue;
    }
    gchar* folded = g_utf8_casefold(utf8, len);
    out += folded;
    g_free(folded);
  }
}
}  // namespace

namespace vdl {

std::string testo_piegato(const char* text, size_t length, std::vector<size_t>* origini) {
  std::string out;
  if (origini) origini->clear();
  if (!text) return out;
  out.reserve(length);
  size_t i = 0;
  while (i < length) {
    auto c = static_cast<unsigned char>(text[i]);
    const size_t before = out.size();
    size_t step = 1;
    if (c < 0x80) {
      out += static_cast<char>(g_ascii_tolower(static_cast<char>(c)));
    } else {
      gunichar u = g_utf8_get_char_validated(text + i, static_cast<gssize>(length - i));
      if (u == static_cast<gunichar>(-1) || u == static_cast<gunichar>(-2)) {
        out += static_cast<char>(c);  // a byte that is not UTF-8 stands for itself
      } else {
        step = static_cast<size_t>(g_utf8_next_char(text + i) - (text + i));
        fold_char(u, out);
      }
    }
    if (origini) origini->insert(origini->end(), out.size() - before, i);
    i += step;
  }
  return out;
}

std::string testo_piegato(const std::string& text) { return testo_piegato(text.data(), text.size()); }

Ricerca::Ricerca(const char* pattern) {
  if (!pattern) return;
  size_t len = utf8_cut_length(pattern, strnlen(pattern, kCompareLimit + 1), kCompareLimit);
  piegato_ = testo_piegato(pattern, len);
  valida_ = true;
}

long Ricerca::trova(const char* text) const {
  if (!valida_ || !text || text[0] == '\0') return -1;
  size_t len = utf8_cut_length(text, strnlen(text, kCompareLimit + 1), kCompareLimit);
  std::vector<size_t> origini;
  std::string t = testo_piegato(text, len, &origini);
  size_t at = t.find(piegato_);
  if (at == std::string::npos) return -1;
  return at < origini.size() ? static_cast<long>(origini[at]) : static_cast<long>(len);
}

bool Ricerca::trova_in(const char* text) const {
  if (!valida_ || !text || text[0] == '\0') return false;
  if (piegato_.empty()) return true;
  size_t len = utf8_cut_length(text, strnlen(text, kCompareLimit + 1), kCompareLimit);
  return testo_piegato(text, len).find(piegato_) != std::string::npos;
}

}  // namespace vdl

const char* Mystrcasestr(const char* text, const char* pattern) {
  if (!text || !pattern || text[0] == '\0') return nullptr;
  long at = vdl::Ricerca(pattern).trova(text);
  return at < 0 ? nullptr : text + at;
}

namespace vdl {

namespace {
double lineare(int c) {
  double v = std::clamp(c, 0, 255) / 255.0;
  return v <= 0.04045 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4);
}
}  // namespace

bool testo_leggibile_su(int r, int g, int b) {
  const double l = 0.2126 * lineare(r) + 0.7152 * lineare(g) + 0.0722 * lineare(b);
  // Contrast with white (1.05 / (l + 0.05)) against contrast with the dark
  // text (about 0.01 luminance): equal near l = 0.18.
  return (1.05 / (l + 0.05)) > ((l + 0.05) / 0.06);
}

uint16_t colour_component_16(int component) {
  if (component < 0) component = 0;
  if (component > 255) component = 255;
  // 257 maps both ends exactly: 0 gives 0 and 255 gives 65535.
  return static_cast<uint16_t>(component * 257);
}

std::string row_icon_path(const char* icon_name) {
  const char* name = (icon_name && icon_name[0]) ? icon_name : "asl.png";
  size_t len = std::strlen(name);
  size_t cut = utf8_cut_length(name, len, 59);
  return std::string(VDL_DIR_MINI "/") + std::string(name, cut);
}

Posizione posizione_entro(int x, int y, int width, int height, int area_x, int area_y, int area_width,
                          int area_height) {
  auto lungo = [](int p, int size, int start, int extent) {
    // The far edge comes before the near one: p 900, size 300 in 0-1024 gives 724; size 1200 gives
    // -176, then 0.
    if (p + size > start + extent) p = start + extent - size;
    return p < start ? start : p;
  };
  return {lungo(x, width, area_x, area_width), lungo(y, height, area_y, area_height)};
}

}  // namespace vdl
