// The input script as a source: its commands carried out at the yield points, in order.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

#include "frontends/sources/script.h"
#include "platform/runtime/source.h"

namespace qz::frontends {

class ScriptSource final : public runtime::InputSource {
 public:
  // passLength: the prompt steps of a pass, for goto (0 when not known).
  explicit ScriptSource(std::vector<ScriptCommand> commands,
                        std::function<int()> passLength = [] { return 0; })
      : commands_(std::move(commands)), passLength_(std::move(passLength)) {}

  void feed(runtime::Runtime& runtime, bool earlierHolding) override;
  bool holds() const override { return pos_ < commands_.size(); }
  double nextDue(const runtime::Runtime& runtime, bool earlierHolding) const override;
  std::string idleReason() const override;

 private:
  std::vector<ScriptCommand> commands_;
  std::function<int()> passLength_;
  std::size_t pos_ = 0;
  std::optional<double> waitEnd_;
  std::optional<std::uint64_t> clickReads_;
  int readyMatched_ = 0;  // prompt steps matched by ready lines
};

}  // namespace qz::frontends
