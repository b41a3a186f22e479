// The presenter's view drawn on its own: the notes' Markdown as the view shows it, and
// notes that fit the view at its sizes without being cut.
#include "frontends/presenter/presenter_view.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>



namespace qz::platform {
namespace {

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
}  // namespace qz::platform
