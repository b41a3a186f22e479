// The English burnt into the picture: cues cut into pages of at most two lines of at
// most 42 characters, shown one after another over the cue's time, drawn at the
// bottom and nowhere else.
#include "frontends/video/subtitle_burner.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <sstream>
#include <string>
#include <vector>

namespace qz::frontends {
namespace {

std::size_t Characters(const std::string& text) {
  return static_cast<std::size_t>(std::count_if(text.begin(), text.end(), [](char c) {
    return (static_cast<unsigned char>(c) & 0xC0) != 0x80;
  }));
}

std::vector<std::string> LinesOf(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

TEST(SubtitleBurner, CuesBecomePagesOfTwoShortLinesOverTheCuesTime) {
  const struct {
    const char* name;
    SubtitleCue cue;
    std::vector<std::string> pages;
  } cases[] = {
      {"one line", {1, 3, "Current Problems"}, {"Current Problems"}},
      {"a long line in two of even length",
       {1, 3, "☆ Choose a prefecture code from the map at left"},
       {"☆ Choose a prefecture\ncode from the map at left"}},
      {"five lines, two at a time",
       {2, 8, "Which guide?\n1. Route guide\n2. Sights\n3. Local food\n4. Inns"},
       {"Which guide?\n1. Route guide", "2. Sights\n3. Local food", "4. Inns"}},
      {"nothing to show", {1, 3, "\n  \n"}, {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const SubtitleBurner burner(640, 400, {c.cue});
    const auto& pages = burner.pages();
    ASSERT_EQ(pages.size(), c.pages.size());
    double at = c.cue.start;
    for (std::size_t i = 0; i < pages.size(); ++i) {
      EXPECT_EQ(pages[i].text, c.pages[i]);
      const auto lines = LinesOf(pages[i].text);
      EXPECT_LE(lines.size(), 2u);
      for (const auto& line : lines) EXPECT_LE(Characters(line), SubtitleBurner::kLineChars);
      // One after another, from the cue's start to its end.
      EXPECT_DOUBLE_EQ(pages[i].start, at);
      EXPECT_GT(pages[i].end, pages[i].start);
      at = pages[i].end;
    }
    if (!pages.empty()) {
      EXPECT_DOUBLE_EQ(at, c.cue.end);
    }
  }
}

// A grey screen at twice its size: the bottom band changes while a cue shows, the
// rest never; between cues the picture is the screen enlarged.
TEST(SubtitleBurner, DrawsAtTheBottomOnlyWhileACueShows) {
  constexpr int kW = 320, kH = 200, kScale = 2;
  const std::vector<std::uint8_t> screen(kW * kH * 3, 100);
  SubtitleBurner burner(kW * kScale, kH * kScale, {{1, 2, "Improvement Plan"}});
  const auto changedRows = [&](double seconds, bool screenChanged) {
    const auto picture = burner.picture(screen, kW, kH, seconds, screenChanged);
    EXPECT_EQ(picture.size(), screen.size() * kScale * kScale);
    int first = -1, last = -1;
    for (int y = 0; y < kH * kScale; ++y)
      for (int x = 0; x < kW * kScale * 3; ++x)
        if (picture[static_cast<std::size_t>(y * kW * kScale * 3 + x)] != 100) {
          if (first < 0) first = y;
          last = y;
        }
    return std::pair{first, last};
  };
  EXPECT_EQ(changedRows(0.5, true), (std::pair{-1, -1})) << "before the cue";
  const auto [first, last] = changedRows(1.5, false);
  EXPECT_GE(first, kH * kScale * 5 / 6 - 1) << "above the bottom sixth";
  EXPECT_GT(last, first);
  EXPECT_EQ(changedRows(2.0, false), (std::pair{-1, -1})) << "after the cue";
}

}  // namespace
}  // namespace qz::frontends
