// --dump=DIR: every step's screen and state as DIR/NNNN.png and DIR/NNNN.json.
#pragma once

#include <filesystem>
#include <string>

#include "platform/runtime/observer.h"

namespace qz::frontends {

class DumpWriter final : public runtime::Observer {
 public:
  explicit DumpWriter(std::filesystem::path dir) : dir_(std::move(dir)) {}
  // Throws OutputError when the folder or a file cannot be written.
  void stepBegun(const runtime::StepInfo& step, const machine::Machine& machine) override;

  // For a summary of the run: the steps written, and why the writing stopped if it did.
  int written() const { return written_; }
  const std::string& failure() const { return failure_; }

 private:
  std::filesystem::path dir_;
  int written_ = 0;
  std::string failure_;
};

}  // namespace qz::frontends
