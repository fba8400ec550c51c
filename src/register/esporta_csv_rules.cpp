#include "register/esporta_csv_rules.h"

#include <glib.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cctype>

#include "common/raii.h"
#include "composer/date_rules.h"
#include "register/registro_file.h"
#include "register/registro_voce.h"
#include "storage/atomic_file.h"
#include "storage/io_seam.h"

namespace vdl {

namespace {

std::string valido(const std::string& text) {
  GCharPtr v(g_utf8_make_valid(text.data(), static_cast<gssize>(text.size())));
  return v.get();
}

bool digit(char c) { return c >= '0' && c <= '9'; }

}  // namespace

std::string csv_campo(const std::string& text) {
  std::string t = valido(text);
  const bool quote = t.find_first_of(";\"\r\n") != std::string::npos ||
                     (!t.empty() && (t.front() == ' ' || t.back() == ' ' || t.front() == '\t' || t.back() == '\t'));
  if (!quote) return t;
  std::string out = "\"";
  for (char c : t) {
    if (c == '"') out += '"';
    out += c;
  }
  out += '"';
  return out;
}

std::string csv_riga(const std::vector<std::string>& campi) {
  std::string out;
  for (size_t i = 0; i < campi.size(); ++i) {
    if (i) out += ';';
    out += csv_campo(campi[i]);
  }
  out += "\r\n";
  return out;
}

std::string csv_tabella(const std::vector<std::string>& intestazione,
                        const std::vector<std::vector<std::string>>& righe) {
  std::string out = kCsvBom;
  out += csv_riga(intestazione);
  for (const auto& r : righe) out += csv_riga(r);
  return out;
}

std::string con_virgola_decimale(const std::string& text) {
  std::string out = text;
  for (size_t i = 1; i + 1 < out.size(); ++i)
    if (out[i] == '.' && digit(out[i - 1]) && digit(out[i + 1])) out[i] = ',';
  return out;
}

std::string data_per_foglio(const std::string& text) {
  std::optional<Giorno> d = leggi_data(text.c_str());
  return d ? testo_data_accettata(*d) : text;
}

const std::vector<std::string>& intestazione_registro_csv() {
  static const std::vector<std::string> kColonne = {
      "Nome paziente",       "Codice paziente",
      "ASP di residenza",    "Indirizzo",
      "Tipo di cannabis",    "Sostanza 1",
      "Grammi sostanza 1",   "Sostanza 2",
      "Grammi sostanza 2",   "Unità",
      "Nome eccipiente",     "Quantità eccipiente",
      "Totale prescritto",   "Eccipiente",
      "Forma farmaceutica",  "Metodo di preparazione",
      "Posologia",           "Via di somministrazione",
      "Data prescrizione",   "Durata piano terapeutico",
      "Data inizio terapia",
  };
  return kColonne;
}

std::vector<std::string> riga_registro_csv(const Record& record) {
  auto campo = [&](size_t k) { return field_get(record, kRegistroOffset[k], kRegistroLarghezza[k]); };
  // Field 0 is "<name> Cod. <code>": the code after the last " Cod. ".
  std::string paziente = campo(0), nome = paziente, codice;
  const size_t at = paziente.rfind(" Cod. ");
  if (at != std::string::npos) {
    nome = paziente.substr(0, at);
    codice = paziente.substr(at + 6);
  }
  // Field 3: the names, and for entries saved with the composition's list
  // the grams of each substance, the units and the excipient (read through
  // the register entry's own reader; empty cells for older entries).
  const std::string campo3 = campo(3);
  std::optional<VoceRegistroV1> v1 = registro_leggi_v1(campo3);
  std::string s1, g1, s2, g2, unita, ecc_nome, ecc_qt;
  if (v1) {
    if (v1->sostanze.size() > 0) s1 = v1->sostanze[0].nome, g1 = con_virgola_decimale(v1->sostanze[0].grammi);
    if (v1->sostanze.size() > 1) s2 = v1->sostanze[1].nome, g2 = con_virgola_decimale(v1->sostanze[1].grammi);
    unita = v1->unita;
    ecc_nome = v1->eccipiente.nome;
    ecc_qt = con_virgola_decimale(v1->eccipiente.quantita);
  }
  return {nome,
          codice,
          campo(1),
          campo(2),
          con_virgola_decimale(registro_nomi(campo3)),
          s1,
          g1,
          s2,
          g2,
          unita,
          ecc_nome,
          ecc_qt,
          con_virgola_decimale(campo(4)),
          con_virgola_decimale(campo(5)),
          campo(6),
          campo(7),
          campo(8),
          campo(9),
          data_per_foglio(campo(10)),
          campo(11),
          data_per_foglio(campo(12))};
}

bool scrivi_esportazione(const char* path, const std::string& bytes) {
  if (!path || !*path) return false;
  std::string tmp;
  if (!atomic_prepare(
          path, false, 0600, [&](FILE* fp) { return io::write(bytes.data(), 1, bytes.size(), fp) == bytes.size(); },
          tmp))
    return false;
  // Patients' names in plain form: the owner's only, even over a file that
  // was readable by others.
  if (::chmod(tmp.c_str(), 0600) != 0 || !atomic_commit(tmp, path)) {
    ::unlink(tmp.c_str());
    return false;
  }
  return true;
}

std::string registro_csv(const std::vector<Record>& records) {
  std::vector<std::vector<std::string>> righe;
  righe.reserve(records.size());
  for (const Record& r : records) righe.push_back(riga_registro_csv(r));
  return csv_tabella(intestazione_registro_csv(), righe);
}

EsitoEsportazione esporta_registro_csv(const char* registro, const char* destinazione) {
  EsitoEsportazione e;
  std::vector<Record> records;
  LetturaRegistro l = leggi_tutto_registro(registro, records);
  if (l.check != ReadCheck::kComplete) {
    e.messaggio = kMsgEsportaRegistroNonLeggibile;
    return e;
  }
  if (!scrivi_esportazione(destinazione, registro_csv(records))) {
    e.messaggio = kMsgEsportaErroreScrittura;
    return e;
  }
  e.ok = true;
  e.righe = static_cast<long>(records.size());
  e.messaggio = "Registro esportato: " + std::to_string(e.righe) + (e.righe == 1 ? " voce" : " voci") + " in " +
                destinazione + ". Il file contiene i nomi dei pazienti in chiaro.";
  return e;
}

}  // namespace vdl
