// An output that cannot be written: the run ends with status 1, its message (which
// names the path once) said once.
#pragma once

#include <filesystem>
#include <stdexcept>
#include <string_view>

namespace qz::runtime {

class OutputError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
  // "cannot write PATH: why", the path shown as printable text.
  OutputError(const std::filesystem::path& path, std::string_view why);
};

}  // namespace qz::runtime
