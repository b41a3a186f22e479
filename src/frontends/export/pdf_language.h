// The language of a PDF document in its catalogue (/Lang), which cairo does not write:
// screen readers and search read the text in it.
#pragma once

#include <string>

namespace qz::frontends {

std::string WithLanguage(const std::string& pdf, const char* language);

}  // namespace qz::frontends
