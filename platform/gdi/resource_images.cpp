/*
 * Loads icons and bitmaps out of a module's resources. An icon takes two lookups: the group
 * resource lists the available images, and the id of the chosen entry names the RT_ICON resource
 * with the pixels. A bitmap takes one lookup and goes straight to the DIB decoder. Any step that
 * fails ends in a null handle.
 */
#include "gdi/resource_images.h"

#include <optional>
#include <span>

#include "gdi/dib.h"
#include "gdi/icon.h"
#include "gdi/objects.h"

namespace tivvel::gdi {

namespace {

constexpr int kIconSize = 32;

// The span points at the locked resource itself, not at a copy.
std::optional<std::span<const uint8_t>> ResourceBytes(HINSTANCE instance, LPCWSTR name, LPCWSTR type) {
  HRSRC found = FindResourceW(instance, name, type);
  if (!found) return std::nullopt;
  HGLOBAL loaded = LoadResource(instance, found);
  const void* data = loaded ? LockResource(loaded) : nullptr;
  if (!data) return std::nullopt;
  return std::span<const uint8_t>(static_cast<const uint8_t*>(data), SizeofResource(instance, found));
}

}  // namespace

HICON LoadIconOfSize(HINSTANCE instance, LPCWSTR name, int size) {
  if (size <= 0) return nullptr;
  const auto group = ResourceBytes(instance, name, RT_GROUP_ICON);
  if (!group) return nullptr;
  const auto entries = ParseIconGroup(group->data(), group->size());
  if (!entries) return nullptr;
  // The index is used as it comes, so a parsed group must hold at least one entry.
  const IconEntry& entry = (*entries)[ChooseIconEntry(*entries, size)];
  const auto bytes = ResourceBytes(instance, MAKEINTRESOURCEW(entry.id), RT_ICON);
  if (!bytes) return nullptr;
  auto image = DecodeIconImage(bytes->data(), bytes->size());
  if (!image) return nullptr;
  return CreateIconObject(ScaleImage(*image, size, size));
}

}  // namespace tivvel::gdi

HICON LoadIconW(HINSTANCE instance, LPCWSTR name) {
  return tivvel::gdi::LoadIconOfSize(instance, name, tivvel::gdi::kIconSize);
}

HBITMAP LoadBitmapW(HINSTANCE instance, LPCWSTR name) {
  const auto bytes = tivvel::gdi::ResourceBytes(instance, name, RT_BITMAP);
  if (!bytes) return nullptr;
  auto image = tivvel::gdi::DecodeDib(bytes->data(), bytes->size());
  return image ? tivvel::gdi::CreateBitmapObject(std::move(*image)) : nullptr;
}
