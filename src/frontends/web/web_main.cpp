// The page's entry: its settings from the address, the machine and the browser front
// end, then the program.
#include <emscripten.h>

#include <algorithm>
#include <cstdio>
#include <optional>
#include <string>
#include <vector>

#include "driver/driver.h"
#include "frontends/common/english.h"
#include "frontends/common/run_settings.h"
#include "frontends/album/step_album.h"
#include "frontends/presenter/notes.h"
#include "frontends/sources/autoplay_source.h"
#include "frontends/sources/navigation.h"
#include "frontends/video/video.h"
#include "platform/machine/machine.h"
#include "platform/runtime/runtime.h"
#include "frontends/web/page_bridge.h"
#include "frontends/web/page_marks.h"
#include "frontends/web/view_bridge.h"
#include "frontends/web/web_bridge.h"
#include "frontends/web/web_host.h"
#include "frontends/web/web_input.h"

namespace {

using namespace qz;

using namespace qz::frontends;

template <class Read>
std::string ReadText(Read read) {
  std::vector<char> buffer(256);
  for (;;) {
    const int length = read(buffer.data(), static_cast<int>(buffer.size()));
    if (length < static_cast<int>(buffer.size())) return std::string(buffer.data(), length);
    buffer.resize(static_cast<std::size_t>(length) + 1);
  }
}

std::string PageText(web::PageString which) {
  return ReadText([which](char* buffer, int size) {
    return qz_web_page_string(static_cast<int>(which), buffer, size);
  });
}

// On the console as a warning, and on the page for a while.
void Warn(const std::string& text) { qz_page_note(("qzpresent: " + text).c_str()); }

// The steps of a pass, as the English tables list them.
int StepsOfAPass() {
  const auto& steps = EnglishTables::BuiltIn().steps();
  return steps.empty() ? 0 : steps.back().step;
}

// What the page's taps are asked about, while the program sleeps.
const ShowControls* gControls = nullptr;
const runtime::Runtime* gRuntime = nullptr;
bool gLocked = false;

// Kept for the presenter's view.
Notes gNotes;

}  // namespace

extern "C" EMSCRIPTEN_KEEPALIVE int qz_page_tap(int x, int y, double finger) {
  const ControlMode mode = gControls != nullptr ? gControls->state().mode : ControlMode::Show;
  const std::optional<runtime::StepKind> prompt =
      gRuntime != nullptr ? gRuntime->openPrompt() : std::nullopt;
  const web::Tap tap = web::MeaningOfTap(x, y, finger, mode, gLocked, prompt);
  return static_cast<int>(tap.meaning) << 20 | tap.y << 10 | tap.x;
}

int main() {
  const web::PageSettings page = web::ReadPageQuery(PageText(web::PageString::Query));
  for (const std::string& warning : page.warnings) Warn("?" + warning);
  // MNT.DAT was fetched from beside the page into the same folder of the file system.
  // DAT names that folder as the machine would, so that the file is \qz\MNT.DAT for a
  // page in /qz/ and \MNT.DAT for one at the server's root.
  std::string dat = PageText(web::PageString::Folder);
  std::replace(dat.begin(), dat.end(), '/', '\\');

  // The page's script fetched the notes from beside the page, beside MNT.DAT.
  const int passLength = StepsOfAPass();
  if (page.host.notes) {
    const std::string folder = PageText(web::PageString::Folder);
    const std::string path = (folder == "/" ? "" : folder) + "/" + page.host.notes->string();
    // Read as the C library reads it: the page leaves out the file system's other parts.
    std::string text;
    if (std::FILE* file = std::fopen(path.c_str(), "rb")) {
      char chunk[4096];
      for (std::size_t n; (n = std::fread(chunk, 1, sizeof chunk, file)) > 0;) text.append(chunk, n);
      std::fclose(file);
      try {
        // As the window's: a heading that looks mistaken is said, and the rest shown.
        NotesFile file = ParseNotesFile(text, passLength);
        for (const std::string& warning : file.warnings)
          Warn("?notes: " + page.host.notes->string() + ": " + warning);
        gNotes = std::move(file.notes);
      } catch (const NotesError& e) {
        Warn("?notes: " + page.host.notes->string() + ": " + e.what());
      }
    } else {
      Warn("?notes: " + page.host.notes->string() + " could not be read from beside the page");
    }
  }
  // The fragment is what the page left there as the show moved: it wins over ?step=.
  const int fragmentStep = web::StepOfFragment(ReadText(qz_page_fragment));
  const int startStep = fragmentStep > 0 ? fragmentStep : page.startStep;

  runtime::RunSettings settings = RunSettingsFrom(page.host);
  settings.commandLine = page.commandLine;
  settings.environment =
      [dat, nec = page.necColour](std::string_view name) -> std::optional<std::string> {
    if (name == "DAT") return dat;
    if (name == "NECCOLOR") return nec;
    return std::nullopt;
  };

  const machine::ColourOrder order =
      page.necColour ? machine::ColourOrder::Nec : machine::ColourOrder::Default;
  StepAlbum album(settings, order, !page.host.noMouse);
  NavigationSource navigation([&album] { return album.passLength(); });
  std::optional<AutoplaySource> autoplay;
  if (page.host.autoplay) autoplay.emplace(*page.host.autoplay, page.host.passes);
  machine::Machine machine(order, !page.host.noMouse);
  WebHost host(machine, page.host);
  // The captions share a prompt's time as the video's subtitles do, for as long as the
  // video holds it, or autoplay does.
  web::PageMarks marks(host, page.host.autoplay.value_or(VideoRequest{}.hold));
  runtime::Runtime runtime(machine, host, std::move(settings));
  // The presenter's moves come last: at a prompt autoplay goes first.
  if (autoplay) runtime.addSource(*autoplay);
  runtime.addSource(navigation);
  runtime.addObserver(marks);
  host.controls().attach(&navigation, autoplay ? &*autoplay : nullptr, &album, &runtime);
  gControls = &host.controls();
  gRuntime = &runtime;
  gLocked = page.host.locked;
  web::ServeView({&host.controls(), &runtime, &album, &gNotes, page.host.duration, passLength,
                 &host});
  qz_page_options(autoplay.has_value(), page.host.locked, passLength,
                  page.host.duration.value_or(0), static_cast<int>(gNotes.size()));
  // A link to a step opens there by the replay of a jump, before anything is shown.
  if (startStep > 1) navigation.request({Move::ToStep, startStep});
  const int status = runtime.run(qz::program::driver::Start);
  gControls = nullptr;
  gRuntime = nullptr;
  web::ServeView({});
  qz_web_ended(status);
  return status;
}
