#include "shell/shell_rules.h"

#include <cstring>

#include "common/fixed_text.h"
#include "common/paths.h"

namespace {
constexpr size_t kCompareLimit = 59;

void upper_copy(const char* src, char* dst) {
  size_t n = 0;
  while (n < kCompareLimit && src[n] != '\0') {
    char c = src[n];
    dst[n] = (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c;
    ++n;
  }
  dst[n] = '\0';
}
}  // namespace

const char* Mystrcasestr(const char* text, const char* pattern) {
  if (!text || !pattern || text[0] == '\0') return nullptr;
  char t[kCompareLimit + 1];
  char p[kCompareLimit + 1];
  upper_copy(text, t);
  upper_copy(pattern, p);
  // Only ASCII letters are folded; bytes above 127 stay as they are, the
  // same under every locale.
  const char* hit = std::strstr(t, p);
  if (!hit) return nullptr;
  return text + (hit - t);
}

namespace vdl {

uint16_t colour_component_16(int component) {
  if (component < 0) component = 0;
  if (component > 255) component = 255;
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
    if (p + size > start + extent) p = start + extent - size;
    return p < start ? start : p;
  };
  return {lungo(x, width, area_x, area_width), lungo(y, height, area_y, area_height)};
}

}  // namespace vdl
