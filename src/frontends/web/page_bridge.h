// The page's side around the picture (qz_page.js, qz_gestures.js), as the entry calls it.
#pragma once

extern "C" {
// A note about the page's settings: the console's warning and a few lines on the page.
void qz_page_note(const char* text);
// The address's fragment ("#6"), as UTF-8 into buffer; returns its full length.
int qz_page_fragment(char* buffer, int size);
// What the page runs with; duration in seconds (0 when none), notedSteps the steps
// that the notes file gave notes for.
void qz_page_options(int autoplay, int locked, int passLength, double duration, int notedSteps);
// A step began: its place in its pass, its kind, its slide's name, the screen's texts
// (EncodeTexts).
void qz_page_step(int passStep, const char* kind, const char* slide, const char* texts);
// The caption strip's cue from `start` on the run's timeline ("" for none): at every
// step, and as a screen's later cues come or it moves on.
void qz_page_caption(const char* text, double start);
// Whether the caption strip is shown.
int qz_page_captions_shown(void);

// What a tap or a left click at graphics pixel (x, y) means, for the page's script
// (finger: the size of a fingertip in pixels, 0 for a mouse): the TapMeaning << 20 | the
// pixel it goes to as y << 10 | x.
int qz_page_tap(int x, int y, double finger);
}
