#include "composer/prescription_state.h"

Ricetta ricetta;

int Ricetta_sostanze_count = 0;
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
int Global_qt_cps = 1;
vdl::FixedText<500> Posologia_Gocce;
vdl::FixedText<500> Posologia_Cartine;
vdl::FixedText<500> Posologia_Apribili;
vdl::FixedText<120> Motivo;

int Sel_Olio = 1;
int Sel_Cartine = 0;
int Sel_Capsule = 0;
int Sel_Apribili = 0;
int Via_Orale = 1;
int Via_Inalatoria = 0;

int Cerca_in_ricetta = 0;
int NUM_SOSTANZE = 0;
int LIMIT_SOSTANZE = 2;
int N_CARTINE = 0;
int N_APRIBILI = 0;
int Salva_prescrizione = 0;
QuantitaBuffers quantita_buffers;
std::optional<std::string> BUFFER_ECCIPIENTE;
int Ricerca_Paziente = 0;

int No_Disturb = 1;
int No_Terap = 1;
int No_Gravid = 1;
int Cons_Inf = 1;
int Anm_Cardio = 1;
int Trat_Altri_Farm = 1;
int Rid_Dolore_Cronico = 1;
int Rid_Dolore_Spasticita = 0;
int Rid_Dolore_Neuropatico = 0;
int Prima_prescrizione = 0;

int MMG = 0;
int SPECIAL = 1;
int FM2 = 0;
int FM19 = 0;
int IMPORTAZIONE = 1;
int PP_SPA = 0;
int PP_CRONIC = 1;
int PP_ANTIEMET = 0;
int PP_STIMOL = 0;
int PP_GLAUC = 0;
int PP_GILLES = 0;
int PP_ALTRO = 0;
int PP_PRIMA = 0;
int PP_PROSEC = 1;
int PP_STOP_TR = 0;
int PP_PROSEC_SINT_PIU = 1;
int PP_PROSEC_SINT_STAB = 0;
int PP_SOSP_PEG = 0;
int PP_SOSP_IND = 0;
int PP_SOSP_STAB = 0;
int PP_SOSTITUISCE = 1;
int PP_INTEGRA = 0;
int PP2_TR_PREC = 0;
int PP2_EF_IND = 0;
int PP2_INC = 0;
int PP2_MIN6 = 0;
int PP2_612 = 0;
int PP2_OVER12 = 0;
int PP2_MIGLIORATA = 0;
int PP2_NON_MDF = 0;
int PP2_PEGGIORATA = 0;
int PP2_OLD_EF_IND = 0;
int PP2_TIMBRO = 1;

std::optional<std::string> TEXT_ALTRO;
std::optional<std::string> TEXT_PRODOTTO;
std::optional<std::string> TEXT_POSOLOGIA;
std::optional<std::string> TEXT_OSSERVAZIONI;
std::optional<std::string> TEXT_LUOGO;
std::optional<std::string> TEXT_DATA_ULTIMA;
std::optional<std::string> TEXT_DATA_PRESCRIZIONE;
bool Caricamento_regione = false;

int Durata_Piano_T = 1;
vdl::ImpostazioniStima Impostazioni_stima;
vdl::FixedText<30> Durata_piano_txt;
vdl::FixedText<10> Durata_Piano_G("30");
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
int ARCHIVIO_IS_OPEN = 0;
std::optional<std::string> Regione;

