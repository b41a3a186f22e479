// Module CHRPRC01: enlarged text from the character generator's glyphs, the
// user-defined characters and their font file, and frames of text attributes.
// Arguments are passed by reference and read only (literals bind as temporaries).
#pragma once

#include <cstdint>
#include <string>

namespace qz::chrprc01 {

void DrawBigText(const std::int16_t& x, const std::int16_t& y, const std::string& text,
                 const std::int16_t& xScale, const std::int16_t& yScale, const std::int16_t& colour,
                 const std::int16_t& slant);
void DefineGaiji(const std::int16_t& code, const std::string& pattern);
void DrawTextFrame(const std::int16_t& row1, const std::int16_t& col1, const std::int16_t& row2,
                   const std::int16_t& col2);
void FillTextColour(const std::int16_t& row1, const std::int16_t& col1, const std::int16_t& row2,
                    const std::int16_t& col2, const std::int16_t& colour);

// Start-up's loading of the user-defined characters from DAT\MNT.DAT.
void LoadFontFile();

}  // namespace qz::chrprc01
