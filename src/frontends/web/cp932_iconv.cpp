// The page's C library converts no CP932, and the platform's Shift-JIS goes through
// iconv. This stands in for the C library's iconv with the two conversions that the
// platform opens, UTF-8 to CP932 and back, over the host's own tables
// (make_cp932_table), so that the page reads and writes the program's texts exactly as
// the native builds do. Both encodings are stateless: there is nothing to reset.
#include <iconv.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdint>
#include <string_view>
#include <vector>

namespace qz::frontends::web {
extern const std::uint8_t kCp932Leads[256];
extern const int kCp932DecodeSize;
extern const std::uint8_t kCp932DecodePacked[];
extern const int kCp932DecodePackedSize;
extern const int kCp932EncodeSize;
extern const std::uint8_t kCp932EncodePacked[];
extern const int kCp932EncodePackedSize;
}  // namespace qz::frontends::web

namespace {

using namespace qz::frontends::web;

enum class Direction { ToCp932, FromCp932 };
Direction gToCp932 = Direction::ToCp932;
Direction gFromCp932 = Direction::FromCp932;

bool Named(const char* name, std::string_view want) {
  std::string_view n(name);
  return std::equal(n.begin(), n.end(), want.begin(), want.end(), [](char a, char b) {
    return (a >= 'a' && a <= 'z' ? static_cast<char>(a - 'a' + 'A') : a) == b;
  });
}
bool IsUtf8(const char* name) { return Named(name, "UTF-8") || Named(name, "UTF8"); }

using Table = std::vector<std::array<std::uint32_t, 2>>;

// A table as make_cp932_table packs it: each row's difference from the one before.
Table Unpack(const std::uint8_t* bytes, int size, int rows) {
  Table table;
  table.reserve(static_cast<std::size_t>(rows));
  const std::uint8_t* end = bytes + size;
  const auto next = [&bytes, end] {
    std::uint64_t v = 0;
    for (int shift = 0; bytes < end; shift += 7) {
      const std::uint8_t b = *bytes++;
      v |= static_cast<std::uint64_t>(b & 0x7F) << shift;
      if ((b & 0x80) == 0) break;
    }
    return v;
  };
  std::int64_t key = 0, value = 0;
  while (bytes < end) {
    key += static_cast<std::int64_t>(next());
    const std::uint64_t d = next();
    value +=
        (d & 1) != 0 ? -static_cast<std::int64_t>(d >> 1) - 1 : static_cast<std::int64_t>(d >> 1);
    table.push_back({static_cast<std::uint32_t>(key), static_cast<std::uint32_t>(value)});
  }
  return table;
}

const Table& DecodeTable() {
  static const Table table = Unpack(kCp932DecodePacked, kCp932DecodePackedSize, kCp932DecodeSize);
  return table;
}
const Table& EncodeTable() {
  static const Table table = Unpack(kCp932EncodePacked, kCp932EncodePackedSize, kCp932EncodeSize);
  return table;
}

// The second column of a table sorted by its first, or -1.
std::int64_t Find(const Table& table, std::uint32_t key) {
  const auto it = std::lower_bound(table.begin(), table.end(), key,
                                   [](const auto& row, std::uint32_t k) { return row[0] < k; });
  return it != table.end() && (*it)[0] == key ? static_cast<std::int64_t>((*it)[1]) : -1;
}

constexpr std::int64_t kDropped = 0xFFFF;  // a character taken with nothing written
constexpr int kIncomplete = 0;
constexpr int kInvalid = -1;

// One UTF-8 character at p: its length, kIncomplete when cut short, kInvalid when the
// bytes are no well-formed UTF-8 (overlong, surrogate, beyond U+10FFFF).
int DecodeUtf8(const unsigned char* p, std::size_t n, std::uint32_t& cp) {
  const unsigned char b = p[0];
  int length = 0;
  std::uint32_t least = 0;
  if (b < 0x80) {
    cp = b;
    return 1;
  } else if (b >= 0xC2 && b <= 0xDF) {
    length = 2, cp = b & 0x1F, least = 0x80;
  } else if (b >= 0xE0 && b <= 0xEF) {
    length = 3, cp = b & 0x0F, least = 0x800;
  } else if (b >= 0xF0 && b <= 0xF4) {
    length = 4, cp = b & 0x07, least = 0x10000;
  } else if (b >= 0xF5 && b <= 0xFD) {
    // Leads of the longer forms that UTF-8 once had: cut short, they are incomplete
    // (as the host's iconv says), and whole they are invalid.
    length = b <= 0xF7 ? 4 : b <= 0xFB ? 5 : 6;
    least = 0x110000;
  } else {
    return kInvalid;
  }
  for (int i = 1; i < length; ++i) {
    if (static_cast<std::size_t>(i) >= n) return kIncomplete;
    if ((p[i] & 0xC0) != 0x80) return kInvalid;
    cp = cp << 6 | (p[i] & 0x3F);
  }
  if (cp < least || cp > 0x10FFFF || (cp >= 0xD800 && cp < 0xE000)) return kInvalid;
  return length;
}

int EncodeUtf8(std::uint32_t cp, unsigned char* out) {
  if (cp < 0x80) {
    out[0] = static_cast<unsigned char>(cp);
    return 1;
  }
  if (cp < 0x800) {
    out[0] = static_cast<unsigned char>(0xC0 | cp >> 6);
    out[1] = static_cast<unsigned char>(0x80 | (cp & 0x3F));
    return 2;
  }
  if (cp < 0x10000) {
    out[0] = static_cast<unsigned char>(0xE0 | cp >> 12);
    out[1] = static_cast<unsigned char>(0x80 | (cp >> 6 & 0x3F));
    out[2] = static_cast<unsigned char>(0x80 | (cp & 0x3F));
    return 3;
  }
  out[0] = static_cast<unsigned char>(0xF0 | cp >> 18);
  out[1] = static_cast<unsigned char>(0x80 | (cp >> 12 & 0x3F));
  out[2] = static_cast<unsigned char>(0x80 | (cp >> 6 & 0x3F));
  out[3] = static_cast<unsigned char>(0x80 | (cp & 0x3F));
  return 4;
}

std::size_t Fail(int error) {
  errno = error;
  return static_cast<std::size_t>(-1);
}

}  // namespace

