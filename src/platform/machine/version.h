// Version counters of the machine's parts: a front end redraws when one has moved. Each
// part starts from a number of its own, so that a machine switched on again never
// repeats a version that a front end has already seen.
#pragma once

#include <atomic>
#include <cstdint>

namespace qz::machine {

inline std::uint64_t FreshVersion() {
  static std::atomic<std::uint64_t> parts{0};
  return (parts.fetch_add(1, std::memory_order_relaxed) + 1) << 32;
}

}  // namespace qz::machine
