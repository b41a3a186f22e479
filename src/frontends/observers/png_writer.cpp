#include "frontends/observers/png_writer.h"

#include <png.h>
#include <zlib.h>

#include <algorithm>
#include <array>
#include <csetjmp>
#include <cstdint>
#include <cstring>
#include <stdexcept>
#include <utility>
#include <vector>

#include "frontends/observers/file_output.h"

namespace qz::frontends {
namespace {

static_assert(sizeof(machine::Rgb) == 3, "pixels are handed to libpng as packed RGB bytes");

// The picture as libpng takes it: packed rows of palette indexes, or the RGB pixels.
struct Rows {
  int bitDepth = 8;
  int colourType = PNG_COLOR_TYPE_RGB;
  std::vector<png_color> palette;
  std::size_t rowBytes = 0;
  std::vector<png_byte> indexed;  // empty for RGB
  const png_byte* data = nullptr;
};

std::uint32_t Key(machine::Rgb c) { return c.r | static_cast<std::uint32_t>(c.g) << 8 | c.b << 16; }

template <int depth, std::size_t... k>
png_byte PackByte(const std::uint8_t* in, std::index_sequence<k...>) {
  constexpr std::size_t last = sizeof...(k) - 1;
  return static_cast<png_byte>(((in[k] << (depth * (last - k))) | ...));
}

// `8 / depth` indexes of `depth` bits into each byte, the leftmost pixel in the high bits.
// `out` may be `in`: a byte is written only after the indexes it holds were read.
template <int depth>
void Pack(const std::uint8_t* in, std::size_t width, png_byte* out) {
  constexpr std::size_t perByte = 8 / depth;
  std::size_t x = 0;
  for (; x + perByte <= width; x += perByte) {
    *out++ = PackByte<depth>(in + x, std::make_index_sequence<perByte>());
  }
  if (x < width) {
    std::array<std::uint8_t, perByte> tail{};
    std::copy(in + x, in + width, tail.begin());
    *out = PackByte<depth>(tail.data(), std::make_index_sequence<perByte>());
  }
}

// The length of the run of pixels equal to pixels[0], at most `left`. Screens are
// mostly long runs: sixteen pixels are compared at a time.
std::size_t RunLength(const machine::Rgb* pixels, std::size_t left) {
  std::array<machine::Rgb, 16> same;
  same.fill(pixels[0]);
  std::size_t n = 1;
  while (n + same.size() <= left && std::memcmp(pixels + n, same.data(), sizeof same) == 0) {
    n += same.size();
  }
  while (n < left && pixels[n] == pixels[0]) ++n;
  return n;
}

// Colours in the order they first appear, so that the same screen gives the same file.
bool Index(const machine::Image& image, Rows& rows) {
  std::array<std::uint32_t, 256> colours{};
  std::size_t count = 0;
  const std::size_t size = image.pixels.size();
  rows.indexed.resize(size);
  for (std::size_t i = 0; i < size;) {
    const std::uint32_t c = Key(image.pixels[i]);
    std::size_t k = 0;
    while (k < count && colours[k] != c) ++k;
    if (k == count) {
      if (count == colours.size()) return false;
      colours[count++] = c;
    }
    const std::size_t run = RunLength(image.pixels.data() + i, size - i);
    std::memset(rows.indexed.data() + i, static_cast<int>(k), run);
    i += run;
  }
  const int depth = count <= 2 ? 1 : count <= 4 ? 2 : count <= 16 ? 4 : 8;
  const auto width = static_cast<std::size_t>(image.width);
  rows.bitDepth = depth;
  rows.colourType = PNG_COLOR_TYPE_PALETTE;
  rows.rowBytes = (width * static_cast<std::size_t>(depth) + 7) / 8;
  for (int y = 0; y < image.height && depth < 8; ++y) {
    const std::uint8_t* in = rows.indexed.data() + static_cast<std::size_t>(y) * width;
    png_byte* out = rows.indexed.data() + static_cast<std::size_t>(y) * rows.rowBytes;
    switch (depth) {
      case 1:
        Pack<1>(in, width, out);
        break;
      case 2:
        Pack<2>(in, width, out);
        break;
      default:
        Pack<4>(in, width, out);
        break;
    }
  }
  rows.indexed.resize(rows.rowBytes * static_cast<std::size_t>(image.height));
  for (std::size_t k = 0; k < count; ++k) {
    rows.palette.push_back({static_cast<png_byte>(colours[k]),
                            static_cast<png_byte>(colours[k] >> 8),
                            static_cast<png_byte>(colours[k] >> 16)});
  }
  rows.data = rows.indexed.data();
  return true;
}

struct Output {
  std::string bytes;
  std::string error;
};

void Append(png_structp png, png_bytep data, png_size_t size) {
  static_cast<Output*>(png_get_io_ptr(png))
      ->bytes.append(reinterpret_cast<const char*>(data), size);
}
void Flush(png_structp) {}
void OnError(png_structp png, png_const_charp message) {
  static_cast<Output*>(png_get_error_ptr(png))->error = message;
  png_longjmp(png, 1);
}
void OnWarning(png_structp, png_const_charp) {}

// Only trivially destructible locals here: libpng reports errors by longjmp.
bool Encode(png_structp png, png_infop info, const machine::Image& image, const Rows& rows) {
  if (setjmp(png_jmpbuf(png))) return false;
  // Screens are large areas of one colour: the fastest level finds their runs nearly as
  // well as the default one, in a third of the time; filters only help photographs.
  png_set_compression_level(png, 1);
  png_set_check_for_invalid_index(png, 0);  // the indexes were made from the palette
  png_set_filter(png, PNG_FILTER_TYPE_BASE,
                 rows.colourType == PNG_COLOR_TYPE_PALETTE ? PNG_FILTER_NONE : PNG_FILTER_SUB);
  png_set_IHDR(png, info, static_cast<png_uint_32>(image.width),
               static_cast<png_uint_32>(image.height), rows.bitDepth, rows.colourType,
               PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_BASE, PNG_FILTER_TYPE_BASE);
  if (!rows.palette.empty()) {
    png_set_PLTE(png, info, rows.palette.data(), static_cast<int>(rows.palette.size()));
  }
  png_write_info(png, info);
  for (int y = 0; y < image.height; ++y) {
    png_write_row(png, rows.data + static_cast<std::size_t>(y) * rows.rowBytes);
  }
  png_write_end(png, info);
  return true;
}

}  // namespace

std::string EncodePng(const machine::Image& image, const std::string& what) {
  if (image.width <= 0 || image.height <= 0 ||
      image.pixels.size() != static_cast<std::size_t>(image.width) * image.height) {
    throw std::runtime_error("cannot write " + what + ": the image has no pixels");
  }
  Rows rows;
  if (!Index(image, rows)) {
    rows = Rows{};
    rows.rowBytes = static_cast<std::size_t>(image.width) * sizeof(machine::Rgb);
    rows.data = reinterpret_cast<const png_byte*>(image.pixels.data());
  }
  Output output;
  output.bytes.reserve(rows.rowBytes * static_cast<std::size_t>(image.height) / 8);
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, &output, OnError, OnWarning);
  png_infop info = png ? png_create_info_struct(png) : nullptr;
  if (!info) {
    png_destroy_write_struct(&png, nullptr);
    throw std::runtime_error("cannot write " + what + ": out of memory");
  }
  png_set_write_fn(png, &output, Append, Flush);
  const bool done = Encode(png, info, image, rows);
  png_destroy_write_struct(&png, &info);
  if (!done) throw std::runtime_error("cannot write " + what + ": " + output.error);
  return std::move(output.bytes);
}

void WritePng(const std::filesystem::path& path, const machine::Image& image) {
  WriteFileReplacing(path, EncodePng(image, path.string()));
}

}  // namespace qz::frontends
