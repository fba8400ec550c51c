// What the fuzzers over stored files share: a check that stops the run, a
// file's bytes read and written as they stand on disk (under no layer of the
// program), the keys a stored file may be scrambled with, and a scratch
// folder of their own to work in.
#pragma once

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <utility>
#include <vector>

namespace fuzz_files {

// Stops the run (the fuzzer keeps the input) when `ok` is false, naming the
// check's file and line.
inline void check(bool ok, const char* file = __builtin_FILE(), int line = __builtin_LINE()) {
  if (ok) return;
  std::fprintf(stderr, "%s: check at line %d failed\n", file, line);
  std::abort();
}

// The key states the input's key byte chooses among (its two lowest bits):
// the built-in key, then three passwords.
inline const char* const kPasswords[] = {nullptr, "segreta123", "password", "x"};

// The file's bytes as stored ("" when it cannot be read).
inline std::string read_raw(const char* name) {
  std::string out;
  if (FILE* fp = std::fopen(name, "rb")) {
    char buffer[4096];
    size_t got;
    while ((got = std::fread(buffer, 1, sizeof(buffer), fp)) > 0) out.append(buffer, got);
    std::fclose(fp);
  }
  return out;
}

inline void write_raw(const char* name, const std::string& bytes) {
  FILE* fp = std::fopen(name, "wb");
  check(fp != nullptr);
  check(std::fwrite(bytes.data(), 1, bytes.size(), fp) == bytes.size());
  std::fclose(fp);
}

// Makes a new folder under /tmp and works in it from now on; at exit the
// files `names` are removed from it, then the folder.
inline void work_in_scratch_dir(std::vector<std::string> names) {
  struct Scratch {
    std::string dir;
    std::vector<std::string> names;
  };
  static Scratch scratch;
  char templ[] = "/tmp/verdalis-fuzz-XXXXXX";
  check(mkdtemp(templ) != nullptr);
  scratch.dir = templ;
  scratch.names = std::move(names);
  check(chdir(templ) == 0);
  std::atexit([] {
    for (const std::string& name : scratch.names) unlink((scratch.dir + "/" + name).c_str());
    rmdir(scratch.dir.c_str());
  });
}

}  // namespace fuzz_files
