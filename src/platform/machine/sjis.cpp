#include "platform/machine/sjis.h"

#include <iconv.h>

#include <cerrno>
#include <optional>
#include <stdexcept>

namespace qz {
namespace {

constexpr std::string_view kReplacement = "\xEF\xBF\xBD";  // U+FFFD

// One iconv conversion direction, opened once per thread and kept for its lifetime:
// dumps convert every text cell, so opening a handle per character would dominate.
class Converter {
 public:
  Converter(const char* to, const char* from) : cd_(iconv_open(to, from)) {
    if (cd_ == reinterpret_cast<iconv_t>(-1)) {
      throw std::runtime_error(std::string("iconv cannot convert ") + from + " to " + to);
    }
  }
  ~Converter() { iconv_close(cd_); }
  Converter(const Converter&) = delete;
  Converter& operator=(const Converter&) = delete;

  struct Result {
    std::string text;
    std::size_t consumed;  // input bytes converted before the first failure
    bool complete;
  };

  Result convert(std::string_view in) {
    iconv(cd_, nullptr, nullptr, nullptr, nullptr);
    Result result{{}, 0, true};
    // iconv's interface is not const-correct; it only reads the input.
    char* inPtr = const_cast<char*>(in.data());
    std::size_t inLeft = in.size();
    char buffer[256];
    while (inLeft > 0) {
      char* outPtr = buffer;
      std::size_t outLeft = sizeof buffer;
      const std::size_t rc = iconv(cd_, &inPtr, &inLeft, &outPtr, &outLeft);
      result.text.append(buffer, static_cast<std::size_t>(outPtr - buffer));
      if (rc == static_cast<std::size_t>(-1) && errno != E2BIG) {
        result.complete = false;
        break;
      }
    }
    char* outPtr = buffer;
    std::size_t outLeft = sizeof buffer;
    iconv(cd_, nullptr, nullptr, &outPtr, &outLeft);
    result.text.append(buffer, static_cast<std::size_t>(outPtr - buffer));
    result.consumed = in.size() - inLeft;
    return result;
  }

