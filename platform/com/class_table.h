// The classes the COM runtime serves in process (CoCreateInstance). A module
// above COM that implements a class adds it here; the device adds every one
// as the process starts, before any program code runs.
#pragma once
#include "objbase.h"

namespace com {

// Makes the object of a class: the interface iid of a new object, with one
// reference the caller owns, into *object.
using ClassFactory = HRESULT (*)(REFIID iid, void** object);

// Adds (or replaces) the class clsid. Any thread.
void RegisterInprocClass(REFCLSID clsid, ClassFactory factory);
// The factory of clsid, or null when no module added it.
ClassFactory FindInprocClass(REFCLSID clsid);

}  // namespace com
