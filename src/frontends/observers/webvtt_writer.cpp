/*
 * Turns the steps captured during a run into WebVTT subtitles, written in one go when the run
 * ends. Cue text is escaped and cues without text or length are dropped before numbering.
 */
#include "frontends/observers/webvtt_writer.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "frontends/common/text_capture.h"
#include "frontends/observers/file_output.h"

namespace qz::frontends {
namespace {

std::string Timestamp(double seconds) {
  // Rounded to whole milliseconds before splitting, so 59.9996 s becomes 00:01:00.000 and the
  // seconds never show 60.
  const auto ms = static_cast<long long>(std::llround(std::max(seconds, 0.0) * 1000));
  char text[32];
  std::snprintf(text, sizeof text, "%02lld:%02lld:%02lld.%03lld", ms / 3600000, ms / 60000 % 60,
                ms / 1000 % 60, ms % 1000);
  return text;
}

std::string Escaped(const std::string& text) {
  std::string out;
  bool lineEmpty = true;
  for (const char c : text) {
    if (c == '\r') continue;
    // A blank line would end the cue in WebVTT, so empty lines are dropped: "a\n\nb" becomes
    // "a\nb".
    if (c == '\n') {
      if (!lineEmpty) out += '\n';
      lineEmpty = true;
      continue;
    }
    lineEmpty = false;
    if (c == '&') {
      out += "&amp;";
    } else if (c == '<') {
      out += "&lt;";
    } else if (c == '>') {
      out += "&gt;";
    } else {
      out += c;
    }
  }
  while (!out.empty() && out.back() == '\n') out.pop_back();
  return out;
}

}  // namespace

std::string WebVtt(std::span<const Cue> cues) {
  std::string out = "WEBVTT\n";
  int number = 0;
  for (const Cue& cue : cues) {
    const std::string text = Escaped(cue.text);
    // Skipped cues use up no number, so the numbering has no gaps; the negated comparison also
    // drops NaN times.
    if (text.empty() || !(cue.end > cue.start)) continue;
    out += "\n" + std::to_string(++number) + "\n" + Timestamp(cue.start) + " --> " +
           Timestamp(cue.end) + "\n" + text + "\n";
  }
  return out;
}

void WriteWebVtt(const std::filesystem::path& path, std::span<const Cue> cues) {
  WriteFileReplacing(path, WebVtt(cues));
}

void SubtitleWriter::runEnded(double end, const machine::Machine& machine) {
  capture_.runEnded(end, machine);
  try {
    WriteWebVtt(path_, SubtitleCues(capture_.steps(), end));
  } catch (const std::exception& e) {
    throw runtime::OutputError(e.what());
  }
}

}  // namespace qz::frontends
