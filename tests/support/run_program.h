// Runs the built qzpresent as a user would, and reads what it wrote.
#pragma once

#include <filesystem>
#include <map>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

namespace qz::test {

struct ProgramRun {
  int status = -1;
  std::string out;                    // standard output
  std::string err;                    // standard error
  std::filesystem::path dir;          // the run's folder: dumps in dir/dump, files beside
  std::vector<nlohmann::json> steps;  // the JSON dumps in order
};

struct ProgramSetup {
  std::vector<std::string> args;           // after the executable; --headless is added
  std::string script;                      // written to a file and passed when not empty
  std::map<std::string, std::string> env;  // besides DAT (the shipped assets) and a fixed TZ
  bool dump = true;
  bool headless = true;
  bool datFromAssets = true;
};

// A fresh folder per call under the test temporary folder.
ProgramRun RunProgram(const ProgramSetup& setup);

// The step dumps of kind `kind`.
std::vector<nlohmann::json> StepsOfKind(const ProgramRun& run, std::string_view kind);

// Row r (1-25), columns c1..c2 of a dump's "vram": four hex digits a cell.
std::string VramCells(const nlohmann::json& step, int row, int c1, int c2);

}  // namespace qz::test
