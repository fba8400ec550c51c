/*
 * Checks the licence text from finding it on disk to tagging its lines. Tables of small inputs
 * drive the line classifier, the conversion to UTF-8 and the search through four relative paths.
 * The last test takes the licence in the source tree, confirms that the conversion leaves it
 * unchanged, and counts the tags the classifier gives it. The tests share no state; the path test
 * builds a fresh temporary directory for each case, because a file left by one case would be found
 * by the next.
 */
#include <gtest/gtest.h>

#include <glib/gstdio.h>

#include <string>
#include <vector>

#include "build_config.h"
#include "shell/licenza_text.h"
#include "support/temp_dir.h"

using vdl::TagLicenza;

namespace {

// The tag list must hold one entry more than the line feeds in the text, since text after the last
// line feed counts as a line even when it is empty.
struct Caso {
  const char* nome;
  std::string testo;
  std::vector<TagLicenza> tag;  // one per line, in order
};

// Turns the null name of an untagged line into printable text, because a std::string cannot be
// built from a null pointer. Tags are compared through these names so that a failure shows words.
std::string nome_tag(TagLicenza t) {
  const char* n = vdl::nome_tag_licenza(t);
  return n ? n : "(nessuno)";
}

TEST(ClassificaLicenza, Table) {
  const auto N = TagLicenza::Nessuno, T = TagLicenza::Titolo, A = TagLicenza::Avviso, S = TagLicenza::Sezione,
             E = TagLicenza::Elenco;
  const Caso casi[] = {
      {"title first", "Licenza\n1. Oggetto\ntesto", {T, S, N}},
      {"only one title", "Primo\nSecondo\nTerzo", {T, N, N}},
      {"title even when it is a warning", "ATTENZIONE: leggere\nATTENZIONE: ancora", {T, A}},
      {"title even when it is a section", "1. Oggetto\n2. Uso", {T, S}},
      {"blank lines before the title carry no tag", "\n   \n\t\nTitolo\n\n- voce", {N, N, N, T, N, E}},
      {"warning alone", "T\nATTENZIONE:", {T, A}},
      {"warning needs the colon", "T\nATTENZIONE\nATTENZIONE leggere", {T, N, N}},
      {"warning is case-sensitive", "T\nAttenzione: leggere", {T, N}},
      {"sections", "T\n1. Oggetto\n2.\tUso\n9. Fine", {T, S, S, S}},
      {"not sections", "T\n1.Oggetto\n10. Durata\n1 Oggetto\n.1 x\n1.", {T, N, N, N, N, N}},
      {"items", "T\n- voce\n-voce\n -voce\n- ", {T, E, N, N, E}},
      {"a warning wins over an item", "T\nATTENZIONE: - voce", {T, A}},
      {"a section line beginning with a digit is not an item", "T\n3. - voce", {T, S}},
      {"trailing line feed gives an empty last line", "T\n- voce\n", {T, E, N}},
      {"empty text", "", {N}},
      {"only blanks, no title", "  \n\n", {N, N, N}},
  };
  for (const auto& c : casi) {
    auto righe = vdl::classifica_licenza(c.testo);
    // Must stop the test on a mismatch, since the loop below indexes the expected tags with the
    // positions of the lines.
    ASSERT_EQ(righe.size(), c.tag.size()) << c.nome;
    std::string di_nuovo;
    for (size_t i = 0; i < righe.size(); ++i) {
      EXPECT_EQ(nome_tag(righe[i].tag), nome_tag(c.tag[i])) << c.nome << ", line " << i << ": " << righe[i].testo;
      // The separator goes before every line but the first. So "T\n- voce\n" splits into "T", "-
      // voce" and "", and joining the three restores the final line feed.
      if (i) di_nuovo += '\n';
      di_nuovo += righe[i].testo;
    }
    EXPECT_EQ(di_nuovo, c.testo) << c.nome << ": the lines join back to the text";
  }
}

TEST(ClassificaLicenza, TagNames) {
  EXPECT_STREQ(vdl::nome_tag_licenza(TagLicenza::Titolo), "titolo_licenza");
  EXPECT_STREQ(vdl::nome_tag_licenza(TagLicenza::Avviso), "avviso_licenza");
  EXPECT_STREQ(vdl::nome_tag_licenza(TagLicenza::Sezione), "sezione_licenza");
  EXPECT_STREQ(vdl::nome_tag_licenza(TagLicenza::Elenco), "elenco_licenza");
  EXPECT_EQ(vdl::nome_tag_licenza(TagLicenza::Nessuno), nullptr);
}

TEST(LicenzaInUtf8, Table) {
  struct C {
    const char* nome;
    std::string bytes;
    std::string atteso;
  };
  // The strings holding a NUL are built with an explicit length, 4 and 3 bytes; built from the
  // bare literal they would end at the NUL, and the case would test only "a".
  const C casi[] = {
      {"valid UTF-8 unchanged", "Perch\xC3\xA9 l'et\xC3\xA0", "Perch\xC3\xA9 l'et\xC3\xA0"},
      {"Latin-1 accents", "Perch\xE9 l'et\xE0", "Perch\xC3\xA9 l'et\xC3\xA0"},
      {"Windows-1252 quotes and euro", "\x93prova\x94 10 \x80", "\xE2\x80\x9Cprova\xE2\x80\x9D 10 \xE2\x82\xAC"},
      // 0x81 and 0x9D are no character in Windows-1252: only they are marked.
      {"undefined bytes",
       "a\x81"
       "b\xE8\x9D",
       "a\xEF\xBF\xBD"
       "b\xC3\xA8\xEF\xBF\xBD"},
      {"NUL in UTF-8", std::string("a\0\xC3\xA8", 4), "a\xEF\xBF\xBD\xC3\xA8"},
      {"NUL in Windows-1252", std::string("a\0\xE8", 3), "a\xEF\xBF\xBD\xC3\xA8"},
      // A UTF-8 sequence cut short makes the file Windows-1252 as a whole.
      {"cut UTF-8 sequence", "\xC3\xA8 \xC3", "\xC3\x83\xC2\xA8 \xC3\x83"},
  };
  for (const auto& c : casi) {
    std::string out = vdl::licenza_in_utf8(c.bytes);
    EXPECT_EQ(out, c.atteso) << c.nome;
    // With an explicit length g_utf8_validate also rejects NUL bytes, so this proves too that each
    // NUL was replaced.
    EXPECT_TRUE(g_utf8_validate(out.data(), static_cast<gssize>(out.size()), nullptr)) << c.nome;
  }
}

// The four places, in order: each alone, the earlier wins, a directory where
// a file is expected is passed over.
TEST(LeggiLicenza, PathOrder) {
  struct C {
    std::vector<std::string> presenti;  // files written, each holding its own path
    std::vector<std::string> cartelle;  // directories in the way
    const char* atteso;                 // text read, or nullptr for none
  };
  const C casi[] = {
      {{"Licenza/LICENZA"}, {}, "Licenza/LICENZA"},
      {{"../Licenza/LICENZA"}, {}, "../Licenza/LICENZA"},
      {{"COPYING"}, {}, "COPYING"},
      {{"../COPYING"}, {}, "../COPYING"},
      {{"Licenza/LICENZA", "../Licenza/LICENZA", "COPYING", "../COPYING"}, {}, "Licenza/LICENZA"},
      {{"../Licenza/LICENZA", "../COPYING"}, {}, "../Licenza/LICENZA"},
      {{"COPYING", "../COPYING"}, {}, "COPYING"},
      {{"../COPYING"}, {"Licenza/LICENZA", "COPYING"}, "../COPYING"},
      {{}, {}, nullptr},
  };
  for (const auto& c : casi) {
    vdl_test::TempWorkdir dir;
    for (const auto& d : c.cartelle) g_mkdir_with_parents(d.c_str(), 0700);
    for (const auto& f : c.presenti) {
      // The folder part of the path: "../Licenza/LICENZA" gives "../Licenza", "COPYING" gives an
      // empty string and "../COPYING" gives "..". The last two need no folder made.
      std::string cartella = f.substr(0, f.rfind('/') == std::string::npos ? 0 : f.rfind('/'));
      if (!cartella.empty() && cartella != "..") g_mkdir_with_parents(cartella.c_str(), 0700);
      // Each file holds its own path, so the text that comes back tells which of the places was
      // read.
      vdl_test::write_file(f, f);
    }
    auto testo = vdl::leggi_licenza();
    if (c.atteso) {
      ASSERT_TRUE(testo.has_value()) << c.atteso;
      EXPECT_EQ(*testo, c.atteso);
    } else {
      EXPECT_FALSE(testo.has_value());
    }
  }
}

// The licence shipped with the program: valid UTF-8, a title, warnings,
// the nine sections in order and list items.
TEST(LicenzaSpedita, UsesAllFourForms) {
  std::string bytes = vdl_test::read_file(VERDALIS_SOURCE_DIR "/assets/Licenza/LICENZA");
  ASSERT_FALSE(bytes.empty());
  ASSERT_TRUE(g_utf8_validate(bytes.data(), static_cast<gssize>(bytes.size()), nullptr));
  EXPECT_EQ(vdl::licenza_in_utf8(bytes), bytes);
  int titoli = 0, avvisi = 0, elenchi = 0;
  std::vector<std::string> sezioni;
  for (const auto& r : vdl::classifica_licenza(bytes)) {
    if (r.tag == TagLicenza::Titolo) ++titoli;
    if (r.tag == TagLicenza::Avviso) ++avvisi;
    if (r.tag == TagLicenza::Elenco) ++elenchi;
    // Two characters are enough for the number and its dot, because the classifier takes a single
    // digit only: "10. Durata" is not a section.
    if (r.tag == TagLicenza::Sezione) sezioni.push_back(r.testo.substr(0, 2));
  }
  EXPECT_EQ(titoli, 1);
  EXPECT_GE(avvisi, 2);
  EXPECT_GE(elenchi, 3);
  EXPECT_EQ(sezioni, (std::vector<std::string>{"1.", "2.", "3.", "4.", "5.", "6.", "7.", "8.", "9."}));
  // What the text must speak of.
  for (const char* parola : {"garanzia", "responsabilità", "prescrizione", "Dati personali"})
    EXPECT_NE(bytes.find(parola), std::string::npos) << parola;
}

}  // namespace
