// The three-way merge of one task: what both sides last agreed on (the
// base), this store's version (local) and the server's (remote) make the
// version both are to hold.
//
// Field by field (subject, importance, completion with its day, start, due,
// recurrence with its rule, categories, note) and, of what the task keeps,
// property by property (a property's lines together, each kept component
// such as a VALARM or a changed occurrence by itself): a field changed on
// one side only takes that side's value; changed on both sides to different
// values, the side whose LAST-MODIFIED is later wins it (on a tie the higher
// SEQUENCE, then the server), and the losing side's whole version comes back
// as a conflict copy, so that nothing typed is lost. Without a base (the
// first sync meets a UID on both sides) the merge is as against an empty
// task. Deleted on one side and changed on the other, the change wins.
//
// Merge is a pure function: no store, no clock beyond `now`.
#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <vector>
#include "pim/store.h"

namespace tivvel::sync {

enum class Side { kLocal, kRemote };

struct MergeResult {
  // The task both sides are to hold; nullopt when it is gone: deleted on both
  // sides, or on one side and unchanged on the other.
  std::optional<pim::FullTask> merged;
  // What differs from each side, so what to write where.
  bool localDiffers = false;    // the store must take merged (or delete the task)
  bool remoteDiffers = false;   // the server must take merged (or delete the item)
  // Both sides changed these to different values (field names as in
  // tivvel-pim, kept properties by name: "subject", "note", "VALARM"...).
  std::vector<std::string> conflicts;
  // When there are conflicts: the side that lost, and its whole version,
  // for the trash (SyncApply::conflictCopies).
  Side loser = Side::kLocal;
  std::optional<pim::FullTask> conflictCopy;
  // Deleted on one side, changed on the other: merged is the change.
  bool restored = false;
};

// base: the agreed copy, null when there is none. local, remote: null when
// that side has no such task (deleted there, or never had it). The merged
// task keeps local's oid (0 when local is null) and completion day where
// the completion is local's; its times are the later side's, and it counts
// one sequence more than both sides when it differs from both, its
// LAST-MODIFIED then `now` (seconds since 1970 UTC).
MergeResult Merge(const pim::FullTask* base, const pim::FullTask* local, const pim::FullTask* remote, int64_t now);

}  // namespace tivvel::sync
