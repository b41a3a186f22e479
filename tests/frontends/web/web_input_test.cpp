// The page's keys and address settings as the browser front end reads them.
#include "frontends/web/web_input.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "platform/machine/machine.h"
#include "platform/machine/sjis.h"

namespace qz::frontends::web {
namespace {

struct KeyCase {
  const char* domKey;
  bool alt = false;
  bool repeat = false;
  bool fullscreen = false;
  std::vector<std::string> keys;  // what reaches the program
  ControlMode mode = ControlMode::Show;
  ControlAction request = ControlAction::None;
};

// The page's keys go through the window's rules: DOM names of keys as key presses,
// single characters as typed text, the host's keys kept from the program.
TEST(PageKeys, DomKeysActAsInTheWindow) {
  const std::vector<KeyCase> cases = {
      {.domKey = " ", .keys = {" "}},
      {.domKey = "Y", .keys = {"Y"}},
      {.domKey = "n", .keys = {"n"}},
      {.domKey = " ", .repeat = true},  // a held key acts once
      {.domKey = "Enter", .keys = {"\r"}},
      {.domKey = "Enter", .alt = true, .request = ControlAction::ToggleFullscreen},
      {.domKey = "Escape", .keys = {"\x1b"}},
      {.domKey = "Escape", .fullscreen = true, .request = ControlAction::LeaveFullscreen},
      {.domKey = "ArrowRight"},
      {.domKey = "PageDown"},
      {.domKey = "PageUp"},
      {.domKey = "Home"},
      {.domKey = "End"},
      {.domKey = "F1", .mode = ControlMode::Help},
      {.domKey = "?", .mode = ControlMode::Help},
      {.domKey = "b", .mode = ControlMode::Blank},
      {.domKey = ".", .mode = ControlMode::Blank},
      {.domKey = "Shift"},
      {.domKey = "Dead"},
      {.domKey = "Process"},  // an input method at work
      {.domKey = ""},
      {.domKey = "ｙ", .keys = {Sjis("ｙ")}},  // a full-width character as its two bytes
      {.domKey = "€"},                         // no Shift-JIS form
  };
  for (const KeyCase& c : cases) {
    machine::Machine machine;
    ShowControls presenter(machine, false);
    const ControlAction request = PressDomKey(presenter, c.domKey, c.alt, c.repeat, c.fullscreen, 0);
    std::vector<std::string> keys;
    while (!machine.keys.empty()) keys.push_back(machine.keys.poll());
    SCOPED_TRACE(std::string("\"") + c.domKey + "\" alt " + std::to_string(c.alt));
    EXPECT_EQ(keys, c.keys);
    EXPECT_EQ(presenter.state().mode, c.mode);
    EXPECT_EQ(request, c.request);
  }
}

TEST(PageKeys, DigitsThenEnterAreTheHostsAndNamedKeysMapOntoTheWindows) {
  machine::Machine machine;
  ShowControls presenter(machine, false);
  PressDomKey(presenter, "1", false, false, false, 0);
  PressDomKey(presenter, "2", false, false, false, 0);
  EXPECT_EQ(presenter.state().digits, "12");
  PressDomKey(presenter, "Enter", false, false, false, 0);
  EXPECT_EQ(presenter.state().digits, "");
  EXPECT_TRUE(machine.keys.empty());
  for (const auto& [name, key] :
       std::vector<std::pair<const char*, HostKey>>{{"ArrowLeft", HostKey::Left},
                                                    {"ArrowDown", HostKey::Down},
                                                    {"PageUp", HostKey::PageUp},
                                                    {"Home", HostKey::Home},
                                                    {"End", HostKey::End},
                                                    {"F1", HostKey::F1},
                                                    {"Tab", HostKey::Tab},
                                                    {"Backspace", HostKey::Backspace}})
    EXPECT_EQ(HostKeyOf(name), key) << name;
}

struct QueryCase {
  const char* query;
  std::string commandLine;
  std::optional<std::string> necColour;
};

TEST(PageQuery, WAndNeccolorAreTheProgramsOwn) {
  const std::vector<QueryCase> cases = {
      {"", "", std::nullopt},
      {"?", "", std::nullopt},
      {"?W=5", "/W 5", std::nullopt},
      {"?w=5", "/W 5", std::nullopt},
      {"?W", "/W", std::nullopt},  // /W without a number: the factor 0
      {"?W=", "/W", std::nullopt},
      {"?W=%2D3", "/W -3", std::nullopt},
      {"?W=1+2", "/W 1 2", std::nullopt},
      {"?W=5&NECCOLOR=1", "/W 5", "1"},
      {"?NECCOLOR", "", ""},                                     // present, with any value or none
      {"?neccolor=1", "", std::nullopt},                         // environment names are upper case
      {"?W=7&&utm_source=mail&W=3", "/W 7 /W 3", std::nullopt},  // the program takes the first
      {"?W=%zz", "/W %zz", std::nullopt},                        // a broken escape stays as it is
  };
  for (const QueryCase& c : cases) {
    const PageSettings page = ReadPageQuery(c.query);
    EXPECT_EQ(page.commandLine, c.commandLine) << c.query;
    EXPECT_EQ(page.necColour, c.necColour) << c.query;
    EXPECT_TRUE(page.warnings.empty()) << c.query;
  }
}

TEST(PageQuery, HostOptionsThatSuitAPage) {
  const PageSettings page =
      ReadPageQuery("?date=1991-04-15&time=09%3A30%3A00&volume=30&mute&clicker=1&aspect=4:3");
  EXPECT_TRUE(page.warnings.empty());
  EXPECT_EQ(page.host.date, (runtime::CivilDate{1991, 4, 15}));
  EXPECT_EQ(page.host.time, 9 * 3600 + 30 * 60);
  EXPECT_EQ(page.host.volume, 30);
  EXPECT_TRUE(page.host.mute);
  EXPECT_TRUE(page.host.clicker);
  EXPECT_EQ(page.host.aspect, Aspect::Standard);
  EXPECT_FALSE(ReadPageQuery("?mute=0").host.mute);
  EXPECT_TRUE(ReadPageQuery("?locked").host.locked);
}

TEST(PageQuery, TheWindowsOptionsAreLeftOutWithAWarningAndStrangersAlone) {
  // A page must not become a headless run or write files because of its address.
  const PageSettings page = ReadPageQuery("?headless&dump=/tmp&script=x&scale=3&fbclid=abc");
  ASSERT_EQ(page.warnings.size(), 4u);
  for (const char* name : {"headless", "dump=/tmp", "script=x", "scale=3"})
    EXPECT_TRUE(std::any_of(page.warnings.begin(), page.warnings.end(),
                            [&](const std::string& w) { return w.starts_with(name); }))
        << name;
  EXPECT_EQ(page.host, HostOptions{});
  EXPECT_EQ(page.commandLine, "");
}

TEST(PageQuery, AutoplayKioskAndTheViewsSettings) {
  const PageSettings page = ReadPageQuery("?autoplay=2.5&passes=3&locked&duration=20&notes=talk/notes.md");
  EXPECT_TRUE(page.warnings.empty());
  EXPECT_EQ(page.host.autoplay, 2.5);
  EXPECT_EQ(page.host.passes, 3);
  EXPECT_TRUE(page.host.locked);
  EXPECT_EQ(page.host.duration, 20 * 60);
  EXPECT_EQ(page.host.notes, "talk/notes.md");
  // Passes count autoplay's: alone they would mean nothing.
  const PageSettings passes = ReadPageQuery("?passes=3");
  EXPECT_EQ(passes.warnings.size(), 1u);
  EXPECT_FALSE(passes.host.passes);
}

TEST(PageQuery, NotesComeFromBesideThePageOnly) {
  for (const char* name : {"notes.md", "talk/notes.md", "a.b/c"})
    EXPECT_TRUE(IsBesideThePage(name)) << name;
  for (const char* name : {"", "/etc/passwd", "../notes.md", "a/../../b", "https://x/notes.md",
                           "//x/notes.md", "a//b", "./notes.md", "talk/", "a\\b"}) {
    EXPECT_FALSE(IsBesideThePage(name)) << name;
    const PageSettings page = ReadPageQuery(std::string("?notes=") + name);
    EXPECT_FALSE(page.host.notes) << name;
    EXPECT_EQ(page.warnings.size(), 1u) << name;
  }
}

TEST(PageAddress, TheStepItNames) {
  const std::vector<std::pair<const char*, int>> fragments = {
      {"#6", 6}, {"6", 6}, {"#step=12", 12}, {"#029", 29}, {"", 0}, {"#", 0},
      {"#x6", 0}, {"#6a", 0}, {"#-1", 0}, {"#1000", 0}, {"#step=", 0}, {"#top", 0}};
  for (const auto& [fragment, step] : fragments) EXPECT_EQ(StepOfFragment(fragment), step) << fragment;
  EXPECT_EQ(ReadPageQuery("?step=6&W=0").startStep, 6);
  const PageSettings bad = ReadPageQuery("?step=six");
  EXPECT_EQ(bad.startStep, 0);
  EXPECT_EQ(bad.warnings.size(), 1u);
}

struct TapCase {
  int x, y;
  double finger;
  std::optional<runtime::StepKind> prompt;
  TapMeaning meaning;
  int toX, toY;
  ControlMode mode = ControlMode::Show;
  bool locked = false;
};

// The prompts' words are the program's, as big as a fingertip on a touch screen; a tap
// elsewhere is a step forward, unless the show is locked; the host's overlays take
// their own.
TEST(PageTaps, WhatATapMeans) {
  const std::optional<runtime::StepKind> pause = runtime::StepKind::Pause,
                                         quit = runtime::StepKind::Quit, none;
  using M = TapMeaning;
  const std::vector<TapCase> cases = {
      {20, 392, 0, pause, M::Program, 20, 392},  // on "Ready"
      {39, 384, 0, pause, M::Program, 39, 384},  // its corner
      {40, 392, 0, pause, M::Forward, 40, 392},  // beside it, with a mouse
      {20, 383, 0, pause, M::Forward, 20, 383},
      {20, 380, 30, pause, M::Program, 20, 392},  // a fingertip's reach above it
      {20, 370, 30, pause, M::Forward, 20, 370},  // out of it
      {45, 392, 30, pause, M::Forward, 45, 392},  // "Ready" is wider than the finger
      {320, 200, 30, pause, M::Forward, 320, 200},
      {128, 392, 0, quit, M::Program, 128, 392},  // "Yes"
      {160, 392, 0, quit, M::Program, 160, 392},  // "N o"
      {144, 392, 0, quit, M::Forward, 144, 392},  // between them, with a mouse
      {20, 392, 0, quit, M::Forward, 20, 392},    // no "Ready" there
      {140, 392, 60, quit, M::Program, 128, 392},  // both within reach: the nearer
      {148, 392, 60, quit, M::Program, 160, 392},
      {128, 370, 60, quit, M::Program, 128, 392},
      {20, 392, 0, none, M::Forward, 20, 392},  // during an animation
      {320, 200, 0, pause, M::Host, 320, 200, ControlMode::Overview},
      {20, 392, 0, pause, M::Host, 20, 392, ControlMode::Help},
      {320, 200, 0, pause, M::Host, 320, 200, ControlMode::Blank},
      {320, 200, 0, pause, M::Program, 320, 200, ControlMode::Show, true},  // locked
      {20, 380, 30, pause, M::Program, 20, 392, ControlMode::Show, true},
      {320, 200, 0, none, M::Program, 320, 200, ControlMode::Show, true},
  };
  for (const TapCase& c : cases) {
    const Tap tap = MeaningOfTap(c.x, c.y, c.finger, c.mode, c.locked, c.prompt);
    SCOPED_TRACE(std::to_string(c.x) + ", " + std::to_string(c.y) + " finger " +
                 std::to_string(c.finger));
    EXPECT_EQ(tap.meaning, c.meaning);
    EXPECT_EQ(tap.x, c.toX);
    EXPECT_EQ(tap.y, c.toY);
  }
}

TEST(PageQuery, MalformedValuesAreLeftOutWithAWarning) {
  const PageSettings page = ReadPageQuery("?date=tomorrow&volume=300&date&W=2&smooth");
  ASSERT_EQ(page.warnings.size(), 3u);
  EXPECT_NE(page.warnings[0].find("date=tomorrow"), std::string::npos) << page.warnings[0];
  EXPECT_NE(page.warnings[1].find("volume=300"), std::string::npos) << page.warnings[1];
  EXPECT_FALSE(page.host.date);
  EXPECT_EQ(page.host.volume, 50);
  EXPECT_TRUE(page.host.smooth);  // the others still count
  EXPECT_EQ(page.commandLine, "/W 2");
}

}  // namespace
}  // namespace qz::frontends::web
