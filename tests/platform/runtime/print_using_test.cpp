#include "platform/runtime/print_using.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace qz::runtime {
namespace {

struct Case {
  const char* format;
  std::vector<double> numbers;
  const char* expected;
};

void Check(const Case& c) {
  EXPECT_EQ(FormatUsing(c.format, c.numbers), c.expected) << '"' << c.format << '"';
}

// The elapsed-time clock of the pause prompt: minutes, a literal point, seconds.
TEST(PrintUsing, MinutesAndSeconds) {
  const Case cases[] = {
      {"##_.##", {0, 0}, " 0. 0"},  {"##_.##", {1, 5}, " 1. 5"},     {"##_.##", {59, 59}, "59.59"},
      {"##_.##", {10, 0}, "10. 0"}, {"##_.##", {100, 7}, "%100. 7"},
  };
  for (const auto& c : cases) Check(c);
}

TEST(PrintUsing, DigitFields) {
  const Case cases[] = {
      {"###", {5}, "  5"},
      {"###", {-5}, " -5"},
      {"##", {-10}, "%-10"},  // the sign takes a position
      {"##", {123}, "%123"},
      {"#.##", {3.14159}, "3.14"},
      {"##.#", {0.25}, " 0.3"},  // exact half, away from zero
      {"##.#", {-0.25}, "-0.3"},
      {"##.#", {0.35}, " 0.3"},  // 0.35 is stored just below the half
      {"#", {2.5}, "3"},
      {"##", {-2.5}, "-3"},
      {"#", {0.4999999999999999}, "0"},
      {"#.#", {9.96}, "%10.0"},  // rounding carries past the field
      {"###", {999.5}, "%1000"},
      {".##", {0.5}, ".50"},
      {".#", {1.5}, "%1.5"},
      {"##.", {3}, " 3."},
      {"#.#", {-0.04}, "0.0"},  // no sign for a value that rounds to zero
      {"##.##", {0}, " 0.00"},
      {"#", {1e20}, "%100000000000000000000"},
      {"#.#", {5e-324}, "0.0"},  // the longest exact expansion
      {"#.####################", {0.1}, "0.10000000000000000555"},
  };
  for (const auto& c : cases) Check(c);
}

TEST(PrintUsing, LiteralsEscapesAndNumberSupply) {
  const Case cases[] = {
      {"", {}, ""},
      {"Ready", {}, "Ready"},
      {"(##)", {7}, "( 7)"},
      {"_#__##", {7}, "#_ 7"},  // "_" makes "#" and "_" literal
      {"#_", {7}, "7_"},        // a trailing "_" stands for itself
      {"x.y", {}, "x.y"},       // a point not before "#" is literal
      {"A##B##C", {}, "A"},     // without a number the rest is dropped
      {"A##B##C", {1}, "A 1B"},
      {"A##B##C", {1, 2}, "A 1B 2C"},
      {"<#>", {1, 2, 3}, "<1><2><3>"},  // the format starts over
      {"<#>##", {1, 2, 3}, "<1> 2<3>"},
      {"none", {1, 2}, "none"},
  };
  for (const auto& c : cases) Check(c);
}

}  // namespace
}  // namespace qz::runtime
