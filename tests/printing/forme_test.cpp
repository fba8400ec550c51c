// The form pictures of the plan, the pilot pages and the consent against the
// texts printed over them: every mark falls inside its box, every text
// stands on its writing line, and no text shares a pixel with the form.
#include <cairo-pdf.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "build_config.h"
#include "printing/pagine_documenti.h"
#include "shell/startup_fonts.h"
#include "support/pdf_tools.h"
#include "support/png_ink.h"
#include "support/temp_dir.h"

namespace {

// The pictures are 1583 x 2172 pixels over the 595 x 842 point page.
constexpr double kSx = 1583.0 / 595.0;
// The factors differ, about 2.661 across and 2.580 down, so x and y must be converted separately:
// page point (155, 128) falls on pixel (412, 330).
constexpr double kSy = 2172.0 / 842.0;

// Pairs a form picture, named relative to the png folder, with the texts printed over it, so the
// tests can run the same checks on each form.
struct Forma {
  const char* picture;
  std::vector<vdl::TestoPagina> testi;
};

std::vector<Forma> forme() {
  vdl::PaginaPianoTerapeutico pt;
  pt.regione = "Emilia-Romagna";
  pt.centro = "Centro di Terapia del Dolore";
  pt.azienda = "ASP Palermo";
  pt.riga_medico = "Dott. Anna Verdi";
  pt.telefono = "091 5551234";
  pt.email = "anna.verdi@posta.it";
  pt.codice = "VRDNNA70A41G273X";
  pt.eta = "54";
  pt.sesso = "F";
  pt.residenza = "ASP 6 Palermo";
  pt.data = "15/03/26";
  pt.terapia.preparazione = "Bedrocan g 1 in Olio di oliva ml 10 metodica Romano, estratto oleoso";
  pt.terapia.posologia = "5 gocce 2 volte al giorno per via orale";
  pt.terapia.mesi = 3;
  pt.terapia.scadenza = "15/06/2026";
  pt.no_disturb = pt.no_terap = pt.no_gravid = pt.cons_inf = pt.anm_cardio = pt.trat_altri_farm = true;
  pt.rid_dolore_cronico = pt.rid_dolore_spasticita = pt.rid_dolore_neuropatico = true;
  vdl::PaginaPianoTerapeutico morvento = pt;
  morvento.morvento = true;

  vdl::PaginaPilota1 p1;
  p1.regione = "Sicilia";
  p1.asp = "ASP 6 Palermo";
  p1.nome = "Anna";
  p1.cognome = "Verdi";
  p1.telefono = "091 5551234";
  p1.email = "anna.verdi@posta.it";
  p1.specializzazione = "Neurologia";
  p1.codice = "VRDNNA70A41G273X";
  p1.eta = "54";
  p1.sesso = "F";
  p1.tipo = "Bedrocan";
  p1.data_inizio = "01/03/26";
  p1.dose_die = "10 mg";
  p1.somministrazioni = "2";
  p1.altro = "Emicrania cronica";
  p1.data_sospensione = "30/09/26";
  for (bool* f :
       {&p1.special,          &p1.mmg,      &p1.fm2,      &p1.fm19,      &p1.importazione, &p1.via_orale,
        &p1.via_inalatoria,   &p1.spa,      &p1.cronic,   &p1.antiemet,  &p1.stimol,       &p1.glauc,
        &p1.gilles,           &p1.altro_on, &p1.prima,    &p1.prosec,    &p1.stop_tr,      &p1.prosec_sint_piu,
        &p1.prosec_sint_stab, &p1.sosp_peg, &p1.sosp_ind, &p1.sosp_stab, &p1.sostituisce,  &p1.integra})
    *f = true;

  vdl::PaginaPilota2 p2;
  p2.altro = "Fisioterapia";
  p2.prodotto = "Bediol";
  p2.posologia = "5 gocce due volte al giorno";
  p2.osservazioni = "Buona risposta al trattamento";
  p2.data_ultima = "02/02/26";
  p2.luogo = "Palermo";
  p2.data_prescrizione = "15/03/26";
  for (bool* f : {&p2.tr_prec, &p2.ef_ind, &p2.inc, &p2.min6, &p2.m612, &p2.over12, &p2.migliorata, &p2.non_mdf,
                  &p2.peggiorata, &p2.old_ef_ind, &p2.timbro})
    *f = true;
  p2.medico.nome = "Anna";
  p2.medico.cognome = "Verdi";
  p2.medico.indirizzo = "Via Roma 1";
  p2.medico.cap = "90100";
  p2.medico.citta = "Palermo";
  p2.medico.provincia = "PA";
  p2.medico.enpam = "E77123";
  p2.medico.telefono = "091 5551234";

  vdl::PaginaConsenso c{"Maria Bianchi", "Siracusa",    "Catania",  "Corso Italia 9", "095 222333",
                        "347 0001112",   "Anna  Verdi", "15/03/26", "15/06/2026"};

  return {
      {"piano-terapeutico.png", vdl::testi_piano_terapeutico(pt)},
      {"pt_morvento.png", vdl::testi_piano_terapeutico(morvento)},
      {"progetto-pilota-pg1.png", vdl::testi_pilota_pg1(p1)},
      {"progetto-pilota-pg2.png", vdl::testi_pilota_pg2(p2)},
      {"Consensoinformato.png", vdl::testi_consenso(c)},
  };
}

class FormeTest : public ::testing::Test {
 protected:
  // The font setup comes before any rendering, since the glyph shapes decide which pixels the
  // texts cover.
  void SetUp() override { vdl::font_config_startup(); }

