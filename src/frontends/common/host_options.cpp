/*
 * Reads the host's command line into a HostOptions and writes the help text, both from one table
 * of rules. Each rule holds an option's name, value hint, help and a function that checks the
 * value and stores it. ParseHostOptions sorts the arguments into the host's and the program's,
 * finds the rule for each host option and applies it in the order given; whatever is malformed
 * ends in an OptionError from the first bad argument. HostOptionList offers the same rules without
 * their functions, and UsageText prints that list, so a new rule shows up in the help by itself.
 */
#include "frontends/common/host_options.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <functional>
#include <vector>

#include "frontends/common/decimal_text.h"
#include "frontends/common/key_table.h"
#include "platform/runtime/printable.h"

namespace qz::frontends {
namespace {

// Does not return, so code after a failed check may rely on the value being good. The helpers take
// the option's name only to pass it on to here.
[[noreturn]] void Fail(std::string_view option, std::string_view what) {
  throw OptionError("--" + std::string(option) + ": " + std::string(what));
}

std::string Quoted(std::string_view value) { return "\"" + runtime::Printable(value) + "\""; }

// The whole of `text` as a decimal integer (no sign, no blanks).
std::optional<int> WholeNumber(std::string_view text) {
  // std::from_chars would take a leading minus, so the digits are checked first; "-5" and "" both
  // give no number. Leading zeros are fine: "007" is 7, which dates and times need for parts such
  // as "08".
  if (text.empty() ||
      !std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; })) {
    return std::nullopt;
  }
  int value = 0;
  const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  // Digits alone can still be too large for an int; from_chars then reports an error and the text
  // counts as no number.
  if (ec != std::errc{} || end != text.data() + text.size()) return std::nullopt;
  return value;
}

int IntInRange(std::string_view option, std::string_view value, int low, int high) {
  const auto n = WholeNumber(value);
  if (!n || *n < low || *n > high) {
    Fail(option, "expected a whole number " + std::to_string(low) + "-" + std::to_string(high) +
                     ", got " + Quoted(value));
  }
  return *n;
}

bool IsLeapYear(int y) { return (y % 4 == 0 && y % 100 != 0) || y % 400 == 0; }

