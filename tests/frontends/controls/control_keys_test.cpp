/*
 * Checks how host keys and typed text become either keys for the program or commands for the show.
 * PressKey and TypeText take a ControlState by reference, change it in place and return a
 * ControlOutcome saying what the caller should do. One table tries single inputs from a chosen
 * state, a second plays sequences and compares the whole state afterwards, and a separate test
 * walks the overview's selection. The last test drives ShowControls itself and looks at the pixels
 * it lays over a frame and at the machine's key queue.
 */
#include "frontends/controls/control_keys.h"

#include <gtest/gtest.h>

#include <functional>

#include "frontends/controls/show_controls.h"
#include "platform/machine/machine.h"

namespace qz::frontends {
namespace {

using Mode = ControlMode;

// The string holds the bytes the program is to receive, not UTF-8: the half-width kana ｱ is
// expected as the single byte \xB1.
ControlOutcome Program(std::string key) { return {ControlAction::ProgramKeys, {key}, {}}; }
ControlOutcome Go(Move move, int step = 0) {
  return {ControlAction::Navigate, {}, {move, step}};
}
ControlOutcome Do(ControlAction a) { return {a, {}, {}}; }
// The default outcome stands for a swallowed input: nothing goes to the program and no redraw is
// asked for, unlike kRedraw, where the state changed and the picture must follow.
const ControlOutcome kNothing{};
const ControlOutcome kRedraw = Do(ControlAction::Redraw);

// The key, or typed text when `text` is given.
struct KeyCase {
  const char* name;
  // Not read when text is given, since the test then calls TypeText instead of PressKey.
  HostKey key;
  const char* text;
  ControlState before;
  ControlOutcome outcome;
  Mode mode;                // after
  // A row that leaves this out expects no digits pending afterwards, so every key meant to use up
  // or forget them is checked for it.
  std::string digits = "";  // after
  bool alt = false;
  bool repeat = false;
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of KeyCase.
// Without it a failure would print the case as raw bytes.
void PrintTo(const KeyCase& c, std::ostream* os) { *os << c.name; }

ControlState In(Mode mode, std::string digits = "") {
  ControlState s;
  s.mode = mode;
  s.digits = std::move(digits);
  return s;
}
ControlState Locked() {
  ControlState s;
  s.locked = true;
  return s;
}
// Esc depends on both flags: in fullscreen it asks to leave, but when locked as well it does
// nothing at all.
ControlState Fullscreen(bool locked = false) {
  ControlState s;
  s.fullscreen = true;
  s.locked = locked;
  return s;
}

class ControlKeyTest : public ::testing::TestWithParam<KeyCase> {};

TEST_P(ControlKeyTest, Outcome) {
  const KeyCase& c = GetParam();
  // The parameter is const and shared, while the key functions write to the state, so each test
  // works on its own copy.
  ControlState s = c.before;
  const ControlOutcome got =
      c.text ? TypeText(c.text, c.repeat, s) : PressKey(c.key, c.alt, c.repeat, s);
  EXPECT_EQ(got.action, c.outcome.action);
  EXPECT_EQ(got.keys, c.outcome.keys);
  // The request means something only for a navigation, so the other actions are compared by action
  // and keys alone.
  if (got.action == ControlAction::Navigate) {
    EXPECT_EQ(got.request.move, c.outcome.request.move);
    EXPECT_EQ(got.request.step, c.outcome.request.step);
  }
  EXPECT_EQ(s.mode, c.mode);
  EXPECT_EQ(s.digits, c.digits);
}

// Fills the key column of rows that carry text. ShiftKeepsHelp writes HostKey::Other out instead,
// because its null text sends it through PressKey.
const HostKey kText = HostKey::Other;

// Esc shows the order of precedence: it closes an open overview, forgets pending digits, leaves
// fullscreen, and only with none of these to do reaches the program as \x1b. At most three digits
// are held, so "4" after "123" starts again as "4", and a lone "0" followed by Enter is dropped
// with a redraw because steps count from 1. When locked, typed text passes straight to the
// program, even letters and digits that are commands otherwise, while repeats are still swallowed.
INSTANTIATE_TEST_SUITE_P(
    Keys, ControlKeyTest,
    ::testing::Values(
        // Forward and back, as remotes send them too, with nothing to set.
        KeyCase{"Right", HostKey::Right, nullptr, {}, Go(Move::Forward), Mode::Show},
        KeyCase{"Down", HostKey::Down, nullptr, {}, Go(Move::Forward), Mode::Show},
        KeyCase{"PageDown", HostKey::PageDown, nullptr, {}, Go(Move::Forward), Mode::Show},
        KeyCase{"Left", HostKey::Left, nullptr, {}, Go(Move::Back), Mode::Show},
        KeyCase{"Up", HostKey::Up, nullptr, {}, Go(Move::Back), Mode::Show},
        KeyCase{"PageUp", HostKey::PageUp, nullptr, {}, Go(Move::Back), Mode::Show},
        KeyCase{"Backspace", HostKey::Backspace, nullptr, {}, Go(Move::Back), Mode::Show},
        KeyCase{"Home", HostKey::Home, nullptr, {}, Go(Move::First), Mode::Show},
        KeyCase{"End", HostKey::End, nullptr, {}, Go(Move::Last), Mode::Show},
        // Held keys act once: their repeats go nowhere, as key presses or as text.
        KeyCase{"RightHeld", HostKey::Right, nullptr, {}, kNothing, Mode::Show, "", false, true},
        KeyCase{"SpaceHeld", kText, " ", {}, kNothing, Mode::Show, "", false, true},
        KeyCase{"F11Held", HostKey::F11, nullptr, {}, kNothing, Mode::Show, "", false, true},
        // The program's own keys.
        KeyCase{"Space", kText, " ", {}, Program(" "), Mode::Show},
        KeyCase{"y", kText, "y", {}, Program("y"), Mode::Show},
        KeyCase{"N", kText, "N", {}, Program("N"), Mode::Show},
        KeyCase{"Enter", HostKey::Enter, nullptr, {}, Program("\r"), Mode::Show},
        KeyCase{"EscInAWindow", HostKey::Escape, nullptr, {}, Program("\x1b"), Mode::Show},
        KeyCase{"KanaText", kText, "ｱ", {}, Program("\xB1"), Mode::Show},
        // Step numbers.
        KeyCase{"FirstDigit", kText, "1", {}, kRedraw, Mode::Show, "1"},
        KeyCase{"SecondDigit", kText, "2", In(Mode::Show, "1"), kRedraw, Mode::Show, "12"},
        KeyCase{"DigitsThenEnter", HostKey::Enter, nullptr, In(Mode::Show, "12"),
                Go(Move::ToStep, 12), Mode::Show},
        KeyCase{"ZeroThenEnter", HostKey::Enter, nullptr, In(Mode::Show, "0"), kRedraw, Mode::Show},
        KeyCase{"FourthDigitStartsAgain", kText, "4", In(Mode::Show, "123"), kRedraw, Mode::Show,
                "4"},
        KeyCase{"BackspaceTakesADigit", HostKey::Backspace, nullptr, In(Mode::Show, "12"), kRedraw,
                Mode::Show, "1"},
        KeyCase{"EscForgetsDigits", HostKey::Escape, nullptr, In(Mode::Show, "12"), kRedraw,
                Mode::Show},
        KeyCase{"MoveForgetsDigits", HostKey::Right, nullptr, In(Mode::Show, "12"),
                Go(Move::Forward), Mode::Show},
        // Blank: B, the full stop or W; any key ends it and does nothing else.
        KeyCase{"B", kText, "b", {}, kRedraw, Mode::Blank},
        KeyCase{"FullStop", kText, ".", {}, kRedraw, Mode::Blank},
        KeyCase{"W", kText, "W", {}, kRedraw, Mode::Blank},
        KeyCase{"BAgain", kText, "B", In(Mode::Blank), kRedraw, Mode::Show},
        KeyCase{"RightEndsBlankOnly", HostKey::Right, nullptr, In(Mode::Blank), kRedraw,
                Mode::Show},
        KeyCase{"SpaceEndsBlankOnly", kText, " ", In(Mode::Blank), kRedraw, Mode::Show},
        KeyCase{"KanaEndsBlankOnly", kText, "ｱ", In(Mode::Blank), kRedraw, Mode::Show},
        // Help: F1 or ?; any key closes it and does nothing else.
        KeyCase{"F1", HostKey::F1, nullptr, {}, kRedraw, Mode::Help},
        KeyCase{"QuestionMark", kText, "?", {}, kRedraw, Mode::Help},
        KeyCase{"RightClosesHelp", HostKey::Right, nullptr, In(Mode::Help), kRedraw, Mode::Show},
        KeyCase{"SpaceClosesHelp", kText, " ", In(Mode::Help), kRedraw, Mode::Show},
        KeyCase{"ShiftKeepsHelp", HostKey::Other, nullptr, In(Mode::Help), kNothing, Mode::Help},
        // The overview and autoplay's pause.
        KeyCase{"Tab", HostKey::Tab, nullptr, {}, Do(ControlAction::OpenOverview), Mode::Show},
        KeyCase{"O", kText, "o", {}, Do(ControlAction::OpenOverview), Mode::Show},
        KeyCase{"P", kText, "P", {}, Do(ControlAction::TogglePause), Mode::Show},
        KeyCase{"EscClosesOverview", HostKey::Escape, nullptr, In(Mode::Overview), kRedraw,
                Mode::Show},
        KeyCase{"TabClosesOverview", HostKey::Tab, nullptr, In(Mode::Overview), kRedraw,
                Mode::Show},
        KeyCase{"SpaceInOverview", kText, " ", In(Mode::Overview), kNothing, Mode::Overview},
        // The window's own keys.
        KeyCase{
            "F11", HostKey::F11, nullptr, {}, Do(ControlAction::ToggleFullscreen), Mode::Show},
        KeyCase{"AltEnter",
                HostKey::Enter,
                nullptr,
                {},
                Do(ControlAction::ToggleFullscreen),
                Mode::Show,
                "",
                true},
        KeyCase{"F12", HostKey::F12, nullptr, {}, Do(ControlAction::Screenshot), Mode::Show},
        KeyCase{"S", kText, "s", {}, Do(ControlAction::SwapDisplays), Mode::Show},
        KeyCase{"SEndsTheBlankOnly", kText, "S", In(Mode::Blank), kRedraw, Mode::Show},
        KeyCase{"EscLeavesFullscreen", HostKey::Escape, nullptr, Fullscreen(),
                Do(ControlAction::LeaveFullscreen), Mode::Show},
        // Locked: the program's keys, nothing of the host's.
        KeyCase{"LockedLeft", HostKey::Left, nullptr, Locked(), kNothing, Mode::Show},
        KeyCase{"LockedTab", HostKey::Tab, nullptr, Locked(), kNothing, Mode::Show},
        KeyCase{"LockedEsc", HostKey::Escape, nullptr, Fullscreen(true), kNothing, Mode::Show},
        KeyCase{"LockedF11", HostKey::F11, nullptr, Locked(), kNothing, Mode::Show},
        KeyCase{"LockedAltEnter", HostKey::Enter, nullptr, Locked(), kNothing, Mode::Show, "",
                true},
        KeyCase{"LockedB", kText, "b", Locked(), Program("b"), Mode::Show},
        KeyCase{"LockedS", kText, "s", Locked(), Program("s"), Mode::Show},
        KeyCase{"LockedDigit", kText, "1", Locked(), Program("1"), Mode::Show},
        KeyCase{"LockedSpace", kText, " ", Locked(), Program(" "), Mode::Show},
        KeyCase{"LockedSpaceHeld", kText, " ", Locked(), kNothing, Mode::Show, "", false, true}),
    [](const auto& info) { return std::string(info.param.name); });

// Key sequences with and without the presenter's view: the state after them, and what
// the last one asked for.
struct Input {
  HostKey key = HostKey::Other;
  const char* text = nullptr;
  // Whether the window is fullscreen when this input arrives. It belongs to the input because the
  // key functions only ask for a change of fullscreen and leave making it to their caller.
  bool fullscreen = false;
};
Input K(HostKey key, bool fullscreen = false) { return {key, nullptr, fullscreen}; }
Input T(const char* text) { return {HostKey::Other, text}; }

// With open false there is a view but it is closed: V then asks to open it, while F goes to the
// program as if there were no view.
ControlState WithView(bool open = true) {
  ControlState s;
  s.hasView = true;
  s.viewOpen = open;
  return s;
}

struct SequenceCase {
  const char* name;
  ControlState before;
  std::vector<Input> inputs;
  // Only the outcome of the final input is compared; what the earlier ones returned is
  // overwritten, and their effect shows through the state.
  ControlOutcome last;
  // Left empty, it says the sequence must end in the state it began with, apart from fullscreen.
  // It lists the only fields allowed to differ, so a new lasting effect of a key has to be added
  // here.
  std::function<void(ControlState&)> change;  // from `before` to the state after
};
void PrintTo(const SequenceCase& c, std::ostream* os) { *os << c.name; }

class ControlSequenceTest : public ::testing::TestWithParam<SequenceCase> {};

// The inputs share one state, so each acts on what the one before left behind. Repeat and Alt are
// false throughout; KeyCase covers those.
TEST_P(ControlSequenceTest, StateAfter) {
  const SequenceCase& c = GetParam();
  ControlState s = c.before;
  ControlOutcome got;
  for (const Input& in : c.inputs) {
    s.fullscreen = in.fullscreen;
    got = in.text ? TypeText(in.text, false, s) : PressKey(in.key, false, false, s);
  }
  EXPECT_EQ(got, c.last);
  ControlState expected = c.before;
  // Fullscreen was set by the loop, not by the keys, so the expected state takes it from the last
  // input. This needs at least one input in every case.
  expected.fullscreen = c.inputs.back().fullscreen;
  if (c.change) c.change(expected);
  // Comparing the whole state catches leftovers too: after "w", "W" the whiteBlank flag must be
  // back at its starting value as well as the mode, or the next black blank would come up white.
  EXPECT_EQ(s, expected);
}

const auto kBlackBlank = [](ControlState& s) { s.mode = Mode::Blank; };
const auto kWhiteBlank = [](ControlState& s) {
  s.mode = Mode::Blank;
  s.whiteBlank = true;
};
// The sign gives the direction: for NotesScroll -1 is up and 1 is down, for NotesSize -1 is
// smaller and 1 is larger.
ControlOutcome ByAmount(ControlAction a, int amount) { return {a, {}, {}, amount}; }

// In EscAfterBlankLeavesFullscreen "b" blanks, the first Esc only ends the blank, and the second
// asks to leave fullscreen. The state still says fullscreen then, as the request alone doesn't
// clear it. FreezeTwice returns Freeze both times, so a caller must read frozen to know whether
// the picture is now held or let go. FreezeThenMove still navigates and stays frozen. T and ] act
// over a blank only because a view is open.
INSTANTIATE_TEST_SUITE_P(
    Sequences, ControlSequenceTest,
    ::testing::Values(
        // A blank that cannot trap: whatever ends it shows the same step, in fullscreen.
        SequenceCase{"BThenEscInFullscreen", {}, {T("b"), K(HostKey::Escape, true)}, kRedraw, {}},
        SequenceCase{"BThenRight", {}, {T("b"), K(HostKey::Right)}, kRedraw, {}},
        SequenceCase{"BThenTab", {}, {T("b"), K(HostKey::Tab)}, kRedraw, {}},
        SequenceCase{"BThenDigit", {}, {T("b"), T("7")}, kRedraw, {}},
        SequenceCase{"FullStopTwice", {}, {T("."), T(".")}, kRedraw, {}},
        SequenceCase{"WhiteThenW", {}, {T("w"), T("W")}, kRedraw, {}},
        SequenceCase{"WhiteStaysWhite", {}, {T("w")}, kRedraw, kWhiteBlank},
        SequenceCase{"BlackAfterWhite", {}, {T("w"), T("w"), T("b")}, kRedraw, kBlackBlank},
        SequenceCase{"EscAfterBlankLeavesFullscreen",
                     {},
                     {T("b"), K(HostKey::Escape, true), K(HostKey::Escape, true)},
                     Do(ControlAction::LeaveFullscreen),
                     {}},
        // The view's keys act over a blank without ending it.
        SequenceCase{"TimerOverBlank",
                     WithView(),
                     {T("b"), T("t")},
                     Do(ControlAction::TimerToggle),
                     kBlackBlank},
        SequenceCase{"NotesOverBlank",
                     WithView(),
                     {T("b"), T("]")},
                     ByAmount(ControlAction::NotesScroll, 1),
                     kBlackBlank},
        // Freeze: only with the view open; again lets go.
        SequenceCase{"FreezeWithView",
                     WithView(),
                     {T("f")},
                     Do(ControlAction::Freeze),
                     [](ControlState& s) { s.frozen = true; }},
        SequenceCase{"FreezeTwice", WithView(), {T("F"), T("F")}, Do(ControlAction::Freeze), {}},
        SequenceCase{"FreezeThenMove",
                     WithView(),
                     {T("f"), K(HostKey::Right)},
                     Go(Move::Forward),
                     [](ControlState& s) { s.frozen = true; }},
        SequenceCase{"FWithoutViewIsTheProgramsKey", {}, {T("f")}, Program("f"), {}},
        SequenceCase{"FWithTheViewClosed", WithView(false), {T("f")}, Program("f"), {}},
        // The view's keys, nothing without one.
        SequenceCase{"T", WithView(), {T("T")}, Do(ControlAction::TimerToggle), {}},
        SequenceCase{"R", WithView(), {T("r")}, Do(ControlAction::TimerReset), {}},
        SequenceCase{"TWithoutView", {}, {T("t")}, Program("t"), {}},
        SequenceCase{"NotesLarger", WithView(), {T("+")}, ByAmount(ControlAction::NotesSize, 1), {}},
        SequenceCase{"NotesSmaller", WithView(), {T("-")}, ByAmount(ControlAction::NotesSize, -1), {}},
        SequenceCase{"NotesUp", WithView(), {T("[")}, ByAmount(ControlAction::NotesScroll, -1), {}},
        SequenceCase{"ViewAgain", WithView(false), {T("v")}, Do(ControlAction::OpenView), {}},
        SequenceCase{"VWithoutView", {}, {T("v")}, Program("v"), {}},
        SequenceCase{"Spotlight",
                     WithView(),
                     {T("l")},
                     kRedraw,
                     [](ControlState& s) { s.spotlight = true; }},
        // Captions, with a view or without, on and off.
        SequenceCase{"Captions", {}, {T("c")}, kRedraw, [](ControlState& s) { s.captions = true; }},
        SequenceCase{"CaptionsOff", WithView(), {T("C"), T("c")}, kRedraw, {}},
        // Digits in the view stay there until Enter.
        SequenceCase{"DigitsThenEnter",
                     WithView(),
                     {T("1"), T("2"), K(HostKey::Enter)},
                     Go(Move::ToStep, 12),
                     {}},
        // Locked: the new letters are the program's too.
        SequenceCase{"LockedF", Locked(), {T("f")}, Program("f"), {}},
        SequenceCase{"LockedW", Locked(), {T("w")}, Program("w"), {}}),
    [](const auto& info) { return std::string(info.param.name); });

// With 29 steps in 6 columns the grid has four full rows and a last one of five, indexes 24 to 28.
// The selection counts from 0.
ControlState Overview(int selected) {
  ControlState s;
  s.mode = Mode::Overview;
  s.overviewCount = 29;
  s.overviewColumns = 6;
  s.selected = selected;
  return s;
}

// Left and Right move by 1, Up and Down by a row of 6, and the result is held within 0 to 28. Down
// from 26 would be 32 and stops at 28, in the short last row; Up from 3 would be -3 and stops at
// 0. No arrow wraps round or leaves the overview.
TEST(ControlOverview, ArrowsChooseWithinThePassAndEnterJumps) {
  struct Case {
    HostKey key;
    int from, to;
  };
  for (const Case& c :
       {Case{HostKey::Right, 0, 1}, Case{HostKey::Left, 0, 0}, Case{HostKey::Down, 2, 8},
        Case{HostKey::Down, 26, 28}, Case{HostKey::Up, 3, 0}, Case{HostKey::Up, 9, 3},
        Case{HostKey::Right, 28, 28}, Case{HostKey::End, 4, 28}, Case{HostKey::Home, 20, 0}}) {
    ControlState s = Overview(c.from);
    PressKey(c.key, false, false, s);
    EXPECT_EQ(s.selected, c.to) << "from " << c.from;
    EXPECT_EQ(s.mode, Mode::Overview);
  }
  // Index 11 is the twelfth picture, so Enter must add 1 and ask for step 12; it also closes the
  // overview.
  ControlState s = Overview(11);
  const ControlOutcome jump = PressKey(HostKey::Enter, false, false, s);
  EXPECT_EQ(jump.action, ControlAction::Navigate);
  EXPECT_EQ(jump.request.move, Move::ToStep);
  EXPECT_EQ(jump.request.step, 12);
  EXPECT_EQ(s.mode, Mode::Show);
}

// The overlays are judged on an all-white frame, where any pixel they darken shows up in a
// comparison with lit.
TEST(ShowOverlays, BlankIsAllBlackAndDigitsShowWhileTyped) {
  machine::Machine machine;
  ShowControls presenter(machine, false);
  const machine::Image lit{640, 400,
                           std::vector<machine::Rgb>(640 * 400, machine::Rgb{255, 255, 255})};
  machine::Image frame = lit;
  presenter.decorate(frame);
  EXPECT_EQ(frame.pixels, lit.pixels) << "nothing over the picture by default";

  presenter.type("b", false, 0);
  presenter.decorate(frame);
  EXPECT_TRUE(std::all_of(frame.pixels.begin(), frame.pixels.end(), [](machine::Rgb p) {
    return p == machine::Rgb{0, 0, 0};
  }));
  presenter.type("b", false, 0);
  // The frame was painted black in place, so it needs a fresh copy of lit; otherwise the old black
  // would stay even though the second "b" ended the blank.
  frame = lit;
  presenter.decorate(frame);
  EXPECT_EQ(frame.pixels, lit.pixels);

  // The digit waits for Enter, so it is drawn but nothing is jumped to yet. The frame must differ
  // from lit somewhere while its top left pixel stays white.
  presenter.type("7", false, 0);
  presenter.decorate(frame);
  EXPECT_NE(frame.pixels, lit.pixels);
  EXPECT_EQ(frame.at(0, 0), (machine::Rgb{255, 255, 255})) << "a small overlay in a corner";
  // None of "b", "b" and "7" may turn up in the machine's key queue: here each was a command to
  // the show, and a program reading it as well would answer its prompt by accident.
  EXPECT_TRUE(machine.keys.empty()) << "the host's keys never reach the program";
}

}  // namespace
}  // namespace qz::frontends
