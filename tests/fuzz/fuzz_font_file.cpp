// The font file as start-up reads it: the sequential item reader, the hexadecimal
// fields and DefineGaiji, through LoadFontFile over a file holding the input.
#include <stdlib.h>  // mkdtemp
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <fstream>
#include <string>

#include "chrprc01/chrprc01.h"
#include "fuzz_machine.h"
#include "platform/runtime/runtime_error.h"

namespace {

// A folder of this process's own for the file, removed at exit.
class Folder {
 public:
  Folder() {
    char name[] = "/tmp/qz-fuzz-font-XXXXXX";
    if (mkdtemp(name) == nullptr) std::abort();
    path_ = name;
  }
  ~Folder() {
    ::unlink(file().c_str());
    ::rmdir(path_.c_str());
  }
  const std::string& path() const { return path_; }
  std::string file() const { return path_ + "/MNT.DAT"; }

 private:
  std::string path_;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace qz;
  static const Folder folder;
  auto settings = test::DefaultSettings();
  settings.environment = test::EnvironmentOf({{"DAT", folder.path()}});
  fuzz::Machine(settings);
  {
    std::ofstream out(folder.file(), std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
  }
  try {
    chrprc01::LoadFontFile();
  } catch (const runtime::RuntimeError& e) {
    // An odd number of items, or a code beyond 16 bits: the errors a file can cause.
    QZ_FUZZ_EXPECT(e.number() == 62 || e.number() == 6);
  }
  return 0;
}
