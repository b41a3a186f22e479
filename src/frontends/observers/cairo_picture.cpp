/*
 * Converts between the machine's images and cairo's image surfaces one pixel at a time, and turns
 * cairo's error statuses into exceptions.
 */
#include "frontends/observers/cairo_picture.h"

#include <cstdint>
#include <cstring>

namespace qz::frontends::cairo {

void Check(cairo_status_t status, const std::string& what) {
  if (status != CAIRO_STATUS_SUCCESS)
    throw std::runtime_error(what + ": " + cairo_status_to_string(status));
}

Surface FromImage(const machine::Image& image) {
  // Cairo reports a failed creation through the surface's status, not a null pointer, so the
  // status is checked before the pixels are touched; if the check throws, the owner still frees
  // the surface.
  Surface surface(cairo_image_surface_create(CAIRO_FORMAT_RGB24, image.width, image.height));
  Check(cairo_surface_status(surface.get()), "cannot make a picture");
  cairo_surface_flush(surface.get());
  unsigned char* data = cairo_image_surface_get_data(surface.get());
  const int stride = cairo_image_surface_get_stride(surface.get());
  for (int y = 0; y < image.height; ++y) {
    // The stride counts bytes and may exceed four per pixel, so each row is found from the byte
    // pointer, not by width.
    auto* row = reinterpret_cast<std::uint32_t*>(data + static_cast<std::ptrdiff_t>(y) * stride);
    for (int x = 0; x < image.width; ++x) {
      const machine::Rgb p = image.at(x, y);
      // Red 0x12, green 0x34, blue 0x56 become 0x00123456.
      row[x] = (std::uint32_t{p.r} << 16) | (std::uint32_t{p.g} << 8) | p.b;
    }
  }
  // Cairo must be told that its pixels were changed directly.
  cairo_surface_mark_dirty(surface.get());
  return surface;
}

machine::Image ToImage(cairo_surface_t* surface) {
  // Finishes pending drawing before the memory is read.
  cairo_surface_flush(surface);
  machine::Image image;
  image.width = cairo_image_surface_get_width(surface);
  image.height = cairo_image_surface_get_height(surface);
  image.pixels.resize(static_cast<std::size_t>(image.width) * image.height);
  const unsigned char* data = cairo_image_surface_get_data(surface);
  const int stride = cairo_image_surface_get_stride(surface);
  for (int y = 0; y < image.height; ++y) {
    const auto* row =
        reinterpret_cast<const std::uint32_t*>(data + static_cast<std::ptrdiff_t>(y) * stride);
    for (int x = 0; x < image.width; ++x) {
      const std::uint32_t v = row[x];
      image.pixels[static_cast<std::size_t>(y) * image.width + x] = {
          static_cast<std::uint8_t>(v >> 16), static_cast<std::uint8_t>(v >> 8),
          static_cast<std::uint8_t>(v)};
    }
  }
  return image;
}

}  // namespace qz::frontends::cairo
