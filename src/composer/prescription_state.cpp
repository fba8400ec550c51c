#include "composer/prescription_state.h"

#include "composer/valori_iniziali.h"

#define VDL_DEFINISCI(nome, valore, pulsante) int nome = valore;
VDL_VALORI_INIZIALI(VDL_DEFINISCI)
#undef VDL_DEFINISCI

Ricetta ricetta;

vdl::FixedText<60> Ricetta_sostanze_nome[kMaxSostanzeRicetta];
vdl::FixedText<60> Ricetta_sostanze_quantita[kMaxSostanzeRicetta];
vdl::FixedText<300> Ricetta_sostanze_descrizione;
vdl::FixedText<300> Ricetta_sostanze_nomi;
vdl::FixedText<120> Ricetta_sostanze_quantita_txt;
vdl::FixedText<360> Ricetta_sostanze_stampa;
vdl::FixedText<360> Ricetta_sostanze_stampa_ssn;
vdl::FixedText<60> Sostanza_selezionata_ricetta;
vdl::FixedText<60> Eccipiente_selezionato_ricetta;

vdl::FixedText<200> Global_ff;
vdl::FixedText<60> Global_via;
vdl::FixedText<61> Global_metodo;
vdl::FixedText<300> Global_tipo;
vdl::FixedText<300> Global_ecp;
vdl::FixedText<10> Global_qt_ecp;
vdl::FixedText<10> Global_qt_crt;
vdl::FixedText<10> Global_qt_apribili;
vdl::FixedText<500> Posologia_Gocce;
vdl::FixedText<500> Posologia_Cartine;
vdl::FixedText<500> Posologia_Apribili;
vdl::FixedText<120> Motivo;

QuantitaBuffers quantita_buffers;
std::optional<std::string> BUFFER_ECCIPIENTE;

std::optional<std::string> TEXT_ALTRO;
std::optional<std::string> TEXT_PRODOTTO;
std::optional<std::string> TEXT_POSOLOGIA;
std::optional<std::string> TEXT_OSSERVAZIONI;
std::optional<std::string> TEXT_LUOGO;
std::optional<std::string> TEXT_DATA_ULTIMA;
std::optional<std::string> TEXT_DATA_PRESCRIZIONE;
bool Caricamento_regione = false;

vdl::ImpostazioniStima Impostazioni_stima;
vdl::FixedText<30> Durata_piano_txt;
vdl::FixedText<10> Durata_Piano_G(vdl::kDurataPianoGIniziale);
vdl::FixedText<60> DATA_PRIMA_PRESCRIZIONE;
int64_t ultimo_click_calendario_chiuso = 0;

std::optional<std::string> Nome_paziente;
std::optional<std::string> Indirizzo_paziente;
std::optional<std::string> Citta_paziente;
std::optional<std::string> Telefono_paziente;
std::optional<std::string> Codice_paziente;
std::optional<std::string> Eta_paziente;
std::optional<std::string> Sesso_paziente;
std::optional<std::string> Residenza_asp;
vdl::FixedText<200> Asp_Residenza;
Piano piano;
std::optional<std::string> Regione;

