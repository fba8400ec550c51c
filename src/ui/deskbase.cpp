#include "shell/deskbase.h"
#include "shell/openers.h"
#include "ui/builder.h"

namespace {
const VdlCallback kCallbacks[] = {
    VDL_CALLBACK(on_deskbase_delete_event),
    VDL_CALLBACK(on_iconview1_item_activated),
    VDL_CALLBACK(on_nuova_prescrizione_menu_activate),
    VDL_CALLBACK(on_archivio_prescrizioni1_activate),
    VDL_CALLBACK(on_pazienti_activate),
    VDL_CALLBACK(on_anagrafica_medici1_activate),
    VDL_CALLBACK(on_sostanze_activate),
    VDL_CALLBACK(on_esci2_activate),
    VDL_CALLBACK(on_sicurezza_activate),
    VDL_CALLBACK(on_backup_dati_activate),
    VDL_CALLBACK(on_ripristina_backup_activate),
    VDL_CALLBACK(on_posizione_timbro_activate),
    VDL_CALLBACK(on_seleziona_modello_piano_terapeutico1_activate),
    VDL_CALLBACK(on_seleziona_medico_predefinito1_activate),
    VDL_CALLBACK(on_aggiorna_formato_registro1_activate),
    VDL_CALLBACK(on_modelli_proscrizione1_activate),
    VDL_CALLBACK(on_esporta_csv_activate),
    VDL_CALLBACK(on_esporta_raccolta_dati_activate),
    VDL_CALLBACK(on_piani_in_scadenza_activate),
};
const VdlWindowDef kDef = {"deskbase.ui", "deskbase", kCallbacks, G_N_ELEMENTS(kCallbacks)};
const VdlWindowRegistrar kReg(&kDef);
}  // namespace

GtkWidget* create_deskbase() {
  GtkWidget* window = vdl_ui_build(kDef);
  // Stops before the lookups below, which need a real object.
  if (!window) return nullptr;
  // Menu shortcuts belong to the main window's accelerator group: the menu
  // items sit in popup menus, whose own toplevels are not the main window.
  auto* group = GTK_ACCEL_GROUP(g_object_get_data(G_OBJECT(window), "accelgroup_deskbase"));
  struct Shortcut {
    const char* item;
    guint key;
  };
  // Both keys are combined with Ctrl below: Ctrl+N activates nuova_prescrizione_menu, Ctrl+M
  // activates anagrafica_medici1.
  const Shortcut shortcuts[] = {{"nuova_prescrizione_menu", GDK_KEY_n}, {"anagrafica_medici1", GDK_KEY_m}};
  for (const Shortcut& s : shortcuts) {
    auto* item = GTK_WIDGET(g_object_get_data(G_OBJECT(window), s.item));
    // A missing item or group costs only the shortcut; the window is still returned.
    if (item && group) gtk_widget_add_accelerator(item, "activate", group, s.key, GDK_CONTROL_MASK, GTK_ACCEL_VISIBLE);
  }
  return window;
}
