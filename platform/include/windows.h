// The device's API, as programs for it include it.
#pragma once
#include "wintypes.h"
#include "winbase.h"
#include "winuser.h"
#include "wingdi.h"
