/*
 * Checks the conversion from text to double and from double to 16-bit and 32-bit integers,
 * separately and chained. Text never raises an error here: parsing stops at what it can't use and
 * yields what it has, 0 or an infinity. Range errors arise only in the rounding step, as runtime
 * error 6.
 */
#include "platform/runtime/number_text.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <optional>
#include <string>

#include "platform/runtime/runtime_error.h"
#include "support/runtime_error_of.h"

namespace qz::runtime {
namespace {

using test::RuntimeErrorOf;

// The delay factor as start-up makes it from the text after "/W".
TEST(NumberText, DelayFactorTexts) {
  struct Case {
    const char* text;
    int factor;
  };
  // Blanks, tabs and line feeds are skipped even between digits, so "25 10" reads as 2510, while a
  // comma or a letter ends the number. Halves go to the even neighbour: 2.5 gives 2 and 3.5 gives
  // 4.
  const Case cases[] = {
      {"25", 25},         {" 25", 25},          {"2 5", 25},
      {"25 /X", 25},      {"2.5", 2},           {"3.5", 4},
      {"2.6", 3},         {"2,5", 2},           {"25 10", 2510},
      {"-3", -3},         {"ABC", 0},           {"", 0},
      {"\t2\n5", 25},     {"- 3", -3},          {"+7", 7},
      {"-2.5", -2},       {"-3.5", -4},         {"0.5", 0},
      {"1.5", 2},         {"32767", 32767},     {"-32768", -32768},
      {"32767.4", 32767}, {"-32768.5", -32768},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(NearestInt16(NumberFromText(c.text)), c.factor) << '"' << c.text << '"';
  }
  // The range applies after rounding: 32767.5 goes to the even 32768 and overflows, whereas
  // -32768.5 in the table above goes to -32768 and still fits.
  for (const char* text : {"40000", "32767.5", "-32769", "-32768.6", "1E10"}) {
    EXPECT_EQ(RuntimeErrorOf([&] { NearestInt16(NumberFromText(text)); }), 6) << text;
  }
}

TEST(NumberText, NumberForms) {
  struct Case {
    const char* text;
    double value;
  };
  // &HFFFF is 65535, not -1, and &O is not read as octal. E and D both introduce an exponent, and
  // one without digits is ignored, so "2E+X" is 2. A carriage return ends the number, unlike a
  // line feed.
  const Case cases[] = {
      {"&H1F", 31},      {"&hff", 255}, {" & H 1 0", 16}, {"&H", 0},       {"&HG", 0},
      {"&HFFFF", 65535}, {"&O17", 0},   {"&", 0},         {"1.5E3", 1500}, {"1.5e+3", 1500},
      {"25E-1", 2.5},    {"2D2", 200},  {"2d-2", 0.02},   {"1 E 2", 100},  {"2E", 2},
      {"2E+", 2},        {"2E+X", 2},   {".5", 0.5},      {"5.", 5},       {"1.2.3", 1.2},
      {"-", 0},          {"+", 0},      {".", 0},         {"-.", 0},       {"E5", 0},
      {"--3", 0},        {"3-4", 3},    {"0.1", 0.1},     {"\r5", 0},      {"12\r5", 12},
      {"000123", 123},   {"1E-400", 0},
  };
  for (const auto& c : cases) EXPECT_EQ(NumberFromText(c.text), c.value) << '"' << c.text << '"';

  EXPECT_EQ(NumberFromText("1E400"), std::numeric_limits<double>::infinity());
  EXPECT_EQ(NumberFromText("-1E999999999999"), -std::numeric_limits<double>::infinity());
  EXPECT_EQ(NumberFromText(std::string(400, '9') + "E-50"),
            std::numeric_limits<double>::infinity());
  // The value is 1E-351, below the smallest double, so it becomes 0 despite the positive exponent.
  EXPECT_EQ(NumberFromText("0." + std::string(400, '0') + "1E50"), 0);
  EXPECT_EQ(NumberFromText("0E999999"), 0);
}

TEST(NumberText, HexFromTextStopsAtFirstNonDigit) {
  struct Case {
    const char* text;
    double value;
  };
  // Unlike NumberFromText, blanks are not skipped: " 7" stops at once with 0 and "7 6" gives 7.
  // FFFFFFFF stays positive because the result is a double.
  const Case cases[] = {
      {"7622", 0x7622}, {"76aB", 0x76AB}, {"FF", 255}, {"0f", 15},
      {"F", 15},        {"1G", 1},        {"", 0},     {"G1", 0},
      {" 7", 0},        {"7 6", 7},       {"&H7", 0},  {"FFFFFFFF", 4294967295.0},
  };
  for (const auto& c : cases) EXPECT_EQ(HexFromText(c.text), c.value) << '"' << c.text << '"';
}

TEST(NumberText, NearestIntegerHalvesToEven) {
  struct Case {
    double value;
    std::int32_t nearest;
  };
  // 0.49999999999999994 is the largest double below a half; adding 0.5 and truncating would
  // wrongly give 1. 2.5000000000000004 is the next double above 2.5 and so is no tie.
  const Case cases[] = {
      {0.5, 0},
      {1.5, 2},
      {2.5, 2},
      {-0.5, 0},
      {-1.5, -2},
      {-2.5, -2},
      {0.49999999999999994, 0},
      {-0.49999999999999994, 0},
      {2.5000000000000004, 3},
      {-0.3, 0},
      {-0.7, -1},
      {34567.49, 34567},
      {86399.5, 86400},
      {86400.5, 86400},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(NearestInt32(c.value), c.nearest) << c.value;
    // 34567.49 and the two values near 86400 fit only the 32-bit conversion.
    if (std::fabs(c.value) < 32767) {
      EXPECT_EQ(NearestInt16(c.value), c.nearest) << c.value;
    }
  }
  EXPECT_EQ(NearestInt32(2147483647.4), 2147483647);
  // The tie goes to the even -2147483648, the lowest 32-bit value. It is written as a difference
  // because 2147483648 doesn't fit an int.
  EXPECT_EQ(NearestInt32(-2147483648.5), -2147483647 - 1);
}

TEST(NumberText, OutOfRangeIsOverflowWhereItArose) {
  try {
    NearestInt16(32768, "/W");
    FAIL() << "no error";
  } catch (const RuntimeError& e) {
    EXPECT_EQ(e.number(), 6);
    EXPECT_EQ(e.where(), "/W");
  }
  // NaN compares false with every bound, so a check such as v > max alone would let it through.
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const double inf = std::numeric_limits<double>::infinity();
  for (double v : {nan, inf, -inf, 2147483647.5, -2147483649.0, 1e300}) {
    EXPECT_EQ(RuntimeErrorOf([&] { NearestInt32(v); }), 6) << v;
    EXPECT_EQ(RuntimeErrorOf([&] { NearestInt16(v); }), 6) << v;
  }
}

}  // namespace
}  // namespace qz::runtime
