/*
 * Turns the structs of the plan, the pilot pages and the consent into lists of placed texts, and
 * draws such lists. The four page functions use neither cairo nor global state, so the same struct
 * gives the same list. A tick is an "x" entry added only when its condition holds, so lists with
 * ticks vary in length and their entries are best found by coordinates, not by index.
 */
#include "printing/pagine_documenti.h"

#include "common/fixed_text.h"
#include "printing/pdf_page.h"

namespace vdl {

void disegna_testi(cairo_t* cr, const std::vector<TestoPagina>& testi) {
  // -1 matches neither face, so the first text selects one whatever the context held before; later
  // the face is set again only when it changes.
  int face = -1;
  for (const TestoPagina& t : testi) {
    int want = t.arial_grassetto ? 1 : 0;
    if (want != face) {
      if (want) {
        cairo_select_font_face(cr, "Arial", CAIRO_FONT_SLANT_NORMAL, CAIRO_FONT_WEIGHT_BOLD);
        cairo_set_font_size(cr, 10);
      } else {
        select_form_face(cr);
      }
      face = want;
    }
    show_text_at(cr, t.x, t.y, t.testo);
  }
}

// The limit covers the whole line, "Dott. " included.
std::string riga_dottore(const MedicoStampa& m, size_t limite) {
  return utf8_cut("Dott. " + m.nome + " " + m.cognome, limite);
}

// Appends to the caller's list; from y 665 the baselines are 665, 675, 685 and 695. Each line is
// cut on its own, so a long address takes nothing from the city line. An empty doctor is not
// tested here: pagina_prescrizione and testi_pilota_pg2 ask for a first name before calling.
void timbro_medico(std::vector<TestoPagina>& out, const MedicoStampa& m, double x, double y) {
  out.push_back({x, y, riga_dottore(m, 59)});
  out.push_back({x, y + 10, utf8_cut(m.indirizzo, 59)});
  out.push_back({x, y + 20, utf8_cut(m.cap + " " + m.citta + " (" + m.provincia + ")", 59)});
  out.push_back({x, y + 30, utf8_cut("COD." + m.enpam + " Tl." + m.telefono, 59)});
}

namespace {

void segno(std::vector<TestoPagina>& out, bool on, double x, double y) {
  if (on) out.push_back({x, y, "x"});
}

// A ticked box with its text beside it, both only when `on`.
void segno_con_testo(std::vector<TestoPagina>& out, bool on, double x, double y, double x_testo, double y_testo,
                     const std::string& testo) {
  if (!on) return;
  out.push_back({x, y, "x"});
  out.push_back({x_testo, y_testo, testo});
}

}  // namespace

std::vector<TestoPagina> testi_piano_terapeutico(const PaginaPianoTerapeutico& p) {
  std::vector<TestoPagina> out;
  // The one bold entry of this page; standing first, it costs a single change of face when the
  // list is drawn.
  out.push_back({155, p.morvento ? 155.0 : 128.0, p.regione, true});
  out.push_back({200, 177, p.centro});
  out.push_back({160, 199, p.azienda});
  out.push_back({262, 220, p.riga_medico});
  out.push_back({164, 242, p.telefono});
  out.push_back({102, 263, p.email});
  out.push_back({310, 303, p.codice});
  out.push_back({150, 323, p.eta});
  out.push_back({100, 344, p.sesso});
  out.push_back({150, 366, p.residenza});
  segno(out, p.no_disturb, 60, 490);
  segno(out, p.no_terap, 60, 505);
  segno(out, p.no_gravid, 60, 520);
  segno(out, p.cons_inf, 60, 535);
  segno(out, p.anm_cardio, 60, 550);
  segno(out, p.trat_altri_farm, 60, 579);
  segno(out, p.rid_dolore_cronico, 60, 695);
  segno(out, p.rid_dolore_spasticita, 60, 725);
  segno(out, p.rid_dolore_neuropatico, 60, 770);
  return out;
}

std::vector<TestoPagina> testi_pilota_pg1(const PaginaPilota1& p) {
  std::vector<TestoPagina> out;
  // Plain texts are added even when empty, as entries that show nothing; only ticks and the texts
  // tied to them depend on a flag.
  out.push_back({88, 159, p.regione});
  out.push_back({373, 159, p.asp});
  out.push_back({88, 212, p.nome});
  out.push_back({335, 212, p.cognome});
  out.push_back({143, 232, p.telefono});
  out.push_back({350, 232, p.email});
  // The speciality prints only together with its tick, so a filled text is left out while special
  // is off.
  segno_con_testo(out, p.special, 61, 254, 210, 272, p.specializzazione);
  segno(out, p.mmg, 290, 254);
  out.push_back({150, 326, p.codice});
  out.push_back({447, 327, p.eta});
  out.push_back({524, 326, p.sesso});
  segno(out, p.fm2, 63, 371);
  segno(out, p.fm19, 158, 371);
  segno_con_testo(out, p.importazione, 254, 371, 327, 373, p.tipo);
  out.push_back({190, 397, p.data_inizio});
  out.push_back({395, 397, "30"});
  out.push_back({130, 434, p.dose_die});
  out.push_back({190, 452, p.somministrazioni});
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
  out.push_back({322, 794, p.data_sospensione});
  segno(out, p.sostituisce, 194, 812);
  segno(out, p.integra, 411, 812);
  return out;
}

std::vector<TestoPagina> testi_pilota_pg2(const PaginaPilota2& p) {
  std::vector<TestoPagina> out;
  segno(out, p.tr_prec, 68, 101);
  segno(out, p.ef_ind, 68, 132);
  segno(out, p.inc, 68, 162);
  // This tick has no flag of its own: a non-empty altro sets it. On page 1 altro_on alone decides,
  // even when the text is empty.
  segno_con_testo(out, !p.altro.empty(), 68, 192, 188, 192, p.altro);
  if (!p.prodotto.empty()) out.push_back({125, 252, p.prodotto});
  if (!p.posologia.empty()) out.push_back({125, 282, p.posologia});
  out.push_back({285, 312, p.data_ultima});
  segno(out, p.min6, 198, 340);
  segno(out, p.m612, 274, 341);
  segno(out, p.over12, 361, 340);
  segno(out, p.migliorata, 65, 370);
  segno(out, p.non_mdf, 305, 372);
  segno(out, p.peggiorata, 65, 399);
  segno(out, p.old_ef_ind, 305, 399);
  if (!p.osservazioni.empty()) out.push_back({65, 560, p.osservazioni});
  // Needs both the timbro flag and a first name; a doctor with only a surname gets no stamp.
  if (p.timbro && !p.medico.nome.empty()) timbro_medico(out, p.medico, 60, 655);
  out.push_back({332, 693, p.luogo});
  out.push_back({465, 693, p.data_prescrizione});
  return out;
}

std::vector<TestoPagina> testi_consenso(const PaginaConsenso& p) {
  // Eight entries whatever the fields hold, so here an entry does keep its index; the first six
  // stand two to a baseline.
  return {
      {85, 142, p.nome},     {265, 142, p.nato},      {75, 165, p.residente}, {215, 165, p.indirizzo},
      {62, 187, p.telefono}, {290, 187, p.emergenza}, {260, 244, p.dottore},  {43, 545, p.data},
  };
}

}  // namespace vdl
