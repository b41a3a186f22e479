// Sequential input of the language run-time: the file read as items by its rules
// for INPUT #. The whole file is read into memory at open.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace qz::runtime {

class SequentialInput {
 public:
  explicit SequentialInput(std::string data);

  // True when nothing is left before the physical end or the end-of-file mark (1Ah).
  bool atEnd() const;
  // The next item: leading blanks and tabs skipped; a quoted item runs to the next
  // quote (then blanks and one comma or line end are consumed); any other item runs
  // to the next comma or CR, trailing blanks dropped, a LF right after the CR taken
  // with it, a LF elsewhere dropped. An empty line is an empty item. Reading at the
  // end is run-time error 62, raised as arising in `where`.
  std::string readItem(std::string_view where = "INPUT #");

 private:
  std::string data_;
  std::size_t pos_ = 0;
  std::size_t end_;  // the physical end or the first 1Ah
};

}  // namespace qz::runtime
