// A fresh working tree for one test: <root>/work (the working directory, made
// current), <root>/img (the built pictures), <root>/png and <root>/png/pdf.
// The tree is removed and the previous directory restored afterwards.
#pragma once

#include <string>

namespace vdl_test {

class TempWorkdir {
 public:
  TempWorkdir();
  ~TempWorkdir();
  TempWorkdir(const TempWorkdir&) = delete;
  TempWorkdir& operator=(const TempWorkdir&) = delete;

  const std::string& root() const { return root_; }
  std::string work() const { return root_ + "/work"; }
  // Path of a file in the working directory.
  std::string path(const std::string& name) const { return work() + "/" + name; }

  std::string read(const std::string& name) const;  // "" when missing
  bool exists(const std::string& name) const;
  void write(const std::string& name, const std::string& bytes) const;

 private:
  std::string root_;
  std::string old_cwd_;
};

// Bytes of any file ("" when missing).
std::string read_file(const std::string& path);
void write_file(const std::string& path, const std::string& bytes);

}  // namespace vdl_test
