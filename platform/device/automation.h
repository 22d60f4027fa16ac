// The device's automation endpoint: every device process listens, from
// before the program's entry runs, on a Unix socket in TIVVEL_RUNTIME for
// tivvel-spy's commands (same user only).
#pragma once
#include <string>

namespace tivvel::device {

// Checks (or creates) the runtime folder and starts listening. False with
// error set when the folder cannot be used safely.
bool StartAutomation(std::string& error);
void StopAutomation();

}  // namespace tivvel::device
