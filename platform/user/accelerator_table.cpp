/*
 * Keeps accelerator tables in one process-wide handle table guarded by a single mutex. Entries
 * come either from a parsed resource or from a caller's array, and both routes end in Register,
 * which moves them into a heap vector and returns its handle as the HACCEL. Lookups copy the
 * vector out under the lock, and destroying removes it under the same lock, so no pointer into the
 * table leaves this code.
 */
#include "user/accelerator_table.h"

#include <memory>
#include <mutex>

#include "kernel/byte_reader.h"
#include "kernel/handle_table.h"
#include "resources/resource_module.h"

using namespace tivvel::resources;
using tivvel::kernel::ByteReader;

namespace {

// The resource's entries are 8 bytes: WORD flags, WORD key, WORD command,
// WORD padding; 0x80 in the flags marks the last entry.
constexpr WORD kLastEntry = 0x80;
constexpr BYTE kEntryFlags = FVIRTKEY | FNOINVERT | FSHIFT | FCONTROL | FALT;

struct Tables {
  std::mutex lock;
  tivvel::kernel::HandleTable<std::vector<ACCEL>> table{2};
};

Tables& AllTables() {
  static Tables tables;
  return tables;
}

HACCEL Register(std::vector<ACCEL> entries) {
  Tables& tables = AllTables();
  std::lock_guard guard(tables.lock);
  return reinterpret_cast<HACCEL>(tables.table.Insert(std::make_unique<std::vector<ACCEL>>(std::move(entries))));
}

// The entries of a resource, or nullopt when it has none or ends without
// its last-entry mark.
std::optional<std::vector<ACCEL>> ParseAccelerators(const ResourceEntry& resource) {
  ByteReader reader(resource.data, resource.size);
  std::vector<ACCEL> entries;
  for (;;) {
    WORD flags = reader.Word();
    // Braced initialisers run left to right, so the key is read before the command; the Word after
    // them skips the padding.
    ACCEL entry{static_cast<BYTE>(flags & kEntryFlags), reader.Word(), reader.Word()};
    reader.Word();
    // Checked before the entry is kept, so a resource cut off mid-entry yields nothing rather than
    // a partial table.
    if (reader.Failed()) return std::nullopt;
    entries.push_back(entry);
    if (flags & kLastEntry) return entries;
  }
}

}  // namespace

std::optional<std::vector<ACCEL>> tivvel::user::AcceleratorEntries(HACCEL table) {
  Tables& tables = AllTables();
  std::lock_guard guard(tables.lock);
  const auto* entries = tables.table.Find(reinterpret_cast<uintptr_t>(table));
  if (!entries) return std::nullopt;
  return *entries;
}

HACCEL LoadAcceleratorsW(HINSTANCE instance, LPCWSTR name) {
  const ResourceIndex* index = ModuleIndex(instance);
  const ResourceEntry* resource = index ? index->Find(RT_ACCELERATOR, name) : nullptr;
  auto entries = resource ? ParseAccelerators(*resource) : std::nullopt;
  if (!entries) {
    // A missing resource and a malformed one both report ERROR_NOT_FOUND; ERROR_INVALID_HANDLE
    // means the module had no index.
    SetLastError(index ? ERROR_NOT_FOUND : ERROR_INVALID_HANDLE);
    return nullptr;
  }
  return Register(std::move(*entries));
}

HACCEL CreateAcceleratorTableW(const ACCEL* entries, int count) {
  if (!entries || count <= 0) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  return Register(std::vector<ACCEL>(entries, entries + count));
}

BOOL DestroyAcceleratorTable(HACCEL table) {
  Tables& tables = AllTables();
  std::lock_guard guard(tables.lock);
  if (!tables.table.Remove(reinterpret_cast<uintptr_t>(table))) {
    SetLastError(ERROR_INVALID_HANDLE);
    return FALSE;
  }
  return TRUE;
}
