/*
 * Turns script text into a list of commands, line by line: a comment is cut off, the rest is split
 * into words, and the first word is looked up in a table that gives the operation and the argument
 * count. Arguments are then converted and range-checked per operation, so the commands returned
 * hold values within their limits. The first bad line ends the parse with a ScriptError that
 * carries its number, and no partial list is returned.
 */
#include "frontends/sources/script.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <optional>

#include "frontends/common/decimal_text.h"
#include "frontends/common/text_lines.h"
#include "platform/machine/graphics_plane.h"
#include "platform/runtime/printable.h"

namespace qz::frontends {
namespace {

struct CommandSpec {
  std::string_view name;
  ScriptOp op;
  std::size_t arguments;
  std::string_view usage;
};

// Longer waits are a mistake, not a show: a day on the emulated clock.
constexpr double kLongestWait = 86400;

// Names are matched exactly, case included. A row with arguments also needs a case in ParseLine's
// switch, or its words would be counted and then dropped.
constexpr std::array<CommandSpec, 14> kCommands{{
    {"ready", ScriptOp::Ready, 0, "ready"},
    {"wait", ScriptOp::Wait, 1, "wait SECONDS"},
    {"key", ScriptOp::Key, 1, "key K"},
    {"move", ScriptOp::Move, 2, "move X Y"},
    {"press", ScriptOp::Press, 0, "press"},
    {"release", ScriptOp::Release, 0, "release"},
    {"rpress", ScriptOp::RPress, 0, "rpress"},
    {"rrelease", ScriptOp::RRelease, 0, "rrelease"},
    {"click", ScriptOp::Click, 2, "click X Y"},
    {"snap", ScriptOp::Snap, 0, "snap"},
    {"quit", ScriptOp::Quit, 0, "quit"},
    {"forward", ScriptOp::Forward, 0, "forward"},
    {"back", ScriptOp::Back, 0, "back"},
    {"goto", ScriptOp::Goto, 1, "goto STEP"},
}};

bool IsBlank(char c) { return c == ' ' || c == '\t'; }

// The words are views into the caller's text and last no longer than it does. Runs of blanks count
// as one separator, and a line of blanks gives no words.
std::vector<std::string_view> Words(std::string_view line) {
  std::vector<std::string_view> words;
  std::size_t i = 0;
  while (i < line.size()) {
    while (i < line.size() && IsBlank(line[i])) ++i;
    const std::size_t start = i;
    while (i < line.size() && !IsBlank(line[i])) ++i;
    // After trailing blanks i equals start at the end of the line, and no empty word is added.
    if (i > start) words.push_back(line.substr(start, i - start));
  }
  return words;
}

std::string Quoted(std::string_view s) { return "\"" + runtime::Printable(s) + "\""; }

// The whole word must be a decimal int: "12" gives 12, while "12a", "+5" and a value too large for
// int give nullopt. "-5" is converted here and refused by the callers' range checks.
std::optional<int> Integer(std::string_view text) {
  int value = 0;
  const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (text.empty() || ec != std::errc{} || end != text.data() + text.size()) return std::nullopt;
  return value;
}

std::optional<std::string> Key(std::string_view word) {
  if (word == "space") return " ";
  if (word == "enter") return "\r";
  if (word == "esc") return "\x1b";
  // Printable ASCII without the space, which separates words and so needs a name of its own.
  if (word.size() == 1 && word[0] >= 0x21 && word[0] <= 0x7E) return std::string(word);
  return std::nullopt;
}

// words must not be empty, since words[0] is read unchecked; ParseScript passes over lines without
// words.
ScriptCommand ParseLine(int lineNumber, const std::vector<std::string_view>& words) {
  const auto entry = std::find_if(kCommands.begin(), kCommands.end(),
                                  [&](const CommandSpec& c) { return c.name == words[0]; });
  if (entry == kCommands.end())
    throw ScriptError(lineNumber, "unknown command " + Quoted(words[0]));
  // The count is settled before the switch, so the cases below can read words[1] and words[2]
  // without a check.
  const std::size_t given = words.size() - 1;
  if (given != entry->arguments) {
    throw ScriptError(lineNumber, std::string(given < entry->arguments ? "missing" : "too many") +
                                      " arguments: expected " + Quoted(entry->usage));
  }
  ScriptCommand command{};
  command.op = entry->op;
  command.line = lineNumber;
  switch (entry->op) {
    case ScriptOp::Wait: {
      const auto s = UnsignedDecimal(words[1]);
      if (!s || *s > kLongestWait) {
        throw ScriptError(lineNumber, "wait: expected a number of seconds 0-86400, got " +
                                          Quoted(words[1]));
      }
      command.seconds = *s;
      break;
    }
    case ScriptOp::Key: {
      auto key = Key(words[1]);
      if (!key) {
        throw ScriptError(
            lineNumber,
            "key: expected one printable character or space, enter, esc, got " + Quoted(words[1]));
      }
      command.key = std::move(*key);
      break;
    }
    case ScriptOp::Move:
    case ScriptOp::Click: {
      const auto x = Integer(words[1]);
      const auto y = Integer(words[2]);
      if (!x || *x < 0 || *x >= machine::kScreenWidth) {
        throw ScriptError(lineNumber, std::string(entry->name) + ": x must be 0-" +
                                          std::to_string(machine::kScreenWidth - 1) + ", got " +
                                          Quoted(words[1]));
      }
      if (!y || *y < 0 || *y >= machine::kScreenHeight) {
        throw ScriptError(lineNumber, std::string(entry->name) + ": y must be 0-" +
                                          std::to_string(machine::kScreenHeight - 1) + ", got " +
                                          Quoted(words[2]));
      }
      command.x = *x;
      command.y = *y;
      break;
    }
    case ScriptOp::Goto: {
      const auto n = Integer(words[1]);
      if (!n || *n < 1) {
        throw ScriptError(lineNumber, "goto: expected a step number >= 1, got " + Quoted(words[1]));
      }
      command.step = *n;
      break;
    }
    default:
      break;
  }
  return command;
}

}  // namespace

std::vector<ScriptCommand> ParseScript(std::string_view text) {
  // Editors on some hosts begin UTF-8 files with a byte order mark.
  if (text.starts_with("\xEF\xBB\xBF")) text.remove_prefix(3);
  std::vector<ScriptCommand> commands;
  int lineNumber = 0;
  while (!text.empty()) {
    // Counted before blank and comment lines are dropped, so the number is the line's place in the
    // file.
    ++lineNumber;
    std::string_view line = TakeLine(text);
    // The cut is made wherever the sign stands, even as an argument: "key #" is left with one word
    // and is refused for a missing argument.
    if (const auto hash = line.find('#'); hash != std::string_view::npos) {
      line = line.substr(0, hash);
    }
    const auto words = Words(line);
    if (!words.empty()) commands.push_back(ParseLine(lineNumber, words));
  }
  return commands;
}

}  // namespace qz::frontends
