/*
 * Converts between the two short texts of a position file and the millimetre point used in print.
 * Reading goes from raw fields in file order (leggi_campi), through the swap for Asp
 * (leggi_posizione), to numbers laid over the fallbacks (posizione_stampa). salva_posizione goes
 * the other way, so its swap and field sizes must stay in step with the reading side.
 */
#include "printing/print_positions.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "common/fixed_text.h"
#include "storage/crypto_file.h"
#include "storage/record_file.h"

namespace vdl {
namespace {

constexpr size_t kCampo = 10;
constexpr size_t kCaratteri = 9;

// Decimal prefix of `text`: blanks, sign, digits; saturated at +-10^12 so
// that no text can overflow.
long long prefisso(std::string_view text) {
  size_t i = 0;
  while (i < text.size() && (text[i] == ' ' || text[i] == '\t' || text[i] == '\n' || text[i] == '\r' ||
                             text[i] == '\v' || text[i] == '\f'))
    ++i;
  bool negativo = false;
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) {
    negativo = text[i] == '-';
    ++i;
  }
  // The cap is applied after each digit, so the product never exceeds 10^13 + 9 and long long
  // cannot overflow. Reading stops at the first other character: "12a" gives 12.
  long long v = 0;
  for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i)
    v = std::min(v * 10 + (text[i] - '0'), 1000000000000LL);
  return negativo ? -v : v;
}

std::string campo(const char* bytes) {
  // The count also stops at nine characters, so a field without a zero byte does not run into the
  // next one.
  size_t n = 0;
  while (n < kCaratteri && bytes[n]) ++n;
  return std::string(bytes, n);
}

}  // namespace

const char* file_posizione(BloccoStampa blocco) {
  switch (blocco) {
    case BloccoStampa::Timbro:
      return "coordinate.bin";
    case BloccoStampa::Testo:
      return "coordinate_testo.bin";
    case BloccoStampa::Data:
      return "coordinate_data.bin";
    case BloccoStampa::Asp:
      return "coordinate_asp.bin";
  }
  return "coordinate.bin";
}

PuntoMm ripiego_stampa(BloccoStampa blocco) {
  switch (blocco) {
    case BloccoStampa::Timbro:
      return {138, 75};
    case BloccoStampa::Testo:
      return {30, 30};
    case BloccoStampa::Data:
      return {92, 87};
    case BloccoStampa::Asp:
      return {45, 150};
  }
  return {0, 0};
}

PuntoMm default_finestra(BloccoStampa blocco) {
  switch (blocco) {
    case BloccoStampa::Timbro:
      return {130, 68};
    case BloccoStampa::Testo:
      return {10, 50};
    case BloccoStampa::Data:
      return {100, 81};
    case BloccoStampa::Asp:
      return {110, 36};
  }
  return {0, 0};
}

CampiPosizione leggi_campi(BloccoStampa blocco) {
  // When the file cannot be opened the buffer stays zero, and both fields come out empty.
  char buf[2 * kCampo] = {};
  if (FILE* fp = vdl_crypto_fopen(file_posizione(blocco), "rb")) {
    vdl_crypto_fread(buf, 1, sizeof buf, fp);
    vdl_crypto_fclose(fp);
  }
  return {campo(buf), campo(buf + kCampo)};
}

TestiPosizione leggi_posizione(BloccoStampa blocco) {
  CampiPosizione c = leggi_campi(blocco);
  if (blocco == BloccoStampa::Asp) return {c.secondo, c.primo};
  return {c.primo, c.secondo};
}

int valore_campo(std::string_view field) {
  // Nine characters give at most 999999999, which fits an int.
  return static_cast<int>(prefisso(field.substr(0, std::min(field.size(), kCaratteri))));
}

PuntoMm posizione_stampa(BloccoStampa blocco) {
  TestiPosizione t = leggi_posizione(blocco);
  PuntoMm p = ripiego_stampa(blocco);
  // Each axis falls back on its own: for Timbro, a stored X of "140" and an empty Y give {140,
  // 75}. A text without digits is not empty, so it gives 0 rather than the fallback.
  if (!t.x.empty()) p.x = valore_campo(t.x);
  if (!t.y.empty()) p.y = valore_campo(t.y);
  return p;
}

bool salva_posizione(BloccoStampa blocco, std::string_view x, std::string_view y) {
  std::string_view primo = blocco == BloccoStampa::Asp ? y : x;
  std::string_view secondo = blocco == BloccoStampa::Asp ? x : y;
  std::string bytes(2 * kCampo, '\0');
  // Cutting at nine bytes leaves the tenth byte of each field zero as its terminator.
  size_t n1 = utf8_cut_length(primo.data(), primo.size(), kCaratteri);
  size_t n2 = utf8_cut_length(secondo.data(), secondo.size(), kCaratteri);
  if (n1) std::memcpy(&bytes[0], primo.data(), n1);
  if (n2) std::memcpy(&bytes[kCampo], secondo.data(), n2);
  return atomic_replace(file_posizione(blocco), bytes);
}

std::string passo_posizione(std::string_view text, int delta, int max_chars) {
  max_chars = std::clamp(max_chars, 2, 9);
  long long massimo = 1;
  for (int i = 0; i < max_chars; ++i) massimo *= 10;
  // With max_chars 4, massimo is 10000 here, so minimo is -(1000 - 1) = -999; the next line then
  // makes massimo 9999. The minus sign takes one of the characters.
  long long minimo = -(massimo / 10 - 1);
  massimo -= 1;
  // Clamping before the step brings an oversized text into range first: "12345" with 4 characters
  // and delta -1 gives 9998.
  long long v = std::clamp(prefisso(text), minimo, massimo);
  v = std::clamp(v + delta, minimo, massimo);
  char out[24];
  std::snprintf(out, sizeof out, "%lld", v);
  return out;
}

}  // namespace vdl
