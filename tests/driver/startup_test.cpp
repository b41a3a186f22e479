/*
 * Checks what happens before the show's first prompt: reading the delay from the command line,
 * making the date label, filling the picture tables, and the start without a mouse driver. A test
 * that needs the runtime builds its own TestRuntime, with settings where the defaults won't do.
 * The delay factor, the date label and the pictures are shared values that outlive a single
 * runtime, which is why the last test can check that a nested run gives them back.
 */
#include <gtest/gtest.h>

#include <stdexcept>

#include "driver/driver.h"
#include "driver/program_storage.h"
#include "driver/shared_values.h"
#include "platform/runtime/runtime_error.h"
#include "platform/runtime/services.h"
#include "platform/machine/sjis.h"
#include "support/runtime_error_of.h"
#include "support/test_runtime.h"

namespace qz {
namespace {

struct DelayCase {
  const char* commandLine;  // as the command-line service returns it
  int expected;
};

TEST(DelayFactor, ReadsTheFirstSlashWOption) {
  // Blanks between digits are skipped, so "/W25 10" reads as 2510, while a comma ends the number.
  // Halves go to the even neighbour: 2.5 gives 2 and 3.5 gives 4. Without the option the factor is
  // 10, but an option without a number gives 0.
  const DelayCase cases[] = {
      {"", 10},        {"/X 5", 10},      {"/W", 0},          {"/W25", 25},         {"/W 25", 25},
      {"/W2 5", 25},   {"/W25 /X", 25},   {"/W2.5", 2},       {"/W3.5", 4},         {"/W2.6", 3},
      {"/W2,5", 2},    {"/W25 10", 2510}, {"/W-3", -3},       {"/WABC", 0},         {"/W5 /W7", 5},
      {"FOO /W 7", 7}, {"/W&H10", 16},    {"/W32767", 32767}, {"/W-32768", -32768},
  };
  test::TestRuntime machine;
  for (const auto& c : cases)
    EXPECT_EQ(program::driver::DelayFactorFrom(c.commandLine), c.expected) << c.commandLine;
}

TEST(DelayFactor, BeyondSixteenBitsIsErrorSix) {
  test::TestRuntime machine;
  // 32768 and -32769 lie just outside the 16-bit range, whose two ends the test above accepts.
  for (const char* line : {"/W40000", "/W32768", "/W-32769"})
    EXPECT_EQ(test::RuntimeErrorOf([&] { program::driver::DelayFactorFrom(line); }), 6) << line;
}

TEST(DelayFactor, CommandLineIsUpperCasedWithoutLeadingBlanks) {
  auto settings = test::DefaultSettings();
  settings.commandLine = "   /w 5 abc";
  test::TestRuntime machine(settings);
  EXPECT_EQ(runtime::CommandLine(), "/W 5 ABC");
  EXPECT_EQ(program::driver::DelayFactorFrom(runtime::CommandLine()), 5);
}

TEST(DateLabel, TwoDigitYearMonthDay) {
  test::TestRuntime machine;
  EXPECT_EQ(program::driver::DateLabelFrom("1991-04-15"), "91/04/15");
  EXPECT_EQ(program::driver::DateLabelFrom("2000-01-01"), "00/01/01");
  EXPECT_EQ(program::driver::DateLabelFrom("2026-12-20"), "26/12/20");
}

TEST(PictureTables, RowsHaveTheirFixedLengths) {
  program::driver::FillPictureTables();
  for (const auto& row : program::shared::trainPicture) EXPECT_EQ(row.size(), 68u);
  for (const auto& row : program::shared::logoPicture) EXPECT_EQ(row.size(), 24u);
  // Offset 59 is the 60th character of the 68, so this pins the place of the marks as well as the
  // row's length.
  EXPECT_EQ(program::shared::trainPicture[0].substr(59, 4), "RRRR");
  // The label on row 20 of the closing screen sits in this gap of the logo.
  EXPECT_EQ(program::shared::logoPicture[0].substr(6, 9), std::string(9, ' '));
}

TEST(StartUp, WithoutMouseDriverShowsTheMessageAndOpensNoFile) {
  auto settings = test::DefaultSettings();
  // A DAT folder that does not exist: reading the font file would be error 76.
  settings.environment = test::EnvironmentOf({{"DAT", "/nonexistent/folder"}});
  test::TestRuntime machine(settings, machine::ColourOrder::Default, /*mouseInstalled=*/false);
  const int status = machine.runtime().run(program::driver::Start);
  EXPECT_EQ(status, 1);
  // The run ends before any step is counted, so the message isn't a step of the show.
  EXPECT_EQ(machine.runtime().stepCount(), 0);
  const std::string message = Sjis("マウスドライバが組み込まれていません。");
  const auto& text = machine.machine().text;
  EXPECT_EQ(text.code(1, 1), SjisToJis(0x83, 0x7D));  // マ
  // The message fills part of row 1, and the cursor then stands at the start of the next row.
  EXPECT_EQ(text.cursor().row, 2);
  EXPECT_EQ(text.cursor().column, 1);
  ASSERT_EQ(machine.notes().size(), 1u);
  EXPECT_EQ(machine.notes()[0].frequency, 2000.0);
}

// The step album runs a whole pass while the show waits in the middle of the program:
// the show's values must come through both a finished and an interrupted run.
TEST(RunNested, KeepsTheWaitingRunsStorage) {
  program::shared::delayFactor = 7;
  program::shared::dateLabel = "26/12/21";
  // Round 0 lets the nested run finish and round 1 ends it by an exception; the values set above
  // must survive both.
  for (int round = 0; round < 2; ++round) {
    test::TestRuntime machine;
    const auto nested = [&] {
      program::driver::RunNested([&] {
        // The nested run really overwrites the shared values, otherwise their survival would prove
        // nothing.
        program::ResetStorage();
        program::shared::delayFactor = 3;
        if (round == 1) throw std::runtime_error("ended from outside");
      });
    };
    if (round == 0) {
      nested();
    } else {
      EXPECT_THROW(nested(), std::runtime_error);
    }
    EXPECT_EQ(program::shared::delayFactor, 7) << round;
    EXPECT_EQ(program::shared::dateLabel, "26/12/21") << round;
  }
}

}  // namespace
}  // namespace qz
