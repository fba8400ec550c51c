// The doctors file "anagrafica.bin" (720-byte records of twelve text fields,
// kept in order of the first name, ASCII letters folded) and the default
// doctor: its copy "default.bin" (one record of the same layout) and the
// cache of its twelve texts that the prescription window and the prints read.
#pragma once

#include <array>
#include <cstddef>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "registries/registry_file.h"

namespace vdl {

constexpr const char* kFileAnagrafica = "anagrafica.bin";
constexpr const char* kFileDefault = "default.bin";
constexpr size_t kCampiMedico = 12;
constexpr size_t kRecordMedico = kCampiMedico * kFieldWidth;  // 720

// Fields of a doctor, in record order (the index times 60 is the offset).
enum CampoMedico : size_t {
  kMedicoNome = 0,
  kMedicoCognome,
  kMedicoIndirizzo,
  kMedicoCitta,
  kMedicoProvincia,
  kMedicoCap,
  kMedicoTelefono,
  kMedicoEnpam,
  kMedicoEmail,
  kMedicoCentro,
  kMedicoAzienda,
  kMedicoSpecializzazione,
};

// Longest row text of the list, of the "predefinito" label and of an item of
// the "Selezione Medico" drop-down, in bytes (cut at a character boundary).
constexpr size_t kMaxRigaMedico = 127;
constexpr size_t kMaxEtichettaMedico = 149;
constexpr size_t kMaxVoceMedico = 179;

// The label of the default doctor when "default.bin" is missing or short,
// and after the last doctor was deleted.
extern const char* const kEtichettaNessunMedico;      // ".... Medico"
extern const char* const kEtichettaMedicoIniziale;    // "Medico ....."
extern const char* const kEtichettaMedicoCancellato;  // " ... Medico"

// Messages of the registry windows (patients too).
extern const char* const kMessaggioCampiVuoti;         // "Devi riempire tutti i campi"
extern const char* const kMessaggioErroreFile;         // "Errore nell'apertura del file"
extern const char* const kMessaggioNomeVuotoArchivio;  // "Il nome non può essere vuoto"
extern const char* const kMessaggioElencoAggiornato;   // "Archivio modificato: elenco aggiornato"

RegistryFile medici_file(const char* path = kFileAnagrafica);
// The sort: first name alone, ASCII letters folded, equal names keep their
// order, every record kept; only from two records on.
SortRule regola_medici();

// Text of field `campo` of a doctor record.
std::string medico_campo(const Record& record, size_t campo);
// "%s %s" of first name and surname, cut at `max_bytes` bytes on a character
// boundary.
std::string medico_nome_cognome(const Record& record, size_t max_bytes);
// A record with the twelve texts (each cut to 59 bytes).
Record medico_record(const std::array<std::string, kCampiMedico>& campi);

// The rows of the management list: the records whose first name is not
// empty, with "%s %s" (127 bytes at most) and their index.
std::vector<RegistryRow> medici_righe(const std::vector<Record>& records);

// Texts shown to the user are valid UTF-8 (invalid bytes replaced).
std::string testo_valido(const std::string& text);

// Edit buffers of a management page: "X" marks a field not edited since the
// last reset. Puts every other buffer into its field of `record`.
constexpr const char* kBufferIntatto = "X";
bool buffer_modificato(const std::string& buffer);
template <size_t N>
std::array<std::string, N> buffers_intatti() {
  std::array<std::string, N> b;
  b.fill(kBufferIntatto);
  return b;
}
// The text of an entry as a field keeps it: at most 59 bytes, cut at a
// character boundary.
std::string testo_campo(const char* text);
void applica_buffer(Record& record, const std::string* buffers, size_t n);

enum class Esito {
  kFatto,           // stored (or, for a choice, taken)
  kCampiVuoti,      // an insertion with an empty field: nothing written
  kNomeVuoto,       // the edit would leave the name empty: nothing written
  kNessunRecord,    // no record selected / none at that index: nothing done
  kElencoCambiato,  // the record at the index is no longer the one listed
  kErroreFile,      // the file could not be written: nothing changed
};
// The message for an outcome the user must see, or nullptr. For kErroreFile
// it is the reason the last rewrite gave (registry_take_notice), when it gave
// one; the text lives until the next call.
const char* messaggio_esito(Esito esito);

// The pieces the doctors and patients files share. Text of field `campo` of
// a record of text fields ("" past the record's end or past `n` fields).
std::string campo_di(const Record& record, size_t campo, size_t n);
// A record of `layout` holding the texts `campi[0..n)` (each cut to 59 bytes).
Record record_di(const RecordLayout& layout, const std::string* campi, size_t n);
// Whether record `index` of `file` is still `atteso` (as read, terminators
// forced): kFatto, with the stored record in `stored`; kNessunRecord when
// there is no record at `index`; kErroreFile when it cannot be read;
// kElencoCambiato when another record is there now.
Esito controlla_record(const RegistryFile& file, long index, const Record& atteso, Record& stored);
// Adds `record`, whose texts are `campi[0..n)`, all required, and sorts by
// `rule` in the same atomic rewrite.
Esito inserisci_record(const RegistryFile& file, const Record& record, const std::string* campi, size_t n,
                       const SortRule& rule, std::vector<Record>* written);

// Adds a doctor (every field required) and sorts the file in the same atomic
// rewrite. `written` receives the records now in the file.
Esito medico_inserisci(const std::array<std::string, kCampiMedico>& campi, std::vector<Record>* written = nullptr);

// Saves the edit buffers into record `index`, in place (the file is not
// sorted again), provided the file still holds `atteso` there. When the
// stored record was the default doctor, "default.bin" gets the edited record
// too, and the cache is refreshed. An edit that would empty the first name is
// refused.
Esito medico_salva_modifiche(long index, const Record& atteso, const std::array<std::string, kCampiMedico>& buffers,
                             std::vector<Record>* written = nullptr);

// Deletes record `index` if it is still `atteso`. `vuoto` tells that the file
// holds no record any more; "default.bin" is then removed.
Esito medico_elimina(long index, const Record& atteso, bool* vuoto = nullptr, std::vector<Record>* written = nullptr);

// Makes record `index` (if still `atteso`) the default doctor: writes
// "default.bin", refreshes the cache; `etichetta` receives "%s %s" (149 bytes
// at most).
Esito medico_rendi_predefinito(long index, const Record& atteso, std::string* etichetta = nullptr);

// The text of `label_predf` from "default.bin": "%s %s" of its first two
// fields when both are there, otherwise ".... Medico".
std::string medico_etichetta_predefinito();

// What "Selezione Medico" offers: every record of the file, read once, its
// item text ("%s %s", 179 bytes at most), and the first record equal to
// "default.bin" (-1 for none).
struct VociMedici {
  std::vector<Record> records;
  std::vector<std::string> voci;
  int predefinito = -1;
};
VociMedici medici_voci();

// Entries of the prescription window that show the default doctor: widget
// name and text, in the order they are filled.
using TestiFinestra = std::vector<std::pair<const char*, std::string>>;
TestiFinestra medico_testi_prescrizione(const Record& record);

// The choice of "Selezione Medico": item `index`, whose text was `voce`.
// Re-reads the record; when its text is no longer `voce` the list is stale
// and nothing is written. Otherwise writes "default.bin" (kErroreFile if that
// fails, the old default staying) and replaces the cache with the record's
// fields. `scelto` receives the record taken.
Esito medico_scegli_predefinito(long index, const std::string& voce, Record* scelto = nullptr);

// Puts the twelve fields of `record` into the cache, as a set.
void cache_medico_da_record(const Record& record);

// Back to the values the program starts with (cache unset, loading flag off).
void medici_reset_state();

}  // namespace vdl

