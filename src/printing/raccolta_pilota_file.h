// The pilot programme's data collection: every printed first page of the
// pilot form leaves one record in "raccolta_pilota.bin" (a sensitive file:
// scrambled while protection is on, in the protection switch's list, 0600),
// one record per patient code and print day; printing the page again on the
// same day for the same patient replaces that record. "Esporta raccolta
// dati" writes the records of a chosen period as a table for a spreadsheet,
// and the counts by age band and sex that the Regions send on.
#pragma once

#include <string>
#include <vector>

#include "composer/date_rules.h"
#include "printing/pagine_documenti.h"
#include "registries/registry_file.h"
#include "storage/record_file.h"

namespace vdl {

constexpr const char* kRaccoltaPilotaPath = "raccolta_pilota.bin";

// The fields of a record, in order (all 60 bytes but the treatment need, 300).
enum CampoRaccolta : size_t {
  kRcData,  // print day, dd/mm/yyyy
  kRcCodice,
  kRcRegione,
  kRcAsp,
  kRcMedico,  // "MMG", "Specialista"
  kRcSpecializzazione,
  kRcEta,
  kRcSesso,
  kRcProdotto,  // "FM2", "FM1", "Importazione: <substances>"
  kRcDataInizio,
  kRcDurata,  // days
  kRcDose,    // dose per day by weight
  kRcSomministrazioni,
  kRcVia,
  kRcEsigenza,  // treatment need
  kRcTipo,      // first prescription, continuation, suspension
  kRcEsito,
  kRcDataSospensione,
  kRcTerapiaConvenzionale,  // replaces or adds to the conventional therapy
  kRcCampi
};

RegistryFile raccolta_file(const char* path = kRaccoltaPilotaPath);
size_t raccolta_offset(size_t campo);
size_t raccolta_larghezza(size_t campo);

// The record of a printed first page, printed on `oggi`.
Record raccolta_da_pagina(const PaginaPilota1& pagina, const Giorno& oggi);

// Stores the record of a printed page: replaces the record of the same
// patient code and day, else adds it at the end. The file is read strictly
// first and rewritten atomically; nothing is written when it cannot be read
// in full (another password, not a regular file): false then, and the notice
// of registry_take_notice() says why.
bool raccolta_registra(const char* path, const Record& record);

// The records whose print day lies within [da, a], in file order.
bool raccolta_leggi_periodo(const char* path, const Giorno& da, const Giorno& a, std::vector<Record>& out);

// The table of the records, and the counts by age band and sex (one patient
// code counted once: its latest record in the period).
std::string raccolta_csv(const std::vector<Record>& records);
std::string raccolta_riepilogo_csv(const std::vector<Record>& records);

// The age band of an age text ("0-17", "18-30", "31-45", "46-60", "61-75",
// "oltre 75", "non indicata").
std::string fascia_eta(const std::string& eta);

// The file beside `path` that holds the counts ("x.csv" -> "x_riepilogo.csv").
std::string percorso_riepilogo(const std::string& path);

struct EsitoEsportazioneRaccolta {
  bool ok = false;
  long righe = 0;
  std::string messaggio;
};
// Writes the period's table to `destinazione` and its counts beside it
// (percorso_riepilogo), each 0600.
EsitoEsportazioneRaccolta esporta_raccolta(const char* path, const Giorno& da, const Giorno& a,
                                           const char* destinazione);

constexpr const char* kMsgRaccoltaNonLeggibile =
    "Raccolta dati del progetto pilota non leggibile per intero: nessun file esportato";
constexpr const char* kMsgRaccoltaNonRegistrata =
    "La scheda del progetto pilota è stata stampata, ma non è stata registrata nella raccolta dati";

}  // namespace vdl
