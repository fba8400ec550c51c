// What the doctors and patients window tests share: records as bytes,
// colours and typing, toolbars, the deletion dialog and a write that fails
// (lists and messages: support/ui_lists.h).
#pragma once

#include <gtest/gtest.h>
#include <gtk/gtk.h>

#include <string>
#include <vector>

#include "storage/io_seam.h"
#include "support/records.h"
#include "support/ui_env.h"
#include "support/ui_lists.h"

namespace vdl_test {

// Background colour of a widget (the value `setcolor` put there), 0-255.
inline std::vector<int> background(GtkWidget* w) {
  const GdkRGBA got = background_of(w);
  return {static_cast<int>(got.red * 255 + 0.5), static_cast<int>(got.green * 255 + 0.5),
          static_cast<int>(got.blue * 255 + 0.5)};
}

// Types `text` (ASCII) into a widget key by key.
// One key per UTF-8 character of `text` (a valid UTF-8 text).
inline void type_keys(GtkWidget* w, const std::string& text) {
  for (const char* p = text.c_str(); *p; p = g_utf8_next_char(p)) {
    gunichar c = g_utf8_get_char(p);
    press_key(w, c == ' ' ? GDK_KEY_space : gdk_unicode_to_keyval(c));
  }
}

inline std::string label_text(GtkWidget* w) { return w ? gtk_label_get_label(GTK_LABEL(w)) : ""; }

// Tooltip of a widget ("" for none).
inline std::string tooltip_of(GtkWidget* w) {
  gchar* tip = w ? gtk_widget_get_tooltip_text(w) : nullptr;
  std::string out = tip ? tip : "";
  g_free(tip);
  return out;
}

// Tool items of a toolbar, left to right: name of the widget or "|" for a
// separator, with caption and tooltip.
struct ToolItem {
  std::string name;
  std::string tooltip;
  bool picture;
};
inline std::vector<ToolItem> tool_items(GtkWidget* bar) {
  std::vector<ToolItem> out;
  GtkToolbar* tb = GTK_TOOLBAR(bar);
  for (int i = 0; i < gtk_toolbar_get_n_items(tb); ++i) {
    GtkToolItem* item = gtk_toolbar_get_nth_item(tb, i);
    if (GTK_IS_SEPARATOR_TOOL_ITEM(item)) {
      out.push_back({"|", "", false});
      continue;
    }
    GtkWidget* icon = gtk_tool_button_get_icon_widget(GTK_TOOL_BUTTON(item));
    out.push_back({gtk_buildable_get_name(GTK_BUILDABLE(item)), tooltip_of(GTK_WIDGET(item)),
                   icon && GTK_IS_IMAGE(icon) && gtk_image_get_storage_type(GTK_IMAGE(icon)) == GTK_IMAGE_PIXBUF});
  }
  return out;
}

// Checks a toolbar item by item against `want`, left to right: (name,
// tooltip), "|" for a separator; every button shows a picture.
inline void expect_tool_items(GtkWidget* bar, const std::vector<std::pair<std::string, std::string>>& want) {
  std::vector<ToolItem> items = tool_items(bar);
  ASSERT_EQ(items.size(), want.size());
  for (size_t i = 0; i < items.size(); ++i) {
    EXPECT_EQ(items[i].name, want[i].first);
    EXPECT_EQ(items[i].tooltip, want[i].second);
    EXPECT_EQ(items[i].picture, want[i].first != "|") << items[i].name;
  }
}

// The "Cancella un elemento" dialog: modal over the registry window `parent`
// and gone with it.
inline void expect_deletion_dialog(GtkWidget* dialog, GtkWidget* parent) {
  ASSERT_NE(dialog, nullptr);
  GtkWindow* window = GTK_WINDOW(dialog);
  EXPECT_STREQ(gtk_window_get_title(window), "Cancella un elemento");
  EXPECT_TRUE(gtk_window_get_modal(window));
  EXPECT_EQ(gtk_window_get_transient_for(window), GTK_WINDOW(parent));
  EXPECT_TRUE(gtk_window_get_destroy_with_parent(window));
}

// Clicks `button` with the disk full: the first file write and every one
// after it fail (ENOSPC) until the click has been handled.
inline void click_with_disk_full(GtkWidget* button) {
  vdl::io::io_fail_nth(1, 28 /* ENOSPC */, true);
  click(button);
  vdl::io::io_reset();
}

}  // namespace vdl_test
