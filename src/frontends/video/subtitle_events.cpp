/*
 * Builds the text side of an ASS event; neither function keeps state, and the header is a view of
 * a string literal, so it stays valid for the whole run.
 */
#include "frontends/video/subtitle_events.h"

namespace qz::frontends {

std::string_view AssHeader() {
  return "[Script Info]\n"
         "ScriptType: v4.00+\n"
         "PlayResX: 384\n"
         "PlayResY: 288\n"
         "\n"
         "[V4+ Styles]\n"
         "Format: Name, Fontname, Fontsize, PrimaryColour, SecondaryColour, OutlineColour, "
         "BackColour, Bold, Italic, Underline, StrikeOut, ScaleX, ScaleY, Spacing, Angle, "
         "BorderStyle, Outline, Shadow, Alignment, MarginL, MarginR, MarginV, Encoding\n"
         "Style: Default,Sans,16,&Hffffff,&Hffffff,&H0,&H0,0,0,0,0,100,100,0,0,1,1,0,2,10,10,10,"
         "0\n"
         "\n"
         "[Events]\n"
         "Format: Layer, Start, End, Style, Name, MarginL, MarginR, MarginV, Effect, Text\n";
}

std::string AssText(std::string_view text, bool webVtt) {
  constexpr char kWordJoiner[] = "\xE2\x81\xA0";
  std::string out;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    const char next = i + 1 < text.size() ? text[i + 1] : '\0';
    // Dropping the carriage return makes a CRLF pair give one \N, from its line feed.
    if (c == '\r') continue;
    if (c == '\n') {
      out += "\\N";
      continue;
    }
    if (webVtt && (c == '&' || c == '<' || c == '>')) {
      out += c == '&' ? "&amp;" : c == '<' ? "&lt;" : "&gt;";
      continue;
    }
    out += c;
    // The joiner (U+2060, no width) goes between the two characters: in C:\new it follows the
    // backslash, so the backslash and the n no longer read together as an escape.
    if ((c == '\\' && (next == 'n' || next == 'N' || next == 'h')) || (c == '{' && next == '\\')) {
      out += kWordJoiner;
    }
  }
  return out;
}

}  // namespace qz::frontends
