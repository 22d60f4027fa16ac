// Icon resources: an RT_GROUP_ICON directory lists the images of one icon,
// each an RT_ICON resource; LoadIconW picks the image that suits the size
// it wants.
#pragma once
#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

#include "gdi/image.h"

namespace tivvel::gdi {

struct IconEntry {
  int width = 0;   // 256 where the directory says 0
  int height = 0;
  int bitCount = 0;
  uint16_t id = 0;  // the RT_ICON resource holding the image
};

// The entries of a group directory; nullopt when it is malformed (wrong
// type, no entries, entries past the end).
std::optional<std::vector<IconEntry>> ParseIconGroup(const void* data, size_t size);

// The best entry for a square of `size` pixels: that size with the most
// colours, else the smallest larger one, else the largest. entries must
// not be empty.
size_t ChooseIconEntry(const std::vector<IconEntry>& entries, int size);

// An RT_ICON image: a DIB with its AND mask (DecodeIconDib in dib.h) or a
// PNG; nullopt when malformed.
std::optional<Image> DecodeIconImage(const void* data, size_t size);

// The image resized to width x height (nearest pixel); the same image when
// it already has that size.
Image ScaleImage(const Image& image, int width, int height);

}  // namespace tivvel::gdi
