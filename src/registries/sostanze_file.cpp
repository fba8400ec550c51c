#include "registries/sostanze_file.h"

#include <cstdlib>
#include <cstring>

#include "registries/materie_prime.h"

namespace vdl {

const char* const kMessaggioNomeVuoto = "Nome non valido: scrivi il nome della materia prima.";
const char* const kMessaggioNomeNonValido =
    "Nome non valido: usa solo lettere senza accenti, cifre, spazi\ne segni di punteggiatura (caratteri ASCII "
    "stampabili).";
const char* const kMessaggioDueModifiche =
    "Nuovo nome e modifica insieme: non è stato salvato nulla.\nSvuota uno dei due campi e premi di nuovo Salva.";
const char* const kMessaggioEliminaCambiato =
    "L'elemento scelto è cambiato: non è stato eliminato nulla.\nSelezionalo di nuovo e premi Elimina.";

RegistryFile sostanze_file(const char* path) {
  return RegistryFile{path ? path : kFileSostanze, RecordLayout::text_fields(2)};
}

bool sostanza_testo_valido(const std::string& text) {
  // One byte of the field is kept for the closing NUL: a text of 59 bytes passes, one of 60 does
  // not.
  if (text.empty() || text.size() > kFieldWidth - 1) return false;
  for (char ch : text) {
    auto c = static_cast<unsigned char>(ch);
    if (c < 0x20 || c > 0x7E) return false;
  }
  return true;
}

// Compares the number, not the text: "1", "01" and "1x" count as 1, while an empty flag gives 0.
bool Sostanza::is_eccipiente() const { return std::strtol(eccipiente.c_str(), nullptr, 10) == 1; }

Sostanza sostanza_da_record(const Record& record) {
  Sostanza s;
  s.nome = field_get(record, kCampoNome);
  if (!sostanza_testo_valido(s.nome)) s.nome.clear();
  s.eccipiente = field_get(record, kCampoEccipiente);
  // A flag emptied by the sort also ends here, so it reads as "0".
  if (!sostanza_testo_valido(s.eccipiente)) s.eccipiente = "0";
  return s;
}

Record sostanza_record(const char* nome, const char* eccipiente) {
  // The layout does not depend on the path, so the default file description serves for any file.
  Record r = empty_record(sostanze_file().layout);
  field_put(r, kCampoNome, nome ? nome : "");
  field_put(r, kCampoEccipiente, eccipiente ? eccipiente : "");
  return r;
}

const char* sostanza_nome_rifiutato(const char* nome) {
  if (!nome || !nome[0]) return kMessaggioNomeVuoto;
  // Every typed byte is judged, also those past the 59 that are stored: the
  // user is told about the accent rather than have it cut away unseen.
  for (const char* p = nome; *p; ++p) {
    auto c = static_cast<unsigned char>(*p);
    if (c < 0x20 || c > 0x7E) return kMessaggioNomeNonValido;
  }
  return nullptr;
}

namespace {

bool nome_valido(const Record& r) { return field_is_printable_ascii(r, kCampoNome); }

// A kept record as it is written back: the name, and the flag only when it is
// valid; every byte after each text zero.
void pulisci(Record& r) {
  bool flag_ok = field_is_printable_ascii(r, kCampoEccipiente);
  for (size_t field : {kCampoNome, kCampoEccipiente}) {
    char* start = &r[field];
    // A text that fills the field without a NUL is cut at 59 bytes, and its last byte becomes
    // zero. A name of 5 bytes keeps bytes 0 to 4 and has 5 to 59 cleared. An invalid flag gets
    // length 0, so its whole field is wiped.
    size_t len = (field == kCampoEccipiente && !flag_ok) ? 0 : strnlen(start, kFieldWidth - 1);
    std::memset(start + len, 0, kFieldWidth - len);
  }
}

EsitoSostanza dopo_scrittura(const char* path, std::vector<Record>* sorted) {
  // The change itself is stored; a failed sort leaves the file as it was
  // after the change, which the list then shows as it is.
  sostanze_ordina(path, sorted);
  return EsitoSostanza::kSalvata;
}

}  // namespace

std::vector<RegistryRow> sostanze_righe(const std::vector<Record>& records) {
  return registry_rows(records, nome_valido, [](const Record& r) { return field_get(r, kCampoNome); });
}

std::vector<RegistryRow> sostanze_elenco(const char* path) {
  return sostanze_righe(registry_read_all(sostanze_file(path)));
}

namespace {
// The plain sort, the insertion and the replacement all take this one rule, so a change here
// reaches all three.
SortRule regola_sostanze() {
  SortRule rule;
  rule.keep = nome_valido;
  rule.clean = pulisci;
  rule.less = order_by_field_bytes(kCampoNome);
  rule.min_records = 1;
  return rule;
}
}  // namespace

SortOutcome sostanze_ordina(const char* path, std::vector<Record>* sorted) {
  return registry_sort(sostanze_file(path), regola_sostanze(), sorted);
}

EsitoSostanza sostanza_aggiungi(const char* nome, const char* eccipiente, std::vector<Record>* sorted,
                                const char* path) {
  // Emptied before any check, so a refused call cannot leave the caller with records of an earlier
  // one.
  if (sorted) sorted->clear();
  if (sostanza_nome_rifiutato(nome)) return EsitoSostanza::kNomeRifiutato;
  // Appending and then sorting, in one rewrite: the same file as an append
  // followed by the sort.
  if (!registry_insert(sostanze_file(path), sostanza_record(nome, eccipiente ? eccipiente : "0"), regola_sostanze(),
                       sorted))
    return EsitoSostanza::kErroreFile;
  return EsitoSostanza::kSalvata;
}

EsitoSostanza sostanza_modifica(long index, const char* nome, bool eccipiente, std::vector<Record>* sorted,
                                const char* path) {
  if (sorted) sorted->clear();
  if (sostanza_nome_rifiutato(nome)) return EsitoSostanza::kNomeRifiutato;
  RegistryFile file = sostanze_file(path);
  // With 3 records, 0 to 2 pass and 3 is refused. Only the range is checked: that the record there
  // is still the one chosen is for the caller to establish.
  if (index < 0 || index >= registry_record_count(file)) return EsitoSostanza::kNessunRecord;
  SortRule rule = regola_sostanze();
  // A new name can move the record, so `index` must not be used again after a success.
  if (!registry_replace(file, index, sostanza_record(nome, eccipiente ? "1" : "0"), &rule, sorted))
    return EsitoSostanza::kErroreFile;
  return EsitoSostanza::kSalvata;
}

EsitoSostanza sostanza_elimina(long index, std::vector<Record>* sorted, const char* path) {
  if (sorted) sorted->clear();
  RegistryFile file = sostanze_file(path);
  if (index < 0 || index >= registry_record_count(file)) return EsitoSostanza::kNessunRecord;
  if (!registry_delete(file, index)) return EsitoSostanza::kErroreFile;
  return dopo_scrittura(path, sorted);
}

std::vector<RegistryRow> sostanze_cerca(const char* path, const char* query, std::vector<Record>* letti) {
  if (letti) letti->clear();
  // ELM_FOUND and INDEX_FOUND still hold the previous search after this return; only `letti` has
  // been emptied.
  if (!query || !query[0]) return {};
  RegistryFile file = sostanze_file(path);
  if (registry_record_count(file) <= 0) return {};
  std::vector<Record> own;
  std::vector<Record>& records = letti ? *letti : own;
  if (!read_all_records(file.path, file.layout, records)) return {};
  // Cleared only once the read has succeeded. Every slot is emptied because a search with 2 rows
  // after one with 5 would otherwise leave three old entries behind.
  for (auto& s : ELM_FOUND) s.clear();
  for (auto& s : INDEX_FOUND) s.clear();
  std::vector<RegistryRow> rows = registry_search_records(records, kCampoNome, query, kSlotsRicerca);
  for (size_t k = 0; k < rows.size(); ++k) {
    ELM_FOUND[k] = rows[k].text;
    // Slot k of both arrays describes row k; the record index is stored as decimal text.
    INDEX_FOUND[k] = std::to_string(rows[k].index);
  }
  return rows;
}

}  // namespace vdl

void ordina_sostanze() { vdl::sostanze_ordina(); }
