/*
 * Carries out the program's screen, sound, input, port, file and step services as free functions
 * over the current Runtime and its machine. Rt and M look the runtime up at the time of the call,
 * so one must exist for the services that use them. Waits, key polls and software interrupts go
 * through the Runtime, which lets time pass and input arrive. Run-time errors and the program's
 * end leave as exceptions.
 */
#include "platform/runtime/services.h"

#include <algorithm>
#include <cctype>
#include <exception>
#include <vector>

#include "platform/runtime/basic_strings.h"
#include "platform/runtime/console.h"
#include "platform/runtime/print_using.h"
#include "platform/runtime/program_exit.h"
#include "platform/runtime/runtime.h"
#include "platform/runtime/runtime_error.h"
#include "platform/machine/sjis.h"

namespace qz::runtime {
namespace {

Runtime& Rt() { return Runtime::current(); }
machine::Machine& M() { return Runtime::current().machine(); }

// One count of a busy-wait loop, as long as on the original machine at /W 10.
constexpr double kSecondsPerCount = 4e-6;
constexpr int kAttributeSegment = 0xA200;

// Raises error 5 under the service's name. Callers check before they touch the machine, so a
// refused call changes nothing.
void Check(bool ok, std::string_view where) {
  if (!ok) Raise(Err::IllegalFunctionCall, where);
}

}  // namespace

void ScreenSetup() {
  M().palette.restoreDefault();
  M().text.locate({}, {}, false);
}

// The record of drawn texts is emptied together with the graphics, or it would still list texts no
// longer on the screen.
void ClearScreen() {
  M().graphics.clear();
  M().drawnTexts.clear();
  M().text.clear();
}

void SetScrollRegion(int top, int bottom) {
  Check(top >= 1 && bottom <= machine::kTextRows && top <= bottom, "CONSOLE");
  M().text.setScrollRegion(top, bottom);
}

void SetTextColour(int code) {
  Check(code >= 0 && code <= machine::kMaxTextColourCode, "COLOR");
  M().text.setColourCode(code);
}

void Locate(std::optional<int> row, std::optional<int> column, std::optional<int> visible) {
  Check(!row || (*row >= 1 && *row <= machine::kTextRows), "LOCATE");
  Check(!column || (*column >= 1 && *column <= machine::kTextColumns), "LOCATE");
  Check(!visible || *visible == 0 || *visible == 1, "LOCATE");
  // Stays empty when the argument is omitted, which keeps "not given" apart from 0 (hide) and 1
  // (show).
  std::optional<bool> show;
  if (visible) show = *visible == 1;
  M().text.locate(row, column, show);
}

void Print(std::string_view text) { M().text.print(text); }

void PrintLine(std::string_view text) {
  M().text.print(text);
  M().text.newLine();
}

void TabTo(int column) {
  Check(column >= 1 && column <= machine::kTextColumns, "TAB");
  M().text.tabTo(column);
}

void PrintUsing(std::string_view format, std::initializer_list<double> numbers) {
  const std::vector<double> values(numbers);
  M().text.print(FormatUsing(format, values));
}

void SetPalette(int index, int value) {
  Check(index >= 0 && index <= 15 && value >= 0 && value <= 0xFFF, "PALETTE");
  M().palette.set(index, value);
}

void RestoreDefaultPalette() { M().palette.restoreDefault(); }

void Line(int x1, int y1, int x2, int y2, int colour, machine::LineKind kind) {
  Check(colour >= 0 && colour <= 15, "LINE");
  M().graphics.line(x1, y1, x2, y2, colour, kind);
  M().drawnTexts.drawn(x1, y1, x2, y2, colour, kind);
}

std::string PollKey() { return Rt().pollKey(); }

// A key ends the wait early but a mouse button does not, since wakeOnButtons keeps its default.
// Negative seconds count as zero.
void TimedWait(int seconds) {
  auto& rt = Rt();
  rt.waitUntil(rt.now() + std::max(seconds, 0), true);
}

// A count of 250000 asks for 250000 * 4e-6 = 1 second. Counts below 1 return without reaching the
// runtime.
void BusyWait(std::int32_t count) {
  if (count < 1) return;
  Rt().busyWait(count * kSecondsPerCount);
}

double Clock() { return Rt().clock(); }

std::string Date() { return Rt().date(); }

// Waits only for the previous tone, then hands over its own note and returns without waiting for
// it to sound. If the previous tone ends at 10.5 and the call comes at 10.2, the new note starts
// at 10.5 even when the wait returns at 10.6.
void Tone(double frequency, float ticks) {
  Check(frequency >= 0 && ticks >= 0, "SOUND");
  auto& rt = Rt();
  auto& beeper = rt.machine().beeper;
  double start = rt.now();
  if (beeper.toneBusyUntil() > start) {
    rt.waitUntil(rt.soundEndsAt(beeper.toneBusyUntil()), false);
    // Where the previous tone ends, however late the wait returned: the tones stay
    // one sequence, which a busy machine may delay but not break up.
    start = beeper.toneBusyUntil();
  }
  const machine::Note note{start, ticks / machine::kTicksPerSecond, frequency};
  beeper.setToneBusyUntil(note.start + note.duration);
  rt.playNote(note);
}

void Beep() {
  auto& rt = Rt();
  rt.playNote({rt.now(), machine::kBeepSeconds, machine::kBeepFrequency});
}

// For an empty or all-blank line the search gives npos, which std::min cuts to the length, so the
// result is empty. Only a to z are raised; other bytes pass unchanged: "  /w 10" becomes "/W 10".
std::string CommandLine() {
  std::string_view given = Rt().settings().commandLine;
  given.remove_prefix(std::min(given.find_first_not_of(' '), given.size()));
  std::string line(given);
  for (char& c : line)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  return line;
}

std::string Environment(std::string_view name) {
  return Rt().settings().environment(name).value_or(std::string{});
}

// The yield comes first, so the mouse call sees input that has just been fed. A number outside 0
// to 255 is set to -1 and leaves `out` untouched; one in range other than the mouse interrupt
// copies the registers through unchanged.
void SoftwareInterrupt(int& number, const machine::RegisterBlock& in, machine::RegisterBlock& out) {
  auto& rt = Rt();
  rt.yieldPoint();
  if (number > 255 || number < 0) {
    number = -1;
    return;
  }
  // Working on a copy lets `in` and `out` be the same block.
  machine::RegisterBlock regs = in;
  if (number == machine::kMouseInterrupt) rt.machine().mouse.call(regs);
  out = regs;
}

void PortOut(int port, int value) {
  auto& m = M();
  // The write must come before the notices below, because dotAccess is read back from the ports
  // after it.
  m.ports.out(port, value & 0xFF);
  if (port == machine::port::kMode) m.drawnTexts.dotAccess(m.ports.dotAccess());
  if (port == machine::port::kCodeLow || port == machine::port::kCodeHigh)
    m.drawnTexts.codeSelected();
}

int PortIn(int port) {
  auto& m = M();
  if (port == machine::port::kPattern && m.ports.dotAccess())
    m.drawnTexts.patternRead(m.ports.selectedCode());
  return m.ports.in(port);
}

void SelectSegment(int segment) { Rt().selectSegment(segment); }

// Outside the attribute segment or its range a read gives 0 instead of raising an error; PokeByte
// drops such writes in the same way.
int PeekByte(int offset) {
  if (Rt().segment() != kAttributeSegment || offset < 0 || offset >= machine::kAttributeMemorySize)
    return 0;
  return M().text.attributeByte(offset);
}

void PokeByte(int offset, int value) {
  if (Rt().segment() != kAttributeSegment || offset < 0 || offset >= machine::kAttributeMemorySize)
    return;
  M().text.setAttributeByte(offset, static_cast<std::uint8_t>(value & 0xFF));
}

void OpenForInput(int fileNumber, std::string_view dosPath) {
  Rt().openForInput(fileNumber, dosPath);
}

bool AtEndOfFile(int fileNumber) { return Rt().file(fileNumber).atEnd(); }

std::string InputItem(int fileNumber) { return Rt().file(fileNumber).readItem("INPUT #"); }

void CloseFile(int fileNumber) { Rt().closeFile(fileNumber); }

// Throws instead of exiting, so the program's stack unwinds and open RoutineScopes are left on the
// way. The message comes in as Shift-JIS and goes out as UTF-8.
void EndProgram(int status, std::string_view consoleMessage) {
  if (!consoleMessage.empty()) WriteConsole(SjisToUtf8(consoleMessage) + "\n");
  throw ProgramExit{status};
}

// The runtime keeps a view of the name, not a copy, so pass a string that outlives the run, such
// as a literal. The exception count at entry is the baseline for the destructor.
RoutineScope::RoutineScope(std::string_view name)
    : name_(name), exceptions_(std::uncaught_exceptions()) {
  if (auto* rt = Runtime::currentOrNull()) rt->enterRoutine(name);
}

// Only a count above the baseline means an exception is leaving this scope: one entered during
// unwinding starts at 1 and ends normally at 1. Any exception counts, ProgramExit included.
RoutineScope::~RoutineScope() {
  if (auto* rt = Runtime::currentOrNull())
    rt->leaveRoutine(name_, std::uncaught_exceptions() > exceptions_);
}

void BeginStep(StepKind kind) { Rt().beginStep(kind); }

void EndStep() { Rt().endStep(); }

}  // namespace qz::runtime
