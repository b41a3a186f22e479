/*
 * Checks how the host's arguments are split into its own options and the command line handed on to
 * the program, and how the usage text and option list agree with the parser. The tests go through
 * ParseHostOptions, which returns a filled HostOptions or throws OptionError with a message naming
 * the option. Accepted values are compared field by field, refused ones by their message. The
 * usage tests tie the printed text to the parser and to KeyTable, so an option or key added in one
 * place alone can fail here.
 */
#include "frontends/common/host_options.h"
#include "frontends/common/key_table.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <sstream>
#include <vector>

namespace qz::frontends {
namespace {

// The arguments are views, so the strings behind them must outlive the call; literals do, and
// built strings need a named variable in the caller.
HostOptions Parse(std::vector<std::string_view> args) { return ParseHostOptions(args); }

TEST(HostOptions, DefaultsWithoutArguments) {
  const HostOptions o = Parse({});
  // Comparing with HostOptions{} shows that parsing nothing changes nothing, but it would still
  // hold if a default were altered. The literal values below pin the defaults themselves.
  EXPECT_EQ(o, HostOptions{});
  EXPECT_FALSE(o.headless);
  EXPECT_EQ(o.scale, 2);
  EXPECT_EQ(o.volume, 50);
  EXPECT_EQ(o.aspect, Aspect::Wide);
  EXPECT_EQ(o.commandLine, "");
}

TEST(HostOptions, ProgramArgumentsAreJoinedAroundHostOptions) {
  EXPECT_EQ(Parse({"--headless", "/w", "5"}).commandLine, "/w 5");
  EXPECT_EQ(Parse({"/w", "--headless", "5"}).commandLine, "/w 5");
  // An argument's own blanks stay; only the joins are single blanks.
  EXPECT_EQ(Parse({"a  b", "c"}).commandLine, "a  b c");
}

TEST(HostOptions, DashHIsHelpOnlyBeforeTheProgramsArguments) {
  struct Case {
    std::vector<std::string_view> args;
    bool help;
    const char* commandLine;
  };
  // Once a program argument has been seen, -h belongs to the program, so /W5 -h passes through
  // whole. In the other order it asks for help and /W5 is still handed on. -help and -H are not
  // host options at all, even in first place.
  const Case cases[] = {
      {{"-h"}, true, ""},           {{"-h", "/W5"}, true, "/W5"},
      {{"--mute", "-h"}, true, ""}, {{"/W5", "-h"}, false, "/W5 -h"},
      {{"--", "-h"}, false, "-h"},  {{"-help"}, false, "-help"},
      {{"-H"}, false, "-H"},
  };
  for (const Case& c : cases) {
    const HostOptions o = Parse(c.args);
    EXPECT_EQ(o.help, c.help) << c.commandLine;
    EXPECT_EQ(o.commandLine, c.commandLine);
  }
}

// The page reads the list, not the parser's errors, to know a switch from an option
// with a value: the two must agree for every option.
TEST(HostOptions, TheListSaysWhichOptionsTakeAValueAsTheParserDoes) {
  // An empty list would let the loop below pass without checking anything.
  ASSERT_FALSE(HostOptionList().empty());
  for (const OptionInfo& option : HostOptionList()) {
    SCOPED_TRACE(std::string(option.name));
    // Compares addresses, not contents: the lookup must return the entry of the list itself.
    EXPECT_EQ(FindHostOption(option.name), &option);
    const std::string bare = "--" + std::string(option.name);
    const std::string given = bare + "=x";
    // The parser's view is found by giving the bare name: a switch is accepted, while an option
    // with a value is refused with "needs a value". An error with any other text counts as no
    // value needed.
    EXPECT_EQ(option.takesValue(), [&] {
      try {
        Parse({bare});
        return false;
      } catch (const OptionError& e) {
        return std::string(e.what()).find("needs a value") != std::string::npos;
      }
    }());
    // Only switches are tried with =x, since for the others x may be a valid value, as in
    // --script=x, or a bad one, as in --scale=x.
    if (!option.takesValue()) {
      EXPECT_THROW(Parse({given}), OptionError);
    }
  }
  EXPECT_EQ(FindHostOption("bogus"), nullptr);
  EXPECT_EQ(FindHostOption("--mute"), nullptr) << "names go without their dashes";
}

TEST(HostOptions, UsageListsTheWindowsKeysAfterTheOptions) {
  const std::string usage = UsageText();
  const auto keys = usage.find("\nKeys in the window and in the browser");
  ASSERT_NE(keys, std::string::npos) << usage;
  // Also fails if --version is absent, because npos is larger than any position.
  EXPECT_LT(usage.find("--version"), keys);
  for (const char* key : {"F11, Alt+Enter", "Esc", "F12", "space", "Y, N", "Right, Down, PageDown",
                          "Left, Up, PageUp, Backspace", "digits, Enter", "Tab, O", "B, .", "P",
                          "F1, ?"}) {
    SCOPED_TRACE(key);
    // The search starts at the keys' heading and wants a line start with two blanks, so text among
    // the options cannot match.
    const auto at = usage.find(std::string("\n  ") + key, keys);
    EXPECT_NE(at, std::string::npos);
  }
  // Holds the key part to one line per table entry. The count starts after the newline that
  // precedes the heading, and the 1 taken off is the heading's own line end: two entries would
  // give three newlines, less one. A wrapped help text or a trailing blank line would break it.
  EXPECT_EQ(KeyTable().size(),
            static_cast<std::size_t>(
                std::count(usage.begin() + static_cast<long>(keys) + 1, usage.end(), '\n') - 1));
}

// The first -- is dropped; a later one is an ordinary program argument and is kept.
TEST(HostOptions, DoubleDashEndsHostOptions) {
  const HostOptions o = Parse({"--mute", "--", "--headless", "/w", "--", "x"});
  EXPECT_TRUE(o.mute);
  EXPECT_FALSE(o.headless);
  EXPECT_EQ(o.commandLine, "--headless /w -- x");
}

TEST(HostOptions, EveryOptionSetsItsField) {
  const HostOptions o = Parse({"--headless",
                               "--scale=8",
                               "--fullscreen",
                               "--help",
                               "--version",
                               "--date=2000-02-29",
                               "--time=23:59:59.5",
                               "--no-mouse",
                               "--script=in.txt",
                               "--dump=out",
                               "--wav=a b.wav",
                               "--autoplay=0.25",
                               "--passes=3",
                               "--volume=0",
                               "--mute",
                               "--aspect=4:3",
                               "--smooth",
                               "--shots=pics",
                               "--clicker",
                               "--export=exp",
                               "--display=1",
                               "--presenter-display=0"});
  EXPECT_TRUE(o.headless);
  EXPECT_EQ(o.scale, 8);
  EXPECT_TRUE(o.fullscreen);
  EXPECT_TRUE(o.help);
  EXPECT_TRUE(o.version);
  EXPECT_EQ(o.date, (runtime::CivilDate{2000, 2, 29}));
  // Must stop the test when the time is unset, since the next line dereferences it.
  ASSERT_TRUE(o.time);
  // 82800 + 3540 + 59.5 gives 86399.5 seconds since midnight.
  EXPECT_DOUBLE_EQ(*o.time, 23 * 3600 + 59 * 60 + 59.5);
  EXPECT_TRUE(o.noMouse);
  EXPECT_EQ(o.script, std::filesystem::path("in.txt"));
  EXPECT_EQ(o.dump, std::filesystem::path("out"));
  EXPECT_EQ(o.wav, std::filesystem::path("a b.wav"));
  EXPECT_EQ(o.autoplay, 0.25);
  EXPECT_EQ(o.passes, 3);
  EXPECT_EQ(o.volume, 0);
  EXPECT_TRUE(o.mute);
  EXPECT_EQ(o.aspect, Aspect::Standard);
  EXPECT_TRUE(o.smooth);
  EXPECT_EQ(o.shots, std::filesystem::path("pics"));
  EXPECT_TRUE(o.clicker);
  EXPECT_EQ(o.exportDir, std::filesystem::path("exp"));
  EXPECT_EQ(o.display, 1);
  EXPECT_EQ(o.presenterDisplay, 0);
  // None of the options may leak into the program's command line, not even the value with a blank
  // in it.
  EXPECT_EQ(o.commandLine, "");
}

TEST(HostOptions, ValuesAtTheEdgesOfTheirRanges) {
  EXPECT_EQ(Parse({"--scale=1"}).scale, 1);
  EXPECT_EQ(Parse({"--volume=100"}).volume, 100);
  EXPECT_EQ(Parse({"--autoplay=0"}).autoplay, 0.0);
  EXPECT_EQ(Parse({"--autoplay=12"}).autoplay, 12.0);
  EXPECT_EQ(Parse({"--passes=1"}).passes, 1);
  EXPECT_EQ(Parse({"--aspect=16:10"}).aspect, Aspect::Wide);
  EXPECT_EQ(Parse({"--date=1991-04-15"}).date, (runtime::CivilDate{1991, 4, 15}));
  EXPECT_EQ(Parse({"--date=2024-12-31"}).date, (runtime::CivilDate{2024, 12, 31}));
  // Midnight is a time that was given: an empty optional would not equal 0.0.
  EXPECT_EQ(Parse({"--time=00:00:00"}).time, 0.0);
  EXPECT_EQ(Parse({"--time=09:00:00"}).time, 9 * 3600.0);
  // The fraction .07 has no exact binary form, so the sum, about 45296.07, is compared with a
  // tolerance for rounding.
  EXPECT_DOUBLE_EQ(*Parse({"--time=12:34:56.07"}).time, 12 * 3600 + 34 * 60 + 56.07);
  // The last of a repeated option wins.
  EXPECT_EQ(Parse({"--scale=3", "--scale=4"}).scale, 4);
}

TEST(HostOptions, MalformedOptionsNameTheOption) {
  struct Case {
    std::string_view arg;
    std::string_view option;  // must appear in the message
  };
  // The second string is usually the option's name; for an --autoplay beyond a day's 86400 seconds
  // it is the allowed range, so that the message states the limit. 1900 is refused as a leap year
  // because it divides by 100 but not by 400, whereas 2000-02-29 is accepted above. Times need two
  // digits in each part and take at most two after the point.
  const Case cases[] = {
      {"--frobnicate", "--frobnicate"},
      {"--frobnicate=1", "--frobnicate"},
      {"--Headless", "--Headless"},
      {"--headless=yes", "--headless"},  // a value given to a flag
      {"--mute=", "--mute"},
      {"--scale", "--scale"},  // missing "=value"
      {"--scale=", "--scale"},
      {"--scale=0", "--scale"},
      {"--scale=9", "--scale"},
      {"--scale=2.5", "--scale"},
      {"--scale=+2", "--scale"},
      {"--scale= 2", "--scale"},
      {"--scale=99999999999", "--scale"},
      {"--volume=101", "--volume"},
      {"--volume=-1", "--volume"},
      {"--passes=0", "--passes"},
      {"--passes=x", "--passes"},
      {"--autoplay=-1", "--autoplay"},
      {"--autoplay=1e3", "--autoplay"},
      {"--autoplay=inf", "--autoplay"},
      {"--autoplay=nan", "--autoplay"},
      {"--autoplay=1000000000000", "0-86400"},
      {"--autoplay=86400.5", "0-86400"},
      {"--autoplay=1.2.3", "--autoplay"},
      {"--autoplay=.", "--autoplay"},
      {"--autoplay", "--autoplay"},
      {"--date=1991-4-15", "--date"},
      {"--date=1991/04/15", "--date"},
      {"--date=1991-02-29", "--date"},  // not a leap year
      {"--date=1900-02-29", "--date"},
      {"--date=1991-13-01", "--date"},
      {"--date=1991-00-10", "--date"},
      {"--date=1991-04-31", "--date"},
      {"--date=1991-04-00", "--date"},
      {"--date=0000-01-01", "--date"},
      {"--date=1991-04-15x", "--date"},
      {"--time=24:00:00", "--time"},
      {"--time=12:60:00", "--time"},
      {"--time=12:00:60", "--time"},
      {"--time=9:00:00", "--time"},
      {"--time=12:00:00.", "--time"},
      {"--time=12:00:00.123", "--time"},
      {"--time=12:00:00,50", "--time"},
      {"--time=12:00", "--time"},
      {"--aspect=16:9", "--aspect"},
      {"--aspect", "--aspect"},
      {"--script=", "--script"},
      {"--dump", "--dump"},
      {"--wav=", "--wav"},
      {"--shots=", "--shots"},
      {"--export", "--export"},
      {"--display=-1", "--display"},
      {"--display=one", "--display"},
      {"--display=", "--display"},
      {"--presenter-display=1.0", "--presenter-display"},
      {"--presenter-display=64", "--presenter-display"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.arg);
    try {
      // The bad argument stands between a valid option and a program argument, so only it can
      // cause the error, and it must not be passed over to the command line.
      Parse({"--headless", c.arg, "/w"});
      ADD_FAILURE() << "accepted";
    } catch (const OptionError& e) {
      EXPECT_NE(std::string_view(e.what()).find(c.option), std::string_view::npos) << e.what();
    }
  }
}

TEST(HostOptions, UsageHasOneLinePerOption) {
  const std::string usage = UsageText();
  std::istringstream lines(usage);
  std::string first;
  std::getline(lines, first);
  EXPECT_EQ(first, "Usage: qzpresent [options] [program arguments]");
  for (const std::string_view option : {"--headless",
                                        "--scale=N",
                                        "--fullscreen",
                                        "--help",
                                        "--version",
                                        "--date=YYYY-MM-DD",
                                        "--time=HH:MM:SS[.ff]",
                                        "--no-mouse",
                                        "--script=FILE",
                                        "--dump=DIR",
                                        "--wav=FILE",
                                        "--autoplay=S",
                                        "--passes=N",
                                        "--volume=0..100",
                                        "--mute",
                                        "--aspect=16:10|4:3",
                                        "--smooth",
                                        "--shots=DIR",
                                        "--clicker",
                                        "--export=DIR",
                                        "--display=N",
                                        "--presenter-display=N"}) {
    SCOPED_TRACE(option);
    // Exactly one line begins with the option (followed by blanks).
    int found = 0;
    // A fresh stream for each option, as the previous one has been read to its end.
    std::istringstream rest(usage);
    for (std::string line; std::getline(rest, line);) {
      // The leading blanks keep --display=N from matching the --presenter-display=N line, and the
      // trailing one rejects a longer form with the same beginning.
      if (line.starts_with("  " + std::string(option) + " ")) ++found;
    }
    EXPECT_EQ(found, 1);
    // And every option the usage lists is one the parser knows.
    if (option.find('=') == std::string_view::npos) {
      // Only switches can be parsed as listed; a form such as --scale=N holds a placeholder, not a
      // number.
      EXPECT_NO_THROW(Parse({option}));
    }
  }
}

TEST(HostOptions, TheTalksEndAndCaptions) {
  // The end is given as hours and minutes without seconds, and kept in seconds since midnight:
  // 50400 + 1800 = 52200.
  EXPECT_DOUBLE_EQ(*Parse({"--end-time=14:30"}).endTime, 14 * 3600 + 30 * 60);
  EXPECT_DOUBLE_EQ(*Parse({"--end-time=00:00"}).endTime, 0);
  EXPECT_TRUE(Parse({"--captions=en"}).captions);
  EXPECT_FALSE(Parse({}).captions);
  // Besides malformed values, this holds the rule that --duration and --end-time exclude each
  // other, whichever comes first.
  for (const std::vector<std::string_view>& args :
       {std::vector<std::string_view>{"--end-time=24:00"}, {"--end-time=9:30"}, {"--end-time=14:3"},
        {"--end-time=14:30:00"}, {"--end-time="}, {"--captions=ja"}, {"--captions"},
        {"--duration=20", "--end-time=14:30"}, {"--end-time=14:30", "--duration=20"}}) {
    SCOPED_TRACE(args.back());
    EXPECT_THROW(ParseHostOptions(args), OptionError);
  }
}

}  // namespace
}  // namespace qz::frontends
