#include "register/scadenze_rules.h"

#include <glib.h>

#include <algorithm>
#include <cstring>

#include "register/registro_file.h"
#include "storage/crypto_file.h"
#include "storage/crypto_internal.h"

namespace vdl {

namespace {

// Days from `a` to `b` (GDate's Julian days).
int giorni_tra(const Giorno& a, const Giorno& b) {
  GDate da, db;
  g_date_clear(&da, 1);
  g_date_clear(&db, 1);
  g_date_set_dmy(&da, static_cast<GDateDay>(a.day), static_cast<GDateMonth>(a.month), static_cast<GDateYear>(a.year));
  g_date_set_dmy(&db, static_cast<GDateDay>(b.day), static_cast<GDateMonth>(b.month), static_cast<GDateYear>(b.year));
  return g_date_days_between(&da, &db);
}

std::string stato_di(int giorni) {
  if (giorni == 0) return "scade oggi";
  if (giorni == 1) return "scade domani";
  if (giorni > 0) return "scade tra " + std::to_string(giorni) + " giorni";
  if (giorni == -1) return "scaduto ieri";
  return "scaduto da " + std::to_string(-giorni) + " giorni";
}

}  // namespace

std::optional<int> mesi_da_durata(const std::string& testo) {
  static const char* const kParole[] = {"uno", "due", "tre", "quattro", "cinque", "sei"};
  gchar* t = g_ascii_strdown(testo.c_str(), -1);
  g_strstrip(t);
  std::optional<int> mesi;
  for (int i = 0; i < 6; ++i)
    if (std::strcmp(t, kParole[i]) == 0) mesi = i + 1;
  g_free(t);
  return mesi;
}

ScansionePiani::~ScansionePiani() { chiudi(); }

void ScansionePiani::chiudi() {
  if (fp_) vdl_crypto_fclose(fp_);
  fp_ = nullptr;
}

bool ScansionePiani::apri(const char* path) {
  chiudi();
  ordine_.clear();
  ultime_.clear();
  next_ = 0;
  RegistroForma forma = registro_forma(path);
  count_ = forma.count;
  if (!forma.esiste || count_ == 0) return true;
  if (forma.non_letta) return false;
  record_size_ = forma.record_size();
  // Fields 10 and 11: at 840 and 900 in the current form, 600 and 660 in the
  // old one (every field 60 bytes there).
  off_data_ = forma.vecchio ? 600 : kRegistroOffset[10];
  off_durata_ = forma.vecchio ? 660 : kRegistroOffset[11];
  fp_ = vdl_crypto_fopen(path, "rb");
  return fp_ != nullptr;
}

bool ScansionePiani::passo(long voci) {
  if (!fp_) return false;
  const long fine = std::min(count_, next_ + std::max(1L, voci));
  const size_t want = static_cast<size_t>(fine - next_);
  const bool coded = crypto_stream_coded(fp_);
  std::vector<char> block(want * record_size_);
  if (std::fseek(fp_, static_cast<long>(next_ * static_cast<long>(record_size_)), SEEK_SET) != 0) {
    chiudi();
    return false;
  }
  const size_t got = std::fread(block.data(), record_size_, want, fp_);
  CryptoReadBatch batch;
  // Each field is decoded alone at its own position, as a read of that field
  // alone would be (the layer works out the key of every read from its bytes).
  auto campo = [&](size_t k, size_t offset) {
    char f[kFieldWidth];
    std::memcpy(f, block.data() + k * record_size_ + offset, kFieldWidth);
    if (coded)
      crypto_decode(reinterpret_cast<unsigned char*>(f), kFieldWidth,
                    static_cast<long>((static_cast<size_t>(next_) + k) * record_size_ + offset));
    f[kFieldWidth - 1] = '\0';
    return std::string(f, strnlen(f, kFieldWidth - 1));
  };
  for (size_t k = 0; k < got; ++k) {
    std::string paziente = campo(k, 0);
    auto it = ultime_.find(paziente);
    Ultima u{next_ + static_cast<long>(k), campo(k, off_data_), campo(k, off_durata_)};
    if (it == ultime_.end()) {
      ordine_.push_back(paziente);
      ultime_.emplace(std::move(paziente), std::move(u));
    } else {
      it->second = std::move(u);
    }
  }
  next_ += static_cast<long>(got);
  if (got < want || next_ >= count_) {
    chiudi();
    return false;
  }
  return true;
}

std::vector<PianoInScadenza> ScansionePiani::elenco(const Giorno& oggi) const {
  std::vector<PianoInScadenza> dentro, illeggibili;
  for (const std::string& paziente : ordine_) {
    const Ultima& u = ultime_.at(paziente);
    PianoInScadenza p;
    p.paziente = paziente;
    p.indice = u.indice;
    p.data = u.data;
    p.durata = u.durata;
    std::optional<Giorno> inizio = leggi_data(u.data.c_str());
    std::optional<int> mesi = mesi_da_durata(u.durata);
    if (!inizio || !mesi) {
      p.stato = !inizio ? "data non leggibile" : "durata non leggibile";
      illeggibili.push_back(std::move(p));
      continue;
    }
    p.fine = aggiungi_mesi(*inizio, *mesi);
    p.giorni = giorni_tra(oggi, *p.fine);
    if (p.giorni > kGiorniScadenza || p.giorni < -kGiorniScadenza) continue;
    p.stato = stato_di(p.giorni);
    dentro.push_back(std::move(p));
  }
  std::stable_sort(dentro.begin(), dentro.end(),
                   [](const PianoInScadenza& a, const PianoInScadenza& b) { return a.giorni < b.giorni; });
  dentro.insert(dentro.end(), std::make_move_iterator(illeggibili.begin()), std::make_move_iterator(illeggibili.end()));
  return dentro;
}

std::vector<PianoInScadenza> piani_in_scadenza(const char* path, const Giorno& oggi) {
  ScansionePiani s;
  if (!s.apri(path)) return {};
  while (s.passo(4096)) {
  }
  return s.elenco(oggi);
}

std::string riga_stato_scadenze(size_t n) {
  if (n == 0) return "";
  if (n == 1) return "1 piano terapeutico in scadenza o scaduto da poco";
  return std::to_string(n) + " piani terapeutici in scadenza o scaduti da poco";
}

}  // namespace vdl
