#include "shell/startup_fonts.h"

#include <fontconfig/fontconfig.h>
#include <glib.h>
#include <glib/gstdio.h>
#include <gtest/gtest.h>
#include <pango/pangocairo.h>
#include <pango/pangofc-font.h>

#include <string>

#include "build_config.h"
#include "support/temp_dir.h"

namespace {

// What fontconfig serves for `pattern` (fc-match): the font file's name.
std::string fc_match_file(const char* pattern) {
  FcPattern* p = FcNameParse(reinterpret_cast<const FcChar8*>(pattern));
  FcConfigSubstitute(nullptr, p, FcMatchPattern);
  FcDefaultSubstitute(p);
  FcResult result;
  FcPattern* m = FcFontMatch(nullptr, p, &result);
  std::string out;
  FcChar8* file = nullptr;
  if (m && FcPatternGetString(m, FC_FILE, 0, &file) == FcResultMatch) {
    gchar* base = g_path_get_basename(reinterpret_cast<const char*>(file));
    out = base;
    g_free(base);
  }
  if (m) FcPatternDestroy(m);
  FcPatternDestroy(p);
  return out;
}

// Whether any font of `family` is known to the configuration in force.
bool family_available(const char* family) {
  FcPattern* p = FcPatternCreate();
  FcPatternAddString(p, FC_FAMILY, reinterpret_cast<const FcChar8*>(family));
  FcObjectSet* os = FcObjectSetBuild(FC_FILE, nullptr);
  FcFontSet* set = FcFontList(nullptr, p, os);
  bool any = set && set->nfont > 0;
  if (set) FcFontSetDestroy(set);
  FcObjectSetDestroy(os);
  FcPatternDestroy(p);
  return any;
}

// The font file the text layout uses for `description` ("Arial Bold 9").
std::string pango_font_file(const char* description) {
  PangoFontMap* map = pango_cairo_font_map_get_default();
  PangoContext* context = pango_font_map_create_context(map);
  PangoFontDescription* desc = pango_font_description_from_string(description);
  PangoFont* font = pango_font_map_load_font(map, context, desc);
  std::string out;
  if (font && PANGO_IS_FC_FONT(font)) {
    G_GNUC_BEGIN_IGNORE_DEPRECATIONS
    FcPattern* pattern = pango_fc_font_get_pattern(PANGO_FC_FONT(font));
    G_GNUC_END_IGNORE_DEPRECATIONS
    FcChar8* file = nullptr;
    if (pattern && FcPatternGetString(pattern, FC_FILE, 0, &file) == FcResultMatch) {
      gchar* base = g_path_get_basename(reinterpret_cast<const char*>(file));
      out = base;
      g_free(base);
    }
  }
  if (font) g_object_unref(font);
  pango_font_description_free(desc);
  g_object_unref(context);
  return out;
}

// The tests run under the project's pinned font configuration (set by the
// test environment): DejaVu Sans and Liberation Sans only.
class StartupFonts : public ::testing::Test {
 protected:
  void SetUp() override {
    const char* pinned = g_getenv("FONTCONFIG_FILE");
    ASSERT_NE(pinned, nullptr) << "the tests run with their own font configuration";
    pinned_ = pinned;
  }
  std::string pinned_;
};

TEST_F(StartupFonts, ArialIsLiberationSansRegularAndBoldOnceTheRulesAreAdded) {
  // The layout has looked a font up before the rules arrive (its caches are
  // warm), as the toolkit has by the time a window is drawn.
  const std::string before = pango_font_file("Arial 10");
  EXPECT_NE(before, "LiberationSans-Regular.ttf") << "the pinned configuration has no Arial rule of its own";

  ASSERT_TRUE(vdl::font_config_add(VERDALIS_SOURCE_DIR "/assets/fonts.conf"));
  struct Case {
    const char* pattern;
    const char* file;
  };
  const Case cases[] = {
      {"Arial", "LiberationSans-Regular.ttf"},
      {"Arial:bold", "LiberationSans-Bold.ttf"},
      {"Arial Bold", "LiberationSans-Bold.ttf"},
  };
  for (const Case& c : cases) EXPECT_EQ(fc_match_file(c.pattern), c.file) << c.pattern;
  // The text layout sees the new rules too, without a restart.
  EXPECT_EQ(pango_font_file("Arial 10"), "LiberationSans-Regular.ttf");
  EXPECT_EQ(pango_font_file("Arial Bold 10"), "LiberationSans-Bold.ttf");
}

TEST_F(StartupFonts, PinnedConfigurationSurvivesStartUp) {
  ASSERT_TRUE(family_available("DejaVu Sans"));
  ASSERT_FALSE(family_available("Liberation Mono")) << "installed on the machine, but not pinned";
  // Found beside the test programs as beside the binary of the build tree.
  ASSERT_TRUE(vdl::font_config_startup());
  EXPECT_EQ(fc_match_file("Arial"), "LiberationSans-Regular.ttf");
  // Nothing was replaced: the same faces, the same choice for "Sans".
  EXPECT_STREQ(g_getenv("FONTCONFIG_FILE"), pinned_.c_str());
  EXPECT_FALSE(family_available("Liberation Mono"));
  EXPECT_EQ(fc_match_file("Sans"), "DejaVuSans.ttf");
  EXPECT_EQ(fc_match_file("Sans:bold"), "DejaVuSans-Bold.ttf");
  EXPECT_EQ(pango_font_file("Sans Bold 8"), "DejaVuSans-Bold.ttf");
}

TEST_F(StartupFonts, MissingOrBrokenRulesAreRefused) {
  vdl_test::TempWorkdir env;
  EXPECT_FALSE(vdl::font_config_add(nullptr));
  EXPECT_FALSE(vdl::font_config_add(env.path("assente.conf").c_str()));
  env.write("rotto.conf", "<fontconfig><match>");
  EXPECT_FALSE(vdl::font_config_add(env.path("rotto.conf").c_str()));
  EXPECT_EQ(fc_match_file("Sans"), "DejaVuSans.ttf");
}

TEST_F(StartupFonts, TheBinaryFindsItsOwnTreeFirst) {
  vdl_test::TempWorkdir env;
  const std::string r = env.root();
  g_mkdir_with_parents((r + "/prefix/bin").c_str(), 0700);
  g_mkdir_with_parents((r + "/prefix/share/verdalis").c_str(), 0700);
  g_mkdir_with_parents((r + "/build").c_str(), 0700);
  vdl_test::write_file(r + "/prefix/share/verdalis/fonts.conf", "<fontconfig/>");
  vdl_test::write_file(r + "/prefix/bin/fonts.conf", "<fontconfig/>");
  vdl_test::write_file(r + "/build/fonts.conf", "<fontconfig/>");
  // Installed: the share folder wins over anything beside the binary.
  EXPECT_EQ(vdl::font_config_path(r + "/prefix/bin/verdalis"), r + "/prefix/bin/../share/verdalis/fonts.conf");
  // Build tree: the copy beside the binary.
  EXPECT_EQ(vdl::font_config_path(r + "/build/verdalis"), r + "/build/fonts.conf");
  // Neither: the configured install prefix, when the program is installed there.
  const std::string installed = VERDALIS_INSTALL_DATADIR "/verdalis/fonts.conf";
  const bool prefix_has_it = g_file_test(installed.c_str(), G_FILE_TEST_IS_REGULAR);
  EXPECT_EQ(vdl::font_config_path(r + "/work/verdalis"), prefix_has_it ? installed : std::string());
}

}  // namespace
