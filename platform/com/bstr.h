// BSTRs that the platform fills itself. AllocStringToFill gives a BSTR of
// length units with only its terminator set, for the caller to write every
// unit before anyone reads it (SysAllocStringLen with no text zeroes them
// first); null when memory is out. Freed by SysFreeString as any BSTR.
#pragma once
#include "objbase.h"

namespace com {

BSTR AllocStringToFill(UINT length);

}  // namespace com
