#include "common/fixed_text.h"

namespace vdl {

size_t utf8_cut_length(const char* text, size_t length, size_t limit) {
  if (!text) return 0;
  if (length <= limit) return length;
  const auto* s = reinterpret_cast<const unsigned char*>(text);
  // Walk back from the limit over continuation bytes to find where the
  // character that straddles the limit begins.
  size_t cut = limit;
  size_t back = 0;
  while (cut > 0 && back < 3 && (s[cut] & 0xC0) == 0x80) {
    --cut;
    ++back;
  }
  if (back == 0) return limit;  // s[limit] starts a character: clean cut
  unsigned char lead = s[cut];
  size_t need = 0;
  if ((lead & 0xE0) == 0xC0)
    need = 2;
  else if ((lead & 0xF0) == 0xE0)
    need = 3;
  else if ((lead & 0xF8) == 0xF0)
    need = 4;
  // A real multi-byte sequence that continues past the limit is dropped whole;
  // stray continuation bytes are not a character and are cut at the limit.
  if (need > back) return cut;
  return limit;
}

std::string utf8_cut(std::string text, size_t limit) {
  text.resize(utf8_cut_length(text.data(), text.size(), limit));
  return text;
}

}  // namespace vdl