// The month must already be known to be 1-12, as it indexes the table; ParseDate tests it before
// it calls here.
int DaysInMonth(int y, int m) {
  static constexpr std::array<int, 12> kDays{31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  return m == 2 && IsLeapYear(y) ? 29 : kDays[static_cast<std::size_t>(m - 1)];
}

runtime::CivilDate ParseDate(std::string_view option, std::string_view value) {
  const auto bad = [&] {
    Fail(option, "expected a calendar date YYYY-MM-DD, got " + Quoted(value));
  };
  // The length comes first, because the indexing and the substr calls below rely on it. bad()
  // throws, so nothing after it runs on a malformed value.
  if (value.size() != 10 || value[4] != '-' || value[7] != '-') bad();
  const auto y = WholeNumber(value.substr(0, 4));
  const auto m = WholeNumber(value.substr(5, 2));
  const auto d = WholeNumber(value.substr(8, 2));
  // The order of these tests matters: each number must exist before it is dereferenced, and the
  // month must be in range before DaysInMonth sees it. So 2028-02-29 passes, while 2026-02-29
  // fails because that February has 28 days.
  if (!y || !m || !d || *y < 1 || *m < 1 || *m > 12 || *d < 1 || *d > DaysInMonth(*y, *m)) bad();
  return {*y, *m, *d};
}

double ParseTime(std::string_view option, std::string_view value) {
  const auto bad = [&] {
    Fail(option, "expected a time of day HH:MM:SS or HH:MM:SS.ff, got " + Quoted(value));
  };
  if (value.size() < 8 || value[2] != ':' || value[5] != ':') bad();
  const auto h = WholeNumber(value.substr(0, 2));
  const auto m = WholeNumber(value.substr(3, 2));
  const auto s = WholeNumber(value.substr(6, 2));
  if (!h || !m || !s || *h > 23 || *m > 59 || *s > 59) bad();
  double fraction = 0;
  // Anything after the seconds must be a dot and one or two digits; a bare dot at the end leaves
  // ff empty, which is no number, and is refused.
  if (value.size() > 8) {
    // Hundredths, as the clock shows them: one or two digits.
    const std::string_view ff = value.substr(9);
    const auto f = WholeNumber(ff);
    if (value[8] != '.' || ff.size() > 2 || !f) bad();
    // The count of digits sets the divisor: ".5" is 5 / 10 = 0.5, but ".05" is 5 / 100 = 0.05.
    // "12:34:56.5" thus becomes 43200 + 2040 + 56 + 0.5 = 45296.5 seconds.
    fraction = *f / (ff.size() == 1 ? 10.0 : 100.0);
  }
  return *h * 3600.0 + *m * 60.0 + *s + fraction;
}

std::filesystem::path Path(std::string_view option, std::string_view value) {
  if (value.empty()) Fail(option, "expects a path after \"=\"");
  return std::filesystem::path(value);
}

// Beyond any desktop's count; whether the display exists is known once the window opens.
constexpr int kMaxDisplay = 63;

// An empty valueHint does more than shape the help: ParseHostOptions takes it to mean a switch and
// refuses a value for it, while any other hint makes a value compulsory. A switch's apply gets an
// empty value.
struct OptionRule {
  std::string_view name;
  std::string_view valueHint;  // empty for a switch
  std::string_view help;
  std::function<void(HostOptions&, std::string_view option, std::string_view value)> apply;
};

const std::vector<OptionRule>& Rules() {
  using O = HostOptions;
  using V = std::string_view;
  // Built once, at the first call, and then kept unchanged, so iterators and pointers into it stay
  // good between calls. The order here is the order of the help.
  static const std::vector<OptionRule> rules{
      {"headless", "", "run without a window, on an emulated clock",
       [](O& o, V, V) { o.headless = true; }},
      {"scale", "N", "window scale factor 1-8 (default 2)",
       [](O& o, V n, V v) { o.scale = IntInRange(n, v, 1, 8); }},
      {"fullscreen", "", "start in desktop fullscreen", [](O& o, V, V) { o.fullscreen = true; }},
      {"aspect", "16:10|4:3", "picture proportions (default 16:10, square pixels)",
       [](O& o, V n, V v) {
         if (v == "16:10") {
           o.aspect = Aspect::Wide;
         } else if (v == "4:3") {
           o.aspect = Aspect::Standard;
         } else {
           Fail(n, "expected 16:10 or 4:3, got " + Quoted(v));
         }
       }},
      {"smooth", "", "fill the window with smooth scaling instead of whole factors",
       [](O& o, V, V) { o.smooth = true; }},
      {"shots", "DIR", "folder for F12 screenshots (default: the current folder)",
       [](O& o, V n, V v) { o.shots = Path(n, v); }},
      {"video", "FILE",
       "one headless pass as a video with its sound and English subtitles (.mp4, .webm, .mkv), "
       "and FILE's name with .en.vtt beside it",
       [](O& o, V n, V v) { o.video = Path(n, v); }},
      {"subtitles-off", "",
       "with --video, the English subtitle track off until chosen (it is on by default)",
       [](O& o, V, V) { o.subtitlesOff = true; }},
      {"burn-subtitles", "",
       "with --video, the English drawn into the picture too, for players that show no subtitles",
       [](O& o, V, V) { o.burnSubtitles = true; }},
      {"presenter", "",
       "the presenter's view too, a window of its own (with --dump: NNNN-presenter.png and .json)",
       [](O& o, V, V) { o.presenter = true; }},
      {"notes", "FILE", "the presenter's notes: a line \"## N\" begins those of step N",
       [](O& o, V n, V v) { o.notes = Path(n, v); }},
      {"duration", "MIN",
       "the time given for the show, in minutes: the presenter's view counts down",
       [](O& o, V n, V v) {
         // Tested here and again under end-time, so the pair is refused whichever comes first.
         // Giving the same option twice is allowed, and the later value replaces the earlier.
         if (o.endTime) Fail(n, "give --duration or --end-time, not both");
         // Minutes are checked as 1-1440, one day at most, and stored as seconds: 90 becomes 5400.
         o.duration = 60.0 * IntInRange(n, v, 1, 24 * 60);
       }},
      {"end-time", "HH:MM", "the time of day the show must end: the presenter's view counts down",
       [](O& o, V n, V v) {
         if (o.duration) Fail(n, "give --duration or --end-time, not both");
         // The shape is tested before each substr, since taking the minutes from a text shorter
         // than three characters would throw std::out_of_range instead of an OptionError.
         const auto h = v.size() == 5 && v[2] == ':' ? WholeNumber(v.substr(0, 2)) : std::nullopt;
         const auto m = v.size() == 5 && v[2] == ':' ? WholeNumber(v.substr(3, 2)) : std::nullopt;
         if (!h || !m || *h > 23 || *m > 59)
           Fail(n, "expected a time of day HH:MM, got " + Quoted(v));
         o.endTime = *h * 3600.0 + *m * 60.0;
       }},
      {"captions", "en", "English captions of the screen over the show from the start (C)",
       [](O& o, V n, V v) {
         if (v != "en") Fail(n, "expected en (the one language there is), got " + Quoted(v));
         o.captions = true;
       }},
      {"display", "N", "the display the presentation opens on, as SDL counts them: 0 is the first",
       [](O& o, V n, V v) { o.display = IntInRange(n, v, 0, kMaxDisplay); }},
      {"presenter-display", "N",
       "with --presenter, the display of the presenter's view (0 is the first)",
       [](O& o, V n, V v) { o.presenterDisplay = IntInRange(n, v, 0, kMaxDisplay); }},
      {"clicker", "", "no effect: presentation remotes work without it (kept for old scripts)",
       [](O& o, V, V) { o.clicker = true; }},
      {"locked", "", "kiosk: only the program's keys and clicks; no moves, overview, Esc or F11",
       [](O& o, V, V) { o.locked = true; }},
      {"date", "YYYY-MM-DD", "the date at start (default: today)",
       [](O& o, V n, V v) { o.date = ParseDate(n, v); }},
      {"time", "HH:MM:SS[.ff]", "the clock at start (default: now)",
       [](O& o, V n, V v) { o.time = ParseTime(n, v); }},
      {"no-mouse", "", "run as if no mouse driver were installed",
       [](O& o, V, V) { o.noMouse = true; }},
      {"script", "FILE", "carry out the input script FILE",
       [](O& o, V n, V v) { o.script = Path(n, v); }},
      {"dump", "DIR", "write DIR/NNNN.png and DIR/NNNN.json at every step",
       [](O& o, V n, V v) { o.dump = Path(n, v); }},
      {"wav", "FILE", "record the beeper to FILE (16-bit mono WAV, 44100 Hz)",
       [](O& o, V n, V v) { o.wav = Path(n, v); }},
      {"subtitles", "FILE", "English subtitles of the run as WebVTT, two lines at a time",
       [](O& o, V n, V v) { o.subtitles = Path(n, v); }},
      {"volume", "0..100", "beeper volume (default 50)",
       [](O& o, V n, V v) {
         o.volume = IntInRange(n, v, 0, 100);
         // Needed beside the number, as --volume=50 could not otherwise be told from the default
         // of 50.
         o.volumeGiven = true;
       }},
      {"mute", "", "no sound from the beeper", [](O& o, V, V) { o.mute = true; }},
      {"autoplay", "S",
       "at every prompt advance by itself after S seconds (No to the quit question)",
       [](O& o, V n, V v) {
         // A prompt held for more than a day is a mistake, not a show.
         const auto s = UnsignedDecimal(v);
         if (!s || *s > 86400) Fail(n, "expected a number of seconds 0-86400, got " + Quoted(v));
         o.autoplay = *s;
       }},
      {"passes", "N", "with --autoplay, answer Yes at the N-th quit question",
       [](O& o, V n, V v) {
         const auto p = WholeNumber(v);
         // There is no upper limit but that of int; a larger number fails in WholeNumber and gets
         // the same message.
         if (!p || *p < 1) Fail(n, "expected a whole number >= 1, got " + Quoted(v));
         o.passes = *p;
       }},
      {"export", "DIR", "one headless pass: every step's picture, sound and handout into DIR",
       [](O& o, V n, V v) { o.exportDir = Path(n, v); }},
      {"help", "", "show this help and exit", [](O& o, V, V) { o.help = true; }},
      {"version", "", "show the version and exit", [](O& o, V, V) { o.version = true; }},
  };
  return rules;
}

}  // namespace

