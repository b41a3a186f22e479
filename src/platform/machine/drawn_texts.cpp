#include "platform/machine/drawn_texts.h"

#include <algorithm>
#include <cstdlib>
#include <utility>

namespace qz::machine {
namespace {

struct Box {
  int left, top, right, bottom;
};

// On the plane, corners in order; nullopt when nothing of it is on the plane.
std::optional<Box> Clipped(int x1, int y1, int x2, int y2) {
  Box b{std::min(x1, x2), std::min(y1, y2), std::max(x1, x2), std::max(y1, y2)};
  b.left = std::max(b.left, 0);
  b.top = std::max(b.top, 0);
  b.right = std::min(b.right, kScreenWidth - 1);
  b.bottom = std::min(b.bottom, kScreenHeight - 1);
  if (b.left > b.right || b.top > b.bottom) return std::nullopt;
  return b;
}

}  // namespace

void DrawnTexts::dotAccess(bool on) {
  if (on && !run_) {
    run_.emplace();
    newCode_ = false;
  } else if (!on && run_) {
    finishRun();
  }
}

void DrawnTexts::codeSelected() { newCode_ = true; }

void DrawnTexts::patternRead(std::uint16_t code) {
  if (!run_) return;
  // A glyph is read a line at a time: the first read after a selection is a character.
  if (newCode_ || run_->codes.empty()) run_->codes.push_back(code);
  newCode_ = false;
}

void DrawnTexts::drawn(int x1, int y1, int x2, int y2, int colour, LineKind kind) {
  const auto box = Clipped(x1, y1, x2, y2);
  if (!box) return;
  if (run_) {
    EnlargedText& t = *run_;
    if (t.right < t.left) {
      t.left = box->left, t.top = box->top, t.right = box->right, t.bottom = box->bottom;
      t.dotWidth = std::abs(x2 - x1) + 1;
      t.dotHeight = std::abs(y2 - y1) + 1;
      t.colour = colour & 15;
    } else {
      t.left = std::min(t.left, box->left), t.top = std::min(t.top, box->top);
      t.right = std::max(t.right, box->right), t.bottom = std::max(t.bottom, box->bottom);
    }
    return;
  }
  if (kind != LineKind::FilledBox) return;
  // Painted over whole: the text is gone from the screen.
  std::erase_if(texts_, [&](const EnlargedText& t) {
    return t.left >= box->left && t.right <= box->right && t.top >= box->top &&
           t.bottom <= box->bottom;
  });
}

void DrawnTexts::clear() { texts_.clear(); }

void DrawnTexts::finishRun() {
  EnlargedText t = std::move(*run_);
  run_.reset();
  // A run that only wrote patterns defined characters; one with no dots shows nothing.
  if (t.codes.empty() || t.right < t.left) return;
  texts_.push_back(std::move(t));
  if (texts_.size() > kMaxTexts) texts_.pop_front();
}

}  // namespace qz::machine
