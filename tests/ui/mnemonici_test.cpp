// Alt+letter on the forms of the data-entry windows: every label bound to
// an entry carries a mnemonic, the letter moves the focus to that entry, and
// no two mnemonics shown together share a letter.
#include <gtest/gtest.h>
#include <gtk/gtk.h>

#include <map>
#include <ostream>
#include <set>
#include <string>
#include <vector>

#include "composer/prescription_state.h"
#include "registries/medici_window.h"
#include "shell/openers.h"
#include "shell/windows.h"
#include "support/ui_env.h"

using namespace vdl_test;

namespace {

void labels_of(GtkWidget* w, std::vector<GtkLabel*>& out) {
  if (GTK_IS_LABEL(w)) out.push_back(GTK_LABEL(w));
  if (GTK_IS_CONTAINER(w)) {
    GList* children = gtk_container_get_children(GTK_CONTAINER(w));
    for (GList* l = children; l; l = l->next) labels_of(GTK_WIDGET(l->data), out);
    g_list_free(children);
  }
}

std::string name_of(GtkLabel* l) {
  const char* n = gtk_buildable_get_name(GTK_BUILDABLE(l));
  return n ? n : "?";
}

bool has_focus_in(GtkWidget* win, GtkWidget* target) {
  GtkWidget* focus = gtk_window_get_focus(GTK_WINDOW(win));
  return focus && (focus == target || gtk_widget_is_ancestor(focus, target));
}

struct Mnemonico {
  const char* entry;
  char letter;
};
struct Pagina {
  const char* window;
  const char* notebook;  // nullptr: the window has one page
  int page;
  std::vector<Mnemonico> mnemonics;
};

void PrintTo(const Pagina& p, std::ostream* os) { *os << p.window << ", page " << p.page; }

GtkWidget* apri(const std::string& window) {
  if (window == "anagrafica") {
    apri_anagrafica_medici();
    pump();
    return anagrafica;
  }
  if (window == "pazienti") {
    apri_pazienti();
    pump();
    return pazienti;
  }
  if (window == "MateriePrime") {
    apri_materie_prime(true);
    pump();
    return MateriePrime;
  }
  if (window == "Prescrizione") {
    vdl::prescription_state_reset();
    prescrizione();
    pump();
    return Prescrizione;
  }
  return nullptr;
}

// Every page of a window that holds a form: the entry each letter reaches.
// A letter is unique among what is shown together: a page of a notebook is
// shown alone, and the same label keeps its letter on every page.
const std::vector<Pagina>& pagine() {
  static const std::vector<Pagina> kPagine = {
      {"anagrafica",
       "notebook1",
       0,
       {{"nome", 'n'},
        {"indirizzo", 'i'},
        {"citta", 'c'},
        {"frm_prov", 'p'},
        {"frm_cap", 'a'},
        {"frm_tel", 't'},
        {"c_farma", 'e'},
        {"email_med", 'm'},
        {"centro_p", 'r'},
        {"azienda_san", 'z'},
        {"Specializzazione", 's'}}},
      {"anagrafica",
       "notebook1",
       1,
       {{"v_nome", 'n'},
        {"v_indirizzo", 'i'},
        {"v_citta", 'c'},
        {"v_prov", 'p'},
        {"v_cap", 'a'},
        {"v_tel", 't'},
        {"v_enpam", 'e'},
        {"v_email_med", 'm'},
        {"v_centro", 'r'},
        {"v_azienda_san", 'z'},
        {"v_specializzazione", 's'}}},
      {"pazienti",
       "notebook3",
       0,
       {{"nome_paziente", 'n'},
        {"indirizzo_paziente", 'i'},
        {"citta_paziente", 'c'},
        {"provincia_paziente", 'p'},
        {"cap_paziente", 'a'},
        {"tel_paziente", 't'},
        {"codice_paziente", 'd'},
        {"eta_p", 'e'},
        {"sesso_p", 's'},
        {"paz_centro_pr", 'z'}}},
      {"pazienti",
       "notebook3",
       1,
       {{"pv_nome", 'n'},
        {"pv_indirizzo", 'i'},
        {"pv_citta", 'c'},
        {"pv_prov", 'p'},
        {"pv_cap", 'a'},
        {"pv_tel", 't'},
        {"pv_cod", 'd'},
        {"pv_eta", 'e'},
        {"pv_sesso", 's'},
        {"pv_asp_res", 'z'}}},
      {"Prescrizione",
       "notebook4",
       0,
       {{"Entry_centro", 'c'},
        {"entry_Azienda_San", 'a'},
        {"entry_Med_Pres", 'm'},
        {"entry_tel", 't'},
        {"entry_mail", 'l'},
        {"entry_cod", 'o'},
        {"entry_eta", 'e'},
        {"entry_sex", 's'},
        {"entry_asp", 'r'},
        {"entry_data_sys", 'd'},
        {"entry_scadenza", 'z'}}},
      {"Prescrizione", "notebook4", 1, {{"totale_cannabis", 't'}, {"entry_data_sys2", 'd'}}},
      {"Prescrizione",
       "notebook4",
       2,
       {{"pp_regione", 'r'},
        {"pp_asp", 'a'},
        {"pp_nome", 'n'},
        {"pp_cognome", 'c'},
        {"pp_tel", 't'},
        {"pp_mail", 'l'},
        {"pp_cod", 'o'},
        {"pp_eta", 'e'},
        {"pp_sesso", 's'},
        {"pp_data_init", 'd'},
        {"pp_giorni_ter", 'u'},
        {"pp_dose_die", 'i'},
        {"pp_somm_num", 'm'}}},
      {"Prescrizione",
       "notebook4",
       3,
       {{"entry_prodotto", 'p'},
        {"entry_posologia", 'g'},
        {"entry_data_ultima", 'u'},
        {"entry_osservazioni", 'o'},
        {"entry_luogo", 'l'},
        {"entry_data_prescrizione", 'd'}}},
  };
  return kPagine;
}

class MnemoniciTest : public UiTest, public ::testing::WithParamInterface<Pagina> {};

TEST_P(MnemoniciTest, AltLetterReachesEveryBoundEntryAndNoLetterRepeats) {
  const Pagina& p = GetParam();
  GtkWidget* win = apri(p.window);
  ASSERT_NE(win, nullptr) << p.window;
  if (p.notebook) gtk_notebook_set_current_page(GTK_NOTEBOOK(W(win, p.notebook)), p.page);
  gtk_window_present(GTK_WINDOW(win));
  pump();

  std::vector<GtkLabel*> labels;
  labels_of(win, labels);
  // The labels shown now that are bound to an entry, and every mnemonic shown.
  std::set<std::string> bound;
  std::map<guint, std::vector<std::string>> letters;
  for (GtkLabel* l : labels) {
    if (!gtk_widget_get_mapped(GTK_WIDGET(l))) continue;
    GtkWidget* bound_to = gtk_label_get_mnemonic_widget(l);
    if (bound_to && !GTK_IS_BUTTON(bound_to) && *gtk_label_get_text(l)) bound.insert(name_of(l));
    const guint key = gtk_label_get_mnemonic_keyval(l);
    if (key != GDK_KEY_VoidSymbol) letters[gdk_keyval_to_lower(key)].push_back(name_of(l));
  }
  for (const auto& [key, names] : letters)
    EXPECT_EQ(names.size(), 1u) << "Alt+" << gdk_keyval_name(key) << " is shared by " << names.front() << " and "
                                << names.back();

  // The label of each entry in the table, found by the entry it is bound to.
  std::map<GtkWidget*, GtkLabel*> label_of;
  for (GtkLabel* l : labels)
    if (gtk_widget_get_mapped(GTK_WIDGET(l)) && *gtk_label_get_text(l) && gtk_label_get_mnemonic_widget(l))
      label_of[gtk_label_get_mnemonic_widget(l)] = l;
  std::set<std::string> listed;
  for (const Mnemonico& m : p.mnemonics) {
    GtkWidget* target = W(win, m.entry);
    GtkLabel* label = label_of.count(target) ? label_of[target] : nullptr;
    ASSERT_NE(label, nullptr) << "no label shown is bound to " << m.entry;
    listed.insert(name_of(label));
    EXPECT_EQ(gtk_label_get_mnemonic_keyval(label), gdk_unicode_to_keyval(m.letter)) << m.entry;
    // The text on screen is the label without its underscore.
    std::string markup = gtk_label_get_label(label);
    const size_t at = markup.find('_');
    ASSERT_NE(at, std::string::npos) << m.entry;
    EXPECT_EQ(g_unichar_tolower(g_utf8_get_char(markup.c_str() + at + 1)), gunichar(m.letter)) << m.entry;
    // Start from another entry of the page, so that the focus must move.
    GtkWidget* other = W(win, &m == &p.mnemonics.front() ? p.mnemonics.back().entry : p.mnemonics.front().entry);
    gtk_widget_grab_focus(other);
    pump();
    ASSERT_FALSE(has_focus_in(win, target)) << m.entry;
    press_key(win, gdk_unicode_to_keyval(m.letter), GDK_MOD1_MASK);
    pump();
    EXPECT_TRUE(has_focus_in(win, target)) << "Alt+" << m.letter << " for " << m.entry;
  }
  // Every label bound to an entry on this page has its mnemonic in the table.
  EXPECT_EQ(listed, bound);
}

INSTANTIATE_TEST_SUITE_P(Finestre, MnemoniciTest, ::testing::ValuesIn(pagine()),
                         [](const ::testing::TestParamInfo<Pagina>& info) {
                           return std::string(info.param.window) + "_" + std::to_string(info.param.page);
                         });

}  // namespace