const std::vector<OptionInfo>& HostOptionList() {
  static const std::vector<OptionInfo> list = [] {
    std::vector<OptionInfo> infos;
    for (const OptionRule& rule : Rules()) infos.push_back({rule.name, rule.valueHint, rule.help});
    return infos;
  }();
  return list;
}

// The pointer leads into the static list, so it stays valid and the caller must not free it. The
// name must match exactly, without the dashes.
const OptionInfo* FindHostOption(std::string_view name) {
  const auto& list = HostOptionList();
  const auto it =
      std::find_if(list.begin(), list.end(), [&](const OptionInfo& o) { return o.name == name; });
  return it != list.end() ? &*it : nullptr;
}

HostOptions ParseHostOptions(std::span<const std::string_view> args) {
  HostOptions options;
  std::vector<std::string_view> program;
  bool hostEnded = false;
  for (const std::string_view arg : args) {
    // The usual short help, while nothing yet has gone to the program (whose own
    // arguments look like "/W 5").
    if (!hostEnded && program.empty() && arg == "-h") {
      options.help = true;
      continue;
    }
    // Comes before the test for "--", so a second "--" after the first goes to the program as an
    // ordinary argument. Until the first one, host options are still taken after program
    // arguments: "/W 5 --mute" sets mute and leaves "/W 5".
    if (hostEnded || !arg.starts_with("--")) {
      program.push_back(arg);
      continue;
    }
    if (arg == "--") {
      hostEnded = true;
      continue;
    }
    const std::string_view body = arg.substr(2);
    const auto eq = body.find('=');
    // Without an equals sign eq is npos, and substr then takes the whole body as the name. Only
    // the first equals sign divides, so a path may contain others.
    const std::string_view name = body.substr(0, eq);
    const auto rule = std::find_if(Rules().begin(), Rules().end(),
                                   [&](const OptionRule& s) { return s.name == name; });
    if (rule == Rules().end()) {
      throw OptionError("unknown option --" + runtime::Printable(name));
    }
    const bool isFlag = rule->valueHint.empty();
    // Even "--mute=" is refused, because the sign counts and not what follows it. "--scale="
    // passes both tests with an empty value, which the rule's own check then turns down.
    if (isFlag && eq != std::string_view::npos) Fail(name, "takes no value");
    if (!isFlag && eq == std::string_view::npos) {
      Fail(name, "needs a value: --" + std::string(name) + "=" + std::string(rule->valueHint));
    }
    rule->apply(options, name, eq == std::string_view::npos ? "" : body.substr(eq + 1));
  }
  // The program sees one line, so the bounds between arguments are lost: "/W" and "5" give the
  // same "/W 5" as a single argument holding the blank.
  for (std::size_t i = 0; i < program.size(); ++i) {
    if (i > 0) options.commandLine += ' ';
    options.commandLine += program[i];
  }
  return options;
}

