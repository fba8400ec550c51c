#include "printing/raccolta_pilota_file.h"

#include <glib.h>

#include <algorithm>
#include <array>
#include <map>

#include "register/esporta_csv_rules.h"

namespace vdl {

namespace {

constexpr size_t kLargaEsigenza = 300;

RecordLayout layout_raccolta() {
  RecordLayout l;
  l.record_size = 0;
  for (size_t k = 0; k < kRcCampi; ++k) {
    l.field_widths.push_back(k == kRcEsigenza ? kLargaEsigenza : kFieldWidth);
    l.record_size += l.field_widths.back();
  }
  return l;
}

std::string unisci(const std::vector<std::string>& parti, const char* sep) {
  std::string out;
  for (const std::string& p : parti) {
    if (p.empty()) continue;
    if (!out.empty()) out += sep;
    out += p;
  }
  return out;
}

std::string campo(const Record& r, size_t k) { return field_get(r, raccolta_offset(k), raccolta_larghezza(k)); }

// Day of a stored print date, or nothing.
std::optional<Giorno> giorno_di(const Record& r) { return leggi_data(campo(r, kRcData).c_str()); }

long numero_giorno(const Giorno& g) { return g.year * 10000L + g.month * 100L + g.day; }

}  // namespace

RegistryFile raccolta_file(const char* path) {
  static const RecordLayout layout = layout_raccolta();
  return {path ? path : kRaccoltaPilotaPath, layout};
}

size_t raccolta_offset(size_t k) {
  size_t off = 0;
  for (size_t i = 0; i < k && i < kRcCampi; ++i) off += raccolta_larghezza(i);
  return off;
}

size_t raccolta_larghezza(size_t k) { return k == kRcEsigenza ? kLargaEsigenza : kFieldWidth; }

Record raccolta_da_pagina(const PaginaPilota1& p, const Giorno& oggi) {
  Record r = empty_record(raccolta_file().layout);
  auto put = [&](size_t k, const std::string& t) {
    field_put(r, raccolta_offset(k), t.c_str(), raccolta_larghezza(k));
  };
  put(kRcData, testo_data_accettata(oggi));
  put(kRcCodice, p.codice);
  put(kRcRegione, p.regione);
  put(kRcAsp, p.asp);
  put(kRcMedico, unisci({p.mmg ? "MMG" : "", p.special ? "Specialista" : ""}, ", "));
  put(kRcSpecializzazione, p.special ? p.specializzazione : "");
  put(kRcEta, p.eta);
  put(kRcSesso, p.sesso);
  put(kRcProdotto,
      unisci({p.fm2 ? "FM2" : "", p.fm19 ? "FM1" : "", p.importazione ? "Importazione: " + p.tipo : ""}, ", "));
  put(kRcDataInizio, p.data_inizio);
  put(kRcDurata, p.durata);
  put(kRcDose, p.dose_die);
  put(kRcSomministrazioni, p.somministrazioni);
  put(kRcVia, unisci({p.via_orale ? "Orale" : "", p.via_inalatoria ? "Inalatoria" : ""}, ", "));
  put(kRcEsigenza, unisci({p.spa ? "Spasticità associata a dolore" : "", p.cronic ? "Dolore cronico" : "",
                           p.antiemet ? "Nausea e vomito da chemioterapia" : "",
                           p.stimol ? "Stimolo dell'appetito" : "", p.glauc ? "Glaucoma" : "",
                           p.gilles ? "Sindrome di Gilles de la Tourette" : "", p.altro_on ? "Altro: " + p.altro : ""},
                          "; "));
  put(kRcTipo, unisci({p.prima ? "Prima prescrizione" : "", p.prosec ? "Prosecuzione terapia" : "",
                       p.stop_tr ? "Sospensione terapia" : ""},
                      ", "));
  put(kRcEsito,
      unisci({p.prosec_sint_piu ? "Sintomatologia migliorata" : "", p.prosec_sint_stab ? "Sintomatologia stabile" : "",
              p.sosp_peg ? "Sintomatologia peggiorata" : "", p.sosp_ind ? "Effetti indesiderati" : "",
              p.sosp_stab ? "Stabile" : ""},
             ", "));
  put(kRcDataSospensione, p.data_sospensione);
  put(kRcTerapiaConvenzionale, unisci({p.sostituisce ? "Sostituisce terapia convenzionale" : "",
                                       p.integra ? "Integra terapia convenzionale" : ""},
                                      ", "));
  return r;
}

bool raccolta_registra(const char* path, const Record& record) {
  const RegistryFile file = raccolta_file(path);
  if (record.size() != file.layout.record_size) return false;
  if (!registry_may_rewrite(file)) return false;
  std::vector<Record> records;
  if (registry_read_strict(file, records) != ReadCheck::kComplete) return false;
  const std::string codice = campo(record, kRcCodice), data = campo(record, kRcData);
  auto same = std::find_if(records.begin(), records.end(),
                           [&](const Record& r) { return campo(r, kRcCodice) == codice && campo(r, kRcData) == data; });
  if (same != records.end())
    *same = record;
  else
    records.push_back(record);
  return rewrite_records(file.path, file.layout, records);
}

bool raccolta_leggi_periodo(const char* path, const Giorno& da, const Giorno& a, std::vector<Record>& out) {
  out.clear();
  std::vector<Record> records;
  if (registry_read_strict(raccolta_file(path), records) != ReadCheck::kComplete) return false;
  for (Record& r : records) {
    std::optional<Giorno> g = giorno_di(r);
    if (g && numero_giorno(*g) >= numero_giorno(da) && numero_giorno(*g) <= numero_giorno(a))
      out.push_back(std::move(r));
  }
  return true;
}

std::string raccolta_csv(const std::vector<Record>& records) {
  static const std::vector<std::string> kIntestazione = {
      "Data scheda",
      "Codice paziente",
      "Regione",
      "ASL/ASP",
      "Medico",
      "Specializzazione",
      "Età",
      "Sesso",
      "Prodotto",
      "Data inizio terapia",
      "Durata (giorni)",
      "Dose giornaliera",
      "Somministrazioni al giorno",
      "Via di somministrazione",
      "Esigenza di trattamento",
      "Tipo di prescrizione",
      "Esito",
      "Data sospensione",
      "Terapia convenzionale",
  };
  std::vector<std::vector<std::string>> righe;
  for (const Record& r : records) {
    std::vector<std::string> riga;
    for (size_t k = 0; k < kRcCampi; ++k) {
      std::string t = campo(r, k);
      if (k == kRcData || k == kRcDataInizio || k == kRcDataSospensione) t = data_per_foglio(t);
      if (k == kRcDose || k == kRcSomministrazioni || k == kRcDurata) t = con_virgola_decimale(t);
      riga.push_back(t);
    }
    righe.push_back(std::move(riga));
  }
  return csv_tabella(kIntestazione, righe);
}

std::string fascia_eta(const std::string& eta) {
  gchar* t = g_strdup(eta.c_str());
  g_strstrip(t);
  std::string s = t;
  g_free(t);
  if (s.empty() || s.size() > 3 || s.find_first_not_of("0123456789") != std::string::npos) return "non indicata";
  const int n = std::stoi(s);
  if (n > 130) return "non indicata";
  if (n <= 17) return "0-17";
  if (n <= 30) return "18-30";
  if (n <= 45) return "31-45";
  if (n <= 60) return "46-60";
  if (n <= 75) return "61-75";
  return "oltre 75";
}

std::string raccolta_riepilogo_csv(const std::vector<Record>& records) {
  static const char* const kFasce[] = {"0-17", "18-30", "31-45", "46-60", "61-75", "oltre 75", "non indicata"};
  // The latest record of each patient code in the period.
  std::map<std::string, std::pair<long, const Record*>> ultimi;
  for (const Record& r : records) {
    std::optional<Giorno> g = giorno_di(r);
    const long n = g ? numero_giorno(*g) : 0;
    auto& u = ultimi[campo(r, kRcCodice)];
    if (!u.second || n >= u.first) u = {n, &r};
  }
  std::map<std::string, std::array<long, 3>> conta;  // M, F, not given
  for (const auto& [codice, u] : ultimi) {
    gchar* s = g_ascii_strup(campo(*u.second, kRcSesso).c_str(), -1);
    g_strstrip(s);
    const int col = std::string(s) == "M" ? 0 : std::string(s) == "F" ? 1 : 2;
    g_free(s);
    ++conta[fascia_eta(campo(*u.second, kRcEta))][col];
  }
  std::vector<std::vector<std::string>> righe;
  std::array<long, 3> totale{0, 0, 0};
  for (const char* f : kFasce) {
    std::array<long, 3> c = conta.count(f) ? conta[f] : std::array<long, 3>{0, 0, 0};
    for (int i = 0; i < 3; ++i) totale[i] += c[i];
    righe.push_back(
        {f, std::to_string(c[0]), std::to_string(c[1]), std::to_string(c[2]), std::to_string(c[0] + c[1] + c[2])});
  }
  righe.push_back({"Totale", std::to_string(totale[0]), std::to_string(totale[1]), std::to_string(totale[2]),
                   std::to_string(totale[0] + totale[1] + totale[2])});
  return csv_tabella({"Fascia d'età", "M", "F", "Sesso non indicato", "Totale pazienti"}, righe);
}

std::string percorso_riepilogo(const std::string& path) {
  const size_t slash = path.rfind('/');
  const size_t dot = path.rfind('.');
  if (dot != std::string::npos && (slash == std::string::npos || dot > slash) && dot != slash + 1)
    return path.substr(0, dot) + "_riepilogo" + path.substr(dot);
  return path + "_riepilogo.csv";
}

EsitoEsportazioneRaccolta esporta_raccolta(const char* path, const Giorno& da, const Giorno& a,
                                           const char* destinazione) {
  EsitoEsportazioneRaccolta e;
  std::vector<Record> records;
  if (!raccolta_leggi_periodo(path, da, a, records)) {
    e.messaggio = kMsgRaccoltaNonLeggibile;
    return e;
  }
  const std::string riepilogo = destinazione ? percorso_riepilogo(destinazione) : "";
  if (!destinazione || !scrivi_esportazione(destinazione, raccolta_csv(records)) ||
      !scrivi_esportazione(riepilogo.c_str(), raccolta_riepilogo_csv(records))) {
    e.messaggio = kMsgEsportaErroreScrittura;
    return e;
  }
  e.ok = true;
  e.righe = static_cast<long>(records.size());
  e.messaggio = "Raccolta dati esportata: " + std::to_string(e.righe) + (e.righe == 1 ? " scheda" : " schede") +
                " in " + destinazione + ", riepilogo per età e sesso in " + riepilogo + ".";
  return e;
}

}  // namespace vdl
