// ./run.sh as a newcomer first runs it, without a display: in a copy of the tree whose
// set-up step is already done (the build under test stands for its build/).
#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>

#include "support/child_process.h"
#include "support/output_files.h"

namespace qz {
namespace {

namespace fs = std::filesystem;

TEST(RunScript, WithoutADisplayWritesOnePassItsDumpsAndItsSound) {
  const fs::path tree = fs::temp_directory_path() / ("qz-run-script-" + std::to_string(getpid()));
  fs::remove_all(tree);
  fs::create_directories(tree / "tools");
  fs::create_directories(tree / "build" / "src");
  fs::copy_file(fs::path(QZ_SOURCE_DIR) / "run.sh", tree / "run.sh");
  {
    std::ofstream setup(tree / "tools" / "setup.sh");
    setup << "#!/bin/sh\n# The packages are there and the build is made.\n";
  }
  fs::permissions(tree / "tools" / "setup.sh", fs::perms::owner_exec, fs::perm_options::add);
  fs::create_directory_symlink(fs::path(QZ_SOURCE_DIR) / "assets", tree / "assets");
  fs::create_symlink(QZ_EXE, tree / "build" / "src" / "qzpresent");
  // What an earlier run left: the script starts afresh.
  fs::create_directories(tree / "out");
  std::ofstream(tree / "out" / "0099.png") << "old";

  auto env = test::ProgramEnvironment();  // no display
  env.erase("DAT");                       // run.sh's own
  test::Child child({"./run.sh"}, env, tree);
  const auto status = child.wait(std::chrono::minutes(2));
  ASSERT_TRUE(status) << "still running";
  EXPECT_EQ(*status, 0) << child.err();

  int pngs = 0, jsons = 0;
  for (const auto& entry : fs::directory_iterator(tree / "out")) {
    pngs += entry.path().extension() == ".png";
    jsons += entry.path().extension() == ".json";
  }
  EXPECT_EQ(pngs, 29);
  EXPECT_EQ(jsons, 29);
  EXPECT_TRUE(fs::exists(tree / "out" / "0029.json"));
  for (const auto& problem : test::IncompleteFiles(tree / "out")) ADD_FAILURE() << problem;
  const auto wav = test::CheckWav(tree / "out" / "sound.wav");
  EXPECT_TRUE(wav.complete) << "sound.wav: " << wav.why;
  EXPECT_GT(wav.samples, 44100u * 10) << "seconds of sound";
  EXPECT_NE(child.out().find("Wrote 29 screens"), std::string::npos) << child.out();
  fs::remove_all(tree);
}

}  // namespace
}  // namespace qz
