// The host's command-line options. Arguments beginning with "--" are the host's,
// "--" alone ends them; all other arguments, joined by single blanks, are the
// command line that the program sees.
#pragma once

#include <filesystem>
#include <optional>
#include <span>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "platform/runtime/civil_date.h"

namespace qz::frontends {

// How the 640 x 400 picture is proportioned in the window.
enum class Aspect {
  Wide,      // 16:10, square pixels, as the machine's own monitor shows it
  Standard,  // 4:3, stretched as on a 4:3 monitor
};

struct HostOptions {
  bool headless = false;
  int scale = 2;
  bool fullscreen = false;
  bool help = false;
  bool version = false;
  std::optional<runtime::CivilDate> date;  // --date=YYYY-MM-DD
  std::optional<double> time;     // --time=HH:MM:SS[.ff], seconds since midnight
  bool noMouse = false;
  std::optional<std::filesystem::path> script;
  std::optional<std::filesystem::path> dump;
  std::optional<std::filesystem::path> wav;
  std::optional<std::filesystem::path> subtitles;  // --subtitles=FILE.vtt
  std::optional<double> autoplay;                  // --autoplay=S
  std::optional<int> passes;                       // --passes=N
  int volume = 50;                                 // --volume=0..100
  bool volumeGiven = false;  // a recording (video, export) is at full volume without it
  bool mute = false;
  Aspect aspect = Aspect::Wide;                // --aspect=16:10|4:3
  bool smooth = false;                         // --smooth: fill the window, not whole factors only
  std::optional<std::filesystem::path> shots;  // --shots=DIR: where F12 writes
  bool clicker = false;                        // --clicker: accepted, no effect
  bool locked = false;                         // --locked: the program's keys only
  std::optional<std::filesystem::path> exportDir;  // --export=DIR
  std::optional<std::filesystem::path> video;      // --video=FILE
  bool subtitlesOff = false;                       // --subtitles-off: the video's English off
  bool burnSubtitles = false;                      // --burn-subtitles: drawn into the video
  bool presenter = false;                          // --presenter: the presenter's view too
  std::optional<std::filesystem::path> notes;      // --notes=FILE
  std::optional<double> duration;                  // --duration=MIN, in seconds
  std::optional<double> endTime;  // --end-time=HH:MM, seconds since midnight
  bool captions = false;          // --captions=en: the screen's English over the show
  std::optional<int> display;           // --display=N: the presentation's display, from 0
  std::optional<int> presenterDisplay;  // --presenter-display=N: the presenter's view's
  std::string commandLine;              // what the program sees as its command line
  bool operator==(const HostOptions&) const = default;
};

class OptionError : public std::runtime_error {
  using std::runtime_error::runtime_error;
};

// An option as --help lists it; the page asks it whether an option takes a value.
struct OptionInfo {
  std::string_view name;       // without the dashes
  std::string_view valueHint;  // empty for a switch
  std::string_view help;
  bool takesValue() const { return !valueHint.empty(); }
};
// In --help's order.
const std::vector<OptionInfo>& HostOptionList();
// The option of that name, or none.
const OptionInfo* FindHostOption(std::string_view name);

// Throws OptionError for a malformed or unknown option. "-h" before any program
// argument is --help.
HostOptions ParseHostOptions(std::span<const std::string_view> args);
// One line per option, then the keys of the key table.
std::string UsageText();

}  // namespace qz::frontends
