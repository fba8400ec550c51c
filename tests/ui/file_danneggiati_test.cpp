// Damaged data files against every registry window and the register: the
// window opens and says what is wrong, a change asked for through it is
// refused with a message (or, for a torn last record, goes through with the
// file as it was kept in the copy), and no file the program could not read
// changes.
#include <glib/gstdio.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <functional>
#include <map>
#include <random>
#include <string>
#include <vector>

#include "register/register_window.h"
#include "register/registro_file.h"
#include "registries/materie_prime.h"
#include "registries/medici_file.h"
#include "registries/pazienti_file.h"
#include "registries/sostanze_file.h"
#include "shell/openers.h"
#include "shell/support.h"
#include "shell/windows.h"
#include "storage/crypto_file.h"
#include "storage/data_folder.h"
#include "storage/record_file.h"
#include "support/ui_env.h"
#include "ui/registry_windows_support.h"

using namespace vdl_test;

namespace {

const char* const kInsPazienti[] = {"nome_paziente", "indirizzo_paziente", "citta_paziente",  "provincia_paziente",
                                    "cap_paziente",  "tel_paziente",       "codice_paziente", "eta_p",
                                    "sesso_p",       "paz_centro_pr"};
const char* const kInsMedici[] = {"nome",    "Cognome", "indirizzo", "citta",    "frm_prov",    "frm_cap",
                                  "frm_tel", "c_farma", "email_med", "centro_p", "azienda_san", "Specializzazione"};

std::string kind_of(const std::string& path) {
  struct stat st;
  if (::lstat(path.c_str(), &st) != 0) return "missing";
  if (S_ISDIR(st.st_mode)) return "directory";
  if (S_ISLNK(st.st_mode)) return "link";
  return "file";
}

// One window over its file.
struct Finestra {
  const char* what;
  const char* file;
  const char* copy;
  size_t record;
  bool scrambled;                // the layer scrambles it with protection on
  std::function<void()> fill;    // three good records, with the key in force
  std::function<void()> open;    // opens the window
  std::function<void()> change;  // asks the window for a change of the file
  std::function<void()> close;
};

// One damage done to a good file.
struct Danno {
  const char* what;
  std::function<void(const std::string& path)> make;
  const char* says;   // what a message says on opening ("" nothing)
  bool refused;       // a change is refused and the file stays as it is
  bool kept_in_copy;  // the change goes through, the damaged file kept in the copy
  bool scrambled_only;
  bool register_only = false;
};

class FileDanneggiatiTest : public UiTest {
 protected:
  void SetUp() override {
    UiTest::SetUp();
    vdl::medici_reset_state();
    vdl::materie_prime_reset_state();
  }
  void TearDown() override {
    vdl::data_folder_release();
    UiTest::TearDown();
  }
};

void protect_with(const char* password) {
  vdl_crypto_set_password(password);
  vdl_crypto_set_enabled(1);
}

TEST_F(FileDanneggiatiTest, EveryWindowSaysWhatIsWrongAndChangesNoFileItCouldNotRead) {
  const Finestra finestre[] = {
      {"patients", "pazienti.bin", "pazienti.bak", 600, true,
       [] {
         for (const char* n : {"ALFA", "BETA", "GAMMA"})
           ASSERT_EQ(vdl::paziente_inserisci({n, "Via", "Citta", "PA", "90100", "091", "C1", "40", "M", "ASP"}),
                     vdl::Esito::kFatto);
       },
       [] { apri_pazienti(); },
       [] {
         for (const char* name : kInsPazienti) set_text(W(pazienti, name), "NUOVO");
         click(W(pazienti, "p_salva1"));
       },
       [] {
         if (pazienti) gtk_widget_destroy(pazienti);
       }},
      {"doctors", "anagrafica.bin", "anagrafica.bak", 720, true,
       [] {
         for (const char* n : {"Anna", "Bruno", "Carla"})
           ASSERT_EQ(vdl::medico_inserisci(doctor_fields(n, "Rossi")), vdl::Esito::kFatto);
       },
       [] { apri_anagrafica_medici(); },
       [] {
         for (const char* name : kInsMedici) set_text(W(anagrafica, name), "Nuovo");
         click(W(anagrafica, "salva1"));
       },
       [] {
         if (anagrafica) gtk_widget_destroy(anagrafica);
       }},
      {"raw materials", "sostanze.bin", "sostanze.bak", 120, false,
       [] {
         for (const char* n : {"Alfa", "Beta", "Gamma"})
           ASSERT_EQ(vdl::sostanza_aggiungi(n, "0"), vdl::EsitoSostanza::kSalvata);
       },
       [] { apri_materie_prime(true); },
       [] {
         set_text(W(MateriePrime, "Entry_sostanze"), "Nuova");
         click(W(MateriePrime, "Salva_sostanze"));
       },
       [] {
         if (MateriePrime) gtk_widget_destroy(MateriePrime);
       }},
      {"register", "registro.bin", "registro.bak", 1020, true,
       [] {
         for (const char* n : {"ALFA Cod. 1", "BETA Cod. 2", "GAMMA Cod. 3"}) {
           vdl::Record r(1020, '\0');
           vdl::field_put(r, 0, n);
           vdl::field_put(r, 540, "Olio di oliva ml 20");
           ASSERT_EQ(vdl::registro_salva("registro.bin", r), vdl::EsitoRegistro::kFatto);
         }
       },
       [] { apri_registro_prescrizioni(); },
       [] {
         // What "Conferma" of a save does with the register.
         vdl::Record r(1020, '\0');
         vdl::field_put(r, 0, "AAA Cod. 9");
         vdl::field_put(r, 540, "Olio di oliva ml 20");
         if (const char* text = vdl::registro_messaggio(vdl::registro_salva("registro.bin", r))) messaggio(text);
       },
       [] { chiudi_registro_prescrizioni(); }},
  };
  const std::string outside = env->root() + "/fuori.bin";
  const Danno danni[] = {
      {"7 bytes short",
       [](const std::string& p) { ASSERT_EQ(::truncate(p.c_str(), static_cast<off_t>(read_file(p).size() - 7)), 0); },
       "record incompleto", false, true, false},
      {"empty", [](const std::string& p) { write_file(p, ""); }, "", false, false, false},
      {"a directory",
       [](const std::string& p) {
         ASSERT_EQ(g_unlink(p.c_str()), 0);
         ASSERT_EQ(g_mkdir(p.c_str(), 0700), 0);
       },
       "non è un file regolare", true, false, false},
      {"a link",
       [&](const std::string& p) {
         ASSERT_EQ(g_rename(p.c_str(), outside.c_str()), 0);
         ASSERT_EQ(::symlink(outside.c_str(), p.c_str()), 0);
       },
       "non è un file regolare", true, false, false},
      {"an odd size (one and a half records and a byte)",
       [](const std::string& p) {
         // Every record size of the table is even: a byte past half a record.
         static const std::map<std::string, off_t> half = {
             {"pazienti.bin", 300}, {"anagrafica.bin", 360}, {"sostanze.bin", 60}, {"registro.bin", 510}};
         const std::string base = p.substr(p.find_last_of('/') + 1);
         ASSERT_EQ(::truncate(p.c_str(), 3 * half.at(base) + 1), 0);
       },
       "record incompleto", false, true, false},
      {"flipped bytes",
       [](const std::string& p) {
         std::string bytes = read_file(p);
         std::mt19937 random(26);
         for (size_t i = 0; i < 60; ++i) bytes[i] = static_cast<char>(random());
         write_file(p, bytes);
       },
       "password attuale", true, false, true},
      {"an old register with a torn tail",
       [](const std::string& p) {
         // Three 780-byte entries of an older version and part of a fourth.
         std::vector<vdl::Record> old;
         for (const char* n : {"ALFA Cod. 1", "BETA Cod. 2", "GAMMA Cod. 3", "DELTA Cod. 4"}) {
           vdl::Record r(780, '\0');
           vdl::field_put(r, 0, n);
           vdl::field_put(r, 180, "Bedrocan");
           vdl::field_put(r, 300, "Olio di oliva ml 20");
           old.push_back(r);
         }
         ASSERT_TRUE(vdl::rewrite_records(p.c_str(), vdl::registro_layout_vecchio(), old));
         ASSERT_EQ(::truncate(p.c_str(), 3 * 780 + 100), 0);
       },
       "", false, true, false, true},
      {"another password",
       [](const std::string&) {
         // The good file was written under the password of another data
         // folder; this program has its own.
         protect_with("un'altra password");
       },
       "password attuale", true, false, true},
  };

  for (const Finestra& f : finestre) {
    for (const Danno& d : danni) {
      if (d.scrambled_only && !f.scrambled) continue;
      if (d.register_only && std::string(f.what) != "register") continue;
      SCOPED_TRACE(std::string(f.what) + ", " + d.what);
      // A fresh folder: good records saved under the password of another
      // folder for that damage, under this program's own otherwise.
      for (const char* name : {f.file, f.copy}) {
        std::string p = env->path(name);
        if (kind_of(p) == "directory") g_rmdir(p.c_str());
        g_unlink(p.c_str());
      }
      g_unlink(outside.c_str());
      protect_with(std::string(d.what) == "another password" ? "passwordA" : "segreta123");
      f.fill();
      const std::string path = env->path(f.file);
      d.make(path);
      if (std::string(d.what) != "another password") protect_with("segreta123");
      const bool torn = d.kept_in_copy;
      const std::string kind = kind_of(path);
      const std::string before = kind == "directory" ? "" : read_file(path);
      const std::string outside_before = read_file(outside);

      // The program starts on the folder.
      vdl::DataFolderStartup start = vdl::data_folder_startup(env->work().c_str());
      EXPECT_TRUE(start.ok);
      if (kind != "file") {
        EXPECT_NE(start.message.find(f.file), std::string::npos) << start.message;
      }

      f.open();
      pump();
      std::vector<std::string> said = messages();
      const bool registro = std::string(f.what) == "register";
      std::string expected = d.says;
      if (registro && torn) expected = "";  // said at the save
      if (expected.empty()) {
        EXPECT_TRUE(said.empty()) << (said.empty() ? "" : said[0]);
      } else {
        ASSERT_EQ(said.size(), 1u);
        EXPECT_NE(said[0].find(expected), std::string::npos) << said[0];
      }
      close_messages();
      pump();

      f.change();
      pump();
      said = messages();
      if (d.refused) {
        EXPECT_FALSE(said.empty());
        if (!said.empty()) {
          EXPECT_NE(said.back().find(registro ? "Registro" : d.says), std::string::npos) << said.back();
        }
        EXPECT_EQ(kind_of(path), kind);
        // The register takes a new entry after whole ones it cannot read
        // (entries under several passwords read one by one): every stored
        // byte stays as it was.
        if (kind == "file" && registro) {
          EXPECT_EQ(read_file(path).substr(0, before.size()), before);
        } else if (kind == "file") {
          EXPECT_EQ(read_file(path), before);
        }
        EXPECT_EQ(read_file(outside), outside_before);
        EXPECT_FALSE(g_file_test(env->path(f.copy).c_str(), G_FILE_TEST_EXISTS));
      } else if (torn && std::string(f.what) == "raw materials") {
        // The window sorts its file on opening: the copy was made then, and
        // said so then; the change finds a whole file.
        EXPECT_TRUE(said.empty()) << said.back();
        EXPECT_EQ(read_file(env->path(f.copy)), before);
        EXPECT_EQ(read_file(path).size() % f.record, 0u);
      } else if (torn) {
        EXPECT_FALSE(said.empty()) << read_file(path).size() << " bytes, before " << before.size();
        if (!said.empty()) {
          EXPECT_NE(said.back().find(f.copy), std::string::npos) << said.back();
        }
        EXPECT_EQ(read_file(env->path(f.copy)), before);
        EXPECT_EQ(read_file(path).size() % f.record, 0u);
      } else {
        EXPECT_TRUE(said.empty()) << (said.empty() ? "" : said.back());
        EXPECT_EQ(read_file(path).size(), f.record);
      }
      close_messages();
      f.close();
      pump();
      vdl::data_folder_release();
    }
  }
}

}  // namespace
