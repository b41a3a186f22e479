// The host's keys, once: what each line of the key lists holds (the keys as the lists
// show them, the help, the manual's longer text) and which key presses and typed
// characters give which command. The F1 list, --help, the manual and the show's
// controls all read this table.
#pragma once

#include <optional>
#include <string_view>
#include <vector>

#include "frontends/common/host_keys.h"

namespace qz::frontends {

// What a key asks the show's controls for. Keys that act by the state they find (the
// program's space and Y/N, digits, Enter, Esc, the wheel) are in the lists but bound
// to nothing here: the controls read them in code.
enum class KeyCommand {
  Forward,
  Back,
  First,
  Last,
  Overview,
  BlackBlank,
  WhiteBlank,
  Captions,
  Pause,
  Help,
  Fullscreen,
  SwapDisplays,
  Freeze,
  TimerToggle,
  TimerReset,
  NotesDown,
  NotesUp,
  NotesLarger,
  NotesSmaller,
  Spotlight,
  OpenView,
  Screenshot,
};

struct KeyBinding {
  KeyCommand command;
  std::vector<HostKey> presses;  // key presses that give it
  std::string_view typed;        // typed characters that give it, each case of a letter
};

struct KeyEntry {
  std::string_view keys;    // as the lists show them, ", " between
  std::string_view help;    // a line of the F1 list and of --help
  std::string_view manual;  // the manual's text: plain sentences, --options marked by it
  bool windowOnly = false;  // nothing in the browser's page
  std::vector<KeyBinding> bindings;
};

// In the lists' order.
const std::vector<KeyEntry>& KeyTable();

// The command a key press or a typed character is bound to, if any.
std::optional<KeyCommand> CommandOfPress(HostKey key);
std::optional<KeyCommand> CommandOfTyped(char c);

}  // namespace qz::frontends
