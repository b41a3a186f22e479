/*
 * Runs the program headless, saves a PNG at each step, then builds the contact sheet, the handout
 * and a printed summary. RunExport clears old step pictures first and hooks onStep, which writes
 * each picture under a provisional name and records its step. Once the run is over and the count
 * is known, the files get their final names, and only then does WriteOverviews read them back.
 */
#include "platform/export/export.h"

#include <png.h>
#include <unistd.h>

#include <cstdio>
#include <iostream>
#include <optional>
#include <regex>
#include <vector>

#include "platform/composite.h"
#include "platform/export/contact_sheet.h"
#include "platform/export/handout_pdf.h"
#include "platform/export/slide_name.h"
#include "platform/file_output.h"
#include "platform/headless/headless_host.h"
#include "platform/png_writer.h"
#include "platform/program_exit.h"
#include "platform/wav_writer.h"

namespace qz::platform {
namespace {

namespace fs = std::filesystem;

constexpr int kMinDigits = 2;
constexpr std::string_view kSound = "sound.wav";
constexpr std::string_view kSheet = "contact-sheet.png";
constexpr std::string_view kHandout = "handout.pdf";
constexpr std::string_view kTitle = "QZ観光案内システム";

// The name is worked out while the step's picture is in memory; the pixels are not kept here.
struct ExportedStep {
  StepInfo info;
  std::string name;
};

// 0 counts as one digit; 100 goes 100, 10, 1 and gives 3.
int Digits(int n) {
  int digits = 1;
  for (; n >= 10; n /= 10) ++digits;
  return digits;
}

// Steps of an earlier, longer export would pass for this one's.
void RemoveEarlierSteps(const fs::path& dir) {
  static const std::regex kStepFile(R"(step-[0-9]+\.png)");
  // Paths are collected first and removed after the loop, since a directory changed during
  // iteration may or may not show the change to the iterator.
  std::vector<fs::path> old;
  for (const auto& entry : fs::directory_iterator(dir))
    if (entry.is_regular_file() && std::regex_match(entry.path().filename().string(), kStepFile))
      old.push_back(entry.path());
  for (const auto& path : old) fs::remove(path);
}

// Uses libpng's simplified reader, which converts whatever the file holds to RGB; row stride 0
// means rows packed without padding, as pixels is sized.
Image ReadPng(const fs::path& path) {
  png_image png{};
  png.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_file(&png, path.c_str()))
    throw std::runtime_error("cannot read " + path.string() + ": " + png.message);
  png.format = PNG_FORMAT_RGB;
  Image image;
  image.width = static_cast<int>(png.width);
  image.height = static_cast<int>(png.height);
  image.pixels.resize(static_cast<std::size_t>(image.width) * image.height);
  if (!png_image_finish_read(&png, nullptr, image.pixels.data(), 0, nullptr)) {
    const std::string message = png.message;
    png_image_free(&png);
    throw std::runtime_error("cannot read " + path.string() + ": " + message);
  }
  return image;
}

// One line that counts up on a terminal; a line per step in a log.
class Progress {
 public:
  Progress() : terminal_(isatty(STDERR_FILENO) == 1) {}
  void show(int n, int m) {
    std::cerr << (terminal_ ? "\r" : "") << "qzpresent: exporting step " << n << " of " << m
              << (terminal_ ? "" : "\n") << std::flush;
  }
  void done() {
    if (terminal_) std::cerr << '\n';
  }

 private:
  bool terminal_;
};

// Takes the length from the file size: 44 bytes of header, then two bytes a sample. Part seconds
// are dropped, so 65.9 seconds reads 1:05; a file whose size cannot be read gives an empty string.
std::string Duration(const fs::path& wav) {
  std::error_code ec;
  const auto bytes = fs::file_size(wav, ec);
  if (ec) return "";
  constexpr std::uintmax_t kHeader = 44;
  const auto seconds = static_cast<int>((bytes > kHeader ? bytes - kHeader : 0) / 2 / kSampleRate);
  char text[32];
  std::snprintf(text, sizeof text, "%d:%02d", seconds / 60, seconds % 60);
  return text;
}

// The pictures made into the contact sheet and the handout.
void WriteOverviews(const fs::path& dir, const std::vector<ExportedStep>& steps) {
  // The pictures must already carry their final names, as StepFileName is called with the full
  // count here; one is read at a time.
  const int m = static_cast<int>(steps.size());
  const std::string by = "qzpresent " QZ_VERSION;
  ContactSheet sheet(m, "QZ presentation: " + std::to_string(m) + " steps, exported by " + by);
  Handout handout(m, std::string(kTitle) + " (handout)", "QZ presentation, exported by " + by);
  Progress progress;
  for (int i = 0; i < m; ++i) {
    const ExportedStep& step = steps[static_cast<std::size_t>(i)];
    progress.show(i + 1, m);
    const Image picture = ReadPng(dir / StepFileName(step.info.step, m));
    sheet.add(i, step.info.step, step.name, picture);
    handout.addPage(step.info.step, step.name, picture);
  }
  progress.done();
  WritePng(dir / kSheet, sheet.image());
  WriteFileReplacing(dir / kHandout, handout.finish());
}

}  // namespace

