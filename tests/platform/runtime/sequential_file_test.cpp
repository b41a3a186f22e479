/*
 * Feeds byte strings to SequentialInput and compares the items that come out, in order. Commas and
 * carriage returns separate items, quotes protect what lies between them, and 1Ah ends the data
 * wherever it stands. Callers ask atEnd before each readItem, since reading past the last item
 * raises error 62.
 */
#include "platform/runtime/sequential_file.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/runtime/runtime_error.h"

namespace qz::runtime {
namespace {

// Every item up to the end, as a loader that checks atEnd before each read sees them.
std::vector<std::string> ReadAll(SequentialInput& in) {
  std::vector<std::string> items;
  while (!in.atEnd()) items.push_back(in.readItem());
  return items;
}

TEST(SequentialInput, ItemRules) {
  struct Case {
    const char* name;
    std::string data;
    std::vector<std::string> items;
  };
  // A trailing comma leaves one more empty item: "a,,b," followed by CR LF gives a, empty, b,
  // empty. Line feeds outside quotes simply vanish, so "a\nb" is the single item ab, while inside
  // quotes they are kept.
  const Case cases[] = {
      {"empty file", "", {}},
      {"only the end mark", "\x1A", {}},
      {"CR LF after the last record", "7622,ABCD\r\n7631,EF\r\n", {"7622", "ABCD", "7631", "EF"}},
      {"extra empty line", "7622,ABCD\r\n\r\n", {"7622", "ABCD", ""}},
      {"no line end at the physical end", "a,b", {"a", "b"}},
      {"CR alone ends a line", "a\rb\r", {"a", "b"}},
      {"leading blanks and tabs, trailing blanks", "  a  , \tb c  \r\n", {"a", "b c"}},
      {"lone LF neither ends nor joins", "a\nb,\nc\n\r\n", {"ab", "c"}},
      {"LF-only lines run together", "76\n22,AB\n", {"7622", "AB"}},
      {"empty items between commas", "a,,b,\r\n", {"a", "", "b", ""}},
      {"empty line between records", "1,2\r\n\r\n3,4\r\n", {"1", "2", "", "3", "4"}},
      {"blanks at the physical end", "a,   ", {"a", ""}},
      {"quoted items", "\"7622\",\"AB\"\r\n\"7631\" , \"CD\"  \r\n", {"7622", "AB", "7631", "CD"}},
      {"quoted item keeps commas, blanks and line ends", "\" x,y\r\nz \",w", {" x,y\r\nz ", "w"}},
      {"quoted item at a CR alone", "\"a\"\r\"b\"", {"a", "b"}},
      {"unterminated quote runs to the end", "\"abc,d\r\n", {"abc,d\r\n"}},
      {"text after a closing quote starts the next item", "\"ab\"cd,e", {"ab", "cd", "e"}},
      {"quote inside an unquoted item", "a\"b,c", {"a\"b", "c"}},
      {"end mark inside a line", "a,b\x1A,c\r\n", {"a", "b"}},
      {"end mark inside quotes", "\"ab\x1A\",c", {"ab"}},
      {"end mark after CR, before LF", "a\r\x1A\n", {"a"}},
  };
  for (const auto& c : cases) {
    SequentialInput in(c.data);
    EXPECT_EQ(ReadAll(in), c.items) << c.name;
  }
}

TEST(SequentialInput, ReadingAtTheEndIsError62) {
  // An odd number of items: the pattern of the last pair is missing.
  SequentialInput in("7622,ABCD\r\n\r\n");
  // The second read also takes the CR LF after ABCD. The remaining CR LF is still an item, an
  // empty one, so the end is not reached yet.
  in.readItem();
  in.readItem();
  EXPECT_FALSE(in.atEnd());
  EXPECT_EQ(in.readItem(), "");
  EXPECT_TRUE(in.atEnd());
  try {
    // The argument comes back as where() in the error, naming the place that read too far.
    in.readItem("LoadFontFile");
    FAIL() << "no error";
  } catch (const RuntimeError& e) {
    EXPECT_EQ(e.number(), 62);
    EXPECT_EQ(e.where(), "LoadFontFile");
  }
  // Stays at the end: a second read fails the same way.
  EXPECT_THROW(in.readItem(), RuntimeError);

  // The literal is split because a hex escape takes every hex digit that follows, and 7622 would
  // be swallowed into it. Here the mark comes first, so the record behind it is never seen.
  SequentialInput empty(
      "\x1A"
      "7622,AB\r\n");
  EXPECT_TRUE(empty.atEnd());
  EXPECT_THROW(empty.readItem(), RuntimeError);
}

}  // namespace
}  // namespace qz::runtime
