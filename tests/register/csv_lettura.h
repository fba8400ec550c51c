// Reads back a table as a spreadsheet set up the Italian way does: a UTF-8
// byte order mark first, ";" between fields, CR LF between rows, fields in
// double quotes (RFC 4180) when they hold ";", quotes or line breaks. Kept
// apart from the program's writer on purpose, so each checks the other.
#pragma once

#include <string>
#include <vector>

namespace csv_test {

struct Tabella {
  bool bom = false;
  bool ok = true;  // false: a quote left open, or text after a closing quote
  std::vector<std::vector<std::string>> righe;
};

inline Tabella leggi(const std::string& bytes) {
  Tabella t;
  size_t i = 0;
  if (bytes.compare(0, 3, "\xEF\xBB\xBF") == 0) {
    t.bom = true;
    i = 3;
  }
  std::vector<std::string> riga;
  std::string campo;
  bool tra_virgolette = false, era_citato = false;
  while (i < bytes.size()) {
    char c = bytes[i];
    if (tra_virgolette) {
      if (c == '"') {
        if (i + 1 < bytes.size() && bytes[i + 1] == '"') {
          campo += '"';
          i += 2;
          continue;
        }
        tra_virgolette = false;
        ++i;
        continue;
      }
      campo += c;
      ++i;
      continue;
    }
    if (c == '"') {
      if (!campo.empty() || era_citato) t.ok = false;
      tra_virgolette = era_citato = true;
      ++i;
    } else if (c == ';') {
      riga.push_back(campo);
      campo.clear();
      era_citato = false;
      ++i;
    } else if (c == '\r' && i + 1 < bytes.size() && bytes[i + 1] == '\n') {
      riga.push_back(campo);
      t.righe.push_back(riga);
      riga.clear();
      campo.clear();
      era_citato = false;
      i += 2;
    } else {
      if (era_citato) t.ok = false;
      if (c == '\n' || c == '\r') t.ok = false;  // a bare line break outside quotes
      campo += c;
      ++i;
    }
  }
  if (tra_virgolette) t.ok = false;
  if (!campo.empty() || !riga.empty()) {
    riga.push_back(campo);
    t.righe.push_back(riga);
    t.ok = false;  // the last row must end with CR LF
  }
  return t;
}

}  // namespace csv_test
