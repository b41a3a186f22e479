/*
 * Keeps the keys, their list texts and their bindings in one static table, and answers which
 * command a key press or a typed character gives. Both lookups walk the rows in list order and
 * return the first binding that matches, so an earlier row wins if a key or character is ever
 * bound twice. A row with empty bindings is text for the lists and can't match.
 */
#include "frontends/common/key_table.h"

#include <algorithm>

namespace qz::frontends {

// The table is built on the first call and lives until the program ends, so callers may keep the
// reference. Its texts are views of string literals and need no owner.
const std::vector<KeyEntry>& KeyTable() {
  using C = KeyCommand;
  using K = HostKey;
  // Rows are filled by position: keys, help, manual, windowOnly, bindings; reordering the fields
  // of KeyEntry would break them. A binding holds its command, presses and typed characters. Typed
  // matching is exact, so a letter needs both cases, as in "oO". "+=" makes the equals sign
  // enlarge the notes too, though the list shows just the plus.
  static const std::vector<KeyEntry> table{
      {"space, click on Ready",
       "go on from the Ready prompt",
       "Go on from the Ready prompt.",
       false,
       {}},
      {"Y, N, click on Yes/N o",
       "at the quit question: end, or start again",
       "At the quit question: end, or start again from the title.",
       false,
       {}},
      {"Right, Down, PageDown",
       "forward one step",
       "Forward one step; during an animation, finish it and stop at the next prompt.",
       false,
       {{C::Forward, {K::Right, K::Down, K::PageDown}, ""}}},
      {"Left, Up, PageUp, Backspace",
       "back one step",
       "Back one step.",
       false,
       {{C::Back, {K::Left, K::Up, K::PageUp, K::Backspace}, ""}}},
      {"Home, End",
       "step 1 of this pass; its quit question",
       "Step 1 of the pass on the screen; its quit question.",
       false,
       {{C::First, {K::Home}, ""}, {C::Last, {K::End}, ""}}},
      {"digits, Enter", "go to that step of the pass", "Go to that step of the pass.", false, {}},
      {"wheel, click, right button",
       "on the picture: forward; the right one back",
       "On the picture: the wheel forward or back one step, a click forward, the right "
       "button back; not with --locked. A click on Ready, Yes or N o stays the program's.",
       false,
       {}},
      {"Tab, O",
       "overview of the pass: arrows or click, Enter",
       "The overview of the pass: arrows or the mouse choose, Enter or a click goes there, "
       "Esc or Tab closes.",
       false,
       {{C::Overview, {K::Tab}, "oO"}}},
      {"B, ., W",
       "black (B, .) or white blank; any key ends it",
       "Blank the screen to black (B, the full stop) or white (W); any key, Esc too, shows "
       "the same step again and does nothing else.",
       false,
       {{C::BlackBlank, {}, "bB."}, {C::WhiteBlank, {}, "wW"}}},
      {"C",
       "English captions of the screen over the show",
       "English captions of the screen over the bottom of the picture.",
       false,
       {{C::Captions, {}, "cC"}}},
      {"P",
       "pause or resume --autoplay",
       "Pause or resume --autoplay.",
       false,
       {{C::Pause, {}, "pP"}}},
      {"F1, ?",
       "this list of keys",
       "The list of keys over the picture; any key closes it.",
       false,
       {{C::Help, {K::F1}, "?"}}},
      {"F11, Alt+Enter",
       "fullscreen on or off, of the focused window",
       "Fullscreen on or off, of the window with the focus.",
       false,
       {{C::Fullscreen, {K::F11}, ""}}},
      {"S",
       "swap the displays of the show and the view",
       "With --presenter and the two windows on two displays: each goes to the other's "
       "display, fullscreen there when it was fullscreen.",
       true,
       {{C::SwapDisplays, {}, "sS"}}},
      {"F",
       "freeze the show while the view goes on",
       "With the presenter's view open: freeze the show's picture while the view goes on; "
       "F again shows where the show is.",
       true,
       {{C::Freeze, {}, "fF"}}},
      {"T, R",
       "the view's timer: start, pause, resume; reset",
       "The presenter's timer: start, pause, resume; reset. It starts by itself at the first "
       "move away from step 1.",
       true,
       {{C::TimerToggle, {}, "tT"}, {C::TimerReset, {}, "rR"}}},
      {"[, ], +, -",
       "notes in the view: scroll; larger, smaller",
       "The view's notes: scroll up, down; larger, smaller (kept for the next start).",
       true,
       {{C::NotesUp, {}, "["},
        {C::NotesDown, {}, "]"},
        {C::NotesLarger, {}, "+="},
        {C::NotesSmaller, {}, "-"}}},
      {"L, V",
       "spotlight on the view's pointer; reopen view",
       "A spotlight for the pointer shown to the audience; the presenter's view again after "
       "it was closed.",
       true,
       {{C::Spotlight, {}, "lL"}, {C::OpenView, {}, "vV"}}},
      {"Esc",
       "end a blank, the overview; leave fullscreen",
       "End a blank; close the overview or the typed digits; leave fullscreen.",
       false,
       {}},
      {"F12",
       "screenshot into the --shots folder",
       "A screenshot into the --shots folder.",
       true,
       {{C::Screenshot, {K::F12}, ""}}},
  };
  return table;
}

// Looks at the key alone, without modifiers. PageDown is found in the third row and gives Forward;
// Enter stands in the lists but in no binding, so Alt+Enter has to be recognised by the caller.
std::optional<KeyCommand> CommandOfPress(HostKey key) {
  for (const KeyEntry& entry : KeyTable())
    for (const KeyBinding& b : entry.bindings)
      if (std::find(b.presses.begin(), b.presses.end(), key) != b.presses.end()) return b.command;
  // No value also covers keys that are listed without a binding, such as Esc.
  return std::nullopt;
}

// The twin of CommandOfPress for characters: ']' gives NotesDown, '=' gives NotesLarger, and '7'
// gives nothing because the digits row has no bindings. An empty typed string matches no
// character.
std::optional<KeyCommand> CommandOfTyped(char c) {
  for (const KeyEntry& entry : KeyTable())
    for (const KeyBinding& b : entry.bindings)
      if (b.typed.find(c) != std::string_view::npos) return b.command;
  return std::nullopt;
}

}  // namespace qz::frontends
