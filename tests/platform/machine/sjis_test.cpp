#include "platform/machine/sjis.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>

namespace qz {
namespace {

const std::string kReplacement = "\xEF\xBF\xBD";

TEST(Sjis, ConvertsToCodePage932) {
  struct Case {
    const char* utf8;
    std::string sjis;
  };
  const Case cases[] = {
      {"", ""},
      {"Ready", "Ready"},
      {"\\~", "\\~"},  // ASCII stays ASCII, not yen sign and overline
      {"観", "\x8A\xCF"},
      {"−", "\x81\x7C"},   // U+2212, the hyphen of the model name
      {"－", "\x81\x7C"},  // U+FF0D maps to the same code
      {"･", "\xA5"},       // half-width middle dot of the error table
      {"ｱﾞ", "\xB1\xDE"},  // half-width katakana are single bytes
      {"①", "\x87\x40"},   // the circled numbers of row 0Dh
      {"Y/N 終了", "Y/N \x8F\x49\x97\xB9"},
  };
  for (const auto& c : cases) EXPECT_EQ(Sjis(c.utf8), c.sjis) << c.utf8;
}

TEST(Sjis, CharacterWithoutShiftJisFormIsReported) {
  try {
    Sjis("駅€案内");
    FAIL() << "no exception";
  } catch (const std::invalid_argument& e) {
    const std::string what = e.what();
    EXPECT_NE(what.find("€"), std::string::npos) << what;
    EXPECT_NE(what.find("駅€案内"), std::string::npos) << what;
  }
  EXPECT_THROW(Sjis("\xFF"), std::invalid_argument);        // not UTF-8
  EXPECT_THROW(Sjis("ab\xE8\xA6"), std::invalid_argument);  // truncated sequence
  // A failure must not leave state behind for the next conversion.
  EXPECT_EQ(Sjis("観"), "\x8A\xCF");
}

TEST(Sjis, JisArithmeticRoundTripsEveryCode) {
  EXPECT_EQ(SjisToJis(0x8A, 0xCF), 0x3451);
  EXPECT_EQ(SjisToJis(0x85, 0xF5), 0x2A77);
  EXPECT_EQ(SjisToJis(0xEB, 0xA0), 0x7622);
  for (int row = 0x21; row <= 0x7E; ++row) {
    for (int cell = 0x21; cell <= 0x7E; ++cell) {
      const auto jis = static_cast<std::uint16_t>(row << 8 | cell);
      const std::uint16_t sjis = JisToSjis(jis);
      ASSERT_TRUE(IsLeadByte(sjis >> 8)) << std::hex << jis;
      ASSERT_EQ(SjisToJis(sjis >> 8, sjis & 0xFF), jis) << std::hex << jis;
    }
  }
}

TEST(Sjis, JisToUtf8) {
  struct Case {
    std::uint16_t jis;
    std::string utf8;
  };
  const Case cases[] = {
      {0x3451, "観"},
      {0x2121, "　"},
      {0x2D21, "①"},
      {0x215D, "－"},          // one Unicode form for the code, whichever was converted in
      {0x7622, kReplacement},  // user-defined row
      {0x767E, kReplacement},
      {0x2F21, kReplacement},  // unassigned row
      {0x2941, "A"},           // the machine's half-width rows
      {0x2920, " "},
      {0x297E, "~"},
      {0x2AB1, "ｱ"},
      {0x2ADF, "ﾟ"},
      {0x2A77, kReplacement},  // the half-width ligature has no Unicode form
      {0x29A1, kReplacement},
      {0x2B21, kReplacement},
      {0x2120, kReplacement},  // cells outside 21h-7Eh
      {0x217F, kReplacement},
      {0x7F21, kReplacement},
      {0x0041, kReplacement},
  };
  for (const auto& c : cases) EXPECT_EQ(JisToUtf8(c.jis), c.utf8) << std::hex << c.jis;
}

TEST(Sjis, SjisToUtf8) {
  struct Case {
    std::string sjis;
    std::string utf8;
  };
  const Case cases[] = {
      {"", ""},
      {Sjis("QZ観光案内システム"), "QZ観光案内システム"},
      {"\xB1\xDE", "ｱﾞ"},
      {"a\r\nb", "a\r\nb"},
      {"\t", kReplacement},
      {"\x1B", kReplacement},
      {"\x7F\x80\xA0\xFD\xFE\xFF",
       kReplacement + kReplacement + kReplacement + kReplacement + kReplacement + kReplacement},
      {"\xEB\xA0!", kReplacement + "!"},  // user-defined
      {"\x85\xF5", kReplacement},         // half-width ligature
      {"\x81\x20x", kReplacement + "x"},  // bad trail byte still ends the character
      {"\xF0\x40", kReplacement},
      {"A\x8A", "A"},  // a lead byte in the last position is not a character
  };
  for (const auto& c : cases) EXPECT_EQ(SjisToUtf8(c.sjis), c.utf8) << c.utf8;
}

TEST(Sjis, CharacterRule) {
  struct Case {
    std::string sjis;
    std::size_t count;
  };
  const Case cases[] = {
      {"", 0},
      {"A", 1},
      {"\x8A\xCF\x8C\xF5", 2},
      {"A\x8A\xCF"
       "B",
       3},
      {"\xB1\xB2", 2},  // half-width katakana are single bytes
      {"A\x8A", 1},     // lead byte in the last position
      {"\x8A\xCF\x8A", 1},
      {"\x81\x81\x81", 1},  // a lead byte as trail byte belongs to the character
      {"\xE0\x40\xFC\xFC", 2},
  };
  for (const auto& c : cases) EXPECT_EQ(CharCount(c.sjis), c.count) << SjisToUtf8(c.sjis);

  const std::string text =
      "A\x8A\xCF"
      "B\x81\x81\x81";
  EXPECT_EQ(CharAt(text, 0), "");
  EXPECT_EQ(CharAt(text, 1), "A");
  EXPECT_EQ(CharAt(text, 2), "\x8A\xCF");
  EXPECT_EQ(CharAt(text, 3), "B");
  EXPECT_EQ(CharAt(text, 4), "\x81\x81");
  EXPECT_EQ(CharAt(text, 5), "");  // the lone lead byte at the end
  EXPECT_EQ(CharAt(text, 6), "");
  EXPECT_EQ(CharAt("", 1), "");
}

}  // namespace
}  // namespace qz
