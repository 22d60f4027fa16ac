#include "sync/merge.h"
#include <algorithm>
#include <map>
#include "pim/vtodo.h"

namespace tivvel::sync {

namespace {

using pim::FullTask;

// A category text's names, each trimmed: "a,b" and "a, b" say the same.
std::vector<std::u16string> CategoryNames(const std::u16string& text) {
  std::vector<std::u16string> names;
  size_t start = 0;
  for (;;) {
    size_t comma = text.find(u',', start);
    std::u16string name = text.substr(start, comma == std::u16string::npos ? std::u16string::npos : comma - start);
    size_t first = name.find_first_not_of(u' '), last = name.find_last_not_of(u' ');
    if (first != std::u16string::npos) names.push_back(name.substr(first, last - first + 1));
    if (comma == std::u16string::npos) return names;
    start = comma + 1;
  }
}

// A day unknown (a complete task whose day of completion its writer did not
// say) is no change of it.
bool SameCompletion(const FullTask& a, const FullTask& b) {
  if (a.record.fields.complete != b.record.fields.complete) return false;
  DATE x = a.record.completed, y = b.record.completed;
  return !a.record.fields.complete || x == y || x == NO_DATE || y == NO_DATE;
}

// A field of the store, with the names of the VTODO properties whose kept
// lines go with it.
struct Field {
  const char* name;
  std::vector<const char*> properties;
  bool (*same)(const FullTask&, const FullTask&);
  void (*take)(FullTask* to, const FullTask& from);
};

const Field kFields[] = {
    {"subject", {"SUMMARY"},
     [](const FullTask& a, const FullTask& b) { return a.record.fields.subject == b.record.fields.subject; },
     [](FullTask* to, const FullTask& from) { to->record.fields.subject = from.record.fields.subject; }},
    {"importance", {"PRIORITY"},
     [](const FullTask& a, const FullTask& b) { return a.record.fields.importance == b.record.fields.importance; },
     [](FullTask* to, const FullTask& from) { to->record.fields.importance = from.record.fields.importance; }},
    {"complete", {"STATUS", "COMPLETED"}, SameCompletion,
     [](FullTask* to, const FullTask& from) {
       to->record.fields.complete = from.record.fields.complete;
       to->record.completed = from.record.completed;
     }},
    {"start", {"DTSTART"},
     [](const FullTask& a, const FullTask& b) { return a.record.fields.start == b.record.fields.start; },
     [](FullTask* to, const FullTask& from) { to->record.fields.start = from.record.fields.start; }},
    {"due", {"DUE"},
     [](const FullTask& a, const FullTask& b) { return a.record.fields.due == b.record.fields.due; },
     [](FullTask* to, const FullTask& from) { to->record.fields.due = from.record.fields.due; }},
    {"recurrence", {"RRULE"},
     [](const FullTask& a, const FullTask& b) {
       return a.record.fields.recurrence == b.record.fields.recurrence && a.record.fields.rule == b.record.fields.rule;
     },
     [](FullTask* to, const FullTask& from) {
       to->record.fields.recurrence = from.record.fields.recurrence;
       to->record.fields.rule = from.record.fields.rule;
     }},
    {"categories", {"CATEGORIES"},
     [](const FullTask& a, const FullTask& b) {
       return CategoryNames(a.record.fields.categories) == CategoryNames(b.record.fields.categories);
     },
     [](FullTask* to, const FullTask& from) { to->record.fields.categories = from.record.fields.categories; }},
    {"note", {"DESCRIPTION"},
     [](const FullTask& a, const FullTask& b) { return a.record.fields.note == b.record.fields.note; },
     [](FullTask* to, const FullTask& from) { to->record.fields.note = from.record.fields.note; }},
};

// The field whose kept lines a piece of kept text goes with, or null.
const Field* FieldOf(const std::string& key) {
  for (const Field& field : kFields)
    for (const char* property : field.properties)
      if (key == property) return &field;
  return nullptr;
}

// A task's kept pieces grouped by key (the texts of one key joined in
// order), and the keys in their first order.
struct Kept {
  std::map<std::string, std::string> byKey;
  std::vector<std::string> order;
};

Kept GroupKept(const FullTask& task) {
  Kept kept;
  for (pim::KeptPiece& piece : pim::KeptPieces(task.interchange.kept)) {
    auto [at, added] = kept.byKey.emplace(piece.key, "");
    if (added) kept.order.push_back(piece.key);
    at->second += piece.text;
  }
  return kept;
}

// The kept text of key on one side ("" when it has none).
const std::string& TextOf(const Kept& kept, const std::string& key) {
  static const std::string none;
  auto at = kept.byKey.find(key);
  return at == kept.byKey.end() ? none : at->second;
}

// The kept lines of a field's properties, in order.
std::string FieldLines(const Kept& kept, const Field& field) {
  std::string text;
  for (const char* property : field.properties) text += TextOf(kept, property);
  return text;
}

// One side of the merge as it is compared: the task, with its dead kept
// lines (those the writer would leave out) gone, and those grouped.
struct Version {
  FullTask task;
  Kept kept;
};

Version Prepared(const FullTask& task) {
  Version version{task, {}};
  version.task.interchange.kept = pim::LiveKept(task);
  version.kept = GroupKept(version.task);
  return version;
}

bool SameField(const Version& a, const Version& b, const Field& field) {
  return field.same(a.task, b.task) && FieldLines(a.kept, field) == FieldLines(b.kept, field);
}

// Everything but the identity and the stamps.
bool SameContent(const Version& a, const Version& b) {
  for (const Field& field : kFields)
    if (!SameField(a, b, field)) return false;
  for (const auto& [key, text] : a.kept.byKey)
    if (!FieldOf(key) && TextOf(b.kept, key) != text) return false;
  for (const auto& [key, text] : b.kept.byKey)
    if (!FieldOf(key) && TextOf(a.kept, key) != text) return false;
  return true;
}

// The side that wins a field both changed: the later LAST-MODIFIED, then
// the higher SEQUENCE, then the server.
Side Winner(const FullTask& local, const FullTask& remote) {
  const pim::TaskInterchange& l = local.interchange;
  const pim::TaskInterchange& r = remote.interchange;
  if (l.modified != r.modified) return l.modified > r.modified ? Side::kLocal : Side::kRemote;
  if (l.sequence != r.sequence) return l.sequence > r.sequence ? Side::kLocal : Side::kRemote;
  return Side::kRemote;
}

// Which of three values to take: the one side changed, else both's
// (changed alike or not at all); a conflict when they changed apart.
enum class Take { kLocal, kRemote, kConflict };
Take Choose(bool localSame, bool remoteSame, bool sidesSame) {
  if (sidesSame || remoteSame) return Take::kLocal;
  if (localSame) return Take::kRemote;
  return Take::kConflict;
}

// Both sides present: field by field, piece by piece.
MergeResult MergeBoth(const Version& base, const Version& local, const Version& remote, int64_t now) {
  MergeResult result;
  Side winner = Winner(local.task, remote.task);
  FullTask merged = local.task;
  std::map<std::string, std::string> keptText;   // by key, what merged keeps
  std::vector<std::string> order = local.kept.order;
  for (const std::string& key : remote.kept.order)
    if (!local.kept.byKey.count(key)) order.push_back(key);
  auto side = [&](Take take, const char* what) {
    if (take == Take::kConflict) {
      result.conflicts.push_back(what);
      return winner == Side::kLocal ? &local : &remote;
    }
    return take == Take::kLocal ? &local : &remote;
  };
  for (const Field& field : kFields) {
    const Version* from = side(Choose(SameField(base, local, field), SameField(base, remote, field),
                                      SameField(local, remote, field)),
                               field.name);
    field.take(&merged, from->task);
    for (const char* property : field.properties) keptText[property] = TextOf(from->kept, property);
  }
  for (const std::string& key : order) {
    if (FieldOf(key)) continue;
    const std::string &b = TextOf(base.kept, key), &l = TextOf(local.kept, key), &r = TextOf(remote.kept, key);
    keptText[key] = TextOf(side(Choose(b == l, b == r, l == r), key.c_str())->kept, key);
  }
  merged.interchange.kept.clear();
  for (const std::string& key : order) merged.interchange.kept += keptText[key];

  Version made = Prepared(merged);
  result.localDiffers = !SameContent(made, local);
  result.remoteDiffers = !SameContent(made, remote);
  // A version one side has already is that side's, as it is (but for the
  // day of a completion that side did not say).
  if (!result.localDiffers) {
    merged = local.task;   // (Merge hands back the store's task itself)
  } else if (!result.remoteDiffers) {
    DATE completed = merged.record.completed;
    merged = remote.task;
    if (merged.record.completed == NO_DATE) merged.record.completed = completed;
  } else {
    // A version neither side had: a change of its own.
    const pim::TaskInterchange &l = local.task.interchange, &r = remote.task.interchange;
    pim::TaskInterchange& m = merged.interchange;
    m.created = l.created && r.created ? std::min(l.created, r.created) : std::max(l.created, r.created);
    m.modified = std::max({now, l.modified, r.modified});
    m.sequence = std::max(l.sequence, r.sequence) + 1;
  }
  if (!result.conflicts.empty()) {
    result.loser = winner == Side::kLocal ? Side::kRemote : Side::kLocal;
    result.conflictCopy = result.loser == Side::kLocal ? local.task : remote.task;
  }
  result.merged = std::move(merged);
  return result;
}

}  // namespace

MergeResult Merge(const FullTask* base, const FullTask* local, const FullTask* remote, int64_t now) {
  MergeResult result;
  if (!local && !remote) return result;
  if (!local || !remote) {
    const FullTask* present = local ? local : remote;
    // Made on one side (no base), or changed on one side and deleted on the
    // other: it lives. Deleted on one side, unchanged on the other: it goes.
    bool lives = !base || !SameContent(Prepared(*base), Prepared(*present));
    result.restored = base && lives;
    if (lives) {
      result.merged = *present;
      if (remote) result.merged->record.oid = 0;
    }
    // The side without the task must make it; the side with it, delete it.
    (lives == (local != nullptr) ? result.remoteDiffers : result.localDiffers) = true;
    return result;
  }
  FullTask uid;   // without a base, an empty task of that UID
  uid.interchange.uid = local->interchange.uid;
  result = MergeBoth(Prepared(base ? *base : uid), Prepared(*local), Prepared(*remote), now);
  // The store's own task, to the letter, when nothing here is to change.
  if (!result.localDiffers) result.merged = *local;
  result.merged->record.oid = local->record.oid;
  result.merged->interchange.uid = local->interchange.uid;
  return result;
}

}  // namespace tivvel::sync
