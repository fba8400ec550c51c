// The raw-materials file "sostanze.bin": 120-byte records of two text fields,
// the name and the excipient flag ("1" excipient, "0" not), kept in byte order
// of the name. A name (and a flag) is valid when it is non-empty and every
// byte of it is printable ASCII; records with an invalid name are dropped at
// the next sort and never listed, an invalid flag counts as "0".
#pragma once

#include <string>
#include <vector>

#include "registries/registry_file.h"

namespace vdl {

constexpr const char* kFileSostanze = "sostanze.bin";
constexpr size_t kRecordSostanza = 120;
constexpr size_t kCampoNome = 0;
constexpr size_t kCampoEccipiente = 60;

// The file, its temporary name and its layout; `path` replaces the file name
// (the composer's search names the file it searches).
RegistryFile sostanze_file(const char* path = kFileSostanze);

// The validity rule of names and flags, on a field's text.
bool sostanza_testo_valido(const std::string& text);

// A raw material as the window reads it: an invalid name reads as "", an
// invalid or empty flag as "0".
struct Sostanza {
  std::string nome;
  std::string eccipiente;
  // The flag's numeric value is 1.
  bool is_eccipiente() const;
};
Sostanza sostanza_da_record(const Record& record);
// A record with the name and the flag (each cut to 59 bytes).
Record sostanza_record(const char* nome, const char* eccipiente);

// Why a name typed by the user cannot be stored, or nullptr when it can: an
// empty name, or one with a byte outside printable ASCII (an accented letter,
// a control character), would be dropped by the next sort, so it is refused
// before anything is written and typed data is never silently lost.
const char* sostanza_nome_rifiutato(const char* nome);
extern const char* const kMessaggioNomeVuoto;
extern const char* const kMessaggioNomeNonValido;
// "Salva" with a new name typed and a change typed for the selected raw
// material: neither is stored, and the user is told why.
extern const char* const kMessaggioDueModifiche;
// "Conferma" of a deletion when the record chosen at "Elimina" is no longer
// the one at its place in the file: nothing is deleted.
extern const char* const kMessaggioEliminaCambiato;

// Rows of the window's list: every record with a valid name, in file order,
// with its record index.
std::vector<RegistryRow> sostanze_righe(const std::vector<Record>& records);
std::vector<RegistryRow> sostanze_elenco(const char* path = kFileSostanze);

// The sort of "sostanze.bin": records with an invalid name dropped, invalid
// flags emptied, byte order of the name (stable). A file missing, shorter than
// one record, or with no valid record is left untouched. `sorted` receives the
// records as written.
SortOutcome sostanze_ordina(const char* path = kFileSostanze, std::vector<Record>* sorted = nullptr);

enum class EsitoSostanza {
  kSalvata,        // stored, file sorted
  kNomeRifiutato,  // the name would not survive: nothing stored
  kErroreFile,     // the file could not be written: nothing changed
  kNessunRecord,   // no record at that index: nothing changed
};

// Adds a raw material and sorts the file, in one atomic rewrite (the file
// ends as an append followed by the sort would leave it). `sorted` receives
// the records as they are now in the file.
EsitoSostanza sostanza_aggiungi(const char* nome, const char* eccipiente, std::vector<Record>* sorted = nullptr,
                                const char* path = kFileSostanze);
// Replaces the name and flag of record `index` and sorts the file.
EsitoSostanza sostanza_modifica(long index, const char* nome, bool eccipiente, std::vector<Record>* sorted = nullptr,
                                const char* path = kFileSostanze);
// Removes record `index` and sorts the file.
EsitoSostanza sostanza_elimina(long index, std::vector<Record>* sorted = nullptr, const char* path = kFileSostanze);

// The composer's search: the records whose name contains `query` (search-box
// rule), at most kSlotsRicerca of them, in file order. Fills ELM_FOUND and
// INDEX_FOUND (emptied first) and returns the rows. An empty query, or a file
// with no record, touches nothing and returns no row. `letti`, when given,
// receives the records read (the rows' indices point into it).
std::vector<RegistryRow> sostanze_cerca(const char* path, const char* query, std::vector<Record>* letti = nullptr);

}  // namespace vdl

// Validates and sorts "sostanze.bin" on disk.
void ordina_sostanze();
