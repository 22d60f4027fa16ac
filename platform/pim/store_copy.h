// Whole copies of a store: a backup taken while other programs use it, and a
// restore that replaces what the store holds while they keep it open.
//
// A backup is SQLite's online backup of one read snapshot: it holds every
// change committed before it began and none of a change committed during it.
// A restore writes into the store file itself, in one write transaction,
// rather than putting another file in its place: every connection keeps its
// file, sees the commit, and reads in the change log one entry per record
// that differs (created, changed or deleted), so each watcher and row cache
// rereads what changed.
#pragma once
#include <functional>
#include <string>

namespace pim {

// Pages copied so far and in all.
using CopyProgress = std::function<void(int copied, int total)>;

// Copies the store at path to target through a temporary file beside
// target, made 0600 and put in place whole; a file already at target is
// replaced only when replace is true. False with *message when the store
// cannot be read or target written.
bool BackupStore(const std::string& path, const std::string& target, bool replace, const CopyProgress& progress,
                 std::string* message);

// Replaces the content of the store at path (made when missing) with that of
// the store file source, which is first checked as Store::Open checks a store
// (and brought to this version on a copy, never in place). What the store
// held is kept first as path + ".before-restore" (*keptAs). False with
// *message, the store unchanged, when source is not a usable store or the
// store is busy or cannot be written.
bool RestoreStore(const std::string& path, const std::string& source, std::string* keptAs, std::string* message);

}  // namespace pim
