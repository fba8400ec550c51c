// The patients file "pazienti.bin": 600-byte records of ten text fields, kept
// in order of the name (ASCII letters folded, equal names keep their order,
// every record kept), and the copy of a chosen patient into the prescription.
#pragma once

#include <array>
#include <cstddef>
#include <string>
#include <vector>

#include "registries/medici_file.h"
#include "registries/registry_file.h"

namespace vdl {

constexpr const char* kFilePazienti = "pazienti.bin";
constexpr size_t kCampiPaziente = 10;
constexpr size_t kRecordPaziente = kCampiPaziente * kFieldWidth;  // 600

enum CampoPaziente : size_t {
  kPazienteNome = 0,
  kPazienteIndirizzo,
  kPazienteCitta,
  kPazienteProvincia,
  kPazienteCap,
  kPazienteTelefono,
  kPazienteCodice,
  kPazienteEta,
  kPazienteSesso,
  kPazienteAsp,
};

RegistryFile pazienti_file(const char* path = kFilePazienti);
SortRule regola_pazienti();

std::string paziente_campo(const Record& record, size_t campo);
Record paziente_record(const std::array<std::string, kCampiPaziente>& campi);

// The full listing: every record with a non-empty name, with its index.
std::vector<RegistryRow> pazienti_righe(const std::vector<Record>& records);
// The search: every record whose name contains `query` (search-box rule),
// whatever its characters; no limit on the number of matches. An empty query
// finds nothing.
std::vector<RegistryRow> pazienti_cerca(const std::vector<Record>& records, const char* query);

// The same search over the file, read once: `records` receives one slot per
// record of the file, filled only for the matches (the others stay empty), so
// a search does not copy every record.
std::vector<RegistryRow> pazienti_cerca_file(const char* path, const char* query, std::vector<Record>* records);

// The name typed on the insertion page, upper-cased by the UTF-8 rules of
// the toolkit ("nicolò" -> "NICOLÒ"); a text that is not UTF-8 has only its
// ASCII letters upper-cased.
void maiuscole(std::string& text);

// Adds a patient (every field required) and sorts the file in the same
// atomic rewrite (no sort while the file held no record).
Esito paziente_inserisci(const std::array<std::string, kCampiPaziente>& campi, std::vector<Record>* written = nullptr);
// Saves the edit buffers ("X": untouched) into record `index`, if it is
// still `atteso`, and sorts, in one atomic rewrite. An edit that would leave
// the name empty is refused.
Esito paziente_salva_modifiche(long index, const Record& atteso, const std::array<std::string, kCampiPaziente>& buffers,
                               std::vector<Record>* written = nullptr);
// Deletes record `index` if it is still `atteso`.
Esito paziente_elimina(long index, const Record& atteso, std::vector<Record>* written = nullptr);

// Whether a list row still names the record at its index: the record's name
// is the row's text (as stored, or as shown once made valid UTF-8).
bool riga_ancora_valida(const std::string& testo_record, const std::string& testo_riga);

// The patient as the registry hands it over to a prescription: a plain
// record of texts (the composer copies it into its state).
struct PazienteRicetta {
  std::string nome, indirizzo, citta, telefono, codice, eta, sesso, asp;
};
PazienteRicetta paziente_per_ricetta(const Record& record);

// Choosing a patient for the prescription: record `index`, listed with the
// text `riga`. When the record is still that patient, `paziente` receives
// it and `testi` the window's entries (`entry_cod`, `entry_eta`, `entry_sex`,
// `entry_asp`). kElencoCambiato: the file changed under the list, nothing
// handed over; kNessunRecord: no record at that index.
Esito paziente_scegli_per_ricetta(long index, const std::string& riga, TestiFinestra* testi = nullptr,
                                  const char* path = kFilePazienti, PazienteRicetta* paziente = nullptr);
TestiFinestra paziente_testi_ricetta(const Record& record);

}  // namespace vdl

// Number of 600-byte records of `path` (0 when missing or empty).
long elementi_file(const char* path = vdl::kFilePazienti);
// Sorts `path` by the name field; true unless a rewrite failed.
bool struct_order(const char* path = vdl::kFilePazienti);
