// The presenter's view in its own real window beside the presentation, on one large
// virtual screen under a window manager: what it shows, keys and clicks in it moving
// the show, its own fullscreen, the two at rest, and closing it.
#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "frontends/controls/host_drawing.h"
#include "frontends/controls/host_text.h"
#include "frontends/controls/show_controls.h"
#include "frontends/presenter/presenter_view.h"
#include "frontends/window/window_test_support.h"

namespace qz::test::window {
namespace {

// Room for the presentation at scale 2 and the view beside it at its full size.
constexpr int kScreenW = 2640, kScreenH = 1000;
// Whether the rectangle shows the dump scaled: every third pixel against the dot under
// it, the clock (real time in the window) and the pointer left out. Pixels near a dot's
// edge are not looked at: smooth scaling mixes the two dots there.
// `fromRow`: the graphics rows above it are not looked at (a badge in the corner).
bool ShowsScaled(const Picture& view, const frontends::Rect& r, const Picture& dump,
                 const nlohmann::json& step, int fromRow = 0) {
  if (r.w <= 2 || r.h <= 2 || r.x < 0 || r.y < 0 || r.x + r.w > view.w || r.y + r.h > view.h)
    return false;
  const bool pointer = step["pointer"]["visible"];
  const int px = step["pointer"]["x"], py = step["pointer"]["y"];
  int misses = 0, looked = 0;
  for (int y = 1; y < r.h - 1; y += 3)
    for (int x = 1; x < r.w - 1; x += 3) {
      const double fx = (x + 0.5) * dump.w / r.w, fy = (y + 0.5) * dump.h / r.h;
      const int gx = static_cast<int>(fx), gy = static_cast<int>(fy);
      if (r.w != dump.w * (r.w / dump.w) &&
          (fx - gx < 0.25 || fx - gx > 0.75 || fy - gy < 0.25 || fy - gy > 0.75))
        continue;
      if (gy >= 384 && gx >= 600) continue;
      if (gy < fromRow) continue;
      if (pointer && gx >= px - 1 && gx < px + 12 && gy >= py - 1 && gy < py + 18) continue;
      ++looked;
      misses += view.at(r.x + x, r.y + y) != dump.at(gx, gy);
    }
  // A pixel on the edge between two dots may fall either way.
  return looked > 0 && misses * 200 < looked;
}

class PresenterViewWindow : public AgainstHeadless<1> {
 protected:
  void SetUp() override {
    AgainstHeadless::SetUp();
    if (setUpFailedOrSkipped()) return;
    dir_ = window::FreshTestFolder("presenter-view");
    if (!startServer()) GTEST_SKIP() << "no X server of this kind here";
    if (!x_->windowManager()) GTEST_SKIP() << "needs openbox for focus, fullscreen and Alt+F4";
    // The host pointer off both windows: over one it would move the program's.
    x_->xdotool({"mousemove", "0", "0"});
  }
  // The screen the windows are on; false when this machine cannot give it.
  virtual bool startServer() {
    x_.emplace(dir_, kScreenW, kScreenH);
    EXPECT_FALSE(x_->display().empty()) << "Xvfb did not start";
    return !x_->display().empty();
  }
  void TearDown() override {
    presentation_.reset();
    x_.reset();
    if (!HasFailure() && !dir_.empty()) fs::remove_all(dir_);
  }

