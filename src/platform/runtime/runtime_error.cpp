/*
 * Turns run-time error numbers into exceptions and into the report's Japanese messages. Raise
 * wraps an Err, the place it arose and an optional path in a RuntimeError, whose constructor takes
 * its what() text from ErrorMessage.
 */
#include "platform/runtime/runtime_error.h"

#include <utility>

namespace qz::runtime {

RuntimeError::RuntimeError(int number, std::string where, std::string path)
    : std::runtime_error(std::string(ErrorMessage(number))),
      number_(number),
      where_(std::move(where)),
      path_(std::move(path)) {}

void Raise(Err err, std::string_view where, std::string path) {
  throw RuntimeError(static_cast<int>(err), std::string(where), std::move(path));
}

// The views point at string literals, so they stay valid after the call. An unlisted number is
// accepted and gets the default text.
std::string_view ErrorMessage(int number) {
  switch (number) {
    case 5:
      return "引数が許される範囲ではありません(ERR=5)";
    case 6:
      return "計算結果がオーバーフローしました(ERR=6)";
    case 7:
      return "メモリが足りません(ERR=7)";
    case 14:
      return "文字領域が足りません(ERR=14)";
    case 53:
      return "ファイルが見つかりません(ERR=53)";
    case 57:
      return "I/O デバイス に異常があります(ERR=57)";
    case 62:
      return "ファイルの終わりに達しました(ERR=62)";
    case 64:
      return "ファイル名が不適切です(ERR=64)";
    case 67:
      return "ファイルが多すぎます(ERR=67)";
    case 68:
      return "デバイスが準備されていません(ERR=68)";
    // The dot is the half-width one (A5h in the run-time's table).
    case 70:
      return "ファイル･ディスクが書き込み禁止です(ERR=70)";
    case 71:
      return "ディスクが準備されていません(ERR=71)";
    case 72:
      return "ディスクが異常です(ERR=72)";
    case 75:
      return "パス名が不適切です(ERR=75)";
    case 76:
      return "パス名が見つかりません(ERR=76)";
    // The run-time prints the question marks literally, not the number.
    default:
      // The backslash keeps the two question marks and the closing parenthesis from forming a
      // trigraph, which older language modes read as a bracket.
      return "未定義のエラーが発生しました(ERR=?\?)";
  }
}

}  // namespace qz::runtime
