// Reading numbers from the texts the user types, and the dose arithmetic of
// the prescription: total cannabis, milligrams in the daily drops, the totals
// of the prescription window and the joined substance texts.
#pragma once

#include <optional>
#include <string>

// Number from text: at most the first 59 bytes, white space trimmed at both
// ends, every ',' read as '.', then the longest leading decimal number
// (sign, digits, point, digits, exponent), independently of the locale.
// Trailing characters are ignored; no number and a null text give 0. Hex,
// "inf" and "nan" are not decimal numbers and give 0; a number too large for
// a double gives +-infinity.
double numero_da_testo(const char* text);
double numero_da_testo(const std::optional<std::string>& text);

// Sum of the numbers of the "+"-separated pieces ("1,5 + 2" -> 3.5). A null or
// empty text gives 0.
double somma_quantita_testo(const char* text);

// Total grams of substance in the prescription: the first
// Ricetta_sostanze_count quantities when substances were added, otherwise the
// sum of ricetta.quantita, otherwise 0.
double totale_quantita_sostanze_ricetta();

// Milligrams of cannabis in the daily drops of an oil extract, returned as a
// float: ((T / V) / D * 1000) * (P * F) with D the drops per ml of the
// estimate settings (Impostazioni_stima, 28 unless changed), T the total grams (double), V
// the millilitres of oil (rounded to float), P drops per dose and F doses per
// day (their product formed in double, then rounded to float); the
// expression itself is worked out in double. 0 when a needed text is unset,
// when V <= 0, or when the result is not a finite number.
float calcola_mg_goccia();

// The five fields calcola_totale reads and the two entries it writes. The
// prescription window implements it over its widgets; a getter returns
// std::nullopt when its widget is not there.
class TotaleFields {
 public:
  virtual ~TotaleFields() = default;
  virtual std::optional<std::string> posologia() = 0;  // entry of combo_posologia
  virtual std::optional<std::string> frequenza() = 0;  // entry of combo_freq
  virtual std::optional<std::string> metodo() = 0;     // entry of combo_metodi
  virtual std::optional<std::string> scadenza() = 0;   // scadenza_pt
  virtual std::optional<std::string> data() = 0;       // entry_data_sys2
  virtual void set_totale_cannabis(const std::string& text) = 0;
  virtual void set_capsule_qt(const std::string& text) = 0;
  // The capsules shown once set_capsule_qt has run (the doctor may have
  // written another number); nothing when there is no such field.
  virtual std::optional<std::string> capsule_qt() { return std::nullopt; }
};

// Refreshes ricetta.posologia, .frequenza, .metodo, .scadenza and .data from
// the fields, then writes the total cannabis ("%.2f"): the cannabis in the
// preparation, by the rule of the form `Global_ff` (forme.h): the grams of
// the substances; grams per unit x the units (`Global_qt_crt`); grams per
// capsule x the capsules shown, after offering the capsules for 30 days
// (posology x frequency x 30) to `capsule_qt`. All in double precision;
// numbers are written with a point.
void calcola_totale(TotaleFields& fields);

// The substance text of the prescription: Ricetta_sostanze_descrizione when
// substances were added, otherwise "%s g %s" of ricetta.sostanze and
// ricetta.quantita (unset as empty), which is also written into
// Ricetta_sostanze_stampa.
std::string sostanze_con_quantita_ricetta();

// Rebuilds Ricetta_sostanze_descrizione, _nomi and _quantita_txt from the
// substance arrays, points ricetta.sostanze and ricetta.quantita at (copies of)
// the joined names and quantities and copies the names into Global_tipo.
// A count outside 0..2 is taken as the nearest of them.
void aggiorna_sostanze_ricetta();

// What closing the prescription window does to the state: Cerca_in_ricetta 0,
// Salva_prescrizione 1, the composition emptied, its excipient (name and
// Global_ecp) included (ricetta.forma and .via kept), and the references into
// the window's entries (TEXT_ALTRO ... TEXT_DATA_PRESCRIZIONE, Regione) unset,
// since the entries go with the window.
void reset_composizione_alla_chiusura();

// The state part of "Cancella": the counters and flags of the composition to
// 0 (Salva_prescrizione included), the joined and selected texts, both
// substances and the excipient (name and Global_ecp) emptied, ricetta.quantita a new empty text, and ricetta.sostanze,
// which refers to one of the emptied buffers, emptied too when set.
void reset_composizione_cancella();