  // The texts alone, rendered at the picture's size.
  std::string render_texts(const std::vector<vdl::TestoPagina>& testi, const std::string& name) {
    // Draws the texts without the form into a PDF and turns that into a PNG. A failed conversion
    // is not reported here; the caller notices it when the image fails its ok() check.
    std::string pdf = dir.path(name + ".pdf");
    cairo_surface_t* s = cairo_pdf_surface_create(pdf.c_str(), 595, 842);
    cairo_t* cr = cairo_create(s);
    vdl::disegna_testi(cr, testi);
    cairo_destroy(cr);
    // Finishing the surface writes out the rest of the PDF, which must be complete on disk before
    // pdftoppm reads it.
    cairo_surface_finish(s);
    cairo_surface_destroy(s);
    // Both sizes are forced so the result can be compared with a form pixel by pixel. With
    // -singlefile no page number is added to the name, which is why name + ".png" is the file to
    // return.
    vdl_test::run_output(
        {"pdftoppm", "-png", "-singlefile", "-scale-to-x", "1583", "-scale-to-y", "2172", pdf, dir.path(name)});
    return dir.path(name + ".png");
  }

  // Ink of the picture within 1.5 pixels of the page point (x, y).
  static bool ink_near(const vdl_test::InkImage& img, double x, double y) {
    // The cast picks the pixel that contains the point, and the window reaches two pixels to
    // either side: x = 60 gives 159.6, so pixel 159 and columns 157 to 161.
    int px = static_cast<int>(x * kSx), py = static_cast<int>(y * kSy);
    return img.count(px - 2, py - 2, px + 3, py + 3) > 0;
  }

