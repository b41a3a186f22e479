// The native entry: the host options, the machine, the front end they ask for with its
// sources and observers, then the program.
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <iostream>
#include <memory>
#include <optional>
#include <string_view>
#include <vector>

#include "driver/driver.h"
#include "frontends/common/host_options.h"
#include "frontends/common/host_messages.h"
#include "frontends/common/run_settings.h"
#include "frontends/album/step_album.h"
#include "frontends/export/export.h"
#include "frontends/common/emulated_host.h"
#include "frontends/observers/dump_writer.h"
#include "frontends/observers/mastering.h"
#include "frontends/observers/wav_recorder.h"
#include "frontends/presenter/notes.h"
#include "frontends/presenter/presenter_dumps.h"
#include "frontends/presenter/talk_plan.h"
#include "frontends/presenter/view_settings.h"
#include "frontends/sources/navigation.h"
#include "frontends/observers/webvtt_writer.h"
#include "frontends/sources/option_sources.h"
#if QZ_HAVE_VIDEO
#include "frontends/video/video.h"
#endif
#include "platform/machine/machine.h"
#include "platform/runtime/printable.h"
#include "platform/runtime/program_exit.h"
#include "platform/runtime/runtime.h"
#include "platform/runtime/signals.h"
#if QZ_HAVE_WINDOW
#include "frontends/controls/show_controls.h"
#include "frontends/presenter/live_view.h"
#include "frontends/window/window_host.h"
#include "frontends/window/window_placement.h"
#endif

