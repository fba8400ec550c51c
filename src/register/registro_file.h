// The prescription register "registro.bin": one record per confirmed
// prescription, thirteen text fields. Records are written in the current
// 1020-byte form (the substances field is 300 bytes); registers of older
// versions hold 780-byte records (every field 60 bytes) and are read as they
// are, then rewritten in the current form by the next save, sort or deletion,
// or by the upgrade window.
//
// In memory a record is always 1020 bytes. Every rewrite is atomic (the
// registry mechanism and the storage layer); a rewrite that changes the form
// of the file or drops an incomplete last record first keeps the stored bytes
// of the register, as they are on disk, in "registro.bak". A register that
// could be read only in part, or that holds a field the active password
// cannot decode, is never rewritten.
#pragma once

#include <cstddef>
#include <cstdio>
#include <optional>
#include <string>
#include <vector>

#include "common/fixed_text.h"
#include "registries/registry_file.h"
#include "storage/record_file.h"

// Save state: the posology sentence composed by "Salva", and the texts of the
// prescription date and of the plan length as they were when it was pressed.
extern vdl::FixedText<600> Posologia_conferma;
extern std::optional<std::string> Inizio_conferma;
extern std::optional<std::string> Durata_conferma;

namespace vdl {

constexpr const char* kRegistroPath = "registro.bin";
constexpr size_t kRegistroRecord = 1020;
constexpr size_t kRegistroRecordVecchio = 780;
constexpr size_t kRegistroCampi = 13;
// Offset and width of each field in the 1020-byte form.
constexpr size_t kRegistroOffset[kRegistroCampi] = {0, 60, 120, 180, 480, 540, 600, 660, 720, 780, 840, 900, 960};
constexpr size_t kRegistroLarghezza[kRegistroCampi] = {60, 60, 60, 300, 60, 60, 60, 60, 60, 60, 60, 60, 60};

const RecordLayout& registro_layout();          // 60, 60, 60, 300, nine times 60
const RecordLayout& registro_layout_vecchio();  // thirteen times 60
// Order of the register: field 0 as unsigned bytes, stable, at least two
// records to sort.
const SortRule& registro_ordine();

// The form of a register file and what it holds.
struct RegistroForma {
  bool esiste = false;
  long long size = 0;
  bool vecchio = false;  // 780-byte records
  long count = 0;        // whole records
  bool intero = true;    // no bytes after the last whole record
  // The first record could not be decoded with the active password, so the
  // form is only the size's guess.
  bool incerta = false;
  // The first record could not be read at all (the file could not be opened
  // or read): the form is only the size's guess, and nothing may be written
  // on it, since 13 260 bytes are 13 current records as well as 17 old ones.
  bool non_letta = false;
  size_t record_size() const { return vecchio ? kRegistroRecordVecchio : kRegistroRecord; }
};
// The form rule. From 480 bytes on, the first record decides: read in the
// current form, its bytes 180 to 479 (the substances field) hold a non-zero
// byte after their first NUL only when they are fields 3 to 7 of an old
// record (field 5 is never empty); otherwise the file is current. Below 480
// bytes, the size decides (a positive multiple of 1020, else of 780).
RegistroForma registro_forma(const char* path);

// Number of records of the register (the form rule).
long elementi_file13(const char* path);

// Reads one record from `file` (a stream of the layer) into the 1020-byte
// `record`: zero-filled, then fields 0 to 2, the substances field of `width`
// bytes (300 current, 60 old), fields 4 to 12; false on any short read. The
// last byte of every field is set to NUL.
bool leggi_registro(FILE* file, char* record, size_t width);
// Writes one 1020-byte record in the current form; false when it cannot.
bool scrivi_registro(FILE* file, const char* record);

// An old 780-byte record in the 1020-byte form: the substances text followed
// by 240 zero bytes.
Record registro_allarga(const Record& vecchio);

struct LetturaRegistro {
  RegistroForma forma;
  ReadCheck check = ReadCheck::kComplete;
};
// Every record of the register in the 1020-byte form (none, kPartial, when
// the form could not be told).
LetturaRegistro leggi_tutto_registro(const char* path, std::vector<Record>& out);
// The stored content of the register (or of its copy), decoded in its form
// field by field as the register's own reads decode it, every byte kept
// (read_whole_by_fields): what the protection switch writes back. A register
// may hold entries saved under another password among readable ones;
// decoding it in one piece would garble one kind or the other. False when
// it cannot be read or holds a field the keys in force cannot decode.
bool registro_contenuto_decodificato(const char* path, std::string& out);
// Field 0 (patient and code) of every record, in file order.
std::vector<std::string> registro_pazienti(const char* path);
// Field `campo` of every record, in file order, in either form of the file.
std::vector<std::string> registro_campo_di_tutti(const char* path, size_t campo);
// The fields the browser shows beside the patient.
constexpr size_t kRegistroCampoForma = 6;
constexpr size_t kRegistroCampoData = 10;
// Record `index`, read alone in the file's form; false when absent.
bool leggi_record_registro(const char* path, long index, Record& out);

enum class EsitoRegistro {
  kFatto,                 // written
  kNulla,                 // nothing to do; the file is as it was
  kCodaIncompleta,        // written; the incomplete last record is only in the copy
  kAccodatoNonLeggibile,  // the new record was appended; nothing else touched
  kNonLeggibile,          // refused: read in part or undecodable; untouched
  kErroreScrittura,       // a write failed; the register is as it was
};
// The message the user sees for an outcome, or NULL.
const char* registro_messaggio(EsitoRegistro esito);

constexpr const char* kMsgRegistroNonLeggibile =
    "Registro prescrizioni non leggibile con la password attuale: nessuna voce esistente è stata modificata";
constexpr const char* kMsgRegistroErroreScrittura =
    "Errore nella scrittura del registro prescrizioni: il registro non è stato modificato";
constexpr const char* kMsgRegistroCodaIncompleta =
    "Il registro conteneva un record incompleto: copia del file precedente in registro.bak";

// Path of the safety copy beside `path` ("registro.bak").
std::string registro_copia_path(const char* path);
// Keeps the stored bytes of `path` unchanged (scrambled as they are) in the
// copy, atomically, with the permission bits of `path`.
bool registro_copia(const char* path);

// Sorts the register (kNulla when it has fewer than two records or is in
// order and in the current form already).
EsitoRegistro ordina_struct_13(const char* path);
// Rewrites an old-form register in the current form, order kept (kNulla for
// a missing, empty or current file).
EsitoRegistro converti_registro_esteso(const char* path);
// Adds `record` at its place in the order, writing the register once: an
// append when it sorts last in a whole current file, else one rewrite.
EsitoRegistro registro_salva(const char* path, const Record& record);
// Deletes record `index` (a fresh temporary file), only while it still equals
// `mostrato` (the record the user sees); kNulla otherwise.
EsitoRegistro registro_elimina(const char* path, long index, const Record& mostrato);
// Empties the register (atomically).
EsitoRegistro registro_svuota(const char* path);

// "Conferma" of the upgrade window: the checks in order (no file, no record,
// current form, the form once more on reopening) and the upgrade; the
// messages to show, in order.
constexpr const char* kMsgRegistroNonTrovato = "Registro prescrizioni non trovato";
constexpr const char* kMsgRegistroVuoto = "Registro prescrizioni vuoto";
constexpr const char* kMsgRegistroGiaAggiornato = "Registro gia' aggiornato";
constexpr const char* kMsgRegistroNonValido = "Formato registro non valido";
constexpr const char* kMsgRegistroAggiornato = "Registro aggiornato";
std::vector<std::string> registro_aggiorna_formato(const char* path);

// --- The record of "Conferma" ----------------------------------------------

// Unit word of the posology sentence for `forma` ("" for an unknown form).
const char* registro_parola_unita(const std::optional<std::string>& forma, bool plurale);
// "%s %s %s %s al giorno": P, the unit word, F and the times word (an unset P
// or F is the empty text). `nessuno` tells whether the form stores "Nessuno"
// as its method (every form but the oil extract).
std::string registro_posologia(const std::optional<std::string>& p, const std::optional<std::string>& f,
                               const std::optional<std::string>& forma, bool* nessuno = nullptr);
// Whether "Salva" writes "Nessuno" as the excipient's name: sachets and
// openable capsules take no excipient; decarboxylated capsules keep the one
// they were prepared in (`eccipiente`, the name the documents print), and
// only without one store "Nessuno"; the oil extract keeps its own.
bool registro_eccipiente_nessuno(const std::optional<std::string>& forma, const std::string& eccipiente);
// Field 5: "%s ml %s" (excipient name, ml of oil) when the form is exactly
// "Estratto oleoso", else "%s - Unita posologiche %s" with `capsule_qt`.
std::string registro_campo_eccipiente(const std::optional<std::string>& forma, const std::string& eccipiente,
                                      const std::optional<std::string>& quantita_eccipiente,
                                      const std::string& capsule_qt);
// The record from the prescription state and the save state, with the texts
// of `totale_cannabis` and `capsule_qt`.
Record registro_record_conferma(const std::string& totale_cannabis, const std::string& capsule_qt);

}  // namespace vdl
