// Writes the character generator's fixed glyphs as a C++ source, read from the
// Shinonome 16-dot PCF fonts: make_glyph_rom <16x16 JIS X 0208> <8x16 JIS X 0201> <out.cpp>
//
// FreeType gives a PCF font whose charset is not ISO 10646 / 8859-1 a single charmap of
// encoding FT_ENCODING_NONE that maps the font's own codes (JIS row << 8 | cell for JIS X
// 0208, the byte for JIS X 0201), and selects no charmap by itself, so we select it.
#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_BDF_H

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iostream>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "platform/machine/glyph_rom.h"

namespace {

constexpr int kCellHeight = 16;
constexpr int kFirst = 0x21;
constexpr int kLast = 0x7E;
constexpr int kHalfRowFirst = 0x29;
constexpr int kHalfRows = 3;

using Half = std::array<std::uint8_t, kCellHeight>;

struct Cell {
  Half left{};
  Half right{};
};

class Font {
 public:
  Font(FT_Library lib, const std::string& path, std::string_view registry, int width)
      : path_(path), width_(width) {
    if (FT_New_Face(lib, path.c_str(), 0, &face_) != 0) fail("cannot open");
    const char* encoding = nullptr;
    const char* reg = nullptr;
    if (FT_Get_BDF_Charset_ID(face_, &encoding, &reg) != 0 || reg == nullptr ||
        !std::string_view(reg).starts_with(registry))
      fail("is not a " + std::string(registry) + " font");
    FT_CharMap native = nullptr;
    for (int i = 0; i < face_->num_charmaps; ++i)
      if (face_->charmaps[i]->encoding == FT_ENCODING_NONE) native = face_->charmaps[i];
    if (native == nullptr || FT_Set_Charmap(face_, native) != 0) fail("has no native charmap");
    if (face_->num_fixed_sizes < 1 || FT_Select_Size(face_, 0) != 0) fail("has no bitmap strike");
    if (face_->available_sizes[0].height != kCellHeight || face_->available_sizes[0].width != width)
      fail("is not " + std::to_string(width) + " x 16");
    ascent_ = static_cast<int>(face_->size->metrics.ascender >> 6);
  }
  Font(const Font&) = delete;
  Font& operator=(const Font&) = delete;
  ~Font() { FT_Done_Face(face_); }

  // The glyph placed in its cell: the bitmap's top is counted up from the baseline,
  // which lies `ascent` lines below the cell's top. Dots outside the cell are dropped.
  std::optional<Cell> cell(unsigned long code) const {
    const FT_UInt index = FT_Get_Char_Index(face_, code);
    if (index == 0) return std::nullopt;
    if (FT_Load_Glyph(face_, index, FT_LOAD_RENDER | FT_LOAD_TARGET_MONO) != 0)
      fail("cannot load glyph " + std::to_string(code));
    const FT_GlyphSlot slot = face_->glyph;
    const FT_Bitmap& bm = slot->bitmap;
    if (bm.pixel_mode != FT_PIXEL_MODE_MONO) fail("gives a glyph that is not monochrome");
    Cell out;
    for (unsigned r = 0; r < bm.rows; ++r) {
      const int line = ascent_ - slot->bitmap_top + static_cast<int>(r);
      if (line < 0 || line >= kCellHeight) continue;
      const unsigned char* src = bm.buffer + static_cast<std::ptrdiff_t>(r) * bm.pitch;
      for (unsigned x = 0; x < bm.width; ++x) {
        if (((src[x / 8] >> (7 - x % 8)) & 1) == 0) continue;
        const int col = slot->bitmap_left + static_cast<int>(x);
        if (col < 0 || col >= width_) continue;
        Half& half = col < 8 ? out.left : out.right;
        half[line] |= static_cast<std::uint8_t>(0x80 >> (col % 8));
      }
    }
    return out;
  }

 private:
  [[noreturn]] void fail(const std::string& what) const {
    throw std::runtime_error(path_ + ": " + what);
  }