std::string StepFileName(int step, int steps) {
  // Step 7 of 12 gives step-07.png, step 7 of 120 gives step-007.png.
  const int width = std::max(kMinDigits, Digits(steps));
  char name[32];
  std::snprintf(name, sizeof name, "step-%0*d.png", width, step);
  return name;
}

int RunExport(const fs::path& dir, Machine& machine, RunSettings settings,
              const std::function<void()>& program) {
  try {
    fs::create_directories(dir);
    RemoveEarlierSteps(dir);
  } catch (const fs::filesystem_error& e) {
    std::cerr << "qzpresent: cannot export to " << dir.string() << ": " << e.code().message()
              << '\n';
    return kStatusFailure;
  }

  if (!settings.autoplay) settings.autoplay = 0;
  if (!settings.passes) settings.passes = 1;
  // The run records into the folder; a path the caller asked for gets a copy at the end.
  const std::optional<fs::path> alsoWav = settings.wavPath;
  settings.wavPath = dir / kSound;

  std::vector<ExportedStep> steps;
  std::optional<std::string> failure;
  // The init-capture moves the caller's hook out before onStep is replaced, so it still runs,
  // ahead of the export's own work.
  settings.onStep = [&, before = std::move(settings.onStep)](const StepInfo& info,
                                                             const Machine& m) {
    if (before) before(info, m);
    const Image picture = Compose(m, true);
    try {
      // The total is not known yet, so 1 is passed and gives two digits; step 100 still prints in
      // full.
      WritePng(dir / StepFileName(info.step, 1), picture);
    } catch (const std::exception& e) {
      // The message is kept here because the exit thrown next is given only a status.
      failure = e.what();
      throw ProgramExit{kStatusFailure};
    }
    steps.push_back({info, SlideName(info, picture)});
  };

  HeadlessHost host;
  int status = kStatusOk;
  {
    Runtime runtime(machine, host, std::move(settings));
    status = runtime.run(program);
  }
  if (failure) {
    std::cerr << "qzpresent: " << *failure << '\n';
    return kStatusFailure;
  }

  const int m = static_cast<int>(steps.size());
  try {
    // With 120 steps, step-07.png becomes step-007.png and step-100.png stays; below 100 steps
    // nothing is renamed.
    for (const auto& step : steps) {
      const auto written = dir / StepFileName(step.info.step, 1);
      const auto wanted = dir / StepFileName(step.info.step, m);
      if (written != wanted) fs::rename(written, wanted);
    }
    // A run without steps makes no sheet or handout, but its sound is still copied.
    if (m > 0) WriteOverviews(dir, steps);
    if (alsoWav) CopyToOutput(dir / kSound, *alsoWav);
  } catch (const std::exception& e) {
    std::cerr << "qzpresent: " << e.what() << '\n';
    return kStatusFailure;
  }

  std::cout << "qzpresent: exported " << m << (m == 1 ? " step" : " steps") << " to "
            << dir.string() << '\n';
  const auto line = [](const std::string& file, const std::string& what) {
    std::cout << "  " << file << std::string(file.size() < 30 ? 30 - file.size() : 1, ' ') << what
              << '\n';
  };
  if (m > 0) {
    const std::string first = StepFileName(steps.front().info.step, m);
    const std::string last = StepFileName(steps.back().info.step, m);
    line(m == 1 ? first : first + " ... " + last, "the screens");
    line(std::string(kSheet), "all steps at a glance");
    line(std::string(kHandout), "one page per step");
  }
  line(std::string(kSound), "the beeper, " + Duration(dir / kSound));
  // The program's own status is passed on, even when the export itself succeeded.
  return status;
}

}  // namespace qz::platform
