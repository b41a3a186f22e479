// LoadFontFile: start-up's reading of the user-defined glyphs from DAT\MNT.DAT.
#include <string>

#include "chrprc01/chrprc01.h"
#include "platform/runtime/number_text.h"
#include "platform/runtime/services.h"

namespace qz::chrprc01 {
namespace {

constexpr int kFontFileNumber = 1;
constexpr std::string_view kFontFileName = "MNT.DAT";

// File 1 is freed also when a run-time error leaves the loop.
class OpenFile {
 public:
  OpenFile(int number, std::string_view dosPath) : number_(number) {
    runtime::OpenForInput(number_, dosPath);
  }
  ~OpenFile() {
    if (open_) {
      try {
        runtime::CloseFile(number_);
      } catch (...) {
      }
    }
  }
  OpenFile(const OpenFile&) = delete;
  OpenFile& operator=(const OpenFile&) = delete;

  void close() {
    open_ = false;
    runtime::CloseFile(number_);
  }

 private:
  int number_;
  bool open_ = true;
};

}  // namespace

void LoadFontFile() {
  const runtime::RoutineScope routine("LoadFontFile");
  std::string dir = runtime::Environment("DAT");
  if (!dir.empty() && dir.back() != '\\') dir += '\\';

  OpenFile file(kFontFileNumber, dir + std::string(kFontFileName));
  while (!runtime::AtEndOfFile(kFontFileNumber)) {
    // The pairing runs over items, not lines: an odd item count ends in error 62.
    const std::string codeText = runtime::InputItem(kFontFileNumber);
    const std::string patternText = runtime::InputItem(kFontFileNumber);
    const std::int16_t code = runtime::NearestInt16(runtime::HexFromText(codeText));
    DefineGaiji(code, patternText);
  }
  file.close();
}

}  // namespace qz::chrprc01
