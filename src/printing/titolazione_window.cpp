#include "printing/titolazione_window.h"

#include "common/number_format.h"
#include "composer/arithmetic.h"
#include "composer/date_rules.h"
#include "composer/prescription_state.h"
#include "composer/prescrizione_window.h"
#include "composer/titolazione_ricetta.h"
#include "printing/documenti.h"
#include "printing/documenti_window.h"
#include "printing/modello_prescrizione.h"
#include "shell/support.h"
#include "shell/windows.h"

GtkWidget* Titolazione = nullptr;

namespace {

constexpr const char* kSoloOlio = "Il piano di titolazione è per gli estratti oleosi";

// Set while the dialog writes its own fields (a preset, the opening), so the
// summary is worked out once at the end.
bool Riempimento = false;

std::string campo(GtkWidget* w, const char* nome) { return text_from(w, nome); }

void scrivi(GtkWidget* w, const char* nome, const std::string& testo) { text_to(w, nome, testo.c_str()); }

int attivo(GtkWidget* w, const char* nome) {
  GtkWidget* c = lookup_widget(w, nome);
  return c ? gtk_combo_box_get_active(GTK_COMBO_BOX(c)) : -1;
}

void attiva(GtkWidget* w, const char* nome, int i) {
  GtkWidget* c = lookup_widget(w, nome);
  if (c) gtk_combo_box_set_active(GTK_COMBO_BOX(c), i);
}

// A number as the fields show it: whole, or with the decimals it needs.
std::string numero(double v) {
  if (v == static_cast<long>(v)) return std::to_string(static_cast<long>(v));
  std::string s = vdl::format_fixed(v, 2);
  while (!s.empty() && s.back() == '0') s.pop_back();
  return s;
}

std::optional<double> leggi(GtkWidget* w, const char* nome, const char* etichetta, std::vector<std::string>* errori,
                            bool facoltativo = false) {
  std::string t = campo(w, nome);
  std::optional<double> v = vdl::numero_campo(t);
  bool vuoto = t.find_first_not_of(" \t") == std::string::npos;
  if (!v && !(facoltativo && vuoto)) errori->push_back(std::string("Valore non valido: ") + etichetta);
  return v;
}

// A count (days, doses): a whole number, else said.
int intero(GtkWidget* w, const char* nome, const char* etichetta, std::vector<std::string>* errori) {
  std::optional<double> v = leggi(w, nome, etichetta, errori);
  if (!v) return 0;
  if (*v != static_cast<double>(static_cast<long>(*v)) || *v > 100000) {
    errori->push_back(std::string("Valore non valido: ") + etichetta);
    return 0;
  }
  return static_cast<int>(*v);
}

const vdl::Protocollo* protocollo_scelto(GtkWidget* w) {
  int i = attivo(w, "combo_tit_protocollo");
  const auto& p = vdl::protocolli_titolazione();
  return i >= 1 && static_cast<size_t>(i) <= p.size() ? &p[static_cast<size_t>(i) - 1] : nullptr;
}

std::optional<vdl::Giorno> data_campo(GtkWidget* w, const char* nome, const char* etichetta,
                                      std::vector<std::string>* errori) {
  std::optional<vdl::Giorno> d = vdl::leggi_data(campo(w, nome).c_str());
  if (!d) errori->push_back(std::string("Data non valida: ") + etichetta);
  return d;
}

vdl::UnitaPasso unita(GtkWidget* w, const char* nome) {
  return attivo(w, nome) == 1 ? vdl::UnitaPasso::kMg : vdl::UnitaPasso::kGocce;
}

void aggiorna(GtkWidget* w) {
  if (Riempimento || !w) return;
  std::vector<std::string> errori;
  vdl::PaginaTitolazione p = pagina_titolazione_finestra(w, vdl::composizione_della_finestra(), &errori);
  GtkWidget* figure = lookup_widget(w, "label_tit_figure");
  if (figure)
    gtk_label_set_text(GTK_LABEL(figure), ("Milligrammi per goccia: " + vdl::testo_figure_goccia(p.figure)).c_str());
  std::string esito;
  if (!errori.empty()) {
    for (const std::string& e : errori) esito += (esito.empty() ? "" : "\n") + e;
  } else {
    const vdl::PianoTitolazione& r = p.piano;
    esito = std::to_string(r.righe.size()) + (r.righe.size() == 1 ? " riga" : " righe") + ", " +
            std::to_string(r.giorni) + " giorni";
    for (const vdl::RigaTitolazione& riga : r.righe)
      if (riga.tetto) {
        esito +=
            "; tetto di " + std::to_string(riga.gocce) + " gocce per dose dal " + vdl::testo_data_accettata(riga.dal);
        break;
      }
    esito += ".\nOlio necessario: " + vdl::testo_ml(r.ml_necessari) + " ml; prescritto: " +
             (p.parametri.ml_prescritti > 0 ? vdl::testo_ml(p.parametri.ml_prescritti) + " ml." : "non indicato.");
    for (const std::string& a : r.avvisi) esito += "\nAttenzione: " + a + ".";
  }
  GtkWidget* l = lookup_widget(w, "label_tit_esito");
  if (l) gtk_label_set_text(GTK_LABEL(l), esito.c_str());
}

// The page of the composition taken at the click.
std::optional<std::string> crea_pdf(const vdl::Composizione& c) {
  if (!Titolazione) return std::nullopt;
  std::vector<std::string> errori;
  vdl::PaginaTitolazione p = pagina_titolazione_finestra(Titolazione, c, &errori);
  if (!errori.empty()) return std::nullopt;
  return vdl::pdf_piano_titolazione(p);
}

}  // namespace

