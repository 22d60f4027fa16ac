// Small text helpers of the window system.
#pragma once
#include <string>
#include <string_view>
#include <windows.h>

namespace tivvel::user {

// Copies text into buffer of count units: at most count - 1 units and a
// terminator, never half a surrogate pair. Returns the units copied.
int CopyBounded(std::u16string_view text, LPWSTR buffer, int count);
bool EqualsNoCase(std::u16string_view a, std::u16string_view b);

}  // namespace tivvel::user
