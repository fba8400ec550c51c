#include "register/registro_voce.h"

#include <cstdlib>

#include "common/fixed_text.h"
#include "common/number_format.h"
#include "register/registro_file.h"

namespace vdl {
namespace {

constexpr size_t kCampo3 = 299;  // bytes of text in the 300-byte field

std::string senza_marca(std::string s) {
  for (char& c : s)
    if (c == kMarcaRegistro) c = ' ';
  return s;
}

std::vector<std::string> dividi(const std::string& s) {
  std::vector<std::string> out;
  size_t start = 0;
  for (size_t i = 0; i <= s.size(); ++i)
    if (i == s.size() || s[i] == kMarcaRegistro) {
      out.push_back(s.substr(start, i - start));
      start = i + 1;
    }
  return out;
}

bool intero_positivo(const std::string& s, size_t* out) {
  if (s.empty() || s.size() > 4) return false;
  for (char c : s)
    if (c < '0' || c > '9') return false;
  *out = static_cast<size_t>(std::atoi(s.c_str()));
  return true;
}

std::string unita_di(const Composizione& c) {
  if (!c.forma) return {};
  if (forma_per_unita(*c.forma)) return c.numero_unita;
  if (c.e(Forma::kCapsule)) return c.capsule_qt;
  return {};
}

}  // namespace

std::string registro_campo_sostanze(const Composizione& c) {
  std::vector<std::string> nomi;
  std::string unite;
  for (size_t i = 0; i < c.sostanze.size(); ++i) {
    nomi.push_back(senza_marca(c.sostanze[i].nome));
    unite += (i ? " + " : "") + nomi.back();
  }
  unite = utf8_cut(unite, kCampo3);
  std::string lista = std::string(1, kMarcaRegistro) + "v1" + kMarcaRegistro + std::to_string(nomi.size());
  size_t letti = 0;
  for (size_t i = 0; i < nomi.size(); ++i) {
    lista += kMarcaRegistro + std::to_string(nomi[i].size()) + kMarcaRegistro + senza_marca(c.sostanze[i].grammi);
    letti += nomi[i].size() + (i ? 3 : 0);
  }
  lista += kMarcaRegistro + senza_marca(unita_di(c));
  lista += kMarcaRegistro + senza_marca(c.eccipiente ? c.eccipiente->nome : std::string());
  lista += kMarcaRegistro + senza_marca(c.eccipiente ? c.eccipiente->quantita : std::string());
  // The settings of the estimate (version 2).
  const TestiImpostazioni st = testi_impostazioni(c.stima);
  const std::string v2 = std::string(1, kMarcaRegistro) + "v2" + kMarcaRegistro + senza_marca(st.resa) +
                         kMarcaRegistro + senza_marca(st.titolazione_thc) + kMarcaRegistro +
                         senza_marca(st.titolazione_cbd) + kMarcaRegistro + senza_marca(st.gocce_ml);
  // The names whole and the list whole, or the names alone.
  if (letti != unite.size() || unite.size() + lista.size() > kCampo3) return unite;
  if (unite.size() + lista.size() + v2.size() <= kCampo3) return unite + lista + v2;
  return unite + lista;
}

std::string registro_nomi(const std::string& campo3) {
  const size_t at = campo3.find(kMarcaRegistro);
  return at == std::string::npos ? campo3 : campo3.substr(0, at);
}

std::optional<VoceRegistroV1> registro_leggi_v1(const std::string& campo3) {
  const size_t at = campo3.find(kMarcaRegistro);
  if (at == std::string::npos) return std::nullopt;
  const std::string nomi = campo3.substr(0, at);
  const std::vector<std::string> v = dividi(campo3.substr(at + 1));
  size_t n = 0;
  if (v.size() < 2 || v[0] != "v1" || !intero_positivo(v[1], &n) || n < 1 || n > 2) return std::nullopt;
  if (v.size() < 2 + 2 * n + 3) return std::nullopt;
  VoceRegistroV1 out;
  size_t pos = 0;
  for (size_t i = 0; i < n; ++i) {
    size_t lunghezza = 0;
    if (!intero_positivo(v[2 + 2 * i], &lunghezza)) return std::nullopt;
    if (i > 0) {
      if (nomi.compare(pos, 3, " + ") != 0) return std::nullopt;
      pos += 3;
    }
    if (pos + lunghezza > nomi.size()) return std::nullopt;
    out.sostanze.push_back({nomi.substr(pos, lunghezza), v[3 + 2 * i]});
    pos += lunghezza;
  }
  if (pos != nomi.size()) return std::nullopt;
  out.unita = v[2 + 2 * n];
  out.eccipiente.nome = v[3 + 2 * n];
  out.eccipiente.quantita = v[4 + 2 * n];
  return out;
}

std::optional<ImpostazioniStima> registro_leggi_v2(const std::string& campo3) {
  const std::optional<VoceRegistroV1> v1 = registro_leggi_v1(campo3);
  if (!v1) return std::nullopt;
  const std::vector<std::string> v = dividi(campo3.substr(campo3.find(kMarcaRegistro) + 1));
  const size_t at = 2 + 2 * v1->sostanze.size() + 3;
  if (v.size() < at + 5 || v[at] != "v2") return std::nullopt;
  std::vector<std::string> errori;
  ImpostazioniStima imp = impostazioni_da_testi(v[at + 1], v[at + 2], v[at + 3], v[at + 4], &errori);
  // A damaged item keeps its default.
  return imp;
}

Record registro_record(const Composizione& c, const std::string& posologia) {
  Record r = empty_record(registro_layout());
  const bool olio = c.e(Forma::kOlio);
  // Sachets and openable capsules take no excipient; decarboxylated
  // capsules name theirs ("Nessuno" without one); the oil keeps its own.
  std::string nome_eccipiente = c.eccipiente ? c.eccipiente->nome : std::string();
  if (c.forma && !olio && (!c.e(Forma::kCapsule) || nome_eccipiente.empty())) nome_eccipiente = "Nessuno";
  const std::string eccipiente =
      olio ? nome_eccipiente + " ml " + (c.eccipiente ? c.eccipiente->quantita : std::string())
           : nome_eccipiente + " - Unita posologiche " + unita_di(c);
  const std::string fonti[kRegistroCampi] = {
      c.paziente.nome + " Cod. " + c.paziente.codice,
      c.paziente.asp,
      c.paziente.indirizzo,
      registro_campo_sostanze(c),
      format_fixed(totale_cannabis(c), 2),
      eccipiente,
      c.forma_testo(),
      c.forma && !olio ? std::string("Nessuno") : c.metodo,
      posologia,
      c.via,
      c.data,
      c.scadenza_pt,
      c.data_inizio,
  };
  for (size_t i = 0; i < kRegistroCampi; ++i) field_put(r, kRegistroOffset[i], fonti[i].c_str(), kRegistroLarghezza[i]);
  return r;
}

}  // namespace vdl