vdl::PaginaTitolazione pagina_titolazione_finestra(GtkWidget* w, const vdl::Composizione& c,
                                                   std::vector<std::string>* errori) {
  vdl::PaginaTitolazione p;
  std::vector<std::string> campi;
  vdl::ParametriTitolazione& par = p.parametri;
  par.unita_passi = unita(w, "combo_tit_unita_passi");
  par.unita_tetto = unita(w, "combo_tit_unita_tetto");
  par.inizio = leggi(w, "entry_tit_inizio", "Dose iniziale", &campi).value_or(0);
  par.passo = leggi(w, "entry_tit_passo", "Aumento", &campi).value_or(0);
  par.giorni_passo = intero(w, "entry_tit_giorni", "ogni (giorni)", &campi);
  par.tetto = leggi(w, "entry_tit_tetto", "Tetto", &campi).value_or(0);
  par.dosi_giorno = intero(w, "entry_tit_dosi", "Dosi al giorno", &campi);
  // The dropper of the estimate's settings, so both figures use the same.
  par.gocce_ml = c.stima.gocce_ml;
  std::optional<vdl::Giorno> dal = data_campo(w, "entry_tit_dal", "Dal", &campi);
  std::optional<vdl::Giorno> al = data_campo(w, "entry_tit_al", "Al", &campi);
  if (dal) par.dal = *dal;
  if (al) par.al = *al;
  // The oil prescribed: the excipient's millilitres once it closed the
  // composition.
  if (c.eccipiente) par.ml_prescritti = numero_da_testo(c.eccipiente->quantita.c_str());
  p.protocollo = protocollo_scelto(w);
  if (p.protocollo) par.cannabinoide_protocollo = p.protocollo->cannabinoide;
  // The estimate's own figures per drop (or the pharmacy's titration, when
  // the prescription window was given one).
  p.figure = vdl::figure_goccia(c);

  p.codice_paziente = c.paziente.codice;
  p.preparazione = vdl::testo_preparazione(c);
  p.medico = c.medico;
  if (std::optional<vdl::Giorno> oggi = vdl::data_di_oggi()) p.data = vdl::testo_data_accettata(*oggi);

  if (campi.empty()) {
    p.piano = vdl::calcola_titolazione(par, p.figure);
    *errori = p.piano.errori;
  } else {
    *errori = campi;
    p.piano.errori = campi;
  }
  return p;
}

