// A headless machine with its runtime installed, for tests that call the program's
// routines directly.
#pragma once

#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "frontends/common/emulated_host.h"
#include "frontends/observers/dump_writer.h"
#include "frontends/observers/wav_recorder.h"
#include "frontends/sources/autoplay_source.h"
#include "frontends/sources/script_source.h"
#include "platform/machine/machine.h"
#include "platform/runtime/runtime.h"

namespace qz::test {

// The run's settings and the sources and observers a test asks for.
struct TestSettings : runtime::RunSettings {
  std::optional<std::vector<frontends::ScriptCommand>> script;
  std::optional<double> autoplay;
  std::optional<int> passes;
  std::optional<std::filesystem::path> dumpDir;
  std::optional<std::filesystem::path> wavPath;
  // Called at the start of every step, after its dump: tests look at the machine here.
  std::function<void(const runtime::StepInfo&, const machine::Machine&)> onStep;
};

// Every prompt is answered at once (autoplay 0: a space at a pause, N at the quit
// dialog, a key at the error report), the environment is empty, the clock starts
// at 1991-04-15 09:00:00.
inline TestSettings DefaultSettings() {
  TestSettings settings;
  settings.autoplay = 0.0;
  settings.environment = [](std::string_view) -> std::optional<std::string> { return {}; };
  return settings;
}

// An environment whose DAT is the project's assets/, where the font file is.
inline auto AssetsEnvironment() {
  return [](std::string_view name) -> std::optional<std::string> {
    if (name == "DAT") return std::string(QZ_SOURCE_DIR) + "/assets";
    return std::nullopt;
  };
}

// An environment of the given variables only.
inline auto EnvironmentOf(std::map<std::string, std::string> vars) {
  return [vars = std::move(vars)](std::string_view name) -> std::optional<std::string> {
    if (auto it = vars.find(std::string(name)); it != vars.end()) return it->second;
    return std::nullopt;
  };
}

// The notes the beeper played, in order.
class NoteLog final : public runtime::Observer {
 public:
  void notePlayed(const machine::Note& note) override { notes.push_back(note); }
  std::vector<machine::Note> notes;
};

class TestRuntime {
 public:
  explicit TestRuntime(TestSettings settings = DefaultSettings(),
                       machine::ColourOrder order = machine::ColourOrder::Default,
                       bool mouseInstalled = true)
      : machine_(order, mouseInstalled),
        runtime_(machine_, host_, static_cast<runtime::RunSettings&>(settings)) {
    if (settings.script) runtime_.addSource(script_.emplace(std::move(*settings.script)));
    if (settings.autoplay) runtime_.addSource(autoplay_.emplace(*settings.autoplay, settings.passes));
    runtime_.addObserver(notes_);
    if (settings.dumpDir) runtime_.addObserver(dumps_.emplace(*settings.dumpDir));
    if (settings.onStep) runtime_.addObserver(onStep_.emplace(std::move(settings.onStep)));
    if (settings.wavPath) runtime_.addObserver(wav_.emplace(*settings.wavPath));
  }

  machine::Machine& machine() { return machine_; }
  runtime::Runtime& runtime() { return runtime_; }
  double now() { return host_.now(); }
  const std::vector<machine::Note>& notes() const { return notes_.notes; }

 private:
  machine::Machine machine_;
  frontends::EmulatedHost host_;
  runtime::Runtime runtime_;
  std::optional<frontends::ScriptSource> script_;
  std::optional<frontends::AutoplaySource> autoplay_;
  NoteLog notes_;
  std::optional<frontends::DumpWriter> dumps_;
  std::optional<runtime::StepCallback> onStep_;
  std::optional<frontends::WavRecorder> wav_;
};

}  // namespace qz::test
