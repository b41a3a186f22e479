/*
 * Byte-based string operations that count positions from 1 and raise a run-time error for
 * arguments out of range. Only UpperCase looks at double-byte characters; the others can cut one
 * in half.
 */
#include "platform/runtime/basic_strings.h"

#include "platform/runtime/runtime_error.h"
#include "platform/machine/sjis.h"

namespace qz::runtime {

std::string Mid(std::string_view s, int start, std::optional<int> length) {
  if (start < 1 || (length && *length < 0)) Raise(Err::IllegalFunctionCall, "MID$");
  const auto from = static_cast<std::size_t>(start - 1);
  // A start past the end gives an empty string, and substr would throw for one beyond size().
  if (from >= s.size()) return {};
  return std::string(s.substr(from, length ? static_cast<std::size_t>(*length) : s.npos));
}

std::string Right(std::string_view s, int n) {
  if (n < 0) Raise(Err::IllegalFunctionCall, "RIGHT$");
  const auto count = static_cast<std::size_t>(n);
  // Comparing first keeps the subtraction from wrapping when n exceeds the length.
  return std::string(count >= s.size() ? s : s.substr(s.size() - count));
}

int Instr(std::string_view s, std::string_view find) {
  // Without this an empty find in an empty s would give 1, as std::string_view finds it at 0.
  if (s.empty()) return 0;
  const std::size_t at = s.find(find);
  return at == s.npos ? 0 : static_cast<int>(at) + 1;
}

std::string Fixed(std::string_view s, std::size_t length) {
  std::string out(s.substr(0, length));
  out.resize(length, ' ');
  return out;
}

std::string UpperCase(std::string_view s) {
  constexpr unsigned char kFullWidthLead = 0x82;
  constexpr unsigned char kFullWidthSmallA = 0x81, kFullWidthSmallZ = 0x9A;
  constexpr unsigned char kFullWidthCaseOffset = 0x21;  // 8281h (a) - 8260h (A)

  std::string out(s);
  for (std::size_t i = 0; i < out.size(); ++i) {
    const auto b = static_cast<unsigned char>(out[i]);
    if (IsLeadByte(b)) {
      if (i + 1 == out.size()) break;
      // Stepping over the trail byte keeps one in the range of a-z from being changed as a letter:
      // 82h 9Ah becomes 82h 79h.
      auto& trail = out[++i];
      const auto t = static_cast<unsigned char>(trail);
      if (b == kFullWidthLead && t >= kFullWidthSmallA && t <= kFullWidthSmallZ) {
        trail = static_cast<char>(t - kFullWidthCaseOffset);
      }
    } else if (b >= 'a' && b <= 'z') {
      out[i] = static_cast<char>(b - 'a' + 'A');
    }
  }
  return out;
}

}  // namespace qz::runtime
