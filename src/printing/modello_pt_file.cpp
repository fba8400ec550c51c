/*
 * Keeps the chosen plan form in memory and in a 60-byte file field. Reading and choosing both go
 * through an index into Modelli_pt, so unknown text falls back to form 0, and both set
 * Modello_pt_letto, after which the file is not read again until a reset.
 */
#include "printing/modello_pt_file.h"

#include <glib.h>

#include <cstdio>
#include <string>

#include "storage/crypto_file.h"
#include "storage/record_file.h"

const char* const Modelli_pt[kModelliPt] = {"piano-terapeutico.png", "pt_morvento.png"};
const char* const Modelli_pt_caption[kModelliPt] = {"Piano Terapeutico Standard", "Piano Terapeutico Morvento"};

vdl::FixedText<60> modello("piano-terapeutico.png");
bool Modello_pt_letto = false;
bool Caricamento_modello_pt = false;

namespace vdl {

int modello_pt_da_testo(const char* text, size_t length) {
  if (!text) return 0;
  if (length > kFieldWidth - 1) length = kFieldWidth - 1;
  std::string s(text, length);
  // Dropping the NUL padding first lets the trimming below reach blanks that stand between the
  // name and the padding.
  s.resize(std::string(s.c_str()).size());  // up to the first NUL
  size_t b = 0, e = s.size();
  while (b < e && g_ascii_isspace(s[b])) ++b;
  while (e > b && g_ascii_isspace(s[e - 1])) --e;
  s = s.substr(b, e - b);
  if (g_ascii_strcasecmp(s.c_str(), Modelli_pt[1]) == 0 || g_ascii_strcasecmp(s.c_str(), Modelli_pt_caption[1]) == 0)
    return 1;
  return 0;
}

int modello_pt_corrente() { return modello == Modelli_pt[1] ? 1 : 0; }

bool scegli_modello_pt(int index) {
  if (index != 1) index = 0;
  modello = Modelli_pt[index];
  // Set before the write, so that even after a failed write carica_modello_pt does not replace the
  // choice with the file's old content.
  Modello_pt_letto = true;
  std::string field(kFieldWidth, '\0');
  field_put(field.data(), modello.c_str());
  return atomic_replace(kModelloPtFile, field);
}

void modello_pt_reset() {
  modello = Modelli_pt[0];
  Modello_pt_letto = false;
  Caricamento_modello_pt = false;
}

}  // namespace vdl

void carica_modello_pt() {
  if (Modello_pt_letto) return;
  char buf[vdl::kFieldWidth] = {};
  size_t got = 0;
  if (FILE* fp = vdl_crypto_fopen(kModelloPtFile, "rb")) {
    got = vdl_crypto_fread(buf, 1, sizeof buf, fp);
    vdl_crypto_fclose(fp);
  }
  // A file that cannot be opened leaves got at 0, which gives form 0; the flag is set then too, so
  // the file is not tried again.
  modello = Modelli_pt[vdl::modello_pt_da_testo(buf, got)];
  Modello_pt_letto = true;
}
