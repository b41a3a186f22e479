// Plain decimal numbers in the host's own texts (options, input scripts).
#pragma once

#include <algorithm>
#include <charconv>
#include <optional>
#include <string_view>

#include "compat/from_chars_double.h"

namespace qz::frontends {

// Digits with at most one decimal point ("5", "0.25", ".5", "2."), nothing else:
// from_chars alone would also take "inf", "nan", exponents and signs.
inline std::optional<double> UnsignedDecimal(std::string_view text) {
  const auto digits =
      std::count_if(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
  const auto points = std::count(text.begin(), text.end(), '.');
  if (digits == 0 || points > 1 || digits + points != static_cast<std::ptrdiff_t>(text.size())) {
    return std::nullopt;
  }
  double value = 0;
  const auto [end, ec] = compat::FromChars(text.data(), text.data() + text.size(), value);
  if (ec != std::errc{} || end != text.data() + text.size()) return std::nullopt;
  return value;
}

}  // namespace qz::frontends
