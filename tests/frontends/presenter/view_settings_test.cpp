// The file that keeps the view's notes size: read back as written, and a file that
// cannot be read or understood leaves the defaults with a warning, never an end.
#include "frontends/presenter/view_settings.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <sstream>

namespace qz::frontends {
namespace {

namespace fs = std::filesystem;

// The folder's name carries the process id, so test processes running side by side keep apart.
// SetUp clears what is there and does not make the folder again, so a test starts with it absent.
class ViewSettingsFile : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = fs::path(::testing::TempDir()) / ("qz-view-settings-" + std::to_string(getpid()));
    fs::remove_all(dir_);
  }
  void TearDown() override {
    // Owner rights are added to those the folder has, so that the removal below can list and empty
    // it.
    fs::permissions(dir_, fs::perms::owner_all, fs::perm_options::add);
    fs::remove_all(dir_);
  }
  fs::path dir_;
};

TEST_F(ViewSettingsFile, WrittenAndReadBack) {
  // Neither the folder nor qzpresent in it exists yet, so the first save has to succeed without
  // them.
  const fs::path path = dir_ / "qzpresent" / "view.conf";
  std::ostringstream warnings;
  EXPECT_EQ(LoadViewSettings(path, warnings), ViewSettings{}) << "no file: the defaults";
  ASSERT_TRUE(SaveViewSettings(path, {3}, warnings));
  EXPECT_EQ(LoadViewSettings(path, warnings).notesSize, 3);
  ASSERT_TRUE(SaveViewSettings(path, {-2}, warnings));
  EXPECT_EQ(LoadViewSettings(path, warnings).notesSize, -2);
  // One stream collects from every call above, so the load with no file must have been silent too.
  EXPECT_EQ(warnings.str(), "");
}

TEST_F(ViewSettingsFile, WhatCannotBeReadLeavesTheDefaults) {
  fs::create_directories(dir_);
  const struct {
    const char* text;
    int size;
    const char* says;
  } cases[] = {
      {"notes-size=2\nnotes-size=x\n", 2, "line 2 is not understood"},
      {"notes-size=99\n", 0, "line 1 is not understood"},
      {"colour=red\n# a comment\n", 0, "line 1 is not understood"},
      {"\xFF\xFE\n", 0, "line 1 is not understood"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    // The unnamed stream closes at the end of the statement, so the text is on disk before the
    // load.
    std::ofstream(dir_ / "view.conf") << c.text;
    std::ostringstream warnings;
    EXPECT_EQ(LoadViewSettings(dir_ / "view.conf", warnings).notesSize, c.size);
    EXPECT_NE(warnings.str().find(c.says), std::string::npos) << warnings.str();
  }
  // A folder where the file should be, and a file that cannot be opened.
  fs::create_directories(dir_ / "folder.conf");
  std::ostringstream warnings;
  EXPECT_EQ(LoadViewSettings(dir_ / "folder.conf", warnings), ViewSettings{});
  EXPECT_NE(warnings.str().find("cannot read"), std::string::npos) << warnings.str();
  // Root opens a file whatever its mode bits say, so the check would fail there.
  if (geteuid() != 0) {
    std::ofstream(dir_ / "locked.conf") << "notes-size=1\n";
    chmod((dir_ / "locked.conf").c_str(), 0);
    std::ostringstream locked;
    EXPECT_EQ(LoadViewSettings(dir_ / "locked.conf", locked), ViewSettings{});
    EXPECT_NE(locked.str().find("cannot read"), std::string::npos);
  }
  // And one that cannot be written says so.
  std::ostringstream unwritable;
  EXPECT_FALSE(SaveViewSettings(dir_ / "folder.conf", {1}, unwritable));
  EXPECT_NE(unwritable.str().find("cannot write"), std::string::npos);
}

TEST(ViewSettingsPath, FromXdgConfigHomeOrHome) {
  const char* xdg = std::getenv("XDG_CONFIG_HOME");
  const char* home = std::getenv("HOME");
  // The values are copied because setenv may invalidate what getenv returned; the pointers
  // themselves are used later just to tell set from unset.
  const std::string savedXdg = xdg ? xdg : "", savedHome = home ? home : "";
  setenv("XDG_CONFIG_HOME", "/cfg", 1);
  EXPECT_EQ(ViewSettingsPath(), fs::path("/cfg/qzpresent/view.conf"));
  setenv("XDG_CONFIG_HOME", "relative", 1);  // not absolute: ignored, as XDG asks
  setenv("HOME", "/home/p", 1);
  EXPECT_EQ(ViewSettingsPath(), fs::path("/home/p/.config/qzpresent/view.conf"));
  unsetenv("XDG_CONFIG_HOME");
  unsetenv("HOME");
  EXPECT_EQ(ViewSettingsPath(), std::nullopt);
  // A variable that was unset before is left unset, as the lines above made it.
  if (xdg) setenv("XDG_CONFIG_HOME", savedXdg.c_str(), 1);
  if (home) setenv("HOME", savedHome.c_str(), 1);
}

}  // namespace
}  // namespace qz::frontends
