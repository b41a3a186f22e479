#include "platform/runtime/number_text.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>
#include <optional>
#include <string>

#include "compat/from_chars_double.h"
#include "platform/runtime/runtime_error.h"

namespace qz::runtime {
namespace {

constexpr bool IsSkipped(char c) { return c == ' ' || c == '\t' || c == '\n'; }
constexpr bool IsDigit(char c) { return c >= '0' && c <= '9'; }

std::optional<int> HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return std::nullopt;
}

// The text with the skipped characters left out, so that the readers below see the
// characters that count one after another.
class Cursor {
 public:
  explicit Cursor(std::string_view text) : text_(text) { skip(); }
  bool atEnd() const { return pos_ >= text_.size(); }
  char peek() const { return atEnd() ? '\0' : text_[pos_]; }
  void next() {
    ++pos_;
    skip();
  }

 private:
  void skip() {
    while (pos_ < text_.size() && IsSkipped(text_[pos_])) ++pos_;
  }
  std::string_view text_;
  std::size_t pos_ = 0;
};

double HexDigits(Cursor& in) {
  double value = 0;
  while (auto digit = HexDigit(in.peek())) {
    value = value * 16 + *digit;
    in.next();
  }
  return value;
}

}  // namespace

double NumberFromText(std::string_view text) {
  Cursor in(text);
  if (in.peek() == '&') {
    in.next();
    if (in.peek() != 'H' && in.peek() != 'h') return 0;
    in.next();
    return HexDigits(in);
  }

  bool negative = false;
  if (in.peek() == '+' || in.peek() == '-') {
    negative = in.peek() == '-';
    in.next();
  }
  // The digits are collected as from_chars reads them, which rounds correctly.
  std::string digits;
  bool anyDigit = false;
  bool significant = false;
  // Decimal order of the leading significant digit: tells an overflow from an
  // underflow when the value is out of range.
  long order = 0;
  while (IsDigit(in.peek())) {
    anyDigit = true;
    significant = significant || in.peek() != '0';
    if (significant) ++order;
    digits += in.peek();
    in.next();
  }
  if (in.peek() == '.') {
    digits += '.';
    in.next();
    while (IsDigit(in.peek())) {
      anyDigit = true;
      significant = significant || in.peek() != '0';
      if (!significant) --order;
      digits += in.peek();
      in.next();
    }
  }
  if (!anyDigit) return 0;

  const char e = in.peek();
  if (e == 'E' || e == 'e' || e == 'D' || e == 'd') {
    in.next();
    bool negativeExponent = false;
    if (in.peek() == '+' || in.peek() == '-') {
      negativeExponent = in.peek() == '-';
      in.next();
    }
    bool exponentDigits = false;
    long exponent = 0;
    constexpr long kExponentCap = 100000;  // far beyond any double's range
    while (IsDigit(in.peek())) {
      exponentDigits = true;
      exponent = std::min(kExponentCap, exponent * 10 + (in.peek() - '0'));
      in.next();
    }
    if (exponentDigits) {
      if (negativeExponent) exponent = -exponent;
      digits += 'e';
      digits += std::to_string(exponent);
      order += exponent;
    }
  }
  if (!significant) return 0;

  double value = 0;
  const auto result = compat::FromChars(digits.data(), digits.data() + digits.size(), value);
  if (result.ec == std::errc::result_out_of_range) {
    value = order > 0 ? std::numeric_limits<double>::infinity() : 0.0;
  }
  return negative ? -value : value;
}

double HexFromText(std::string_view text) {
  double value = 0;
  for (char c : text) {
    const auto digit = HexDigit(c);
    if (!digit) break;
    value = value * 16 + *digit;
  }
  return value;
}

namespace {

// Explicit rather than std::nearbyint so that no floating-point mode set elsewhere
// can change the result.
std::optional<double> RoundHalfEven(double value) {
  if (!std::isfinite(value)) return std::nullopt;
  double rounded = std::round(value);  // halves away from zero
  // Exact: rounded and value lie within a factor of two of each other (or value < 1/2).
  if (std::fabs(rounded - value) == 0.5 && std::fmod(rounded, 2.0) != 0) {
    rounded -= std::copysign(1.0, value);
  }
  return rounded;
}

template <typename Int>
Int NearestInt(double value, std::string_view where) {
  const auto rounded = RoundHalfEven(value);
  if (!rounded || *rounded < std::numeric_limits<Int>::min() ||
      *rounded > std::numeric_limits<Int>::max()) {
    Raise(Err::Overflow, where);
  }
  return static_cast<Int>(*rounded);
}

}  // namespace

std::int16_t NearestInt16(double value, std::string_view where) {
  return NearestInt<std::int16_t>(value, where);
}

std::int32_t NearestInt32(double value, std::string_view where) {
  return NearestInt<std::int32_t>(value, where);
}

}  // namespace qz::runtime
