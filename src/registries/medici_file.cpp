#include "registries/medici_file.h"

#include <glib.h>
#include <glib/gstdio.h>

#include <cerrno>
#include <cstdio>

#include "common/fixed_text.h"

std::optional<std::string> Nome_start;
std::optional<std::string> Cognome_start;
std::optional<std::string> Indi_start;
std::optional<std::string> City_start;
std::optional<std::string> Prov_start;
std::optional<std::string> Codr_start;
std::optional<std::string> Tel_start;
std::optional<std::string> Enpam_start;
std::optional<std::string> Email_start;
std::optional<std::string> Centro_start;
std::optional<std::string> Azienda_start;
std::optional<std::string> Special_start;
int Caricamento_medico_predefinito = 0;

namespace vdl {

const char* const kEtichettaNessunMedico = ".... Medico";
const char* const kEtichettaMedicoIniziale = "Medico .....";
const char* const kEtichettaMedicoCancellato = " ... Medico";
const char* const kMessaggioCampiVuoti = "Devi riempire tutti i campi";
const char* const kMessaggioErroreFile = "Errore nell'apertura del file";
const char* const kMessaggioNomeVuotoArchivio = "Il nome non può essere vuoto";
const char* const kMessaggioElencoAggiornato = "Archivio modificato: elenco aggiornato";

namespace {

// Position i must point to the text of record field i, because open_def and cache_medico_da_record
// assign by index alone.
std::optional<std::string>* const kCache[kCampiMedico] = {
    &Nome_start, &Cognome_start, &Indi_start,  &City_start,   &Prov_start,    &Codr_start,
    &Tel_start,  &Enpam_start,   &Email_start, &Centro_start, &Azienda_start, &Special_start,
};

// The fields of "default.bin" that are there in full (a short file gives
// fewer than twelve); false when the file cannot be read.
bool leggi_default(std::vector<std::string>& campi) {
  campi.clear();
  std::string bytes;
  if (!read_whole(kFileDefault, bytes)) return false;
  // A field counts when its 60 bytes are all there: a file of 150 bytes gives two fields, since
  // 120 fits and 180 does not. Bytes past 720 are ignored.
  for (size_t i = 0; i < kCampiMedico && (i + 1) * kFieldWidth <= bytes.size(); ++i)
    campi.push_back(field_get(bytes.data() + i * kFieldWidth));
  return true;
}

}  // namespace

Esito controlla_record(const RegistryFile& file, long index, const Record& atteso, Record& stored) {
  // The range is tested before reading, so that a vanished record is told apart from a read
  // failure.
  if (index < 0 || index >= registry_record_count(file)) return Esito::kNessunRecord;
  if (!read_record(file.path, file.layout, index, stored)) return Esito::kErroreFile;
  // The listed copy is brought to the size and terminators of a record as read, so that the
  // comparison below can be made on whole records. A byte-identical duplicate at the same index
  // therefore passes as the same doctor.
  Record expected = atteso;
  expected.resize(file.layout.record_size, '\0');
  force_field_terminators(expected, file.layout);
  return stored == expected ? Esito::kFatto : Esito::kElencoCambiato;
}

std::string campo_di(const Record& record, size_t campo, size_t n) {
  // The whole field must lie inside the record: field 11 needs 720 bytes.
  if (campo >= n || record.size() < (campo + 1) * kFieldWidth) return {};
  return field_get(record, campo * kFieldWidth);
}

Record record_di(const RecordLayout& layout, const std::string* campi, size_t n) {
  Record r = empty_record(layout);
  for (size_t i = 0; i < n; ++i) field_put(r, i * kFieldWidth, campi[i].c_str());
  return r;
}

Esito inserisci_record(const RegistryFile& file, const Record& record, const std::string* campi, size_t n,
                       const SortRule& rule, std::vector<Record>* written) {
  // Cleared before the first return, so a refused insertion does not leave older records with the
  // caller.
  if (written) written->clear();
  // The texts are tested, not the record made from them. A text of one space is not empty and
  // passes.
  for (size_t i = 0; i < n; ++i)
    if (campi[i].empty()) return Esito::kCampiVuoti;
  if (!registry_insert(file, record, rule, written)) return Esito::kErroreFile;
  return Esito::kFatto;
}

RegistryFile medici_file(const char* path) {
  return RegistryFile{path ? path : kFileAnagrafica, RecordLayout::text_fields(kCampiMedico)};
}

SortRule regola_medici() {
  SortRule rule;
  // The sort key is a byte offset, not a field number; for field 0 the two happen to be equal.
  rule.less = order_by_field_folded(kMedicoNome * kFieldWidth);
  rule.min_records = 2;
  return rule;
}

std::string medico_campo(const Record& record, size_t campo) { return campo_di(record, campo, kCampiMedico); }

std::string medico_nome_cognome(const Record& record, size_t max_bytes) {
  // The space is added even when the surname is empty, so "Anna" becomes "Anna ".
  // medico_scegli_predefinito compares this same form with the item's text.
  return utf8_cut(medico_campo(record, kMedicoNome) + " " + medico_campo(record, kMedicoCognome), max_bytes);
}

Record medico_record(const std::array<std::string, kCampiMedico>& campi) {
  return record_di(medici_file().layout, campi.data(), campi.size());
}

std::vector<RegistryRow> medici_righe(const std::vector<Record>& records) {
  return registry_rows(
      records, [](const Record& r) { return field_has_text(r, kMedicoNome * kFieldWidth); },
      [](const Record& r) { return medico_nome_cognome(r, kMaxRigaMedico); });
}

std::string testo_valido(const std::string& text) {
  if (g_utf8_validate(text.data(), static_cast<gssize>(text.size()), nullptr)) return text;
  // GLib returns a new string, which is copied and then freed here.
  gchar* valid = g_utf8_make_valid(text.data(), static_cast<gssize>(text.size()));
  std::string out(valid);
  g_free(valid);
  return out;
}

bool buffer_modificato(const std::string& buffer) { return buffer != kBufferIntatto; }

std::string testo_campo(const char* text) { return utf8_cut(text ? text : "", kFieldWidth - 1); }

void applica_buffer(Record& record, const std::string* buffers, size_t n) {
  // A field that would not fit in the record as a whole is skipped, whatever `n` says.
  for (size_t i = 0; i < n && (i + 1) * kFieldWidth <= record.size(); ++i)
    if (buffer_modificato(buffers[i])) field_put(record, i * kFieldWidth, buffers[i].c_str());
}

const char* messaggio_esito(Esito esito) {
  switch (esito) {
    case Esito::kCampiVuoti:
      return kMessaggioCampiVuoti;
    case Esito::kNomeVuoto:
      return kMessaggioNomeVuotoArchivio;
    case Esito::kElencoCambiato:
      return kMessaggioElencoAggiornato;
    case Esito::kErroreFile: {
      // Why the file was refused, when a rewrite said so.
      static std::string motivo;
      motivo = registry_take_notice();
      return motivo.empty() ? kMessaggioErroreFile : motivo.c_str();
    }
    case Esito::kFatto:
    case Esito::kNessunRecord:
      break;
  }
  return nullptr;
}

Esito medico_inserisci(const std::array<std::string, kCampiMedico>& campi, std::vector<Record>* written) {
  return inserisci_record(medici_file(), medico_record(campi), campi.data(), campi.size(), regola_medici(), written);
}

Esito medico_salva_modifiche(long index, const Record& atteso, const std::array<std::string, kCampiMedico>& buffers,
                             std::vector<Record>* written) {
  if (written) written->clear();
  RegistryFile file = medici_file();
  Record stored;
  Esito check = controlla_record(file, index, atteso, stored);
  if (check != Esito::kFatto) return check;
  // The edit starts from the record just read, so fields whose buffer is untouched keep their
  // stored bytes.
  Record edited = stored;
  applica_buffer(edited, buffers.data(), buffers.size());
  // The list is sorted and searched by the first name: a doctor without one
  // could never be listed again.
  if (medico_campo(edited, kMedicoNome).empty()) return Esito::kNomeVuoto;
  // This must look at the record before the edit: once a text has changed, the edited one no
  // longer equals "default.bin".
  bool era_predefinito = medico_is_default(stored);
  if (!registry_replace(file, index, edited, nullptr, written)) return Esito::kErroreFile;
  // The second write is tried only for the default doctor. If it fails, `written` keeps what the
  // first rewrite gave it, so callers must use it on kFatto alone.
  if (era_predefinito && !medico_scrivi_default(edited)) {
    // The default would no longer be the doctor it was copied from: the
    // doctor goes back as it was (as far as the disk lets it).
    registry_replace(file, index, stored);
    return Esito::kErroreFile;
  }
  open_def();
  return Esito::kFatto;
}

// Deleting the default doctor while others remain leaves "default.bin" in place. medici_voci then
// reports -1, unless a doctor with the same twelve texts is still in the file.
Esito medico_elimina(long index, const Record& atteso, bool* vuoto, std::vector<Record>* written) {
  if (vuoto) *vuoto = false;
  if (written) written->clear();
  RegistryFile file = medici_file();
  Record stored;
  Esito check = controlla_record(file, index, atteso, stored);
  if (check != Esito::kFatto) return check;
  // A local list, so that the test for an empty file works even when the caller passes no
  // `written`.
  std::vector<Record> left;
  if (!registry_delete(file, index, &left)) return Esito::kErroreFile;
  // Only a file known to hold no doctor takes the default with it.
  if (left.empty()) {
    // No doctor left: no default either. The cache keeps the last one.
    g_remove(kFileDefault);
    if (vuoto) *vuoto = true;
  }
  // The move comes after the emptiness test because it takes the contents of `left`.
  if (written) *written = std::move(left);
  return Esito::kFatto;
}

Esito medico_rendi_predefinito(long index, const Record& atteso, std::string* etichetta) {
  Record stored;
  Esito check = controlla_record(medici_file(), index, atteso, stored);
  if (check != Esito::kFatto) return check;
  if (!medico_scrivi_default(stored)) return Esito::kErroreFile;
  // The cache is read back from the file just written; a failed write has returned before this and
  // leaves the cache alone.
  open_def();
  if (etichetta) *etichetta = medico_nome_cognome(stored, kMaxEtichettaMedico);
  return Esito::kFatto;
}

std::string medico_etichetta_predefinito() {
  std::vector<std::string> campi;
  if (!leggi_default(campi) || campi.size() < 2) return kEtichettaNessunMedico;
  return utf8_cut(campi[0] + " " + campi[1], kMaxEtichettaMedico);
}

VociMedici medici_voci() {
  VociMedici out;
  out.records = registry_read_all(medici_file());
  std::vector<std::string> def;
  // A short "default.bin" matches no doctor, although its first two fields are enough for the
  // label.
  bool has_def = leggi_default(def) && def.size() == kCampiMedico;
  out.voci.reserve(out.records.size());
  for (size_t i = 0; i < out.records.size(); ++i) {
    const Record& r = out.records[i];
    // The text is added before the `continue`, which keeps voci[i] in step with records[i]. The
    // first match wins, so later duplicates are not compared.
    out.voci.push_back(medico_nome_cognome(r, kMaxVoceMedico));
    if (!has_def || out.predefinito >= 0) continue;
    bool same = true;
    for (size_t f = 0; f < kCampiMedico && same; ++f) same = medico_campo(r, f) == def[f];
    if (same) out.predefinito = static_cast<int>(i);
  }
  return out;
}

// The widget names are string literals and stay valid after the return, while the texts are
// copies. The lambda's reference to `r` does not outlive the call.
TestiFinestra medico_testi_prescrizione(const Record& r) {
  auto campo = [&r](size_t f) { return testo_valido(medico_campo(r, f)); };
  return {
      {"Entry_centro", campo(kMedicoCentro)},
      {"entry_Azienda_San", campo(kMedicoAzienda)},
      {"entry_Med_Pres", testo_valido(medico_nome_cognome(r, kMaxVoceMedico))},
      {"entry_tel", campo(kMedicoTelefono)},
      {"entry_mail", campo(kMedicoEmail)},
      {"pp_nome", campo(kMedicoNome)},
      {"pp_cognome", campo(kMedicoCognome)},
      {"pp_tel", campo(kMedicoTelefono)},
      {"pp_mail", campo(kMedicoEmail)},
      {"pp_specialista", campo(kMedicoSpecializzazione)},
  };
}

Esito medico_scegli_predefinito(long index, const std::string& voce, Record* scelto) {
  Record r;
  RegistryFile file = medici_file();
  if (index < 0 || index >= registry_record_count(file)) return Esito::kNessunRecord;
  if (!read_record(file.path, file.layout, index, r)) return Esito::kErroreFile;
  std::string text = medico_nome_cognome(r, kMaxVoceMedico);
  // The drop-down shows the repaired text, while the caller may hold the stored bytes, so both
  // forms are accepted. Only the two names are compared: a telephone number changed meanwhile does
  // not make the item stale, and the fresh one is used.
  if (voce != text && voce != testo_valido(text)) return Esito::kElencoCambiato;
  if (!medico_scrivi_default(r)) return Esito::kErroreFile;
  cache_medico_da_record(r);
  // Moved out last, once the file and the cache have taken their fields from it.
  if (scelto) *scelto = std::move(r);
  return Esito::kFatto;
}

void cache_medico_da_record(const Record& record) {
  // An empty field stores an empty string, which is not the same as the unset state before a
  // default is known.
  for (size_t i = 0; i < kCampiMedico; ++i) *kCache[i] = medico_campo(record, i);
}

void medici_reset_state() {
  for (auto* c : kCache) c->reset();
  Caricamento_medico_predefinito = 0;
}

}  // namespace vdl

