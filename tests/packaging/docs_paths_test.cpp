// The README and the docs name the tree's files and folders: each one named must be
// there, so that a reader who follows a name finds it.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <regex>
#include <set>
#include <string>
#include <vector>

namespace qz {
namespace {

namespace fs = std::filesystem;

const fs::path kRoot = QZ_SOURCE_DIR;

std::string Read(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Names of outputs and of installed files, not of the tree.
bool NamesNoSource(const std::string& name) {
  static const std::regex kPlaceholder(R"(NNNN|NAME|DIR|FILE|\*|\.\.\.|^/|^build|^out/|^\./out)");
  return std::regex_search(name, kPlaceholder);
}

// A name as the docs write it: from the project's root, or inside src/, src/frontends/
// or src/platform/ as docs/architecture.md writes them, with or without the file's
// ending (`sources/script_source` for its .h and .cpp).
bool Exists(std::string name) {
  if (name.starts_with("./")) name.erase(0, 2);
  while (!name.empty() && (name.back() == '.' || name.back() == ',')) name.pop_back();
  for (const char* base : {"", "src/", "src/frontends/", "src/platform/"}) {
    const fs::path path = kRoot / (base + name);
    if (fs::exists(path)) return true;
    if (path.has_parent_path() && fs::is_directory(path.parent_path())) {
      for (const auto& entry : fs::directory_iterator(path.parent_path()))
        if (entry.path().stem() == path.filename()) return true;
    }
  }
  return false;
}

// What the README and docs/ write in backticks with a slash in it, or as a path that
// begins at one of the tree's top folders.
std::set<std::string> NamedPaths(const std::string& text, bool relativeNamesToo) {
  static const std::regex kTicked("`([A-Za-z0-9_.][A-Za-z0-9_./-]*/[A-Za-z0-9_./-]*)`");
  static const std::regex kRooted(
      R"((?:^|[\s(])((?:src|tests|tools|assets|docs|bench|cmake|data)/[A-Za-z0-9_./-]*[A-Za-z0-9_/]))");
  static const std::regex kTopFolder(R"(^(\./)?(src|tests|tools|assets|docs|bench|cmake|data)/|^\./)");
  std::set<std::string> names;
  for (const std::regex* pattern : {&kTicked, &kRooted}) {
    for (std::sregex_iterator it(text.begin(), text.end(), *pattern), end; it != end; ++it) {
      const std::string name = (*it)[1];
      if (NamesNoSource(name)) continue;
      if (!relativeNamesToo && !std::regex_search(name, kTopFolder)) continue;
      names.insert(name);
    }
  }
  return names;
}

TEST(DocsPaths, EveryNamedSourcePathExists) {
  struct Doc {
    const char* path;
    bool relativeNamesToo;  // it names files inside src/ without the prefix
  };
  const Doc docs[] = {{"README.md", false}, {"docs/architecture.md", true}};
  for (const Doc& doc : docs) {
    const std::string text = Read(kRoot / doc.path);
    ASSERT_FALSE(text.empty()) << doc.path;
    for (const std::string& name : NamedPaths(text, doc.relativeNamesToo))
      EXPECT_TRUE(Exists(name)) << doc.path << " names " << name << ", which is not in the tree";
  }
}

TEST(DocsPaths, FindsTheNamesItChecks) {
  const std::string text =
      "see `src/frontends/web/`, `observers/dump_writer`, tools/setup.sh and `DIR/NNNN.png`\n";
  const std::set<std::string> all = NamedPaths(text, true);
  const std::set<std::string> expected = {"src/frontends/web/", "observers/dump_writer",
                                          "tools/setup.sh"};
  EXPECT_EQ(all, expected);
  EXPECT_TRUE(Exists("observers/dump_writer"));
  EXPECT_TRUE(Exists("tools/setup.sh"));
  EXPECT_FALSE(Exists("src/platform/web/"));
  EXPECT_FALSE(Exists("observers/no_such_writer"));
}

}  // namespace
}  // namespace qz
