#include "composer/composizione.h"

#include <algorithm>
#include <cmath>

#include "composer/arithmetic.h"
#include "composer/prescription_state.h"
#include "composer/stima_ricetta.h"
#include "composer/testi_ricetta.h"
#include "printing/documenti.h"

namespace vdl {
namespace {

std::string t(const std::optional<std::string>& s) { return s ? *s : std::string(); }

bool con_grammi(const std::string& testo) { return !testo.empty() && numero_da_testo(testo.c_str()) > 0; }

}  // namespace

std::string Composizione::nomi() const {
  std::string out;
  for (size_t i = 0; i < sostanze.size(); ++i) out += (i ? " + " : "") + sostanze[i].nome;
  return out;
}

std::string Composizione::descrizione(const std::string& separatore) const {
  std::string out;
  for (size_t i = 0; i < sostanze.size(); ++i)
    out += (i ? separatore : std::string()) + sostanze[i].nome + " g " + sostanze[i].grammi;
  return out;
}

std::string Composizione::forma_testo() const { return forma ? forma->testo : std::string(); }

Composizione composizione_da_stato(const TestiComposizione& f) {
  Composizione c;
  c.paziente.nome = t(Nome_paziente);
  c.paziente.indirizzo = t(Indirizzo_paziente);
  c.paziente.citta = t(Citta_paziente);
  c.paziente.telefono = t(Telefono_paziente);
  c.paziente.codice = t(Codice_paziente);
  c.paziente.eta = t(Eta_paziente);
  c.paziente.sesso = t(Sesso_paziente);
  c.paziente.asp = t(Residenza_asp);
  c.codice_piano = piano.codice.str();
  c.paziente_scelto = Paziente_scelto != 0;
  c.medico = medico_stampa();

  c.forma = forma_da_testo(ricetta.forma);
  const int n = std::clamp(Ricetta_sostanze_count, 0, kMaxSostanzeRicetta);
  for (int i = 0; i < n; ++i)
    c.sostanze.push_back({Ricetta_sostanze_nome[i].str(), Ricetta_sostanze_quantita[i].str()});
  if (c.forma && c.forma->eccipiente && Eccipiente_aggiunto && !t(ricetta.nome_eccipiente).empty())
    c.eccipiente = EccipienteComposto{*ricetta.nome_eccipiente, t(ricetta.quantita_eccipiente)};
  if (c.forma && forma_per_unita(*c.forma)) c.numero_unita = t(ricetta.numero_unita);
  c.capsule_qt = f.capsule_qt;
  c.capsule = intero_da_testo(f.capsule_qt.c_str());

  c.via = t(ricetta.via);
  c.via_orale = Via_Orale != 0;
  c.via_inalatoria = Via_Inalatoria != 0;
  c.posologia = t(ricetta.posologia);
  c.frequenza = t(ricetta.frequenza);
  c.metodo = t(ricetta.metodo);
  c.motivo = Motivo.str();

  c.data = f.data;
  c.scadenza = f.scadenza;
  c.scadenza_pt = f.scadenza_pt;
  c.data_inizio = f.data_inizio;
  c.data_piano = f.data_piano;
  c.mesi = Durata_Piano_T;
  c.prima_prescrizione = Prima_prescrizione != 0;
  c.stima = Impostazioni_stima;

  const CampiPiano campi_piano{c.data_piano, c.mesi};
  c.piano = piano_senza_terapia(campi_piano);
  c.piano.regione = t(f.regione);
  CampiPilota1 p1;
  p1.data_inizio = f.data_inizio;
  p1.dose_die = f.pp_dose_die;
  p1.somministrazioni = f.pp_somm_num;
  p1.altro = f.pp_altro;
  p1.data_sospensione = f.pp_data_sosp;
  p1.durata = f.pp_giorni_ter;
  c.pilota1 = pilota1_da_stato(p1);
  c.pilota1.regione = t(f.regione);
  c.pilota1.tipo = c.nomi();
  CampiPilota2 p2;
  p2.data_ultima = f.data_ultima;
  p2.luogo = f.luogo;
  p2.data_prescrizione = f.data_prescrizione;
  c.pilota2 = pilota2_da_stato(p2);
  // The plan's "Terapia" block: this composition's preparation and posology.
  c.piano.terapia = terapia_di(c, campi_piano);
  // The dose in mg of THC and CBD a day, on the plan and pilot page 1.
  c.piano.terapia.dose_mg = riga_stima(c);
  c.pilota1.dose_mg = c.piano.terapia.dose_mg;
  return c;
}

double totale_cannabis(const Composizione& c) {
  double grammi = 0;
  for (const SostanzaComposta& s : c.sostanze) grammi += numero_da_testo(s.grammi.c_str());
  if (!c.forma) return grammi;
  switch (c.forma->totale) {
    case TotaleForma::kSomma:
      return grammi;
    case TotaleForma::kPerUnita:
      return grammi * numero_da_testo(c.numero_unita.c_str());
    case TotaleForma::kPerCapsula:
      return grammi * c.capsule;
  }
  return grammi;
}

float mg_goccia(const Composizione& c) {
  if (c.sostanze.empty() || !c.eccipiente) return 0;
  double grammi = 0;
  for (const SostanzaComposta& s : c.sostanze) grammi += numero_da_testo(s.grammi.c_str());
  float ml = static_cast<float>(numero_da_testo(c.eccipiente->quantita.c_str()));
  if (!(ml > 0)) return 0;
  float gocce_al_giorno =
      static_cast<float>(numero_da_testo(c.posologia.c_str()) * numero_da_testo(c.frequenza.c_str()));
  float mg = static_cast<float>(((grammi / ml) / c.stima.gocce_ml * 1000.0) * gocce_al_giorno);
  return std::isfinite(mg) ? mg : 0.0f;
}

std::optional<std::string> composizione_mancante(const Composizione& c) {
  const bool sostanza =
      std::any_of(c.sostanze.begin(), c.sostanze.end(), [](const SostanzaComposta& s) { return con_grammi(s.grammi); });
  if (c.sostanze.empty() && !c.eccipiente) return std::string(kMsgInserisciPrescrizione);
  std::vector<std::string> manca;
  if (c.paziente.nome.empty() && c.paziente.codice.empty()) manca.push_back("il paziente");
  if (!c.forma) manca.push_back("la forma farmaceutica");
  if (!sostanza) manca.push_back("una sostanza con i suoi grammi");
  // Millilitres of oil for the oil extract; any quantity for the capsules
  // (an entry of an older register holds "qb").
  const bool quantita =
      c.eccipiente && (c.e(Forma::kOlio) ? con_grammi(c.eccipiente->quantita) : !c.eccipiente->quantita.empty());
  if (c.forma && c.forma->eccipiente && !quantita) manca.push_back("l'eccipiente con la sua quantit\xC3\xA0");
  if (c.forma && forma_per_unita(*c.forma) && !(numero_da_testo(c.numero_unita.c_str()) > 0))
    manca.push_back(c.e(Forma::kCartine) ? "il numero di cartine" : "il numero di capsule apribili");
  if (c.e(Forma::kCapsule) && c.capsule <= 0) manca.push_back("il numero di capsule");
  if (manca.empty()) return std::nullopt;
  std::string out = "Prescrizione incompleta, manca ";
  for (size_t i = 0; i < manca.size(); ++i) out += (i == 0 ? "" : i + 1 == manca.size() ? " e " : ", ") + manca[i];
  return out;
}

std::string domanda_paziente(const Composizione& c) {
  return "Stampare per " + c.paziente.nome + " (" + c.paziente.codice + ")?";
}

void composizione_paziente(const PazienteRicetta& p) {
  if (!ARCHIVIO_IS_OPEN) piano.codice = p.codice;
  piano.eta = p.eta;
  piano.sesso = p.sesso;
  piano.asp = p.asp;
  Asp_Residenza = p.asp;
  Nome_paziente = p.nome;
  Indirizzo_paziente = p.indirizzo;
  Citta_paziente = p.citta;
  Telefono_paziente = p.telefono;
  Codice_paziente = p.codice;
  Eta_paziente = p.eta;
  Sesso_paziente = p.sesso;
  Residenza_asp = p.asp;
}

}  // namespace vdl
