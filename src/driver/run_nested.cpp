/*
 * Runs a function that may change the program's static storage, then puts the storage back as it
 * was, also when an exception unwinds through it.
 */
#include "driver/driver.h"
#include "driver/program_storage.h"

namespace qz::program::driver {

namespace {

class StorageKept {
 public:
  StorageKept() : kept_(program::storage) {}
  ~StorageKept() { program::storage = std::move(kept_); }
  StorageKept(const StorageKept&) = delete;
  StorageKept& operator=(const StorageKept&) = delete;

 private:
  program::Storage kept_;
};

}  // namespace

void RunNested(const std::function<void()>& run) {
  // Has to be a named object: a temporary would restore the storage before run() is called.
  const StorageKept kept;
  run();
}

}  // namespace qz::program::driver
