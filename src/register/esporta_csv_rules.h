// Tables written for a spreadsheet set up the Italian way: UTF-8 with a byte
// order mark (so the spreadsheet does not guess another encoding), ";" between
// fields, a comma before the decimals, dates as dd/mm/yyyy, fields quoted as
// RFC 4180 says (in double quotes when they hold ";", a double quote, a line
// break or blanks at either end; a double quote inside written twice) and
// every row ended by CR LF. The first row names the columns in Italian.
#pragma once

#include <string>
#include <vector>

#include "storage/record_file.h"

namespace vdl {

constexpr const char* kCsvBom = "\xEF\xBB\xBF";

// One field as it is written (valid UTF-8: a byte that is not becomes U+FFFD).
std::string csv_campo(const std::string& text);
// One row: the fields joined by ";" and CR LF at the end.
std::string csv_riga(const std::vector<std::string>& campi);
// A whole table: the mark, the header row, then the rows.
std::string csv_tabella(const std::vector<std::string>& intestazione,
                        const std::vector<std::vector<std::string>>& righe);

// A quantity with the decimal comma: every point between two digits becomes a
// comma ("1.50" -> "1,50", "Bedrocan 0.5 + Bediol 1.25" -> "Bedrocan 0,5 +
// Bediol 1,25"); nothing else changes.
std::string con_virgola_decimale(const std::string& text);
// A date the program wrote ("15/03/26", "5/3/26", "150326", "15/03/2026") as
// dd/mm/yyyy; a text that names no date is kept as it is.
std::string data_per_foglio(const std::string& text);

// The register export: the columns of an entry, in order, with their header.
const std::vector<std::string>& intestazione_registro_csv();
// The cells of one 1020-byte register record.
std::vector<std::string> riga_registro_csv(const Record& record);
// The whole export of the records.
std::string registro_csv(const std::vector<Record>& records);

// Writes an export file: atomically, mode 0600 (also over an existing file),
// never through a link or over what is not a regular file.
bool scrivi_esportazione(const char* path, const std::string& bytes);

// Outcome of writing an export file.
struct EsitoEsportazione {
  bool ok = false;
  long righe = 0;         // rows written (the header not counted)
  std::string messaggio;  // what the user is told
};
// Reads the register ("registro.bin" at `registro`, through the layer and its
// strict check) and writes its export to `destinazione`: a new file, mode
// 0600, replaced atomically. A register that cannot be read in full is not
// exported (a partial list taken for the whole register would mislead).
EsitoEsportazione esporta_registro_csv(const char* registro, const char* destinazione);

constexpr const char* kMsgEsportaRegistroNonLeggibile =
    "Registro prescrizioni non leggibile per intero: nessun file esportato";
constexpr const char* kMsgEsportaErroreScrittura = "Impossibile scrivere il file esportato";

}  // namespace vdl