namespace {

using namespace qz;

using namespace qz::frontends;

// Null when no host could be opened; `status` says why.
std::unique_ptr<runtime::Host> OpenHost(machine::Machine& machine, const HostOptions& options,
                                        int& status) {
  status = runtime::kStatusFailure;
  if (options.headless) return std::make_unique<EmulatedHost>();
#if QZ_HAVE_WINDOW
  try {
    return std::make_unique<WindowHost>(machine, options);
  } catch (const DisplayError& e) {
    std::cerr << "qzpresent: " << e.what() << '\n';
    status = runtime::kStatusUsage;
    return nullptr;
  } catch (const std::exception& e) {
    std::cerr << "qzpresent: " << e.what()
              << "\nqzpresent: use --headless to run without a window\n";
    return nullptr;
  }
#else
  (void)machine;
  std::cerr << "qzpresent: this build has no window; use --headless\n";
  return nullptr;
#endif
}

int Run(const HostOptions& options) {
  // The colour order is fixed once at start: NECCOLOR present, whatever its value.
  const machine::ColourOrder order =
      std::getenv("NECCOLOR") ? machine::ColourOrder::Nec : machine::ColourOrder::Default;
  const runtime::RunSettings settings = RunSettingsFrom(options);
  StepAlbum album(settings, order, !options.noMouse);
  const auto passLength = [&album] { return album.passLength(); };

  OptionSources sources;
  if (options.script) {
    try {
      sources.script.emplace(LoadScript(*options.script), passLength);
    } catch (const ScriptError& e) {
      std::cerr << "qzpresent: " << runtime::Printable(options.script->string()) << ": " << e.what()
                << '\n';
      return runtime::kStatusUsage;
    } catch (const std::exception& e) {
      std::cerr << "qzpresent: " << e.what() << '\n';
      return runtime::kStatusUsage;
    }
  }
  if (options.autoplay) sources.autoplay.emplace(*options.autoplay, options.passes);

  // The notes are read before anything opens: a mistake in them is the presenter's to
  // mend now, not in front of the audience.
  Notes notes = StepSummaries();
  TalkPlan plan{options.duration, options.endTime, {}};
  if (options.notes) {
    try {
      NotesFile file = LoadNotesFile(*options.notes, album.passLength(), std::cerr);
      notes = std::move(file.notes);
      plan.planned = std::move(file.planned);
    } catch (const NotesError& e) {
      std::cerr << "qzpresent: " << e.what() << '\n';
      return runtime::kStatusUsage;
    }
  }

  // The video records a pass of its own, held by --autoplay: what it cannot honour is
  // refused rather than left out unsaid.
  if (options.video) {
    const char* other = options.exportDir ? "--export"
                        : options.script  ? "--script"
                        : options.presenter ? "--presenter"
                                            : nullptr;
    if (other) {
      std::cerr << "qzpresent: --video and " << other
                << " cannot go together: the video records its own pass (its sound with "
                   "--wav, its subtitles with --subtitles, its steps with --dump)\n";
      return runtime::kStatusUsage;
    }
  }
  if (!options.video && (options.subtitlesOff || options.burnSubtitles)) {
    std::cerr << "qzpresent: --" << (options.subtitlesOff ? "subtitles-off" : "burn-subtitles")
              << " is about the video: give it with --video=FILE\n";
    return runtime::kStatusUsage;
  }

  // Before the window opens: SDL then keeps these instead of turning SIGINT and
  // SIGTERM into a closed window (status 0).
  runtime::InstallSignalHandlers();

  machine::Machine machine(order, !options.noMouse);

#if QZ_HAVE_VIDEO
  if (options.video) {
    const VideoRequest request{.file = *options.video,
                               .scale = options.scale,
                               .aspect = options.aspect,
                               .hold = options.autoplay.value_or(kPromptHoldSeconds),
                               .passes = options.passes,
                               .order = order,
                               .mouseInstalled = !options.noMouse,
                               .subtitlesShown = !options.subtitlesOff,
                               .burnSubtitles = options.burnSubtitles,
                               .volume = RecordingVolume(options.volume, options.volumeGiven,
                                                         options.mute),
                               .wav = options.wav,
                               .subtitles = options.subtitles,
                               .dump = options.dump};
    return RunVideo(request, settings, qz::program::driver::Start);
  }
#endif

  // --export runs headless on its own, whatever the other options ask for.
  if (options.exportDir) {
    ExportRequest request{
        .dir = *options.exportDir,
        .alsoWav = options.wav,
        .subtitles = options.subtitles,
        .dump = options.dump,
        .autoplay = options.autoplay,
        .passes = options.passes,
        .volume = RecordingVolume(options.volume, options.volumeGiven, options.mute)};
    return RunExport(request, machine, settings, sources.script ? &*sources.script : nullptr,
                     qz::program::driver::Start);
  }

  int openStatus = runtime::kStatusOk;
  const std::unique_ptr<runtime::Host> host = OpenHost(machine, options, openStatus);
  if (!host) return openStatus;
  runtime::Runtime runtime(machine, *host, settings);
  sources.attachTo(runtime);
  // The presenter's moves come last: at a prompt the script and autoplay go first.
  NavigationSource navigation(passLength);
  runtime.addSource(navigation);
#if QZ_HAVE_WINDOW
  std::optional<LivePresenterView> presenterView;
  std::optional<runtime::StepCallback> presenterSteps;
  const std::optional<std::filesystem::path> viewSettings = ViewSettingsPath();
  WindowHost* window = dynamic_cast<WindowHost*>(host.get());
  if (window != nullptr) {
    ShowControls& controls = window->controls();
    controls.attach(&navigation, sources.autoplay ? &*sources.autoplay : nullptr, &album,
                     &runtime);
    if (options.captions) controls.type("c", false, 0);
    if (options.presenter) {
      if (viewSettings) controls.setNotesSize(LoadViewSettings(*viewSettings, std::cerr).notesSize);
      presenterView.emplace(album, notes, plan, runtime, settings.startClock);
      presenterView->follow(&controls);
      window->attachPresenterView(&*presenterView);
      // The timer starts at the first move, whichever way the show moved.
      runtime.addObserver(presenterSteps.emplace(
          [&controls, window](const runtime::StepInfo& step, const machine::Machine&) {
            controls.stepShown(step.passStep, window->now());
          }));
    }
  }
#endif
  HostMessages messages(options);
  runtime.addObserver(messages);
  std::optional<DumpWriter> dumps;
  std::optional<WavRecorder> wav;
  std::optional<SubtitleWriter> subtitles;
  if (options.dump) runtime.addObserver(dumps.emplace(*options.dump));
  if (options.wav)
    runtime.addObserver(wav.emplace(*options.wav, options.mute ? 0 : options.volume));
  std::optional<PresenterDumps> presenterDumps;
  if (options.presenter && options.dump) {
    runtime.addObserver(presenterDumps.emplace(*options.dump, album, std::move(notes),
                                               std::move(plan), [&] { return runtime.now(); }));
#if QZ_HAVE_WINDOW
    if (window != nullptr) presenterDumps->follow(&window->controls());
#endif
  }
  if (options.subtitles) runtime.addObserver(subtitles.emplace(*options.subtitles));
  const int status = runtime.run(qz::program::driver::Start);
#if QZ_HAVE_WINDOW
  if (window != nullptr && options.presenter && viewSettings &&
      window->controls().notesSize() != LoadViewSettings(*viewSettings, std::cerr).notesSize)
    SaveViewSettings(*viewSettings, {window->controls().notesSize()}, std::cerr);
#endif
  // Without a mouse driver the program can only have ended with its message, which
  // stays on the screen as it would after a DOS program.
  if (!machine.mouse.installed()) {
    std::cerr << NoMouseDriverLine(options) << '\n';
    host->holdScreen();
  }
  return status;
}

#if !QZ_HAVE_VIDEO
// --video is the work of qzpresent-video beside this program, with the same arguments:
// FFmpeg's libraries, a hundred with their own, would otherwise be loaded and linked
// before every window's first picture.
int RunVideoProgram(char** argv) {
  std::error_code error;
  std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe", error);
  if (error) self = argv[0];
  const std::filesystem::path helper = self.parent_path() / "qzpresent-video";
  execv(helper.c_str(), argv);
  std::cerr << "qzpresent: --video needs " << helper.string() << ": " << std::strerror(errno)
            << '\n';
  return runtime::kStatusFailure;
}
#endif

}  // namespace

int main(int argc, char** argv) {
  const std::vector<std::string_view> args(argv + 1, argv + argc);
  HostOptions options;
  try {
    options = ParseHostOptions(args);
  } catch (const OptionError& e) {
    // One line and where to look, as command-line tools say it: the whole usage would
    // push the line itself off the screen.
    std::cerr << "qzpresent: " << e.what() << "\nTry 'qzpresent --help' for more.\n";
    return runtime::kStatusUsage;
  }
  if (options.help) {
    std::cout << UsageText();
    return runtime::kStatusOk;
  }
  if (options.version) {
    std::cout << "qzpresent " << QZ_VERSION << '\n';
    return runtime::kStatusOk;
  }
#if !QZ_HAVE_VIDEO
  if (options.video) return RunVideoProgram(argv);
#endif
  return Run(options);
}
