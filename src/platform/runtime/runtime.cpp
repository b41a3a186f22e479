#include "platform/runtime/runtime.h"

#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <iterator>
#include <stdexcept>
#include <system_error>

#include "platform/machine/sjis.h"
#include "platform/runtime/console.h"
#include "platform/runtime/input_file.h"
#include "platform/runtime/printable.h"
#include "platform/runtime/program_exit.h"
#include "platform/runtime/signals.h"

namespace qz::runtime {
namespace {

Runtime* gCurrent = nullptr;

// An empty key poll lets this much time pass: the program's poll loops run at the
// pace of the display's frames instead of spinning.
constexpr double kPollSlice = 1.0 / 60.0;
constexpr double kSecondsPerDay = 86400.0;

std::optional<std::string> ProcessEnvironment(std::string_view name) {
  const char* value = std::getenv(std::string(name).c_str());
  if (value == nullptr) return std::nullopt;
  return std::string(value);
}

// The folder a host path names its file in, as std::filesystem's parent_path gives it
// ("a//b" is in "a", "/b" in "/", "b" in none): through stat() rather than
// std::filesystem, whose paths and errors weigh much in the page.
std::string ParentFolder(std::string_view path) {
  const std::size_t slash = path.rfind('/');
  if (slash == std::string_view::npos) return {};
  std::string_view parent = path.substr(0, slash);
  while (parent.size() > 1 && parent.back() == '/') parent.remove_suffix(1);
  return std::string(parent.empty() ? path.substr(0, 1) : parent);
}

}  // namespace

Runtime::Runtime(machine::Machine& machine, Host& host, RunSettings settings)
    : machine_(machine), host_(host), settings_(std::move(settings)), outer_(gCurrent) {
  if (!settings_.environment) settings_.environment = ProcessEnvironment;
  gCurrent = this;
}

// A run made while another waits at a yield point (a preview) hands the services back.
Runtime::~Runtime() {
  if (gCurrent == this) gCurrent = outer_;
}

Runtime& Runtime::current() {
  if (gCurrent == nullptr) throw std::logic_error("no machine is running");
  return *gCurrent;
}

Runtime* Runtime::currentOrNull() { return gCurrent; }

template <class F>
void Runtime::tellObservers(F&& f) {
  for (Observer* observer : observers_) f(*observer);
}

int Runtime::run(const std::function<void()>& program) {
  int status = kStatusOk;
  for (;;) {
    try {
      status = runProgram(program);
      break;
    } catch (const Restart& restart) {
      startReplay(restart.promptStep);
    }
  }
  return finish(status);
}

int Runtime::runProgram(const std::function<void()>& program) {
  try {
    program();
  } catch (const RuntimeError& error) {
    int status = kStatusFailure;
    try {
      errorReport(error);
    } catch (const ProgramExit& exit) {
      if (exit.status != kStatusOk) status = exit.status;
    }
    return status;
  } catch (const ProgramExit& exit) {
    return exit.status;
  }
  return kStatusOk;
}

void Runtime::restartAt(int promptStep) { throw Restart{std::max(promptStep, 1)}; }

void Runtime::startReplay(int promptStep) {
  machine_.reset();
  files_.clear();
  segment_ = 0;
  routines_.clear();
  failedRoutine_ = {};
  busyDeadline_ = 0;
  busyEnded_ = -1;
  stepCount_ = promptSteps_ = quitDialogs_ = 0;
  openPrompt_.reset();
  pass_ = 1;
  passStep_ = 0;
  afterQuit_ = false;
  replay_ = Replay{promptStep};
}

// The replay's clock ran from zero while the host's kept its own: what the program left
// on the replay's (the end of its last notes, a busy-wait's deadline) moves onto the
// host's, or a replay that ran further than the host would have the show wait there
// for notes it never played.
void Runtime::endReplay() {
  const double by = host_.now() - replay_->time;
  machine_.beeper.moveTimeline(by);
  busyDeadline_ += by;
  busyEnded_ += by;
  replay_.reset();
}

int Runtime::finish(int status) {
  // Let the last note sound out before the outputs close and the window goes.
  try {
    const double end = machine_.beeper.busyUntil();
    if (end > now()) advanceHost(end, false);
  } catch (const ProgramExit&) {
  }
  replay_.reset();
  const double end = std::max(now(), machine_.beeper.busyUntil());
  for (Observer* observer : observers_) {
    try {
      observer->runEnded(end, machine_);
    } catch (const std::exception& e) {
      WriteConsole(std::string("qzpresent: ") + e.what() + "\n");
      if (status == kStatusOk) status = kStatusFailure;
    }
  }
  return status;
}

void Runtime::feedSources() {
  if (replay_) return answerAtOnce();
  bool holding = false;
  for (InputSource* source : sources_) {
    source->feed(*this, holding);
    holding = holding || source->holds();
  }
}

double Runtime::nextDue() const {
  double due = kNever;
  bool holding = false;
  for (const InputSource* source : sources_) {
    const double next = source->nextDue(*this, holding);
    due = std::min(due, next);
    holding = holding || source->holds();
  }
  return due;
}

void Runtime::answerAtOnce() {
  if (!openPrompt_ || replay_->answeredPrompt == promptSteps_) return;
  machine_.keys.push(*openPrompt_ == StepKind::Quit ? "N" : " ");
  replay_->answeredPrompt = promptSteps_;
}

void Runtime::advanceHost(double until, bool wakeOnInput) {
  if (replay_) {
    replay_->time = std::max(replay_->time, until);
    return;
  }
  const double from = host_.now();
  host_.advance(until, wakeOnInput);
  const double after = host_.now();
  if (after > from) tellObservers([&](Observer& o) { o.timePassed(from, after, machine_); });
}

void Runtime::yieldPoint() {
  ThrowIfSignalled();
  feedSources();
  advanceHost(now(), false);
}

void Runtime::waitUntil(double until, bool wakeOnKey, bool wakeOnButtons) {
  const std::uint64_t buttons = machine_.mouse.buttonChanges();
  for (;;) {
    ThrowIfSignalled();
    feedSources();
    if (wakeOnKey && !machine_.keys.empty()) return;
    // The emulated timeline waits out its slice, as it always has.
    if (wakeOnButtons && !emulated() && machine_.mouse.buttonChanges() != buttons) return;
    const double t = now();
    if (t >= until) return;
    double next = std::min(until, t + kPollSlice);
    // At a prompt a real timeline sleeps until something is due; elsewhere, and on the
    // emulated timeline, the slices stay, which cost little there and keep the moments
    // what they have always been.
    if (wakeOnButtons && !emulated()) next = std::min(until, std::max(nextDue(), next));
    advanceHost(next, wakeOnKey);
  }
}

std::string Runtime::pollKey() {
  yieldPoint();
  std::string key = machine_.keys.poll();
  if (key.empty()) pollWait();
  return key;
}

// An empty poll at a prompt waits for the next moment at which the program could see
// something change: a source's input, or the next second of the clock it shows.
// Nothing the program sees in between differs from polling every slice: on the
// emulated timeline the wait ends two slices early and on the slices' own sums, so
// that every moment stays as it was.
void Runtime::pollWait() {
  endIfStuck();
  const double t = now();
  double until = t + kPollSlice;
  // Until its step has begun, a prompt polls as always; so it does while the mouse
  // holds what it has not yet looked at.
  const bool resting = openPrompt_ && !machine_.mouse.hostInputUnread();
  const double quiet = resting ? std::min(nextDue(), nextClockChange(t)) : until;
  if (!emulated()) {
    until = std::max(until, quiet);
  } else {
    for (double next = until + kPollSlice; next <= quiet - 2 * kPollSlice; next += kPollSlice)
      until = next;
  }
  waitUntil(until, true, true);
}

// When the clock's reading next passes a whole or a half second (whichever rounding
// the program gives it), counting a reading just past one as still at it.
double Runtime::nextClockChange(double t) const {
  constexpr double kJustPast = 0.02;
  const double c = settings_.startClock + t;
  const double next = (std::floor((c - kJustPast) * 2) + 1) / 2;
  // A real timeline wakes once a second, just after the half, where the prompts' clock
  // turns; the emulated one stops at every half.
  if (!emulated()) {
    const double half = std::floor(c) + 0.5 + kJustPast;
    return t + ((half > c ? half : half + 1) - c);
  }
  return t + (next - c);
}

// Only a source or the host's devices can answer a prompt; a headless run has no
// devices, so a prompt that no source will ever reach would wait forever. Input the
// program has yet to read (a key, or a move or button it has not asked about: a held
// button answers at the next look) may still answer it.
void Runtime::endIfStuck() {
  if (!settings_.endWhenStuck || replay_ || !openPrompt_ || !machine_.keys.empty() ||
      machine_.mouse.hostInputUnread() || nextDue() != kNever)
    return;
  std::string why;
  for (const InputSource* source : sources_)
    if (why = source->idleReason(); !why.empty()) break;
  if (why.empty()) why = settings_.stuckHint;
  WriteConsole("qzpresent: nothing can answer the prompt at step " + std::to_string(stepCount_) +
               " (" + std::string(StepKindName(*openPrompt_)) + ")" +
               (why.empty() ? "" : ": " + why) + "\n");
  throw ProgramExit{kStatusStuck};
}

void Runtime::busyWait(double seconds) {
  // On a real timeline consecutive waits catch up on each other's oversleeping, so
  // that an animation takes the time its waits add up to; one that follows other
  // waits, or comes much later, starts afresh. The emulated timeline is never late.
  if (!replay_) busyWaited_ += seconds;
  constexpr double kOnlyComputed = 0.01;
  constexpr double kCatchUp = 0.25;
  const double t = now();
  const bool chained = !emulated() && t - busyEnded_ < kOnlyComputed && t - busyDeadline_ < kCatchUp;
  busyDeadline_ = (chained ? busyDeadline_ : std::max(busyDeadline_, t)) + seconds;
  waitUntil(busyDeadline_, false);
  busyEnded_ = now();
}

void Runtime::playNote(const machine::Note& note) {
  machine_.beeper.play(note);
  if (replay_) return;
  host_.playNote(note);
  tellObservers([&](Observer& o) { o.notePlayed(note); });
}

double Runtime::clock() const {
  const double t = std::fmod(settings_.startClock + now(), kSecondsPerDay);
  return std::floor(t * 100.0 + 1e-6) / 100.0;
}

std::string Runtime::date() const {
  using namespace std::chrono;
  const auto days =
      static_cast<int>(std::floor((settings_.startClock + now()) / kSecondsPerDay));
  const year_month_day start{year{settings_.startDate.year},
                             month{static_cast<unsigned>(settings_.startDate.month)},
                             day{static_cast<unsigned>(settings_.startDate.day)}};
  const year_month_day today{sys_days{start} + std::chrono::days{days}};
  char text[16];
  std::snprintf(text, sizeof text, "%04d-%02u-%02u", static_cast<int>(today.year()) % 10000,
                static_cast<unsigned>(today.month()), static_cast<unsigned>(today.day()));
  return text;
}

void Runtime::beginStep(StepKind kind) {
  ++stepCount_;
  if (IsPrompt(kind)) {
    ++promptSteps_;
    if (kind == StepKind::Quit) ++quitDialogs_;
    if (afterQuit_) {
      ++pass_;
      passStep_ = 0;
      afterQuit_ = false;
    }
    ++passStep_;
    afterQuit_ = kind == StepKind::Quit;
    // The replay has reached its step: from here on the host's time, seen and heard.
    if (replay_ && promptSteps_ >= replay_->target) endReplay();
    openPrompt_ = kind;
    openPromptSince_ = now();
  }
  if (replay_) return;
  StepInfo info{++shownSteps_, kind, clock(), {}, pass_, passStep_, promptSteps_};
  if (IsPrompt(kind)) ++shownPrompts_;
  for (const auto routine : routines_) info.routines.emplace_back(routine);
  try {
    tellObservers([&](Observer& o) { o.stepBegun(info, machine_); });
  } catch (const OutputError& e) {
    WriteConsole(std::string("qzpresent: ") + e.what() + "\n");
    throw ProgramExit{kStatusFailure};
  }
}

void Runtime::endStep() { openPrompt_.reset(); }

void Runtime::leaveRoutine(std::string_view name, bool failing) {
  if (failing && failedRoutine_.empty()) failedRoutine_ = name;
  if (!routines_.empty()) routines_.pop_back();
}

void Runtime::openForInput(int fileNumber, std::string_view dosPath) {
  static constexpr std::string_view kWhere = "OPEN";
  std::string hostPath(dosPath);
  for (char& c : hostPath)
    if (c == '\\') c = '/';
  if (hostPath.empty()) Raise(Err::BadFileName, kWhere, hostPath);
  const std::string& path = hostPath;
  if (const std::string parent = ParentFolder(path); !parent.empty()) {
    struct stat st {};
    const int error = ::stat(parent.c_str(), &st) == 0 ? 0 : errno;
    if (error == ENAMETOOLONG) Raise(Err::BadFileName, kWhere, hostPath);
    if (error == EACCES) Raise(Err::PathFileAccessError, kWhere, hostPath);
    if (error != 0 || !S_ISDIR(st.st_mode)) Raise(Err::PathNotFound, kWhere, hostPath);
  }
  // Only the name is looked at here; what the path is, ReadInputFile finds out.
  struct stat st {};
  if (::stat(path.c_str(), &st) != 0 && errno == ENAMETOOLONG)
    Raise(Err::BadFileName, kWhere, hostPath);
  InputFile input = ReadInputFile(path);
  switch (input.refusal) {
    case InputRefusal::None:
      break;
    case InputRefusal::Missing:
      Raise(Err::FileNotFound, kWhere, hostPath);
    case InputRefusal::ReadFailed:
      WriteConsole("qzpresent: " + Printable(hostPath) + " " + input.why + "\n");
      Raise(Err::DeviceIoError, kWhere, hostPath);
    default:
      // A folder, a device, a FIFO, a file too large or not readable: what the run-time
      // says of a path it cannot open as a file.
      WriteConsole("qzpresent: " + Printable(hostPath) + " " + input.why + "\n");
      Raise(Err::PathFileAccessError, kWhere, hostPath);
  }
  files_.insert_or_assign(fileNumber, SequentialInput(std::move(input.bytes)));
}

SequentialInput& Runtime::file(int fileNumber) {
  auto it = files_.find(fileNumber);
  // Bad file number: an error the run-time's table names only as undefined.
  if (it == files_.end()) throw RuntimeError(52, "INPUT #");
  return it->second;
}

void Runtime::closeFile(int fileNumber) { files_.erase(fileNumber); }

void Runtime::errorReport(const RuntimeError& error) {
  auto& text = machine_.text;
  const std::string_view message = ErrorMessage(error.number());
  // The location line: the program's routine, the service that failed, the file.
  std::string location = "  ";
  if (!failedRoutine_.empty()) location += std::string(failedRoutine_) + ": ";
  location += error.where();
  std::string console = location;
  if (!error.path().empty()) {
    location += " " + error.path();
    console += " " + Printable(error.path());
  }
  // On the screen the location keeps to one row, in the machine's own characters, so
  // that a very long path cannot push the message off it.
  constexpr std::size_t kShownLocation = machine::kTextColumns - 1;
  const std::string shown = CutSjisKeepingEnd(HostTextToSjis(location), kShownLocation);
  text.newLine();
  text.print(Sjis(message));
  text.newLine();
  text.print(shown);
  text.newLine();
  text.print(Sjis("何かキーを押してください"));
  WriteConsole("\n" + std::string(message) + "\n" + console + "\n何かキーを押してください\n");
  machine_.keys.clear();
  if (!replay_) tellObservers([&](Observer& o) { o.errorReported(error, failedRoutine_); });
  beginStep(StepKind::Error);
  while (pollKey().empty()) {
  }
  endStep();
}

}  // namespace qz::runtime
