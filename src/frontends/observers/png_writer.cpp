#include "frontends/observers/png_writer.h"

#include <png.h>

#include <stdexcept>
#include <string>

#include "frontends/observers/file_output.h"

namespace qz::platform {

static_assert(sizeof(Rgb) == 3, "pixels are handed to libpng as packed RGB bytes");

void WritePng(const std::filesystem::path& path, const Image& image) {
  if (image.width <= 0 || image.height <= 0 ||
      image.pixels.size() != static_cast<std::size_t>(image.width) * image.height) {
    throw OutputError(path, "the image has no pixels");
  }
  png_image png{};
  png.version = PNG_IMAGE_VERSION;
  png.width = static_cast<png_uint_32>(image.width);
  png.height = static_cast<png_uint_32>(image.height);
  png.format = PNG_FORMAT_RGB;
  png.flags = PNG_IMAGE_FLAG_FAST;  // flat colours compress well anyway; dumps come often
  const auto* rgb = reinterpret_cast<const png_byte*>(image.pixels.data());
  std::string bytes(PNG_IMAGE_PNG_SIZE_MAX(png), '\0');
  png_alloc_size_t size = bytes.size();
  if (!png_image_write_to_memory(&png, bytes.data(), &size, 0, rgb, 0, nullptr)) {
    const std::string message = png.message;
    png_image_free(&png);
    throw OutputError(path, message);
  }
  bytes.resize(size);
  WriteFileReplacing(path, bytes);
}

}  // namespace qz::platform