bool ordina_struct_medici(const char* path) {
  // Too few records to sort is a success too; only kFailed gives false.
  return vdl::registry_sort(vdl::medici_file(path), vdl::regola_medici()) != vdl::SortOutcome::kFailed;
}

bool medico_leggi_da_indice(long index, vdl::Record* record) {
  if (!record || index < 0) return false;
  vdl::RegistryFile file = vdl::medici_file();
  if (index >= vdl::registry_record_count(file)) return false;
  return vdl::read_record(file.path, file.layout, index, *record);
}

bool medico_is_default(const vdl::Record& record) {
  std::vector<std::string> def;
  if (!vdl::leggi_default(def) || def.size() != vdl::kCampiMedico) return false;
  for (size_t f = 0; f < vdl::kCampiMedico; ++f)
    if (vdl::medico_campo(record, f) != def[f]) return false;
  return true;
}

bool medico_scrivi_default(const vdl::Record& record) {
  // A default doctor saved under another password (or damaged), or what is
  // not a regular file, is not replaced: it is refused like the registries.
  if (!vdl::registry_may_rewrite(vdl::RegistryFile{vdl::kFileDefault, vdl::medici_file().layout})) return false;
  std::string bytes(vdl::kRecordMedico, '\0');
  for (size_t f = 0; f < vdl::kCampiMedico; ++f)
    vdl::field_put(bytes.data() + f * vdl::kFieldWidth, vdl::medico_campo(record, f).c_str());
  return vdl::atomic_replace(vdl::kFileDefault, bytes);
}

void open_def() {
  std::vector<std::string> def;
  if (!vdl::leggi_default(def)) return;
  // Padding to twelve replaces the whole cache: a file with two fields sets the other ten to
  // empty, instead of leaving them from the previous doctor.
  def.resize(vdl::kCampiMedico);
  for (size_t i = 0; i < vdl::kCampiMedico; ++i) *vdl::kCache[i] = def[i];
}
