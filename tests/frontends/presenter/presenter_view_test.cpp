// The presenter's view drawn on its own: the notes' Markdown as the view shows it, and
// notes that fit the view at its sizes without being cut.
#include "frontends/presenter/presenter_view.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

namespace qz::frontends {
namespace {

bool Inside(const Rect& r, int w, int h) {
  return r.x >= 0 && r.y >= 0 && r.x + r.w <= w && r.y + r.h <= h;
}
bool Overlap(const Rect& a, const Rect& b) {
  return a.w > 0 && a.h > 0 && b.w > 0 && b.h > 0 && a.x < b.x + b.w && b.x < a.x + a.w &&
         a.y < b.y + b.h && b.y < a.y + a.h;
}
long Area(const Rect& r) { return long{r.w} * r.h; }

// From the smallest window to a 4K screen, laptops' shapes, a squarer and a narrow
// window beside the presentation: every part within the view and clear of the others,
// the pictures exactly 16:10, the current the larger; and each larger size of a shape
// gives both pictures and the notes more room.
TEST(PresenterLayout, GrowsWithTheViewAndKeepsItsPartsApart) {
  const std::vector<std::vector<std::pair<int, int>>> shapes = {
      {{320, 200}, {800, 500}, {1280, 800}, {1680, 1050}, {2560, 1600}, {3840, 2400}},
      {{854, 480}, {1366, 768}, {1920, 1080}, {2560, 1440}, {3840, 2160}},
      {{640, 480}, {1024, 768}, {1600, 1200}},
      {{320, 400}, {640, 800}, {800, 1000}, {1080, 1920}},
  };
  for (const auto& sizes : shapes) {
    PresenterLayout last;
    for (const auto& [w, h] : sizes) {
      SCOPED_TRACE(std::to_string(w) + "x" + std::to_string(h));
      const PresenterLayout l = LayOutPresenter(w, h);
      const std::pair<const char*, Rect> parts[] = {
          {"header", l.header}, {"current", l.current}, {"next", l.next},
          {"notes", l.notes},   {"english", l.english},
      };
      for (std::size_t i = 0; i < std::size(parts); ++i) {
        EXPECT_TRUE(Inside(parts[i].second, w, h)) << parts[i].first;
        for (std::size_t j = i + 1; j < std::size(parts); ++j)
          EXPECT_FALSE(Overlap(parts[i].second, parts[j].second))
              << parts[i].first << " over " << parts[j].first;
      }
      for (const Rect& picture : {l.current, l.next}) {
        ASSERT_GT(picture.w, 0);
        EXPECT_EQ(picture.w * 10, picture.h * 16) << picture.w << "x" << picture.h;
      }
      EXPECT_GT(l.current.w, l.next.w);
      EXPECT_GT(l.notes.h, 0);
      // The clocks' redraw covers the header and stops above the pictures.
      const Rect clocks = PresenterClocksArea(w, h);
      EXPECT_LE(l.header.y + l.header.h, clocks.h);
      EXPECT_LE(clocks.h, std::min(l.current.y, l.next.y));
      if (last.current.w > 0) {
        EXPECT_GT(l.current.w, last.current.w);
        EXPECT_GT(l.next.w, last.next.w);
        EXPECT_GT(Area(l.notes), Area(last.notes));
      }
      last = l;
    }
  }
}

// On a laptop's screen the pictures take the view's room rather than a small window's.
TEST(PresenterLayout, ALaptopsScreenIsUsed) {
  const struct {
    int w, h;
  } cases[] = {{1280, 800}, {1920, 1080}, {3840, 2160}};
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.w) + "x" + std::to_string(c.h));
    const PresenterLayout l = LayOutPresenter(c.w, c.h);
    EXPECT_GE(l.current.w * 100, c.w * 55) << "the current picture across most of the width";
    EXPECT_GE(l.next.w * 100, c.w * 33);
    EXPECT_GE(Area(l.current) + Area(l.next) + Area(l.notes), long{c.w} * c.h * 55 / 100);
  }
}

