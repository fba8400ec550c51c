#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "common/fixed_text.h"
#include "shell/shell_rules.h"

namespace {

struct SearchCase {
  const char* text;
  const char* pattern;
  bool found;
};

TEST(Mystrcasestr, CaseTable) {
  const std::string long59 = std::string(59, 'a');
  const std::string tail_past_59 = std::string(58, 'x') + "NEEDLE";  // needle starts at byte 58
  const SearchCase cases[] = {
      {"ROSSI MARIO", "ross", true},   // lower-case pattern in capitals
      {"derossi anna", "ROSS", true},  // and the other way round
      {"Bianchi", "ianc", true},
      {"Bianchi", "verdi", false},
      {"", "a", false},          // empty text never matches
      {"", "", false},           // not even an empty pattern
      {"qualunque", "", true},   // empty pattern matches any non-empty text
      {"CAFFÈ", "caffè", true},  // case folded beyond ASCII
      {"caffè", "FFè", true},
      {"NICOLÒ BASSI", "nicolo", true},  // accents folded both ways
      {"Nicolò Bassi", "NICOLÒ", true},
      {"NICOLO BASSI", "nicolò", true},
      {"NICOLÒ", "nicola", false},
      {"STRAßE", "strasse", true},        // folding may lengthen a text
      {"bad \xff byte", "\xff B", true},  // bytes that are not UTF-8 stand for themselves
      {"bad \xff byte", "\xfe", false},
      {"\xc3\xa9t\xc3\xa9", "\xc3\xa9T", true},
      {tail_past_59.c_str(), "needle", false},  // only the first 59 bytes take part
      {tail_past_59.c_str(), "xN", true},       // byte 58 is inside the window
      {long59.c_str(), long59.c_str(), true},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(Mystrcasestr(c.text, c.pattern) != nullptr, c.found)
        << "text='" << c.text << "' pattern='" << c.pattern << "'";
  }
}

TEST(Mystrcasestr, PatternLongerThan59IsCutToo) {
  std::string text = std::string(59, 'b');
  std::string pattern = std::string(59, 'B') + "zzz";  // cut to 59 B's: found
  EXPECT_NE(Mystrcasestr(text.c_str(), pattern.c_str()), nullptr);
}

TEST(Mystrcasestr, NullArgumentsAreNoMatch) {
  EXPECT_EQ(Mystrcasestr(nullptr, "a"), nullptr);
  EXPECT_EQ(Mystrcasestr("a", nullptr), nullptr);
}

TEST(Mystrcasestr, ResultPointsIntoText) {
  const char* text = "Anna Rossi";
  EXPECT_EQ(Mystrcasestr(text, "ROSSI"), text + 5);
  // Folding changes lengths ("Ò" is two bytes, folds to one; "ß" to two):
  // the result is still the offset in the text as given.
  const char* accented = "\xC3\x92\xC3\x92 ROSSI";
  EXPECT_EQ(Mystrcasestr(accented, "rossi"), accented + 5);
  const char* strasse =
      "STRA\xC3\x9F"
      "E NUOVA";
  EXPECT_EQ(Mystrcasestr(strasse, "e nuova"), strasse + 6);
  EXPECT_EQ(Mystrcasestr(strasse, "se"), strasse + 4);  // inside the "ß": its start
}

TEST(TestoPiegato, FoldsCaseAndAccentsAndMapsEveryByteBack) {
  std::vector<size_t> origini;
  EXPECT_EQ(vdl::testo_piegato("Nicol\xC3\xB2", 7, &origini), "nicolo");
  EXPECT_EQ(origini, (std::vector<size_t>{0, 1, 2, 3, 4, 5}));
  EXPECT_EQ(vdl::testo_piegato(std::string("\xC3\x89L\xC3\x88NE")), "elene");
  EXPECT_EQ(vdl::testo_piegato(std::string("A\xFF")), "a\xFF");
  EXPECT_EQ(vdl::testo_piegato(std::string("")), "");
}

TEST(ColourScaling, ComponentsScaleBy257) {
  EXPECT_EQ(vdl::colour_component_16(0), 0);
  EXPECT_EQ(vdl::colour_component_16(1), 257);
  EXPECT_EQ(vdl::colour_component_16(118), 118 * 257);
  EXPECT_EQ(vdl::colour_component_16(255), 65535);
}

TEST(RowIconPath, Rules) {
  EXPECT_EQ(vdl::row_icon_path("user.png"), "../img/mini/user.png");
  EXPECT_EQ(vdl::row_icon_path(""), "../img/mini/asl.png");
  EXPECT_EQ(vdl::row_icon_path(nullptr), "../img/mini/asl.png");
  std::string long_name = std::string(70, 'n');
  EXPECT_EQ(vdl::row_icon_path(long_name.c_str()), "../img/mini/" + std::string(59, 'n'));
}

struct PlaceCase {
  const char* screen;
  int width, height;                   // the window, title bar included
  int area_x, area_y, area_w, area_h;  // the screen's usable area
  int x, y;                            // where it goes when asked for (165, 155)
};

TEST(PosizioneEntro, AWindowStaysWhereAskedUnlessItWouldRunOffTheScreen) {
  const PlaceCase cases[] = {
      {"1600x1200", 788, 715, 0, 0, 1600, 1200, 165, 155},
      {"1366x768", 788, 715, 0, 0, 1366, 768, 165, 53},
      {"1366x768, panel on top", 788, 730, 0, 32, 1366, 736, 165, 38},
      {"1366x768, panel at the bottom", 788, 715, 0, 0, 1366, 736, 165, 21},
      {"exactly fits", 788, 715, 0, 0, 953, 870, 165, 155},
      {"800x600, too narrow and too low", 788, 715, 0, 0, 800, 600, 12, 0},
      {"second screen to the right", 788, 715, 1366, 0, 1366, 768, 1366, 53},
  };
  for (const auto& c : cases) {
    vdl::Posizione p = vdl::posizione_entro(165, 155, c.width, c.height, c.area_x, c.area_y, c.area_w, c.area_h);
    EXPECT_EQ(p.x, c.x) << c.screen;
    EXPECT_EQ(p.y, c.y) << c.screen;
  }
}

TEST(Utf8Cut, NeverSplitsACharacter) {
  // 58 ASCII bytes then "è" (2 bytes) straddles the 59-byte limit: dropped whole.
  std::string s = std::string(58, 'a') + "\xc3\xa8" + "z";
  EXPECT_EQ(vdl::utf8_cut_length(s.data(), s.size(), 59), 58u);
  // Ending exactly at the limit keeps it.
  std::string t = std::string(57, 'a') + "\xc3\xa8" + "z";
  EXPECT_EQ(vdl::utf8_cut_length(t.data(), t.size(), 59), 59u);
  // A three-byte character across the limit.
  std::string u = std::string(57, 'a') + "\xe2\x82\xac";  // euro sign, bytes 57..59
  EXPECT_EQ(vdl::utf8_cut_length(u.data(), u.size(), 59), 57u);
  // Arbitrary bytes that are not UTF-8 are cut at the limit.
  std::string junk(70, '\x80');
  EXPECT_EQ(vdl::utf8_cut_length(junk.data(), junk.size(), 59), 59u);
  // Short text is kept whole.
  EXPECT_EQ(vdl::utf8_cut_length("abc", 3, 59), 3u);
}

TEST(Utf8Cut, TheCutStringEndsBeforeTheCharacterAcrossTheLimit) {
  EXPECT_EQ(vdl::utf8_cut("Dott. Niccol\xc3\xb2", 13), "Dott. Niccol");
  EXPECT_EQ(vdl::utf8_cut("Dott. Niccol\xc3\xb2", 14), "Dott. Niccol\xc3\xb2");
  EXPECT_EQ(vdl::utf8_cut("abc", 59), "abc");
  EXPECT_EQ(vdl::utf8_cut("abc", 0), "");
}

TEST(FixedText, AssignAndAppendCutAtBoundaries) {
  vdl::FixedText<10> t;
  t = "123456789abc";
  EXPECT_EQ(t.str(), "123456789");
  t = "12345678\xc3\xa8";  // è would need bytes 8 and 9: dropped
  EXPECT_EQ(t.str(), "12345678");
  t = "ab";
  t.append(" + cd");
  EXPECT_EQ(t.str(), "ab + cd");
  t.append("efgh");
  EXPECT_EQ(t.str(), "ab + cdef");
  t = static_cast<const char*>(nullptr);
  EXPECT_TRUE(t.empty());
}

}  // namespace

namespace {

TEST(TestoLeggibile, WhiteOnDarkBackgroundsDarkOnLightOnes) {
  struct Case {
    int r, g, b;
    bool bianco;
  } cases[] = {{255, 255, 255, false}, {0, 0, 0, true},      {86, 98, 246, true},    {253, 255, 4, false},
               {20, 169, 202, false},  {23, 107, 146, true}, {198, 209, 245, false}, {120, 120, 120, true}};
  for (const Case& c : cases)
    EXPECT_EQ(vdl::testo_leggibile_su(c.r, c.g, c.b), c.bianco) << c.r << "," << c.g << "," << c.b;
}

}  // namespace
