// Screens handed to cairo, and cairo's pixels read back: for what draws with cairo.
#pragma once

#include <cairo.h>

#include <memory>
#include <stdexcept>
#include <string>

#include "platform/machine/composite.h"

namespace qz::frontends::cairo {

struct SurfaceDeleter {
  void operator()(cairo_surface_t* s) const { cairo_surface_destroy(s); }
};
struct ContextDeleter {
  void operator()(cairo_t* c) const { cairo_destroy(c); }
};
using Surface = std::unique_ptr<cairo_surface_t, SurfaceDeleter>;
using Context = std::unique_ptr<cairo_t, ContextDeleter>;

// An RGB24 surface holding the picture's pixels.
Surface FromImage(const machine::Image& image);
// The surface's pixels as an Image (alpha dropped).
machine::Image ToImage(cairo_surface_t* surface);

// Throws std::runtime_error naming `what` when cairo reports an error.
void Check(cairo_status_t status, const std::string& what);

}  // namespace qz::frontends::cairo
