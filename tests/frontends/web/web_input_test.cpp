// The page's keys and address settings as the browser front end reads them.
#include "frontends/web/web_input.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "platform/machine/machine.h"
#include "platform/machine/sjis.h"

namespace qz::platform::web {
namespace {

struct KeyCase {
  const char* domKey;
  bool alt = false;
  bool repeat = false;
  bool fullscreen = false;
  std::vector<std::string> keys;  // what reaches the program
  PresenterMode mode = PresenterMode::Show;
  HostRequest request = HostRequest::None;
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
      {.domKey = "Enter", .alt = true, .request = HostRequest::ToggleFullscreen},
      {.domKey = "Escape", .keys = {"\x1b"}},
      {.domKey = "Escape", .fullscreen = true, .request = HostRequest::LeaveFullscreen},
      {.domKey = "ArrowRight"},
      {.domKey = "PageDown"},
      {.domKey = "PageUp"},
      {.domKey = "Home"},
      {.domKey = "End"},
      {.domKey = "F1", .mode = PresenterMode::Help},
      {.domKey = "?", .mode = PresenterMode::Help},
      {.domKey = "b", .mode = PresenterMode::Blank},
      {.domKey = ".", .mode = PresenterMode::Blank},
      {.domKey = "Shift"},
      {.domKey = "Dead"},
      {.domKey = "Process"},  // an input method at work
      {.domKey = ""},
      {.domKey = "ｙ", .keys = {Sjis("ｙ")}},  // a full-width character as its two bytes
      {.domKey = "€"},                         // no Shift-JIS form
  };
  for (const KeyCase& c : cases) {
    Machine machine;
    Presenter presenter(machine, false);
    const HostRequest request = PressDomKey(presenter, c.domKey, c.alt, c.repeat, c.fullscreen, 0);
    std::vector<std::string> keys;
    while (!machine.keys.empty()) keys.push_back(machine.keys.poll());
    SCOPED_TRACE(std::string("\"") + c.domKey + "\" alt " + std::to_string(c.alt));
    EXPECT_EQ(keys, c.keys);
    EXPECT_EQ(presenter.state().mode, c.mode);
    EXPECT_EQ(request, c.request);
  }
}

TEST(PageKeys, DigitsThenEnterAreTheHostsAndNamedKeysMapOntoTheWindows) {
  Machine machine;
  Presenter presenter(machine, false);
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
  EXPECT_EQ(page.host.date, (CivilDate{1991, 4, 15}));
  EXPECT_EQ(page.host.time, 9 * 3600 + 30 * 60);
  EXPECT_EQ(page.host.volume, 30);
  EXPECT_TRUE(page.host.mute);
  EXPECT_TRUE(page.host.clicker);
  EXPECT_EQ(page.host.aspect, Aspect::Standard);
  EXPECT_FALSE(ReadPageQuery("?mute=0").host.mute);
  EXPECT_TRUE(ReadPageQuery("?locked").host.locked);
}

TEST(PageQuery, TheEmulatedHostsOptionsAndStrangersAreLeftAlone) {
  // A page must not become a headless run or write files because of its address.
  const PageSettings page = ReadPageQuery("?headless&dump=/tmp&script=x&autoplay=0&fbclid=abc");
  EXPECT_TRUE(page.warnings.empty());
  EXPECT_EQ(page.host, HostOptions{});
  EXPECT_EQ(page.commandLine, "");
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
}  // namespace qz::platform::web
