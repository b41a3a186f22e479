/*
 * Runs the program under autoplay and turns what it shows and plays into a folder of files.
 * RunExport() clears old step pictures from the folder, then lets observers follow the run:
 * StepCollector writes and keeps each screen, SoundFile records, TextCapture gathers the texts.
 * What needs the whole run comes after it: the final names of the step pictures, the contact
 * sheet, handout, transcript and subtitles. Each output leaves an Outcome, and the list of these
 * makes the closing summary and can turn a good run into a failure.
 */
#include "frontends/export/export.h"

#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <iostream>
#include <optional>
#include <regex>
#include <stdexcept>
#include <vector>

#include "frontends/common/emulated_run.h"
#include "frontends/common/local_time.h"
#include "frontends/common/step_names.h"
#include "frontends/common/text_capture.h"
#include "frontends/export/contact_sheet.h"
#include "frontends/export/handout_pdf.h"
#include "frontends/export/japanese_font.h"
#include "frontends/export/transcript.h"
#include "frontends/observers/dump_writer.h"
#include "frontends/observers/file_output.h"
#include "frontends/observers/mastering.h"
#include "frontends/observers/png_writer.h"
#include "frontends/observers/wav_recorder.h"
#include "frontends/observers/wav_writer.h"
#include "frontends/observers/webvtt_writer.h"
#include "frontends/sources/autoplay_source.h"
#include "platform/machine/composite.h"
#include "platform/runtime/program_exit.h"

namespace qz::frontends {
namespace {

namespace fs = std::filesystem;

constexpr int kMinDigits = 2;
constexpr std::string_view kSound = "sound.wav";
constexpr std::string_view kSheet = "contact-sheet.png";
constexpr std::string_view kHandout = "handout.pdf";
constexpr std::string_view kTranscript = "transcript.md";
constexpr std::string_view kSubtitles = "subtitles.vtt";
constexpr std::string_view kTitle = "QZ観光案内システム";

struct ExportedStep {
  runtime::StepInfo info;
  std::string name;
  machine::Image picture;
  // The prompt row as the graphics plane shows it without the text plane: the
  // handout's picture has no "Ready" and no clock.
  std::vector<machine::Rgb> underPrompt;
};

// The prompt is the last text row, 16 pixels high: with 25 rows it starts at 24 * 16 = 384.
constexpr int kPromptTop = (machine::kTextRows - 1) * 16;

// Taken while the step is still on the machine, since graphics and palette may change with the
// next one. Row by row without gaps, the order in which ReaderPicture() lays the strip back into
// the picture.
std::vector<machine::Rgb> UnderPrompt(const machine::Machine& machine) {
  std::vector<machine::Rgb> strip;
  strip.reserve(static_cast<std::size_t>(machine::kScreenWidth) *
                (machine::kScreenHeight - kPromptTop));
  for (int y = kPromptTop; y < machine::kScreenHeight; ++y)
    for (int x = 0; x < machine::kScreenWidth; ++x)
      strip.push_back(machine.palette.rgb(machine.graphics.at(x, y)));
  return strip;
}

machine::Image ReaderPicture(const ExportedStep& step) {
  // Works on a copy, so the step keeps its full picture. The strip goes in as one unbroken run and
  // lands right only when the picture is kScreenWidth wide.
  machine::Image picture = step.picture;
  std::copy(step.underPrompt.begin(), step.underPrompt.end(),
            picture.pixels.begin() + static_cast<std::ptrdiff_t>(kPromptTop) * picture.width);
  return picture;
}

// Nothing above the prompt row: one colour everywhere.
bool Blank(const machine::Image& picture) {
  // An empty picture counts as blank: front() is read inside the test, which then never runs.
  return std::all_of(picture.pixels.begin(), picture.pixels.end(),
                     [&](machine::Rgb p) { return p == picture.pixels.front(); });
}

// Every step's picture, written as it comes and kept for the overviews.
class StepCollector final : public runtime::Observer {
 public:
  explicit StepCollector(fs::path dir) : dir_(std::move(dir)) {}
  void stepBegun(const runtime::StepInfo& info, const machine::Machine& machine) override {
    machine::Image picture = machine::Compose(machine, true);
    try {
      // The number of steps is not known yet, so the name gets the least width; RunExport()
      // renames the files when the count asks for more digits.
      WritePng(dir_ / StepFileName(info.step, 1), picture);
    } catch (const std::exception& e) {
      // Noted before the throw, because RunExport() asks failed() afterwards and then leaves out
      // the overviews. The step itself is not added to steps.
      failed_ = true;
      throw runtime::OutputError(e.what());
    }
    std::string name = SlideName(info, picture, TextsOnScreen(machine));
    steps.push_back({info, std::move(name), std::move(picture), UnderPrompt(machine)});
  }
  bool failed() const { return failed_; }
  std::vector<ExportedStep> steps;

