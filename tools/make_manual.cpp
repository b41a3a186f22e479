// Writes the manual page from its template: the KEYS section's entries from the key
// table, so that the manual lists the keys --help and the F1 list show, and the
// version.
//   make_manual TEMPLATE OUTPUT VERSION
#include <cctype>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>
#include <string_view>

#include "frontends/common/key_table.h"

namespace {

using qz::frontends::KeyEntry;
using qz::frontends::KeyTable;

// Plain text as roff: backslashes and hyphens of options escaped, the options bold, a
// line never beginning with a control character.
std::string Roff(std::string_view text) {
  std::string out;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    const bool optionStart =
        text.substr(i).starts_with("--") && (i == 0 || text[i - 1] == ' ' || text[i - 1] == '(');
    if (optionStart) {
      std::size_t end = i + 2;
      while (end < text.size() &&
             (std::isalnum(static_cast<unsigned char>(text[end])) != 0 || text[end] == '-'))
        ++end;
      std::string name(text.substr(i, end - i));
      out += "\\fB";
      for (const char n : name) out += n == '-' ? std::string("\\-") : std::string(1, n);
      out += "\\fR";
      i = end - 1;
    } else if (c == '\\') {
      out += "\\e";
    } else if (c == '-') {
      out += "\\-";
    } else {
      out += c;
    }
  }
  if (!out.empty() && (out[0] == '.' || out[0] == '\'')) out.insert(0, "\\&");
  return out;
}

// Each key bold, the words between them not: "click on Ready" stays roman but for
// the name of what is clicked.
std::string KeysLine(std::string_view keys) {
  std::string out;
  while (!keys.empty()) {
    const std::size_t comma = keys.find(", ");
    std::string_view key = keys.substr(0, comma);
    keys = comma == std::string_view::npos ? std::string_view{} : keys.substr(comma + 2);
    if (!out.empty()) out += ", ";
    if (const std::size_t on = key.rfind(" on "); on != std::string_view::npos) {
      out += Roff(key.substr(0, on + 4)) + "\\fB" + Roff(key.substr(on + 4)) + "\\fR";
    } else {
      out += "\\fB" + Roff(key) + "\\fR";
    }
  }
  return out;
}

std::string KeysSection() {
  std::string out;
  for (const KeyEntry& entry : KeyTable()) {
    out += ".TP\n" + KeysLine(entry.keys) + "\n";
    const std::string_view text = entry.manual.empty() ? entry.help : entry.manual;
    // A sentence a line, as roff sources keep them.
    std::string_view rest = text;
    while (!rest.empty()) {
      std::size_t end = rest.find(". ");
      end = end == std::string_view::npos ? rest.size() : end + 1;
      out += Roff(rest.substr(0, end)) + "\n";
      rest = rest.substr(end);
      while (rest.starts_with(' ')) rest.remove_prefix(1);
    }
  }
  return out;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 4) {
    std::cerr << "usage: make_manual TEMPLATE OUTPUT VERSION\n";
    return 2;
  }
  std::ifstream in(argv[1]);
  if (!in) {
    std::cerr << "make_manual: cannot read " << argv[1] << "\n";
    return 1;
  }
  std::ostringstream page;
  for (std::string line; std::getline(in, line);) {
    if (line == "@KEYS@") {
      page << KeysSection();
      continue;
    }
    for (std::size_t at; (at = line.find("@VERSION@")) != std::string::npos;)
      line.replace(at, 9, argv[3]);
    page << line << "\n";
  }
  std::ofstream out(argv[2], std::ios::binary);
  out << page.str();
  if (!out.flush()) {
    std::cerr << "make_manual: cannot write " << argv[2] << "\n";
    return 1;
  }
  return 0;
}
