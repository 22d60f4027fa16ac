// Making a new, empty store file. Internal to the store.
#pragma once
#include <optional>
#include <string>
#include "pim/store_open.h"

namespace pim {

// Builds an empty store under a temporary name beside path (PATH.new-XXXXXX,
// folders made 0700, file 0600) and links it into place, so that no half-made
// store is ever seen under the real name and two processes creating it at
// once agree. An attempt holds an flock on its temporary file while it
// lives; the files of attempts that died (a kill, a power cut) are removed
// by the next creation, those of attempts still running are left alone.
std::optional<Failure> CreateStoreFile(const std::string& path);

}  // namespace pim
