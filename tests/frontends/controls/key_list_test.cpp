// The list of keys that F1 shows over the picture: the window's own keys (F12's
// screenshot, S's swap of displays) only where they do something, and in the page P
// only with autoplay.
#include <gtest/gtest.h>

#include "frontends/common/host_options.h"
#include "frontends/common/key_table.h"
#include "frontends/controls/show_controls.h"
#include "frontends/sources/autoplay_source.h"
#include "platform/machine/machine.h"

namespace qz::frontends {
namespace {

// The rows that the list's panel covers, down its left frame.
int PanelHeight(bool page, AutoplaySource* autoplay = nullptr) {
  machine::Machine machine;
  ShowControls presenter(machine, false, page);
  presenter.attach(nullptr, autoplay, nullptr, nullptr);
  presenter.press(HostKey::F1, false, false, false, 0);
  machine::Image frame{machine::kScreenWidth, machine::kScreenHeight,
                       std::vector<machine::Rgb>(static_cast<std::size_t>(machine::kScreenWidth) *
                                                 machine::kScreenHeight)};
  presenter.decorate(frame);
  int rows = 0;
  for (int y = 0; y < frame.height; ++y) {
    const machine::Rgb p = frame.pixels[static_cast<std::size_t>(y * frame.width + 16)];
    rows += p.r != 0 || p.g != 0 || p.b != 0;
  }
  return rows;
}

TEST(KeyList, ThePageLeavesOutTheWindowsOwnKeys) {
  int windowOnly = 0;
  for (const KeyEntry& k : KeyTable()) windowOnly += k.windowOnly;
  ASSERT_GT(windowOnly, 0);
  AutoplaySource autoplay(5, std::nullopt);
  const int window = PanelHeight(false), page = PanelHeight(true, &autoplay);
  ASSERT_GT(page, 0);
  EXPECT_EQ(window - page, windowOnly * 16) << "a line of 16 rows for each";
  EXPECT_EQ(PanelHeight(false, &autoplay), window) << "the window lists P either way";
  EXPECT_EQ(page - PanelHeight(true), 16) << "without autoplay the page leaves out P";
}

}  // namespace
}  // namespace qz::frontends
