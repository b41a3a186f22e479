#include "frontends/observers/webvtt_writer.h"

#include <gtest/gtest.h>

namespace qz::platform {
namespace {

TEST(WebVtt, CuesInOrderWithMillisecondTimesAndTheirTextEscaped) {
  const std::vector<Cue> cues = {
      {0.0334, 6.3466, "QZ Sightseeing Guidance System\nMinato dav"},
      {6.3466, 3725.0005, "<Current Problems> & A --> B"},
      {3725.0005, 3725.0005, "an empty moment is left out"},
      {3726, 3727, "\n\nblank lines\n\n\nwould end the cue\n"},
      {3727, 3728, "\n"},
  };
  EXPECT_EQ(WebVtt(cues),
            "WEBVTT\n"
            "\n1\n00:00:00.033 --> 00:00:06.347\nQZ Sightseeing Guidance System\nMinato dav\n"
            "\n2\n00:00:06.347 --> 01:02:05.001\n&lt;Current Problems&gt; &amp; A --&gt; B\n"
            "\n3\n01:02:06.000 --> 01:02:07.000\nblank lines\nwould end the cue\n");
  EXPECT_EQ(WebVtt({}), "WEBVTT\n");
}

}  // namespace
}  // namespace qz::platform
