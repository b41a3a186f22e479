// The run-time error that a call raised, for tests that expect one.
#pragma once

#include <optional>

#include "platform/runtime/runtime_error.h"

namespace qz::test {

// The error number that `f` raised, or nothing when it returned.
template <typename F>
std::optional<int> RuntimeErrorOf(F&& f) {
  try {
    f();
  } catch (const runtime::RuntimeError& e) {
    return e.number();
  }
  return std::nullopt;
}

}  // namespace qz::test
