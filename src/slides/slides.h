// The screens of the presentation, each a fixed script of drawing and pauses.
#pragma once

#include <string>

namespace qz::program::slides {

void TitleSlide();
void ProposalSlides();
void SystemOverviewDiagram();
void FunctionOverviewDiagram();
void DemoIntroSlide();
void LanguageChoiceScreen();
void GuidanceMenuScreen();
void ClosingScreen();

// Closing screen's pieces.
void DrawPictureCell(const std::string& letter);
void RowChime();

}  // namespace qz::program::slides