void on_btt_titolazione_clicked(GtkToolButton*, gpointer) {
  if (!prescrizione_pronta()) return;
  if (!vdl::composizione_della_finestra().e(vdl::Forma::kOlio)) {
    messaggio(kSoloOlio);
    return;
  }
  if (Titolazione) {
    gtk_window_present(GTK_WINDOW(Titolazione));
    return;
  }
  Titolazione = create_Titolazione();
  GtkWidget* w = Titolazione;
  if (Prescrizione) gtk_window_set_transient_for(GTK_WINDOW(w), GTK_WINDOW(Prescrizione));
  Riempimento = true;
  GtkWidget* combo = lookup_widget(w, "combo_tit_protocollo");
  gtk_combo_box_text_append_text(GTK_COMBO_BOX_TEXT(combo), "Passi del medico");
  for (const vdl::Protocollo& pr : vdl::protocolli_titolazione())
    gtk_combo_box_text_append_text(GTK_COMBO_BOX_TEXT(combo), pr.nome);
  gtk_combo_box_set_active(GTK_COMBO_BOX(combo), 0);
  // The plan from the prescription's date (today when it is not a date) to
  // the therapeutic plan's expiry (one month on when that is not known).
  std::optional<vdl::Giorno> dal = vdl::leggi_data(text_from(Prescrizione, "entry_data_sys2").c_str());
  if (!dal) dal = vdl::data_di_oggi();
  if (dal) {
    std::optional<vdl::Giorno> al = vdl::scadenza_da_durata(campi_piano().data.c_str(), Durata_Piano_T);
    auto prima = [](const vdl::Giorno& a, const vdl::Giorno& b) {
      return a.year != b.year ? a.year < b.year : a.month != b.month ? a.month < b.month : a.day < b.day;
    };
    if (!al || prima(*al, *dal)) al = vdl::aggiungi_mesi(*dal, 1);
    scrivi(w, "entry_tit_dal", vdl::testo_data_accettata(*dal));
    scrivi(w, "entry_tit_al", vdl::testo_data_accettata(*al));
  }
  Riempimento = false;
  aggiorna(w);
  gtk_widget_show(w);
}

void on_Titolazione_destroyed(GtkWidget* window, gpointer) {
  if (Titolazione == window) Titolazione = nullptr;
}

void on_combo_tit_protocollo_changed(GtkComboBox* combo, gpointer) {
  GtkWidget* w = GTK_WIDGET(combo);
  const vdl::Protocollo* p = protocollo_scelto(w);
  if (p && !Riempimento) {
    // The preset's figures, in mg a day of its cannabinoid.
    Riempimento = true;
    attiva(w, "combo_tit_unita_passi", 1);
    attiva(w, "combo_tit_unita_tetto", 1);
    scrivi(w, "entry_tit_inizio", numero(p->mg_inizio));
    scrivi(w, "entry_tit_passo", numero(p->mg_passo));
    scrivi(w, "entry_tit_giorni", std::to_string(p->giorni_passo));
    scrivi(w, "entry_tit_tetto", numero(p->mg_tetto));
    scrivi(w, "entry_tit_dosi", std::to_string(p->dosi_giorno));
    Riempimento = false;
  }
  aggiorna(gtk_widget_get_toplevel(w));
}

void on_titolazione_changed(GtkWidget* widget, gpointer) { aggiorna(gtk_widget_get_toplevel(widget)); }

void on_btt_tit_chiudi_clicked(GtkButton* button, gpointer) {
  gtk_widget_destroy(gtk_widget_get_toplevel(GTK_WIDGET(button)));
}

void on_btt_tit_stampa_clicked(GtkButton* button, gpointer) {
  GtkWidget* w = gtk_widget_get_toplevel(GTK_WIDGET(button));
  std::vector<std::string> errori;
  pagina_titolazione_finestra(w, vdl::composizione_della_finestra(), &errori);
  if (!errori.empty()) {
    messaggio(errori.front().c_str());
    return;
  }
  // The gate and the composition of every document of the window.
  stampa_composizione(crea_pdf, "Errore creazione piano di titolazione");
}
