#include "common/paths.h"

#include <glib.h>
#include <glib/gstdio.h>
#include <gtest/gtest.h>

#include <string>

#include "support/temp_dir.h"

namespace {

struct CasoCartella {
  const char* verdalis_data_home;
  const char* xdg_data_home;
  const char* home;
  const char* cwd;
  const char* attesa;
};

TEST(Paths, DataFolderFollowsTheVariablesInOrder) {
  const CasoCartella casi[] = {
      {nullptr, nullptr, "/home/medico", "/tmp", "/home/medico/.local/share/verdalis"},
      {"", "", "/home/medico", "/tmp", "/home/medico/.local/share/verdalis"},
      {nullptr, "/dati/xdg", "/home/medico", "/tmp", "/dati/xdg/verdalis"},
      // The XDG rule: a relative XDG_DATA_HOME is ignored.
      {nullptr, "relativa", "/home/medico", "/tmp", "/home/medico/.local/share/verdalis"},
      {"/srv/studio", "/dati/xdg", "/home/medico", "/tmp", "/srv/studio/verdalis"},
      // Taken from where the program was started, before it changes folder.
      {"studio", nullptr, "/home/medico", "/var/lavoro", "/var/lavoro/studio/verdalis"},
      {"/srv/a/../b/", nullptr, "/home/medico", "/tmp", "/srv/b/verdalis"},
      {nullptr, nullptr, nullptr, "/tmp", ""},
      {nullptr, nullptr, "", "/tmp", ""},
  };
  for (const CasoCartella& c : casi) {
    SCOPED_TRACE(std::string(c.verdalis_data_home ? c.verdalis_data_home : "(unset)") + " " +
                 (c.xdg_data_home ? c.xdg_data_home : "(unset)") + " " + (c.home ? c.home : "(unset)"));
    EXPECT_EQ(vdl::paths::cartella_dati(c.verdalis_data_home, c.xdg_data_home, c.home, c.cwd), c.attesa);
  }
}

TEST(Paths, OnlyTheHomeFolderIsTheDefaultDataFolder) {
  EXPECT_TRUE(vdl::paths::cartella_predefinita("/home/medico/.local/share/verdalis", nullptr, "/home/medico"));
  EXPECT_TRUE(vdl::paths::cartella_predefinita("/home/medico/.local/share/verdalis", "", "/home/medico/"));
  // Chosen by a variable: a folder of its own (the tests' parallel folders).
  EXPECT_FALSE(vdl::paths::cartella_predefinita("/home/medico/.local/share/verdalis", "/home/medico", "/home/medico"));
  EXPECT_FALSE(vdl::paths::cartella_predefinita("/tmp/prova/verdalis", nullptr, "/home/medico"));
  EXPECT_FALSE(vdl::paths::cartella_predefinita("", nullptr, "/home/medico"));
  EXPECT_FALSE(vdl::paths::cartella_predefinita("/home/medico/.local/share/verdalis", nullptr, nullptr));
}

TEST(Paths, RelativeNamesStayThoseOfTheWorkingTree) {
  EXPECT_EQ(vdl::paths::img("protected.png"), "../img/protected.png");
  EXPECT_EQ(vdl::paths::mini("user.png"), "../img/mini/user.png");
  EXPECT_EQ(vdl::paths::png("consenso.pdf"), "../png/consenso.pdf");
  EXPECT_EQ(vdl::paths::pdf("Prescrizione.pdf"), "../png/pdf/Prescrizione.pdf");
  EXPECT_STREQ(VDL_DIR_MENU, "../img/menu");
  EXPECT_STREQ(VDL_FILE_LICENZA, "../Licenza/LICENZA");
}

TEST(Paths, ShareFolderIsFoundFromTheBinary) {
  vdl_test::TempWorkdir tree;
  const std::string r = tree.root() + "/prova";
  g_mkdir_with_parents((r + "/usr/bin").c_str(), 0700);
  g_mkdir_with_parents((r + "/usr/share/verdalis/img").c_str(), 0700);
  g_mkdir_with_parents((r + "/build/img").c_str(), 0700);
  g_mkdir_with_parents((r + "/vuota").c_str(), 0700);
  // Installed under a prefix: <bin>/../share/verdalis.
  EXPECT_EQ(vdl::paths::cartella_condivisa(r + "/usr/bin/verdalis"), r + "/usr/share/verdalis");
  // The build tree: the pictures beside the binary.
  EXPECT_EQ(vdl::paths::cartella_condivisa(r + "/build/verdalis"), r + "/build");
  // Neither: only the configured prefix may answer, never the binary's folder.
  std::string altrove = vdl::paths::cartella_condivisa(r + "/vuota/verdalis");
  EXPECT_EQ(altrove.find(r), std::string::npos) << altrove;
}

}  // namespace