namespace vdl {

// Leaves more in place than it may seem: apart from nome_eccipiente the fields of ricetta keep
// their text, and so do the two print texts, NUM_SOSTANZE, Eccipiente and Salva_prescrizione. A
// caller that wants those gone too must clear them itself.
void svuota_composizione() {
  Ricetta_sostanze_count = 0;
  Ricetta_sostanze_descrizione.clear();
  Ricetta_sostanze_nomi.clear();
  Ricetta_sostanze_quantita_txt.clear();
  Sostanza_selezionata_ricetta.clear();
  Eccipiente_selezionato_ricetta.clear();
  // The excipient goes with the composition: a next prescription without one
  // (decarboxylated capsules) must not print the previous one's.
  ricetta.nome_eccipiente.reset();
  // A separate copy of the excipient name, so resetting the field in ricetta does not empty it.
  Global_ecp.clear();
  // Goes through all slots whatever the count was, so no old name or quantity is left in a slot
  // for a later composition to pick up.
  for (int i = 0; i < kMaxSostanzeRicetta; ++i) {
    Ricetta_sostanze_nome[i].clear();
    Ricetta_sostanze_quantita[i].clear();
  }
}

void svuota_composizione_intera(bool paziente_scelto_anche) {
  svuota_composizione();
  ricetta.sostanze.reset();
  ricetta.quantita.reset();
  ricetta.numero_unita.reset();
  ricetta.quantita_eccipiente.reset();
  Ricetta_sostanze_stampa.clear();
  Ricetta_sostanze_stampa_ssn.clear();
  Global_tipo.clear();
  Global_qt_ecp.clear();
  Global_qt_crt.clear();
  Global_qt_apribili.clear();
  Posologia_Gocce.clear();
  Posologia_Cartine.clear();
  Posologia_Apribili.clear();
  quantita_buffers = QuantitaBuffers{};
  Eccipiente = 0;
  Eccipiente_aggiunto = 0;
  Cerca_in_ricetta = 0;
  NUM_SOSTANZE = 0;
  N_CARTINE = 0;
  N_APRIBILI = 0;
  Salva_prescrizione = 0;
  if (paziente_scelto_anche) Paziente_scelto = 0;
}

// Leaves the references unset, which is not the same as holding an empty string.
void svuota_testi_pilota2() {
  TEXT_ALTRO.reset();
  TEXT_PRODOTTO.reset();
  TEXT_POSOLOGIA.reset();
  TEXT_OSSERVAZIONI.reset();
  TEXT_LUOGO.reset();
  TEXT_DATA_ULTIMA.reset();
  TEXT_DATA_PRESCRIZIONE.reset();
}

void prescription_state_reset() {
  int n = 0;
  const ValoreIniziale* righe = valori_iniziali(&n);
  for (int i = 0; i < n; ++i) *righe[i].flag = righe[i].iniziale;
  Eccipiente = 0;
  ricetta = Ricetta{};

  svuota_composizione();
  Ricetta_sostanze_stampa.clear();
  Ricetta_sostanze_stampa_ssn.clear();

  Global_ff.clear();
  Global_via.clear();
  Global_metodo.clear();
  Global_tipo.clear();
  Global_ecp.clear();
  Global_qt_ecp.clear();
  Global_qt_crt.clear();
  Global_qt_apribili.clear();
  Posologia_Gocce.clear();
  Posologia_Cartine.clear();
  Posologia_Apribili.clear();
  Motivo.clear();

  Eccipiente = 0;
  quantita_buffers = QuantitaBuffers{};
  BUFFER_ECCIPIENTE.reset();

  svuota_testi_pilota2();
  Caricamento_regione = false;

  Durata_piano_txt.clear();
  Durata_Piano_G = kDurataPianoGIniziale;
  DATA_PRIMA_PRESCRIZIONE.clear();
  ultimo_click_calendario_chiuso = 0;

  Nome_paziente.reset();
  Indirizzo_paziente.reset();
  Citta_paziente.reset();
  Telefono_paziente.reset();
  Codice_paziente.reset();
  Eta_paziente.reset();
  Sesso_paziente.reset();
  Residenza_asp.reset();
  Asp_Residenza.clear();
  piano = Piano{};
  Regione.reset();
  Impostazioni_stima = ImpostazioniStima{};
}

void reset_flag_dei_pulsanti() {
  int n = 0;
  const ValoreIniziale* righe = valori_iniziali(&n);
  for (int i = 0; i < n; ++i)
    if (righe[i].pulsante) *righe[i].flag = righe[i].iniziale;
  // It follows the product buttons, which start with neither on.
  IMPORTAZIONE = 1;
}

const ValoreIniziale* valori_iniziali(int* n) {
#define VDL_RIGA(nome, valore, pulsante) {#nome, &nome, valore, pulsante},
  static const ValoreIniziale kRighe[] = {VDL_VALORI_INIZIALI(VDL_RIGA)};
#undef VDL_RIGA
  if (n) *n = static_cast<int>(sizeof kRighe / sizeof kRighe[0]);
  return kRighe;
}

}  // namespace vdl
