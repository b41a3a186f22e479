/*
 * Escapes the path through Printable before it enters the message; the reason is added as given.
 */
#include "platform/runtime/output_error.h"

#include <string>

#include "platform/runtime/printable.h"

namespace qz::runtime {

OutputError::OutputError(const std::filesystem::path& path, std::string_view why)
    : std::runtime_error("cannot write " + Printable(path.string()) + ": " + std::string(why)) {}

}  // namespace qz::runtime