  vdl_test::TempWorkdir dir;
};

TEST_F(FormeTest, EveryPictureHasTheFormSize) {
  for (const Forma& f : forme()) {
    vdl_test::InkImage img(std::string(VERDALIS_BINARY_DIR "/png/") + f.picture);
    ASSERT_TRUE(img.ok()) << f.picture;
    EXPECT_EQ(img.width(), 1583) << f.picture;
    EXPECT_EQ(img.height(), 2172) << f.picture;
  }
  // The icons of the same names stay the icons.
  for (const char* icon : {"piano-terapeutico.png", "pt_morvento.png"}) {
    // The img and png folders hold different pictures under these same names; the width tells them
    // apart, under 600 for an icon against 1583 for a form.
    vdl_test::InkImage img(std::string(VERDALIS_BINARY_DIR "/img/") + icon);
    ASSERT_TRUE(img.ok()) << icon;
    EXPECT_LT(img.width(), 600) << icon;
  }
}

TEST_F(FormeTest, MarksSitInTheirBoxesAndTextsOnTheirLines) {
  for (const Forma& f : forme()) {
    SCOPED_TRACE(f.picture);
    vdl_test::InkImage form(std::string(VERDALIS_BINARY_DIR "/png/") + f.picture);
    ASSERT_TRUE(form.ok());
    for (const vdl::TestoPagina& t : f.testi) {
      SCOPED_TRACE(testing::Message() << "'" << t.testo << "' at " << t.x << "," << t.y);
      const double x = t.x, y = t.y;
      if (t.testo == "x") {
        // The four sides of the 10-point box (x-2.2, y-7.6)-(x+7.8, y+2.4).
        EXPECT_TRUE(ink_near(form, x - 2.2, y - 2.6));
        EXPECT_TRUE(ink_near(form, x + 7.8, y - 2.6));
        EXPECT_TRUE(ink_near(form, x + 2.8, y - 7.6));
        EXPECT_TRUE(ink_near(form, x + 2.8, y + 2.4));
        // ...and nothing of the form inside it.
        EXPECT_EQ(form.count(static_cast<int>((x - 1.2) * kSx), static_cast<int>((y - 6.6) * kSy),
                             static_cast<int>((x + 6.8) * kSx), static_cast<int>((y + 1.4) * kSy)),
                  0);
      } else if (x == vdl::kTerapiaX) {
        // The Terapia block sits in its frame (352, 440)-(555, 622).
        EXPECT_TRUE(ink_near(form, 352, y));
        EXPECT_TRUE(ink_near(form, 555, y));
        EXPECT_GT(y, 454);
        if (y == vdl::kTerapiaLiberaY)
          // The dose in mg of THC and CBD is the block's last line: its two
          // lines at most end inside the frame.
          EXPECT_LT(y + 11.17, 622) << "the dose in mg stays inside the frame";
        else
          EXPECT_LT(y, 622 - 2 * 11.17) << "the last line of the block is the dose in mg";
      } else if (x == vdl::kDoseMgPilotaX && y == vdl::kDoseMgPilotaY) {
        // The dose in mg of THC and CBD stands right of the daily dose, on
        // space the form leaves empty for its two lines.
        EXPECT_EQ(form.count(static_cast<int>(x * kSx), static_cast<int>((y - 9) * kSy), static_cast<int>(555 * kSx),
                             static_cast<int>((y + 11) * kSy)),
                  0);
      } else if (x == 40 && y == 458) {
        // The consent's own paragraph stands on the free band of the form
        // between its last sentence and "Data".
        EXPECT_EQ(form.count(static_cast<int>(40 * kSx), static_cast<int>(445 * kSy), static_cast<int>(555 * kSx),
                             static_cast<int>(525 * kSy)),
                  0);
      } else if (x == 60 && y >= 655 && y <= 685) {
        // The doctor's block sits in the stamp frame (50, 630)-(320, 700).
        EXPECT_TRUE(ink_near(form, 50, y));
        EXPECT_TRUE(ink_near(form, 320, y));
      } else {
        // The writing line at y + 2.5 runs from x - 1 under the text.
        EXPECT_TRUE(ink_near(form, x, y + 2.5));
        EXPECT_TRUE(ink_near(form, x + 30, y + 2.5));
        EXPECT_FALSE(ink_near(form, x - 3, y + 2.5)) << "the line starts at x - 1";
      }
    }
  }
}

TEST_F(FormeTest, NoPixelIsInkedByTextAndForm) {
  int n = 0;
  for (const Forma& f : forme()) {
    SCOPED_TRACE(f.picture);
    vdl_test::InkImage form(std::string(VERDALIS_BINARY_DIR "/png/") + f.picture);
    // The running number keeps the PDF and PNG of one form apart from those of the others.
    vdl_test::InkImage texts(render_texts(f.testi, "testi" + std::to_string(n++)));
    ASSERT_TRUE(form.ok());
    ASSERT_TRUE(texts.ok());
    // The loops below use the form's width and height for both images, so the sizes must agree
    // first.
    ASSERT_EQ(texts.width(), form.width());
    ASSERT_EQ(texts.height(), form.height());
    // A blank rendering would share no pixel with the form and pass for the wrong reason.
    ASSERT_GT(texts.count(0, 0, texts.width(), texts.height()), 1000);
    int both = 0, first_x = -1, first_y = -1;
    for (int y = 0; y < form.height(); ++y)
      for (int x = 0; x < form.width(); ++x)
        if (texts.inked(x, y) && form.inked(x, y)) {
          // The old value of both is zero only at the first shared pixel, so that position is kept
          // while the count goes on. The comma puts both assignments under the if.
          if (!both++) first_x = x, first_y = y;
        }
    // Dividing by the scales turns the pixel back into page points, the units in which the texts
    // are placed.
    EXPECT_EQ(both, 0) << "first at page point " << first_x / kSx << "," << first_y / kSy;
  }
}

TEST_F(FormeTest, BlankFormsComeFromTheSameDrawings) {
  const std::string plan = VERDALIS_BINARY_DIR "/png/pdf/PianoTerapeutico.pdf";
  // The two pilot pages share one PDF here, while their pictures are separate files.
  const std::string pilot = VERDALIS_BINARY_DIR "/png/pdf/ProgettoPilota.pdf";
  EXPECT_EQ(vdl_test::pdf_page_count(plan), 1);
  EXPECT_EQ(vdl_test::pdf_page_count(pilot), 2);
  for (const std::string& pdf : {plan, pilot}) {
    double w = 0, h = 0;
    ASSERT_TRUE(vdl_test::pdf_page_size(pdf, &w, &h)) << pdf;
    EXPECT_NEAR(w, 595, 0.5) << pdf;
    EXPECT_NEAR(h, 842, 0.5) << pdf;
  }
  std::string text = vdl_test::pdf_all_text(pilot);
  EXPECT_LT(text.find("Pagina 1 di 2"), text.find("Pagina 2 di 2")) << text;
  // The blank plan is the standard form: its region line lies where the
  // picture has it, under the region at (155, 128).
  vdl_test::InkImage blank(vdl_test::pdf_render(plan, dir.path("bianco"), 72));
  ASSERT_TRUE(blank.ok());
  // At 72 dpi the line at 128 + 2.5 falls in rows 130 and 131. The area is 246 columns by 2 rows,
  // so more than 200 inked pixels mean a long line, not a stray mark.
  EXPECT_GT(blank.count(154, 130, 400, 132), 200);
  EXPECT_NE(text.find("PROGETTO PILOTA"), std::string::npos);
  EXPECT_NE(vdl_test::pdf_all_text(plan).find("PIANO TERAPEUTICO"), std::string::npos);
}

}  // namespace
