/*
 * Turns the presenter's keys, clicks and wheel into changes of one shared state, and draws that
 * state over the show's and the view's frames. PressKey and TypeText work on the state and return
 * an outcome; carryOut then performs it, or hands the window a request it must fulfil itself.
 * Moves go to the navigation source, and the mouse paths record who took a press so that its
 * release follows. update is to be called with the time: it expires messages, notices a new step
 * and refreshes the captions. Changes are counted in version_ and viewVersion_, by which a redraw
 * can be recognised.
 */
#include "frontends/common/presenter.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "frontends/common/english.h"
#include "frontends/common/host_options.h"
#include "frontends/common/screen_texts.h"
#include "frontends/common/step_album.h"
#include "frontends/sources/autoplay_source.h"
#include "frontends/sources/navigation.h"
#include "platform/machine/char_generator.h"
#include "platform/machine/machine.h"
#include "platform/runtime/runtime.h"

namespace qz::platform {
namespace {

// DrawHostText adds the ASCII code to this base to get the glyph's code: 'A', 0x41, becomes
// 0x2941.
constexpr std::uint16_t kHalfWidthRoman = 0x2900;
constexpr int kGlyphW = 8, kGlyphH = 16;
constexpr int kGridHeight = kScreenHeight - kGlyphH;  // the bottom line says what is chosen
constexpr Rgb kBlack{0, 0, 0};
constexpr Rgb kWhite{255, 255, 255};
constexpr Rgb kGrey{160, 160, 160};
constexpr Rgb kPanel{24, 24, 48};
constexpr Rgb kMark{255, 200, 0};    // the step on the screen
constexpr Rgb kChoice{0, 200, 255};  // the step chosen
constexpr Rgb kLaser{255, 40, 40};   // the presenter's pointer, for the audience
constexpr double kMessageSeconds = 3;
constexpr double kCaptionInterval = 0.2;  // how often the captions look at the screen
constexpr int kCaptionColumns = kScreenWidth / kGlyphW;
constexpr int kSpotlightRadius = 72;
constexpr int kLaserRadius = 6;

// Cuts the rectangle to the frame first, so callers may pass one that sticks out; an empty or
// fully outside one draws nothing.
void Fill(Image& frame, Rect r, Rgb colour) {
  const int x0 = std::max(r.x, 0), y0 = std::max(r.y, 0);
  const int x1 = std::min(r.x + r.w, frame.width), y1 = std::min(r.y + r.h, frame.height);
  for (int y = y0; y < y1; ++y)
    for (int x = x0; x < x1; ++x)
      frame.pixels[static_cast<std::size_t>(y * frame.width + x)] = colour;
}

// The border grows inwards from the rectangle's edge. To mark something without covering it, the
// caller passes a larger rectangle.
void Frame(Image& frame, Rect r, int thickness, Rgb colour) {
  Fill(frame, {r.x, r.y, r.w, thickness}, colour);
  Fill(frame, {r.x, r.y + r.h - thickness, r.w, thickness}, colour);
  Fill(frame, {r.x, r.y, thickness, r.h}, colour);
  Fill(frame, {r.x + r.w - thickness, r.y, thickness, r.h}, colour);
}

// A line of text on a panel of its own, right-aligned to the frame's edge at row y.
void Badge(Image& frame, int y, std::string_view text) {
  // The 8 is four pixels of padding on either side. On a frame 640 wide, "paused" takes 6 * 8 + 8
  // = 56 pixels and starts at x 580.
  const int w = static_cast<int>(text.size()) * kGlyphW + 8;
  const Rect r{frame.width - w - 4, y, w, kGlyphH + 4};
  Fill(frame, r, kPanel);
  Frame(frame, r, 1, kGrey);
  DrawHostText(frame, r.x + 4, r.y + 2, text, kWhite);
}

// Counts bytes as columns, which holds for ASCII; other text has to go through PlainAscii first.
std::string Clipped(std::string text, std::size_t columns) {
  if (text.size() > columns) text.resize(columns);
  return text;
}

// Words to lines of at most `columns`; a word longer than a line is cut.
std::vector<std::string> Wrapped(std::string_view text, std::size_t columns) {
  std::vector<std::string> lines;
  std::string line;
  std::size_t i = 0;
  while (i < text.size()) {
    // A newline ends the line even when it is empty, so blank lines in the text are kept.
    if (text[i] == '\n') {
      lines.push_back(std::move(line));
      line.clear();
      ++i;
      continue;
    }
    // Spaces are dropped here and a single one is put back between words below, so runs of spaces
    // shrink to one.
    if (text[i] == ' ') {
      ++i;
      continue;
    }
    const std::size_t end = std::min(text.find_first_of(" \n", i), text.size());
    std::string word(text.substr(i, end - i));
    i = end;
    // The 1 is the joining space: with 10 columns, "hello" and "world" need 11 and go on two
    // lines.
    if (!line.empty() && line.size() + 1 + word.size() > columns) {
      lines.push_back(std::move(line));
      // A moved-from string has an unspecified value, so it is cleared before the next word goes
      // in.
      line.clear();
    }
    if (!line.empty()) line += ' ';
    line += word;
    // Reached by a word that stands alone on its line; the part cut off is dropped, not carried to
    // the next line.
    if (line.size() > columns) line.resize(columns);
  }
  if (!line.empty()) lines.push_back(std::move(line));
  return lines;
}

// Darker by the fraction `keep` of each channel.
Rgb Dimmed(Rgb p, int keepPercent) {
  // keepPercent runs from 0 to 100, which keeps the result within a byte. It rounds down: 200 at
  // 30 percent gives 60.
  return {static_cast<std::uint8_t>(p.r * keepPercent / 100),
          static_cast<std::uint8_t>(p.g * keepPercent / 100),
          static_cast<std::uint8_t>(p.b * keepPercent / 100)};
}

}  // namespace

// ---- The overview's grid -----------------------------------------------------------

OverviewGrid::OverviewGrid(int n) : count(std::max(n, 0)) {
  // Six across holds a pass of the show; a longer one gets more, smaller cells.
  columns = 6;
  while ((count + columns - 1) / columns > columns - 1) ++columns;
  // The loop stops once there are fewer rows than columns: 30 steps fit 6 by 5, while 31 give 7 by
  // 5. At least one row is kept even for an empty grid, because cell divides by it.
  rows = std::max((count + columns - 1) / columns, 1);
}

// Cells are numbered from 0, row by row. Whole-pixel cells leave a remainder: six columns of 106
// fill 636 of 640 pixels, so the grid starts at x 2.
Rect OverviewGrid::cell(int index) const {
  const int w = kScreenWidth / columns, h = kGridHeight / rows;
  const int left = (kScreenWidth - w * columns) / 2;
  return {left + (index % columns) * w, (index / columns) * h, w, h};
}

Rect OverviewGrid::thumbnail(int index) const {
  const Rect c = cell(index);
  // 16:10 in what the cell leaves beside its label and a margin for the marks.
  int w = c.w - 10, h = w * kScreenHeight / kScreenWidth;
  // The height is the tighter limit in flat cells. In a 6 by 5 grid a cell is 106 by 76: the width
  // allows 96 by 60, but the label and margins leave 52 rows, so the thumbnail becomes 83 by 52.
  if (h > c.h - kGlyphH - 8) {
    h = c.h - kGlyphH - 8;
    w = h * kScreenWidth / kScreenHeight;
  }
  // A size of at least 1 by 1 keeps very small cells from giving Thumbnail a zero or negative size
  // to allocate.
  return {c.x + (c.w - w) / 2, c.y + 4, std::max(w, 1), std::max(h, 1)};
}

// The whole cell counts, label and margins included. Unused places after the last step, and the
// bottom line, give -1.
int OverviewGrid::hit(int x, int y) const {
  for (int i = 0; i < count; ++i)
    if (cell(i).contains(x, y)) return i;
  return -1;
}

// Shrinks by averaging the block of source pixels under each output pixel. An empty picture gives
// an image of the asked size with default pixels.
Image Thumbnail(const Image& picture, int w, int h) {
  Image out{w, h, std::vector<Rgb>(static_cast<std::size_t>(w * h))};
  if (picture.width == 0 || picture.height == 0) return out;
  for (int y = 0; y < h; ++y) {
    // When shrinking, one block ends where the next begins, so no source row is skipped or counted
    // twice. The lower bound of one row matters when enlarging: without it a block could be empty
    // and the average would divide by zero.
    const int sy0 = y * picture.height / h, sy1 = std::max((y + 1) * picture.height / h, sy0 + 1);
    for (int x = 0; x < w; ++x) {
      const int sx0 = x * picture.width / w, sx1 = std::max((x + 1) * picture.width / w, sx0 + 1);
      unsigned r = 0, g = 0, b = 0, n = 0;
      for (int sy = sy0; sy < sy1; ++sy)
        for (int sx = sx0; sx < sx1; ++sx) {
          const Rgb p = picture.at(sx, sy);
          r += p.r;
          g += p.g;
          b += p.b;
          ++n;
        }
      out.pixels[static_cast<std::size_t>(y * w + x)] = {static_cast<std::uint8_t>(r / n),
                                                         static_cast<std::uint8_t>(g / n),
                                                         static_cast<std::uint8_t>(b / n)};
    }
  }
  return out;
}

// Draws just the set dots of each glyph, so the background shows through; a panel has to be filled
// beforehand. Text runs on one line and is clipped at the frame's edges, pixel by pixel.
void DrawHostText(Image& frame, int x, int y, std::string_view ascii, Rgb colour) {
  static const CharGenerator rom;
  for (const char ch : ascii) {
    const auto c = static_cast<unsigned char>(ch);
    // Anything outside printable ASCII is drawn as a question mark, one for each byte.
    const Glyph glyph = rom.glyph(static_cast<std::uint16_t>(
        kHalfWidthRoman + (c >= 0x20 && c < 0x7F ? c : static_cast<unsigned char>('?'))));
    for (int dy = 0; dy < kGlyphH; ++dy)
      for (int dx = 0; dx < kGlyphW; ++dx) {
        const int px = x + dx, py = y + dy;
        // The highest bit of a glyph row is its leftmost dot.
        if ((glyph.left[static_cast<std::size_t>(dy)] & (0x80 >> dx)) == 0 || px < 0 || py < 0 ||
            px >= frame.width || py >= frame.height)
          continue;
        frame.pixels[static_cast<std::size_t>(py * frame.width + px)] = colour;
      }
    x += kGlyphW;
  }
}

// Replaces each character outside ASCII by its plain spelling, or by one question mark if it has
// none here. The result can have more characters than the input, as an ellipsis becomes three
// dots, so clip or wrap afterwards.
std::string PlainAscii(std::string_view utf8) {
  static constexpr std::pair<std::string_view, std::string_view> kPlain[] = {
      {"\u2018", "'"}, {"\u2019", "'"}, {"\u201C", "\""}, {"\u201D", "\""},
      {"\u2013", "-"}, {"\u2014", "--"}, {"\u2026", "..."}, {"\u00A0", " "},
      {"\u00D7", "x"}, {"\u2192", "->"}, {"\u00B7", "-"},  {"\u2212", "-"},
      {"\u2022", "-"}, {"\u30FB", "-"},
  };
  std::string out;
  std::size_t i = 0;
  while (i < utf8.size()) {
    const auto lead = static_cast<unsigned char>(utf8[i]);
    if (lead < 0x80) {
      out += utf8[i++];
      continue;
    }
    // A sequence cut off at the end of the text is taken as far as it goes. The loop advances by
    // this length, so it must never be zero.
    const std::size_t n = std::min(Utf8Length(lead), utf8.size() - i);
    const std::string_view ch = utf8.substr(i, n);
    i += n;
    const auto plain = std::find_if(std::begin(kPlain), std::end(kPlain),
                                    [&](const auto& p) { return p.first == ch; });
    out += plain != std::end(kPlain) ? plain->second : "?";
  }
  return out;
}

// ---- The program's clicks and the host's -------------------------------------------

std::vector<Rect> ProgramHitAreas(std::optional<StepKind> prompt) {
  // Row 25 of the text plane, y 384-399; the cells the prompts test for.
  constexpr Rect kReady{0, 384, 40, 16}, kYes{120, 384, 16, 16}, kNo{152, 384, 16, 16};
  // Without a known prompt all three areas stay the program's, since any of them might be in use.
  if (!prompt) return {kReady, kYes, kNo};
  switch (*prompt) {
    case StepKind::Pause:
      return {kReady};
    case StepKind::Quit:
      return {kYes, kNo};
    // These prompts reserve no area, so a left click anywhere on the picture is a move.
    case StepKind::Error:
    case StepKind::Snap:
      return {};
  }
  return {};
}

// No value means that the click is left to the program. The right button is tested before the
// areas, so it goes back even over Ready. At a Pause prompt a left click at (10, 390) lies on
// Ready and stays the program's, while one at (130, 390) goes forward, because Yes counts only at
// the quit question or with no prompt known.
std::optional<Move> PictureClickMove(int x, int y, PointerButton button, bool locked,
                                     std::optional<StepKind> prompt) {
  if (locked) return std::nullopt;
  if (button == PointerButton::Right) return Move::Back;
  for (const Rect& r : ProgramHitAreas(prompt))
    if (r.contains(x, y)) return std::nullopt;
  return Move::Forward;
}

// ---- Keys and clicks ---------------------------------------------------------------

HostRequest Presenter::press(HostKey key, bool alt, bool repeat, bool fullscreen, double now) {
  // The window's present mode is stored first, so that PressKey decides from it and not from an
  // earlier call's.
  state_.fullscreen = fullscreen;
  return carryOut(PressKey(key, alt, repeat, state_), now);
}

HostRequest Presenter::type(std::string_view utf8, bool repeat, double now) {
  return carryOut(TypeText(utf8, repeat, state_), now);
}

// Says whether Esc still has something of the presenter's to end, a mode or typed digits. A
// message on the screen doesn't count.
bool Presenter::takesEscape() const {
  return !state_.locked && (state_.mode != PresenterMode::Show || !state_.digits.empty());
}

// No value means the step may be requested. Steps run from 1 to the pass length inclusive; without
// an album the length is unknown and any number passes.
std::optional<std::string> Presenter::noSuchStep(int step) const {
  if (album_ == nullptr) return std::nullopt;
  const int length = album_->passLength();
  if (step >= 1 && step <= length) return std::nullopt;
  return "no step " + std::to_string(step) + ": a pass has " + std::to_string(length) + " steps";
}

// Performs what the key handling decided, after it has already worked on state_. The return value
// is for what the window must do itself; everything else is finished here and gives None.
HostRequest Presenter::carryOut(const PresenterOutcome& outcome, double now) {
  ++version_;  // the overlays may have changed with the state
  ++viewVersion_;
  switch (outcome.action) {
    case PresenterAction::ProgramKeys:
      for (const std::string& key : outcome.keys) machine_.keys.push(key);
      break;
    case PresenterAction::Navigate:
      // A refused step leaves the show where it is and tells the user why; other moves carry no
      // step number to check.
      if (outcome.request.move == Move::ToStep) {
        if (const auto no = noSuchStep(outcome.request.step)) {
          say(*no, now);
          break;
        }
      }
      if (navigation_ != nullptr) navigation_->request(outcome.request);
      break;
    case PresenterAction::Freeze:
      // The picture the show has at its next compose is the one it keeps.
      takeFrozen_ = state_.frozen;
      // Dropping the kept picture makes sure a later freeze can't show an old one.
      if (!state_.frozen) frozen_ = {};
      break;
    case PresenterAction::TimerToggle:
      timer_.toggle(now);
      break;
    case PresenterAction::TimerReset:
      timer_.reset(currentPassStep());
      break;
    case PresenterAction::NotesScroll:
      // Held at zero at the top only; no lower end of the notes is known here.
      notesScroll_ = std::max(notesScroll_ + outcome.amount, 0);
      break;
    case PresenterAction::NotesSize:
      notesSize_ = std::clamp(notesSize_ + outcome.amount, -kNotesSizeSteps, kNotesSizeSteps);
      break;
    case PresenterAction::OpenView:
      // A wish for the window's owner, not an action: setView withdraws it once the view is open.
      viewWanted_ = !state_.viewOpen;
      break;
    case PresenterAction::ToggleFullscreen:
      return HostRequest::ToggleFullscreen;
    case PresenterAction::LeaveFullscreen:
      return HostRequest::LeaveFullscreen;
    case PresenterAction::Screenshot:
      return HostRequest::Screenshot;
    case PresenterAction::SwapDisplays:
      return HostRequest::SwapDisplays;
    case PresenterAction::TogglePause:
      // Without autoplay the flag stays false, so "paused" is not shown for a show that nothing
      // drives.
      if (autoplay_ != nullptr) {
        paused_ = !paused_;
        autoplay_->setPaused(paused_, now);
      }
      break;
    case PresenterAction::OpenOverview:
      openOverview();
      break;
    case PresenterAction::Redraw:
    case PresenterAction::None:
      break;
  }
  return HostRequest::None;
}

// True means the overview took the movement, even between cells, where the last choice stays. The
// version rises only when the choice changes, so moving within one cell asks for no redraw.
bool Presenter::pointer(int x, int y) {
  if (state_.mode != PresenterMode::Overview) return false;
  const int at = OverviewGrid(state_.overviewCount).hit(x, y);
  if (at >= 0 && at != state_.selected) {
    state_.selected = at;
    ++version_;
  }
  return true;
}

bool Presenter::button(int x, int y, bool down) {
  // The release of a press the host took is the host's too, and so is the pointer's
  // move with it: the overview may have closed in between.
  if (!down && heldByHost_) {
    heldByHost_ = false;
    return true;
  }
  const bool taken = takeButton(x, y, down);
  // Set by presses alone; the release clears it above. A click in the overview closes it on the
  // press, and without this flag its release would reach the program.
  if (down) heldByHost_ = taken;
  return taken;
}

// Presses act and releases are merely swallowed. In the Show mode nothing is taken, and the caller
// can try the picture next.
bool Presenter::takeButton(int x, int y, bool down) {
  if (state_.mode == PresenterMode::Blank && !state_.locked) {
    // As a key does, a click ends the blank and does nothing else.
    if (down) presenter_detail::EndBlank(state_);
    ++version_;
    return true;
  }
  if (state_.mode == PresenterMode::Help) {
    if (down) presenter_detail::EndBlank(state_);
    ++version_;
    return true;
  }
  if (state_.mode != PresenterMode::Overview) return false;
  const int at = OverviewGrid(state_.overviewCount).hit(x, y);
  // A press beside the cells is still taken, but leaves the overview open.
  if (down && at >= 0) {
    state_.selected = at;
    state_.mode = PresenterMode::Show;
    // Cells count from 0 and steps from 1.
    if (navigation_ != nullptr) navigation_->request({Move::ToStep, at + 1});
    ++version_;
  }
  return true;
}

std::optional<Move> Presenter::pictureButton(int x, int y, PointerButton which, bool down) {
  // A release goes where its press went: the host's when the press made a move.
  if (!down) return std::exchange(heldMove_, std::nullopt);
  // Asked at the moment of the press, because the areas left to the program change with the
  // prompt.
  const std::optional<StepKind> prompt =
      runtime_ != nullptr ? runtime_->openPrompt() : std::nullopt;
  const std::optional<Move> move = PictureClickMove(x, y, which, state_.locked, prompt);
  if (!move) return std::nullopt;
  // Kept until the release, which returns the same move and clears it. The caller thus sees that
  // the release isn't the program's either.
  heldMove_ = move;
  if (navigation_ != nullptr) navigation_->request({*move, 0});
  return move;
}

// One call makes one step, however many notches it reports; just the sign matters. Over a blank,
// the overview or the key list the wheel does nothing.
std::optional<Move> Presenter::wheel(int notches) {
  if (state_.locked || notches == 0 || state_.mode != PresenterMode::Show) return std::nullopt;
  const Move move = notches > 0 ? Move::Back : Move::Forward;
  if (navigation_ != nullptr) navigation_->request({move, 0});
  return move;
}

// ---- The view, messages, the timer, the captions -----------------------------------

void Presenter::setView(bool exists, bool open) {
  // A view that doesn't exist can't be open, whatever the second argument says.
  state_.hasView = exists;
  state_.viewOpen = exists && open;
  if (state_.viewOpen) viewWanted_ = false;
  // Nobody sees where a frozen show went on without the view.
  if (!state_.viewOpen && state_.frozen) {
    // All three go together: the flag, the kept picture and the pending request to take one. A
    // leftover request would do harm at no other time than the next freeze, but the state stays
    // simple this way.
    state_.frozen = false;
    frozen_ = {};
    takeFrozen_ = false;
  }
  ++version_;
  ++viewVersion_;
}

// hasView is passed on unchanged, so the view can be opened again. Closing it also ends a freeze,
// through setView.
void Presenter::viewClosed(double now) {
  setView(state_.hasView, false);
  say("the presenter's view is closed: V opens it again", now);
}

// A new message replaces the one before and gets its full time from now.
void Presenter::say(std::string text, double now) {
  message_ = std::move(text);
  messageUntil_ = now + kMessageSeconds;
  ++version_;
}

// No value takes the pointer off the audience's picture. An unchanged position returns early and
// causes no redraw.
void Presenter::viewPointer(std::optional<GraphicsPoint> at, double /*now*/) {
  if (at == audiencePointer_) return;
  audiencePointer_ = at;
  ++version_;
}

// Turns the "never" time into no value, so that the caller needn't know it when it works out how
// long to wait.
std::optional<double> Presenter::autoplayDue() const {
  if (autoplay_ == nullptr || runtime_ == nullptr) return std::nullopt;
  const double due = autoplay_->nextDue(*runtime_, false);
  if (due >= kNever) return std::nullopt;
  return due;
}

// Returns whether this call changed anything drawn. Changes made between calls, by a key for
// instance, show in version_ but not in this result.
bool Presenter::update(double now) {
  now_ = now;
  const std::uint64_t before = version_;
  if (!message_.empty() && now >= messageUntil_) {
    message_.clear();
    ++version_;
  }
  if (runtime_ != nullptr) stepShown(currentPassStep(), now);
  if (now - captionsAt_ >= kCaptionInterval) followScreen(now);
  return version_ != before;
}

void Presenter::stepShown(int passStep, double now) {
  // The timer is told on every update, before the early return, and not just when the step
  // changes.
  timer_.stepShown(passStep, now);
  if (passStep == lastStep_) return;
  lastStep_ = passStep;
  notesScroll_ = 0;  // a step's notes from their top
  ++version_;
  ++viewVersion_;
}

// The earliest time at which update has something to do. A message said at 10 ends at 13, but with
// captions last read at 10 the answer is 10.2. A time already past becomes now; 1e300 means
// nothing is due. Autoplay isn't included and has autoplayDue.
double Presenter::nextUpdate(double now) const {
  double at = 1e300;
  if (!message_.empty()) at = std::min(at, messageUntil_);
  if (state_.captions) at = std::min(at, captionsAt_ + kCaptionInterval);
  return std::max(at, now);
}

// The English of the screen's texts, the latest drawn last: the captions show the last
// two lines; before anything is drawn that needs it, the step's summary.
void Presenter::followScreen(double now) {
  // Noted even with captions off, so the interval in update holds in either case.
  captionsAt_ = now;
  if (!state_.captions) return;
  const EnglishTables& tables = EnglishTables::BuiltIn();
  const int step = currentPassStep();
  std::vector<std::string> shown;
  std::vector<std::pair<std::string, std::string>> english;  // ja, en
  for (const ScreenText& t : TextsOnScreen(machine_)) {
    if (t.prompt) continue;
    shown.push_back(t.text);
    // A text with no English, or with English equal to itself, gets no caption but keeps its place
    // in the order.
    if (const auto en = tables.english(step, t.text); en && !en->empty() && *en != t.text)
      english.emplace_back(t.text, *en);
  }
  // Texts gone from the screen leave first, then new ones join at the end, so the order is that of
  // appearance. With A, B remembered and B, C on the screen, the result is B, C. A text that
  // vanishes and returns counts as new.
  std::erase_if(captionOrder_, [&](const std::string& ja) {
    return std::find(shown.begin(), shown.end(), ja) == shown.end();
  });
  for (const std::string& ja : shown)
    if (std::find(captionOrder_.begin(), captionOrder_.end(), ja) == captionOrder_.end())
      captionOrder_.push_back(ja);
  std::string text;
  for (const std::string& ja : captionOrder_) {
    const auto it = std::find_if(english.begin(), english.end(),
                                 [&](const auto& e) { return e.first == ja; });
    if (it == english.end()) continue;
    // The newline separates whole texts; drawAudience splits at it to find the latest.
    if (!text.empty()) text += '\n';
    text += it->second;
  }
  if (text.empty())
    if (const StepLine* line = tables.step(step)) text = line->summary;
  // Compared before it is stored, as this runs several times a second and mostly finds the same
  // text.
  if (text != captions_) {
    captions_ = std::move(text);
    ++version_;
    ++viewVersion_;
  }
}

// Zero stands for no runtime; real steps start at 1.
int Presenter::currentPassStep() const { return runtime_ != nullptr ? runtime_->passStep() : 0; }

// Without an album, or with no prompt steps in it, the mode stays as it was and no overview opens.
void Presenter::openOverview() {
  if (album_ == nullptr) return;
  // Built at the first opening and kept, so later ones needn't scale the pictures again.
  if (thumbnails_.empty()) {
    const int length = album_->passLength();
    const OverviewGrid grid(length);
    const Rect t = grid.thumbnail(0);
    for (const AlbumStep& step : album_->steps()) {
      // The album may hold more than one pass; the overview shows one.
      if (static_cast<int>(thumbnails_.size()) >= length) break;
      if (!IsPrompt(step.info.kind)) continue;
      thumbnails_.push_back(Thumbnail(step.picture, t.w, t.h));
      names_.push_back(step.name);
    }
  }
  if (thumbnails_.empty()) return;
  state_.overviewCount = static_cast<int>(thumbnails_.size());
  state_.overviewColumns = OverviewGrid(state_.overviewCount).columns;
  // The clamp also covers a missing runtime, where step 0 would give index -1.
  state_.selected = std::clamp(currentPassStep() - 1, 0, state_.overviewCount - 1);
  state_.mode = PresenterMode::Overview;
}

// ---- Drawing -----------------------------------------------------------------------

void Presenter::drawOverview(Image& frame) const {
  Fill(frame, {0, 0, frame.width, frame.height}, kBlack);
  const OverviewGrid grid(state_.overviewCount);
  const int current = currentPassStep() - 1;
  for (int i = 0; i < grid.count; ++i) {
    const Rect t = grid.thumbnail(i);
    const Image& thumb = thumbnails_[static_cast<std::size_t>(i)];
    // The thumbnails were sized for the pass length, the grid here for the number found. If those
    // differ, the smaller size keeps both the reads and the writes in range.
    for (int y = 0; y < std::min(t.h, thumb.height); ++y)
      for (int x = 0; x < std::min(t.w, thumb.width); ++x)
        frame.pixels[static_cast<std::size_t>((t.y + y) * frame.width + t.x + x)] = thumb.at(x, y);
    // The two marks lie at different distances from the picture, so both can be seen when the
    // chosen step is also the current one.
    if (i == current) Frame(frame, {t.x - 2, t.y - 2, t.w + 4, t.h + 4}, 2, kMark);
    if (i == state_.selected) Frame(frame, {t.x - 4, t.y - 4, t.w + 8, t.h + 8}, 2, kChoice);
    const Rect c = grid.cell(i);
    const std::string label = std::to_string(i + 1) + " " + names_[static_cast<std::size_t>(i)];
    DrawHostText(frame, c.x + 4, t.y + t.h + 3,
                 Clipped(label, static_cast<std::size_t>(std::max((c.w - 4) / kGlyphW, 1))),
                 i == state_.selected ? kChoice : kWhite);
  }
  const int chosen = state_.selected;
  const std::string line =
      "Step " + std::to_string(chosen + 1) + " of " + std::to_string(grid.count) + ": " +
      names_[static_cast<std::size_t>(chosen)] + "   Enter: go there   Esc, Tab: close";
  DrawHostText(frame, 0, kGridHeight, Clipped(line, kScreenWidth / kGlyphW), kGrey);
}

// Tells whether decorateShow would alter the frame, so its conditions have to follow those of the
// drawing below. Blank, freeze and captions reach the audience in any case; with the view open,
// the other overlays go there and only the pointer is left.
bool Presenter::showDecorated() const {
  if (state_.mode == PresenterMode::Blank || state_.frozen || state_.captions) return true;
  if (state_.viewOpen) return audiencePointer_.has_value();
  return state_.mode != PresenterMode::Show || paused_ || !state_.digits.empty() ||
         !message_.empty();
}

// The same question for decorateLive. Captions are missing here because the view's picture doesn't
// get them.
bool Presenter::liveDecorated() const {
  return state_.mode != PresenterMode::Show || paused_ || !state_.digits.empty() ||
         !message_.empty() || state_.frozen;
}

void Presenter::decorateShow(Image& frame, double now) {
  now_ = now;
  if (state_.frozen) {
    // The copy is taken before anything is drawn on the frame, so no overlay is frozen into it. An
    // empty store also triggers it, which ensures there is a picture to show.
    if (takeFrozen_ || frozen_.pixels.empty()) {
      frozen_ = frame;
      frozenCaptions_ = captions_;  // the captions of what the audience keeps seeing
      takeFrozen_ = false;
    }
    frame = frozen_;
  }
  if (state_.mode == PresenterMode::Blank) {
    // Nothing over a blank: the audience is to see none of it.
    Fill(frame, {0, 0, frame.width, frame.height}, state_.whiteBlank ? kWhite : kBlack);
    return;
  }
  drawAudience(frame);
  // With the view open, lists, digits and messages are kept from the audience.
  if (!state_.viewOpen) drawPresenterOverlays(frame, false);
}

void Presenter::decorateLive(Image& frame, double /*now*/) const {
  drawPresenterOverlays(frame, true);
}

// The captions and the pointer the presenter points with in the view.
void Presenter::drawAudience(Image& frame) const {
  if (audiencePointer_ && state_.viewOpen) {
    const GraphicsPoint p = *audiencePointer_;
    if (state_.spotlight) {
      for (int y = 0; y < frame.height; ++y)
        for (int x = 0; x < frame.width; ++x) {
          const int dx = x - p.x, dy = y - p.y;
          // Squared distances avoid a root: 50 across and 50 down give 5000, inside the limit of
          // 5184, while 52 and 50 give 5204 and are dimmed.
          if (dx * dx + dy * dy > kSpotlightRadius * kSpotlightRadius) {
            Rgb& px = frame.pixels[static_cast<std::size_t>(y * frame.width + x)];
            px = Dimmed(px, 30);
          }
        }
    } else {
      for (int dy = -kLaserRadius; dy <= kLaserRadius; ++dy)
        for (int dx = -kLaserRadius; dx <= kLaserRadius; ++dx) {
          const int x = p.x + dx, y = p.y + dy, d = dx * dx + dy * dy;
          if (x < 0 || y < 0 || x >= frame.width || y >= frame.height ||
              d > kLaserRadius * kLaserRadius)
            continue;
          // A white rim around a red core keeps the dot visible on any colour: 4 pixels from the
          // centre is still red, 5 is white.
          frame.pixels[static_cast<std::size_t>(y * frame.width + x)] =
              d > (kLaserRadius - 2) * (kLaserRadius - 2) ? kWhite : kLaser;
        }
    }
  }
  // A frozen picture keeps its own captions, or they would describe a step the audience doesn't
  // see.
  const std::string& captions = state_.frozen ? frozenCaptions_ : captions_;
  if (state_.captions && !captions.empty()) {
    // The latest texts that fit two lines whole; a longer one, its last two lines.
    std::vector<std::string> lines;
    // Goes through the texts from the latest back, putting each one's lines in front.
    std::string_view rest = captions;
    while (!rest.empty()) {
      const auto nl = rest.rfind('\n');
      const std::string_view text = nl == std::string_view::npos ? rest : rest.substr(nl + 1);
      rest = nl == std::string_view::npos ? std::string_view() : rest.substr(0, nl);
      std::vector<std::string> wrapped = Wrapped(PlainAscii(text), kCaptionColumns - 2);
      // An older text that doesn't fit is left out whole: after a latest text of one line, one of
      // two lines would make three. The latest is accepted at any length and cut to its last two
      // lines afterwards.
      if (!lines.empty() && lines.size() + wrapped.size() > 2) break;
      lines.insert(lines.begin(), wrapped.begin(), wrapped.end());
      if (lines.size() >= 2) break;
    }
    if (lines.size() > 2) lines.erase(lines.begin(), lines.end() - 2);
    // Over the picture's bottom, above the prompt's row, on a band of its own.
    const int h = static_cast<int>(lines.size()) * kGlyphH + 4;
    // Two lines make a band 36 high from y 344 to 379, clear of the prompt's row at 384.
    const int top = kScreenHeight - kGlyphH - h - 4;
    for (int y = top; y < top + h; ++y)
      for (int x = 0; x < frame.width; ++x) {
        Rgb& px = frame.pixels[static_cast<std::size_t>(y * frame.width + x)];
        px = Dimmed(px, 20);
      }
    int y = top + 2;
    for (const std::string& line : lines) {
      const int x = (frame.width - static_cast<int>(line.size()) * kGlyphW) / 2;
      DrawHostText(frame, x, y, line, kWhite);
      y += kGlyphH;
    }
  }
}

// The overview, the key list, the step number typed, "paused" and the message; on the
// view, a mark of what the audience sees instead of the show as it goes on.
void Presenter::drawPresenterOverlays(Image& frame, bool onView) const {
  switch (state_.mode) {
    case PresenterMode::Blank:
    case PresenterMode::Show:
      break;
    case PresenterMode::Overview:
      if (!thumbnails_.empty()) drawOverview(frame);
      break;
    case PresenterMode::Help: {
      std::vector<WindowKey> keys;
      // The browser's page leaves out keys that do nothing there, and P unless autoplay runs; a
      // window lists them all.
      for (const WindowKey& k : WindowKeys())
        if (!page_ || (!k.windowOnly && (autoplay_ != nullptr || k.keys != "P"))) keys.push_back(k);
      std::size_t width = 0;
      for (const WindowKey& k : keys) width = std::max(width, k.keys.size());
      // Two more lines for the title and the gap below it.
      const int lines = static_cast<int>(keys.size()) + 2;
      const Rect r{16, (frame.height - lines * kGlyphH) / 2 - 8, frame.width - 32,
                   lines * kGlyphH + 16};
      Fill(frame, r, kPanel);
      Frame(frame, r, 2, kGrey);
      // A frame 640 wide has 74 columns inside the panel. Keys 20 wide leave 52 for the action.
      // The cap of 40 keeps the unsigned subtraction from wrapping when the keys are very wide.
      const std::size_t actionColumns =
          static_cast<std::size_t>((r.w - 16) / kGlyphW) - std::min<std::size_t>(width + 2, 40);
      int y = r.y + 8;
      DrawHostText(frame, r.x + 8, y, "Keys (any key closes this)", kMark);
      y += 2 * kGlyphH;
      for (const WindowKey& k : keys) {
        DrawHostText(frame, r.x + 8, y, k.keys, kWhite);
        DrawHostText(frame, r.x + 8 + static_cast<int>(width + 2) * kGlyphW, y,
                     Clipped(std::string(k.action), actionColumns), kGrey);
        y += kGlyphH;
      }
      break;
    }
  }
  // Badges stack downwards from here, 24 pixels apart, and one that isn't shown leaves no gap.
  int y = 4;
  const auto badge = [&](std::string_view text) {
    Badge(frame, y, text);
    y += kGlyphH + 8;
  };
  if (onView) {
    if (state_.mode == PresenterMode::Blank)
      badge(state_.whiteBlank ? "projector: WHITE (any key)" : "projector: BLACK (any key)");
    if (state_.frozen) badge("projector: FROZEN (F)");
  }
  if (paused_) badge("paused");
  if (!state_.digits.empty()) badge("step " + state_.digits + "_");
  // 78 columns are the most that fit: 632 pixels with the padding, starting at x 4.
  if (!message_.empty()) badge(Clipped(PlainAscii(message_), kScreenWidth / kGlyphW - 2));
}

}  // namespace qz::platform
