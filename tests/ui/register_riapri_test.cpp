// Reopening a register entry into the prescription window, and saving it
// again unchanged.
#include <gtest/gtest.h>
#include <gtk/gtk.h>

#include <array>
#include <functional>
#include <string>
#include <vector>

#include "common/number_format.h"
#include "composer/arithmetic.h"
#include "composer/prescription_state.h"
#include "composer/prescrizione_handlers.h"
#include "register/register_window.h"
#include "register/registro_file.h"
#include "register/registro_voce.h"
#include "registries/pazienti_file.h"
#include "shell/openers.h"
#include "shell/support.h"
#include "shell/windows.h"
#include "storage/crypto_file.h"
#include "storage/record_file.h"
#include "support/pdf_tools.h"
#include "support/records.h"
#include "support/ui_env.h"

using namespace vdl_test;

namespace {

// The date the window puts in entry_data_sys2 under the tests' fixed clock.
const char* const kOggi = "15/03/26";

// Thirteen texts in the register's field order, with the same index as kRegistroOffset and
// kRegistroLarghezza. All thirteen must be given, with "" for an empty field, because record_di()
// makes a std::string from each and a null pointer cannot be turned into one.
struct Voce {
  const char* campi[13];
};

std::string record_di(const Voce& v) {
  // Starting from 1020 NULs, replacing t.size() bytes by as many keeps the length and leaves each
  // text padded with NULs. A text wider than its field would run into the next one, as nothing
  // here cuts it.
  std::string r(1020, '\0');
  for (size_t i = 0; i < 13; ++i) {
    std::string t = v.campi[i];
    r.replace(vdl::kRegistroOffset[i], t.size(), t);
  }
  return r;
}

vdl::Record paziente(const std::string& nome, const std::string& codice, const std::string& asp,
                     const std::string& indirizzo) {
  std::array<std::string, vdl::kCampiPaziente> c;
  c[vdl::kPazienteNome] = nome;
  c[vdl::kPazienteCodice] = codice;
  c[vdl::kPazienteAsp] = asp;
  c[vdl::kPazienteIndirizzo] = indirizzo;
  c[vdl::kPazienteEta] = "50";
  c[vdl::kPazienteSesso] = "M";
  c[vdl::kPazienteCitta] = "Palermo";
  return vdl::paziente_record(c);
}

class RiapriTest : public UiTest {
 public:
  // The base prepares the environment first; then encryption and the prescription globals are put
  // back, since they outlive a single test.
  void SetUp() override {
    UiTest::SetUp();
    vdl::crypto_reset();
    vdl::prescription_state_reset();
  }
  void pazienti(const std::vector<vdl::Record>& records) {
    std::string bytes;
    for (const auto& r : records) bytes += r;
    env->write("pazienti.bin", bytes);
  }
  // Opens the browser on `registro`, selects row `row` and activates it.
  void riapri(const std::string& registro, int row = 0) {
    env->write("registro.bin", registro);
    on_archivio_prescrizioni1_activate(nullptr, nullptr);
    pump();
    ASSERT_NE(archivio, nullptr);
    GtkTreeView* tv = GTK_TREE_VIEW(W(archivio, "treeview6"));
    GtkTreePath* path = gtk_tree_path_new_from_indices(row, -1);
    // The row gets the cursor and the pump runs its selection handlers before the activation, in
    // the order of a user's click and double click.
    gtk_tree_view_set_cursor(tv, path, nullptr, FALSE);
    pump();
    gtk_tree_view_row_activated(tv, path, gtk_tree_view_get_column(tv, 1));
    gtk_tree_path_free(path);
    pump();
    ASSERT_NE(Prescrizione, nullptr);
  }
  static std::string combo(const char* name) {
    return gtk_entry_get_text(GTK_ENTRY(gtk_bin_get_child(GTK_BIN(W(Prescrizione, name)))));
  }
  static bool attivo(const char* name) {
    return gtk_toggle_button_get_active(GTK_TOGGLE_BUTTON(W(Prescrizione, name)));
  }
  // Without a line break find() gives npos and the whole text is returned.
  static std::string prima_riga(const std::string& s) { return s.substr(0, s.find('\n')); }
  // Saving takes two steps: the first button opens a confirmation window, and the button there
  // writes to the register.
  void salva_di_nuovo() {
    click(W(Prescrizione, "salva_prescrizione"));
    pump();
    ASSERT_NE(conferma_salva_pres, nullptr);
    click(W(conferma_salva_pres, "conferma_salva"));
    pump();
  }
};

const vdl::Record kMario = paziente("MARIO ROSSI", "7", "ASP Palermo", "Via Roma 1");

TEST_F(RiapriTest, EachFormComesBackAndSavesAgainUnchanged) {
  struct Case {
    Voce voce;
    const char* quantita;  // ricetta.quantita: total (oil) or grams per unit
    const char* numero;    // units or ml
    const char* eccipiente;
    const char* p;
    const char* f;
    const char* check;
    const char* route;
    const char* anteprima;  // first line
  } cases[] = {
      {{{"MARIO ROSSI Cod. 7", "ASP Palermo", "Via Roma 1", "Bedrocan", "1.00", "Olio di oliva ml 10,5",
         "Estratto oleoso", "Romano-Hazekamp", "5 gocce 2 volte al giorno", "orale", kOggi, "", "01/02/2026"}},
       "1.00",
       "10,5",
       "Olio di oliva",
       "5",
       "2",
       "check_olio",
       nullptr,
       " Prepara Bedrocan g 1.00 in Olio di oliva"},
      {{{"MARIO ROSSI Cod. 7", "ASP Palermo", "Via Roma 1", "Bedrocan", "20.00", "Nessuno - Unita posologiche 20",
         "Cartine", "Nessuno", "1 cartina 2 volte al giorno", "orale", kOggi, "", "01/02/2026"}},
       "0.50",
       "20",
       "Nessuno",
       "1",
       "2",
       "check_cartine",
       "check_orale",
       "Prepara Bedrocan cartine da g 0.50 numero 20"},
      {{{"MARIO ROSSI Cod. 7", "ASP Palermo", "Via Roma 1", "Bediol", "6.00", "Nessuno - Unita posologiche 20",
         "Capsule apribili", "Nessuno", "1 capsula apribile 3 volte al giorno",
         "Inalatoria tramite specifico inalatore", kOggi, "", "01/02/2026"}},
       "0.10",
       "20",
       "Nessuno",
       "1",
       "3",
       "check_apribili",
       "check_inalatoria",
       "Prepara Bediol capsule apribili da g 0.10 numero 20"},
      {{{"MARIO ROSSI Cod. 7", "ASP Palermo", "Via Roma 1", "Bedrocan", "18.00", "Nessuno - Unita posologiche 180.00",
         "Capsule decarbossilate", "Nessuno", "2 capsule 3 volte al giorno", "orale", kOggi, "", "01/02/2026"}},
       "0.10",
       "180.00",
       "Nessuno",
       "2",
       "3",
       "check_capsule",
       nullptr,
       " Prepara Bedrocan n° 180 capsule decarbossilate da g 0.10"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.voce.campi[6]);
    vdl::prescription_state_reset();
    for (const char* f : {"registro.bin", "registro.bak"}) std::remove(env->path(f).c_str());
    pazienti({kMario});
    const std::string originale = record_di(c.voce);
    riapri(originale);
    EXPECT_EQ(ricetta.forma, std::optional<std::string>(c.voce.campi[6]));
    EXPECT_EQ(Global_ff.str(), c.voce.campi[6]);
    EXPECT_EQ(ricetta.quantita, std::optional<std::string>(c.quantita));
    EXPECT_EQ(ricetta.numero_unita, std::optional<std::string>(c.numero));
    EXPECT_EQ(Global_qt_crt.str(), c.numero);
    EXPECT_EQ(ricetta.nome_eccipiente, std::optional<std::string>(c.eccipiente));
    EXPECT_EQ(ricetta.posologia, std::optional<std::string>(c.p));
    EXPECT_EQ(ricetta.frequenza, std::optional<std::string>(c.f));
    EXPECT_EQ(ricetta.via, std::optional<std::string>(c.voce.campi[9]));
    EXPECT_EQ(Global_tipo.str(), c.voce.campi[3]);
    EXPECT_EQ(combo("combo_posologia"), c.p);
    EXPECT_EQ(combo("combo_freq"), c.f);
    EXPECT_EQ(text_of(W(Prescrizione, "totale_cannabis")), c.voce.campi[4]);
    EXPECT_EQ(prima_riga(text_of(W(Prescrizione, "label_anteprima"))), c.anteprima);
    EXPECT_TRUE(attivo(c.check));
    if (c.route) {
      EXPECT_TRUE(attivo(c.route));
    }
    EXPECT_EQ(Salva_prescrizione, 1);
    EXPECT_EQ(ARCHIVIO_IS_OPEN, 1);
    EXPECT_EQ(DATA_PRIMA_PRESCRIZIONE.str(), "01/02/2026");
    EXPECT_EQ(text_of(W(Prescrizione, "pp_data_init")), "01/02/2026");
    EXPECT_EQ(Nome_paziente, std::optional<std::string>("MARIO ROSSI"));
    EXPECT_EQ(piano.codice.str(), "7");
    EXPECT_EQ(text_of(W(Prescrizione, "label_codice_paziente")), "Codice paziente: 7");

    salva_di_nuovo();
    const std::string now = env->read("registro.bin");
    ASSERT_EQ(now.size(), 2040u);
    // Saved again, the entry is a new one: the same fields, its substances
    // field now carrying the list after the names.
    for (size_t i = 0; i < 13; ++i) {
      std::string campo = vdl::field_get(now.substr(1020), vdl::kRegistroOffset[i], vdl::kRegistroLarghezza[i]);
      if (i == 3) {
        EXPECT_TRUE(vdl::registro_leggi_v1(campo)) << campo;
        campo = vdl::registro_nomi(campo);
      }
      // The total is the cannabis prepared (an old entry of a unit form
      // counted posology and frequency in): grams per unit x units.
      if (i == 4 && std::string(c.voce.campi[6]) != "Estratto oleoso") {
        EXPECT_EQ(campo, vdl::format_fixed(numero_da_testo(c.quantita) * numero_da_testo(c.numero), 2));
        continue;
      }
      EXPECT_EQ(campo, c.voce.campi[i]) << "field " << i;
    }
    gtk_widget_destroy(Prescrizione);
    pump();
  }
}

// The page "Prescrizione" loads the raw-material list and selects its first
// row; a reopened entry whose substance is another one still prints its own.
TEST_F(RiapriTest, TheReopenedSubstanceOutlivesThePageOfTheList) {
  // Bedrocan is the second row, so the automatic selection of ALFA would show as a wrong
  // substance.
  env->write("sostanze.bin", text_records({"ALFA", "0", "Bedrocan", "0", "Olio di oliva", "1"}, 2));
  pazienti({kMario});
  riapri(record_di({{"MARIO ROSSI Cod. 7", "ASP Palermo", "Via Roma 1", "Bedrocan", "1.00", "Olio di oliva ml 10,5",
                     "Estratto oleoso", "Sifap", "5 gocce 2 volte al giorno", "orale", kOggi, "Uno", "01/02/2026"}}));
  gtk_notebook_set_current_page(GTK_NOTEBOOK(W(Prescrizione, "notebook4")), 1);
  pump();
  // If the list had not been loaded, no selection could have overwritten the substance and the
  // next check would prove nothing.
  ASSERT_EQ(vdl_list_rows(W(Prescrizione, "treeview4")), 3u) << "the list was loaded";
  EXPECT_EQ(ricetta.sostanze, std::optional<std::string>("Bedrocan"));

  on_stampa_prescrizione_clicked(nullptr, nullptr);
  pump();
  const std::vector<std::string> aperti = opened_paths();
  ASSERT_EQ(aperti.size(), 1u);
  const std::string testo = pdf_all_text(env->path(aperti[0]));
  EXPECT_NE(testo.find("Bedrocan g 1.00 in Olio di oliva ml 10,5"), std::string::npos) << testo;
  EXPECT_EQ(testo.find("ALFA"), std::string::npos) << testo;
}

TEST_F(RiapriTest, ThePatientIsTheOneTheEntryNames) {
  const std::vector<vdl::Record> file = {
      paziente("ANNA BIANCHI", "12", "ASP Catania", "Via Etna 2"),
      paziente("GIOVANNA BIANCHI", "11", "ASP Messina", "Via Mare 3"),
      paziente("MARIO ROSSI", "7", "ASP Palermo", "Via Roma 1"),
      paziente("MARIO ROSSI", "8", "ASP Trapani", "Via Sale 4"),
      paziente("LUCIA NERI SPOSATA", "9", "ASP Enna", "Via Lago 5"),
      paziente("NICOL\xC3\x92 BASSI", "21", "ASP Ragusa", "Via Ibla 6"),
  };
  struct Case {
    const char* campo0;
    const char* nome;
    const char* codice;
    const char* asp;
    long riga;  // record under the patient list's cursor, -1: not checked
  } cases[] = {
      {"ANNA BIANCHI Cod. 12", "ANNA BIANCHI", "12", "ASP Catania", 0},
      {"Mario Rossi Cod. 8", "MARIO ROSSI", "8", "ASP Trapani", 3},
      {"LUCIA NERI Cod. 9", "LUCIA NERI SPOSATA", "9", "ASP Enna", 4},
      // Saved when the patient was "NICOLò BASSI", re-saved since as
      // "NICOLÒ BASSI": the entry still finds him, and his row is chosen.
      {"NICOL\xC3\xB2 BASSI Cod. 21", "NICOL\xC3\x92 BASSI", "21", "ASP Ragusa", 5},
      {"NICOLO BASSI Cod. 21", "NICOL\xC3\x92 BASSI", "21", "ASP Ragusa", 5},
      {"PIERO VERDI Cod. 44", "PIERO VERDI", "44", "ASP della voce", -1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.campo0);
    vdl::prescription_state_reset();
    pazienti(file);
    Voce v{{c.campo0, "ASP della voce", "Via della voce", "Bedrocan", "1.00", "Olio di oliva ml 10", "Estratto oleoso",
            "Romano-Hazekamp", "1 goccia 1 volta al giorno", "orale", kOggi, "", "01/02/2026"}};
    riapri(record_di(v));
    EXPECT_EQ(Nome_paziente, std::optional<std::string>(c.nome));
    EXPECT_EQ(Codice_paziente, std::optional<std::string>(c.codice));
    EXPECT_EQ(Residenza_asp, std::optional<std::string>(c.asp));
    EXPECT_EQ(piano.codice.str(), c.codice);
    EXPECT_EQ(text_of(W(Prescrizione, "label_codice_paziente")), std::string("Codice paziente: ") + c.codice);
    EXPECT_EQ(text_of(W(Prescrizione, "entry_cod")), c.codice);
    if (c.riga >= 0) {
      EXPECT_EQ(vdl_list_selected_record(W(Prescrizione, "treeview3")), c.riga);
    }
    gtk_widget_destroy(Prescrizione);
    if (archivio) gtk_widget_destroy(archivio);
    pump();
  }
}

TEST_F(RiapriTest, WithoutPatientsFileTheEntrysTextsAreUsed) {
  Voce v{{"PIERO VERDI Cod. 44", "ASP Enna", "Via Lago 5", "Bedrocan", "1.00", "Olio di oliva ml 10", "Estratto oleoso",
          "Romano-Hazekamp", "1 goccia 1 volta al giorno", "orale", kOggi, "", "01/02/2026"}};
  // Nothing of the patient reaches standard output (with protection on it
  // would end up in the session log in the clear).
  testing::internal::CaptureStdout();
  riapri(record_di(v));
  const std::string out = testing::internal::GetCapturedStdout();
  EXPECT_EQ(out.find("44"), std::string::npos) << out;
  EXPECT_EQ(out.find("PIERO"), std::string::npos) << out;
  EXPECT_EQ(Nome_paziente, std::optional<std::string>("PIERO VERDI"));
  EXPECT_EQ(Codice_paziente, std::optional<std::string>("44"));
  EXPECT_EQ(Indirizzo_paziente, std::optional<std::string>("Via Lago 5"));
  EXPECT_EQ(Residenza_asp, std::optional<std::string>("ASP Enna"));
  // A register record has no field for the age, so the age is set but empty rather than left
  // without a value.
  EXPECT_EQ(Eta_paziente, std::optional<std::string>(""));
  EXPECT_EQ(piano.codice.str(), "44");
  EXPECT_EQ(ARCHIVIO_IS_OPEN, 1);
}

}  // namespace

