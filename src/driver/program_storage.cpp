/*
 * Holds the one storage object and resets it by assignment in place, so references to its members
 * stay valid.
 */
#include "driver/program_storage.h"

namespace qz::program {

Storage storage;

void ResetStorage() { storage = Storage{}; }

}  // namespace qz::program
