// Cross-checks between the window descriptions (src/ui/*.ui) and the code: a
// typo in a handler or widget name fails here instead of on a click.
#include <gtest/gtest.h>
#include <gtk/gtk.h>

#include <fstream>
#include <regex>
#include <set>
#include <sstream>
#include <string>

#include "build_config.h"
#include "support/ui_env.h"
#include "ui/builder.h"

using namespace vdl_test;

namespace {

// A missing resource comes back as an empty string, which callers can test for. The length is
// passed explicitly because the bytes need not end in a NUL, and the copy is made before the
// reference is dropped.
std::string resource_text(const std::string& ui_file) {
  GBytes* bytes =
      g_resources_lookup_data(("/it/verdalis/ui/" + ui_file).c_str(), G_RESOURCE_LOOKUP_FLAGS_NONE, nullptr);
  if (!bytes) return {};
  gsize n = 0;
  const char* data = static_cast<const char*>(g_bytes_get_data(bytes, &n));
  std::string s(data, n);
  g_bytes_unref(bytes);
  return s;
}

// Collects the first capture group of each match, so a pattern passed here needs its name in group
// 1. Repeats collapse: a handler used by two widgets appears once.
std::set<std::string> matches(const std::string& text, const std::regex& re) {
  std::set<std::string> out;
  for (auto it = std::sregex_iterator(text.begin(), text.end(), re); it != std::sregex_iterator(); ++it)
    out.insert((*it)[1].str());
  return out;
}

// Names come back relative to the folder, the form that def->ui_file and resource_text() use. An
// unknown folder gives a null list, hence the check on n, and the result is an empty set.
std::set<std::string> ui_resources() {
  std::set<std::string> out;
  gchar** names = g_resources_enumerate_children("/it/verdalis/ui/", G_RESOURCE_LOOKUP_FLAGS_NONE, nullptr);
  for (gchar** n = names; n && *n; ++n) out.insert(*n);
  g_strfreev(names);
  return out;
}

class WindowDescriptions : public UiTest {};

TEST_F(WindowDescriptions, EveryDescriptionHasItsBuilder) {
  std::set<std::string> defined;
  for (const VdlWindowDef* def : vdl_ui_window_defs()) defined.insert(def->ui_file);
  auto files = ui_resources();
  // With no files the loop below would check nothing and still pass.
  ASSERT_FALSE(files.empty());
  for (const auto& f : files) EXPECT_TRUE(defined.count(f)) << f << " has no create_ function";
}

TEST_F(WindowDescriptions, EveryHandlerNamedInADescriptionIsInItsTable) {
  const std::regex handler_re("handler=\"([A-Za-z0-9_]+)\"");
  for (const VdlWindowDef* def : vdl_ui_window_defs()) {
    std::string xml = resource_text(def->ui_file);
    ASSERT_FALSE(xml.empty()) << def->ui_file;
    std::set<std::string> table;
    for (size_t i = 0; i < def->n_callbacks; ++i) table.insert(def->callbacks[i].name);
    for (const auto& h : matches(xml, handler_re))
      EXPECT_TRUE(table.count(h)) << def->ui_file << " names handler " << h << " missing from its table";
    // And the table holds nothing the description does not use.
    auto used = matches(xml, handler_re);
    for (const auto& t : table) EXPECT_TRUE(used.count(t)) << def->ui_file << ": table entry " << t << " unused";
  }
}

TEST_F(WindowDescriptions, EveryWindowBuildsWithItsToplevel) {
  for (const VdlWindowDef* def : vdl_ui_window_defs()) {
    GtkWidget* w = vdl_ui_build(*def);
    ASSERT_NE(w, nullptr) << def->ui_file;
    // The toplevel must be registered in its own object data, under its own name.
    EXPECT_EQ(g_object_get_data(G_OBJECT(w), def->toplevel), w) << def->ui_file;
    EXPECT_FALSE(gtk_widget_get_visible(w)) << def->ui_file << " is shown by its builder";
    // GTK holds its own reference to a toplevel, so the window would outlive this loop without an
    // explicit destroy.
    gtk_widget_destroy(w);
  }
}

// Ids are pooled over all the descriptions, so a name passes if any window has it. The pattern
// allows one parenthesised call in the first argument: lookup_widget(GTK_WIDGET(x), "entry1")
// yields entry1. Names held in variables are not seen.
TEST_F(WindowDescriptions, EveryWidgetNameLookedUpInTheCodeExists) {
  const std::regex id_re("id=\"([A-Za-z0-9_]+)\"");
  std::set<std::string> ids;
  for (const auto& f : ui_resources()) {
    auto found = matches(resource_text(f), id_re);
    ids.insert(found.begin(), found.end());
  }
  // lookup_widget(x, "name"), text_to(x, "name", ...) and text_from(x, "name") in the
  // program's sources.
  const std::regex call_re(
      "(?:lookup_widget|text_to|text_from)\\s*\\([^,;()]*(?:\\([^()]*\\))?[^,;()]*,\\s*\"([A-Za-z0-9_]+)\"");
  gchar* out = nullptr;
  // Lists tracked files only, with paths relative to the source directory.
  const gchar* argv[] = {"git", "-C", VERDALIS_SOURCE_DIR, "ls-files", "src", nullptr};
  std::string listing;
  if (g_spawn_sync(nullptr, const_cast<gchar**>(argv), nullptr,
                   GSpawnFlags(G_SPAWN_SEARCH_PATH | G_SPAWN_STDERR_TO_DEV_NULL), nullptr, nullptr, &out, nullptr,
                   nullptr, nullptr) &&
      out)
    listing = out;
  g_free(out);
  std::istringstream files(listing);
  std::string file;
  int scanned = 0;
  size_t names_checked = 0;
  while (std::getline(files, file)) {
    // The length test must come first: for "a.c", size() - 4 would wrap around and compare() would
    // throw.
    if (file.size() < 4 || file.compare(file.size() - 4, 4, ".cpp") != 0) continue;
    std::ifstream in(std::string(VERDALIS_SOURCE_DIR) + "/" + file);
    std::stringstream ss;
    ss << in.rdbuf();
    ++scanned;
    auto names = matches(ss.str(), call_re);
    names_checked += names.size();
    for (const auto& name : names)
      EXPECT_TRUE(ids.count(name)) << file << " looks up \"" << name << "\", which no window has";
  }
  // Catches a failed or empty git listing, which would otherwise pass unnoticed.
  EXPECT_GT(scanned, 0);
  EXPECT_GT(names_checked, 5u);  // the main window alone looks up several
}

}  // namespace
