// Plans about to expire, from the register. The register keeps no plan date:
// the plan of a patient is taken to start on the prescription date (field 10)
// of the patient's latest entry (the last one saved: entries of one patient
// keep the order they were saved in) and to last its plan length (field 11,
// "Uno" ... "Sei" in any letter case, 1 ... 6 calendar months, the day
// clamped to the month's last as every plan expiry is). Patients are told
// apart by field 0 ("<name> Cod. <code>").
//
// The scan reads only fields 0, 10 and 11 of each entry, a slice of entries
// at a time, so that a long register never holds the program up.
#pragma once

#include <cstdio>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "composer/date_rules.h"

namespace vdl {

// Months of a plan length text ("Uno" ... "Sei", blanks around ignored).
std::optional<int> mesi_da_durata(const std::string& testo);

// Plans that end within this many days, or ended within as many.
constexpr int kGiorniScadenza = 30;

struct PianoInScadenza {
  std::string paziente;  // field 0 of the entries
  long indice = -1;      // the latest entry in the register
  std::string data;      // its prescription date, as stored
  std::string durata;    // its plan length, as stored
  // The plan's end; nothing when the date or the length cannot be read.
  std::optional<Giorno> fine;
  int giorni = 0;  // from today to the end (negative: ended); with `fine` only
  // What the list shows in its state column: "scade tra N giorni", "scade
  // oggi", "scaduto da N giorni", "durata non leggibile", "data non leggibile".
  std::string stato;
};

// The entries' latest prescription per patient, gathered slice by slice.
class ScansionePiani {
 public:
  ScansionePiani() = default;
  ~ScansionePiani();
  ScansionePiani(const ScansionePiani&) = delete;
  ScansionePiani& operator=(const ScansionePiani&) = delete;

  // Opens the register; false when it cannot be read (a missing register is
  // an empty one: true, and nothing to read).
  bool apri(const char* path);
  // Reads up to `voci` more entries; true while some are left.
  bool passo(long voci);
  bool finita() const { return fp_ == nullptr; }
  long lette() const { return next_; }
  // The plans to show with `oggi` as today: ending within kGiorniScadenza
  // days or ended within as many, soonest end first; after them the patients
  // whose plan cannot be read (date or length), in register order.
  std::vector<PianoInScadenza> elenco(const Giorno& oggi) const;

 private:
  struct Ultima {
    long indice;
    std::string data, durata;
  };
  void chiudi();
  FILE* fp_ = nullptr;
  size_t record_size_ = 0;
  size_t off_data_ = 0, off_durata_ = 0;
  long count_ = 0, next_ = 0;
  std::vector<std::string> ordine_;  // patients in the order first met
  std::unordered_map<std::string, Ultima> ultime_;
};

// The whole scan at once (the menu entry, the tests).
std::vector<PianoInScadenza> piani_in_scadenza(const char* path, const Giorno& oggi);

// The main window's status line for `n` plans ("" when none).
std::string riga_stato_scadenze(size_t n);

}  // namespace vdl