 private:
  fs::path dir_;
  bool failed_ = false;
};

// The sound, and whether it could be written: the runtime says why when it cannot.
class SoundFile final : public runtime::Observer {
 public:
  SoundFile(const fs::path& path, int volume) : wav_(path, volume, MasteringGain()) {}
  void notePlayed(const machine::Note& note) override { wav_.notePlayed(note); }
  void timePassed(double from, double until, const machine::Machine& machine) override {
    wav_.timePassed(from, until, machine);
  }
  void runEnded(double end, const machine::Machine& machine) override {
    try {
      wav_.runEnded(end, machine);
    } catch (const std::exception& e) {
      // Kept for RunExport()'s summary; the exception still goes on to the runtime.
      failure = e.what();
      throw;
    }
  }
  std::string failure;

 private:
  WavRecorder wav_;
};

int Digits(int n) {
  int digits = 1;
  for (; n >= 10; n /= 10) ++digits;
  return digits;
}

// Steps of an earlier, longer export would pass for this one's.
void RemoveEarlierSteps(const fs::path& dir) {
  // Matches the whole name with any number of digits, so both step-07.png and step-007.png go,
  // while step-07.png.bak stays.
  static const std::regex kStepFile(R"(step-[0-9]+\.png)");
  // Listed first and removed after: whether a directory iterator still sees files removed under it
  // is unspecified.
  std::vector<fs::path> old;
  for (const auto& entry : fs::directory_iterator(dir))
    if (entry.is_regular_file() && std::regex_match(entry.path().filename().string(), kStepFile))
      old.push_back(entry.path());
  for (const auto& path : old) fs::remove(path);
}

// One line that counts up on a terminal; a line per step in a log.
class Progress {
 public:
  Progress() : terminal_(isatty(STDERR_FILENO) == 1) {}
  void show(int n, int m) {
    // On a terminal the carriage return puts each count over the last, so done() has to end the
    // line.
    std::cerr << (terminal_ ? "\r" : "") << "qzpresent: exporting step " << n << " of " << m
              << (terminal_ ? "" : "\n") << std::flush;
  }
  void done() {
    if (terminal_) std::cerr << '\n';
  }

