// What the page gives a reader, as its script takes it apart.
#include "frontends/web/page_reading.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace qz::frontends::web {
namespace {

TEST(PageReading, TextsGoToThePageApartByControlCharacters) {
  EXPECT_EQ(EncodeTexts({}), "");
  EXPECT_EQ(EncodeTexts({{"駅", "station"}, {"QZ", ""}}), "駅\x1fstation\x1eQZ\x1f");
}

}  // namespace
}  // namespace qz::frontends::web
