// The index of a compiled resource file (.res): several .res files one after
// another, each a run of entries (a header naming type and name, then the
// data, both DWORD-aligned). Built once; the bytes must outlive the index.
#pragma once
#include <windows.h>

#include <cstddef>
#include <span>
#include <vector>

#include "resources/name_or_ordinal.h"

namespace tivvel::resources {

struct ResourceEntry {
  NameOrOrdinal type;
  NameOrOrdinal name;
  WORD language = 0;
  const std::byte* data = nullptr;
  DWORD size = 0;
};

class ResourceIndex {
 public:
  // Indexes bytes. Empty entries (type 0, which each .res file starts with)
  // are skipped. At the first malformed entry (a size past the end, a name
  // without its terminator, a header too short for its fields) indexing
  // stops: the entries before it stay, the rest of the file is unreachable.
  explicit ResourceIndex(std::span<const std::byte> bytes);

  // The first entry of that type and name, or null. type and name are
  // MAKEINTRESOURCE ordinals or strings; strings match with case ignored.
  const ResourceEntry* Find(LPCWSTR type, LPCWSTR name) const;

  // Every entry of that type and name, in file order: the joined files may
  // each hold one (string blocks of different scripts share numbers).
  std::vector<const ResourceEntry*> FindAll(LPCWSTR type, LPCWSTR name) const;

  // Whether entry is one of this index's entries (a check that never reads
  // through the pointer).
  bool Owns(const ResourceEntry* entry) const;

  // The entry whose data contains p, or null.
  const ResourceEntry* Containing(const void* p) const;

 private:
  std::vector<ResourceEntry> entries_;
};

}  // namespace tivvel::resources