 private:
  bool terminal_;
};

std::string Duration(const fs::path& wav) {
  std::error_code ec;
  const auto bytes = fs::file_size(wav, ec);
  if (ec) return "";
  // The length comes from the file's size: after 44 bytes of header, two bytes a sample at
  // kSampleRate. The comparison keeps the unsigned subtraction from wrapping on a shorter file,
  // which gives 0:00. 65 seconds give 1:05.
  constexpr std::uintmax_t kHeader = 44;
  const auto seconds = static_cast<int>((bytes > kHeader ? bytes - kHeader : 0) / 2 / kSampleRate);
  char text[32];
  std::snprintf(text, sizeof text, "%d:%02d", seconds / 60, seconds % 60);
  return text;
}

std::string Steps(int m) { return std::to_string(m) + (m == 1 ? " step" : " steps"); }

std::string Today() {
  const runtime::CivilDate d = LocalNow().date;
  char label[16];
  // Brought into the form of the program's own date label, two digits each, so that DateInWords()
  // serves for both; 2005 becomes 05.
  std::snprintf(label, sizeof label, "%02d/%02d/%02d", d.year % 100, d.month, d.day);
  return DateInWords(label);
}

// The slide a page's bookmark names: the panels of one diagram are one slide.
std::string Bookmark(const std::string& slide) { return slide.substr(0, slide.find(", ")); }

// One file of the export: written, or why not.
struct Outcome {
  std::string file;
  std::string what;     // said when written
  std::string failure;  // "" when written
};

// Writes one file, or says on standard error why it could not.
template <class F>
Outcome Write(std::string file, F&& write) {
  Outcome outcome{std::move(file), "", ""};
  try {
    // An exception ends this file only: it becomes the outcome's failure, and the caller goes on
    // to the next output.
    outcome.what = write();
  } catch (const std::exception& e) {
    outcome.failure = e.what();
    std::cerr << "qzpresent: " << outcome.failure << '\n';
  }
  return outcome;
}

// The screens' dates are the program's date label, year/month/day.
std::string DateNote(const std::vector<CapturedStep>& steps) {
  static const std::regex kLabel(R"(\d\d/\d\d/\d\d)");
  for (const CapturedStep& step : steps)
    for (const CapturedText& t : step.texts) {
      std::smatch label;
      if (!t.prompt && std::regex_search(t.ja, label, kLabel))
        return "The screens write the date as the program's clock gives it, year/month/day "
               "with two digits each: " +
               label.str() + " is " + DateInWords(label.str()) + ". ";
    }
  return "";
}

std::string Colophon(const std::string& by) {
  return "This is the handout of a self-running presentation made in the early 1990s by a "
         "group named Minato dav: the proposal of a sightseeing guidance system for "
         "railway stations, the QZ Sightseeing Guidance System, ending with a demonstration of "
         "the system itself. It ran under MS-DOS on a PC-9801, a Japanese personal computer, "
         "with 640 × 400 graphics in 16 colours, 80 × 25 characters of Japanese text, a mouse "
         "and a beeper. The program has been rebuilt, line for line, as " +
         by +
         ", which runs it over a stand-in for that machine; every page that follows shows a step "
         "of one pass exactly as the screen showed it, what the step shows in English, and the "
         "texts on the screen in Japanese and in English.";
}

// The pictures and texts made into the contact sheet, the handout and the transcript.
std::vector<Outcome> WriteOverviews(const fs::path& dir, const std::vector<ExportedStep>& steps,
                                    const TextCapture& capture) {
  const int m = static_cast<int>(steps.size());
  const std::string by = "qzpresent " QZ_VERSION;
  const EnglishTables& tables = capture.tables();
  const std::vector<CapturedStep>& texts = capture.steps();
  std::vector<Outcome> outcomes;

  ContactSheet sheet(m, "QZ presentation: " + Steps(m) + ", exported by " + by);
  Progress progress;
  for (int i = 0; i < m; ++i) {
    const ExportedStep& step = steps[static_cast<std::size_t>(i)];
    progress.show(i + 1, m);
    // The index from 0 picks the cell; the step's own number is what gets printed there.
    sheet.add(i, step.info.step, step.name, step.picture);
  }
  progress.done();
  // Drawn once for two uses, the PNG file and the handout's title page.
  const machine::Image sheetImage = sheet.image();
  outcomes.push_back(Write(std::string(kSheet), [&] {
    WritePng(dir / kSheet, sheetImage);
    return std::string(m == 1 ? "the step at a glance" : "all steps at a glance");
  }));

  // Asked once, so handout and transcript bear the same date even when midnight falls between
  // them.
  const std::string today = Today();
  outcomes.push_back(Write(std::string(kHandout), [&]() -> std::string {
    // Thrown inside Write(), so a missing font costs the handout only and the transcript is still
    // tried.
    if (!JapaneseFont()) throw std::runtime_error(std::string("handout.pdf: ") + kNoJapaneseFont);
    Handout handout(m, std::string(kTitle) + " (handout)", "QZ presentation, exported by " + by);
    handout.addTitlePage(
        kTitle,
        {"QZ Sightseeing Guidance System: a proposal for railway stations", Colophon(by),
         DateNote(texts) + "Exported on " + today + ": " + Steps(m) +
             "; a page for each step that shows something."},
        sheetImage);
    for (std::size_t i = 0; i < steps.size(); ++i) {
      const ExportedStep& step = steps[i];
      const machine::Image picture = ReaderPicture(step);
      // Judged without the prompt row's text: a step showing nothing but Ready on one colour gets
      // no page.
      if (Blank(picture)) continue;
      HandoutPage page{step.info.step, step.name, "", Bookmark(step.name), {}};
      // Pictures and texts come from two observers of one run and are paired by position. A step
      // beyond the captured texts still gets its page, without summary or texts.
      if (i < texts.size()) {
        const CapturedStep& captured = texts[i];
        if (const StepLine* line = tables.step(captured.info.passStep))
          page.summary = line->summary;
        for (const CapturedText& t : captured.texts)
          if (!t.prompt) page.texts.push_back({t.ja, t.en});
      }
      handout.addPage(page, picture);
    }
    const int pages = handout.pages();
    WriteFileReplacing(dir / kHandout, handout.finish());
    return std::to_string(pages) + (pages == 1 ? " page" : " pages") +
           " with the texts, Japanese and English";
  }));

  outcomes.push_back(Write(std::string(kTranscript), [&] {
    std::vector<std::string> names;
    for (const ExportedStep& step : steps) names.push_back(step.name);
    const std::string about = "Every step of one pass, exported on " + today + " by " + by +
                              ": the texts on its screen in reading order, in Japanese as shown "
                              "and in English.";
    WriteFileReplacing(dir / kTranscript, TranscriptMarkdown(texts, names, about, tables));
    return std::string("the texts of every step, Japanese and English");
  }));
  return outcomes;
}

}  // namespace

std::string StepFileName(int step, int steps) {
  // The total sets the width so that names sort in step order: step 7 of 120 is step-007.png, step
  // 7 of 12 is step-07.png.
  const int width = std::max(kMinDigits, Digits(steps));
  char name[32];
  std::snprintf(name, sizeof name, "step-%0*d.png", width, step);
  return name;
}

// The run's own status is the result, except that a good run with any output missing turns into
// kStatusFailure.
int RunExport(const ExportRequest& request, machine::Machine& machine,
              runtime::RunSettings settings, runtime::InputSource* script,
              const std::function<void()>& program) {
  const fs::path& dir = request.dir;
  try {
    // An unusable folder ends the export here, before the program has run.
    fs::create_directories(dir);
    RemoveEarlierSteps(dir);
  } catch (const fs::filesystem_error& e) {
    std::cerr << "qzpresent: cannot export to " << dir.string() << ": " << e.code().message()
              << '\n';
    return runtime::kStatusFailure;
  }

  // Without a request, prompts are held kPromptHoldSeconds and the show goes through one pass.
  AutoplaySource autoplay(request.autoplay.value_or(kPromptHoldSeconds), request.passes.value_or(1));
  SoundFile sound(dir / kSound, request.volume);
  StepCollector collector(dir);
  TextCapture capture;
  // Declared outside the if, since the run and the summary below both use it; a null pointer takes
  // its place among the observers when no dump is asked for.
  std::optional<DumpWriter> dumps;
  if (request.dump) dumps.emplace(*request.dump);
  int status = RunEmulated(machine, settings, {script, &autoplay},
                           {&collector, &capture, &sound, dumps ? &*dumps : nullptr}, program);
  std::vector<ExportedStep>& steps = collector.steps;
  const int m = static_cast<int>(steps.size());
  std::vector<Outcome> outcomes;
  // A run that ended before its first step has no pictures and no overviews; the subtitles and the
  // sound are still accounted for below.
  if (m > 0) {
    const std::string first = StepFileName(steps.front().info.step, m);
    const std::string last = StepFileName(steps.back().info.step, m);
    outcomes.push_back(Write(m == 1 ? first : first + " ... " + last, [&]() -> std::string {
      if (collector.failed()) throw std::runtime_error("the screens: not all were written");
      // Up to 99 steps the names are right already. From 100 on the low numbers gain a zero,
      // step-07.png becoming step-007.png, and cannot land on another step's file, as the numbers
      // differ.
      for (const auto& step : steps) {
        const auto written = dir / StepFileName(step.info.step, 1);
        const auto wanted = dir / StepFileName(step.info.step, m);
        if (written != wanted) fs::rename(written, wanted);
      }
      return m == 1 ? "the screen" : "the screens";
    }));
    // The screens stand for the run: without them there is nothing to sum up.
    if (!collector.failed())
      for (Outcome& o : WriteOverviews(dir, steps, capture)) outcomes.push_back(std::move(o));
  }
  outcomes.push_back(Write(std::string(kSubtitles), [&] {
    WriteWebVtt(dir / kSubtitles, SubtitleCues(capture.steps(), capture.end()));
    return std::string("English subtitles on the sound's timeline");
  }));
  // The sound was written during the run, not through Write(), so its outcome is put together from
  // what SoundFile noted.
  outcomes.push_back(sound.failure.empty()
                         ? Outcome{std::string(kSound), "the beeper, " + Duration(dir / kSound), ""}
                         : Outcome{std::string(kSound), "", sound.failure});
  const auto copy = [&](std::string_view from, const fs::path& to) {
    outcomes.push_back(Write(to.string(), [&] {
      if (!fs::is_regular_file(dir / from))
        throw std::runtime_error("cannot copy " + std::string(from) + " to " + to.string() +
                                 ": it was not written as a file");
      CopyToOutput(dir / from, to);
      return "a copy of " + std::string(from);
    }));
  };
  // Only now, with the sound and the subtitles both dealt with, can the copies be made.
  if (request.alsoWav) copy(kSound, *request.alsoWav);
  if (request.subtitles) copy(kSubtitles, *request.subtitles);
  // A dump that cannot be written ends the run there, as --dump does anywhere.
  if (dumps) {
    outcomes.push_back(
        dumps->failure().empty()
            ? Outcome{request.dump->string(), "the dumps of " + Steps(dumps->written()), ""}
            : Outcome{request.dump->string(), "", dumps->failure()});
  }

  const auto failed = std::count_if(outcomes.begin(), outcomes.end(),
                                    [](const Outcome& o) { return !o.failure.empty(); });
  if (failed == 0) {
    std::cout << "qzpresent: exported " << Steps(m) << " to " << dir.string() << '\n';
  } else {
    std::cout << "qzpresent: the export to " << dir.string() << " failed: " << failed << " of "
              << outcomes.size() << " outputs not written\n";
  }
  for (const Outcome& o : outcomes) {
    const std::string what = o.failure.empty() ? o.what : "FAILED: " + o.failure;
    // Pads the name to 30 bytes: sound.wav gets 21 blanks, a name of 30 or more just one.
    std::cout << "  " << o.file << std::string(o.file.size() < 30 ? 30 - o.file.size() : 1, ' ')
              << what << '\n';
  }
  // A run that already failed keeps its own status.
  if (failed > 0 && status == runtime::kStatusOk) status = runtime::kStatusFailure;
  return status;
}

}  // namespace qz::frontends
