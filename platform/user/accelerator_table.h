// Accelerator tables as data: the objects behind HACCEL. Public calls
// (winuser.h): LoadAcceleratorsW (RT_ACCELERATOR resources),
// CreateAcceleratorTableW (a copy of the given entries),
// DestroyAcceleratorTable. The message loop's TranslateAcceleratorW reads a
// table through AcceleratorEntries. A destroyed or made-up handle is refused.
// Safe to call from any thread.
#pragma once
#include <windows.h>

#include <optional>
#include <vector>

namespace tivvel::user {

// A copy of the table's entries in their order (fVirt holds FVIRTKEY,
// FNOINVERT, FSHIFT, FCONTROL, FALT), or nullopt for a bad handle.
std::optional<std::vector<ACCEL>> AcceleratorEntries(HACCEL table);

}  // namespace tivvel::user
