/*
 * Carries a program through its run: time, waits, scripted input, steps, input files and the final
 * error report. Waiting goes through waitUntil and yieldPoint, which look at signals, the script
 * and autoplay before they let the host advance. beginStep marks the program as waiting at a
 * prompt, which lets the script's Ready go on and starts the autoplay delay; endStep ends that
 * state. Leaving early is done by throwing ProgramExit, which run turns into the exit status
 * before finish completes the sound and the WAV file.
 */
#include "platform/runtime.h"

#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <iterator>
#include <stdexcept>
#include <system_error>

#include "platform/dump.h"
#include "platform/file_output.h"
#include "platform/input_file.h"
#include "platform/printable.h"
#include "platform/program_exit.h"
#include "platform/runtime_error.h"
#include "platform/signals.h"
#include "platform/sjis.h"
#include "platform/wav_writer.h"

namespace qz::platform {
namespace {

// The Runtime constructed last. It is not owned here; the destructor clears it only if it still
// points to the object being destroyed.
Runtime* gCurrent = nullptr;

// An empty key poll lets this much time pass: the program's poll loops run at the
// pace of the display's frames instead of spinning.
constexpr double kPollSlice = 1.0 / 60.0;
constexpr double kSecondsPerDay = 86400.0;
constexpr int kWavVolume = 100;

std::optional<std::string> ProcessEnvironment(std::string_view name) {
  // getenv needs a terminated string, which a string_view does not promise, hence the copy.
  const char* value = std::getenv(std::string(name).c_str());
  if (value == nullptr) return std::nullopt;
  return std::string(value);
}

const char* StepKindName(rt::StepKind kind) {
  switch (kind) {
    case rt::StepKind::Pause:
      return "pause";
    case rt::StepKind::Quit:
      return "quit";
    case rt::StepKind::Error:
      return "error";
    case rt::StepKind::Snap:
      return "snap";
  }
  return "snap";
}

}  // namespace

Runtime::Runtime(Machine& machine, Host& host, RunSettings settings)
    : machine_(machine), host_(host), settings_(std::move(settings)) {
  if (!settings_.environment) settings_.environment = ProcessEnvironment;
  gCurrent = this;
}

Runtime::~Runtime() {
  if (gCurrent == this) gCurrent = nullptr;
}

Runtime& Runtime::current() {
  if (gCurrent == nullptr) throw std::logic_error("no machine is running");
  return *gCurrent;
}

// A run-time error is reported on the screen and leaves a failure status. finish runs after failed
// runs too, so they also get their WAV file, and its own failure replaces only a status of
// success.
int Runtime::run(const std::function<void()>& program) {
  int status = kStatusOk;
  try {
    program();
  } catch (const rt::RuntimeError& error) {
    status = kStatusFailure;
    try {
      errorReport(error);
    } catch (const ProgramExit& exit) {
      // Leaving the error prompt with a success status, as the script's Quit does, must not hide
      // the error that led there.
      if (exit.status != kStatusOk) status = exit.status;
    }
  } catch (const ProgramExit& exit) {
    status = exit.status;
  }
  if (!finish() && status == kStatusOk) status = kStatusFailure;
  return status;
}

bool Runtime::finish() {
  // Let the last note sound out in the window before it closes.
  try {
    const double end = machine_.beeper.busyUntil();
    // An exit thrown during this wait only cuts the wait short; the WAV file below is still
    // written.
    if (end > host_.now()) host_.advance(end, false);
  } catch (const ProgramExit&) {
  }
  if (settings_.wavPath) {
    try {
      // The notes may end after the present time if the wait above was cut short, so the later of
      // the two sets the length.
      const double total = std::max(host_.now(), machine_.beeper.busyUntil());
      WriteWav(*settings_.wavPath, RenderBeeper(machine_.beeper.notes(), total, kWavVolume));
    } catch (const std::exception& e) {
      std::cerr << "qzpresent: " << e.what() << '\n';
      return false;
    }
  }
  return true;
}

void Runtime::yieldPoint() {
  ThrowIfSignalled();
  runScript();
  autoplay();
  host_.advance(host_.now(), false);
}

// Waits until the given host time, or until a key is queued if wakeOnKey is set. The script and
// autoplay run before the key check, so a key they push ends the wait in the same pass. They run
// at least once even when the time has already passed.
void Runtime::waitUntil(double until, bool wakeOnKey) {
  for (;;) {
    ThrowIfSignalled();
    runScript();
    autoplay();
    if (wakeOnKey && !machine_.keys.empty()) return;
    const double t = host_.now();
    if (t >= until) return;
    // Long waits are cut into slices so that signals and the script are looked at in between: one
    // second takes about 60 passes.
    host_.advance(std::min(until, t + kPollSlice), wakeOnKey);
  }
}

void Runtime::pollWait() {
  const bool scriptUsedUp = !settings_.script || scriptPos_ >= settings_.script->size();
  // With the script at its end and no autoplay, an open prompt would get no further scripted
  // answer, so the run ends with a status of its own. Outside a prompt the program may still be
  // working, and polling goes on.
  if (settings_.endWhenScriptUsedUp && openStep_ && !settings_.autoplay && scriptUsedUp) {
    std::cerr << "qzpresent: the input script is used up while the program waits at step "
              << stepCount_ << " (" << StepKindName(*openStep_) << ")\n";
    throw ProgramExit{kStatusScriptUsedUp};
  }
  waitUntil(host_.now() + kPollSlice, true);
}

// Keys do not shorten this wait; those that arrive meanwhile stay queued.
void Runtime::busyWait(double seconds) {
  busyDeadline_ = std::max(busyDeadline_, host_.now()) + seconds;
  waitUntil(busyDeadline_, false);
}

double Runtime::clock() {
  const double t = std::fmod(settings_.startClock + host_.now(), kSecondsPerDay);
  // Cuts to hundredths of a second. The small addition makes up for binary rounding: 0.29 * 100
  // comes out just under 29 and would otherwise become 0.28.
  return std::floor(t * 100.0 + 1e-6) / 100.0;
}

std::string Runtime::date() {
  using namespace std::chrono;
  // Midnights passed since the start date: a start clock of 86000 and 1000 seconds of running give
  // 87000 / 86400, so one day.
  const auto days =
      static_cast<int>(std::floor((settings_.startClock + host_.now()) / kSecondsPerDay));
  const year_month_day start{year{settings_.startDate.year},
                             month{static_cast<unsigned>(settings_.startDate.month)},
                             day{static_cast<unsigned>(settings_.startDate.day)}};
  // Adding to a day count instead of the day field carries over month ends, leap days and year
  // ends.
  const year_month_day today{sys_days{start} + std::chrono::days{days}};
  char text[16];
  std::snprintf(text, sizeof text, "%04d-%02u-%02u", static_cast<int>(today.year()) % 10000,
                static_cast<unsigned>(today.month()), static_cast<unsigned>(today.day()));
  return text;
}

// Records a step, then opens it as a prompt unless it is a snap. The dump and the onStep callback
// come first, so both see the machine before any answer to this prompt.
void Runtime::beginStep(rt::StepKind kind) {
  StepInfo info{++stepCount_, StepKindName(kind), clock(), {}};
  for (const auto routine : rt::RunningRoutines()) info.routines.emplace_back(routine);
  if (settings_.dumpDir) {
    try {
      WriteDump(*settings_.dumpDir, machine_, info);
    } catch (const OutputError& e) {
      // The run cannot keep its record: it ends, and the end path finishes the others.
      std::cerr << "qzpresent: " << e.what() << '\n';
      settings_.dumpDir.reset();
      throw ProgramExit{kStatusFailure};
    }
  }
  if (settings_.onStep) settings_.onStep(info, machine_);
  // A snap can be taken while a prompt is open, so it must neither replace that prompt nor count
  // as one for Ready.
  if (kind == rt::StepKind::Snap) return;
  ++promptSteps_;
  if (kind == rt::StepKind::Quit) ++quitDialogs_;
  openStep_ = kind;
  openStepSince_ = host_.now();
  autoplayAnswered_ = false;
}

void Runtime::endStep() { openStep_.reset(); }

// Runs commands until one has to wait, then returns. The position and the state of a half-done
// Wait or Click are kept in members, so the next call takes up the same command.
void Runtime::runScript() {
  if (!settings_.script) return;
  const auto& commands = *settings_.script;
  auto& mouse = machine_.mouse;
  while (scriptPos_ < commands.size()) {
    const ScriptCommand& command = commands[scriptPos_];
    switch (command.op) {
      case ScriptOp::Ready:
        // Each Ready uses up one prompt, including prompts already closed: with three begun and
        // one matched, the next two pass at once.
        if (readyMatched_ >= promptSteps_) return;
        ++readyMatched_;
        break;
      case ScriptOp::Wait:
        // The end is fixed when the command is first reached; later calls compare against it and
        // do not start the wait again.
        if (!scriptWaitEnd_) scriptWaitEnd_ = host_.now() + command.seconds;
        if (host_.now() + 1e-9 < *scriptWaitEnd_) return;
        scriptWaitEnd_.reset();
        break;
      case ScriptOp::Key:
        machine_.keys.push(command.key);
        break;
      case ScriptOp::Move:
        mouse.hostMove(command.x, command.y);
        break;
      case ScriptOp::Press:
        mouse.hostButton(true, true);
        break;
      case ScriptOp::Release:
        mouse.hostButton(true, false);
        break;
      case ScriptOp::RPress:
        mouse.hostButton(false, true);
        break;
      case ScriptOp::RRelease:
        mouse.hostButton(false, false);
        break;
      case ScriptOp::Click:
        // Held down until the program has read the mouse state once.
        if (!clickReads_) {
          mouse.hostMove(command.x, command.y);
          mouse.hostButton(true, true);
          // The count is taken after the press, so only a read that can see the button down lets
          // the release below go ahead.
          clickReads_ = mouse.stateReads();
          return;
        }
        if (mouse.stateReads() == *clickReads_) return;
        mouse.hostButton(true, false);
        clickReads_.reset();
        break;
      case ScriptOp::Snap:
        // The position moves past the command before beginStep, which may throw, so the snap is
        // not taken twice; continue then skips the increment below.
        ++scriptPos_;
        beginStep(rt::StepKind::Snap);
        continue;
      case ScriptOp::Quit:
        ++scriptPos_;
        throw ProgramExit{kStatusOk};
    }
    ++scriptPos_;
  }
}

// Answers an open prompt once, after the set delay, and only when no script commands are left.
void Runtime::autoplay() {
  if (!settings_.autoplay || !openStep_ || autoplayAnswered_) return;
  if (settings_.script && scriptPos_ < settings_.script->size()) return;
  if (host_.now() - openStepSince_ + 1e-9 < *settings_.autoplay) return;
  std::string key = " ";
  // With passes at 3, the first two quit dialogs get N and the third gets Y; without passes the
  // answer is N each time.
  if (*openStep_ == rt::StepKind::Quit)
    key = settings_.passes && quitDialogs_ >= *settings_.passes ? "Y" : "N";
  machine_.keys.push(key);
  autoplayAnswered_ = true;
}

void Runtime::openForInput(int fileNumber, std::string_view dosPath) {
  namespace fs = std::filesystem;
  static constexpr std::string_view kWhere = "OPEN";
  std::string hostPath(dosPath);
  for (char& c : hostPath)
    if (c == '\\') c = '/';
  if (hostPath.empty()) rt::Raise(rt::Err::BadFileName, kWhere, hostPath);
  const fs::path path(hostPath);
  std::error_code ec;
  const fs::path parent = path.parent_path();
  // The folder is checked on its own so that a missing folder and a missing file give different
  // errors. A bare file name has no parent and skips this check.
  if (!parent.empty() && !fs::is_directory(parent, ec)) {
    if (ec == std::errc::filename_too_long) rt::Raise(rt::Err::BadFileName, kWhere, hostPath);
    if (ec == std::errc::permission_denied)
      rt::Raise(rt::Err::PathFileAccessError, kWhere, hostPath);
    rt::Raise(rt::Err::PathNotFound, kWhere, hostPath);
  }
  // Only the name is looked at here; what the path is, ReadInputFile finds out.
  static_cast<void>(fs::status(path, ec));
  if (ec == std::errc::filename_too_long) rt::Raise(rt::Err::BadFileName, kWhere, hostPath);
  InputFile input = ReadInputFile(path);
  switch (input.refusal) {
    case InputRefusal::None:
      break;
    case InputRefusal::Missing:
      rt::Raise(rt::Err::FileNotFound, kWhere, hostPath);
    case InputRefusal::ReadFailed:
      std::cerr << "qzpresent: " << Printable(hostPath) << " " << input.why << '\n';
      rt::Raise(rt::Err::DeviceIoError, kWhere, hostPath);
    default:
      // A folder, a device, a FIFO, a file too large or not readable: what the run-time
      // says of a path it cannot open as a file.
      std::cerr << "qzpresent: " << Printable(hostPath) << " " << input.why << '\n';
      rt::Raise(rt::Err::PathFileAccessError, kWhere, hostPath);
  }
  // Opening a number already in use replaces its earlier input.
  files_.insert_or_assign(fileNumber, rt::SequentialInput(std::move(input.bytes)));
}

rt::SequentialInput& Runtime::file(int fileNumber) {
  auto it = files_.find(fileNumber);
  // Bad file number: an error the run-time's table names only as undefined.
  if (it == files_.end()) throw rt::RuntimeError(52, "INPUT #");
  return it->second;
}

// Closing a number that is not open does nothing.
void Runtime::closeFile(int fileNumber) { files_.erase(fileNumber); }

void Runtime::errorReport(const rt::RuntimeError& error) {
  auto& text = machine_.text;
  const std::string_view message = rt::ErrorMessage(error.number());
  // The location line: the program's routine, the service that failed, the file.
  std::string location = "  ";
  if (!rt::FailedRoutine().empty()) location += std::string(rt::FailedRoutine()) + ": ";
  location += error.where();
  std::string console = location;
  if (!error.path().empty()) {
    // The screen form is converted to Shift-JIS below, while the console form goes through
    // Printable, so the two are built separately.
    location += " " + error.path();
    console += " " + Printable(error.path());
  }
  // On the screen the location keeps to one row, so that a very long path cannot
  // push the message off it.
  constexpr std::size_t kShownLocation = kTextColumns - 1;
  // Cutting keeps the end of the path: a 100-byte location becomes "..." and at most its last 76
  // bytes.
  const std::string shown = CutSjisKeepingEnd(HostTextToSjis(location), kShownLocation);
  text.newLine();
  text.print(Sjis(message));
  text.newLine();
  text.print(shown);
  text.newLine();
  text.print(Sjis("何かキーを押してください"));
  std::cerr << '\n'
            << message << '\n'
            << console << '\n'
            << "何かキーを押してください" << std::endl;
  // Keys queued before the error must not dismiss the message before it can be read.
  machine_.keys.clear();
  beginStep(rt::StepKind::Error);
  while (rt::PollKey().empty()) {
  }
  endStep();
}

}  // namespace qz::platform