extern "C" {

iconv_t iconv_open(const char* to, const char* from) {
  if (Named(to, "CP932") && IsUtf8(from)) return &gToCp932;
  if (IsUtf8(to) && Named(from, "CP932")) return &gFromCp932;
  errno = EINVAL;
  return reinterpret_cast<iconv_t>(-1);
}

int iconv_close(iconv_t) { return 0; }

std::size_t iconv(iconv_t cd, char** in, std::size_t* inLeft, char** out, std::size_t* outLeft) {
  if (in == nullptr || *in == nullptr) return 0;
  const Direction direction = *static_cast<Direction*>(cd);
  while (*inLeft > 0) {
    const auto* p = reinterpret_cast<const unsigned char*>(*in);
    unsigned char bytes[4];
    int produced = 0;
    std::size_t consumed = 0;
    if (direction == Direction::ToCp932) {
      std::uint32_t cp = 0;
      const int length = DecodeUtf8(p, *inLeft, cp);
      if (length == kIncomplete) return Fail(EINVAL);
      if (length == kInvalid) return Fail(EILSEQ);
      const std::int64_t code = Find(EncodeTable(), cp);
      if (code < 0) return Fail(EILSEQ);
      if (code != kDropped) {
        if (code > 0xFF) bytes[produced++] = static_cast<unsigned char>(code >> 8);
        bytes[produced++] = static_cast<unsigned char>(code & 0xFF);
      }
      consumed = static_cast<std::size_t>(length);
    } else {
      std::uint32_t code = p[0];
      consumed = 1;
      if (kCp932Leads[p[0]] != 0) {
        if (*inLeft < 2) return Fail(EINVAL);
        code = code << 8 | p[1];
        consumed = 2;
      }
      const std::int64_t cp = Find(DecodeTable(), code);
      if (cp < 0) return Fail(EILSEQ);
      produced = EncodeUtf8(static_cast<std::uint32_t>(cp), bytes);
    }
    if (*outLeft < static_cast<std::size_t>(produced)) return Fail(E2BIG);
    std::copy(bytes, bytes + produced, reinterpret_cast<unsigned char*>(*out));
    *out += produced;
    *outLeft -= static_cast<std::size_t>(produced);
    *in += consumed;
    *inLeft -= consumed;
  }
  return 0;
}

}  // extern "C"