  std::string path_;
  int width_;
  FT_Face face_ = nullptr;
  int ascent_ = 0;
};

constexpr int HalfIndex(int code) { return ((code >> 8) - kHalfRowFirst) * 256 + (code & 0xFF); }
static_assert(std::extent_v<decltype(qz::machine::rom::Tables::halfWidth)> == kHalfRows * 256,
              "the half-width table holds rows 29h-2Bh");

// The machine's half-width bi (2A77h): the katakana hi with the voicing mark moved up
// one line and three dots right, so that it clears the hi's arm and stays in the cell.
Half HalfWidthBi(const Font& roman) {
  const auto hi = roman.cell(0xCB);
  const auto mark = roman.cell(0xDE);
  if (!hi || !mark) throw std::runtime_error("the 8 x 16 font lacks hi or the voicing mark");
  Half bi = hi->left;
  for (int line = 1; line < kCellHeight; ++line) bi[line - 1] |= mark->left[line] >> 3;
  return bi;
}

// The tables packed, with the unpacking that the program runs at its start; the packing
// is checked against the tables before anything is written.
void Generate(const Font& kanji, const Font& roman, std::ostream& os) {
  auto tables = std::make_unique<qz::machine::rom::Tables>();
  for (int row = kFirst; row <= kLast; ++row) {
    for (int cellByte = kFirst; cellByte <= kLast; ++cellByte) {
      const auto glyph = kanji.cell(static_cast<unsigned long>(row << 8 | cellByte));
      if (!glyph) continue;
      auto* out = tables->fullWidth[(row - kFirst) * (kLast - kFirst + 1) + (cellByte - kFirst)];
      std::copy(glyph->left.begin(), glyph->left.end(), out);
      std::copy(glyph->right.begin(), glyph->right.end(), out + kCellHeight);
    }
  }
  const auto setHalf = [&tables](int code, const Half& h) {
    std::copy(h.begin(), h.end(), tables->halfWidth[HalfIndex(code)]);
  };
  for (int c = 0x20; c <= 0x7E; ++c)
    if (auto g = roman.cell(static_cast<unsigned long>(c))) setHalf(0x2900 + c, g->left);
  for (int c = 0xA1; c <= 0xDF; ++c)
    if (auto g = roman.cell(static_cast<unsigned long>(c))) setHalf(0x2A00 + c, g->left);
  setHalf(0x2A77, HalfWidthBi(roman));

  const std::vector<std::uint8_t> packed = qz::machine::rom::Pack(*tables);
  auto back = std::make_unique<qz::machine::rom::Tables>();
  if (!qz::machine::rom::Unpack(packed, *back) ||
      std::memcmp(back.get(), tables.get(), sizeof *tables) != 0)
    throw std::runtime_error("the packed glyphs do not unpack to the tables");

  os << "// Generated by tools/make_glyph_rom from the Shinonome 16-dot fonts; do not edit.\n"
        "#include \"platform/machine/glyph_rom.h\"\n\n"
        "namespace qz::machine::rom {\n"
        "namespace {\n\n"
        "const std::uint8_t kPacked[] = {";
  for (std::size_t i = 0; i < packed.size(); ++i)
    os << (i % 24 == 0 ? "\n" : "") << static_cast<int>(packed[i]) << ',';
  os << "\n};\n\n"
        "}  // namespace\n\n"
        "const Tables& Glyphs() {\n"
        "  static const Tables* const tables = [] {\n"
        "    static Tables unpacked{};\n"
        "    Unpack(kPacked, unpacked);\n"
        "    return &unpacked;\n"
        "  }();\n"
        "  return *tables;\n"
        "}\n\n"
        "}  // namespace qz::machine::rom\n";
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 4) {
    std::cerr << "usage: make_glyph_rom <shnmk16.pcf.gz> <shnm8x16r.pcf.gz> <out.cpp>\n";
    return 2;
  }
  FT_Library lib = nullptr;
  if (FT_Init_FreeType(&lib) != 0) {
    std::cerr << "make_glyph_rom: cannot start FreeType\n";
    return 1;
  }
  int status = 0;
  try {
    const Font kanji(lib, argv[1], "JISX0208", 16);
    const Font roman(lib, argv[2], "JISX0201", 8);
    // Written to a side file first, so a failed run leaves no half-written source for
    // the build to compile.
    const std::string tmp = std::string(argv[3]) + ".tmp";
    {
      std::ofstream os(tmp, std::ios::binary | std::ios::trunc);
      Generate(kanji, roman, os);
      if (!os.flush()) throw std::runtime_error(tmp + ": cannot write");
    }
    if (std::rename(tmp.c_str(), argv[3]) != 0) throw std::runtime_error("cannot rename " + tmp);
  } catch (const std::exception& e) {
    std::cerr << "make_glyph_rom: " << e.what() << '\n';
    status = 1;
  }
  FT_Done_FreeType(lib);
  return status;
}
