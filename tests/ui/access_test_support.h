// Shared by the access window tests: a fixture that starts from the program's
// start state, and small ways to fill the access window and read pictures.
#pragma once

#include <gtk/gtk.h>

#include <string>
#include <vector>

#include "access/access.h"
#include "common/raii.h"
#include "shell/windows.h"
#include "storage/crypto_file.h"
#include "storage/io_seam.h"
#include "support/records.h"
#include "support/ui_env.h"

namespace vdl_test {

class AccessUiTest : public UiTest {
 public:
  // Types into the access window and presses "Conferma".
  void conferma(const char* user, const char* password, const char* repeat = nullptr) {
    ASSERT_NE(Primo_accesso, nullptr);
    GtkWidget* win = Primo_accesso;
    if (user) set_text(W(win, "utente"), user);
    set_text(W(win, "password"), password);
    set_text(W(win, "ripeti_passwd"), repeat ? repeat : password);
    click(W(win, "salva_passwd"));
  }

 protected:
  void SetUp() override {
    UiTest::SetUp();
    vdl::crypto_reset();
    vdl::access_reset();
    vdl::io::io_reset();
  }
  void TearDown() override {
    vdl::io::io_reset();
    UiTest::TearDown();
    vdl::crypto_reset();
  }

  std::string messaggio_accesso() const { return Primo_accesso ? text_of(W(Primo_accesso, "label_password")) : ""; }
};

// File name an image shows, as it was set.
inline std::string image_file(GtkWidget* image) {
  gchar* file = nullptr;
  if (image) g_object_get(image, "file", &file, nullptr);
  std::string out = file ? file : "";
  g_free(file);
  return out;
}

// The image shows a loaded picture (not empty, not the missing-image icon).
inline bool shows_picture(GtkWidget* image) {
  return image && GTK_IS_IMAGE(image) && gtk_image_get_storage_type(GTK_IMAGE(image)) == GTK_IMAGE_PIXBUF;
}

inline std::string padlock() { return deskbase ? image_file(W(deskbase, "image_protect")) : ""; }

// Closes the access window from the main loop once it runs: with the close
// box (the window manager asks the window to close) or with "Annulla".
inline void close_access_window_later(bool close_box) {
  g_idle_add(close_box ? static_cast<GSourceFunc>([](gpointer) -> gboolean {
               if (Primo_accesso) gtk_window_close(GTK_WINDOW(Primo_accesso));
               return G_SOURCE_REMOVE;
             })
                       : static_cast<GSourceFunc>([](gpointer) -> gboolean {
                           if (Primo_accesso) click(W(Primo_accesso, "button_cf_annulla"));
                           return G_SOURCE_REMOVE;
                         }),
             nullptr);
}

// Texts of the message boxes currently shown, oldest first.
inline std::vector<std::string> message_boxes() {
  std::vector<std::string> out;
  for (GtkWidget* box : windows_titled("Messaggio")) out.push_back(text_of(W(box, "mex_label")));
  return out;
}

// Runs the main loop until it ends or `limit_ms` pass. True when something
// ended it before the limit.
inline bool main_loop_ends_within(guint limit_ms) {
  bool timed_out = false;
  guint id = g_timeout_add(
      limit_ms,
      [](gpointer flag) -> gboolean {
        *static_cast<bool*>(flag) = true;
        gtk_main_quit();
        return G_SOURCE_REMOVE;
      },
      &timed_out);
  gtk_main();
  if (!timed_out) g_source_remove(id);
  return !timed_out;
}

}  // namespace vdl_test
