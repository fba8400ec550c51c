#include "registries/pazienti_file.h"

#include <cstring>

#include <glib.h>
#include <limits>

#include "shell/shell_rules.h"

namespace vdl {

RegistryFile pazienti_file(const char* path) {
  return RegistryFile{path ? path : kFilePazienti, RecordLayout::text_fields(kCampiPaziente)};
}

// The sort key starts at byte 0 * 60 = 0, since the name is the first field; moving it in
// CampoPaziente moves the key with it.
SortRule regola_pazienti() {
  SortRule rule;
  rule.less = order_by_field_folded(kPazienteNome * kFieldWidth);
  rule.min_records = 2;
  return rule;
}

std::string paziente_campo(const Record& record, size_t campo) { return campo_di(record, campo, kCampiPaziente); }

Record paziente_record(const std::array<std::string, kCampiPaziente>& campi) {
  return record_di(pazienti_file().layout, campi.data(), campi.size());
}

std::vector<RegistryRow> pazienti_righe(const std::vector<Record>& records) {
  return registry_rows(
      records, [](const Record& r) { return field_has_text(r, kPazienteNome * kFieldWidth); },
      [](const Record& r) { return paziente_campo(r, kPazienteNome); });
}

std::vector<RegistryRow> pazienti_cerca(const std::vector<Record>& records, const char* query) {
  return registry_search_records(records, kPazienteNome * kFieldWidth, query, std::numeric_limits<size_t>::max());
}

std::vector<RegistryRow> pazienti_cerca_file(const char* path, const char* query, std::vector<Record>* records) {
  std::vector<RegistryRow> rows;
  if (records) records->clear();
  if (!query || !query[0]) return rows;
  RegistryFile file = pazienti_file(path);
  std::string bytes;
  if (!read_whole(file.path, bytes)) return rows;
  const size_t size = file.layout.record_size;
  const size_t n = bytes.size() / size;
  if (records) records->resize(n);
  const Ricerca ricerca(query);
  for (size_t i = 0; i < n; ++i) {
    const char* field = bytes.data() + i * size + kPazienteNome * kFieldWidth;
    char name[kFieldWidth];
    size_t len = strnlen(field, kFieldWidth - 1);
    std::memcpy(name, field, len);
    name[len] = '\0';
    if (!ricerca.trova_in(name)) continue;
    std::string text(name, len);
    if (records) {
      Record& r = (*records)[i];
      r.assign(bytes, i * size, size);
      force_field_terminators(r, file.layout);
    }
    rows.push_back({static_cast<long>(i), std::move(text)});
  }
  return rows;
}

void maiuscole(std::string& text) {
  if (g_utf8_validate(text.data(), static_cast<gssize>(text.size()), nullptr)) {
    gchar* upper = g_utf8_strup(text.data(), static_cast<gssize>(text.size()));
    text = upper;
    g_free(upper);
    return;
  }
  for (char& c : text)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
}

Esito paziente_inserisci(const std::array<std::string, kCampiPaziente>& campi, std::vector<Record>* written) {
  return inserisci_record(pazienti_file(), paziente_record(campi), campi.data(), campi.size(), regola_pazienti(),
                          written);
}

// The edits go onto the record just read from the file, so untouched fields keep their stored
// values. The sort may move the record, so after a success the old `index` is no longer reliable
// and the caller should list `written` instead.
Esito paziente_salva_modifiche(long index, const Record& atteso, const std::array<std::string, kCampiPaziente>& buffers,
                               std::vector<Record>* written) {
  if (written) written->clear();
  RegistryFile file = pazienti_file();
  Record stored;
  Esito check = controlla_record(file, index, atteso, stored);
  if (check != Esito::kFatto) return check;
  applica_buffer(stored, buffers.data(), buffers.size());
  // A patient without a name is neither listed nor found by a search.
  if (paziente_campo(stored, kPazienteNome).empty()) return Esito::kNomeVuoto;
  SortRule rule = regola_pazienti();
  if (!registry_replace(file, index, stored, &rule, written)) return Esito::kErroreFile;
  return Esito::kFatto;
}

// No sort rule is needed here, because taking one record out can't disturb the order of the rest.
// The records after it move down by one index.
Esito paziente_elimina(long index, const Record& atteso, std::vector<Record>* written) {
  if (written) written->clear();
  RegistryFile file = pazienti_file();
  Record stored;
  Esito check = controlla_record(file, index, atteso, stored);
  if (check != Esito::kFatto) return check;
  if (!registry_delete(file, index, written)) return Esito::kErroreFile;
  return Esito::kFatto;
}

bool riga_ancora_valida(const std::string& testo_record, const std::string& testo_riga) {
  return testo_riga == testo_record || testo_riga == testo_valido(testo_record);
}

PazienteRicetta paziente_per_ricetta(const Record& r) {
  PazienteRicetta p;
  p.nome = paziente_campo(r, kPazienteNome);
  p.indirizzo = paziente_campo(r, kPazienteIndirizzo);
  p.citta = paziente_campo(r, kPazienteCitta);
  p.telefono = paziente_campo(r, kPazienteTelefono);
  p.codice = paziente_campo(r, kPazienteCodice);
  p.eta = paziente_campo(r, kPazienteEta);
  p.sesso = paziente_campo(r, kPazienteSesso);
  p.asp = paziente_campo(r, kPazienteAsp);
  return p;
}

TestiFinestra paziente_testi_ricetta(const Record& r) {
  return {
      {"entry_cod", testo_valido(paziente_campo(r, kPazienteCodice))},
      {"entry_eta", testo_valido(paziente_campo(r, kPazienteEta))},
      {"entry_sex", testo_valido(paziente_campo(r, kPazienteSesso))},
      {"entry_asp", testo_valido(paziente_campo(r, kPazienteAsp))},
  };
}

Esito paziente_scegli_per_ricetta(long index, const std::string& riga, TestiFinestra* testi, const char* path,
                                  PazienteRicetta* paziente) {
  if (testi) testi->clear();
  RegistryFile file = pazienti_file(path);
  if (index < 0 || index >= registry_record_count(file)) return Esito::kNessunRecord;
  Record r;
  if (!read_record(file.path, file.layout, index, r)) return Esito::kNessunRecord;
  if (!riga_ancora_valida(paziente_campo(r, kPazienteNome), riga)) return Esito::kElencoCambiato;
  if (paziente) *paziente = paziente_per_ricetta(r);
  if (testi) *testi = paziente_testi_ricetta(r);
  return Esito::kFatto;
}

}  // namespace vdl

long elementi_file(const char* path) {
  return vdl::registry_record_count(vdl::pazienti_file(path ? path : vdl::kFilePazienti));
}

bool struct_order(const char* path) {
  return vdl::registry_sort(vdl::pazienti_file(path), vdl::regola_pazienti()) != vdl::SortOutcome::kFailed;
}
