// --dump=DIR: every step's screen and state as DIR/NNNN.png and DIR/NNNN.json.
#pragma once

#include <filesystem>

#include "platform/runtime/observer.h"

namespace qz::frontends {

class DumpWriter final : public runtime::Observer {
 public:
  explicit DumpWriter(std::filesystem::path dir) : dir_(std::move(dir)) {}
  // Throws OutputError when the folder or a file cannot be written.
  void stepBegun(const runtime::StepInfo& step, const machine::Machine& machine) override;

 private:
  std::filesystem::path dir_;
};

}  // namespace qz::frontends
