// Draws the desktop icons from the system's emblem in the font file: the glyph
// cells named on the command line, side by side, each dot a square of whole pixels
// (no smoothing), in the hicolor theme's sizes and as a scalable SVG.
//
//   make_icons MNT.DAT OUTDIR CODE[,CODE...]
//
// writes OUTDIR/hicolor/NxN/apps/qzpresent.png and
// OUTDIR/hicolor/scalable/apps/qzpresent.svg. The sign's dots are blue and the
// letters cut out of it white, so that it reads on light and dark panels alike;
// outside the sign the icon is transparent.
#include <png.h>

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <map>
#include <queue>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

constexpr int kCell = 16;
constexpr int kSizes[] = {16, 22, 24, 32, 48, 64, 128, 256};
constexpr std::uint8_t kSign[] = {0x1E, 0x58, 0xB4};
constexpr std::uint8_t kCutOut[] = {0xFF, 0xFF, 0xFF};
constexpr const char* kSignHex = "#1e58b4";
constexpr const char* kCutOutHex = "#ffffff";

enum class Dot { Outside, Sign, CutOut };

using Pattern = std::vector<std::vector<bool>>;  // [row][column]

// "CODE,PATTERN" lines; the pattern is the left half's 16 rows, then the right half's.
std::map<int, Pattern> ReadFontFile(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) throw std::runtime_error("cannot read " + path.string());
  std::map<int, Pattern> glyphs;
  for (std::string line; std::getline(in, line);) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    const auto comma = line.find(',');
    if (comma == std::string::npos) continue;
    const std::string hex = line.substr(comma + 1);
    if (hex.size() != 4 * kCell) throw std::runtime_error("short pattern in " + line);
    Pattern p(kCell, std::vector<bool>(kCell));
    for (int half = 0; half < 2; ++half) {
      for (int row = 0; row < kCell; ++row) {
        const int byte = std::stoi(
            hex.substr(static_cast<std::size_t>(2 * (half * kCell + row)), 2), nullptr, 16);
        for (int bit = 0; bit < 8; ++bit) p[row][half * 8 + bit] = (byte >> (7 - bit)) & 1;
      }
    }
    glyphs[std::stoi(line.substr(0, comma), nullptr, 16)] = std::move(p);
  }
  return glyphs;
}

// Unlit dots that the outside cannot reach (by rows and columns) are the cut-out.
std::vector<std::vector<Dot>> Classify(const Pattern& lit) {
  const int h = static_cast<int>(lit.size()), w = static_cast<int>(lit[0].size());
  std::vector<std::vector<Dot>> dots(h, std::vector<Dot>(w, Dot::CutOut));
  std::queue<std::pair<int, int>> todo;
  const auto reach = [&](int y, int x) {
    if (y < 0 || x < 0 || y >= h || x >= w || lit[y][x] || dots[y][x] == Dot::Outside) return;
    dots[y][x] = Dot::Outside;
    todo.emplace(y, x);
  };
  for (int x = 0; x < w; ++x) reach(0, x), reach(h - 1, x);
  for (int y = 0; y < h; ++y) reach(y, 0), reach(y, w - 1);
  while (!todo.empty()) {
    const auto [y, x] = todo.front();
    todo.pop();
    reach(y - 1, x), reach(y + 1, x), reach(y, x - 1), reach(y, x + 1);
  }
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x)
      if (lit[y][x]) dots[y][x] = Dot::Sign;
  return dots;
}

