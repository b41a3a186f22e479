// The running machine: the services of services.h carried out over the machine and
// a front end, with the input script, the steps and their dumps, and the outputs.
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "platform/dump.h"
#include "platform/host.h"
#include "platform/machine.h"
#include "platform/options.h"
#include "platform/runtime_error.h"
#include "platform/script.h"
#include "platform/sequential_file.h"
#include "platform/services.h"

namespace qz::platform {

struct RunSettings {
  CivilDate startDate{1991, 4, 15};
  double startClock = 9 * 3600;  // seconds since midnight at the program's start
  std::string commandLine;       // as the user gave it; the service upper-cases it
  // The environment the program sees; the process environment when empty.
  std::function<std::optional<std::string>(std::string_view)> environment;
  std::optional<std::vector<ScriptCommand>> script;
  std::optional<std::filesystem::path> dumpDir;
  std::optional<std::filesystem::path> wavPath;
  int volume = 50;
  std::optional<double> autoplay;
  std::optional<int> passes;
  // Headless: a used-up script at a prompt ends the run (status 3).
  bool endWhenScriptUsedUp = false;
  // Called at the start of every step, after its dump: tests look at the machine here.
  std::function<void(const StepInfo&, const Machine&)> onStep;
};

class Runtime {
 public:
  Runtime(Machine& machine, Host& host, RunSettings settings);
  ~Runtime();
  Runtime(const Runtime&) = delete;
  Runtime& operator=(const Runtime&) = delete;

  // The runtime the services act on; there is one at a time.
  static Runtime& current();

  // Runs the program to its end: a run-time error goes through the error report.
  // Finishes the outputs at every kind of end and returns the exit status.
  int run(const std::function<void()>& program);

  Machine& machine() { return machine_; }
  Host& host() { return host_; }
  const RunSettings& settings() const { return settings_; }
  // Steps begun so far; a long kiosk run keeps no record of each.
  int stepCount() const { return stepCount_; }

  // Yield points.
  void yieldPoint();                             // no time passes
  void waitUntil(double until, bool wakeOnKey);  // time passes on the timeline
  void pollWait();                               // after an empty key poll
  // A counting loop: consecutive ones keep one running deadline, so that time the
  // front end spends presenting does not stretch an animation.
  void busyWait(double seconds);
  double now() { return host_.now(); }

  // Clock and date on the timeline.
  double clock();
  std::string date();

  // Steps.
  void beginStep(rt::StepKind kind);
  void endStep();

  // Files.
  void openForInput(int fileNumber, std::string_view dosPath);
  rt::SequentialInput& file(int fileNumber);
  void closeFile(int fileNumber);

  int segment = 0;               // of single-byte reads and writes
  std::uint64_t interrupts = 0;  // software interrupts carried out, for the tests

  // The error report, then the key it waits for.
  void errorReport(const rt::RuntimeError& error);

 private:
  void runScript();
  void autoplay();
  bool finish();  // false when an output could not be written

  Machine& machine_;
  Host& host_;
  RunSettings settings_;
  int stepCount_ = 0;
  std::map<int, rt::SequentialInput> files_;
  // Script state.
  std::size_t scriptPos_ = 0;
  std::optional<double> scriptWaitEnd_;
  std::optional<std::uint64_t> clickReads_;
  int promptSteps_ = 0;   // steps of kind pause, quit or error begun
  int readyMatched_ = 0;  // of those, matched by ready lines
  // The prompt that is waiting now.
  std::optional<rt::StepKind> openStep_;
  double openStepSince_ = 0;
  bool autoplayAnswered_ = false;
  int quitDialogs_ = 0;
  double busyDeadline_ = 0;
};

}  // namespace qz::platform
