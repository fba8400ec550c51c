#include "registries/titoli_file.h"

#include <glib.h>

#include <vector>

#include "storage/record_file.h"

namespace vdl {

namespace {

const RecordLayout& layout_titoli() {
  static const RecordLayout layout = RecordLayout::text_fields(3);
  return layout;
}

std::string pulito(const std::string& t) {
  size_t a = 0, b = t.size();
  while (a < b && g_ascii_isspace(t[a])) ++a;
  while (b > a && g_ascii_isspace(t[b - 1])) --b;
  return t.substr(a, b - a);
}

}  // namespace

std::optional<TitoloLotto> titolo_lotto(const std::string& nome, const char* path) {
  std::vector<Record> records;
  read_all_records(path, layout_titoli(), records);
  for (const Record& r : records)
    if (field_get(r, 0) == nome) return TitoloLotto{field_get(r, 60), field_get(r, 120)};
  return std::nullopt;
}

bool salva_titolo_lotto(const std::string& nome, const TitoloLotto& titolo, std::string* errore, const char* path) {
  TitoloLotto t{pulito(titolo.thc), pulito(titolo.cbd)};
  bool ok = true;
  percentuale_da_testo(t.thc, &ok);
  if (!ok) {
    if (errore) *errore = "Titolo THC non valido: scrivi la percentuale (22, 6,3, 5-8, < 1)";
    return false;
  }
  percentuale_da_testo(t.cbd, &ok);
  if (!ok) {
    if (errore) *errore = "Titolo CBD non valido: scrivi la percentuale (22, 6,3, 5-8, < 1)";
    return false;
  }
  std::vector<Record> records;
  if (read_all_records_checked(path, layout_titoli(), records) != ReadCheck::kComplete) {
    if (errore) *errore = "Impossibile leggere il file dei titoli";
    return false;
  }
  std::vector<Record> nuovi;
  bool cambiato = false;
  for (const Record& r : records) {
    if (field_get(r, 0) == nome) {
      cambiato = true;
      continue;
    }
    nuovi.push_back(r);
  }
  if (!t.thc.empty() || !t.cbd.empty()) {
    Record r = empty_record(layout_titoli());
    field_put(r, 0, nome.c_str());
    field_put(r, 60, t.thc.c_str());
    field_put(r, 120, t.cbd.c_str());
    nuovi.push_back(r);
    cambiato = true;
  }
  if (!cambiato) return true;
  if (!rewrite_records(path, layout_titoli(), nuovi)) {
    if (errore) *errore = "Impossibile scrivere il file dei titoli";
    return false;
  }
  return true;
}

bool rinomina_titolo_lotto(const std::string& vecchio, const std::string& nuovo, const char* path) {
  if (vecchio == nuovo) return true;
  std::optional<TitoloLotto> t = titolo_lotto(vecchio, path);
  if (!t) return true;
  if (!salva_titolo_lotto(nuovo, *t, nullptr, path)) return false;
  return salva_titolo_lotto(vecchio, TitoloLotto{}, nullptr, path);
}

Titolo titolo_da_lotto(const TitoloLotto& lotto) {
  Titolo t;
  t.thc = percentuale_da_testo(lotto.thc, nullptr);
  t.cbd = percentuale_da_testo(lotto.cbd, nullptr);
  return t;
}

Titolo titolo_materia_prima(const std::string& nome, const char* path) {
  Titolo t = titolo_dal_nome(nome);
  if (!t.vuoto()) return t;
  if (std::optional<TitoloLotto> l = titolo_lotto(nome, path)) return titolo_da_lotto(*l);
  return t;
}

FonteTitolo fonte_titolo(const std::string& nome, const char* path) {
  if (!titolo_dal_nome(nome).vuoto()) return FonteTitolo::kNome;
  if (std::optional<TitoloLotto> l = titolo_lotto(nome, path))
    if (!titolo_da_lotto(*l).vuoto()) return FonteTitolo::kLotto;
  return FonteTitolo::kNessuna;
}

}  // namespace vdl
