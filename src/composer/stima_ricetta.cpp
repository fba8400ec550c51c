#include "composer/stima_ricetta.h"

#include "composer/arithmetic.h"
#include "composer/composizione.h"
#include "composer/prescription_state.h"
#include "registries/titoli_file.h"

namespace vdl {

DatiStima dati_stima_da_stato() {
  DatiStima d;
  std::string forma = !Global_ff.empty() ? Global_ff.str() : ricetta.forma.value_or("");
  d.forma = forma_stima(forma);
  int n = Ricetta_sostanze_count < 0
              ? 0
              : (Ricetta_sostanze_count > kMaxSostanzeRicetta ? kMaxSostanzeRicetta : Ricetta_sostanze_count);
  for (int i = 0; i < n; ++i) {
    std::string nome = Ricetta_sostanze_nome[i].str();
    d.sostanze.push_back({nome, numero_da_testo(Ricetta_sostanze_quantita[i].c_str()), titolo_materia_prima(nome)});
  }
  if (n == 0 && ricetta.sostanze && !ricetta.sostanze->empty() && ricetta.quantita && !ricetta.quantita->empty()) {
    const std::string& nome = *ricetta.sostanze;
    d.sostanze.push_back({nome, somma_quantita_testo(ricetta.quantita->c_str()), titolo_materia_prima(nome)});
  }
  if (d.forma == FormaStima::kOlio && !Global_ecp.empty()) d.ml = numero_da_testo(ricetta.quantita_eccipiente);
  d.posologia = numero_da_testo(ricetta.posologia);
  d.frequenza = numero_da_testo(ricetta.frequenza);
  d.prima_prescrizione = Prima_prescrizione != 0;
  return d;
}

Stima stima_ricetta() { return stima_cannabinoidi(dati_stima_da_stato(), Impostazioni_stima); }

std::string riga_stima_ricetta() { return riga_stima_stampa(stima_ricetta()); }

DatiStima dati_stima(const Composizione& c) {
  DatiStima d;
  if (c.forma) {
    switch (c.forma->forma) {
      case Forma::kOlio:
        d.forma = FormaStima::kOlio;
        break;
      case Forma::kCartine:
      case Forma::kApribili:
        d.forma = FormaStima::kUnita;
        break;
      case Forma::kCapsule:
        d.forma = FormaStima::kCapsuleDecarbossilate;
        break;
    }
  }
  for (const SostanzaComposta& s : c.sostanze)
    d.sostanze.push_back({s.nome, somma_quantita_testo(s.grammi.c_str()), titolo_materia_prima(s.nome)});
  if (d.forma == FormaStima::kOlio && c.eccipiente) d.ml = numero_da_testo(c.eccipiente->quantita.c_str());
  d.posologia = numero_da_testo(c.posologia.c_str());
  d.frequenza = numero_da_testo(c.frequenza.c_str());
  d.prima_prescrizione = c.prima_prescrizione;
  return d;
}

std::string riga_stima(const Composizione& c) { return riga_stima_stampa(stima_cannabinoidi(dati_stima(c), c.stima)); }

}  // namespace vdl
