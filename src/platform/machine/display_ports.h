// The display's I/O ports that the program drives directly: the mode flip-flops at
// 68h and the character generator's code, line and pattern ports.
#pragma once

#include <cstdint>
#include <vector>

namespace qz::machine {

class CharGenerator;

namespace port {
inline constexpr int kMode = 0x68;
inline constexpr int kCodeLow = 0xA1;
inline constexpr int kCodeHigh = 0xA3;
inline constexpr int kLine = 0xA5;
inline constexpr int kPattern = 0xA9;
}  // namespace port

namespace mode {
inline constexpr int kVerticalLine = 0x00;  // attribute bit 4 shows as a vertical line
inline constexpr int kCodeAccess = 0x0A;
inline constexpr int kDotAccess = 0x0B;
}  // namespace mode

struct PortAccess {
  bool write;
  int port;
  int value;
  bool operator==(const PortAccess&) const = default;
};

class DisplayPorts {
 public:
  explicit DisplayPorts(CharGenerator& cg) : cg_(cg) {}

  // Port 68h writes flip-flop (value >> 1) & 7 to value & 1: flip-flop 0 is the
  // attribute bit 4 mode (0 vertical line, 1 simple graphics; 1 at start), flip-flop
  // 5 is dot access (1) or code access (0; 0 at start). The pattern port reads and
  // writes glyph bytes only under dot access; elsewhere it reads 0 and ignores writes.
  void out(int port, int value);
  int in(int port);

  bool dotAccess() const { return dotAccess_; }
  bool verticalLineMode() const { return verticalLine_; }
  std::uint16_t selectedCode() const;

  // As at power-on.
  void reset() {
    codeLow_ = codeHigh_ = line_ = 0;
    dotAccess_ = verticalLine_ = false;
  }

  // Tests watch the port sequence through this; null means no trace.
  void setTrace(std::vector<PortAccess>* trace) { trace_ = trace; }

 private:
  CharGenerator& cg_;
  int codeLow_ = 0;
  int codeHigh_ = 0;  // as written to A3h: row byte - 20h
  int line_ = 0;      // as written to A5h: line + 20h for the left half
  bool dotAccess_ = false;
  bool verticalLine_ = false;
  std::vector<PortAccess>* trace_ = nullptr;
};

}  // namespace qz::machine
