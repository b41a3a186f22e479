// The keyboard buffer: each entry is one key as the key poll returns it (one or two
// characters: printable characters as typed, Enter as CR, Esc as 1Bh).
#pragma once

#include <deque>
#include <string>

namespace qz::machine {

class KeyBuffer {
 public:
  void push(std::string key) { keys_.push_back(std::move(key)); }
  // The oldest key, or "" when none is waiting.
  std::string poll() {
    if (keys_.empty()) return {};
    std::string key = std::move(keys_.front());
    keys_.pop_front();
    return key;
  }
  bool empty() const { return keys_.empty(); }
  void clear() { keys_.clear(); }
  std::size_t size() const { return keys_.size(); }

 private:
  std::deque<std::string> keys_;
};

}  // namespace qz::machine
