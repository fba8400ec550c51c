// Under a dark theme the texts the program shows over the backgrounds it
// paints stay readable: a painted background brings its own text colour.
#include <gtest/gtest.h>
#include <gtk/gtk.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <string>

#include "composer/prescription_state.h"
#include "composer/prescrizione_handlers.h"
#include "shell/deskbase.h"
#include "shell/openers.h"
#include "shell/support.h"
#include "shell/windows.h"
#include "support/ui_env.h"

using namespace vdl_test;

namespace {

double luminanza(unsigned r, unsigned g, unsigned b) { return (0.2126 * r + 0.7152 * g + 0.0722 * b) / 255.0; }

// The widget drawn: the luminance of its most common colour (its
// background) and the largest difference from it of any pixel (its text).
double contrasto_del_testo(GtkWidget* w) {
  pump();
  // A change still to be laid out is laid out first.
  gtk_container_check_resize(GTK_CONTAINER(gtk_widget_get_toplevel(w)));
  GtkAllocation a;
  gtk_widget_get_allocation(w, &a);
  if (a.width <= 0 || a.height <= 0) return 0;
  cairo_surface_t* s = cairo_image_surface_create(CAIRO_FORMAT_RGB24, a.width, a.height);
  cairo_t* cr = cairo_create(s);
  gtk_widget_draw(w, cr);
  cairo_destroy(cr);
  cairo_surface_flush(s);
  const unsigned char* data = cairo_image_surface_get_data(s);
  const int stride = cairo_image_surface_get_stride(s);
  std::map<uint32_t, long> conta;
  for (int y = 0; y < a.height; ++y)
    for (int x = 0; x < a.width; ++x) {
      const unsigned char* p = data + y * stride + x * 4;
      ++conta[(uint32_t(p[2]) << 16) | (uint32_t(p[1]) << 8) | p[0]];
    }
  uint32_t fondo =
      std::max_element(conta.begin(), conta.end(), [](auto& x, auto& y) { return x.second < y.second; })->first;
  const double lf = luminanza(fondo >> 16, (fondo >> 8) & 255, fondo & 255);
  double massimo = 0;
  for (const auto& [c, n] : conta)
    if (n >= 8) massimo = std::max(massimo, std::fabs(luminanza(c >> 16, (c >> 8) & 255, c & 255) - lf));
  cairo_surface_destroy(s);
  return massimo;
}

class TemaScuroTest : public UiTest {
 protected:
  void SetUp() override {
    UiTest::SetUp();
    g_object_set(gtk_settings_get_default(), "gtk-application-prefer-dark-theme", TRUE, nullptr);
    pump();
  }
  void TearDown() override {
    g_object_set(gtk_settings_get_default(), "gtk-application-prefer-dark-theme", FALSE, nullptr);
    UiTest::TearDown();
  }
};

TEST_F(TemaScuroTest, TextsOverPaintedBackgroundsStayReadable) {
  // The theme is dark: its own text is light.
  GtkWidget* probe = gtk_label_new("x");
  GdkRGBA fg;
  gtk_style_context_get_color(gtk_widget_get_style_context(probe), GTK_STATE_FLAG_NORMAL, &fg);
  g_object_ref_sink(probe);
  g_object_unref(probe);
  ASSERT_GT(luminanza(unsigned(fg.red * 255), unsigned(fg.green * 255), unsigned(fg.blue * 255)), 0.6);

  vdl::prescription_state_reset();
  prescrizione();
  pump();
  ASSERT_NE(Prescrizione, nullptr);
  gtk_notebook_set_current_page(GTK_NOTEBOOK(W(Prescrizione, "notebook4")), 1);
  pump();
  // The preview, the forms' check labels, the doctor's frame of the plan.
  text_to(Prescrizione, "entry_cod", "");
  gtk_label_set_text(GTK_LABEL(W(Prescrizione, "label_anteprima")), "Prepara Cannabis FM2 g 5 in Olio di oliva ml 50");
  for (const char* name : {"eventbox_anteprima", "eventbox_ff"})
    EXPECT_GT(contrasto_del_testo(W(Prescrizione, name)), 0.45) << name;
  gtk_notebook_set_current_page(GTK_NOTEBOOK(W(Prescrizione, "notebook4")), 0);
  pump();
  EXPECT_GT(contrasto_del_testo(W(Prescrizione, "event_pt_medico")), 0.3) << "event_pt_medico";
  gtk_widget_destroy(Prescrizione);
  pump();

  // The main window's status bar and version.
  apri_deskbase_principale();
  pump();
  ASSERT_NE(deskbase, nullptr);
  for (const char* name : {"event_rel", "event_licenza1", "eventime"})
    EXPECT_GT(contrasto_del_testo(W(deskbase, name)), 0.3) << name;
}

}  // namespace
