// The run-time's byte-based string operations.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace qz::runtime {

// MID$: from start (1-based), length bytes or to the end; start below 1 is error 5.
std::string Mid(std::string_view s, int start, std::optional<int> length = {});
// RIGHT$: the last n bytes (all of them when n exceeds the length); n below 0 is error 5.
std::string Right(std::string_view s, int n);
// INSTR: 1-based position of the first occurrence, 0 when absent.
int Instr(std::string_view s, std::string_view find);
// Fixed-length assignment: copy at most `length` bytes, pad with blanks.
std::string Fixed(std::string_view s, std::size_t length);
// a-z and the full-width a-z (8281h-829Ah) to upper case; other bytes unchanged.
std::string UpperCase(std::string_view s);

}  // namespace qz::runtime