namespace vdl {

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
  Global_ecp.clear();
  for (int i = 0; i < kMaxSostanzeRicetta; ++i) {
    Ricetta_sostanze_nome[i].clear();
    Ricetta_sostanze_quantita[i].clear();
  }
}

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
  Global_qt_cps = 1;
  Posologia_Gocce.clear();
  Posologia_Cartine.clear();
  Posologia_Apribili.clear();
  Motivo.clear();

  Sel_Olio = 1;
  Sel_Cartine = 0;
  Sel_Capsule = 0;
  Sel_Apribili = 0;
  Via_Orale = 1;
  Via_Inalatoria = 0;

  Eccipiente = 0;
  Cerca_in_ricetta = 0;
  NUM_SOSTANZE = 0;
  LIMIT_SOSTANZE = 2;
  N_CARTINE = 0;
  N_APRIBILI = 0;
  Salva_prescrizione = 0;
  quantita_buffers = QuantitaBuffers{};
  BUFFER_ECCIPIENTE.reset();
  Ricerca_Paziente = 0;

  No_Disturb = 1;
  No_Terap = 1;
  No_Gravid = 1;
  Cons_Inf = 1;
  Anm_Cardio = 1;
  Trat_Altri_Farm = 1;
  Rid_Dolore_Cronico = 1;
  Rid_Dolore_Spasticita = 0;
  Rid_Dolore_Neuropatico = 0;
  Prima_prescrizione = 0;

  MMG = 0;
  SPECIAL = 1;
  FM2 = 0;
  FM19 = 0;
  IMPORTAZIONE = 1;
  PP_SPA = 0;
  PP_CRONIC = 1;
  PP_ANTIEMET = 0;
  PP_STIMOL = 0;
  PP_GLAUC = 0;
  PP_GILLES = 0;
  PP_ALTRO = 0;
  PP_PRIMA = 0;
  PP_PROSEC = 1;
  PP_STOP_TR = 0;
  PP_PROSEC_SINT_PIU = 1;
  PP_PROSEC_SINT_STAB = 0;
  PP_SOSP_PEG = 0;
  PP_SOSP_IND = 0;
  PP_SOSP_STAB = 0;
  PP_SOSTITUISCE = 1;
  PP_INTEGRA = 0;
  PP2_TR_PREC = 0;
  PP2_EF_IND = 0;
  PP2_INC = 0;
  PP2_MIN6 = 0;
  PP2_612 = 0;
  PP2_OVER12 = 0;
  PP2_MIGLIORATA = 0;
  PP2_NON_MDF = 0;
  PP2_PEGGIORATA = 0;
  PP2_OLD_EF_IND = 0;
  PP2_TIMBRO = 1;

  svuota_testi_pilota2();
  Caricamento_regione = false;

  Durata_Piano_T = 1;
  Durata_piano_txt.clear();
  Durata_Piano_G = "30";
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
  ARCHIVIO_IS_OPEN = 0;
  Impostazioni_stima = ImpostazioniStima{};
}

void reset_flag_dei_pulsanti() {
  Sel_Olio = 1;
  Sel_Cartine = Sel_Capsule = Sel_Apribili = 0;
  Via_Orale = 1;
  Via_Inalatoria = 0;
  No_Disturb = No_Terap = No_Gravid = Cons_Inf = Anm_Cardio = Trat_Altri_Farm = 1;
  Rid_Dolore_Cronico = 1;
  Rid_Dolore_Spasticita = Rid_Dolore_Neuropatico = 0;
  Prima_prescrizione = 0;
  MMG = 0;
  SPECIAL = 1;
  FM2 = FM19 = 0;
  IMPORTAZIONE = 1;
  PP_SPA = 0;
  PP_CRONIC = 1;
  PP_ANTIEMET = PP_STIMOL = PP_GLAUC = PP_GILLES = PP_ALTRO = 0;
  PP_PRIMA = 0;
  PP_PROSEC = 1;
  PP_STOP_TR = 0;
  PP_PROSEC_SINT_PIU = 1;
  PP_PROSEC_SINT_STAB = PP_SOSP_PEG = PP_SOSP_IND = PP_SOSP_STAB = 0;
  PP_SOSTITUISCE = 1;
  PP_INTEGRA = 0;
  PP2_TR_PREC = PP2_EF_IND = PP2_INC = 0;
  PP2_MIN6 = PP2_612 = PP2_OVER12 = 0;
  PP2_MIGLIORATA = PP2_NON_MDF = PP2_PEGGIORATA = PP2_OLD_EF_IND = 0;
  PP2_TIMBRO = 1;
}

}  // namespace vdl
