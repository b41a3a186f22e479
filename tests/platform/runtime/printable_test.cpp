#include "platform/runtime/printable.h"

#include <gtest/gtest.h>

namespace qz::runtime {
namespace {

struct PrintableCase {
  const char* name;
  std::string in;
  std::string out;
};

void PrintTo(const PrintableCase& c, std::ostream* os) { *os << c.name; }

const PrintableCase kCases[] = {
    {"PlainAscii", "DAT/MNT.DAT", "DAT/MNT.DAT"},
    {"JapaneseKept", "/home/日本語/MNT.DAT", "/home/日本語/MNT.DAT"},
    {"EscapeSequence", "\x1b[2J", "\\x1b[2J"},
    {"NewlineAndTab", "a\nb\tc\r", "a\\x0ab\\x09c\\x0d"},
    // Would end the message where it stands.
    {"NulByte", std::string("before\0after", 12), "before\\x00after"},
    {"Delete", "\x7f", "\\x7f"},
    // CSI as one C1 character: some terminals act on it as on ESC [.
    {"C1Control",
     "\xc2\x9b"
     "2J",
     "\\xc2\\x9b2J"},
    {"InvalidByte",
     "a\xff"
     "b",
     "a\\xffb"},
    {"CutSequence", "\xe6\x97", "\\xe6\\x97"},
    {"Overlong", "\xc0\xaf", "\\xc0\\xaf"},
    {"Surrogate", "\xed\xa0\x80", "\\xed\\xa0\\x80"},
    {"Backslash", "DAT\\MNT.DAT", "DAT\\MNT.DAT"},
    {"AtTheLimit", std::string(200, 'x'), std::string(200, 'x')},
    {"BeyondTheLimit", std::string(10'000'000, 'x'), std::string(200, 'x') + "..."},
    // Characters are counted, not bytes; an escape counts as the one it stands for.
    {"LimitInCharacters", std::string(199, 'x') + "日本", std::string(199, 'x') + "日..."},
    {"LimitWithEscapes", std::string(300, '\x1b'),
     [] {
       std::string s;
       for (int i = 0; i < 200; ++i) s += "\\x1b";
       return s + "...";
     }()},
};

class PrintableText : public ::testing::TestWithParam<PrintableCase> {};

TEST_P(PrintableText, IsEscapedAndCut) { EXPECT_EQ(Printable(GetParam().in), GetParam().out); }

INSTANTIATE_TEST_SUITE_P(Values, PrintableText, ::testing::ValuesIn(kCases),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace qz::runtime
