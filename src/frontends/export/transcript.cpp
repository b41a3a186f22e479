/*
 * Writes the captured steps as Markdown, one section a step with its name, moment and summary,
 * then a table of its texts. Cell() escapes what would break a table row, and a step that shows
 * nothing gets a plain line instead of a table.
 */
#include "frontends/export/transcript.h"

#include <cmath>
#include <cstdio>

namespace qz::frontends {
namespace {

// A table cell: a '|' would end it, a '<' begin a tag, a line break or a leading blank
// would be lost.
std::string Cell(const std::string& text) {
  std::string out;
  for (const char c : text) {
    if (c == '|' || c == '\\') {
      out += '\\';
      out += c;
    } else if (c == '<') {
      out += "&lt;";
    } else if (c == '&') {
      out += "&amp;";
    } else if (c == '\n') {
      out += "<br>";
    } else {
      out += c;
    }
  }
  // Markdown trims a cell; the screen's own leading blanks are kept as no-break ones.
  std::size_t lead = 0;
  while (lead < out.size() && out[lead] == ' ') ++lead;
  // The entities are added after the escaping, which would otherwise turn their ampersands into
  // text.
  std::string kept;
  for (std::size_t i = 0; i < lead; ++i) kept += "&nbsp;";
  return kept + out.substr(lead);
}

// Cuts off the fraction and counts negative times as 0: 125.7 gives 2:05. Minutes run on past 59,
// so an hour is 60:00.
std::string Moment(double seconds) {
  const auto s = static_cast<long long>(std::floor(std::max(seconds, 0.0)));
  char text[32];
  std::snprintf(text, sizeof text, "%lld:%02lld", s / 60, s % 60);
  return text;
}

}  // namespace

std::string TranscriptMarkdown(const std::vector<CapturedStep>& steps,
                               const std::vector<std::string>& names, std::string_view heading,
                               const EnglishTables& tables) {
  std::string out = "# QZ観光案内システム: transcript\n\n";
  out += std::string(heading) + "\n";
  for (std::size_t i = 0; i < steps.size(); ++i) {
    const CapturedStep& step = steps[i];
    // With fewer names than steps, the remaining steps get an empty name.
    const std::string name = i < names.size() ? names[i] : "";
    out += "\n## Step " + std::to_string(step.info.step) + ": " + name + "\n\n";
    out += "At " + Moment(step.at) + " on the timeline.";
    if (const StepLine* line = tables.step(step.info.passStep)) out += " " + line->summary;
    out += "\n\n";
    if (!step.showsSomething()) {
      out += "*No text on the screen.*\n";
      continue;
    }
    out += "| Japanese | English |\n| --- | --- |\n";
    for (const CapturedText& t : step.texts) {
      if (t.prompt) continue;
      out += "| " + Cell(t.ja) + " | " + (t.en.empty() ? "—" : Cell(t.en)) + " |\n";
    }
  }
  return out;
}

}  // namespace qz::frontends
