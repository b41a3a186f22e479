#include "platform/runtime/print_using.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <optional>
#include <vector>

namespace qz::runtime {
namespace {

struct Field {
  std::size_t integerPositions = 0;
  bool point = false;
  std::size_t decimals = 0;
  std::size_t width() const { return integerPositions + (point ? 1 : 0) + decimals; }
};

// Literal text, then (unless it is the format's tail) the field that follows it.
struct Segment {
  std::string literal;
  std::optional<Field> field;
};

std::vector<Segment> Parse(std::string_view format) {
  std::vector<Segment> segments(1);
  for (std::size_t i = 0; i < format.size(); ++i) {
    const char c = format[i];
    if (c == '_') {
      // A trailing "_" has nothing to escape and stands for itself.
      segments.back().literal += i + 1 < format.size() ? format[++i] : c;
      continue;
    }
    const bool startsField =
        c == '#' || (c == '.' && i + 1 < format.size() && format[i + 1] == '#');
    if (!startsField) {
      segments.back().literal += c;
      continue;
    }
    Field field;
    while (i < format.size() && format[i] == '#') ++field.integerPositions, ++i;
    if (i < format.size() && format[i] == '.') {
      field.point = true;
      ++i;
      while (i < format.size() && format[i] == '#') ++field.decimals, ++i;
    }
    --i;
    segments.back().field = field;
    segments.emplace_back();
  }
  return segments;
}

// Increments a string of decimal digits in place; true when it carries out.
bool IncrementDigits(std::string& digits) {
  for (auto it = digits.rbegin(); it != digits.rend(); ++it) {
    if (*it != '9') {
      ++*it;
      return false;
    }
    *it = '0';
  }
  return true;
}

std::string FormatField(double number, const Field& field) {
  if (!std::isfinite(number)) return std::isnan(number) ? "%NAN" : number < 0 ? "%-INF" : "%INF";

  // Printed with as many fraction digits as the binary value has fraction bits, the
  // expansion is exact, so the rounding below sees the true remainder.
  const double magnitude = std::fabs(number);
  int exponent = 0;
  const double mantissa = std::frexp(magnitude, &exponent);
  const auto bits = static_cast<std::uint64_t>(std::ldexp(mantissa, 53));
  const int fractionBits = bits == 0 ? 0 : std::max(0, 53 - exponent - std::countr_zero(bits));
  const int precision = std::max(static_cast<int>(field.decimals) + 1, fractionBits);
  std::vector<char> buffer(static_cast<std::size_t>(precision) + 320);  // 309 integer digits
  const int length = std::snprintf(buffer.data(), buffer.size(), "%.*f", precision, magnitude);
  const std::string_view exact(buffer.data(), static_cast<std::size_t>(length));
  const std::size_t point = exact.find('.');

  std::string integer(exact.substr(0, point));
  std::string fraction(exact.substr(point + 1, field.decimals));
  // Halves go away from zero, as formatted output does.
  const std::size_t roundingDigit = point + 1 + field.decimals;
  if (roundingDigit < exact.size() && exact[roundingDigit] >= '5') {
    if (IncrementDigits(fraction) && IncrementDigits(integer)) integer.insert(0, 1, '1');
  }

  const std::size_t firstSignificant = integer.find_first_not_of('0');
  integer.erase(0, firstSignificant == std::string::npos ? integer.size() : firstSignificant);
  const bool zero = integer.empty() && fraction.find_first_not_of('0') == std::string::npos;
  if (integer.empty() && field.integerPositions > 0) integer.push_back('0');

  std::string text = (number < 0 && !zero) ? "-" : "";
  text += integer;
  if (field.point) text += '.' + fraction;
  if (text.size() > field.width()) return '%' + text;
  return std::string(field.width() - text.size(), ' ') + text;
}

}  // namespace

std::string FormatUsing(std::string_view format, std::span<const double> numbers) {
  const auto segments = Parse(format);
  const bool hasField = segments.front().field.has_value();
  std::string out;
  std::size_t next = 0;
  // Like PRINT USING, the format starts over while numbers are left.
  do {
    for (const auto& segment : segments) {
      out += segment.literal;
      if (!segment.field) break;
      if (next == numbers.size()) return out;
      out += FormatField(numbers[next++], *segment.field);
    }
  } while (hasField && next < numbers.size());
  return out;
}

}  // namespace qz::runtime