 private:
  iconv_t cd_;
};

Converter& Utf8ToCp932() {
  thread_local Converter converter("CP932", "UTF-8");
  return converter;
}

Converter& Cp932ToUtf8() {
  thread_local Converter converter("UTF-8", "CP932");
  return converter;
}

std::string DecodeOrReplace(std::string_view sjis) {
  auto result = Cp932ToUtf8().convert(sjis);
  return result.complete ? std::move(result.text) : std::string(kReplacement);
}

// The UTF-8 sequence starting at `pos`, for naming the character in an error.
std::string_view Utf8CharAt(std::string_view text, std::size_t pos) {
  std::size_t end = pos + 1;
  while (end < text.size() && (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80) ++end;
  return text.substr(pos, end - pos);
}

constexpr bool IsTrailByte(unsigned char b) {
  return (b >= 0x40 && b <= 0x7E) || (b >= 0x80 && b <= 0xFC);
}

}  // namespace

std::string Sjis(std::string_view utf8) {
  auto result = Utf8ToCp932().convert(utf8);
  if (!result.complete) {
    throw std::invalid_argument("no Shift-JIS form for \"" +
                                std::string(Utf8CharAt(utf8, result.consumed)) + "\" in \"" +
                                std::string(utf8) + "\"");
  }
  return std::move(result.text);
}

std::string HostTextToSjis(std::string_view utf8) {
  std::string out;
  while (!utf8.empty()) {
    // ASCII as it is, as Sjis() keeps it, but nothing that would move the cursor.
    const auto b = static_cast<unsigned char>(utf8[0]);
    if (b < 0x80) {
      out += b < 0x20 || b == 0x7F ? '?' : static_cast<char>(b);
      utf8.remove_prefix(1);
      continue;
    }
    // One character: its lead byte and the continuation bytes it asks for.
    const std::size_t expected = b >= 0xF0 ? 4 : b >= 0xE0 ? 3 : b >= 0xC0 ? 2 : 1;
    std::size_t length = 1;
    while (length < expected && length < utf8.size() &&
           (static_cast<unsigned char>(utf8[length]) & 0xC0) == 0x80)
      ++length;
    const std::string_view character = utf8.substr(0, length);
    utf8.remove_prefix(length);
    const auto second = length > 1 ? static_cast<unsigned char>(character[1]) : 0;
    const bool c1Control = b == 0xC2 && second < 0xA0;
    // The private use area maps onto the user-defined characters: the program's own.
    const bool privateUse = (b == 0xEE) || (b == 0xEF && second < 0xA4);
    auto result = Utf8ToCp932().convert(character);
    if (length == expected && !c1Control && !privateUse && result.complete &&
        !result.text.empty()) {
      out += result.text;
    } else {
      out += '?';
    }
  }
  return out;
}

std::string CutSjisKeepingEnd(std::string_view sjis, std::size_t bytes) {
  if (sjis.size() <= bytes) return std::string(sjis);
  constexpr std::string_view kMark = "...";
  if (bytes < kMark.size()) return std::string(kMark.substr(0, bytes));
  const std::size_t from = sjis.size() - (bytes - kMark.size());
  // Characters are found only from the start: a trail byte can look like a lead byte.
  std::size_t i = 0;
  while (i < from) i += IsLeadByte(static_cast<unsigned char>(sjis[i])) ? 2 : 1;
  return std::string(kMark) + std::string(sjis.substr(std::min(i, sjis.size())));
}

std::string JisToUtf8(std::uint16_t jis) {
  const unsigned row = jis >> 8;
  const unsigned cell = jis & 0xFF;
  // The machine's half-width rows hold the single-byte sets under pseudo-codes.
  if (row == 0x29) {
    return cell >= 0x20 && cell <= 0x7E ? std::string(1, static_cast<char>(cell))
                                        : std::string(kReplacement);
  }
  if (row == 0x2A) {
    return cell >= 0xA1 && cell <= 0xDF ? DecodeOrReplace(std::string(1, static_cast<char>(cell)))
                                        : std::string(kReplacement);
  }
  if (row == 0x2B || row == 0x76 || row < 0x21 || row > 0x7E || cell < 0x21 || cell > 0x7E) {
    return std::string(kReplacement);
  }
  const std::uint16_t sjis = JisToSjis(jis);
  const char bytes[] = {static_cast<char>(sjis >> 8), static_cast<char>(sjis & 0xFF)};
  return DecodeOrReplace(std::string_view(bytes, 2));
}

std::string SjisToUtf8(std::string_view sjis) {
  std::string out;
  out.reserve(sjis.size());
  for (std::size_t i = 0; i < sjis.size(); ++i) {
    const auto b = static_cast<unsigned char>(sjis[i]);
    if (IsLeadByte(b)) {
      if (i + 1 == sjis.size()) break;  // not a character
      const auto trail = static_cast<unsigned char>(sjis[++i]);
      out += IsTrailByte(trail) ? JisToUtf8(SjisToJis(b, trail)) : kReplacement;
    } else if ((b >= 0x20 && b <= 0x7E) || b == '\r' || b == '\n') {
      out += static_cast<char>(b);
    } else if (b >= 0xA1 && b <= 0xDF) {
      out += DecodeOrReplace(sjis.substr(i, 1));
    } else {
      out += kReplacement;
    }
  }
  return out;
}

std::size_t CharCount(std::string_view sjis) {
  std::size_t count = 0;
  for (std::size_t i = 0; i < sjis.size(); ++i) {
    if (IsLeadByte(static_cast<unsigned char>(sjis[i]))) {
      if (i + 1 == sjis.size()) break;
      ++i;
    }
    ++count;
  }
  return count;
}

std::string CharAt(std::string_view sjis, std::size_t index) {
  std::size_t count = 0;
  for (std::size_t i = 0; i < sjis.size(); ++i) {
    std::size_t length = 1;
    if (IsLeadByte(static_cast<unsigned char>(sjis[i]))) {
      if (i + 1 == sjis.size()) break;
      length = 2;
    }
    if (++count == index) return std::string(sjis.substr(i, length));
    i += length - 1;
  }
  return {};
}

}  // namespace qz
