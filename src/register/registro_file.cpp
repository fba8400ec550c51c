#include "register/registro_file.h"

#include <glib.h>
#include <glib/gstdio.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "common/raii.h"
#include "composer/prescription_state.h"
#include "storage/atomic_file.h"
#include "storage/crypto_file.h"
#include "storage/io_seam.h"

vdl::FixedText<600> Posologia_conferma;
std::optional<std::string> Inizio_conferma;
std::optional<std::string> Durata_conferma;

namespace vdl {
namespace {

// The substances field follows three 60-byte fields, so it starts at 180 in both forms. It ends at
// 240 in an old record and at 480 in a current one; every later field is shifted by the
// difference.
constexpr size_t kSostanzeOffset = 180;
constexpr size_t kSostanzeCorrente = 300;
constexpr size_t kSostanzeVecchio = 60;
constexpr size_t kAllargamento = kSostanzeCorrente - kSostanzeVecchio;  // 240

// A bare "registro.bin" has the directory ".", and the plain name is returned; "dati/registro.bin"
// gives "dati/registro.tmp" for the temporary file.
std::string sibling(const char* path, const char* name) {
  GCharPtr dir(g_path_get_dirname(path));
  if (std::strcmp(dir.get(), ".") == 0) return name;
  GCharPtr joined(g_build_filename(dir.get(), name, nullptr));
  return joined.get();
}

RegistryFile file_of(const char* path, bool vecchio) {
  return RegistryFile{path, vecchio ? registro_layout_vecchio() : registro_layout()};
}

bool all_zero(const char* p, size_t n) {
  return std::all_of(p, p + n, [](char c) { return c == '\0'; });
}

// Reads in the file's form and brings every record to 1020 bytes.
ReadCheck read_in_form(const char* path, const RegistroForma& forma, std::vector<Record>& out) {
  ReadCheck check = registry_read_checked(file_of(path, forma.vecchio), out);
  if (forma.vecchio)
    for (Record& r : out) r = registro_allarga(r);
  return check;
}

// Whether the records read may be written back; when not, what the caller
// reports.
bool riscrivibile(ReadCheck check) { return check == ReadCheck::kComplete; }

// Writes `records` in the current form in one atomic rewrite, keeping the
// stored bytes first when the rewrite changes the form or drops a tail.
EsitoRegistro riscrivi(const char* path, const RegistroForma& forma, const std::vector<Record>& records) {
  // The copy comes first: if it cannot be made, the register is not touched, since the rewrite
  // would lose the old form or the tail for good.
  if ((forma.vecchio || !forma.intero) && !registro_copia(path)) return EsitoRegistro::kErroreScrittura;
  if (!rewrite_records(path, registro_layout(), records)) return EsitoRegistro::kErroreScrittura;
  // With 2050 bytes in the current form, two records (2040 bytes) are written back and the last 10
  // bytes remain only in registro.bak.
  return forma.intero ? EsitoRegistro::kFatto : EsitoRegistro::kCodaIncompleta;
}

// Integer value of a text as atoi reads it; an unset text is 0.
int intero(const std::optional<std::string>& text) { return text ? std::atoi(text->c_str()) : 0; }

}  // namespace

const RecordLayout& registro_layout() {
  static const RecordLayout layout{kRegistroRecord, {60, 60, 60, 300, 60, 60, 60, 60, 60, 60, 60, 60, 60}};
  return layout;
}

const RecordLayout& registro_layout_vecchio() {
  static const RecordLayout layout = RecordLayout::text_fields(kRegistroCampi);
  return layout;
}

// Only field 0 is compared, so records of the same patient and code count as equal, and functions
// that sort or insert must keep their order of arrival.
const SortRule& registro_ordine() {
  static const SortRule rule = [] {
    SortRule r;
    r.less = order_by_field_bytes(0);
    r.min_records = 2;
    return r;
  }();
  return rule;
}

// Works out the form afresh on each call, from the size and, where there are enough bytes, the
// first record. A missing or empty file comes back with count 0 and the current form, so callers
// test `esiste` or `count` before using the rest.
RegistroForma registro_forma(const char* path) {
  RegistroForma f;
  GStatBuf st;
  if (!path || g_stat(path, &st) != 0) return f;
  f.esiste = true;
  f.size = static_cast<long long>(st.st_size);
  if (f.size <= 0) return f;
  // 480 bytes are needed to see the whole substances field of the current form, which spans fields
  // 3 to 7 of an old record.
  if (f.size >= static_cast<long long>(kSostanzeOffset + kSostanzeCorrente)) {
    char field[kSostanzeCorrente];
    bool letto = false;
    if (FILE* fp = vdl_crypto_fopen(path, "rb")) {
      letto = std::fseek(fp, static_cast<long>(kSostanzeOffset), SEEK_SET) == 0 &&
              vdl_crypto_fread(field, 1, sizeof(field), fp) == sizeof(field);
      // A field of zeros may be real or may come from bytes the layer could not decode. The stored
      // bytes are therefore read at the same offset beneath the layer, and unless they prove to be
      // zeros under a known key the form counts as uncertain.
      if (letto && all_zero(field, sizeof(field))) {
        char raw[kSostanzeCorrente];
        f.incerta = ::pread(::fileno(fp), raw, sizeof(raw), static_cast<off_t>(kSostanzeOffset)) !=
                        static_cast<ssize_t>(sizeof(raw)) ||
                    !crypto_zeros_under_known_key(reinterpret_cast<unsigned char*>(raw), sizeof(raw),
                                                  static_cast<long>(kSostanzeOffset));
      }
      vdl_crypto_fclose(fp);
    }
    f.non_letta = !letto;
    if (letto && !f.incerta) {
      const char* nul = static_cast<const char*>(std::memchr(field, '\0', sizeof(field)));
      // In an old record a short field 3 ends soon after 180 and field 4 begins at 240, so text
      // follows the first NUL. In a current record only zeros follow it. A field with no NUL in
      // its 300 bytes counts as current.
      f.vecchio = nul && !all_zero(nul, static_cast<size_t>(field + sizeof(field) - nul));
    } else {
      // Unreadable or undecodable with the active password: the size's guess.
      f.incerta = true;
      // 1560 bytes are two old records and no whole number of current ones, so the guess is old.
      // 13260 bytes fit both sizes, and the current form wins.
      f.vecchio = f.size % kRegistroRecord != 0 && f.size % kRegistroRecordVecchio == 0;
    }
  } else {
    f.vecchio = f.size % kRegistroRecord != 0 && f.size % kRegistroRecordVecchio == 0;
  }
  const long long rs = static_cast<long long>(f.record_size());
  // 2050 bytes in the current form give count 2 and `intero` false; 300 bytes give count 0 and
  // `intero` false.
  f.count = static_cast<long>(f.size / rs);
  f.intero = f.size % rs == 0;
  return f;
}

long elementi_file13(const char* path) { return registro_forma(path).count; }

// Fields are stored at their 1020-byte offsets whatever the width read, so an old record comes out
// already widened, with zeros from 240 to 479. After a short read `record` holds only the fields
// read so far, and the forced terminators are missing.
bool leggi_registro(FILE* file, char* record, size_t width) {
  if (!file || !record || (width != kSostanzeCorrente && width != kSostanzeVecchio)) return false;
  std::memset(record, 0, kRegistroRecord);
  for (size_t i = 0; i < kRegistroCampi; ++i) {
    size_t w = i == 3 ? width : kFieldWidth;
    if (vdl_crypto_fread(record + kRegistroOffset[i], 1, w, file) != w) return false;
  }
  for (size_t i = 0; i < kRegistroCampi; ++i) record[kRegistroOffset[i] + kRegistroLarghezza[i] - 1] = '\0';
  return true;
}

// Fields go out one after another, so a false result can leave part of the record in the stream;
// the caller must discard that output.
bool scrivi_registro(FILE* file, const char* record) {
  if (!file || !record) return false;
  for (size_t i = 0; i < kRegistroCampi; ++i)
    if (vdl_crypto_fwrite(record + kRegistroOffset[i], 1, kRegistroLarghezza[i], file) != kRegistroLarghezza[i])
      return false;
  return true;
}

// Bytes 0 to 239 stay in place, 240 zeros follow, and the old bytes 240 to 779 land at 480 to
// 1019. A record of any other size, such as one already widened, is returned unchanged.
Record registro_allarga(const Record& vecchio) {
  if (vecchio.size() != kRegistroRecordVecchio) return vecchio;
  Record r;
  r.reserve(kRegistroRecord);
  r.append(vecchio, 0, kSostanzeOffset + kSostanzeVecchio);
  r.append(kAllargamento, '\0');
  r.append(vecchio, kSostanzeOffset + kSostanzeVecchio, std::string::npos);
  // The substances text is kept; bytes an old record may hold after its
  // terminator are not, so that the widened record is never taken for an old
  // one by the form rule.
  size_t end = r.find('\0', kSostanzeOffset);
  // Everything from the first NUL up to 480 is cleared. When the old text fills all 60 bytes, the
  // first NUL is the added one at 240, and the whole text is kept.
  if (end < kSostanzeOffset + kSostanzeCorrente) std::fill(r.begin() + end, r.begin() + 480, '\0');
  return r;
}

LetturaRegistro leggi_tutto_registro(const char* path, std::vector<Record>& out) {
  LetturaRegistro l;
  out.clear();
  l.forma = registro_forma(path);
  // No whole record is not a failed read: `check` stays kComplete and `out` is empty, so callers
  // look at the count as well.
  if (!l.forma.esiste || l.forma.count == 0) return l;
  if (l.forma.non_letta) {
    // Read in a form that is only guessed, the records could be misframed.
    l.check = ReadCheck::kPartial;
    return l;
  }
  l.check = read_in_form(path, l.forma, out);
  return l;
}

bool registro_contenuto_decodificato(const char* path, std::string& out) {
  const RegistroForma forma = registro_forma(path);
  const RecordLayout& layout = forma.vecchio ? registro_layout_vecchio() : registro_layout();
  // Decodes in the stored form without widening, unlike leggi_tutto_registro, so the content can
  // be written back byte for byte. On failure `out` is emptied, to leave no partial content with
  // the caller.
  if (!forma.non_letta && read_whole_by_fields(path, layout, out) == ReadCheck::kComplete) return true;
  out.clear();
  return false;
}

std::vector<std::string> registro_pazienti(const char* path) { return registro_campo_di_tutti(path, 0); }

std::vector<std::string> registro_campo_di_tutti(const char* path, size_t campo) {
  std::vector<std::string> out;
  if (campo >= kRegistroCampi) return out;
  RegistroForma forma = registro_forma(path);
  if (forma.count == 0) return out;
  // The older form holds thirteen fields of 60 bytes.
  const size_t offset = forma.vecchio ? campo * kFieldWidth : kRegistroOffset[campo];
  const size_t width = forma.vecchio ? kFieldWidth : kRegistroLarghezza[campo];
  read_field_of_all(path, forma.record_size(), offset, width, out);
  if (static_cast<long>(out.size()) > forma.count) out.resize(static_cast<size_t>(forma.count));
  return out;
}

bool leggi_record_registro(const char* path, long index, Record& out) {
  RegistroForma forma = registro_forma(path);
  if (index < 0 || index >= forma.count) return false;
  if (!read_record(path, forma.vecchio ? registro_layout_vecchio() : registro_layout(), index, out)) return false;
  // Widened like the records of leggi_tutto_registro; otherwise registro_elimina would find a
  // record of an old register different from the one shown.
  if (forma.vecchio) out = registro_allarga(out);
  return true;
}

// Null for kFatto and kNulla, so callers test the result before showing it.
const char* registro_messaggio(EsitoRegistro esito) {
  switch (esito) {
    case EsitoRegistro::kCodaIncompleta:
      return kMsgRegistroCodaIncompleta;
    case EsitoRegistro::kAccodatoNonLeggibile:
    case EsitoRegistro::kNonLeggibile:
      return kMsgRegistroNonLeggibile;
    case EsitoRegistro::kErroreScrittura:
      return kMsgRegistroErroreScrittura;
    case EsitoRegistro::kFatto:
    case EsitoRegistro::kNulla:
      break;
  }
  return nullptr;
}

std::string registro_copia_path(const char* path) { return sibling(path, "registro.bak"); }

bool registro_copia(const char* path) {
  if (!path) return false;
  return keep_stored_copy(path, registro_copia_path(path).c_str());
}

EsitoRegistro ordina_struct_13(const char* path) {
  std::vector<Record> records;
  LetturaRegistro l = leggi_tutto_registro(path, records);
  // Tested before readability: with fewer than two records there is nothing to sort, even in a
  // register that cannot be read.
  if (l.forma.count < registro_ordine().min_records) return EsitoRegistro::kNulla;
  if (l.forma.non_letta || !riscrivibile(l.check)) return EsitoRegistro::kNonLeggibile;
  std::vector<Record> ordinati = registry_ordered(records, registro_ordine());
  // Sorted records alone are not enough to skip the write: an old form or an incomplete tail still
  // leads to a rewrite.
  if (!l.forma.vecchio && l.forma.intero && ordinati == records) return EsitoRegistro::kNulla;
  return riscrivi(path, l.forma, ordinati);
}

EsitoRegistro converti_registro_esteso(const char* path) {
  RegistroForma forma = registro_forma(path);
  if (forma.non_letta) return EsitoRegistro::kNonLeggibile;
  if (!forma.esiste || forma.count == 0 || !forma.vecchio) return EsitoRegistro::kNulla;
  std::vector<Record> records;
  if (!riscrivibile(read_in_form(path, forma, records))) return EsitoRegistro::kNonLeggibile;
  return riscrivi(path, forma, records);
}

EsitoRegistro registro_salva(const char* path, const Record& record) {
  if (!path || record.size() != kRegistroRecord) return EsitoRegistro::kErroreScrittura;
  // The outcome of a successful append is passed in, because the same append serves both a normal
  // save and one into a register that cannot be decoded.
  auto accoda = [&](EsitoRegistro riuscito) {
    return append_record(path, registro_layout(), record, "ab") ? riuscito : EsitoRegistro::kErroreScrittura;
  };
  const RegistroForma forma = registro_forma(path);
  if (!forma.esiste || forma.size == 0) return accoda(EsitoRegistro::kFatto);
  if (forma.non_letta) return EsitoRegistro::kNonLeggibile;
  // Whole 1020-byte records take an append without reading anything back
  // into them; when the first record could not be decoded the size must
  // exclude the old form too.
  const bool accodabile = !forma.vecchio && forma.intero &&
                          (!forma.incerta || forma.size % static_cast<long long>(kRegistroRecordVecchio) != 0);
  // The usual save sorts last in a sorted register: the patients' field
  // alone tells, and the append leaves every stored record as it is. A field
  // 0 is never empty ("%s Cod. %s"): an empty one is one the password could
  // not decode, and the whole read below says so.
  if (accodabile) {
    std::vector<std::string> nomi;
    if (read_field_of_all(path, kRegistroRecord, 0, kFieldWidth, nomi) &&
        static_cast<long>(nomi.size()) == forma.count &&
        std::none_of(nomi.begin(), nomi.end(), [](const std::string& n) { return n.empty(); })) {
      const std::string nuovo = field_get(record, 0);
      // With A and C stored, a new C or D is appended, a C after the equal one, while a B goes on
      // to the full read. The stored names must be sorted as well, or the last one would say
      // nothing about the right place.
      if ((nomi.empty() || !(nuovo < nomi.back())) && std::is_sorted(nomi.begin(), nomi.end()))
        return accoda(EsitoRegistro::kFatto);
    }
  }
  std::vector<Record> records;
  LetturaRegistro l = leggi_tutto_registro(path, records);
  if (!riscrivibile(l.check)) {
    // An append needs none of the existing content, so the new record is still saved when the
    // others cannot be decoded, as long as the file is known to hold whole 1020-byte records.
    return accodabile ? accoda(EsitoRegistro::kAccodatoNonLeggibile) : EsitoRegistro::kNonLeggibile;
  }
  const RecordLess& less = registro_ordine().less;
  if (accodabile && (records.empty() || !less(record, records.back())) &&
      std::is_sorted(records.begin(), records.end(), less))
    return accoda(EsitoRegistro::kFatto);
  // Reached when the record belongs before another one, the register is unsorted or old, or it has
  // an incomplete tail; one rewrite settles all of these.
  return riscrivi(path, forma, registry_with_record(std::move(records), record, registro_ordine()));
}

EsitoRegistro registro_elimina(const char* path, long index, const Record& mostrato) {
  std::vector<Record> records;
  LetturaRegistro l = leggi_tutto_registro(path, records);
  if (index < 0 || index >= l.forma.count) return EsitoRegistro::kNulla;
  if (l.forma.non_letta || !riscrivibile(l.check)) return EsitoRegistro::kNonLeggibile;
  if (records[static_cast<size_t>(index)] != mostrato) return EsitoRegistro::kNulla;
  if ((l.forma.vecchio || !l.forma.intero) && !registro_copia(path)) return EsitoRegistro::kErroreScrittura;
  bool ok = atomic_write(path, true, kModeAsFopen, [&](FILE* fp) {
    for (size_t i = 0; i < records.size(); ++i) {
      if (i == static_cast<size_t>(index)) continue;
      if (vdl_crypto_fwrite(records[i].data(), 1, records[i].size(), fp) != records[i].size()) return false;
    }
    return true;
  });
  if (!ok) return EsitoRegistro::kErroreScrittura;
  return l.forma.intero ? EsitoRegistro::kFatto : EsitoRegistro::kCodaIncompleta;
}

// Reads neither form nor content and makes no registro.bak, so a register that the active password
// cannot decode is emptied as well.
EsitoRegistro registro_svuota(const char* path) {
  return atomic_replace(path, std::string()) ? EsitoRegistro::kFatto : EsitoRegistro::kErroreScrittura;
}

std::vector<std::string> registro_aggiorna_formato(const char* path) {
  RegistroForma forma = registro_forma(path);
  if (!forma.esiste) return {kMsgRegistroNonTrovato};
  // A file shorter than one record also has count 0 and is reported as empty, before its
  // readability is considered.
  if (forma.count == 0) return {kMsgRegistroVuoto};
  if (forma.non_letta) return {kMsgRegistroNonLeggibile};
  if (!forma.vecchio) return {kMsgRegistroGiaAggiornato};
  FILE* fp = vdl_crypto_fopen(path, "rb");
  if (!fp) return {kMsgRegistroNonValido};
  vdl_crypto_fclose(fp);
  // The form is taken again after the file has opened, so the decision to convert rests on its
  // present content.
  forma = registro_forma(path);
  if (!forma.vecchio || forma.count == 0) return {kMsgRegistroNonValido};
  EsitoRegistro esito = converti_registro_esteso(path);
  switch (esito) {
    case EsitoRegistro::kFatto:
      return {kMsgRegistroAggiornato};
    case EsitoRegistro::kCodaIncompleta:
      return {kMsgRegistroAggiornato, kMsgRegistroCodaIncompleta};
    case EsitoRegistro::kNulla:
      // The register was old a moment ago, so an upgrade with nothing to do means that the file
      // changed in between.
      return {kMsgRegistroNonValido};
    default:
      return {registro_messaggio(esito)};
  }
}

// --- The record of "Conferma" ----------------------------------------------

const char* registro_parola_unita(const std::optional<std::string>& forma, bool plurale) {
  if (!forma) return "";
  struct Riga {
    const char* forma;
    const char* molte;
    const char* una;
  };
  static const Riga kTabella[] = {
      {"Capsule decarbossilate", "capsule", "capsula"},
      {"Cartine", "cartine", "cartina"},
      {"Capsule apribili", "Capsule apribili", "capsula apribile"},
      {"Estratto oleoso", "gocce", "goccia"},
  };
  for (const Riga& r : kTabella)
    if (*forma == r.forma) return plurale ? r.molte : r.una;
  return "";
}

// P "2", F "3" and "Capsule decarbossilate" give "2 capsule 3 volte al giorno"; "1", "1" and
// "Estratto oleoso" give "1 goccia 1 volta al giorno". An unknown form leaves its word empty and
// both spaces in place.
std::string registro_posologia(const std::optional<std::string>& p, const std::optional<std::string>& f,
                               const std::optional<std::string>& forma, bool* nessuno) {
  // atoi stops at the first character that is not a digit, so "1.5" counts as 1 and takes the
  // singular.
  const bool plurale = p && !p->empty() && intero(p) > 1;
  const char* volte = f && !f->empty() && intero(f) > 1 ? "volte" : "volta";
  if (nessuno) *nessuno = forma && *forma != "Estratto oleoso" && registro_parola_unita(forma, true)[0] != '\0';
  std::string s = p.value_or("");
  s += ' ';
  s += registro_parola_unita(forma, plurale);
  s += ' ';
  s += f.value_or("");
  s += ' ';
  s += volte;
  s += " al giorno";
  return s;
}

bool registro_eccipiente_nessuno(const std::optional<std::string>& forma, const std::string& eccipiente) {
  // An empty unit word marks a form missing from the table; such a form keeps its excipient, as
  // the oil extract does.
  if (!forma || *forma == "Estratto oleoso" || registro_parola_unita(forma, true)[0] == '\0') return false;
  return *forma != "Capsule decarbossilate" || eccipiente.empty();
}

std::string registro_campo_eccipiente(const std::optional<std::string>& forma, const std::string& eccipiente,
                                      const std::optional<std::string>& quantita_eccipiente,
                                      const std::string& capsule_qt) {
  // Excipient "olio" with quantity "10" gives "olio ml 10"; for other forms, an unset one
  // included, "Nessuno" with `capsule_qt` "30" gives "Nessuno - Unita posologiche 30".
  if (forma && *forma == "Estratto oleoso") return eccipiente + " ml " + quantita_eccipiente.value_or("");
  return eccipiente + " - Unita posologiche " + capsule_qt;
}

Record registro_record_conferma(const std::string& totale_cannabis, const std::string& capsule_qt) {
  Record r = empty_record(registro_layout());
  // The fixed " Cod. " keeps field 0 from being empty even when name and code are unset;
  // registro_salva takes an empty field 0 as a sign of a failed decoding.
  const std::string paziente = Nome_paziente.value_or("") + " Cod. " + Codice_paziente.value_or("");
  const std::string eccipiente =
      registro_campo_eccipiente(ricetta.forma, Global_ecp.str(), ricetta.quantita_eccipiente, capsule_qt);
  // The order is that of kRegistroOffset: each text goes into the field with the same index, so
  // swapping two entries would store them under each other's field.
  const std::string fonti[kRegistroCampi] = {
      paziente,
      Residenza_asp.value_or(""),
      Indirizzo_paziente.value_or(""),
      Global_tipo.str(),
      totale_cannabis,
      eccipiente,
      Global_ff.str(),
      ricetta.metodo.value_or(""),
      Posologia_conferma.str(),
      ricetta.via.value_or(""),
      Inizio_conferma.value_or(""),
      Durata_conferma.value_or(""),
      DATA_PRIMA_PRESCRIZIONE.str(),
  };
  for (size_t i = 0; i < kRegistroCampi; ++i) field_put(r, kRegistroOffset[i], fonti[i].c_str(), kRegistroLarghezza[i]);
  return r;
}

}  // namespace vdl