TEST(NotesMarkup, AFewMarkdownFormsAndTheRestAsText) {
  const struct {
    const char* markdown;
    const char* markup;
  } cases[] = {
      {"**bold** and *italic*", "<b>bold</b> and <i>italic</i>"},
      {"__bold__ and _italic_", "<b>bold</b> and <i>italic</i>"},
      {"a snake_case_name", "a snake_case_name"},
      {"2 * 3 * 4", "2 * 3 * 4"},
      {"**not closed", "**not closed"},
      {"<tag> & co", "&lt;tag&gt; &amp; co"},
      {"one line\nthe same paragraph", "one line the same paragraph"},
      {"first\n\nsecond", "first\n\nsecond"},
      {"- an item\n- **another**", "\u2003\u2022 an item\n\u2003\u2022 <b>another</b>"},
      {"* star item", "\u2003\u2022 star item"},
      {"  - nested", "\u2003\u2003\u25E6 nested"},
      {"1. first\n2) second", "\u20031. first\n\u20032) second"},
      {"### Point\ntext", "<b>Point</b>\ntext"},
      {"intro\n- item\nafter", "intro\n\u2003\u2022 item\nafter"},
      {"\n\nlead blank", "lead blank"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.markdown);
    EXPECT_EQ(NotesMarkup(c.markdown), c.markup);
  }
}

std::string LongNotes(int paragraphs) {
  std::string text;
  for (int i = 0; i < paragraphs; ++i)
    text += "- **Point " + std::to_string(i + 1) +
            "**: what the audience should take from this slide, said in a sentence or two "
            "so that it wraps over more than one line.\n";
  return text;
}

TEST(PresenterView, NotesAreFittedOrMarkedAtEveryViewSize) {
  for (const auto& [w, h] : {std::pair{1280, 800}, {1920, 1080}, {1366, 768}, {800, 1000}}) {
    const double scale = std::sqrt(double(w) * h / (1280.0 * 800.0));
    const PresenterLayout l = LayOutPresenter(w, h);
    SCOPED_TRACE(std::to_string(w) + "x" + std::to_string(h));
    ASSERT_GT(l.notes.h, 0);
    EXPECT_LE(l.notes.y + l.notes.h, h);
    PresenterViewState state;
    state.notes = LongNotes(2);
    NotesFit fit = FitNotes(state, l.notes, std::clamp(scale, 0.5, 2.0));
    EXPECT_LE(fit.height, l.notes.h) << "a few points fit";
    EXPECT_FALSE(fit.moreBelow);
    // More than fits: smaller first, then marked and scrolled down to their end.
    state.notes = LongNotes(40);
    fit = FitNotes(state, l.notes, std::clamp(scale, 0.5, 2.0));
    EXPECT_TRUE(fit.moreBelow);
    EXPECT_FALSE(fit.moreAbove);
    EXPECT_LE(fit.visible, l.notes.h) << "whole lines, none cut";
    for (state.notesScroll = 1; state.notesScroll < 100; ++state.notesScroll) {
      fit = FitNotes(state, l.notes, std::clamp(scale, 0.5, 2.0));
      EXPECT_TRUE(fit.moreAbove);
      if (!fit.moreBelow) break;
    }
    EXPECT_FALSE(fit.moreBelow) << "the scroll reaches the notes' end";
    EXPECT_EQ(fit.offset + fit.visible, fit.height) << "and stops there";
    EXPECT_LE(fit.visible, l.notes.h);
  }
}

TEST(PresenterView, LargerNotesAreLargerUntilTheyNoLongerFit) {
  const PresenterLayout l = LayOutPresenter(1280, 800);
  PresenterViewState state;
  state.notes = "A short note.";
  int last = 0;
  for (int size = -3; size <= 3; ++size) {
    state.notesSize = size;
    const NotesFit fit = FitNotes(state, l.notes, 1.0);
    EXPECT_GT(fit.size, last);
    last = fit.size;
  }
}

}  // namespace
}  // namespace qz::frontends
