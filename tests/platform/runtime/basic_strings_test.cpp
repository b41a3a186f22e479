#include "platform/runtime/basic_strings.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "platform/runtime/runtime_error.h"
#include "support/runtime_error_of.h"

namespace qz::runtime {
namespace {

using test::RuntimeErrorOf;

TEST(BasicStrings, MidAndRight) {
  EXPECT_EQ(Mid("ABCDE", 1), "ABCDE");
  EXPECT_EQ(Mid("ABCDE", 2, 3), "BCD");
  EXPECT_EQ(Mid("ABCDE", 4, 10), "DE");
  EXPECT_EQ(Mid("ABCDE", 5), "E");
  EXPECT_EQ(Mid("ABCDE", 6), "");
  EXPECT_EQ(Mid("ABCDE", 2, 0), "");
  EXPECT_EQ(Mid("", 1, 1), "");
  EXPECT_EQ(Mid("\x8A\xCF\x8C\xF5", 2, 2), "\xCF\x8C");  // bytes, not characters
  EXPECT_EQ(RuntimeErrorOf([] { Mid("ABC", 0); }), 5);
  EXPECT_EQ(RuntimeErrorOf([] { Mid("ABC", -1, 1); }), 5);
  EXPECT_EQ(RuntimeErrorOf([] { Mid("ABC", 1, -1); }), 5);
  EXPECT_EQ(RuntimeErrorOf([] { Mid("ABC", 9, -1); }), 5);

  EXPECT_EQ(Right("ABCDE", 2), "DE");
  EXPECT_EQ(Right("ABCDE", 0), "");
  EXPECT_EQ(Right("ABCDE", 5), "ABCDE");
  EXPECT_EQ(Right("ABCDE", 99), "ABCDE");
  EXPECT_EQ(RuntimeErrorOf([] { Right("ABC", -1); }), 5);
}

TEST(BasicStrings, InstrAndFixed) {
  EXPECT_EQ(Instr("/W25/W3", "/W"), 1);
  EXPECT_EQ(Instr("X /W25", "/W"), 3);
  EXPECT_EQ(Instr("ABC", "C"), 3);
  EXPECT_EQ(Instr("ABC", "D"), 0);
  EXPECT_EQ(Instr("AB", "ABC"), 0);
  EXPECT_EQ(Instr("", "A"), 0);
  EXPECT_EQ(Instr("ABC", ""), 1);
  EXPECT_EQ(Instr("", ""), 0);
  // Byte search: a match may start at a trail byte.
  EXPECT_EQ(Instr("\x83\x57\x83\x76", "\x57\x83"), 2);

  EXPECT_EQ(Fixed("91/04/15", 8), "91/04/15");
  EXPECT_EQ(Fixed("AB", 4), "AB  ");
  EXPECT_EQ(Fixed("ABCDEF", 4), "ABCD");
  EXPECT_EQ(Fixed("", 3), "   ");
  EXPECT_EQ(Fixed("AB", 0), "");
}

TEST(BasicStrings, UpperCaseLeavesTrailBytesAlone) {
  struct Case {
    std::string in;
    std::string out;
  };
  const Case cases[] = {
      {"", ""},
      {"y/n Yes", "Y/N YES"},
      {"az`{@[", "AZ`{@["},
      {"\x82\x81\x82\x9A\x82\x60", "\x82\x60\x82\x79\x82\x60"},  // full-width a, z, A
      {"\x82\x80\x82\x9B", "\x82\x80\x82\x9B"},  // just outside the full-width letters
      {"\x83\x61", "\x83\x61"},                  // trail byte 'a' of a katakana
      {"\x83\x81", "\x83\x81"},                  // trail byte of full-width a, other lead
      {"\x82\x82"
       "a",
       "\x82\x61"
       "A"},
      {"\xB1"
       "a",
       "\xB1"
       "A"},                             // half-width katakana are single bytes
      {"a\x82", "A\x82"},                // a lead byte in the last position
      {"\x81\x82\x81", "\x81\x82\x81"},  // 82h as a trail byte is no lead
  };
  for (const auto& c : cases) EXPECT_EQ(UpperCase(c.in), c.out);
}

}  // namespace
}  // namespace qz::runtime
