// The raw-materials file the benchmarks work on: 5 000 records with random
// printable names, sorted as the file keeps them.
#pragma once

#include <algorithm>
#include <random>
#include <string>
#include <vector>

#include "registries/registry_file.h"
#include "registries/sostanze_file.h"

namespace vdl_bench {

constexpr int kRecords = 5000;

// Every `excipient_every`-th record (from the first) is an excipient; 0: none.
inline std::string raw_materials_bytes(int excipient_every) {
  std::mt19937 rng(5000);
  static const char alphabet[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789 -'";
  std::vector<vdl::Record> recs;
  for (int i = 0; i < kRecords; ++i) {
    std::string name;
    size_t len = 6 + rng() % 30;
    for (size_t k = 0; k < len; ++k) name += alphabet[rng() % (sizeof(alphabet) - 1)];
    bool excipient = excipient_every > 0 && i % excipient_every == 0;
    recs.push_back(vdl::sostanza_record(name.c_str(), excipient ? "1" : "0"));
  }
  std::stable_sort(recs.begin(), recs.end(), vdl::order_by_field_bytes(vdl::kCampoNome));
  std::string out;
  for (const auto& r : recs) out += r;
  return out;
}

}  // namespace vdl_bench