  // The presentation with `extra`; finds its windows: the view is the one so named.
  // False (the test skipped) in a build without a window.
  bool start(std::vector<std::string> extra, bool withView = true) {
    extra.insert(extra.end(), kCommon.begin(), kCommon.end());
    presentation_ = std::make_unique<Presentation>(*x_, dir_, extra);
    const auto end = std::chrono::steady_clock::now() + 15s;
    const std::size_t wanted = withView ? 2 : 1;
    std::vector<std::string> ids;
    while (std::chrono::steady_clock::now() < end && presentation_->child().running()) {
      ids = presentation_->windows();
      if (ids.size() >= wanted) break;
      std::this_thread::sleep_for(100ms);
    }
    if (ids.empty()) {
      const auto status = presentation_->child().wait(5s);
      if (status != 1 || presentation_->err().find("no window") == std::string::npos)
        ADD_FAILURE() << "no window appeared: " << presentation_->err();
      return false;
    }
    EXPECT_EQ(ids.size(), wanted) << presentation_->err();
    for (const std::string& id : ids) {
      if (x_->xdotool({"getwindowname", id}).find("presenter") != std::string::npos)
        view_ = id;
      else
        presentation_->use(id);
    }
    EXPECT_EQ(view_.empty(), !withView);
    return !presentation_->window().empty();
  }

  std::optional<Picture> captureView() const {
    return ParsePpm(
        Output({OnPath("import")->string(), "-window", view_, "-depth", "8", "ppm:-"}, x_->env()));
  }

  // Waits until the view's live picture shows the dump of `step`, and its next picture
  // that of the step after it.
  ::testing::AssertionResult viewShows(std::size_t step) const {
    const auto dump = ReadImage(Presentation::dumpPath(ref(), step));
    const auto next = ReadImage(Presentation::dumpPath(ref(), step + 1));
    if (!dump || !next) return ::testing::AssertionFailure() << "no dumps for step " << step;
    return waitFor([this] { return captureView(); },
                   [&](const Picture& shot) {
                     const frontends::PresenterLayout l =
                         frontends::LayOutPresenter(shot.w, shot.h);
                     return ShowsScaled(shot, l.current, *dump, ref().steps[step - 1]) &&
                            ShowsScaled(shot, l.next, *next, ref().steps[step]);
                   },
                   "view-" + std::to_string(step),
                   "the view does not show step " + std::to_string(step) + " live and the next");
  }

  // Waits until the view's live picture shows the dump of `step` (below `fromRow`),
  // or, with `shown` false, until it shows something else over it.
  ::testing::AssertionResult liveShows(std::size_t step, bool shown = true, int fromRow = 0) const {
    const auto dump = ReadImage(Presentation::dumpPath(ref(), step));
    if (!dump) return ::testing::AssertionFailure() << "no dump for step " << step;
    return waitFor([this] { return captureView(); },
                   [&](const Picture& shot) {
                     const frontends::PresenterLayout l =
                         frontends::LayOutPresenter(shot.w, shot.h);
                     return ShowsScaled(shot, l.current, *dump, ref().steps[step - 1], fromRow) ==
                            shown;
                   },
                   "live-" + std::to_string(step),
                   std::string("the live picture ") + (shown ? "does not show" : "shows only") +
                       " step " + std::to_string(step));
  }

  // Waits until the presentation window shows the dump of `step` filling it, scaled
  // smoothly as fullscreen on a display of another shape shows it.
  ::testing::AssertionResult fillsWith(std::size_t step) const {
    const auto dump = ReadImage(Presentation::dumpPath(ref(), step));
    if (!dump) return ::testing::AssertionFailure() << "no dump for step " << step;
    return waitFor(
        [this] { return presentation_->capture(); },
        [&](const Picture& shot) {
          const frontends::Rect r =
              frontends::LayoutPicture({shot.w, shot.h}, frontends::Aspect::Wide, true).picture;
          return ShowsScaled(shot, r, *dump, ref().steps[step - 1]);
        },
        "window-" + std::to_string(step), "the window does not show step " + std::to_string(step));
  }

  // Captures until `shows` holds, for 20 s at most; on failure keeps the last capture
  // as `kept`.ppm for a look.
  ::testing::AssertionResult waitFor(const std::function<std::optional<Picture>()>& capture,
                                     const std::function<bool(const Picture&)>& shows,
                                     const std::string& kept, const std::string& failure) const {
    std::optional<Picture> shot;
    const auto end = std::chrono::steady_clock::now() + 20s;
    while (std::chrono::steady_clock::now() < end) {
      shot = capture();
      if (shot && shows(*shot)) return ::testing::AssertionSuccess();
      std::this_thread::sleep_for(100ms);
    }
    if (shot) SavePpm(dir_ / (kept + ".ppm"), *shot);
    return ::testing::AssertionFailure() << failure << "; capture in " << dir_;
  }

