// Judging a store file before anything writes to it: a SQLite file, ours by
// application id, of a version we know, sound and of exactly our schema, as
// SQLite will see it (the committed frames of its -wal included). Internal to
// the store.
#pragma once
#include <optional>
#include <string>
#include "pim/store_open.h"

namespace pim {

struct CheckedStore {
  int version = 0;        // the schema version (PRAGMA user_version)
  bool walMode = false;   // the file is in WAL mode already
};

// How much of the file is judged: all of it, or all but its soundness (PRAGMA
// quick_check, which reads every page and is most of the cost).
enum class CheckScope { kWhole, kAllButSoundness };

// Judges the file at path, waiting for locks until *deadline. Nothing is
// written to the file or its -wal, and no statement that could run a trigger
// is run; a file that may not be ours gets no -wal or -shm beside it.
std::optional<Failure> CheckStoreFile(const std::string& path, const Deadline* deadline, CheckedStore* checked,
                                      CheckScope scope = CheckScope::kWhole);

}  // namespace pim
