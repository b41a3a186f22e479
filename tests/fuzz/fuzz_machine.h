// What the fuzz targets share: one headless machine per process, and a check that
// stops the run (and so counts as a finding) when an expectation does not hold.
#pragma once

#include <cstdio>
#include <cstdlib>

#include "support/test_runtime.h"

namespace qz::fuzz {

// The machine with its runtime, made on first use and kept for the process.
inline test::TestRuntime& Machine(test::TestSettings settings = test::DefaultSettings()) {
  static test::TestRuntime machine(std::move(settings));
  return machine;
}

#define QZ_FUZZ_EXPECT(condition)                                                              \
  do {                                                                                         \
    if (!(condition)) {                                                                        \
      std::fprintf(stderr, "%s:%d: expectation failed: %s\n", __FILE__, __LINE__, #condition); \
      std::abort();                                                                            \
    }                                                                                          \
  } while (false)

}  // namespace qz::fuzz
