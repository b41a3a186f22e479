/*
 * Splits a file held in memory into items for INPUT #. The constructor fixes where the data ends,
 * and each readItem call moves the shared position past one item and its separator.
 */
#include "platform/runtime/sequential_file.h"

#include <utility>

#include "platform/runtime/runtime_error.h"

namespace qz::runtime {
namespace {

constexpr char kEndOfFileMark = '\x1A';
constexpr char kQuote = '"';
constexpr char kComma = ',';
constexpr char kCr = '\r';
constexpr char kLf = '\n';

}  // namespace

SequentialInput::SequentialInput(std::string data) : data_(std::move(data)) {
  end_ = data_.find(kEndOfFileMark);
  if (end_ == std::string::npos) end_ = data_.size();
}

bool SequentialInput::atEnd() const { return pos_ >= end_; }

std::string SequentialInput::readItem(std::string_view where) {
  if (atEnd()) Raise(Err::InputPastEnd, where);

  // Reads at or past the end yield the end mark, so the lookaheads below stop there without bounds
  // checks of their own.
  const auto at = [this](std::size_t i) { return i < end_ ? data_[i] : kEndOfFileMark; };
  const auto skipBlanks = [&] {
    // A lone LF is dropped wherever it stands, so it may sit among the blanks too.
    while (at(pos_) == ' ' || at(pos_) == '\t' || at(pos_) == kLf) ++pos_;
  };
  const auto takeLineEnd = [&] {
    ++pos_;
    if (at(pos_) == kLf) ++pos_;
  };

  skipBlanks();
  std::string item;
  if (at(pos_) == kQuote) {
    ++pos_;
    // The search covers all the data, so the quote may lie beyond the end mark or be npos; either
    // way the item stops at end_.
    const std::size_t close = data_.find(kQuote, pos_);
    const std::size_t stop = close < end_ ? close : end_;
    item = data_.substr(pos_, stop - pos_);
    pos_ = stop < end_ ? stop + 1 : end_;
    skipBlanks();
    if (at(pos_) == kComma) {
      ++pos_;
    } else if (at(pos_) == kCr) {
      takeLineEnd();
    }
    return item;
  }

  while (!atEnd() && at(pos_) != kComma && at(pos_) != kCr) {
    if (at(pos_) != kLf) item += data_[pos_];
    ++pos_;
  }
  // For an all-blank item the search gives npos, and adding 1 wraps to 0, which erases everything.
  item.erase(item.find_last_not_of(' ') + 1);
  if (at(pos_) == kComma) {
    ++pos_;
  } else if (at(pos_) == kCr) {
    takeLineEnd();
  }
  return item;
}

}  // namespace qz::runtime
