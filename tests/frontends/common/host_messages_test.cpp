/*
 * Checks the one-line English messages that tell the user why the presentation stopped. A table
 * pairs an error's cause and the program's command line with the exact text expected, so a change
 * of wording has to be made here too. Further tests feed the same report from a
 * runtime::RuntimeError and cover the line for a missing mouse driver, which depends on the
 * options alone.
 */
#include "frontends/common/host_messages.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace qz::frontends {
namespace {

// Leaves the other options at their defaults, so a case differs from a plain run only in its
// command line.
HostOptions WithCommandLine(std::string commandLine) {
  HostOptions o;
  o.commandLine = std::move(commandLine);
  return o;
}

TEST(HostMessages, EachErrorReportHasItsEnglishLine) {
  struct Case {
    const char* what;
    ErrorCause cause;
    std::string commandLine;
    std::string line;
  };
  const std::string setDat = "set DAT to the folder that holds it (e.g. DAT=/usr/share/qzpresent)";
  // The cases' views refer to it.
  const std::string longPath = "/a/" + std::string(200, 'x') + "/MNT.DAT";
  // A cause gives the error number, the failing statement, its path and the routine. The same
  // number reads differently by place: 6 in CINT blames the font file, 6 in /W the argument. The
  // long path has 3 + 200 + 8 = 211 characters and is shown as its first 57, three dots and its
  // last 40, 100 in all, so the file name stays visible.
  const Case cases[] = {
      {"font file missing, DAT unset",
       {53, "OPEN", "MNT.DAT", "LoadFontFile"},
       "",
       "qzpresent: the font file MNT.DAT was not found in the current folder; " + setDat},
      {"font file missing in DAT (with its trailing separators)",
       {53, "OPEN", "/opt/qz/fonts//MNT.DAT", "LoadFontFile"},
       "",
       "qzpresent: the font file MNT.DAT was not found in /opt/qz/fonts; " + setDat},
      {"DAT at the root",
       {53, "OPEN", "//MNT.DAT", "LoadFontFile"},
       "",
       "qzpresent: the font file MNT.DAT was not found in /; " + setDat},
      {"DAT folder missing",
       {76, "OPEN", "/tmp/absent/MNT.DAT", "LoadFontFile"},
       "",
       "qzpresent: the folder /tmp/absent (from DAT) does not exist or is not a folder; " + setDat},
      {"font file unreadable",
       {75, "OPEN", "fonts/MNT.DAT", "LoadFontFile"},
       "",
       "qzpresent: the font file MNT.DAT in fonts cannot be read: it is not a plain file, or it "
       "may not be read; " +
           setDat},
      {"DAT too long for a path",
       {64, "OPEN", longPath, "LoadFontFile"},
       "",
       "qzpresent: the path /a/" + std::string(54, 'x') + "..." + std::string(32, 'x') +
           "/MNT.DAT is too long or not a valid file name; " + setDat},
      {"font file cut after a code",
       {62, "INPUT #", "", "LoadFontFile"},
       "",
       "qzpresent: the font file MNT.DAT ends in the middle of a record (a code without its "
       "pattern); use the MNT.DAT that comes with qzpresent"},
      {"a code beyond 16 bits in the font file",
       {6, "CINT", "", "LoadFontFile"},
       "",
       "qzpresent: the font file MNT.DAT holds a character code out of range; use the MNT.DAT "
       "that comes with qzpresent"},
      {"/W beyond 16 bits",
       {6, "/W", "", "Main"},
       "/W40000",
       "qzpresent: /W 40000 is out of range: the delay factor must lie between -32768 and 32767"},
      {"/w below 16 bits, among other arguments",
       {6, "/W", "", "Main"},
       "x /w -32769 y",
       "qzpresent: /W -32769 is out of range: the delay factor must lie between -32768 and 32767"},
      {"another error",
       {5, "MID$", "", "Main"},
       "",
       "qzpresent: the program stopped at run-time error 5 in MID$; its report is on the screen"},
      {"another file error",
       {70, "OPEN", "out/LOG.TXT", ""},
       "",
       "qzpresent: the program stopped at run-time error 70 in OPEN out/LOG.TXT; its report is "
       "on the screen"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // The cause of a /W error does not hold the bad value; the report finds it in the command
    // line, in either case of the letter and between other arguments.
    const std::string line = ErrorReportLine(c.cause, WithCommandLine(c.commandLine));
    EXPECT_EQ(line, c.line);
    EXPECT_EQ(line.find('\n'), std::string::npos);
  }
}

// The error object supplies number, statement and path, but the routine has to be passed beside
// it.
TEST(HostMessages, TakesWhatTheRuntimeErrorCarries) {
  const runtime::RuntimeError error(53, "OPEN", "assets/MNT.DAT");
  EXPECT_EQ(ErrorReportLine(error, "LoadFontFile", HostOptions{}),
            "qzpresent: the font file MNT.DAT was not found in assets; set DAT to the folder "
            "that holds it (e.g. DAT=/usr/share/qzpresent)");
}

TEST(HostMessages, NoMouseDriverNamesTheOptionThatCausedIt) {
  HostOptions o;
  EXPECT_EQ(NoMouseDriverLine(o), "qzpresent: the presentation found no mouse driver and ended");
  o.noMouse = true;
  EXPECT_EQ(NoMouseDriverLine(o),
            "qzpresent: no mouse driver, because of --no-mouse; the presentation needs one: run "
            "without --no-mouse");
}

}  // namespace
}  // namespace qz::frontends
