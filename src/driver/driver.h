// The presentation driver: start-up, the slide cycle, the pause prompt and the quit
// dialog.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

namespace qz::program::driver {

// The program's entry: start-up, the slide cycle and the end.
void Main();
// The program as DOS starts it: its static storage all zero, then Main. Every run
// begins here, so that a run in the same process starts as a fresh one.
void Start();
// Another whole run of the program (which begins at Start) made while this one waits
// at a yield point, as the step album's unseen pass is: this run's static storage is
// the same afterwards, however the other run ends.
void RunNested(const std::function<void()>& run);

void PausePrompt();
void QuitDialog();

// Start-up's rules, on their own for the tests.
void FillPictureTables();
std::int16_t DelayFactorFrom(std::string_view commandLine);
std::string DateLabelFrom(std::string_view date);

}  // namespace qz::program::driver
