/*
 * Turns UTF-8 into the one-byte-per-column text that the fixed-width glyphs need, and cuts or
 * wraps it. Clipped and Wrapped count bytes as columns, so text that may hold anything beyond
 * ASCII has to go through PlainAscii first.
 */
#include "frontends/controls/host_text.h"

#include <algorithm>
#include <iterator>
#include <utility>

#include "frontends/common/host_keys.h"

namespace qz::frontends {

std::string PlainAscii(std::string_view utf8) {
  static constexpr std::pair<std::string_view, std::string_view> kPlain[] = {
      {"\u2018", "'"},  {"\u2019", "'"},   {"\u201C", "\""}, {"\u201D", "\""}, {"\u2013", "-"},
      {"\u2014", "--"}, {"\u2026", "..."}, {"\u00A0", " "},  {"\u00D7", "x"},  {"\u2192", "->"},
      {"\u00B7", "-"},  {"\u2212", "-"},   {"\u2022", "-"},  {"\u30FB", "-"},
  };
  std::string out;
  std::size_t i = 0;
  while (i < utf8.size()) {
    const auto lead = static_cast<unsigned char>(utf8[i]);
    if (lead < 0x80) {
      out += utf8[i++];
      continue;
    }
    // A sequence broken off at the end of the text is shortened to the bytes that are left.
    const std::size_t n = std::min(Utf8Length(lead), utf8.size() - i);
    const std::string_view ch = utf8.substr(i, n);
    i += n;
    const auto plain = std::find_if(std::begin(kPlain), std::end(kPlain),
                                    [&](const auto& p) { return p.first == ch; });
    out += plain != std::end(kPlain) ? plain->second : "?";
  }
  return out;
}

std::string Clipped(std::string text, std::size_t columns) {
  if (text.size() > columns) text.resize(columns);
  return text;
}

std::vector<std::string> Wrapped(std::string_view text, std::size_t columns) {
  std::vector<std::string> lines;
  std::string line;
  std::size_t i = 0;
  while (i < text.size()) {
    if (text[i] == '\n') {
      // A newline ends the line even when it is empty, so blank lines survive; one at the very end
      // adds no further line.
      lines.push_back(std::move(line));
      line.clear();
      ++i;
      continue;
    }
    if (text[i] == ' ') {
      ++i;
      continue;
    }
    const std::size_t end = std::min(text.find_first_of(" \n", i), text.size());
    std::string word(text.substr(i, end - i));
    i = end;
    // The 1 is the space between: with 10 columns, "hello" takes a 4-letter word after it but not
    // a 5-letter one.
    if (!line.empty() && line.size() + 1 + word.size() > columns) {
      lines.push_back(std::move(line));
      line.clear();
    }
    if (!line.empty()) line += ' ';
    line += word;
    if (line.size() > columns) line.resize(columns);
  }
  if (!line.empty()) lines.push_back(std::move(line));
  return lines;
}

}  // namespace qz::frontends
