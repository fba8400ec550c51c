// Reading a register entry back into a prescription: each field as "Salva"
// wrote it (registro_file.h), with the older rules for an entry edited by
// hand or written otherwise.
#pragma once

#include <string>
#include <vector>

#include "storage/record_file.h"

namespace vdl {

// Field 5: for "Estratto oleoso" "<name> ml <volume>", for the other forms
// "<name> - Unita posologiche <units>". Split at the last separator: the
// number is the text after it as written, the name the text before. Without
// the separator: the number is the decimal digits of the text (at most 9, the
// others dropped) and the name the text without its last 8 characters.
struct EccipienteRegistro {
  std::string nome;
  std::string numero;
};
EccipienteRegistro registro_leggi_eccipiente(const std::string& campo, const std::string& forma);

// Field 8, "P <unit word> F volte|volta al giorno": P the text before the
// first blank, F the word before the last one (an unset F leaves it empty).
// Without the ending: P the digits at the start, F the digits from the third
// character on (at most 9 each).
struct PosologiaRegistro {
  std::string p;
  std::string f;
};
PosologiaRegistro registro_leggi_posologia(const std::string& campo);

// Grams of cannabis per unit from the saved total: sachets and openable
// capsules total / (units x P x F), decarboxylated capsules total / units
// (the units saved are already P x F x 30). P x F of 0 or 1 counts as 1; an
// empty unit count as 1. 0 for the oil extract.
double registro_grammi_per_unita(const std::string& forma, const std::string& totale, const std::string& unita,
                                 const std::string& p, const std::string& f);

// The patient of field 0 among the records of "pazienti.bin": the one whose
// "%s Cod. %s" (cut as the register stores it) equals the field with ASCII
// letters folded, else the one whose code is the text after the field's last
// " Cod. "; -1 for none.
long registro_paziente_di(const std::string& campo0, const std::vector<Record>& pazienti);
// Name and code of field 0 for an entry whose patient is not found: the text
// before and after the last " Cod. " (all of it as the name without one).
void registro_nome_codice(const std::string& campo0, std::string& nome, std::string& codice);

}  // namespace vdl
