/*
 * Stores and recalls one region as a fixed-width text field. leggi_regione trims the field and
 * looks it up in Regioni_italia, giving an index on a match and the text itself otherwise.
 * scrivi_regione passes its text through regione_da_salvare first, so the reader meets the same
 * trimmed and bounded form. A file that cannot be opened or yields no bytes gives the default
 * result.
 */
#include "composer/regione_file.h"

#include <glib.h>

#include <cstring>
#include <string_view>

#include "common/fixed_text.h"
#include "storage/crypto_file.h"
#include "storage/record_file.h"

const char* const Regioni_italia[kNumeroRegioni] = {
    "Abruzzo",
    "Basilicata",
    "Calabria",
    "Campania",
    "Emilia-Romagna",
    "Friuli-Venezia Giulia",
    "Lazio",
    "Liguria",
    "Lombardia",
    "Marche",
    "Molise",
    "Piemonte",
    "Puglia",
    "Sardegna",
    "Sicilia",
    "Toscana",
    "Trentino-Alto Adige",
    "Umbria",
    "Valle d'Aosta",
    "Veneto",
};

namespace vdl {
namespace {

std::string_view trimmed(std::string_view s) {
  while (!s.empty() && g_ascii_isspace(s.front())) s.remove_prefix(1);
  while (!s.empty() && g_ascii_isspace(s.back())) s.remove_suffix(1);
  return s;
}

}  // namespace

RegioneSalvata leggi_regione(const char* path) {
  RegioneSalvata out;
  FILE* fp = vdl_crypto_fopen(path, "rb");
  if (!fp) return out;
  char field[kFieldWidth] = {};
  size_t got = vdl_crypto_fread(field, 1, sizeof field, fp);
  vdl_crypto_fclose(fp);
  if (got == 0) return out;
  // Forces an end inside the buffer, so strlen stays within it even when all 60 bytes were filled;
  // after a shorter read the zeroed buffer already ends the text.
  field[kFieldWidth - 1] = '\0';
  std::string text(trimmed(std::string_view(field, std::strlen(field))));
  if (text.empty()) return out;
  for (int i = 0; i < kNumeroRegioni; ++i) {
    if (g_ascii_strcasecmp(text.c_str(), Regioni_italia[i]) == 0) {
      out.tipo = RegioneSalvata::Tipo::kIndice;
      out.indice = i;
      return out;
    }
  }
  out.tipo = RegioneSalvata::Tipo::kTesto;
  out.testo = std::move(text);
  return out;
}

std::string regione_da_salvare(const char* text) {
  if (!text) return {};
  std::string_view s = trimmed(text);
  s = s.substr(0, utf8_cut_length(s.data(), s.size(), kFieldWidth - 1));
  // The cut can fall just after a blank inside the text, so the new end is trimmed again.
  return std::string(trimmed(s));
}

bool scrivi_regione(const char* text, const char* path) {
  std::string region = regione_da_salvare(text);
  if (region.empty()) return false;
  std::string field(kFieldWidth, '\0');
  field_put(field.data(), region.c_str(), kFieldWidth);
  return atomic_replace(path, field);
}

}  // namespace vdl
