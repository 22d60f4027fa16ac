// Modules of resources. The program's module holds the resources linked into
// the binary (GetModuleHandleW(nullptr)); further modules can be made from
// given bytes. Every loader takes a module's HINSTANCE, null meaning the
// program's; an HINSTANCE that names no module is refused. Modules live until
// the process ends, so their entries and data never move or go away.
#pragma once
#include <windows.h>

#include <cstddef>
#include <span>

#include "resources/resource_index.h"

namespace tivvel::resources {

// A module over a copy of the bytes of a .res file (checked as the linked
// one is: a malformed file gives failed loads). Never fails.
HINSTANCE AddResourceModule(std::span<const std::byte> bytes);

// The index of a module (null instance: the program's), or null for an
// instance that names no module.
const ResourceIndex* ModuleIndex(HINSTANCE instance);

// The entry FindResourceW found, when it belongs to that module; else null.
const ResourceEntry* ModuleEntry(HINSTANCE instance, HRSRC resource);

}  // namespace tivvel::resources
