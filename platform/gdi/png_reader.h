// Reading PNG data (as icons of the Vista era hold their large images) into
// an image with alpha. Malformed or absurdly large data gives nullopt.
#pragma once
#include <cstddef>
#include <optional>

#include "gdi/image.h"

namespace tivvel::gdi {

bool IsPng(const void* data, size_t size);
std::optional<Image> DecodePng(const void* data, size_t size);

}  // namespace tivvel::gdi