namespace {

// Composing in the window, saving, reopening the entry and saving it again:
// the second record is the first, field by field.
class RoundTripTest : public RiapriTest {
 public:
  // The order matters: the base clears the state, the substances and patients are written, and
  // then prescrizione() opens the window. The page change loads the list in which
  // select_first_raw_material() moves the cursor.
  void SetUp() override {
    RiapriTest::SetUp();
    // Two records of 120 bytes, each made of two 60-byte fields: "BETA" takes 4 + 56 bytes, "OLIO
    // DI OLIVA" 13 + 47, and the second field is one digit with 59 NULs.
    env->write("sostanze.bin", std::string("BETA") + std::string(56, '\0') + "0" + std::string(59, '\0') +
                                   "OLIO DI OLIVA" + std::string(47, '\0') + "1" + std::string(59, '\0'));
    pazienti({kMario});
    prescrizione();
    pump();
    ASSERT_NE(Prescrizione, nullptr);
    gtk_notebook_set_current_page(GTK_NOTEBOOK(W(Prescrizione, "notebook4")), 1);
    pump();
  }
  // Public, like the other helpers, because the compose lambdas call it through a RoundTripTest
  // reference; protected members could not be reached that way from the test's own derived class.
  void set_active(const char* id) {
    gtk_toggle_button_set_active(GTK_TOGGLE_BUTTON(W(Prescrizione, id)), TRUE);
    pump();
  }
  void set_combo(const char* combo, const char* text) {
    gtk_entry_set_text(GTK_ENTRY(gtk_bin_get_child(GTK_BIN(W(Prescrizione, combo)))), text);
    pump();
  }
  void select_first_raw_material() {
    GtkTreeView* list = GTK_TREE_VIEW(W(Prescrizione, "treeview4"));
    // Going to row 1 first makes the selection change even if row 0 was selected already;
    // otherwise no change might be signalled and the substance would not be taken.
    for (int row : {1, 0}) {
      GtkTreePath* path = gtk_tree_path_new_from_indices(row, -1);
      gtk_tree_view_set_cursor(list, path, nullptr, FALSE);
      gtk_tree_path_free(path);
    }
    pump();
  }
  // The same entry takes the amounts one after the other: grams first, then units or ml, with
  // Return confirming each.
  void type(const char* text) {
    set_text(W(Prescrizione, "quantita_sostanze"), text);
    press_key(W(Prescrizione, "quantita_sostanze"), GDK_KEY_Return);
    pump();
  }
  void search(const char* text) {
    set_text(W(Prescrizione, "cerca_sostanze"), text);
    press_key(W(Prescrizione, "cerca_sostanze"), GDK_KEY_Return);
    pump();
  }
};

TEST_F(RoundTripTest, EveryFormSavedReopenedAndSavedAgainIsTheSameRecord) {
  struct Case {
    const char* name;
    std::function<void(RoundTripTest&)> compose;
    const char* campo5;
  } cases[] = {
      {"oil 1 g in 10,5 ml, P 5 F 2",
       [](RoundTripTest& t) {
         t.set_combo("combo_posologia", "5");
         t.set_combo("combo_freq", "2");
         t.select_first_raw_material();
         t.type("1");
         t.search("olio");
         t.type("10,5");
       },
       "OLIO DI OLIVA ml 10,5"},
      {"sachets 0,5 g x 20, P 1 F 2",
       [](RoundTripTest& t) {
         t.set_active("check_cartine");
         t.set_combo("combo_posologia", "1");
         t.set_combo("combo_freq", "2");
         t.select_first_raw_material();
         t.type("0,5");
         t.type("20");
       },
       "Nessuno - Unita posologiche 20"},
      {"openable capsules, inhaled",
       [](RoundTripTest& t) {
         t.set_active("check_apribili");
         t.set_active("check_inalatoria");
         t.set_combo("combo_posologia", "1");
         t.set_combo("combo_freq", "2");
         t.select_first_raw_material();
         t.type("0,5");
         t.type("20");
       },
       "Nessuno - Unita posologiche 20"},
      {"decarboxylated 0,1 g, P 2 F 3",
       [](RoundTripTest& t) {
         t.set_active("check_capsule");
         t.set_combo("combo_posologia", "2");
         t.set_combo("combo_freq", "3");
         t.select_first_raw_material();
         t.type("0,1");
         // The capsules are prepared in an excipient, which they need.
         t.search("olio");
         t.type("20");
       },
       "OLIO DI OLIVA - Unita posologiche 180.00"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::remove(env->path("registro.bin").c_str());
    click(W(Prescrizione, "pulisci_ricetta"));
    pump();
    c.compose(*this);
    ASSERT_EQ(Salva_prescrizione, 1);
    salva_di_nuovo();
    const std::string primo = env->read("registro.bin");
    ASSERT_EQ(primo.size(), 1020u);
    EXPECT_EQ(vdl::field_get(primo, 540), c.campo5);

    riapri(primo);
    salva_di_nuovo();
    const std::string now = env->read("registro.bin");
    ASSERT_EQ(now.size(), 2040u);
    for (size_t i = 0; i < 13; ++i)
      EXPECT_EQ(vdl::field_get(now.substr(1020), vdl::kRegistroOffset[i], vdl::kRegistroLarghezza[i]),
                vdl::field_get(primo, vdl::kRegistroOffset[i], vdl::kRegistroLarghezza[i]))
          << "field " << i;
    EXPECT_TRUE(now.substr(1020) == primo);
  }
}

}  // namespace
