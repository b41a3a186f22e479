// The running machine: the services of services.h carried out over the machine and a
// front end's host, on its timeline. At every yield point the input sources are fed,
// the host takes its turn and the observers are told what happened.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/machine/machine.h"
#include "platform/runtime/civil_date.h"
#include "platform/runtime/host.h"
#include "platform/runtime/observer.h"
#include "platform/runtime/runtime_error.h"
#include "platform/runtime/sequential_file.h"
#include "platform/runtime/source.h"
#include "platform/runtime/step.h"

namespace qz::runtime {

struct RunSettings {
  CivilDate startDate{1991, 4, 15};
  double startClock = 9 * 3600;  // seconds since midnight at the program's start
  std::string commandLine;       // as the user gave it; the service upper-cases it
  // The environment the program sees; the process environment when empty.
  std::function<std::optional<std::string>(std::string_view)> environment;
  // A prompt that no input can ever reach ends the run with status 3 (headless runs);
  // the message says why, or this when no source says anything.
  bool endWhenStuck = false;
  std::string stuckHint;
};

class Runtime {
 public:
  Runtime(machine::Machine& machine, Host& host, RunSettings settings);
  ~Runtime();
  Runtime(const Runtime&) = delete;
  Runtime& operator=(const Runtime&) = delete;

  // The runtime the services act on; there is one at a time.
  static Runtime& current();
  static Runtime* currentOrNull();

  // Sources are fed in the order added; both outlive the run.
  void addSource(InputSource& source) { sources_.push_back(&source); }
  void addObserver(Observer& observer) { observers_.push_back(&observer); }

  // Runs the program to its end: a run-time error goes through the error report.
  // Every kind of end finishes the observers; returns the exit status. A Restart
  // thrown at a yield point starts the program again, replayed to its prompt step.
  int run(const std::function<void()>& program);

  // Throws Restart: at the next yield the program starts again from a clean machine
  // and runs on an emulated clock, answering every prompt at once (No at the quit
  // question), until its prompt step `promptStep` begins; then the host's time goes on.
  // Nothing is shown, heard or told to sources and observers on the way.
  [[noreturn]] void restartAt(int promptStep);
  bool replaying() const { return replay_.has_value(); }

  machine::Machine& machine() { return machine_; }
  const machine::Machine& machine() const { return machine_; }
  Host& host() { return host_; }
  const RunSettings& settings() const { return settings_; }

  // Yield points.
  void yieldPoint();                             // no time passes
  // Time passes on the timeline; a key ends it early when wakeOnKey, and so does a
  // button on a real timeline when wakeOnButtons (a prompt polls both).
  void waitUntil(double until, bool wakeOnKey, bool wakeOnButtons = false);
  std::string pollKey();                         // the key poll: "" or the key
  // A counting loop: consecutive ones keep one running deadline, so that time the
  // front end spends presenting does not stretch an animation.
  void busyWait(double seconds);
  // All that the counting loops of the shown run asked for so far, however long they
  // really took.
  double busyWaited() const { return busyWaited_; }
  double now() const { return replay_ ? replay_->time : host_.now(); }
  void playNote(const machine::Note& note);
  // When the notes played so far will have sounded: the next tone waits for this.
  double soundEndsAt(double reckoned) const {
    return replay_ ? reckoned : host_.soundEndsAt(reckoned);
  }

  // Clock and date on the timeline.
  double clock() const;
  std::string date() const;

  // Steps. A prompt step stays open until the prompt stops waiting.
  void beginStep(StepKind kind);
  void endStep();
  int stepCount() const { return stepCount_; }      // steps of this run of the program
  int promptSteps() const { return promptSteps_; }  // of kind pause, quit or error
  int quitDialogs() const { return quitDialogs_; }
  // Steps told to the observers, and of those the prompts: they count on over jumps.
  int shownSteps() const { return shownSteps_; }
  int shownPrompts() const { return shownPrompts_; }
  // The pass of the slide cycle and the place of the last prompt in it.
  int pass() const { return pass_; }
  int passStep() const { return passStep_; }
  // The last prompt was the quit question: once it is answered, a new pass begins.
  bool atPassEnd() const { return afterQuit_; }
  std::optional<StepKind> openPrompt() const { return openPrompt_; }
  double openPromptSince() const { return openPromptSince_; }

  // Files.
  void openForInput(int fileNumber, std::string_view dosPath);
  SequentialInput& file(int fileNumber);
  void closeFile(int fileNumber);

  // The segment of single-byte reads and writes.
  int segment() const { return segment_; }
  void selectSegment(int segment) { segment_ = segment; }

  // The program's routines now running, outermost first, and the innermost one that
  // an error passed through, for the location line of the error report.
  void enterRoutine(std::string_view name) { routines_.push_back(name); }
  void leaveRoutine(std::string_view name, bool failing);
  const std::vector<std::string_view>& routines() const { return routines_; }
  std::string_view failedRoutine() const { return failedRoutine_; }

 private:
  void feedSources();
  void answerAtOnce();  // the replay's own answers
  void advanceHost(double until, bool wakeOnInput);
  int runProgram(const std::function<void()>& program);
  void startReplay(int promptStep);
  void endReplay();
  double nextDue() const;
  void pollWait();     // after an empty key poll
  bool emulated() const { return replay_ || host_.emulated(); }
  double nextClockChange(double t) const;
  void endIfStuck();
  void errorReport(const RuntimeError& error);
  int finish(int status);
  template <class F>
  void tellObservers(F&& f);

  machine::Machine& machine_;
  Host& host_;
  RunSettings settings_;
  std::vector<InputSource*> sources_;
  std::vector<Observer*> observers_;
  int stepCount_ = 0;
  int promptSteps_ = 0;
  int quitDialogs_ = 0;
  std::optional<StepKind> openPrompt_;
  double openPromptSince_ = 0;
  double busyDeadline_ = 0;
  double busyEnded_ = -1;
  double busyWaited_ = 0;
  int shownSteps_ = 0;
  int shownPrompts_ = 0;
  int pass_ = 1;
  int passStep_ = 0;
  bool afterQuit_ = false;
  struct Replay {
    int target;            // the prompt step at which it ends
    double time = 0;       // its emulated clock
    int answeredPrompt = 0;
  };
  std::optional<Replay> replay_;
  Runtime* outer_;
  std::map<int, SequentialInput> files_;
  int segment_ = 0;
  std::vector<std::string_view> routines_;
  std::string_view failedRoutine_;
};

}  // namespace qz::runtime
