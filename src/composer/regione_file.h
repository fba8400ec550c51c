// The regions of the health service, in the order of the region combo of the
// prescription window.
#pragma once

#include <cstddef>

constexpr size_t kNumeroRegioni = 20;
extern const char* const Regioni_italia[kNumeroRegioni];
