// The from_chars for double of an old libc++, against the host library's own.
#include "compat/from_chars_double.h"

#include <gtest/gtest.h>

#include <bit>
#include <charconv>
#include <cmath>
#include <random>
#include <string>
#include <vector>

namespace qz::compat {
namespace {

// Both parsers get the same characters, and error code, stopping place and value must all agree,
// so a text that is refused is checked as closely as one that is read.
void ExpectSameAsHost(const std::string& text) {
  const char* first = text.data();
  const char* last = first + text.size();
  // Equal starting values make a result left unwritten comparable too: if only one side stores
  // something on an error, the values differ.
  double ours = -7.25, host = -7.25;
  const auto a = FromCharsDouble(first, last, ours);
  const auto b = std::from_chars(first, last, host);
  EXPECT_EQ(a.ec, b.ec) << '"' << text << '"';
  EXPECT_EQ(a.ptr - first, b.ptr - first) << '"' << text << '"';
  // Two NaNs may differ in their bits, so they only have to be NaN together. Every other value is
  // compared by its bits, which tells -0.0 from 0.0 where == would not.
  if (std::isnan(host))
    EXPECT_TRUE(std::isnan(ours)) << '"' << text << '"';
  else
    EXPECT_EQ(std::bit_cast<std::uint64_t>(ours), std::bit_cast<std::uint64_t>(host))
        << '"' << text << "\" " << ours << " " << host;
}

TEST(FromCharsDouble, ReadsAsTheHostLibraryDoes) {
  const std::vector<std::string> cases = {
      "0",
      "5",
      "0.25",
      ".5",
      "2.",
      "-3",
      "-.5",
      "007",
      "1e3",
      "1E-3",
      "1e+3",
      "2.5e",
      "2.5e+",
      "1e400",
      "-1e400",
      "1e-400",
      "-1e-330",
      "2e-324",
      "3e-324",
      "0.1",
      "0.30000000000000004",
      "123456789012345678901234567890",
      "4.9406564584124654e-324",
      "2.2250738585072014e-308",
      "1.7976931348623157e308",
      "",
      ".",
      "-",
      "+1",
      " 1",
      "1 ",
      "0x1A",
      "inf",
      "-INF",
      "Infinity",
      "infin",
      "nan",
      "NaN(123)",
      "nan(",
      "nan(a b)",
      "e5",
      "-e5",
      "12abc",
      "1.2.3",
      "1e5e5",
  };
  for (const std::string& text : cases) ExpectSameAsHost(text);
}

TEST(FromCharsDouble, RandomTextsReadAsTheHostLibraryDoes) {
  // Texts near the pattern's edges: digits, points, signs, exponents and words.
  const std::string alphabet = "0123456789..--++eEeinfatyIN(x_)9 ";
  // The fixed seed gives the same 20000 texts in each run, so a failure can be repeated.
  std::mt19937 random(20240506);
  for (int i = 0; i < 20000; ++i) {
    std::string text;
    // Lengths run from 0 to 9, so the empty text comes up as well.
    const int length = static_cast<int>(random() % 10);
    for (int j = 0; j < length; ++j) text += alphabet[random() % alphabet.size()];
    ExpectSameAsHost(text);
  }
}

}  // namespace
}  // namespace qz::compat