void WritePng(const fs::path& path, int size, const std::vector<std::vector<Dot>>& dots) {
  const int h = static_cast<int>(dots.size()), w = static_cast<int>(dots[0].size());
  const int scale = size / std::max(w, h);
  if (scale < 1)
    throw std::runtime_error("an emblem of " + std::to_string(w) + " x " + std::to_string(h) +
                             " dots does not fit an icon of " + std::to_string(size) + " pixels");
  const int x0 = (size - w * scale) / 2, y0 = (size - h * scale) / 2;
  std::vector<std::uint8_t> rgba(static_cast<std::size_t>(size) * size * 4, 0);
  for (int y = 0; y < h * scale; ++y) {
    for (int x = 0; x < w * scale; ++x) {
      const Dot d = dots[y / scale][x / scale];
      if (d == Dot::Outside) continue;
      const std::uint8_t* rgb = d == Dot::Sign ? kSign : kCutOut;
      std::uint8_t* px = &rgba[(static_cast<std::size_t>(y0 + y) * size + (x0 + x)) * 4];
      px[0] = rgb[0], px[1] = rgb[1], px[2] = rgb[2], px[3] = 0xFF;
    }
  }
  png_image png{};
  png.version = PNG_IMAGE_VERSION;
  png.width = static_cast<png_uint_32>(size);
  png.height = static_cast<png_uint_32>(size);
  png.format = PNG_FORMAT_RGBA;
  if (!png_image_write_to_file(&png, path.c_str(), 0, rgba.data(), 0, nullptr))
    throw std::runtime_error("cannot write " + path.string() + ": " + png.message);
}

// One rectangle per run of like dots in a row, in a viewBox of the glyph's dots.
void WriteSvg(const fs::path& path, const std::vector<std::vector<Dot>>& dots) {
  const int h = static_cast<int>(dots.size()), w = static_cast<int>(dots[0].size());
  const int side = std::max(w, h);
  std::ostringstream svg;
  svg << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
      << "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"" << side * 16 << "\" height=\""
      << side * 16 << "\" viewBox=\"0 0 " << side << ' ' << side
      << "\" shape-rendering=\"crispEdges\">\n"
      << "  <title>qzpresent</title>\n";
  const int x0 = (side - w) / 2, y0 = (side - h) / 2;
  for (const Dot kind : {Dot::Sign, Dot::CutOut}) {
    svg << "  <g fill=\"" << (kind == Dot::Sign ? kSignHex : kCutOutHex) << "\">\n";
    for (int y = 0; y < h; ++y) {
      for (int x = 0; x < w;) {
        if (dots[y][x] != kind) {
          ++x;
          continue;
        }
        int end = x;
        while (end < w && dots[y][end] == kind) ++end;
        svg << "    <rect x=\"" << x0 + x << "\" y=\"" << y0 + y << "\" width=\"" << end - x
            << "\" height=\"1\"/>\n";
        x = end;
      }
    }
    svg << "  </g>\n";
  }
  svg << "</svg>\n";
  std::ofstream out(path, std::ios::binary);
  out << svg.str();
  if (!out) throw std::runtime_error("cannot write " + path.string());
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 4) {
    std::cerr << "usage: make_icons MNT.DAT OUTDIR CODE[,CODE...]\n";
    return 2;
  }
  try {
    const auto glyphs = ReadFontFile(argv[1]);
    Pattern emblem(kCell);
    std::stringstream codes(argv[3]);
    for (std::string code; std::getline(codes, code, ',');) {
      const auto glyph = glyphs.find(std::stoi(code, nullptr, 16));
      if (glyph == glyphs.end()) throw std::runtime_error("no glyph " + code + " in " + argv[1]);
      for (int row = 0; row < kCell; ++row)
        emblem[row].insert(emblem[row].end(), glyph->second[row].begin(), glyph->second[row].end());
    }
    const auto dots = Classify(emblem);
    const fs::path out = fs::path(argv[2]) / "hicolor";
    for (const int size : kSizes) {
      const fs::path dir = out / (std::to_string(size) + "x" + std::to_string(size)) / "apps";
      fs::create_directories(dir);
      WritePng(dir / "qzpresent.png", size, dots);
    }
    fs::create_directories(out / "scalable" / "apps");
    WriteSvg(out / "scalable" / "apps" / "qzpresent.svg", dots);
  } catch (const std::exception& e) {
    std::cerr << "make_icons: " << e.what() << '\n';
    return 1;
  }
  return 0;
}
