#include "shell/riga_comando.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "build_config.h"

namespace {

vdl::EsitoRigaComando leggi(std::vector<std::string> argomenti) {
  argomenti.insert(argomenti.begin(), "verdalis");
  std::vector<char*> argv;
  for (std::string& a : argomenti) argv.push_back(a.data());
  argv.push_back(nullptr);
  return vdl::leggi_riga_comando(static_cast<int>(argomenti.size()), argv.data());
}

TEST(RigaComando, NoArgumentStartsTheProgram) {
  vdl::EsitoRigaComando e = leggi({});
  EXPECT_FALSE(e.esci);
  EXPECT_EQ(e.uscita, "");
  EXPECT_EQ(e.errore, "");
}

TEST(RigaComando, HelpAndVersionPrintAndEndWithZero) {
  for (const char* opzione : {"--help", "-h"}) {
    SCOPED_TRACE(opzione);
    vdl::EsitoRigaComando e = leggi({opzione});
    EXPECT_TRUE(e.esci);
    EXPECT_EQ(e.stato, 0);
    EXPECT_NE(e.uscita.find("--version"), std::string::npos) << e.uscita;
    EXPECT_NE(e.uscita.find("VERDALIS_DATA_HOME"), std::string::npos) << e.uscita;
    EXPECT_EQ(e.errore, "");
  }
  for (const char* opzione : {"--version", "-v"}) {
    SCOPED_TRACE(opzione);
    vdl::EsitoRigaComando e = leggi({opzione});
    EXPECT_TRUE(e.esci);
    EXPECT_EQ(e.stato, 0);
    EXPECT_EQ(e.uscita, std::string("Verdalis ") + VERDALIS_RELEASE + "\n");
  }
}

TEST(RigaComando, AnythingElseEndsWithTwoAndSaysWhat) {
  struct Caso {
    std::vector<std::string> argomenti;
    const char* nominato;
  };
  const Caso casi[] = {
      {{"--bogus"}, "--bogus"},           {{"-x"}, "-x"},
      {{"--help", "--bogus"}, "--bogus"}, {{"ricetta.pdf"}, "ricetta.pdf"},
      {{"--", "--help"}, "--help"},
  };
  for (const Caso& c : casi) {
    SCOPED_TRACE(c.argomenti[0]);
    vdl::EsitoRigaComando e = leggi(c.argomenti);
    EXPECT_TRUE(e.esci);
    EXPECT_EQ(e.stato, 2);
    EXPECT_EQ(e.uscita, "");
    EXPECT_NE(e.errore.find(c.nominato), std::string::npos) << e.errore;
    EXPECT_NE(e.errore.find("verdalis --help"), std::string::npos) << e.errore;
  }
}

}  // namespace
