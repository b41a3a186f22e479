// Emscripten's libc++ (before 17) has no from_chars for floating point, which the
// platform reads its numbers with. There it is the general format for double over
// strtod, which rounds correctly and is not affected by the locale in the browser's C
// library (always "C"); elsewhere the library's own.
#pragma once

#include <cctype>
#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <string>

namespace qz::compat {

// from_chars for double in the general format, over strtod.
inline std::from_chars_result FromCharsDouble(const char* first, const char* last, double& value) {
  const auto digit = [&](const char* p) { return p != last && *p >= '0' && *p <= '9'; };
  const auto word = [&](const char* p, const char* w) {
    for (; *w != '\0'; ++p, ++w)
      if (p == last || (*p | 0x20) != *w) return static_cast<const char*>(nullptr);
    return p;
  };
  // The longest prefix in the pattern: [-] digits [. digits] [e [+-] digits], or
  // [-] inf, infinity or nan. No blanks, no '+', no hexadecimal.
  const char* p = first;
  if (p != last && *p == '-') ++p;
  const char* const mantissa = p;
  int digits = 0;
  for (; digit(p); ++p) ++digits;
  if (p != last && *p == '.') {
    ++p;
    for (; digit(p); ++p) ++digits;
  }
  if (digits > 0) {
    if (p != last && (*p == 'e' || *p == 'E')) {
      const char* q = p + 1;
      if (q != last && (*q == '+' || *q == '-')) ++q;
      if (digit(q)) {
        p = q;
        while (digit(p)) ++p;
      }
    }
  } else if (const char* infinity = word(mantissa, "infinity")) {
    p = infinity;
  } else if (const char* inf = word(mantissa, "inf")) {
    p = inf;
  } else if (const char* nan = word(mantissa, "nan")) {
    p = nan;
    // nan(chars): letters, digits and '_' in brackets.
    const char* q = p;
    if (q != last && *q == '(') {
      for (++q; q != last && (std::isalnum(static_cast<unsigned char>(*q)) || *q == '_');) ++q;
      if (q != last && *q == ')') p = q + 1;
    }
  } else {
    return {first, std::errc::invalid_argument};
  }
  const std::string text(first, p);
  errno = 0;
  const double parsed = std::strtod(text.c_str(), nullptr);
  // strtod says ERANGE also for a subnormal result, which from_chars gives as it is.
  if (errno == ERANGE && (parsed == 0 || std::isinf(parsed)))
    return {p, std::errc::result_out_of_range};
  value = parsed;
  return {p, std::errc{}};
}

// std::from_chars for double where the library has it.
inline std::from_chars_result FromChars(const char* first, const char* last, double& value) {
#if defined(_LIBCPP_VERSION) && _LIBCPP_VERSION < 170000
  return FromCharsDouble(first, last, value);
#else
  return std::from_chars(first, last, value);
#endif
}

}  // namespace qz::compat
