#include "access/access_rules.h"

#include <glib.h>

#include <cstring>
#include <vector>

namespace vdl {
namespace {

constexpr uint64_t kFnvPrime = 1099511628211ull;  // 0x100000001B3

// Splits at line feeds into at most `max_pieces` pieces; the last piece keeps
// whatever follows (line feeds included), as g_strsplit does.
std::vector<std::string_view> split_lines(std::string_view text, size_t max_pieces) {
  std::vector<std::string_view> pieces;
  size_t start = 0;
  while (pieces.size() + 1 < max_pieces) {
    size_t nl = text.find('\n', start);
    if (nl == std::string_view::npos) break;
    pieces.push_back(text.substr(start, nl - start));
    start = nl + 1;
  }
  pieces.push_back(text.substr(start));
  return pieces;
}

enum class IntegerValue { none, zero, nonzero };

// The integer value of a text as atoi reads it: leading blanks, an optional
// sign, then decimal digits. Only "is it zero" matters here, so there is no
// overflow to worry about: any nonzero digit makes it nonzero. `none` when
// there is no digit at all (atoi would give 0).
IntegerValue integer_value(std::string_view text) {
  size_t i = 0;
  while (i < text.size() && g_ascii_isspace(text[i])) ++i;
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) ++i;
  IntegerValue value = IntegerValue::none;
  for (; i < text.size() && g_ascii_isdigit(text[i]); ++i) {
    if (text[i] != '0') return IntegerValue::nonzero;
    value = IntegerValue::zero;
  }
  return value;
}

}  // namespace

ProtezioneSetting parse_protezione(std::string_view text) {
  std::vector<std::string_view> pieces = split_lines(text, 3);
  if (pieces[0] != kProtezioneTag || pieces.size() < 2) return ProtezioneSetting::malformed;
  switch (integer_value(pieces[1])) {
    case IntegerValue::nonzero:
      return ProtezioneSetting::on;
    case IntegerValue::zero:
      return ProtezioneSetting::off;
    case IntegerValue::none:
      break;
  }
  return ProtezioneSetting::malformed;
}

std::string format_protezione(bool on) { return std::string(kProtezioneTag) + "\n" + (on ? "1" : "0") + "\n"; }

uint64_t parse_hex_prefix(std::string_view text) {
  uint64_t value = 0;
  for (char c : text) {
    int digit = g_ascii_xdigit_value(c);
    if (digit < 0) break;
    if (value > (UINT64_MAX >> 4)) return UINT64_MAX;
    value = (value << 4) | static_cast<uint64_t>(digit);
  }
  return value;
}

bool parse_access(std::string_view text, AccessConfig* out) {
  std::vector<std::string_view> pieces = split_lines(text, 4);
  if (pieces.size() < 4 || pieces[0] != kAccessTag) return false;
  if (out) {
    out->user.assign(pieces[1]);
    out->salt = parse_hex_prefix(pieces[2]);
    out->hash = parse_hex_prefix(pieces[3]);
  }
  return true;
}

std::string format_access(const AccessConfig& config) {
  char numbers[2 * 17 + 1];
  g_snprintf(numbers, sizeof numbers, "%016" G_GINT64_MODIFIER "x\n%016" G_GINT64_MODIFIER "x\n",
             static_cast<guint64>(config.salt), static_cast<guint64>(config.hash));
  return std::string(kAccessTag) + "\n" + config.user + "\n" + numbers;
}

uint64_t password_hash(uint64_t salt, std::string_view user, std::string_view password, uint64_t mix) {
  uint64_t w = salt ^ mix;
  for (int r = 0; r < kHashRounds; ++r) {
    uint64_t s = w;
    for (unsigned char c : user) s = (s ^ c) * kFnvPrime;
    s = (s ^ 0x3Au) * kFnvPrime;
    for (unsigned char c : password) s = (s ^ c) * kFnvPrime;
    w = (s ^ static_cast<uint64_t>(r)) * kFnvPrime;
  }
  return w;
}

uint64_t salt_from_time(int64_t time_us) {
  uint64_t us = static_cast<uint64_t>(time_us);
  uint64_t seconds = static_cast<uint64_t>(time_us / G_USEC_PER_SEC);
  return us ^ (seconds << 32);
}

void trim_blanks(std::string& text) {
  size_t end = text.size();
  while (end > 0 && g_ascii_isspace(text[end - 1])) --end;
  size_t start = 0;
  while (start < end && g_ascii_isspace(text[start])) ++start;
  // Shifting in place keeps the buffer, so a secret leaves no copy behind.
  if (start > 0) std::memmove(&text[0], &text[start], end - start);
  text.resize(end - start);
}

std::string normalize_user(std::string_view typed) {
  std::string user(typed);
  for (char& c : user)
    if (static_cast<unsigned char>(c) < 0x20 || c == 0x7f) c = ' ';
  trim_blanks(user);
  return user;
}

void secure_clear(void* data, size_t length) {
  if (!data || length == 0) return;
  volatile unsigned char* p = static_cast<volatile unsigned char*>(data);
  while (length--) *p++ = 0;
}

SecretText::SecretText(const char* text) {
  size_t n = text ? std::strlen(text) : 0;
  text_.reserve(n);
  text_.assign(text ? text : "", n);
}

SecretText::~SecretText() { wipe(); }

void SecretText::trim() { trim_blanks(text_); }

void SecretText::wipe() {
  // Clear the whole buffer, slack included, then forget the length.
  text_.resize(text_.capacity());
  secure_clear(&text_[0], text_.size());
  text_.clear();
}

}  // namespace vdl
