// The headless display: no window and no input of its own; the screen is
// still composed, so screenshots show exactly what a window would.
#include "display/backend.h"

namespace tivvel::display {
namespace {

bool Open(SIZE, std::string&) { return true; }
void Present(const Frame&) {}
void Close() {}

}  // namespace

const DisplayBackend kHeadlessBackend{"headless", Open, Present, Close};

}  // namespace tivvel::display
