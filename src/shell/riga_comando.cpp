#include "shell/riga_comando.h"

#include <glib.h>

#include <vector>

#include "build_config.h"
#include "common/raii.h"

namespace vdl {

namespace {

constexpr const char* kSintesi = "Prescrizioni galeniche di cannabis terapeutica per medici.";
constexpr const char* kDescrizione =
    "I dati stanno nella cartella $VERDALIS_DATA_HOME/verdalis, altrimenti\n"
    "$XDG_DATA_HOME/verdalis, altrimenti ~/.local/share/verdalis; il programma la\n"
    "prepara al primo avvio e lavora nella sua sottocartella dati/.\n"
    "Manuale: man verdalis.";

}  // namespace

EsitoRigaComando leggi_riga_comando(int argc, char** argv) {
  EsitoRigaComando esito;
  gboolean aiuto = FALSE, versione = FALSE;
  GOptionEntry voci[] = {
      {"help", 'h', G_OPTION_FLAG_NONE, G_OPTION_ARG_NONE, &aiuto, "Mostra questo aiuto ed esce", nullptr},
      {"version", 'v', G_OPTION_FLAG_NONE, G_OPTION_ARG_NONE, &versione, "Mostra la versione ed esce", nullptr},
      {nullptr, 0, 0, G_OPTION_ARG_NONE, nullptr, nullptr, nullptr},
  };
  GOptionContext* contesto = g_option_context_new(nullptr);
  // GLib's own handling of --help ends the process, and its handling
  // of an unknown option ends it with status 1: both are done here instead.
  g_option_context_set_help_enabled(contesto, FALSE);
  g_option_context_set_summary(contesto, kSintesi);
  g_option_context_set_description(contesto, kDescrizione);
  g_option_context_add_main_entries(contesto, voci, nullptr);

  // The parser rearranges its copy of the arguments, never the caller's.
  std::vector<char*> argomenti(argv, argv + (argc > 0 ? argc : 0));
  const char* nome = "verdalis";
  if (argomenti.empty()) argomenti.push_back(const_cast<char*>(nome));
  int n = static_cast<int>(argomenti.size());
  char** v = argomenti.data();
  GError* raw = nullptr;
  bool letta = g_option_context_parse(contesto, &n, &v, &raw);
  GErrorPtr errore(raw);
  if (!letta) {
    esito.esci = true;
    esito.stato = 2;
    esito.errore = std::string("verdalis: ") + (errore ? errore->message : "riga di comando non valida") +
                   "\nPer l'elenco delle opzioni: verdalis --help\n";
  } else if (aiuto) {
    esito.esci = true;
    GCharPtr testo(g_option_context_get_help(contesto, TRUE, nullptr));
    esito.uscita = testo.get();
  } else if (versione) {
    esito.esci = true;
    esito.uscita = std::string("Verdalis ") + VERDALIS_RELEASE + "\n";
  } else if (n > 1) {
    esito.esci = true;
    esito.stato = 2;
    esito.errore = std::string("verdalis: argomento inatteso \"") + v[1] +
                   "\" (il programma non apre file)\nPer l'elenco delle opzioni: verdalis --help\n";
  }
  g_option_context_free(contesto);
  return esito;
}

}  // namespace vdl
