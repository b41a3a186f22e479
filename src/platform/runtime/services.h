// The run-time services that the program calls: screen, input, sound, clock, system,
// hardware and files. They act on the running machine (see runtime.h); every call
// that waits or polls is a yield point where the front end takes its turn.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <optional>
#include <string>
#include <string_view>

#include "platform/machine/graphics_plane.h"
#include "platform/machine/mouse_driver.h"
#include "platform/runtime/step.h"

namespace qz::runtime {

using machine::LineKind;
using machine::RegisterBlock;

// Screen. Set-up: 640 x 400, 16 of 4096 colours, the 80 x 25 text plane over it.
void ScreenSetup();
void ClearScreen();  // both planes (graphics index 0), cursor home, text colour kept
void SetScrollRegion(int top, int bottom);
void SetTextColour(int code);  // 0-31; above is error 5
// Omitted parts stay; visible 1 shows the cursor, 0 hides it.
void Locate(std::optional<int> row, std::optional<int> column, std::optional<int> visible = {});
void Print(std::string_view text);      // without a line break
void PrintLine(std::string_view text);  // then column 1 of the next row
void TabTo(int column);                 // blanks up to column n
void PrintUsing(std::string_view format, std::initializer_list<double> numbers);
void SetPalette(int index, int value);
void RestoreDefaultPalette();
void Line(int x1, int y1, int x2, int y2, int colour,
          machine::LineKind kind = machine::LineKind::Line);

// Input. The key poll never waits: "" or the key (one or two characters), no echo.
std::string PollKey();
// Ends after n seconds or at a key press; the key stays queued.
void TimedWait(int seconds);
// The counting loop FOR i = 1 TO count: NEXT, nothing when count is below 1.
void BusyWait(std::int32_t count);

// Clock and date.
double Clock();      // seconds since midnight, in hundredths
std::string Date();  // "YYYY-MM-DD"

// Sound. Waits for the previous tone, starts this one, returns while it sounds.
void Tone(double frequency, float ticks);
void Beep();  // the console bell: 2000 Hz for 0.1 s, without waiting

// System.
std::string CommandLine();                       // leading blanks removed, ASCII letters upper case
std::string Environment(std::string_view name);  // the value, or ""
// An interrupt number above 255 executes nothing and sets the number to -1.
void SoftwareInterrupt(int& number, const machine::RegisterBlock& in, machine::RegisterBlock& out);

// Display hardware: I/O ports and the segment of single-byte reads and writes
// (A200h is the text attribute memory).
void PortOut(int port, int value);
int PortIn(int port);
void SelectSegment(int segment);
int PeekByte(int offset);
void PokeByte(int offset, int value);

// Sequential file input. A DOS path's "\" is the host's "/".
// Errors: missing file 53, missing directory 76, access denied 75.
void OpenForInput(int fileNumber, std::string_view dosPath);
bool AtEndOfFile(int fileNumber);
std::string InputItem(int fileNumber);  // error 62 past the end
void CloseFile(int fileNumber);

// Ends the program at once with the exit status; a message goes to the console
// (standard error) as well.
[[noreturn]] void EndProgram(int status, std::string_view consoleMessage = {});

// Names the program's routine for the location line of the error report: the
// innermost routine that an error passed through is the one reported.
class RoutineScope {
 public:
  explicit RoutineScope(std::string_view name);
  ~RoutineScope();
  RoutineScope(const RoutineScope&) = delete;
  RoutineScope& operator=(const RoutineScope&) = delete;

 private:
  std::string_view name_;
  int exceptions_;
};

// Where the host observes the program: a step begins when a prompt starts waiting.
void BeginStep(StepKind kind);
void EndStep();

}  // namespace qz::runtime
