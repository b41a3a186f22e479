/*
 * Turns keys, typed text, clicks and the wheel into changes of the shared state_ and requests to
 * the machine, navigation, autoplay and timer. Keys go through PressKey or TypeText, which change
 * state_ and return an outcome for carryOut to act on; clicks change state_ directly. Two counters
 * record what may need drawing again, version_ for the show and viewVersion_ for the presenter's
 * view. update does the work that depends on time and has to be called repeatedly, on the same
 * clock in seconds as the other methods.
 */
#include "frontends/controls/show_controls.h"

#include <algorithm>
#include <utility>

#include "frontends/album/step_album.h"
#include "frontends/common/english.h"
#include "frontends/common/screen_texts.h"
#include "frontends/controls/overview_grid.h"
#include "frontends/sources/autoplay_source.h"
#include "frontends/sources/navigation.h"
#include "platform/machine/machine.h"
#include "platform/runtime/runtime.h"

namespace qz::frontends {
namespace {

constexpr double kMessageSeconds = 3;
constexpr double kCaptionInterval = 0.2;  // how often the captions look at the screen

}  // namespace

// ---- Keys and clicks ---------------------------------------------------------------

ControlAction ShowControls::press(HostKey key, bool alt, bool repeat, bool fullscreen, double now) {
  // Set before PressKey, which reads it to decide whether Escape leaves fullscreen or goes to the
  // program.
  state_.fullscreen = fullscreen;
  return carryOut(PressKey(key, alt, repeat, state_), now);
}

ControlAction ShowControls::type(std::string_view utf8, bool repeat, double now) {
  return carryOut(TypeText(utf8, repeat, state_), now);
}

// Tells beforehand whether PressKey would use Escape up on an overlay, a blank or a half-typed
// number; locked controls never do.
bool ShowControls::takesEscape() const {
  return !state_.locked && (state_.mode != ControlMode::Show || !state_.digits.empty());
}

std::optional<std::string> ShowControls::noSuchStep(int step) const {
  // Without an album the pass length is unknown, so the step is let through unchecked.
  if (album_ == nullptr) return std::nullopt;
  const int length = album_->passLength();
  if (step >= 1 && step <= length) return std::nullopt;
  return "no step " + std::to_string(step) + ": a pass has " + std::to_string(length) + " steps";
}

// Returns an action only when the front end has to carry it out; the rest end here and give None.
ControlAction ShowControls::carryOut(const ControlOutcome& outcome, double now) {
  ++version_;  // the overlays may have changed with the state
  ++viewVersion_;
  switch (outcome.action) {
    case ControlAction::ProgramKeys:
      for (const std::string& key : outcome.keys) machine_.keys.push(key);
      break;
    case ControlAction::Navigate:
      if (outcome.request.move == Move::ToStep) {
        if (const auto no = noSuchStep(outcome.request.step)) {
          say(*no, now);
          break;
        }
      }
      if (navigation_ != nullptr) navigation_->request(outcome.request);
      break;
    case ControlAction::Freeze:
      // The picture the show has at its next compose is the one it keeps.
      takeFrozen_ = state_.frozen;
      if (!state_.frozen) frozen_ = {};
      break;
    case ControlAction::TimerToggle:
      timer_.toggle(now);
      break;
    case ControlAction::TimerReset:
      timer_.reset(currentPassStep());
      break;
    case ControlAction::NotesScroll:
      notesScroll_ = std::max(notesScroll_ + outcome.amount, 0);
      break;
    case ControlAction::NotesSize:
      notesSize_ = std::clamp(notesSize_ + outcome.amount, -kNotesSizeSteps, kNotesSizeSteps);
      break;
    case ControlAction::OpenView:
      // Wanted only while the view is shut, so the key does nothing to an open one.
      viewWanted_ = !state_.viewOpen;
      break;
    case ControlAction::ToggleFullscreen:
    case ControlAction::LeaveFullscreen:
    case ControlAction::Screenshot:
    case ControlAction::SwapDisplays:
      return outcome.action;
    case ControlAction::TogglePause:
      if (autoplay_ != nullptr) {
        paused_ = !paused_;
        autoplay_->setPaused(paused_, now);
      }
      break;
    case ControlAction::OpenOverview:
      openOverview();
      break;
    case ControlAction::Redraw:
    case ControlAction::None:
      break;
  }
  return ControlAction::None;
}

bool ShowControls::pointer(int x, int y) {
  if (state_.mode != ControlMode::Overview) return false;
  // The grid is rebuilt from the stored count, so hits match the cells for that many steps. Off
  // the cells the choice stays, but the pointer still counts as taken.
  const int at = OverviewGrid(state_.overviewCount).hit(x, y);
  if (at >= 0 && at != state_.selected) {
    state_.selected = at;
    ++version_;
  }
  return true;
}

bool ShowControls::button(int x, int y, bool down) {
  // The release of a press the host took is the host's too, and so is the pointer's
  // move with it: the overview may have closed in between.
  if (!down && heldByHost_) {
    heldByHost_ = false;
    return true;
  }
  const bool taken = takeButton(x, y, down);
  // Remembered because the press may close the overlay, after which takeButton would return false
  // for its release.
  if (down) heldByHost_ = taken;
  return taken;
}

bool ShowControls::takeButton(int x, int y, bool down) {
  if (state_.mode == ControlMode::Blank && !state_.locked) {
    // As a key does, a click ends the blank and does nothing else.
    if (down) control_detail::EndBlank(state_);
    ++version_;
    return true;
  }
  if (state_.mode == ControlMode::Help) {
    if (down) control_detail::EndBlank(state_);
    ++version_;
    return true;
  }
  if (state_.mode != ControlMode::Overview) return false;
  const int at = OverviewGrid(state_.overviewCount).hit(x, y);
  if (down && at >= 0) {
    state_.selected = at;
    state_.mode = ControlMode::Show;
    // Cells count from 0 and steps from 1, so cell 4 asks for step 5.
    if (navigation_ != nullptr) navigation_->request({Move::ToStep, at + 1});
    ++version_;
  }
  return true;
}

std::optional<Move> ShowControls::pictureButton(int x, int y, PointerButton which, bool down) {
  // A release goes where its press went: the host's when the press made a move.
  if (!down) return std::exchange(heldMove_, std::nullopt);
  // With no runtime no prompt is known, and a left click is tested against all three areas.
  const std::optional<runtime::StepKind> prompt =
      runtime_ != nullptr ? runtime_->openPrompt() : std::nullopt;
  const std::optional<Move> move = PictureClickMove(x, y, which, state_.locked, prompt);
  if (!move) return std::nullopt;
  heldMove_ = move;
  if (navigation_ != nullptr) navigation_->request({*move, 0});
  return move;
}

std::optional<Move> ShowControls::wheel(int notches) {
  // One move per call however many notches it brings: 3 and 1 both go back a single step.
  if (state_.locked || notches == 0 || state_.mode != ControlMode::Show) return std::nullopt;
  const Move move = notches > 0 ? Move::Back : Move::Forward;
  if (navigation_ != nullptr) navigation_->request({move, 0});
  return move;
}

// ---- The view, messages, the timer, the captions -----------------------------------

void ShowControls::setView(bool exists, bool open) {
  state_.hasView = exists;
  state_.viewOpen = exists && open;
  if (state_.viewOpen) viewWanted_ = false;
  // Nobody sees where a frozen show went on without the view.
  if (!state_.viewOpen && state_.frozen) {
    state_.frozen = false;
    frozen_ = {};
    takeFrozen_ = false;
  }
  ++version_;
  ++viewVersion_;
}

void ShowControls::viewClosed(double now) {
  // Keeps hasView, which TypeText checks before it lets the key open the view again.
  setView(state_.hasView, false);
  say("the presenter's view is closed: V opens it again", now);
}

void ShowControls::say(std::string text, double now) {
  message_ = std::move(text);
  // A newer message replaces the old one and gets its own full time: said at 10, it goes at the
  // first update from 13 on.
  messageUntil_ = now + kMessageSeconds;
  ++version_;
}

void ShowControls::viewPointer(std::optional<GraphicsPoint> at, double /*now*/) {
  if (at == audiencePointer_) return;
  audiencePointer_ = at;
  ++version_;
}

std::optional<double> ShowControls::autoplayDue() const {
  if (autoplay_ == nullptr || runtime_ == nullptr) return std::nullopt;
  const double due = autoplay_->nextDue(*runtime_, false);
  if (due >= runtime::kNever) return std::nullopt;
  return due;
}

bool ShowControls::update(double now) {
  now_ = now;
  // Compared at the end, so the result covers only what this call changed, not keys or clicks
  // handled since the last one.
  const std::uint64_t before = version_;
  if (!message_.empty() && now >= messageUntil_) {
    message_.clear();
    ++version_;
  }
  if (runtime_ != nullptr) stepShown(currentPassStep(), now);
  if (now - captionsAt_ >= kCaptionInterval) followScreen(now);
  return version_ != before;
}

void ShowControls::stepShown(int passStep, double now) {
  // Ahead of the early return: the timer gets the step and the time on each call, while the rest
  // waits for a new step.
  timer_.stepShown(passStep, now);
  if (passStep == lastStep_) return;
  lastStep_ = passStep;
  notesScroll_ = 0;  // a step's notes from their top
  ++version_;
  ++viewVersion_;
}

double ShowControls::nextUpdate(double now) const {
  // Stands for no deadline. A message until 13 and captions last read at 12 give 12.2; an overdue
  // time becomes now.
  double at = 1e300;
  if (!message_.empty()) at = std::min(at, messageUntil_);
  if (state_.captions) at = std::min(at, captionsAt_ + kCaptionInterval);
  return std::max(at, now);
}

// The English of the screen's texts, the latest drawn last: the captions show the last
// two lines; before anything is drawn that needs it, the step's summary.
void ShowControls::followScreen(double now) {
  // Noted even with the captions off, so update comes back here only after another interval.
  captionsAt_ = now;
  if (!state_.captions) return;
  const EnglishTables& tables = EnglishTables::BuiltIn();
  const int step = currentPassStep();
  std::vector<std::string> shown;
  std::vector<std::pair<std::string, std::string>> english;  // ja, en
  for (const ScreenText& t : TextsOnScreen(machine_)) {
    if (t.prompt) continue;
    // Recorded before the English is looked up, so a text without a translation keeps its place in
    // the order too.
    shown.push_back(t.text);
    if (const auto en = tables.english(step, t.text); en && !en->empty() && *en != t.text)
      english.emplace_back(t.text, *en);
  }
  // Texts gone from the screen lose their place, and count as new if they return: with A, B in
  // order and B, C on the screen, the order becomes B, C.
  std::erase_if(captionOrder_, [&](const std::string& ja) {
    return std::find(shown.begin(), shown.end(), ja) == shown.end();
  });
  for (const std::string& ja : shown)
    if (std::find(captionOrder_.begin(), captionOrder_.end(), ja) == captionOrder_.end())
      captionOrder_.push_back(ja);
  std::string text;
  for (const std::string& ja : captionOrder_) {
    const auto it =
        std::find_if(english.begin(), english.end(), [&](const auto& e) { return e.first == ja; });
    if (it == english.end()) continue;
    if (!text.empty()) text += '\n';
    text += it->second;
  }
  if (text.empty())
    if (const StepLine* line = tables.step(step)) text = line->summary;
  // Compared first, so an unchanged screen causes no redraw each interval.
  if (text != captions_) {
    captions_ = std::move(text);
    ++version_;
    ++viewVersion_;
  }
}

int ShowControls::currentPassStep() const { return runtime_ != nullptr ? runtime_->passStep() : 0; }

void ShowControls::openOverview() {
  if (album_ == nullptr) return;
  // Made on the first opening and kept for later ones, with names_ filled in parallel.
  if (thumbnails_.empty()) {
    const int length = album_->passLength();
    const OverviewGrid grid(length);
    const Rect t = grid.thumbnail(0);
    for (const AlbumStep& step : album_->steps()) {
      if (static_cast<int>(thumbnails_.size()) >= length) break;
      // Steps without a prompt get no cell, and don't count toward the length tested above.
      if (!runtime::IsPrompt(step.info.kind)) continue;
      thumbnails_.push_back(Thumbnail(step.picture, t.w, t.h));
      names_.push_back(step.name);
    }
  }
  // Leaves the mode alone, so the overview never opens without a step to choose.
  if (thumbnails_.empty()) return;
  state_.overviewCount = static_cast<int>(thumbnails_.size());
  state_.overviewColumns = OverviewGrid(state_.overviewCount).columns;
  // Starts on the step being shown, from 1-based to 0-based; without a runtime the step is 0 and
  // the clamp gives the first cell.
  state_.selected = std::clamp(currentPassStep() - 1, 0, state_.overviewCount - 1);
  state_.mode = ControlMode::Overview;
}

}  // namespace qz::frontends
