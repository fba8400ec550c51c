#include "printing/pagine_documenti.h"

#include <algorithm>

#include "common/fixed_text.h"
#include "printing/pdf_page.h"

namespace vdl {

void disegna_testi(cairo_t* cr, const std::vector<TestoPagina>& testi, Ritagli* ritagli) {
  StileTesto stile;  // "Arial Bold" 10; the region line's "Arial" bold is the same face
  for (const TestoPagina& t : testi) {
    Casella c;
    c.x = t.x;
    c.y = t.y;
    c.larghezza = std::max((t.fine > 0 ? t.fine : 555.0) - t.x, 10.0);
    c.righe = t.righe;
    c.interlinea = t.interlinea;
    testo_in_casella(cr, t.testo, c, stile, ritagli);
  }
}

// The limit covers the whole line, "Dott. " included.
std::string riga_dottore(const MedicoStampa& m, size_t limite) {
  return utf8_cut("Dott. " + m.nome + " " + m.cognome, limite);
}

void timbro_medico(std::vector<TestoPagina>& out, const MedicoStampa& m, double x, double y) {
  // The stamp frames end 10 points before x + 270 on the pilot page (50-320
  // for x 60) and on the galenic page (338-550 for x 345).
  const double fine = x < 200 ? 320 : 550;
  const std::string righe[4] = {riga_dottore(m, 59), utf8_cut(m.indirizzo, 59),
                                utf8_cut(m.cap + " " + m.citta + " (" + m.provincia + ")", 59),
                                utf8_cut("COD." + m.enpam + " Tl." + m.telefono, 59)};
  for (int i = 0; i < 4; ++i) {
    TestoPagina t;
    t.x = x;
    t.y = y + 10 * i;
    t.testo = righe[i];
    t.fine = fine;
    out.push_back(t);
  }
}

namespace {

// A text on its writing line, which ends at `fine`.
void riga(std::vector<TestoPagina>& out, double x, double y, const std::string& testo, double fine, int righe = 1) {
  TestoPagina t;
  t.x = x;
  t.y = y;
  t.testo = testo;
  t.fine = fine;
  t.righe = righe;
  out.push_back(t);
}

void segno(std::vector<TestoPagina>& out, bool on, double x, double y) {
  if (on) out.push_back({x, y, "x"});
}

// A ticked box with its text beside it, both only when `on`.
void segno_con_testo(std::vector<TestoPagina>& out, bool on, double x, double y, double x_testo, double y_testo,
                     const std::string& testo) {
  if (!on) return;
  out.push_back({x, y, "x"});
  riga(out, x_testo, y_testo, testo, 555);
}

}  // namespace

std::vector<TestoPagina> testi_piano_terapeutico(const PaginaPianoTerapeutico& p) {
  std::vector<TestoPagina> out;
  out.push_back({155, p.morvento ? 155.0 : 128.0, p.regione, true, 420});
  riga(out, 200, 177, p.centro, 555);
  riga(out, 160, 199, p.azienda, 555);
  riga(out, 262, 220, p.riga_medico, 555);
  riga(out, 164, 242, p.telefono, 555);
  riga(out, 102, 263, p.email, 555);
  riga(out, 310, 303, p.codice, 555);
  riga(out, 150, 323, p.eta, 300);
  riga(out, 100, 344, p.sesso, 200);
  riga(out, 150, 366, p.residenza, 555);
  segno(out, p.no_disturb, 60, 490);
  segno(out, p.no_terap, 60, 505);
  segno(out, p.no_gravid, 60, 520);
  segno(out, p.cons_inf, 60, 535);
  segno(out, p.anm_cardio, 60, 550);
  segno(out, p.trat_altri_farm, 60, 579);
  segno(out, p.rid_dolore_cronico, 60, 695);
  segno(out, p.rid_dolore_spasticita, 60, 725);
  segno(out, p.rid_dolore_neuropatico, 60, 770);
  riga(out, kTerapiaX, kTerapiaPreparazioneY, p.terapia.preparazione, kTerapiaFine, 4);
  riga(out, kTerapiaX, kTerapiaPosologiaY, p.terapia.posologia, kTerapiaFine, 3);
  riga(out, kTerapiaX, kTerapiaDurataY, riga_durata(p.terapia), kTerapiaFine);
  riga(out, kTerapiaX, kTerapiaScadenzaY, riga_scadenza(p.terapia), kTerapiaFine);
  riga(out, kTerapiaX, kTerapiaLiberaY, p.terapia.dose_mg, kTerapiaFine, 2);
  riga(out, 72, 812, p.data, 190);
  return out;
}

std::vector<TestoPagina> testi_pilota_pg1(const PaginaPilota1& p) {
  std::vector<TestoPagina> out;
  riga(out, 88, 159, p.regione, 330);
  riga(out, 373, 159, p.asp, 555);
  riga(out, 88, 212, p.nome, 280);
  riga(out, 335, 212, p.cognome, 555);
  riga(out, 143, 232, p.telefono, 300);
  riga(out, 350, 232, p.email, 555);
  segno_con_testo(out, p.special, 61, 254, 210, 272, p.specializzazione);
  segno(out, p.mmg, 290, 254);
  riga(out, 150, 326, p.codice, 395);
  riga(out, 447, 327, p.eta, 482);
  riga(out, 524, 326, p.sesso, 555);
  segno(out, p.fm2, 63, 371);
  segno(out, p.fm19, 158, 371);
  segno_con_testo(out, p.importazione, 254, 371, 327, 373, p.tipo);
  riga(out, 190, 397, p.data_inizio, 300);
  riga(out, 395, 397, p.durata, 440);
  riga(out, 130, 434, p.dose_die, 320);
  riga(out, kDoseMgPilotaX, kDoseMgPilotaY, p.dose_mg, 555, 2);
  riga(out, 190, 452, p.somministrazioni, 320);
  segno(out, p.via_orale, 83, 487);
  segno(out, p.via_inalatoria, 204, 487);
  segno(out, p.spa, 83, 557);
  segno(out, p.cronic, 83, 585);
  segno(out, p.antiemet, 83, 610);
  segno(out, p.stimol, 83, 635);
  segno(out, p.glauc, 83, 660);
  segno(out, p.gilles, 83, 676);
  segno_con_testo(out, p.altro_on, 83, 700, 180, 700, p.altro);
  segno(out, p.prima, 134, 734);
  segno(out, p.prosec, 282, 734);
  segno(out, p.stop_tr, 434, 734);
  segno(out, p.prosec_sint_piu, 194, 753);
  segno(out, p.prosec_sint_stab, 320, 753);
  segno(out, p.sosp_peg, 194, 774);
  segno(out, p.sosp_ind, 320, 774);
  segno(out, p.sosp_stab, 457, 774);
  riga(out, 322, 794, p.data_sospensione, 450);
  segno(out, p.sostituisce, 194, 812);
  segno(out, p.integra, 411, 812);
  return out;
}

std::vector<TestoPagina> testi_pilota_pg2(const PaginaPilota2& p) {
  std::vector<TestoPagina> out;
  segno(out, p.tr_prec, 68, 101);
  segno(out, p.ef_ind, 68, 132);
  segno(out, p.inc, 68, 162);
  segno_con_testo(out, !p.altro.empty(), 68, 192, 188, 192, p.altro);
  if (!p.prodotto.empty()) riga(out, 125, 252, p.prodotto, 555);
  if (!p.posologia.empty()) riga(out, 125, 282, p.posologia, 555);
  riga(out, 285, 312, p.data_ultima, 450);
  segno(out, p.min6, 198, 340);
  segno(out, p.m612, 274, 341);
  segno(out, p.over12, 361, 340);
  segno(out, p.migliorata, 65, 370);
  segno(out, p.non_mdf, 305, 372);
  segno(out, p.peggiorata, 65, 399);
  segno(out, p.old_ef_ind, 305, 399);
  if (!p.osservazioni.empty()) {
    // On the form's three writing lines (under baselines 560, 579.5, 599.5).
    riga(out, 65, 560, p.osservazioni, 555, 3);
    out.back().interlinea = 19.5;
  }
  if (p.timbro && !p.medico.nome.empty()) timbro_medico(out, p.medico, 60, 655);
  riga(out, 332, 693, p.luogo, 455);
  riga(out, 465, 693, p.data_prescrizione, 555);
  return out;
}

std::string riga_durata(const TerapiaStampa& t) {
  if (t.mesi < 1) return {};
  return "Durata: " + std::to_string(t.mesi) + (t.mesi == 1 ? " mese" : " mesi");
}

std::string riga_scadenza(const TerapiaStampa& t) {
  return t.scadenza.empty() ? std::string() : "Scadenza: " + t.scadenza;
}

std::string paragrafo_consenso(const std::string& scadenza_piano) {
  std::string quando = scadenza_piano.empty() ? std::string("alla scadenza del piano terapeutico")
                                              : "entro il " + scadenza_piano + ", scadenza del piano terapeutico";
  return "Benefici attesi e rivalutazione: la terapia mira a ridurre i sintomi per cui \u00e8 prescritta e a "
         "migliorare la qualit\u00e0 della vita; il beneficio non \u00e8 garantito e varia da persona a persona. "
         "Il medico rivaluter\u00e0 l'efficacia e la tollerabilit\u00e0 della terapia " +
         quando + ", e prima in caso di effetti indesiderati.";
}

std::vector<TestoPagina> testi_consenso(const PaginaConsenso& p) {
  std::vector<TestoPagina> out;
  riga(out, 85, 142, p.nome, 255);
  riga(out, 265, 142, p.nato, 555);
  riga(out, 75, 165, p.residente, 205);
  riga(out, 215, 165, p.indirizzo, 555);
  riga(out, 62, 187, p.telefono, 280);
  riga(out, 290, 187, p.emergenza, 555);
  riga(out, 260, 244, p.dottore, 555);
  riga(out, 43, 545, p.data, 170);
  riga(out, 40, 458, paragrafo_consenso(p.scadenza_piano), 555, 6);
  return out;
}

}  // namespace vdl