// Two passes: the first builds the left column and finds its widest entry, the second pads to it.
// The widest option, --presenter-display=N, has 21 characters, so --mute with 6 gets 21 - 6 + 2 =
// 17 blanks.
std::string UsageText() {
  std::string text = "Usage: qzpresent [options] [program arguments]\n";
  std::vector<std::string> left;
  std::size_t width = 0;
  for (const OptionInfo& option : HostOptionList()) {
    std::string l = "--" + std::string(option.name);
    if (option.takesValue()) l += "=" + std::string(option.valueHint);
    width = std::max(width, l.size());
    left.push_back(std::move(l));
  }
  const std::string endMark = "--";
  const auto line = [&](const std::string& l, std::string_view help) {
    // The subtraction is unsigned, so no entry may be wider than width. The two added by hand
    // below, "--" and "-h", were not measured but are shorter than every listed option.
    text += "  " + l + std::string(width - l.size() + 2, ' ') + std::string(help) + "\n";
  };
  // left was filled in the list's order, so one index serves both.
  for (std::size_t i = 0; i < left.size(); ++i) line(left[i], HostOptionList()[i].help);
  line(endMark, "end of the options: what follows goes to the program (e.g. /W 5)");
  line("-h", "the same as --help");
  text += "\nKeys in the window and in the browser (with --locked only the program's):\n";
  // The keys get a width of their own, measured before the first is printed, so their column need
  // not line up with that of the options.
  std::size_t keyWidth = 0;
  for (const KeyEntry& key : KeyTable()) keyWidth = std::max(keyWidth, key.keys.size());
  for (const KeyEntry& key : KeyTable()) {
    text += "  " + std::string(key.keys) + std::string(keyWidth - key.keys.size() + 2, ' ') +
            std::string(key.help) + "\n";
  }
  return text;
}

}  // namespace qz::frontends