  // Keys go to the window with the focus, as on a desktop.
  void focusView() const { x_->xdotool({"windowactivate", "--sync", view_}); }
  void focusPresentation() const {
    x_->xdotool({"windowactivate", "--sync", presentation_->window()});
  }
  void keyInView(const std::string& key) const {
    focusView();
    presentation_->key(key);
  }

  std::optional<std::pair<int, int>> viewSize() const {
    const auto shot = captureView();
    if (!shot) return std::nullopt;
    return std::pair{shot->w, shot->h};
  }
  ::testing::AssertionResult viewHasSize(int w, int h) const {
    for (int i = 0; i < 100; ++i) {
      if (viewSize() == std::pair{w, h}) return ::testing::AssertionSuccess();
      std::this_thread::sleep_for(100ms);
    }
    return ::testing::AssertionFailure() << "the view is not " << w << "x" << h;
  }

  // Where a window is on the desktop, as the window manager has put it.
  frontends::Rect geometry(const std::string& id) const {
    std::stringstream out(x_->xdotool({"getwindowgeometry", "--shell", id}));
    frontends::Rect r{-1, -1, 0, 0};
    for (std::string line; std::getline(out, line);) {
      const auto eq = line.find('=');
      if (eq == std::string::npos) continue;
      const std::string key = line.substr(0, eq);
      const int value = std::atoi(line.c_str() + eq + 1);
      if (key == "X") r.x = value;
      if (key == "Y") r.y = value;
      if (key == "WIDTH") r.w = value;
      if (key == "HEIGHT") r.h = value;
    }
    return r;
  }
  // Waits until the window covers `bounds` exactly (fullscreen), or lies within it.
  ::testing::AssertionResult placed(const std::string& id, const frontends::Rect& bounds,
                                    bool fills) const {
    frontends::Rect r{};
    for (int i = 0; i < 100; ++i) {
      r = geometry(id);
      const bool inside = r.x >= bounds.x && r.y >= bounds.y && r.x + r.w <= bounds.x + bounds.w &&
                          r.y + r.h <= bounds.y + bounds.h;
      const bool same = r.x == bounds.x && r.y == bounds.y && r.w == bounds.w && r.h == bounds.h;
      if (fills ? same : inside && !same) return ::testing::AssertionSuccess();
      std::this_thread::sleep_for(100ms);
    }
    return ::testing::AssertionFailure()
           << "the window is at " << r.w << "x" << r.h << "+" << r.x << "+" << r.y << ", not "
           << (fills ? "filling " : "within ") << bounds.w << "x" << bounds.h << "+" << bounds.x
           << "+" << bounds.y;
  }