// Sorts "anagrafica.bin" (or `path`) by first name; true unless a rewrite
// failed.
bool ordina_struct_medici(const char* path = vdl::kFileAnagrafica);
// Reads record `index` of "anagrafica.bin" in full into `record`.
bool medico_leggi_da_indice(long index, vdl::Record* record);
// True only when "default.bin" holds a whole record whose twelve texts equal
// those of `record`, byte for byte.
bool medico_is_default(const vdl::Record& record);
// Replaces "default.bin" (atomically) with the twelve fields of `record`.
bool medico_scrivi_default(const vdl::Record& record);
// Refreshes the cache from "default.bin"; fields missing from a short file
// are empty; without the file the cache stays as it is.
void open_def();

// The default-doctor cache: fields 0 to 11 of the default doctor; unset
// until a default is first read or chosen.
extern std::optional<std::string> Nome_start;
extern std::optional<std::string> Cognome_start;
extern std::optional<std::string> Indi_start;
extern std::optional<std::string> City_start;
extern std::optional<std::string> Prov_start;
extern std::optional<std::string> Codr_start;
extern std::optional<std::string> Tel_start;
extern std::optional<std::string> Enpam_start;
extern std::optional<std::string> Email_start;
extern std::optional<std::string> Centro_start;
extern std::optional<std::string> Azienda_start;
extern std::optional<std::string> Special_start;

// Set while the "Selezione Medico" drop-down is being filled.
extern int Caricamento_medico_predefinito;
