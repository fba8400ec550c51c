// The texts the prescription window composes: the quantity check, the words,
// the previews, the pilot page's dose lines and the small conversions.
#include "composer/testi_ricetta.h"

#include <gtest/gtest.h>

#include <glib.h>

#include <climits>
#include <string>

namespace {

// One digit on either side of the separator is enough, so "5," and ",5" pass while a lone "." does
// not. Blanks are accepted around the number but not inside it, and signs, exponents and units are
// refused. A null pointer is refused like an empty text.
TEST(QuantitaValida, DigitsWithAtMostOneSeparator) {
  for (const char* ok : {"5", "5,", ",5", "0.25", " 5 ", "0,5", "1234"}) EXPECT_TRUE(vdl::quantita_valida(ok)) << ok;
  for (const char* bad : {".", "5.5.5", "5,5.", "-1", "1e3", "", "   ", "5 5", "1,5g", "+1"})
    EXPECT_FALSE(vdl::quantita_valida(bad)) << bad;
  EXPECT_FALSE(vdl::quantita_valida(nullptr));
}

TEST(Parole, QuantityRuleReadsTheNumberComboRuleTheExactText) {
  struct Case {
    const char* text;
    const char* quantita_gocce;  // quantity handler: number > 1
    const char* combo_gocce;     // combos: the text exactly "1"
  };
  // "01" is the row that tells the two rules apart. As a number it is 1, which is not above 1, so
  // the quantity rule gives "goccia"; as a text it differs from "1", so the combo rule gives
  // "gocce". "1,5" also shows that the decimal comma is read, since the number must come out above
  // 1.
  const Case cases[] = {
      {"1", "goccia", "goccia"},
      {"01", "goccia", "gocce"},
      {"2", "gocce", "gocce"},
      {"1,5", "gocce", "gocce"},
  };
  for (const Case& c : cases) {
    vdl::Parole q = vdl::parole_quantita(std::string(c.text), std::string(c.text));
    vdl::Parole k = vdl::parole_combo(std::string(c.text), std::string(c.text));
    EXPECT_EQ(q.gocce, c.quantita_gocce) << c.text;
    EXPECT_EQ(k.gocce, c.combo_gocce) << c.text;
    // The row's word for drops stands for singular or plural, and the other three words must agree
    // with it.
    const bool q_plur = std::string(c.quantita_gocce) == "gocce";
    const bool k_plur = std::string(c.combo_gocce) == "gocce";
    EXPECT_EQ(q.capsule, q_plur ? "capsule" : "capsula") << c.text;
    EXPECT_EQ(q.cartine, q_plur ? "cartine" : "cartina") << c.text;
    EXPECT_EQ(q.volte, q_plur ? "volte" : "volta") << c.text;
    EXPECT_EQ(k.capsule, k_plur ? "capsule" : "capsula") << c.text;
    EXPECT_EQ(k.cartine, k_plur ? "cartine" : "cartina") << c.text;
    EXPECT_EQ(k.volte, k_plur ? "volte" : "volta") << c.text;
  }
  // Unset texts: no number above 1, and not the text "1".
  EXPECT_EQ(vdl::parole_quantita(std::nullopt, std::nullopt).volte, "volta");
  EXPECT_EQ(vdl::parole_combo(std::nullopt, std::nullopt).volte, "volte");
}

// The two capsule forms shrink to the bare word, singular only for the exact text "1", so "01"
// gives the plural as in the combo rule. Another form comes back unchanged whatever the quantity,
// and an unset form gives an empty text.
TEST(Parole, FormWord) {
  EXPECT_EQ(vdl::parola_forma(std::string("Capsule decarbossilate"), std::string("1")), "capsula");
  EXPECT_EQ(vdl::parola_forma(std::string("Capsule apribili"), std::string("2")), "capsule");
  EXPECT_EQ(vdl::parola_forma(std::string("Capsule decarbossilate"), std::string("01")), "capsule");
  EXPECT_EQ(vdl::parola_forma(std::string("Estratto oleoso"), std::string("1")), "Estratto oleoso");
  EXPECT_EQ(vdl::parola_forma(std::nullopt, std::string("1")), "");
}

// Each placeholder takes the next argument, and inserted text is not scanned again: the "%s"
// inside the first argument survives although "1" is still waiting to be placed. "%d" takes a text
// just as "%s" does, "%%" stays two signs unlike in printf, and a placeholder with no argument
// left becomes empty.
TEST(Componi, ArgumentsAreNeverReadAsAFormat) {
  EXPECT_EQ(vdl::componi("Prepara %s g %s", {"X %s %d %n", "1"}), "Prepara X %s %d %n g 1");
  EXPECT_EQ(vdl::componi("%d%%", {"5"}), "5%%");
  EXPECT_EQ(vdl::componi("a %s b %s", {"1"}), "a 1 b ");
}

TEST(TagliaCaratteri, CutsOnCharacterBoundaries) {
  EXPECT_EQ(vdl::taglia_caratteri("abc", 5), "abc");
  EXPECT_EQ(vdl::taglia_caratteri("abcdef", 3), "abc");
  // "à" is two bytes: three characters are four bytes.
  EXPECT_EQ(vdl::taglia_caratteri("\xC3\xA0\xC3\xA0x y", 3), "\xC3\xA0\xC3\xA0x");
  EXPECT_EQ(vdl::taglia_caratteri(std::string(700, 'a'), 699).size(), 699u);
}

// Each field has a value of its own, so a template that puts one in the wrong place yields a
// different text. The reason starts with a line break, as those of motivo_da_indicazioni do, which
// is why the expected previews end in a line break and " M".
vdl::DatiAnteprima esempio() {
  vdl::DatiAnteprima d;
  d.descrizione = "BETA g 1,5";
  d.sostanze = "BETA";
  d.quantita = "0,5";
  d.numero_unita = "20";
  d.nome_eccipiente = "OLIO DI OLIVA";
  d.quantita_eccipiente = "30";
  d.posologia = "5";
  d.frequenza = "2";
  d.metodo = "Sifap";
  d.via = "orale";
  d.motivo = "\n M";
  d.capsule = 60;
  return d;
}

// The texts are compared exactly, uneven blanks and spelling included: the oil preview has two
// blanks in "5  gocce" and "Validita" without its accent, where the capsule preview has
// "Validità". Tidying a template changes the result and fails here.
TEST(Anteprime, Templates) {
  const vdl::DatiAnteprima d = esempio();
  EXPECT_EQ(vdl::anteprima_eccipiente_olio(d, "gocce", "volte"),
            " Prepara BETA g 1,5 in OLIO DI OLIVA ml 30\nmetodica Sifap somministra 5  gocce 2 volte al di per via "
            "orale\n Validita 30 giorni \n M");
  EXPECT_EQ(
      vdl::anteprima_eccipiente_capsule(d, "capsule", "volte"),
      " Prepara BETA g 1,5 n. 60 capsule decarbossilate\n in OLIO DI OLIVA 30 somministra 5 capsule 2 volte al di "
      "per via orale  Validità 30 giorni\n \n M");
  EXPECT_EQ(vdl::posologia_gocce(d, "gocce"), "Somministra 5 gocce 2 al di per via orale");
  EXPECT_EQ(vdl::anteprima_grammi_unita(false, "BETA", "cartine", "0,5"), "Prepara BETA cartine da g 0,5");
  EXPECT_EQ(vdl::anteprima_grammi_unita(true, "BETA", "capsule", "0,5"), "Prepara BETA capsule apribili da g 0,5");
  EXPECT_EQ(vdl::anteprima_unita(false, d, "cartine", "volte"),
            "Prepara BETA cartine da g 0,5 numero 20\n somministra 5 cartine 2 volte al giorno per via orale\n "
            "validità 30 giorni \n M");
  EXPECT_EQ(vdl::anteprima_unita(true, d, "capsule", "volte"),
            "Prepara BETA capsule apribili da g 0,5 numero 20\n somministra 5 capsule 2 volte al giorno per via "
            "orale\n validità 30 giorni \n M");
  EXPECT_EQ(vdl::posologia_unita(false, d), "Somministra 5 cartine 2 al di per via orale");
  EXPECT_EQ(vdl::posologia_unita(true, d), "Somministra 5 capsule apribili 2 al di per via orale");
  // With false the count is left out: 60 is passed in and does not appear in the text.
  EXPECT_EQ(vdl::anteprima_sostanza(false, "BETA g 1,5 + ALFA g 0,5", 60), "Prepara BETA g 1,5 + ALFA g 0,5");
  EXPECT_EQ(vdl::anteprima_sostanza(true, "BETA g 0,1", 180), "Prepara BETA g 0,1 n. 180 Capsule decarbossilate");
  EXPECT_EQ(vdl::anteprima_massimo_sostanze(2), "Massimo 2 sostanze non eccipienti per ricetta");
}

TEST(Anteprime, CombosTemplates) {
  const vdl::DatiAnteprima d = esempio();
  // The words are given by position, in the order drops, capsules, sachets, times. Reordering the
  // members of Parole would swap words without a compile error.
  vdl::Parole p{"gocce", "capsule", "cartine", "volte"};
  EXPECT_EQ(*vdl::anteprima_combo("Cartine", d, p, false),
            "Prepara BETA cartine da g 0,5 numero 20\n somministra 5 cartine 2 volte al giorno per via orale\n "
            "Validità 30 giorni \n M");
  EXPECT_EQ(*vdl::anteprima_combo("Capsule apribili", d, p, false),
            "Prepara BETA capsule apribili da g 0,5 numero 20\n somministra 5 capsule 2 volte al giorno per via "
            "orale\n Validità 30 giorni \n M");
  EXPECT_EQ(*vdl::anteprima_combo("Estratto oleoso", d, p, false),
            " Prepara BETA g 1,5 in OLIO DI OLIVA ml 30\n metodica Sifap somministra 5 gocce 2 volte al di per via "
            "orale\n Validità 30 giorni \n M");
  // The posology handler's capsule text ends "giorni\n %s", the frequency
  // handler's "giorni\n%s".
  EXPECT_EQ(
      *vdl::anteprima_combo("Capsule decarbossilate", d, p, false),
      " Prepara BETA g 1,5 n. 60 capsule decarbossilate\n in OLIO DI OLIVA 30 somministra 5 capsule 2 volte al di "
      "per via orale Validità 30 giorni\n \n M");
  EXPECT_EQ(
      *vdl::anteprima_combo("Capsule decarbossilate", d, p, true),
      " Prepara BETA g 1,5 n. 60 capsule decarbossilate\n in OLIO DI OLIVA 30 somministra 5 capsule 2 volte al di "
      "per via orale Validità 30 giorni\n\n M");
  // The quantity preview must equal the combo text with the last argument true, so a change to one
  // has to be made in the other as well.
  EXPECT_EQ(vdl::anteprima_capsule_qt(d, p), *vdl::anteprima_combo("Capsule decarbossilate", d, p, true));
  // No chosen form gives no preview at all rather than an empty one. The dereferences above rely
  // on their form being one that has a template.
  EXPECT_FALSE(vdl::anteprima_combo("", d, p, false).has_value());
}

TEST(Anteprime, LongTextsAreCutWhereThePreviewEnds) {
  vdl::DatiAnteprima d = esempio();
  // A thousand letters exceed every limit below, which differ by preview: 699 characters for oil,
  // 499 for the sachets of the combos, 899 for the capsules.
  d.motivo = std::string(1000, 'm');
  vdl::Parole p{"gocce", "capsule", "cartine", "volte"};
  auto chars = [](const std::string& t) { return g_utf8_strlen(t.c_str(), -1); };
  EXPECT_EQ(chars(vdl::anteprima_eccipiente_olio(d, "gocce", "volte")), 699);
  EXPECT_EQ(chars(*vdl::anteprima_combo("Cartine", d, p, false)), 499);
  EXPECT_EQ(chars(vdl::anteprima_capsule_qt(d, p)), 899);
  // Cut between characters: a name of "è" never leaves half a character.
  d.descrizione = std::string(400, 'x');
  d.motivo.clear();
  d.nome_eccipiente.clear();
  for (int i = 0; i < 200; ++i) d.nome_eccipiente += "\xC3\xA8";
  // Before the cut this text has 704 characters in 904 bytes, as the 200 letters of the name take
  // two bytes each. A limit counted in bytes would leave far fewer than 699 characters, which the
  // last check catches.
  std::string cut = vdl::anteprima_eccipiente_olio(d, "gocce", "volte");
  EXPECT_TRUE(g_utf8_validate(cut.c_str(), static_cast<gssize>(cut.size()), nullptr));
  EXPECT_EQ(g_utf8_strlen(cut.c_str(), -1), 699);
}

TEST(DosePilota, OilAndSachets) {
  // 1 g in 10 ml, 5 drops twice a day: (1/10)/28*1000*10 = 35.714...
  vdl::DosePilota olio = vdl::dose_pilota("5", std::string("1"), std::string("2"), "Estratto oleoso", 35.714287f);
  // The drops are multiplied here, 5 x 2 = 10, while the milligrams arrive already worked out for
  // the day: 35.714287 is only rounded to 35.71, not doubled by the frequency.
  EXPECT_EQ(olio.dose_die, "10.00 gocce = 35.71 mg");
  EXPECT_EQ(olio.somm_num, "2");
  EXPECT_EQ(olio.modalita, "Somministra 5 gocce 2 volte al giorno");
  // Sachets of 0,5 g, 2 per dose, 3 times a day: 1 g a dose, 3 g a day.
  vdl::DosePilota cartine = vdl::dose_pilota("2", std::string("0,5"), std::string("3"), "Cartine", 0.0f);
  EXPECT_EQ(cartine.dose_die, "g 3.00");
  EXPECT_EQ(cartine.modalita, "Somministra g 1.00 3 volte al giorno");
  // One drop once a day, no quantity, no frequency.
  vdl::DosePilota uno = vdl::dose_pilota("1", std::nullopt, std::nullopt, "Estratto oleoso", 0.0f);
  // An unset frequency counts as 0 in the daily total but as an empty text in the sentence, which
  // leaves two blanks before "volta".
  EXPECT_EQ(uno.dose_die, "0.00 goccia = 0.00 mg");
  EXPECT_EQ(uno.somm_num, "");
  EXPECT_EQ(uno.modalita, "Somministra 1 goccia  volta al giorno");
}

TEST(TestiRicetta, SmallConversions) {
  // Reads the number at the start of the text: leading blanks are skipped, reading stops at the
  // point of "180.00", a text that starts with a letter gives 0, and a number too large for an int
  // stops at INT_MAX instead of wrapping.
  EXPECT_EQ(vdl::intero_da_testo("30"), 30);
  EXPECT_EQ(vdl::intero_da_testo(" 180.00"), 180);
  EXPECT_EQ(vdl::intero_da_testo("x1"), 0);
  EXPECT_EQ(vdl::intero_da_testo("99999999999999"), INT_MAX);
  EXPECT_EQ(vdl::intero_da_testo(std::optional<std::string>()), 0);
  EXPECT_EQ(vdl::quantita_per_pilota("1.5 + 0'5"), "1,5 + 0 5");
  EXPECT_EQ(*vdl::durata_in_parola(4), "Quattro");
  EXPECT_FALSE(vdl::durata_in_parola(7).has_value());
  // Counts thirty days for each unit: 5 x 30 = 150. A text or number without an entry gives an
  // empty optional, so the result has to be tested before it is dereferenced.
  EXPECT_EQ(*vdl::durata_in_giorni("CINQUE"), "150");
  EXPECT_FALSE(vdl::durata_in_giorni("Due").has_value());
  // With the first and third flags both set a single reason comes back, and not the one the first
  // flag gives alone: the reasons are not joined.
  EXPECT_EQ(*vdl::motivo_da_indicazioni(1, 0, 1), "\n Riduzione del dolore neuropatico NRS > 5");
  EXPECT_EQ(*vdl::motivo_da_indicazioni(1, 0, 0),
            "\n Riduzione del dolore cronico refrattario\nalle terapie farmacologiche convenzionali");
  EXPECT_FALSE(vdl::motivo_da_indicazioni(0, 0, 0).has_value());
}

}  // namespace
