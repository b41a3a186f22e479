// The font file opened through the host path, as whatever the path turns out to be:
// the first byte of the input picks a regular file, a symlink to one, a folder, a
// FIFO, a file above the size limit or nothing; the rest is the file's bytes. Read by
// ReadInputFile directly and by LoadFontFile through the runtime's OPEN.
#include <stdlib.h>  // mkdtemp
#include <sys/stat.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>

#include "chrprc01/chrprc01.h"
#include "fuzz_machine.h"
#include "platform/runtime/input_file.h"
#include "platform/runtime/runtime_error.h"

namespace {

namespace fs = std::filesystem;
using qz::runtime::InputRefusal;

enum Kind : std::uint8_t { Regular, Symlink, Folder, Fifo, TooLarge, Missing, kKinds };

class TempFolder {
 public:
  TempFolder() {
    char name[] = "/tmp/qz-fuzz-input-XXXXXX";
    if (mkdtemp(name) == nullptr) std::abort();
    path_ = name;
  }
  ~TempFolder() {
    std::error_code ec;
    fs::remove_all(path_, ec);
  }
  const fs::path& path() const { return path_; }
  fs::path file() const { return path_ / "MNT.DAT"; }
  fs::path data() const { return path_ / "data"; }
  // Only what the previous input made goes.
  void clear() const {
    std::error_code ec;
    fs::remove_all(file(), ec);
    fs::remove(data(), ec);
  }

 private:
  fs::path path_;
};

void Write(const fs::path& path, const std::string& bytes) {
  std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace qz;
  static const TempFolder folder;
  auto settings = test::DefaultSettings();
  settings.environment = test::EnvironmentOf({{"DAT", folder.path().string()}});
  fuzz::Machine(settings);
  if (size == 0) return 0;
  const auto kind = static_cast<Kind>(data[0] % kKinds);
  const std::string bytes(reinterpret_cast<const char*>(data) + 1, size - 1);

  folder.clear();
  switch (kind) {
    case Regular:
      Write(folder.file(), bytes);
      break;
    case Symlink:
      Write(folder.data(), bytes);
      fs::create_symlink("data", folder.file());
      break;
    case Folder:
      fs::create_directory(folder.file());
      break;
    case Fifo:
      QZ_FUZZ_EXPECT(::mkfifo(folder.file().c_str(), 0600) == 0);
      break;
    case TooLarge:
      // The bytes, then a sparse tail past the limit.
      Write(folder.file(), bytes);
      fs::resize_file(folder.file(), runtime::kInputFileLimit + 1 + bytes.size());
      break;
    default:
      break;
  }

  // A small limit, so that the inputs reach it from both sides.
  constexpr std::size_t kSmall = 64;
  const auto read = runtime::ReadInputFile(folder.file(), kSmall);
  const bool regular = kind == Regular || kind == Symlink;
  if (regular && bytes.size() <= kSmall) {
    QZ_FUZZ_EXPECT(read.refusal == runtime::InputRefusal::None && read.bytes == bytes);
  } else {
    QZ_FUZZ_EXPECT(read.refusal != runtime::InputRefusal::None && read.bytes.empty() &&
                   !read.why.empty());
  }

  int expected = 0;  // any of the errors a regular file can cause, or none
  if (kind == Folder || kind == Fifo || kind == TooLarge) expected = 75;
  if (kind == Missing) expected = 53;
  try {
    chrprc01::LoadFontFile();
    QZ_FUZZ_EXPECT(expected == 0);
  } catch (const runtime::RuntimeError& e) {
    if (expected == 0) {
      // An odd number of items, or a code beyond 16 bits.
      QZ_FUZZ_EXPECT(e.number() == 62 || e.number() == 6);
    } else {
      QZ_FUZZ_EXPECT(e.number() == expected);
    }
  }
  return 0;
}
