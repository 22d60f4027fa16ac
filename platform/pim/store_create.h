// Making a new, empty store file. Internal to the store.
#pragma once
#include <optional>
#include <string>
#include "pim/store_open.h"

namespace pim {

// Builds an empty store under a temporary name beside path (PATH.new-XXXXXX,
// folders made 0700, file 0600) and links it into place, so that no half-made
// store is ever seen under the real name and two processes creating it at
// once agree. An attempt holds an flock on its temporary file while it lives.
std::optional<Failure> CreateStoreFile(const std::string& path);

// Removes the files of attempts at creating path that died (a kill, a power
// cut: nobody holds their flock any more) with their -wal, -shm or -journal;
// an attempt still at work, and every file not of that exact naming, stays.
void RemoveDeadAttempts(const std::string& path);

}  // namespace pim
