#include "shell/cartella_dati.h"

#include <fcntl.h>
#include <glib.h>
#include <glib/gstdio.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>

#include "support/temp_dir.h"

namespace {

using vdl_test::read_file;
using vdl_test::write_file;

int modo(const std::string& path) {
  struct stat st;
  return stat(path.c_str(), &st) == 0 ? static_cast<int>(st.st_mode & 07777) : -1;
}

// Names in the tree `dir` (recursive) that hold a temporary's mark.
int temporanei(const std::string& dir) {
  int n = 0;
  if (GDir* d = g_dir_open(dir.c_str(), 0, nullptr)) {
    while (const char* nome = g_dir_read_name(d)) {
      std::string p = dir + "/" + nome;
      if (std::string(nome).find(".tmp-") != std::string::npos) ++n;
      if (g_file_test(p.c_str(), G_FILE_TEST_IS_DIR) && !g_file_test(p.c_str(), G_FILE_TEST_IS_SYMLINK))
        n += temporanei(p);
    }
    g_dir_close(d);
  }
  return n;
}

class UmaskDi {
 public:
  explicit UmaskDi(mode_t m) : vecchia_(umask(m)) {}
  ~UmaskDi() { umask(vecchia_); }

 private:
  mode_t vecchia_;
};

// A share folder as installed: pictures, forms, the manual, the licence.
void prepara_condivisa(const std::string& s) {
  g_mkdir_with_parents((s + "/img/menu").c_str(), 0755);
  g_mkdir_with_parents((s + "/png/pdf").c_str(), 0755);
  g_mkdir_with_parents((s + "/Licenza").c_str(), 0755);
  write_file(s + "/img/menu/0.png", "icona 0");
  write_file(s + "/img/cn.png", "cn");
  write_file(s + "/png/prescrizione.png", "modulo");
  write_file(s + "/png/pdf/Prescrizione.pdf", "modulo in bianco");
  write_file(s + "/png/pdf/Manuale_Verdalis.pdf", "manuale 2");
  write_file(s + "/Licenza/LICENZA", "licenza 2");
}

TEST(CartellaDati, MadePrivateWhateverTheUmask) {
  vdl_test::TempWorkdir tree;
  for (mode_t m : {mode_t(022), mode_t(0277), mode_t(0)}) {
    SCOPED_TRACE(m);
    UmaskDi umask_di(m);
    std::string dir = tree.root() + "/u" + std::to_string(m) + "/a/verdalis";
    std::string errore;
    ASSERT_TRUE(vdl::crea_cartella_privata(dir, &errore)) << errore;
    EXPECT_EQ(modo(dir), 0700);
  }
}

TEST(CartellaDati, AnExistingFolderIsLeftAsItIsAndAFileIsRefused) {
  vdl_test::TempWorkdir tree;
  std::string dir = tree.root() + "/mia";
  g_mkdir(dir.c_str(), 0750);
  g_chmod(dir.c_str(), 0750);
  std::string errore;
  EXPECT_TRUE(vdl::crea_cartella_privata(dir, &errore));
  EXPECT_EQ(modo(dir), 0750);

  write_file(tree.root() + "/file", "x");
  EXPECT_FALSE(vdl::crea_cartella_privata(tree.root() + "/file", &errore));
  EXPECT_NE(errore.find("non è una cartella"), std::string::npos) << errore;
  EXPECT_EQ(read_file(tree.root() + "/file"), "x");
}

TEST(CartellaDati, CopiesWhatIsMissingAndNeverReplaces) {
  vdl_test::TempWorkdir tree;
  std::string da = tree.root() + "/share", a = tree.root() + "/dati";
  prepara_condivisa(da);
  g_mkdir_with_parents((a + "/img/menu").c_str(), 0700);
  write_file(a + "/img/menu/0.png", "la mia icona");  // a user's own file
  // A link in the share folder is not followed.
  ASSERT_EQ(symlink("/etc/passwd", (da + "/img/link.png").c_str()), 0);

  int falliti = -1;
  EXPECT_EQ(vdl::copia_mancanti(da + "/img", a + "/img", &falliti), 1);
  EXPECT_EQ(falliti, 0);
  EXPECT_EQ(read_file(a + "/img/menu/0.png"), "la mia icona");
  EXPECT_EQ(read_file(a + "/img/cn.png"), "cn");
  EXPECT_FALSE(g_file_test((a + "/img/link.png").c_str(), G_FILE_TEST_EXISTS));

  EXPECT_EQ(vdl::copia_mancanti(da + "/png", a + "/png", &falliti), 3);
  EXPECT_EQ(read_file(a + "/png/pdf/Prescrizione.pdf"), "modulo in bianco");
  EXPECT_EQ(modo(a + "/png/pdf"), 0700);
  // A second pass finds everything in place.
  EXPECT_EQ(vdl::copia_mancanti(da + "/png", a + "/png", &falliti), 0);
  EXPECT_EQ(temporanei(a), 0);
  // A missing source copies nothing and fails nothing.
  EXPECT_EQ(vdl::copia_mancanti(da + "/nessuna", a + "/png", &falliti), 0);
  EXPECT_EQ(falliti, 0);
}

TEST(CartellaDati, DocumentsAreRefreshedOnlyWhenTheyDiffer) {
  vdl_test::TempWorkdir tree;
  std::string da = tree.root() + "/LICENZA", a = tree.root() + "/dati/Licenza/LICENZA";
  write_file(da, "licenza nuova");
  EXPECT_TRUE(vdl::aggiorna_documento(da, a));
  EXPECT_EQ(read_file(a), "licenza nuova");

  struct stat prima, dopo;
  ASSERT_EQ(stat(a.c_str(), &prima), 0);
  EXPECT_TRUE(vdl::aggiorna_documento(da, a));
  ASSERT_EQ(stat(a.c_str(), &dopo), 0);
  EXPECT_EQ(prima.st_ino, dopo.st_ino) << "an identical document was written again";

  write_file(a, "licenza vecchia");
  EXPECT_TRUE(vdl::aggiorna_documento(da, a));
  EXPECT_EQ(read_file(a), "licenza nuova");

  // No installed copy: the one in the data folder stays.
  EXPECT_TRUE(vdl::aggiorna_documento(tree.root() + "/manca", a));
  EXPECT_EQ(read_file(a), "licenza nuova");
  EXPECT_EQ(temporanei(tree.root() + "/dati"), 0);
}

TEST(CartellaDati, StartUpPreparesTheFolderAndWorksFromDati) {
  vdl_test::TempWorkdir tree;
  UmaskDi umask_di(022);
  std::string share = tree.root() + "/share", cartella = tree.root() + "/home/.local/share/verdalis";
  prepara_condivisa(share);
  std::string errore;
  ASSERT_EQ(vdl::prepara_cartella_dati(cartella, share, &errore), vdl::EsitoCartella::Pronta) << errore;

  gchar* cwd = g_get_current_dir();
  EXPECT_EQ(std::string(cwd), cartella + "/dati");
  g_free(cwd);
  EXPECT_EQ(modo(cartella), 0700);
  EXPECT_EQ(read_file("../img/menu/0.png"), "icona 0");
  EXPECT_EQ(read_file("../png/pdf/Prescrizione.pdf"), "modulo in bianco");
  EXPECT_EQ(read_file("../png/pdf/Manuale_Verdalis.pdf"), "manuale 2");
  EXPECT_EQ(read_file("../Licenza/LICENZA"), "licenza 2");

  // The next start: the user's data and files stay, the documents follow
  // the installed ones.
  write_file(cartella + "/dati/pazienti.bin", "record");
  write_file(cartella + "/png/prescrizione.png", "modulo del medico");
  write_file(cartella + "/png/pdf/Manuale_Verdalis.pdf", "manuale 1");
  write_file(share + "/Licenza/LICENZA", "licenza 3");
  g_chmod(cartella.c_str(), 0750);
  ASSERT_EQ(chdir(tree.root().c_str()), 0);
  ASSERT_EQ(vdl::prepara_cartella_dati(cartella, share, &errore), vdl::EsitoCartella::Pronta) << errore;
  EXPECT_EQ(read_file(cartella + "/dati/pazienti.bin"), "record");
  EXPECT_EQ(read_file(cartella + "/png/prescrizione.png"), "modulo del medico");
  EXPECT_EQ(read_file(cartella + "/png/pdf/Manuale_Verdalis.pdf"), "manuale 2");
  EXPECT_EQ(read_file(cartella + "/Licenza/LICENZA"), "licenza 3");
  EXPECT_EQ(modo(cartella), 0700);  // a folder left open by an earlier version is made private
  EXPECT_EQ(temporanei(cartella), 0);
}

// The shipped files are copied and the documents refreshed only when the
// installed data's stamp differs from the one recorded in the data folder;
// the stamp is recorded only after everything was copied.
TEST(CartellaDati, InstalledDataIsCopiedOnlyWhenItsStampChanges) {
  vdl_test::TempWorkdir tree;
  UmaskDi umask_di(022);
  std::string share = tree.root() + "/share", cartella = tree.root() + "/verdalis";
  std::string timbro = cartella + "/timbro_dati";
  prepara_condivisa(share);
  write_file(share + "/timbro_dati", "verdalis-dati A\n");
  std::string errore;
  auto avvia = [&] {
    ASSERT_EQ(chdir(tree.root().c_str()), 0);
    ASSERT_EQ(vdl::prepara_cartella_dati(cartella, share, &errore), vdl::EsitoCartella::Pronta) << errore;
  };

  avvia();
  EXPECT_EQ(read_file(cartella + "/img/cn.png"), "cn");
  EXPECT_EQ(read_file(timbro), "verdalis-dati A\n");
  EXPECT_EQ(modo(timbro), 0600);
  EXPECT_TRUE(vdl::timbro_dati_uguale(share, cartella));

  // Same installation: nothing is walked, copied or refreshed.
  g_unlink((cartella + "/img/cn.png").c_str());
  write_file(cartella + "/png/prescrizione.png", "modulo del medico");
  write_file(share + "/Licenza/LICENZA", "licenza 3");
  avvia();
  EXPECT_FALSE(g_file_test((cartella + "/img/cn.png").c_str(), G_FILE_TEST_EXISTS));
  EXPECT_EQ(read_file(cartella + "/Licenza/LICENZA"), "licenza 2");

  // A new installation: the file deleted by hand comes back, the documents
  // follow, the user's file stays.
  write_file(share + "/timbro_dati", "verdalis-dati B\n");
  EXPECT_FALSE(vdl::timbro_dati_uguale(share, cartella));
  avvia();
  EXPECT_EQ(read_file(cartella + "/img/cn.png"), "cn");
  EXPECT_EQ(read_file(cartella + "/Licenza/LICENZA"), "licenza 3");
  EXPECT_EQ(read_file(cartella + "/png/prescrizione.png"), "modulo del medico");
  EXPECT_EQ(read_file(timbro), "verdalis-dati B\n");

  // A copy that fails leaves the old stamp: the next start tries again.
  g_mkdir_with_parents((share + "/img/nuove").c_str(), 0755);
  write_file(share + "/img/nuove/x.png", "x");
  write_file(cartella + "/img/nuove", "un file al posto della cartella");
  write_file(share + "/timbro_dati", "verdalis-dati C\n");
  avvia();
  EXPECT_EQ(read_file(timbro), "verdalis-dati B\n");
  g_unlink((cartella + "/img/nuove").c_str());
  avvia();
  EXPECT_EQ(read_file(cartella + "/img/nuove/x.png"), "x");
  EXPECT_EQ(read_file(timbro), "verdalis-dati C\n");

  // A stamp in the data folder that is not a regular file never matches.
  g_unlink(timbro.c_str());
  ASSERT_EQ(symlink((share + "/timbro_dati").c_str(), timbro.c_str()), 0);
  EXPECT_FALSE(vdl::timbro_dati_uguale(share, cartella));
  EXPECT_EQ(temporanei(cartella), 0);
}

// A share folder without a stamp (the build tree) is copied from on every
// start, and no stamp is recorded.
TEST(CartellaDati, AShareFolderWithoutStampIsCopiedFromEveryTime) {
  vdl_test::TempWorkdir tree;
  std::string share = tree.root() + "/share", cartella = tree.root() + "/verdalis";
  prepara_condivisa(share);
  std::string errore;
  ASSERT_EQ(vdl::prepara_cartella_dati(cartella, share, &errore), vdl::EsitoCartella::Pronta) << errore;
  g_unlink((cartella + "/img/cn.png").c_str());
  ASSERT_EQ(chdir(tree.root().c_str()), 0);
  ASSERT_EQ(vdl::prepara_cartella_dati(cartella, share, &errore), vdl::EsitoCartella::Pronta) << errore;
  EXPECT_EQ(read_file(cartella + "/img/cn.png"), "cn");
  EXPECT_FALSE(g_file_test((cartella + "/timbro_dati").c_str(), G_FILE_TEST_EXISTS));
  EXPECT_FALSE(vdl::timbro_dati_uguale(share, cartella));
}

TEST(CartellaDati, AFolderThatCannotBeUsedIsSaidAndTheWorkingDirectoryStays) {
  vdl_test::TempWorkdir tree;
  write_file(tree.root() + "/verdalis", "un file");
  gchar* prima = g_get_current_dir();
  std::string errore;
  EXPECT_EQ(vdl::prepara_cartella_dati(tree.root() + "/verdalis", "", &errore), vdl::EsitoCartella::Inutilizzabile);
  EXPECT_NE(errore.find("non è una cartella"), std::string::npos) << errore;
  gchar* dopo = g_get_current_dir();
  EXPECT_STREQ(prima, dopo);
  g_free(prima);
  g_free(dopo);
  EXPECT_EQ(read_file(tree.root() + "/verdalis"), "un file");

  // dati/ itself a file: refused, nothing replaced.
  std::string c = tree.root() + "/altra";
  g_mkdir(c.c_str(), 0700);
  write_file(c + "/dati", "non una cartella");
  EXPECT_EQ(vdl::prepara_cartella_dati(c, "", &errore), vdl::EsitoCartella::Inutilizzabile);
  EXPECT_EQ(read_file(c + "/dati"), "non una cartella");
  EXPECT_EQ(vdl::prepara_cartella_dati("", "", &errore), vdl::EsitoCartella::Inutilizzabile);
}

TEST(CartellaDati, AFolderInUseIsLeftUntouched) {
  vdl_test::TempWorkdir tree;
  std::string share = tree.root() + "/share", cartella = tree.root() + "/verdalis";
  prepara_condivisa(share);
  g_mkdir_with_parents((cartella + "/dati").c_str(), 0755);
  g_chmod((cartella + "/dati").c_str(), 0755);
  write_file(cartella + "/dati/registro.bin.tmp-a1B2c3", "mezzo");
  // Another program's lock (an open file of its own: flock locks belong to
  // the open file, so this process's own attempt is refused as another's).
  int fd = open((cartella + "/verdalis.lock").c_str(), O_RDWR | O_CREAT, 0600);
  ASSERT_GE(fd, 0);
  ASSERT_EQ(flock(fd, LOCK_EX | LOCK_NB), 0);
  gchar* prima = g_get_current_dir();
  std::string messaggio;
  EXPECT_EQ(vdl::prepara_cartella_dati(cartella, share, &messaggio), vdl::EsitoCartella::InUso);
  EXPECT_NE(messaggio.find("già aperto"), std::string::npos) << messaggio;
  gchar* dopo = g_get_current_dir();
  EXPECT_STREQ(prima, dopo);
  g_free(prima);
  g_free(dopo);
  EXPECT_EQ(read_file(cartella + "/dati/registro.bin.tmp-a1B2c3"), "mezzo");
  EXPECT_EQ(modo(cartella + "/dati"), 0755);
  EXPECT_FALSE(g_file_test((cartella + "/img").c_str(), G_FILE_TEST_EXISTS));
  EXPECT_FALSE(g_file_test((cartella + "/Licenza").c_str(), G_FILE_TEST_EXISTS));
  close(fd);
}

}  // namespace
