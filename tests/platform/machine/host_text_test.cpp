// Host text (paths) on the Shift-JIS text plane.
#include <gtest/gtest.h>

#include "platform/machine/sjis.h"

namespace qz {
namespace {

TEST(HostTextToSjis, ConvertsWhatShiftJisHasAndMarksTheRest) {
  EXPECT_EQ(HostTextToSjis("/home/user/MNT.DAT"), "/home/user/MNT.DAT");
  EXPECT_EQ(HostTextToSjis("/home/日本語"), "/home/" + Sjis("日本語"));
  EXPECT_EQ(HostTextToSjis("ｶﾀｶﾅ"), Sjis("ｶﾀｶﾅ"));
  // Characters Shift-JIS lacks, one "?" each.
  EXPECT_EQ(HostTextToSjis("a😀b€c"), "a?b?c");
  // Bytes that are not UTF-8: a lone continuation byte, a cut sequence, an invalid
  // lead byte; the character after each is kept.
  EXPECT_EQ(HostTextToSjis("a\x80"
                           "b"),
            "a?b");
  EXPECT_EQ(HostTextToSjis("\xe6\x97"
                           "b"),
            "?b");
  EXPECT_EQ(HostTextToSjis("\xff日"), "?" + Sjis("日"));
  // Control characters would move the cursor on the text plane.
  EXPECT_EQ(HostTextToSjis("a\x1b[2J\nb\x7f"), "a?[2J?b?");
  EXPECT_EQ(HostTextToSjis("\xc2\x85"), "?");
  // The private use area maps onto the user-defined characters: the program's own.
  EXPECT_EQ(HostTextToSjis("\xee\x80\x80"), "?");
}

TEST(CutSjisKeepingEnd, KeepsTheEndFromACharacterBoundary) {
  const std::string kanji = Sjis("日本語のパス");  // 12 bytes, 6 characters
  EXPECT_EQ(CutSjisKeepingEnd(kanji, 12), kanji);
  EXPECT_EQ(CutSjisKeepingEnd(kanji, 9), "..." + Sjis("のパス"));
  // 8 bytes: "..." and 5 bytes would begin on a trail byte; 4 bytes are kept.
  EXPECT_EQ(CutSjisKeepingEnd(kanji, 8), "..." + Sjis("パス"));
  EXPECT_EQ(CutSjisKeepingEnd("abcdefgh", 6), "...fgh");
  // Mixed: a trail byte in 40h-7Eh looks like ASCII, one in 81h-9Fh like a lead byte.
  const std::string mixed = "xyz" + Sjis("ソ") + Sjis("亜") + "b";  // 83 5C, 88 9F
  EXPECT_EQ(CutSjisKeepingEnd(mixed, 7), "..." + Sjis("亜") + "b");
  EXPECT_EQ(CutSjisKeepingEnd(mixed, 5), "...b");
}

TEST(CutSjisKeepingEnd, NeverLeavesHalfACharacterAtAnyWidth) {
  const std::string text = HostTextToSjis("/tmp/ディレクトリ/日本語/ｶﾅ/file") + Sjis("ソ表能");
  for (std::size_t bytes = 3; bytes <= text.size(); ++bytes) {
    const std::string cut = CutSjisKeepingEnd(text, bytes);
    EXPECT_LE(cut.size(), bytes);
    ASSERT_TRUE(text.ends_with(cut.substr(cut.starts_with("...") ? 3 : 0)));
    // The kept end is whole characters: counted from the start of the text, its
    // first byte begins a character.
    const std::size_t from = text.size() - (cut.size() - (cut.starts_with("...") ? 3 : 0));
    std::size_t i = 0;
    while (i < from) i += IsLeadByte(static_cast<unsigned char>(text[i])) ? 2 : 1;
    EXPECT_EQ(i, from) << bytes;
  }
}

}  // namespace
}  // namespace qz
