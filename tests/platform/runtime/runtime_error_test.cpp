#include "platform/runtime/runtime_error.h"

#include <gtest/gtest.h>

#include <string>

#include "platform/machine/sjis.h"

namespace qz::runtime {
namespace {

TEST(RuntimeError, MessagesOfTheTable) {
  struct Case {
    int number;
    const char* message;
  };
  // The ones whose exact text is easy to get wrong, and the fall-back.
  const Case cases[] = {
      {5, "引数が許される範囲ではありません(ERR=5)"},
      {6, "計算結果がオーバーフローしました(ERR=6)"},
      {57, "I/O デバイス に異常があります(ERR=57)"},
      {62, "ファイルの終わりに達しました(ERR=62)"},
      {70, "ファイル\uFF65ディスクが書き込み禁止です(ERR=70)"},
      {0, "未定義のエラーが発生しました(ERR=?\?)"},
      {8, "未定義のエラーが発生しました(ERR=?\?)"},
      {61, "未定義のエラーが発生しました(ERR=?\?)"},
      {-6, "未定義のエラーが発生しました(ERR=?\?)"},
      {255, "未定義のエラーが発生しました(ERR=?\?)"},
  };
  for (const auto& c : cases) EXPECT_EQ(ErrorMessage(c.number), c.message) << c.number;
}

// The report prints the message on the text plane, so each must have a Shift-JIS form
// and carry its own number.
TEST(RuntimeError, EveryMessageIsPrintableAndNamesItsNumber) {
  for (int n : {5, 6, 7, 14, 53, 57, 62, 64, 67, 68, 70, 71, 72, 75, 76}) {
    const std::string message(ErrorMessage(n));
    EXPECT_NE(message.find("(ERR=" + std::to_string(n) + ")"), std::string::npos) << message;
    EXPECT_NO_THROW(Sjis(message)) << message;
  }
  EXPECT_NE(Sjis(ErrorMessage(70)).find('\xA5'), std::string::npos);
}

TEST(RuntimeError, RaiseCarriesNumberPlaceAndPath) {
  try {
    Raise(Err::FileNotFound, "LoadFontFile", "A:\\MNT.DAT");
    FAIL() << "no exception";
  } catch (const RuntimeError& e) {
    EXPECT_EQ(e.number(), 53);
    EXPECT_EQ(e.where(), "LoadFontFile");
    EXPECT_EQ(e.path(), "A:\\MNT.DAT");
    EXPECT_STREQ(e.what(), "ファイルが見つかりません(ERR=53)");
  }
  const RuntimeError unknown(99, "MOUSE");
  EXPECT_EQ(unknown.path(), "");
  EXPECT_STREQ(unknown.what(), "未定義のエラーが発生しました(ERR=?\?)");
}

}  // namespace
}  // namespace qz::runtime
