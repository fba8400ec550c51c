// The user manual as shipped (png/pdf/Manuale_Verdalis.pdf of the build),
// read back with the PDF tools, and the layout program on small texts.
#include <gtest/gtest.h>

#include <glib.h>

#include <algorithm>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "build_config.h"
#include "support/pdf_tools.h"
#include "support/temp_dir.h"

using namespace vdl_test;

namespace {

// The PDF and the screenshots come out of the build and the text from the source tree, so the
// manual must be built before these tests run.
const std::string kPdf = VERDALIS_BINARY_DIR "/png/pdf/Manuale_Verdalis.pdf";
const std::string kFigure = MANUALE_DIR;
const std::string kTesti = VERDALIS_SOURCE_DIR "/assets/manuale";

// Page geometry of the manual: A4 with these margins (points).
constexpr double kSinistra = 62, kDestra = 595 - 62, kAlto = 60, kBasso = 842 - 60;

// Sorted because a directory is read in no fixed order, while the chapter numbers and the order of
// the figures follow that of the files. A directory that cannot be opened gives an empty list,
// which the minimum counts of headings and figures turn into a failure.
std::vector<std::string> file_testo() {
  std::vector<std::string> out;
  GDir* dir = g_dir_open(kTesti.c_str(), 0, nullptr);
  if (!dir) return out;
  while (const char* n = g_dir_read_name(dir))
    if (g_str_has_suffix(n, ".md")) out.push_back(kTesti + "/" + n);
  g_dir_close(dir);
  std::sort(out.begin(), out.end());
  return out;
}

std::vector<std::string> righe(const std::string& s) {
  std::vector<std::string> out;
  std::istringstream in(s);
  std::string r;
  while (std::getline(in, r)) out.push_back(r);
  return out;
}

// Makes a line of the PDF comparable with one of the source: each run of blanks, tabs and form
// feeds shrinks to one blank, and none is left at either end. The form feed matters because
// pdftotext puts one between pages. A form feed followed by "1   Prova " becomes "1 Prova".
std::string compatta(const std::string& s) {
  std::string out;
  for (char c : s) {
    if (c == ' ' || c == '\t' || c == '\f') {
      if (!out.empty() && out.back() != ' ') out += ' ';
    } else {
      out += c;
    }
  }
  while (!out.empty() && out.back() == ' ') out.pop_back();
  return out;
}

// The -layout option keeps a contents entry, its gap and its page number on one line, which the
// pattern for the entries needs.
std::string pagina_testo(const std::string& pdf, int p) {
  return run_output({"pdftotext", "-layout", "-f", std::to_string(p), "-l", std::to_string(p), pdf, "-"});
}

// Width and height of a PNG file from its header.
std::string dimensioni_png(const std::string& path) {
  std::string b = read_file(path);
  // A PNG has "PNG" at bytes 1 to 3, its width at byte 16 and its height at byte 20, so 24 bytes
  // must be there. A missing or short file gives "?", which equals no real size.
  if (b.size() < 24 || b.compare(1, 3, "PNG") != 0) return "?";
  // The numbers are stored with the high byte first. Each byte passes through uint8_t because char
  // may be signed, and a byte from 0x80 up would otherwise fill the higher bits with ones.
  auto u32 = [&](size_t o) {
    return (unsigned(uint8_t(b[o])) << 24) | (unsigned(uint8_t(b[o + 1])) << 16) | (unsigned(uint8_t(b[o + 2])) << 8) |
           unsigned(uint8_t(b[o + 3]));
  };
  return std::to_string(u32(16)) + "x" + std::to_string(u32(20));
}

struct Titolo {
  std::string numero, testo;
};

// The headings of the manual's text, numbered as the layout numbers them.
std::vector<Titolo> titoli_attesi() {
  std::vector<Titolo> out;
  int cap = 0, sez = 0;
  for (const auto& f : file_testo())
    for (const auto& r : righe(read_file(f))) {
      // A chapter restarts the sections: "# A", "## B", "## C", "# D", "## E" are numbered 1, 1.1,
      // 1.2, 2, 2.1. A "## " line cannot be taken for a chapter, since its second character is not
      // a blank.
      if (r.rfind("# ", 0) == 0) {
        out.push_back({std::to_string(++cap), r.substr(2)});
        sez = 0;
      } else if (r.rfind("## ", 0) == 0) {
        out.push_back({std::to_string(cap) + "." + std::to_string(++sez), r.substr(3)});
      }
    }
  return out;
}

int pagine(const std::string& pdf) { return pdf_page_count(pdf); }

TEST(ManualeSpedito, EveryPageIsA4) {
  int n = pagine(kPdf);
  ASSERT_GE(n, 6) << "a manual of a few pages at least";
  // Without a page range pdfinfo prints the size of the first page only.
  std::string info = run_output({"pdfinfo", "-f", "1", "-l", std::to_string(n), kPdf});
  std::regex re("Page +([0-9]+) size: +([0-9.]+) x ([0-9.]+) pts");
  int viste = 0;
  for (auto it = std::sregex_iterator(info.begin(), info.end(), re); it != std::sregex_iterator(); ++it) {
    ++viste;
    EXPECT_EQ((*it)[2].str(), "595") << "page " << (*it)[1];
    EXPECT_EQ((*it)[3].str(), "842") << "page " << (*it)[1];
  }
  // Makes sure the loop met every page; if the pattern matched nothing, the checks inside it would
  // pass by never running.
  EXPECT_EQ(viste, n);
}

TEST(ManualeSpedito, OnlyEmbeddedLiberationSans) {
  std::string out = run_output({"pdffonts", kPdf});
  auto r = righe(out);
  ASSERT_GT(r.size(), 2u) << out;
  std::vector<std::string> nomi;
  // The first two lines are the column titles and the rule under them. The type is read as two
  // words, as in "CID TrueType", so that the fifth word is the embedded column.
  for (size_t i = 2; i < r.size(); ++i) {
    std::istringstream in(r[i]);
    std::string nome, tipo1, tipo2, codifica, emb;
    in >> nome >> tipo1 >> tipo2 >> codifica >> emb;
    if (nome.empty()) continue;
    EXPECT_EQ(emb, "yes") << r[i];
    // An embedded subset has a tag and a plus before its name, as in "ABCDEF+LiberationSans".
    // Without a plus, find gives npos, and npos + 1 wraps to 0, which keeps the whole name.
    nomi.push_back(nome.substr(nome.find('+') + 1));
  }
  std::sort(nomi.begin(), nomi.end());
  // The whole list is compared, so a third font fails, and so does one of the two listed twice.
  EXPECT_EQ(nomi, (std::vector<std::string>{"LiberationSans", "LiberationSans-Bold"}));
}

// The contents list every heading of the text, with the page it is on.
TEST(ManualeSpedito, ContentsGiveThePageOfEveryHeading) {
  auto attesi = titoli_attesi();
  ASSERT_GE(attesi.size(), 6u);
  // The contents: lines "N[.M]  Heading ... page" on the first pages.
  std::regex voce("^ *([0-9]+(\\.[0-9]+)?) +(.+[^ ]) {2,}([0-9]+) *$");
  // In the pattern the page number needs two blanks before it, so a figure that ends a heading is
  // not mistaken for the page. "2.1  Età   7" gives 2.1, "Età" and 7; group 2 is only the nested
  // ".1", hence groups 1, 3 and 4 below.
  std::vector<std::pair<Titolo, int>> indice;
  // The end of the contents is learned from their first entry: if it says page 3, pages 1 and 2
  // are read and no line of the chapters can pass for an entry.
  int n = pagine(kPdf);
  // The contents run from page 1 to the page before the first chapter.
  for (int p = 1; p <= n && (indice.empty() || p < indice.front().second); ++p)
    for (const auto& r : righe(pagina_testo(kPdf, p))) {
      std::smatch m;
      if (std::regex_match(r, m, voce)) indice.push_back({{m[1].str(), m[3].str()}, std::stoi(m[4].str())});
    }
  ASSERT_EQ(indice.size(), attesi.size());
  int precedente = 0;
  for (size_t i = 0; i < attesi.size(); ++i) {
    EXPECT_EQ(indice[i].first.numero, attesi[i].numero);
    EXPECT_EQ(compatta(indice[i].first.testo), compatta(attesi[i].testo)) << "accents and all";
    int p = indice[i].second;
    EXPECT_GE(p, precedente) << "contents in page order";
    precedente = p;
    ASSERT_GE(p, 1);
    ASSERT_LE(p, n);
    // The heading must fill its line, number included, so a mention of the same words within a
    // sentence does not count.
    bool trovato = false;
    for (const auto& r : righe(pagina_testo(kPdf, p)))
      if (compatta(r) == attesi[i].numero + " " + compatta(attesi[i].testo)) trovato = true;
    EXPECT_TRUE(trovato) << attesi[i].numero << " " << attesi[i].testo << " is not on page " << p;
  }
  // The headings the text spells with accents read back intact.
  EXPECT_EQ(attesi[0].testo, "Che cos'è Verdalis");
}

TEST(ManualeSpedito, TextReadsBackWithAccentsAndSigns) {
  std::string tutto = pdf_all_text(kPdf);
  // Each word is searched with a blank on both sides, so "è" must stand alone and is not found
  // inside "cos'è". The blanks added round the whole text serve a first or last word.
  for (const char* parola : {"Età", "è", "cos'è", "densità", "Utilità", "&", "<", "Impostazioni", ">"})
    EXPECT_NE((" " + tutto + " ").find(std::string(" ") + parola + " "), std::string::npos) << parola;
  EXPECT_NE(tutto.find("Olio di oliva & MCT"), std::string::npos);
  EXPECT_NE(tutto.find("(con < 8 caratteri"), std::string::npos);
  EXPECT_EQ(tutto.find("**"), std::string::npos) << "bold marks become bold, not text";
}

TEST(ManualeSpedito, EveryWordInsideTheMargins) {
  auto parole = pdf_words(kPdf);
  // Keeps an empty word list from passing the loop below unchecked. The loop allows half a point
  // beyond each margin.
  ASSERT_GT(parole.size(), 500u);
  for (const auto& w : parole) {
    EXPECT_GE(w.x_min, kSinistra - 0.5) << w.text;
    EXPECT_LE(w.x_max, kDestra + 0.5) << w.text;
    EXPECT_GE(w.y_min, kAlto - 0.5) << w.text;
    EXPECT_LE(w.y_max, kBasso + 0.5) << w.text;
  }
}

// One image per screenshot, in the order the text shows them, each at the
// size of its window.
TEST(ManualeSpedito, OneImagePerScreenshotAtItsWindowSize) {
  std::vector<std::string> attese;
  // Captures the file name in the parentheses of a picture mark, which has to start its line.
  std::regex figura("^!\\[[^\\]]*\\]\\(([^)]+)\\)");
  for (const auto& f : file_testo())
    for (const auto& r : righe(read_file(f))) {
      std::smatch m;
      if (std::regex_search(r, m, figura)) attese.push_back(dimensioni_png(kFigure + "/" + m[1].str()));
    }
  ASSERT_GE(attese.size(), 8u);
  EXPECT_EQ(pdf_image_sizes(kPdf), attese);

  // Windows whose size their description fixes.
  struct Finestra {
    const char* file;
    const char* dimensioni;
  };
  for (const Finestra& f :
       {Finestra{"autore.png", "424x170"}, Finestra{"licenza.png", "540x580"}, Finestra{"protezione.png", "410x350"},
        Finestra{"primo_accesso.png", "410x493"}, Finestra{"accesso.png", "410x493"}})
    EXPECT_EQ(dimensioni_png(kFigure + "/" + f.file), f.dimensioni) << f.file;
  // Searching backwards from position 0 tests only the beginning, so the height is left open.
  EXPECT_EQ(dimensioni_png(kFigure + "/informazioni.png").rfind("554x", 0), 0u) << "Info is 554 wide";
}

// ---------------------------------------------------------------------------
// The layout program on small texts of its own.

class Impaginazione : public ::testing::Test {
 protected:
  TempWorkdir dir;
  // A figure directory holding one screenshot (a 40 x 30 PNG copied from the
  // build's pictures would do; the manual's own is at hand).
  std::string figure() {
    std::string fd = dir.root() + "/fig";
    g_mkdir_with_parents(fd.c_str(), 0700);
    write_file(fd + "/prova.png", read_file(kFigure + "/autore.png"));
    // A file name, a tab and the caption. The caption printed comes from here, as the picture
    // marks in the test texts have empty brackets; its signs serve the markup test.
    write_file(fd + "/figure.tsv", "prova.png\tUna finestra di prova & <altro>\n");
    return fd;
  }
  // Returns the exit status of the layout program. The path is set before the run, so a refused
  // text can still be checked for a leftover PDF, and status starts at -1 so that it does not read
  // as success unless run_output sets it.
  int impagina(const std::string& testo, std::string* pdf) {
    std::string md = dir.root() + "/testo.md";
    write_file(md, testo);
    *pdf = dir.root() + "/out.pdf";
    int status = -1;
    run_output({IMPAGINA_MANUALE, *pdf, figure(), "9.9", md}, &status);
    return status;
  }
};

// "&", "<" and ">" in plain text, in bold and in a caption cannot break a page.
TEST_F(Impaginazione, MarkupCharactersAreText) {
  std::string pdf;
  ASSERT_EQ(
      impagina("# Prova <b> & co\n\nUn testo con **A & B < C** e 3 > 2.\n\n- voce **<i>**\n\n![](prova.png)\n", &pdf),
      0);
  std::string tutto = pdf_all_text(pdf);
  for (const char* pezzo : {"1 Prova <b> & co", "A & B < C", "3 > 2", "<i>", "Una finestra di prova & <altro>"})
    EXPECT_NE(tutto.find(pezzo), std::string::npos) << pezzo << " in: " << tutto;
  EXPECT_EQ(pdf_image_sizes(pdf), (std::vector<std::string>{"424x170"}));
  std::vector<std::string> nomi = pdf_font_names(pdf);
  EXPECT_NE(std::find(nomi.begin(), nomi.end(), "LiberationSans-Bold"), nomi.end()) << "bold through attributes";
}

// A long text flows over several pages; each heading stays on the page the
// contents give, and the numbers count the pages.
TEST_F(Impaginazione, LongTextKeepsContentsRight) {
  std::string testo;
  for (int c = 1; c <= 3; ++c) {
    testo += "# Capitolo numero " + std::to_string(c) + "\n\n";
    for (int s = 1; s <= 4; ++s) {
      testo += "## Sezione " + std::to_string(c) + " " + std::to_string(s) + "\n\n";
      for (int p = 0; p < 12; ++p)
        testo += "Una riga di testo che si ripete per riempire la pagina e vedere dove cadono i titoli. ";
      testo += "\n\n";
    }
  }
  // The captured figure has to be shown once, or the program refuses the text.
  testo += "![](prova.png)\n";
  std::string pdf;
  ASSERT_EQ(impagina(testo, &pdf), 0);
  int n = pdf_page_count(pdf);
  ASSERT_GE(n, 5);
  std::regex voce("^ *([0-9]+(\\.[0-9]+)?) +(.+[^ ]) {2,}([0-9]+) *$");
  int voci = 0;
  for (const auto& r : righe(pagina_testo(pdf, 1))) {
    std::smatch m;
    if (!std::regex_match(r, m, voce)) continue;
    ++voci;
    int p = std::stoi(m[4].str());
    std::string atteso = m[1].str() + " " + compatta(m[3].str());
    bool trovato = false;
    for (const auto& riga : righe(pagina_testo(pdf, p)))
      if (compatta(riga) == atteso) trovato = true;
    EXPECT_TRUE(trovato) << atteso << " not on page " << p;
  }
  // Three chapters with four sections each, 3 + 3 x 4 = 15, all on page 1, the only page searched
  // for entries.
  EXPECT_EQ(voci, 15);
  // The footer of the last page carries its number.
  bool numero = false;
  // The number expected is the count of all pages, so the numbering starts at 1 and includes the
  // contents.
  for (const auto& r : righe(pagina_testo(pdf, n)))
    if (compatta(r) == "Verdalis 9.9 · Manuale utente " + std::to_string(n)) numero = true;
  EXPECT_TRUE(numero);
}

TEST_F(Impaginazione, RefusesFiguresThatDoNotMatchTheScreenshots) {
  struct Caso {
    const char* nome;
    const char* testo;
  };
  // Every captured figure must be shown exactly once, and each of the first three rows breaks that
  // in its own way. The last shows the picture properly, so only the open bold can be the cause of
  // its refusal.
  const Caso casi[] = {
      {"a window never captured", "# T\n\n![](prova.png)\n\n![](mancante.png)\n"},
      {"a captured window the text never shows", "# T\n\nSolo testo.\n"},
      {"one window shown twice", "# T\n\n![](prova.png)\n\n![](prova.png)\n"},
      {"bold never closed", "# T\n\nUn **grassetto aperto.\n\n![](prova.png)\n"},
  };
  for (const Caso& c : casi) {
    std::string pdf;
    EXPECT_NE(impagina(c.testo, &pdf), 0) << c.nome;
    // The rows share one output path, so a file left by one would fail the following ones too.
    EXPECT_FALSE(g_file_test(pdf.c_str(), G_FILE_TEST_EXISTS)) << c.nome << ": no PDF is left";
  }
}

}  // namespace
