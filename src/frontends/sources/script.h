// Input scripts: one command a line, carried out at the program's yield points.
#pragma once

#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace qz::frontends {

enum class ScriptOp {
  Ready,
  Wait,
  Key,
  Move,
  Press,
  Release,
  RPress,
  RRelease,
  Click,
  Snap,
  Quit,
  Forward,
  Back,
  Goto
};

struct ScriptCommand {
  ScriptOp op;
  int line = 0;        // 1-based line number in the script
  double seconds = 0;  // wait
  std::string key;     // key: the key as the key poll returns it (" ", "\r", "\x1b", "a")
  int x = 0, y = 0;    // move, click
  int step = 0;        // goto
  bool operator==(const ScriptCommand&) const = default;
};

class ScriptError : public std::runtime_error {
 public:
  ScriptError(int line, const std::string& message)
      : std::runtime_error("line " + std::to_string(line) + ": " + message), line_(line) {}
  int line() const { return line_; }

 private:
  int line_;
};

// UTF-8 text; "#" starts a comment, blank lines are ignored. Commands: ready,
// wait S, key K (a printable ASCII character, or space, enter, esc), move X Y,
// press, release, rpress, rrelease, click X Y, snap, quit, forward, back, goto N.
// Throws ScriptError.
std::vector<ScriptCommand> ParseScript(std::string_view text);

}  // namespace qz::frontends
