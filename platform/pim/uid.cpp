/*
 * Fills sixteen bytes from the kernel, stamps the version and variant bits over them and prints
 * them as hex; the clock reading is independent of this.
 */
#include "pim/uid.h"
#include <sys/random.h>
#include <cerrno>
#include <chrono>
#include "kernel/clock.h"

namespace pim {

std::string NewUid() {
  unsigned char bytes[16];
  size_t got = 0;
  // getrandom may deliver fewer bytes than asked or be interrupted by a signal, so each pass
  // continues from got.
  while (got < sizeof bytes) {
    ssize_t n = getrandom(bytes + got, sizeof bytes - got, 0);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return {};
    got += static_cast<size_t>(n);
  }
  bytes[6] = static_cast<unsigned char>((bytes[6] & 0x0F) | 0x40);   // version 4
  bytes[8] = static_cast<unsigned char>((bytes[8] & 0x3F) | 0x80);   // the RFC 4122 variant
  static const char hex[] = "0123456789abcdef";
  std::string uid;
  for (size_t i = 0; i < sizeof bytes; ++i) {
    if (i == 4 || i == 6 || i == 8 || i == 10) uid += '-';
    uid += hex[bytes[i] >> 4];
    uid += hex[bytes[i] & 15];
  }
  return uid;
}

int64_t NowUtc() {
  return std::chrono::duration_cast<std::chrono::seconds>(tivvel::kernel::DeviceNow().time_since_epoch()).count();
}

}  // namespace pim
