// The input script as a source: its commands carried out at the yield points, in order.
#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "frontends/sources/script.h"
#include "platform/runtime/source.h"

namespace qz::platform {

class ScriptSource final : public InputSource {
 public:
  explicit ScriptSource(std::vector<ScriptCommand> commands) : commands_(std::move(commands)) {}

  void feed(Runtime& runtime, bool earlierHolding) override;
  bool holds() const override { return pos_ < commands_.size(); }
  double nextDue(const Runtime& runtime, bool earlierHolding) const override;
  std::string idleReason() const override;

 private:
  std::vector<ScriptCommand> commands_;
  std::size_t pos_ = 0;
  std::optional<double> waitEnd_;
  std::optional<std::uint64_t> clickReads_;
  int readyMatched_ = 0;  // prompt steps matched by ready lines
};

}  // namespace qz::platform
