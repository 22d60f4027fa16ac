/*
 * Walks joined .res bytes once and keeps one record per non-empty entry, pointing into the
 * caller's bytes instead of copying them. The lookups then scan those records linearly in file
 * order. The pointers they return refer to elements of entries_, which nothing changes after
 * construction. Owns and Containing work the other way, from an address back to a record.
 */
#include "resources/resource_index.h"

#include <cstdint>

namespace tivvel::resources {
namespace {

// An ordinal of 0 marks a named entry, so an ordinal request matches only nonzero ordinals and a
// string request only named entries.
bool Matches(const NameOrOrdinal& name, LPCWSTR wanted) {
  if (IS_INTRESOURCE(wanted)) return name.ordinal != 0 && name.ordinal == LOWORD(wanted);
  return name.ordinal == 0 && _wcsicmp(name.name.c_str(), wanted) == 0;
}

}  // namespace

ResourceIndex::ResourceIndex(std::span<const std::byte> bytes) {
  kernel::ByteReader file(bytes);
  while (file.Remaining() > 0) {
    size_t start = file.Offset();
    DWORD dataSize = file.Dword();
    DWORD headerSize = file.Dword();
    // Both sizes count from start, hence the 8 bytes already read are added back. With 100 bytes
    // left at start and a 32-byte header, the data may take at most 68. Testing headerSize first
    // keeps the subtractions here and in the Skip below from wrapping.
    if (file.Failed() || headerSize < 8 || headerSize > file.Remaining() + 8 ||
        dataSize > file.Remaining() + 8 - headerSize)
      break;
    // The header's own fields are read within the header's size only.
    kernel::ByteReader header(bytes.subspan(start, headerSize));
    header.Skip(8);
    ResourceEntry entry;
    entry.type = ReadNameOrOrdinal(header);
    header.Align(2);
    entry.name = ReadNameOrOrdinal(header);
    // A type ordinal and the name "AB" end at offset 8 + 4 + 6 = 18, so the fixed fields start at
    // 20.
    header.Align(4);
    header.Dword();  // data version
    header.Word();   // memory flags
    entry.language = header.Word();
    header.Dword();  // version
    header.Dword();  // characteristics
    if (header.Failed()) break;
    entry.data = bytes.data() + start + headerSize;
    entry.size = dataSize;
    if (entry.type != NameOrOrdinal{}) entries_.push_back(std::move(entry));
    file.Skip(headerSize - 8 + dataSize);
    // The last entry may end without padding. Otherwise a 32-byte header with 5 data bytes ends at
    // 37 and the next entry starts at 40.
    if (file.Remaining() > 0 && !file.Align(4)) break;
  }
}

const ResourceEntry* ResourceIndex::Find(LPCWSTR type, LPCWSTR name) const {
  if (!type || !name) return nullptr;
  for (const auto& entry : entries_)
    if (Matches(entry.type, type) && Matches(entry.name, name)) return &entry;
  return nullptr;
}

std::vector<const ResourceEntry*> ResourceIndex::FindAll(LPCWSTR type, LPCWSTR name) const {
  std::vector<const ResourceEntry*> found;
  if (!type || !name) return found;
  for (const auto& entry : entries_)
    if (Matches(entry.type, type) && Matches(entry.name, name)) found.push_back(&entry);
  return found;
}

// Compares addresses as integers because entry may be an arbitrary handle value. The remainder
// test rejects an address inside an element.
bool ResourceIndex::Owns(const ResourceEntry* entry) const {
  auto address = reinterpret_cast<uintptr_t>(entry);
  auto first = reinterpret_cast<uintptr_t>(entries_.data());
  auto end = first + entries_.size() * sizeof(ResourceEntry);
  return address >= first && address < end && (address - first) % sizeof(ResourceEntry) == 0;
}

// The end is exclusive, so an entry of size 0 contains no address.
const ResourceEntry* ResourceIndex::Containing(const void* p) const {
  auto address = reinterpret_cast<uintptr_t>(p);
  for (const auto& entry : entries_) {
    auto first = reinterpret_cast<uintptr_t>(entry.data);
    if (address >= first && address < first + entry.size) return &entry;
  }
  return nullptr;
}

}  // namespace tivvel::resources
