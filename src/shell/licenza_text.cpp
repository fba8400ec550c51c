#include "shell/licenza_text.h"

#include <glib.h>

#include "common/paths.h"
#include "common/raii.h"

namespace vdl {

namespace {

constexpr const char kSostituto[] = "\xEF\xBF\xBD";  // U+FFFD

// The test ignores the locale, so no byte of an accented UTF-8 letter counts as white space.
bool spazio(char c) { return g_ascii_isspace(static_cast<guchar>(c)); }

bool ha_testo(const std::string& riga) {
  for (char c : riga)
    if (!spazio(c)) return true;
  return false;
}

TagLicenza tag_dopo_titolo(const std::string& riga) {
  if (riga.size() >= 11 && riga.compare(0, 11, "ATTENZIONE:") == 0) return TagLicenza::Avviso;
  // Only one digit is accepted: "1. Oggetto" is a heading, but "10. Oggetto" is not, as its second
  // byte is '0'.
  if (riga.size() >= 3 && g_ascii_isdigit(static_cast<guchar>(riga[0])) && riga[1] == '.' && spazio(riga[2]))
    return TagLicenza::Sezione;
  if (riga.compare(0, 2, "- ") == 0) return TagLicenza::Elenco;
  return TagLicenza::Nessuno;
}

// Windows-1252 to UTF-8 through iconv; a byte iconv refuses becomes U+FFFD and
// the conversion goes on after it.
std::string da_windows_1252(const std::string& bytes) {
  std::string out;
  size_t pos = 0;
  while (pos < bytes.size()) {
    gsize letti = 0, scritti = 0;
    GError* raw = nullptr;
    GCharPtr pezzo(g_convert(bytes.data() + pos, static_cast<gssize>(bytes.size() - pos), "UTF-8", "WINDOWS-1252",
                             &letti, &scritti, &raw));
    GErrorPtr err(raw);
    if (pezzo) {
      // Appended by length, so text after a NUL is kept; licenza_in_utf8 replaces the NUL later.
      out.append(pezzo.get(), scritti);
      break;
    }
    if (!err || err->code != G_CONVERT_ERROR_ILLEGAL_SEQUENCE) {
      // No converter at all: keep what is valid, mark the rest.
      GCharPtr valido(g_utf8_make_valid(bytes.data() + pos, static_cast<gssize>(bytes.size() - pos)));
      out += valido.get();
      break;
    }
    // Convert what came before the refused byte, then mark that byte.
    if (letti > 0) {
      GCharPtr prima(g_convert(bytes.data() + pos, static_cast<gssize>(letti), "UTF-8", "WINDOWS-1252", nullptr,
                               &scritti, nullptr));
      if (prima) out.append(prima.get(), scritti);
    }
    out += kSostituto;
    // If the third of four bytes is refused, `letti` is 2 and `pos` goes from 0 to 3. It grows by
    // at least one each round, so the loop ends.
    pos += letti + 1;
  }
  return out;
}

// Valid UTF-8 apart from NUL bytes (which the check alone would refuse).
bool utf8_salvo_nul(const std::string& bytes) {
  size_t inizio = 0;
  for (;;) {
    size_t fine = bytes.find('\0', inizio);
    // Each stretch between NULs is checked alone; after a final NUL the last stretch is empty and
    // passes.
    size_t n = (fine == std::string::npos ? bytes.size() : fine) - inizio;
    if (!g_utf8_validate(bytes.data() + inizio, static_cast<gssize>(n), nullptr)) return false;
    if (fine == std::string::npos) return true;
    inizio = fine + 1;
  }
}

}  // namespace

const char* const kPercorsiLicenza[4] = {paths::kLicenza, VDL_FILE_LICENZA, "COPYING", "../COPYING"};

const char* nome_tag_licenza(TagLicenza tag) {
  switch (tag) {
    case TagLicenza::Titolo:
      return "titolo_licenza";
    case TagLicenza::Avviso:
      return "avviso_licenza";
    case TagLicenza::Sezione:
      return "sezione_licenza";
    case TagLicenza::Elenco:
      return "elenco_licenza";
    case TagLicenza::Nessuno:
      break;
  }
  return nullptr;
}

std::vector<RigaLicenza> classifica_licenza(const std::string& testo) {
  std::vector<RigaLicenza> righe;
  bool titolo_trovato = false;
  size_t inizio = 0;
  for (;;) {
    size_t fine = testo.find('\n', inizio);
    std::string riga = testo.substr(inizio, fine == std::string::npos ? std::string::npos : fine - inizio);
    TagLicenza tag;
    if (!titolo_trovato && ha_testo(riga)) {
      tag = TagLicenza::Titolo;
      titolo_trovato = true;
    } else {
      tag = tag_dopo_titolo(riga);
    }
    righe.push_back({std::move(riga), tag});
    // Tested after the push, so "a\n" gives "a" and an empty line, and an empty text gives one
    // empty line. Joining the lines depends on this.
    if (fine == std::string::npos) break;
    inizio = fine + 1;
  }
  return righe;
}

std::string licenza_in_utf8(const std::string& bytes) {
  // The choice covers the whole file: one invalid byte makes all of it read as Windows-1252,
  // including any accents already in UTF-8.
  std::string testo = utf8_salvo_nul(bytes) ? bytes : da_windows_1252(bytes);
  // A NUL would end the text early in the viewer.
  std::string out;
  out.reserve(testo.size());
  for (char c : testo) {
    if (c == '\0')
      out += kSostituto;
    else
      out += c;
  }
  return out;
}

std::optional<std::string> leggi_licenza() {
  for (const char* percorso : kPercorsiLicenza) {
    gchar* dati = nullptr;
    gsize n = 0;
    // An empty file that can be read counts as found and ends the search with an empty text.
    if (!g_file_get_contents(percorso, &dati, &n, nullptr)) continue;
    GCharPtr tieni(dati);
    return licenza_in_utf8(std::string(dati, n));
  }
  return std::nullopt;
}

}  // namespace vdl
