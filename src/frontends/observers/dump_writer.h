// --dump=DIR: every step's screen and state as DIR/NNNN.png and DIR/NNNN.json.
#pragma once

#include <filesystem>

#include "platform/runtime/observer.h"

namespace qz::platform {

class DumpWriter final : public Observer {
 public:
  explicit DumpWriter(std::filesystem::path dir) : dir_(std::move(dir)) {}
  // Throws OutputError when the folder or a file cannot be written.
  void stepBegun(const StepInfo& step, const Machine& machine) override;

 private:
  std::filesystem::path dir_;
};

}  // namespace qz::platform
