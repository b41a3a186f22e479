/*
 * Feeds short scripts to ParseScript and compares the whole list of commands, or the error, with
 * what is expected. The expected commands come from small builders that start from a
 * value-initialised ScriptCommand, so a field that the parser sets without need shows up as a
 * difference. Malformed lines are tried one at a time inside an otherwise good script, and must
 * end in a ScriptError that carries the line's number and names the trouble.
 */
#include "frontends/sources/script.h"

#include <gtest/gtest.h>

namespace qz::frontends {
namespace {

ScriptCommand Cmd(ScriptOp op, int line) {
  ScriptCommand c{};
  c.op = op;
  c.line = line;
  return c;
}
ScriptCommand Wait(int line, double s) {
  ScriptCommand c = Cmd(ScriptOp::Wait, line);
  c.seconds = s;
  return c;
}
ScriptCommand Key(int line, std::string key) {
  ScriptCommand c = Cmd(ScriptOp::Key, line);
  c.key = std::move(key);
  return c;
}
ScriptCommand At(ScriptOp op, int line, int x, int y) {
  ScriptCommand c = Cmd(op, line);
  c.x = x;
  c.y = y;
  return c;
}

TEST(Script, EveryCommandWithItsLineNumber) {
  const auto commands = ParseScript(
      "# answers the first prompt, then quits\n"
      "ready\n"
      "\n"
      "wait 1.5   # a comment after a command\n"
      "key space\n"
      "key enter\n"
      "\tkey esc\n"
      "key Y\n"
      "key !\n"
      "key ~\n"
      "move 0 0\n"
      "move 639 399\n"
      "press\n"
      "release\n"
      "rpress\n"
      "rrelease\n"
      "click  320\t390\n"
      "snap\n"
      "   \t \n"
      "quit");
  // Named keys become the one character they send: enter is "\r" and esc is "\x1b".
  const std::vector<ScriptCommand> expected{
      Cmd(ScriptOp::Ready, 2),
      Wait(4, 1.5),
      Key(5, " "),
      Key(6, "\r"),
      Key(7, "\x1b"),
      Key(8, "Y"),
      Key(9, "!"),
      Key(10, "~"),
      At(ScriptOp::Move, 11, 0, 0),
      At(ScriptOp::Move, 12, 639, 399),
      Cmd(ScriptOp::Press, 13),
      Cmd(ScriptOp::Release, 14),
      Cmd(ScriptOp::RPress, 15),
      Cmd(ScriptOp::RRelease, 16),
      At(ScriptOp::Click, 17, 320, 390),
      Cmd(ScriptOp::Snap, 18),
      Cmd(ScriptOp::Quit, 20),
  };
  EXPECT_EQ(commands, expected);
}

TEST(Script, CrLfLineEndingsAndByteOrderMark) {
  // The mark must not stick to "ready", nor a "\r" to a word; the empty third line counts, so "key
  // a" is on 4.
  EXPECT_EQ(ParseScript("\xEF\xBB\xBFready\r\nwait 2\r\n\r\nkey a\r\n"),
            (std::vector<ScriptCommand>{Cmd(ScriptOp::Ready, 1), Wait(2, 2), Key(4, "a")}));
}

TEST(Script, EmptyAndCommentOnlyScripts) {
  EXPECT_TRUE(ParseScript("").empty());
  EXPECT_TRUE(ParseScript("\n\n# nothing to do: 日本語のコメント\n  # indented\n").empty());
}

TEST(Script, WaitTakesNonNegativeDecimals) {
  EXPECT_EQ(ParseScript("wait 0")[0].seconds, 0.0);
  EXPECT_EQ(ParseScript("wait 10")[0].seconds, 10.0);
  EXPECT_EQ(ParseScript("wait 0.25")[0].seconds, 0.25);
}

TEST(Script, MalformedLinesReportTheirLineNumber) {
  struct Case {
    std::string_view line;
    std::string_view mentions;  // part of the message
  };
  // The limits are tried one past their end: 640, 400 and 86401. In the last case one "\r" belongs
  // to the line ending and the other stays in the line, which makes it malformed.
  const Case cases[] = {
      {"jump", "jump"},
      {"Ready", "Ready"},
      {"ready now", "too many"},
      {"snap 1", "too many"},
      {"wait", "missing"},
      {"wait 1 2", "too many"},
      {"wait -1", "-1"},
      {"wait 1s", "1s"},
      {"wait 1e2", "1e2"},
      {"wait inf", "inf"},
      {"wait 1.2.3", "1.2.3"},
      {"wait 86401", "0-86400"},
      {"goto 0", "goto"},
      {"goto x", "goto"},
      {"back 1", "too many"},
      {"key", "missing"},
      {"key ab", "ab"},
      {"key tab", "tab"},
      {"key \xE3\x81\x82", "key"},  // not ASCII
      {"key #", "missing"},         // "#" begins a comment
      {"key a b", "too many"},
      {"move 1", "missing"},
      {"move 1 2 3", "too many"},
      {"move 640 0", "640"},
      {"move 0 400", "400"},
      {"move -1 0", "-1"},
      {"move 1.5 2", "1.5"},
      {"move x 2", "x"},
      {"move 1 +2", "+2"},
      {"click 100", "missing"},
      {"click 100 1000", "1000"},
      {"press\r\r", "press"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    try {
      // A command, a comment and a blank line come first, so the number 4 shows that all three
      // were counted.
      ParseScript("ready\n# comment\n\n" + std::string(c.line) + "\nquit\n");
      ADD_FAILURE() << "accepted";
    } catch (const ScriptError& e) {
      EXPECT_EQ(e.line(), 4);
      const std::string_view message = e.what();
      EXPECT_TRUE(message.starts_with("line 4: ")) << message;
      EXPECT_NE(message.find(c.mentions), std::string_view::npos) << message;
    }
  }
}

}  // namespace
}  // namespace qz::frontends
