// The three-way merge on any three VTODO texts (base, local and remote, cut
// at zero bytes; a text that is not one task is a side without it): it never
// crashes, and holds to what it promises.
// - A field one side left as the base had it, and the other changed, is the
//   other side's (when the kept lines that go with the field are the same on
//   all sides, so that only the value tells).
// - Fields the store keeps in, fields the store keeps out.
// - Merging a side with itself changes nothing, nowhere; so does merging the
//   result once more with the same base.
// - A conflict comes with the losing side's whole version.
#include <optional>
#include <string>
#include <vector>
#include "pim/vtodo.h"
#include "sync/merge.h"

namespace {

using pim::FullTask;
using tivvel::sync::Merge;
using tivvel::sync::MergeResult;

// The task of a text: an item as it is, or the text as a VTODO's lines.
std::optional<FullTask> Side(const std::string& text) {
  std::string item = text.starts_with("BEGIN:VCALENDAR")
                         ? text
                         : "BEGIN:VCALENDAR\r\nBEGIN:VTODO\r\nUID:fuzz\r\n" + text + "\r\nEND:VTODO\r\nEND:VCALENDAR\r\n";
  FullTask task;
  std::string error;
  if (!pim::ReadItem(item, &task, &error)) return std::nullopt;
  task.interchange.uid = "fuzz";   // one task, as sync merges it
  return task;
}

// The kept text of a property (all its lines), "" when there is none.
std::string KeptOf(const FullTask& task, const char* property) {
  std::string text;
  for (const pim::KeptPiece& piece : pim::KeptPieces(pim::LiveKept(task)))
    if (piece.key == property) text += piece.text;
  return text;
}

[[noreturn]] void Broken() { __builtin_trap(); }

struct Check {
  const char* property;
  bool (*same)(const FullTask&, const FullTask&);
};

const Check kChecks[] = {
    {"SUMMARY", [](const FullTask& a, const FullTask& b) { return a.record.fields.subject == b.record.fields.subject; }},
    {"DESCRIPTION", [](const FullTask& a, const FullTask& b) { return a.record.fields.note == b.record.fields.note; }},
    {"PRIORITY",
     [](const FullTask& a, const FullTask& b) { return a.record.fields.importance == b.record.fields.importance; }},
    {"DTSTART", [](const FullTask& a, const FullTask& b) { return a.record.fields.start == b.record.fields.start; }},
    {"DUE", [](const FullTask& a, const FullTask& b) { return a.record.fields.due == b.record.fields.due; }},
    {"RRULE",
     [](const FullTask& a, const FullTask& b) {
       return a.record.fields.recurrence == b.record.fields.recurrence && a.record.fields.rule == b.record.fields.rule;
     }},
};

void CheckOneSidedFields(const FullTask& base, const FullTask& local, const FullTask& remote, const FullTask& merged) {
  for (const Check& check : kChecks) {
    std::string kept = KeptOf(base, check.property);
    if (KeptOf(local, check.property) != kept || KeptOf(remote, check.property) != kept) continue;
    if (check.same(base, local) && !check.same(base, remote) && !check.same(merged, remote)) Broken();
    if (check.same(base, remote) && !check.same(base, local) && !check.same(merged, local)) Broken();
  }
}

// Merging x with itself: x, with nothing to write on either side.
void CheckSelfMerge(const FullTask* base, const FullTask& x) {
  MergeResult same = Merge(base, &x, &x, 1800000000);
  if (!same.merged || same.localDiffers || same.remoteDiffers || !same.conflicts.empty() || same.conflictCopy) Broken();
  if (!(same.merged->record.fields == x.record.fields)) Broken();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string input(reinterpret_cast<const char*>(data), size);
  std::vector<std::string> texts(1);
  for (char c : input) {
    if (c == '\0' && texts.size() < 3) texts.emplace_back();
    else texts.back() += c;
  }
  texts.resize(3);
  std::optional<FullTask> base = Side(texts[0]), local = Side(texts[1]), remote = Side(texts[2]);
  if (local) local->record.oid = 5;
  const FullTask* b = base ? &*base : nullptr;
  MergeResult result = Merge(b, local ? &*local : nullptr, remote ? &*remote : nullptr, 1800000000);

  if (result.conflicts.empty() != !result.conflictCopy) Broken();
  if (result.conflictCopy && (!local || !remote)) Broken();
  if (result.merged) {
    if (result.merged->interchange.uid != "fuzz") Broken();
    if (result.merged->record.oid != (local ? 5 : 0)) Broken();
    bool validSides = (!base || pim::Store::ValidFields(base->record.fields)) &&
                      (!local || pim::Store::ValidFields(local->record.fields)) &&
                      (!remote || pim::Store::ValidFields(remote->record.fields));
    if (validSides && !pim::Store::ValidFields(result.merged->record.fields)) Broken();
    if (base && local && remote) CheckOneSidedFields(*base, *local, *remote, *result.merged);
    CheckSelfMerge(b, *result.merged);
  } else if (local && remote) {
    Broken();   // both sides have it: it lives
  }
  if (local) CheckSelfMerge(b, *local);
  if (remote) CheckSelfMerge(b, *remote);
  return 0;
}
