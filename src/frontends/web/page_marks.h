// What the page hears of the run: each step as it begins (its number for whoever
// watches the page, its texts for a reader, its caption), and the later cues of a
// screen as their moments come.
#pragma once

#include <optional>
#include <string>

#include "frontends/common/english.h"
#include "frontends/web/page_bridge.h"
#include "frontends/web/page_reading.h"
#include "frontends/web/web_bridge.h"
#include "frontends/web/web_host.h"
#include "platform/runtime/observer.h"
#include "platform/runtime/runtime.h"

namespace qz::frontends::web {

class PageMarks final : public runtime::Observer {
 public:
  PageMarks(WebHost& host, double hold) : host_(host), reader_(hold) {}

  // The step's reading waits for its picture to go out, at the next yield, where the
  // screen still stands as the step began (the prompt adds only its own texts).
  void stepBegun(const runtime::StepInfo& info, const machine::Machine& shown) override {
    if (pending_) readStep(shown);
    host_.stepBegun(info.step);
    const std::string kind(runtime::StepKindName(info.kind));
    qz_web_step_begun(info.step, kind.c_str(), info.passStep,
                      runtime::Runtime::current().busyWaited());
    pending_ = info;
    pendingAt_ = host_.now();
  }

  void timePassed(double from, double until, const machine::Machine& machine) override {
    if (pending_) readStep(machine);
    if (const std::optional<Cue> cue =
            reader_.timePassed(from, until, machine, qz_page_captions_shown() != 0))
      qz_page_caption(cue->text.c_str(), cue->start);
  }

  void runEnded(double /*end*/, const machine::Machine& machine) override {
    if (pending_) readStep(machine);
  }

 private:
  void readStep(const machine::Machine& machine) {
    const runtime::StepInfo info = std::move(*pending_);
    pending_.reset();
    const ScreenReading reading = reader_.read(info, machine, pendingAt_);
    const std::string kind(runtime::StepKindName(info.kind));
    const StepLine* line = EnglishTables::BuiltIn().step(info.passStep);
    qz_page_step(info.passStep, kind.c_str(), line != nullptr ? line->slide.c_str() : "",
                 EncodeTexts(reading.texts).c_str());
    qz_page_caption(reading.caption.text.c_str(), reading.caption.start);
  }

  WebHost& host_;
  PageReader reader_;
  std::optional<runtime::StepInfo> pending_;
  double pendingAt_ = 0;
};

}  // namespace qz::frontends::web