  fs::path dir_;
  std::optional<XServer> x_;
  std::unique_ptr<Presentation> presentation_;
  std::string view_;
};

// Keys typed into the view move the show as in the presentation window; a click on
// the view's live picture is a click on the screen it shows, and moving over it points
// for the audience without moving the program's pointer; the view shows each step live
// with the next. Closing the view leaves the show running, V brings the view back, and
// closing the show ends it with status 0.
TEST_F(PresenterViewWindow, KeysAndClicksInTheViewMoveTheShowAndClosingItKeepsTheShow) {
  if (!start({"--presenter", "--mute"})) GTEST_SKIP() << "this build has no window";
  Presentation& p = *presentation_;
  ASSERT_TRUE(p.shows(ref(), 1));
  ASSERT_TRUE(viewShows(1));

  keyInView("space");
  ASSERT_TRUE(p.shows(ref(), 2));
  EXPECT_TRUE(viewShows(2));
  keyInView("Right");
  ASSERT_TRUE(p.shows(ref(), 3));
  keyInView("Left");
  ASSERT_TRUE(p.shows(ref(), 2));

  // Pointing across the live picture draws the audience's pointer on the show only;
  // the program's pointer stays where the dumps have it.
  const auto shot = captureView();
  ASSERT_TRUE(shot);
  const frontends::Rect live = frontends::LayOutPresenter(shot->w, shot->h).current;
  const auto moveTo = [&](int gx, int gy) {
    double wx = 0, wy = 0;
    frontends::FromGraphics(live, {gx, gy}, wx, wy);
    x_->xdotool({"mousemove", "--window", view_, std::to_string(static_cast<int>(wx)),
                 std::to_string(static_cast<int>(wy))});
  };
  moveTo(320, 200);
  bool pointed = false;
  for (int i = 0; i < 30 && !pointed; ++i) {
    pointed = p.against(ref(), 2).count > 0;
    if (!pointed) std::this_thread::sleep_for(100ms);
  }
  EXPECT_TRUE(pointed) << "no pointer for the audience on the show";
  EXPECT_TRUE(viewShows(2)) << "the live picture is the program's own";

  // "Ready" at the bottom left of the live picture, where the program keeps its pointer.
  const int rx = ref().steps[2]["pointer"]["x"], ry = ref().steps[2]["pointer"]["y"];
  moveTo(rx, ry);
  p.pace();
  x_->xdotool({"click", "1"});
  // Off the live picture: no pointer for the audience then.
  x_->xdotool({"mousemove", "--window", view_, "2", "2"});
  ASSERT_TRUE(p.shows(ref(), 3));
  EXPECT_TRUE(viewShows(3));

  focusView();
  p.key("alt+F4");
  for (int i = 0; i < 50 && p.windows().size() != 1; ++i) std::this_thread::sleep_for(100ms);
  EXPECT_EQ(p.windows().size(), 1u) << "the view is still there";
  ASSERT_TRUE(p.child().running()) << p.err();
  focusPresentation();
  p.key("space");
  EXPECT_TRUE(p.shows(ref(), 4)) << "the show went on without the view";
  p.key("v");
  for (int i = 0; i < 50 && p.windows().size() != 2; ++i) std::this_thread::sleep_for(100ms);
  EXPECT_EQ(p.windows().size(), 2u) << "V did not bring the view back";
  EXPECT_TRUE(viewShows(4));

  focusPresentation();
  p.key("alt+F4");
  EXPECT_EQ(p.child().wait(10s), std::optional<int>(0)) << p.err();
}

// Each window has its own fullscreen: F11 in the view fills the screen with the view
// and leaves the presentation as it was; Esc there leaves it again. Closing the
// presentation window ends the show too.
TEST_F(PresenterViewWindow, FullscreenIsTheFocusedWindows) {
  if (!start({"--presenter", "--mute"})) GTEST_SKIP() << "this build has no window";
  Presentation& p = *presentation_;
  ASSERT_TRUE(p.shows(ref(), 1));
  ASSERT_TRUE(viewHasSize(1280, 800));
  keyInView("F11");
  EXPECT_TRUE(viewHasSize(kScreenW, kScreenH));
  EXPECT_TRUE(p.hasSize(1280, 800));
  EXPECT_TRUE(viewShows(1)) << "the view laid out anew for its size";
  keyInView("Escape");
  EXPECT_TRUE(viewHasSize(1280, 800));

  focusPresentation();
  p.key("alt+F4");
  EXPECT_EQ(p.child().wait(10s), std::optional<int>(0)) << p.err();
}

// The presentation window minimised (the show on the other screen, say, or hidden by
// mistake): the view goes on showing the show live, and the window shows where it
// stands once it is back.
TEST_F(PresenterViewWindow, TheViewStaysLiveWhileThePresentationIsMinimised) {
  if (!start({"--presenter", "--mute"})) GTEST_SKIP() << "this build has no window";
  Presentation& p = *presentation_;
  ASSERT_TRUE(p.shows(ref(), 1));
  ASSERT_TRUE(viewShows(1));
  x_->xdotool({"windowminimize", "--sync", p.window()});
  keyInView("space");
  EXPECT_TRUE(viewShows(2));
  keyInView("space");
  EXPECT_TRUE(viewShows(3));
  x_->xdotool({"windowmap", "--sync", p.window()});
  focusPresentation();
  EXPECT_TRUE(p.shows(ref(), 3));
  p.key("alt+F4");
  EXPECT_EQ(p.child().wait(10s), std::optional<int>(0)) << p.err();
}

// At a Ready prompt both windows sleep: the view redraws once a second with the
// presentation's clock. Measured over 20 s beside the presentation alone, and
// printed; and the screen kept for a look at the two side by side.
TEST_F(PresenterViewWindow, AtRestAtAPrompt) {
  const struct {
    const char* what;
    std::vector<std::string> args;
  } cases[] = {
      {"the presentation alone", {"--mute"}},
      {"the presentation and the presenter's view", {"--presenter", "--mute"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const bool withView = c.args.front() == "--presenter";
    if (!start(c.args, withView)) GTEST_SKIP() << "this build has no window";
    Presentation& p = *presentation_;
    ASSERT_TRUE(p.shows(ref(), 1));
    if (withView) {
      ASSERT_TRUE(viewShows(1));
    }
    std::this_thread::sleep_for(2s);
    const Rest rest = RestOver(p.child().pid(), 20s);
    std::cerr << "at rest, " << c.what << ": " << rest.share * 100 << "% of one core, "
              << rest.wakeUps + rest.preemptions << " wake-ups a second\n";
    if (withView) {
      const fs::path screen = fs::path(::testing::TempDir()) / "qz-presenter-view-screen.png";
      Output({OnPath("import")->string(), "-window", "root", screen.string()}, x_->env());
      std::cerr << "the screen: " << screen.string() << '\n';
    }
    focusPresentation();
    p.key("alt+F4");
    EXPECT_EQ(p.child().wait(10s), std::optional<int>(0)) << p.err();
    presentation_.reset();
    view_.clear();
  }
}

// With the view open, what is the presenter's is drawn on the view alone: the overview,
// the key list, a typed step number, "no step 99", "nothing to swap". The projector
// keeps its step, exactly as the dumps have it, until a step is chosen.
TEST_F(PresenterViewWindow, WhatIsThePresentersStaysOnTheViewUntilAStepIsChosen) {
  if (!start({"--presenter", "--mute"})) GTEST_SKIP() << "this build has no window";
  Presentation& p = *presentation_;
  ASSERT_TRUE(p.shows(ref(), 1));
  ASSERT_TRUE(viewShows(1));
  const struct {
    const char* what;
    std::vector<std::string> keys;  // typed into the view
    std::size_t at;                 // the projector's step meanwhile
    std::vector<std::string> choose;
    std::size_t then;
  } cases[] = {
      {"the overview", {"Tab"}, 1, {"Right", "Right", "Return"}, 3},
      {"the key list", {"F1"}, 3, {"Escape"}, 3},
      {"a step number", {"1", "2"}, 3, {"Return"}, 12},
      {"a step the pass does not have", {"9", "9", "Return"}, 12, {}, 12},
      {"S with one display", {"s"}, 12, {}, 12},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    for (const std::string& key : c.keys) keyInView(key);
    EXPECT_TRUE(liveShows(c.at, false)) << "nothing drawn over the live picture";
    EXPECT_TRUE(p.staysAt(ref(), c.at, 700ms)) << "the projector showed it";
    for (const std::string& key : c.choose) keyInView(key);
    ASSERT_TRUE(p.staysAt(ref(), c.then, 500ms));
    // The message runs out by itself.
    EXPECT_TRUE(liveShows(c.then));
  }
}

// F freezes the projector on its picture while the show goes on in the view, marked
// frozen there; F again shows where the show now is.
TEST_F(PresenterViewWindow, FFreezesTheProjectorAndFAgainCatchesUp) {
  if (!start({"--presenter", "--mute"})) GTEST_SKIP() << "this build has no window";
  Presentation& p = *presentation_;
  ASSERT_TRUE(p.shows(ref(), 1));
  keyInView("space");
  ASSERT_TRUE(p.shows(ref(), 2));
  keyInView("f");
  EXPECT_TRUE(liveShows(2, false)) << "the view does not mark the freeze";
  keyInView("space");
  keyInView("space");
  // The badge lies over the live picture's top rows.
  EXPECT_TRUE(liveShows(4, true, 40)) << "the show did not go on in the view";
  EXPECT_TRUE(p.staysAt(ref(), 2, 1s)) << "the projector did not keep its picture";
  keyInView("f");
  EXPECT_TRUE(p.shows(ref(), 4));
  EXPECT_TRUE(viewShows(4));
}

// The timer starts at the first move, not at launch; T pauses it and R sets it back to
// nothing until the next move: the view's dumps say so at each step.
TEST_F(PresenterViewWindow, TheTimerStartsAtTheFirstMovePausesAndResets) {
  const fs::path dump = dir_ / "dump";
  if (!start({"--presenter", "--mute", "--dump=" + dump.string()}))
    GTEST_SKIP() << "this build has no window";
  Presentation& p = *presentation_;
  ASSERT_TRUE(p.shows(ref(), 1));
  std::this_thread::sleep_for(2s);  // before the audience sits down
  const auto timer = [&](int step) {
    char name[32];
    std::snprintf(name, sizeof name, "%04d-presenter.json", step);
    for (int i = 0; i < 50 && !fs::exists(dump / name); ++i) std::this_thread::sleep_for(100ms);
    std::ifstream in(dump / name);
    return nlohmann::json::parse(in, nullptr, false)["timer"];
  };
  keyInView("space");
  ASSERT_TRUE(p.shows(ref(), 2));
  std::this_thread::sleep_for(2s);
  keyInView("t");
  keyInView("space");
  ASSERT_TRUE(p.shows(ref(), 3));
  keyInView("r");
  keyInView("space");
  ASSERT_TRUE(p.shows(ref(), 4));
  const struct {
    int step;
    bool started, running;
    double least, most;  // elapsed seconds
  } cases[] = {
      {1, false, false, 0, 0},
      {2, true, true, 0, 0},
      {3, true, false, 2, 3},
      {4, true, true, 0, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE("step " + std::to_string(c.step));
    const nlohmann::json t = timer(c.step);
    ASSERT_TRUE(t.is_object());
    EXPECT_EQ(t["started"], c.started);
    EXPECT_EQ(t["running"], c.running);
    EXPECT_GE(t["elapsed"].get<double>(), c.least);
    EXPECT_LE(t["elapsed"].get<double>(), c.most);
  }
}

// C puts the screen's English over the show, in the room; its last line is the last
// English text the screen drew, as the run's subtitles have it.
TEST_F(PresenterViewWindow, CShowsCaptionsInTheStepsEnglish) {
  const fs::path vtt = dir_ / "run.vtt";
  if (!start({"--presenter", "--mute", "--subtitles=" + vtt.string()}))
    GTEST_SKIP() << "this build has no window";
  Presentation& p = *presentation_;
  ASSERT_TRUE(p.shows(ref(), 1));
  for (std::size_t step = 1; step <= 3; ++step) {
    keyInView("space");
    ASSERT_TRUE(p.shows(ref(), step + 1));
  }
  keyInView("c");
  std::this_thread::sleep_for(1s);
  std::optional<Picture> shot;
  for (int i = 0; i < 30; ++i) {
    shot = p.capture();
    if (shot && p.against(ref(), 4).count > 0) break;
    std::this_thread::sleep_for(100ms);
  }
  ASSERT_TRUE(shot);
  focusPresentation();
  p.key("alt+F4");
  ASSERT_EQ(p.child().wait(10s), std::optional<int>(0)) << p.err();

  std::ifstream in(vtt);
  std::string line, last;
  for (bool inCue = false; std::getline(in, line);) {
    if (line.find("-->") != std::string::npos)
      inCue = true;
    else if (line.empty())
      inCue = false;
    else if (inCue)
      last = line;
  }
  for (const auto& [from, to] :
       {std::pair<std::string, std::string>{"&lt;", "<"}, {"&gt;", ">"}, {"&amp;", "&"}})
    for (std::size_t at; (at = last.find(from)) != std::string::npos;)
      last.replace(at, from.size(), to);
  last = frontends::PlainAscii(last);
  ASSERT_FALSE(last.empty()) << "no English in the subtitles";
  ASSERT_LE(last.size(), 78u) << "a line the captions wrap: " << last;

  // The captions' last line, drawn as the host draws its text, against the window's
  // picture at scale 2: the text's pixels white, the others not.
  machine::Image expected{640, 16, std::vector<machine::Rgb>(640 * 16)};
  const int x0 = (640 - static_cast<int>(last.size()) * 8) / 2;
  frontends::DrawHostText(expected, x0, 0, last, {255, 255, 255});
  const frontends::Rect picture =
      frontends::LayoutPicture({shot->w, shot->h}, frontends::Aspect::Wide, false).picture;
  int misses = 0;
  for (int y = 0; y < shot->h; ++y)
    for (int x = 0; x < shot->w; ++x) {
      if (!picture.contains(x + 0.5, y + 0.5)) continue;
      const frontends::GraphicsPoint g = frontends::ToGraphics(picture, x + 0.5, y + 0.5);
      if (g.y < 362 || g.y >= 362 + 16) continue;
      const bool white = shot->at(x, y) == std::array<std::uint8_t, 3>{255, 255, 255};
      misses += white != (expected.at(g.x, g.y - 362).r == 255);
    }
  if (misses > 0) SavePpm(dir_ / "captions.ppm", *shot);
  EXPECT_EQ(misses, 0) << "the captions' last line is not \"" << last << "\"; capture in " << dir_;
}

// A display the desktop does not have is refused before any window opens.
TEST_F(PresenterViewWindow, ADisplayThatIsNotThereEndsWithStatus2) {
  const std::vector<std::string> cases[] = {
      {"--display=1"},
      {"--presenter", "--presenter-display=1"},
      {"--presenter", "--display=2", "--presenter-display=0"},
  };
  for (const auto& args : cases) {
    SCOPED_TRACE(args.back());
    std::vector<std::string> all = args;
    all.insert(all.end(), kCommon.begin(), kCommon.end());
    Presentation p(*x_, dir_, all);
    const auto status = p.child().wait(15s);
    if (status == 1 && p.err().find("no window") != std::string::npos)
      GTEST_SKIP() << "this build has no window";
    EXPECT_EQ(status, std::optional<int>(2)) << p.err();
    EXPECT_NE(p.err().find("there is no such display (this desktop has one display, 0)"),
              std::string::npos)
        << p.err();
  }
}

// A laptop's screen (display 0, the primary) and a 4:3 projector to its right: two
// outputs of one desktop, as RandR reports them.
constexpr frontends::Rect kLaptop{0, 0, 1280, 800}, kProjector{1280, 0, 1024, 768};

class PresenterViewOnTwoDisplays : public PresenterViewWindow {
 protected:
  bool startServer() override {
    x_.emplace(dir_, std::vector<std::pair<int, int>>{{kLaptop.w, kLaptop.h},
                                                      {kProjector.w, kProjector.h}});
    return !x_->display().empty();
  }
};

// By default the show fills the projector and the view the laptop's screen; naming a
// display for either sends the other to the other display; without the view the
// window opens on the display asked for, at a size that fits it. Keys in either
// window move the show, S swaps the two windows' displays, and closing one ends it.
TEST_F(PresenterViewOnTwoDisplays, EachWindowGoesToItsDisplay) {
  const struct {
    const char* what;
    std::vector<std::string> args;
    frontends::Rect show;
    bool showFills;
    std::optional<frontends::Rect> view;
  } cases[] = {
      {"by default", {"--presenter", "--mute"}, kProjector, true, kLaptop},
      {"the show on the laptop",
       {"--presenter", "--display=0", "--mute"},
       kLaptop,
       true,
       kProjector},
      {"the view on the projector",
       {"--presenter", "--presenter-display=1", "--mute"},
       kLaptop,
       true,
       kProjector},
      {"no view, the projector", {"--display=1", "--mute"}, kProjector, false, std::nullopt},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    if (!start(c.args, c.view.has_value())) GTEST_SKIP() << "this build has no window";
    Presentation& p = *presentation_;
    EXPECT_TRUE(placed(p.window(), c.show, c.showFills));
    ASSERT_TRUE(fillsWith(1));
    if (c.view) {
      EXPECT_TRUE(placed(view_, *c.view, true));
      EXPECT_TRUE(viewShows(1));
      keyInView("space");
    } else {
      focusPresentation();
      p.key("space");
    }
    ASSERT_TRUE(fillsWith(2));
    if (c.view) {
      EXPECT_TRUE(viewShows(2));
      // S swaps the two displays, both staying fullscreen, and again swaps them back.
      keyInView("s");
      EXPECT_TRUE(placed(p.window(), *c.view, true)) << "the show, swapped";
      EXPECT_TRUE(placed(view_, c.show, true)) << "the view, swapped";
      EXPECT_TRUE(fillsWith(2));
      EXPECT_TRUE(viewShows(2));
      keyInView("s");
      EXPECT_TRUE(placed(p.window(), c.show, true)) << "the show, back";
      EXPECT_TRUE(placed(view_, *c.view, true)) << "the view, back";
      focusPresentation();
    } else {
      focusPresentation();
      p.key("s");
      EXPECT_TRUE(placed(p.window(), c.show, c.showFills)) << "nothing to swap with";
    }
    p.key("alt+F4");
    EXPECT_EQ(p.child().wait(10s), std::optional<int>(0)) << p.err();
    presentation_.reset();
    view_.clear();
  }
}

// On the projector in fullscreen, B blanks it and Esc brings the same step back and
// nothing else: the projector stays fullscreen, whichever window the keys go to.
TEST_F(PresenterViewOnTwoDisplays, BThenEscKeepsFullscreenAndTheStep) {
  if (!start({"--presenter", "--mute"})) GTEST_SKIP() << "this build has no window";
  Presentation& p = *presentation_;
  ASSERT_TRUE(fillsWith(1));
  keyInView("space");
  ASSERT_TRUE(fillsWith(2));
  const struct {
    const char* where;
    std::function<void()> focus;
  } cases[] = {
      {"in the view", [&] { focusView(); }},
      {"in the show", [&] { focusPresentation(); }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.where);
    c.focus();
    p.key("b");
    bool black = false;
    for (int i = 0; i < 50 && !black; ++i) {
      const auto shot = p.capture();
      black = shot && shot->allBlack();
      if (!black) std::this_thread::sleep_for(100ms);
    }
    EXPECT_TRUE(black) << "the projector did not go black";
    p.key("Escape");
    EXPECT_TRUE(fillsWith(2));
    EXPECT_TRUE(placed(p.window(), kProjector, true)) << "the show left fullscreen";
    EXPECT_TRUE(placed(view_, kLaptop, true)) << "the view left fullscreen";
  }
  focusPresentation();
  p.key("alt+F4");
  EXPECT_EQ(p.child().wait(10s), std::optional<int>(0)) << p.err();
}

}  // namespace
}  // namespace qz::test::window
