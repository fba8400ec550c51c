#include "composer/prescription_state.h"

#include "composer/valori_iniziali.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <type_traits>
#include <vector>

namespace {

struct IntFlag {
  const char* name;
  // Points at the global itself, so the reset test can change it through the list and later read
  // it back.
  int* value;
  int initial;
};

// Every integer of the state with the value the program starts with: the
// one table of starting values (valori_iniziali.h), which the definitions and
// every reset use; the window tests check its buttons against the window.
std::vector<IntFlag> int_flags() {
  std::vector<IntFlag> out;
  int n = 0;
  const vdl::ValoreIniziale* righe = vdl::valori_iniziali(&n);
  for (int i = 0; i < n; ++i) out.push_back({righe[i].nome, righe[i].flag, righe[i].iniziale});
  out.push_back({"Eccipiente", &Eccipiente, 0});
  return out;
}

TEST(PrescriptionState, TheTableHoldsEveryFlagOnce) {
  std::vector<int*> visti;
  for (const IntFlag& f : int_flags()) {
    EXPECT_EQ(std::count(visti.begin(), visti.end(), f.value), 0) << f.name;
    visti.push_back(f.value);
  }
  // A few values the program has always started with.
  EXPECT_EQ(Sel_Olio, 1);
  EXPECT_EQ(Via_Orale, 1);
  EXPECT_EQ(Global_qt_cps, 1);
  EXPECT_EQ(LIMIT_SOSTANZE, 2);
  EXPECT_EQ(PP2_TIMBRO, 1);
  EXPECT_GE(visti.size(), 60u);
}

std::vector<std::optional<std::string>*> text_references() {
  // These start unset, which is not the same as empty, and a reset has to bring that state back.
  // Pointers are listed so that the tests work on the globals and not on copies.
  return {&ricetta.sostanze,
          &ricetta.quantita,
          &ricetta.numero_unita,
          &ricetta.nome_eccipiente,
          &ricetta.quantita_eccipiente,
          &ricetta.forma,
          &ricetta.via,
          &ricetta.posologia,
          &ricetta.frequenza,
          &ricetta.metodo,
          &ricetta.scadenza,
          &ricetta.data,
          &quantita_buffers.buffer,
          &quantita_buffers.buffer_n_cartine,
          &quantita_buffers.buffer_tipo_cannabis,
          &quantita_buffers.buffer_q_cannabis,
          &BUFFER_ECCIPIENTE,
          &TEXT_ALTRO,
          &TEXT_PRODOTTO,
          &TEXT_POSOLOGIA,
          &TEXT_OSSERVAZIONI,
          &TEXT_LUOGO,
          &TEXT_DATA_ULTIMA,
          &TEXT_DATA_PRESCRIZIONE,
          &Nome_paziente,
          &Indirizzo_paziente,
          &Citta_paziente,
          &Telefono_paziente,
          &Codice_paziente,
          &Eta_paziente,
          &Sesso_paziente,
          &Residenza_asp,
          &Regione};
}

// The fixed-size texts, each with its full size (terminator included).
struct Buffer {
  // Buffers of different sizes have different types and cannot share a list directly. An entry
  // therefore keeps the size as a number and reaches its text through two plain functions.
  const char* name;
  size_t capacity;
  std::string (*read)();
  void (*write)(const std::string&);
};

// A macro, because it needs the expression as text for the name and as code for the accessors. The
// lambdas capture nothing, which lets them convert to function pointers; that works since the
// expressions name globals. The reference is removed because decltype of an array element such as
// Ricetta_sostanze_nome[0] is a reference type, on which ::capacity() cannot be called.
#define VDL_BUFFER(expr)                                                      \
  Buffer {                                                                    \
#expr, std::remove_reference_t < decltype(expr)> ::capacity(),            \
        [] { return (expr).str(); }, [](const std::string& s) { (expr) = s; } \
  }

std::vector<Buffer> buffers() {
  // Holds the texts that start empty. Durata_Piano_G starts as "30", so it is left out and checked
  // by name.
  return {
      VDL_BUFFER(Ricetta_sostanze_nome[0]),
      VDL_BUFFER(Ricetta_sostanze_nome[1]),
      VDL_BUFFER(Ricetta_sostanze_quantita[0]),
      VDL_BUFFER(Ricetta_sostanze_quantita[1]),
      VDL_BUFFER(Ricetta_sostanze_descrizione),
      VDL_BUFFER(Ricetta_sostanze_nomi),
      VDL_BUFFER(Ricetta_sostanze_quantita_txt),
      VDL_BUFFER(Ricetta_sostanze_stampa),
      VDL_BUFFER(Ricetta_sostanze_stampa_ssn),
      VDL_BUFFER(Sostanza_selezionata_ricetta),
      VDL_BUFFER(Eccipiente_selezionato_ricetta),
      VDL_BUFFER(Global_ff),
      VDL_BUFFER(Global_via),
      VDL_BUFFER(Global_metodo),
      VDL_BUFFER(Global_tipo),
      VDL_BUFFER(Global_ecp),
      VDL_BUFFER(Global_qt_ecp),
      VDL_BUFFER(Global_qt_crt),
      VDL_BUFFER(Global_qt_apribili),
      VDL_BUFFER(Posologia_Gocce),
      VDL_BUFFER(Posologia_Cartine),
      VDL_BUFFER(Posologia_Apribili),
      VDL_BUFFER(Motivo),
      VDL_BUFFER(Durata_piano_txt),
      VDL_BUFFER(DATA_PRIMA_PRESCRIZIONE),
      VDL_BUFFER(Asp_Residenza),
      VDL_BUFFER(piano.codice),
      VDL_BUFFER(piano.eta),
      VDL_BUFFER(piano.sesso),
      VDL_BUFFER(piano.asp),
  };
}

void expect_initial_state() {
  for (const auto& f : int_flags()) EXPECT_EQ(*f.value, f.initial) << f.name;
  for (auto* ref : text_references()) EXPECT_FALSE(ref->has_value());
  for (const auto& b : buffers()) EXPECT_EQ(b.read(), "") << b.name;
  // The last three do not fit the lists, by start value or by type, so they are checked one by
  // one. The reset test must likewise change them by hand.
  EXPECT_EQ(Durata_Piano_G, "30");
  EXPECT_FALSE(Caricamento_regione);
  EXPECT_EQ(ultimo_click_calendario_chiuso, 0);
}

// Runs in a process of its own: these are the values the program starts with.
TEST(PrescriptionState, StartsWithItsInitialValues) { expect_initial_state(); }

TEST(PrescriptionState, ResetBringsEverythingBack) {
  // Adding 7 makes a value that differs from the start whatever that was, so an integer the reset
  // forgets shows up in the check afterwards.
  for (const auto& f : int_flags()) *f.value = f.initial + 7;
  for (auto* ref : text_references()) *ref = "x";
  for (const auto& b : buffers()) b.write("x");
  Durata_Piano_G = "180";
  Caricamento_regione = true;
  ultimo_click_calendario_chiuso = 123456789;
  vdl::prescription_state_reset();
  expect_initial_state();
}

TEST(PrescriptionState, BuffersHaveTheirSizesAndCutLongTexts) {
  struct Size {
    const char* name;
    size_t capacity;
  };
  // Sizes are written out here and not taken from capacity(), as a comparison with itself would
  // prove nothing. The second slot of an array is left out because elements of one array share a
  // type.
  const Size sizes[] = {
      {"Ricetta_sostanze_nome[0]", 60},
      {"Ricetta_sostanze_quantita[0]", 60},
      {"Ricetta_sostanze_descrizione", 300},
      {"Ricetta_sostanze_nomi", 300},
      {"Ricetta_sostanze_quantita_txt", 120},
      {"Ricetta_sostanze_stampa", 360},
      {"Ricetta_sostanze_stampa_ssn", 360},
      {"Sostanza_selezionata_ricetta", 60},
      {"Eccipiente_selezionato_ricetta", 60},
      {"Global_ff", 200},
      {"Global_via", 60},
      {"Global_metodo", 61},
      {"Global_tipo", 300},
      {"Global_ecp", 300},
      {"Global_qt_ecp", 10},
      {"Global_qt_crt", 10},
      {"Global_qt_apribili", 10},
      {"Posologia_Gocce", 500},
      {"Posologia_Cartine", 500},
      {"Posologia_Apribili", 500},
      {"Motivo", 120},
      {"Durata_piano_txt", 30},
      {"DATA_PRIMA_PRESCRIZIONE", 60},
      {"Asp_Residenza", 200},
      {"piano.codice", 61},
      {"piano.eta", 61},
      {"piano.sesso", 61},
      {"piano.asp", 200},
  };
  // Kept in a variable because b points into it throughout the loop below.
  auto all = buffers();
  for (const auto& s : sizes) {
    const Buffer* b = nullptr;
    for (const auto& x : all)
      if (std::string(x.name) == s.name) b = &x;
    // Stops the test when a name in the table matches no buffer, before the null pointer would be
    // used.
    ASSERT_NE(b, nullptr) << s.name;
    EXPECT_EQ(b->capacity, s.capacity) << s.name;
    // 1000 characters exceed the largest buffer, 500, so the cut happens in each row. One byte
    // goes to the terminator: a size of 10 keeps 9 characters.
    b->write(std::string(1000, 'z'));
    EXPECT_EQ(b->read().size(), s.capacity - 1) << s.name;
  }
  // Not in the list of buffers, so its size is checked separately.
  EXPECT_EQ(decltype(Durata_Piano_G)::capacity(), 10u);
  // The loop leaves long texts in the globals, which later tests in the same process would
  // otherwise find.
  vdl::prescription_state_reset();
}

}  // namespace
