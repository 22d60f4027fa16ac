// Identities that hold beyond this store: a task's UID, and the UTC instants
// of its creation and last change.
#pragma once
#include <cstdint>
#include <string>

namespace pim {

// A random RFC 4122 version 4 UUID in lower-case canonical form, from the
// kernel's random source (getrandom); "" when that source fails.
std::string NewUid();

// The device clock (TIVVEL_CLOCK applies) as whole seconds since 1970, UTC.
int64_t NowUtc();

}  // namespace pim
