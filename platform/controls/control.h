// What the controls of this module share: telling the parent, reading the
// window's style, bounded text copies, surrogate-pair boundaries, and the
// answer of one group of a control's messages.
// Controls talk to other windows only through messages; these helpers only
// wrap those messages.
#pragma once
#include <optional>
#include <string_view>
#include <windows.h>

namespace tivvel::controls {

// A control's procedure hands a message to one group of its messages after
// another: a group answers those it handles and nullopt for the rest, which
// end in DefWindowProcW.
using MessageResult = std::optional<LRESULT>;

// Sends WM_COMMAND(MAKEWPARAM(id, code), hwnd) to the parent; nothing when
// the window has no parent.
void NotifyParent(HWND hwnd, WORD code);

// The window's style bits as they are now (programs may change them).
DWORD StyleOf(HWND hwnd);
// Sets or clears bits of the window's style; returns true when that changed it.
bool SetStyleBits(HWND hwnd, DWORD bits, bool on);

// The text that an lParam points to; empty for null.
std::u16string_view TextArg(LPARAM lParam);

// Copies at most count - 1 units of text and a terminator into buffer and
// returns the units copied; a cut never leaves half of a surrogate pair.
// Nothing is written when buffer is null or count is 0.
int CopyTextBounded(std::u16string_view text, LPWSTR buffer, size_t count);

inline bool IsHighSurrogate(WCHAR c) { return c >= 0xD800 && c <= 0xDBFF; }
inline bool IsLowSurrogate(WCHAR c) { return c >= 0xDC00 && c <= 0xDFFF; }

// The character boundary at or before pos (never between the halves of a
// pair); pos is first cut to text.size().
size_t BoundaryAtOrBefore(std::u16string_view text, size_t pos);

}  // namespace tivvel::controls
