/*
 * Fills buffers and draws integers and doubles from the kernel's getrandom.
 */
#include "kyn/platform/sysrandom.h"

#include <sys/random.h>

#include <cerrno>
#include <system_error>

namespace kyn {

void SystemRandomBytes(void* Buffer, size_t Count) {
  auto* p = static_cast<unsigned char*>(Buffer);
  while (Count > 0) {
    // getrandom may return fewer bytes than asked, so the loop continues from where it stopped.
    const ssize_t n = ::getrandom(p, Count, 0);
    if (n < 0) {
      if (errno == EINTR) continue;
      throw std::system_error(errno, std::generic_category(), "getrandom");
    }
    p += n;
    Count -= static_cast<size_t>(n);
  }
}

int32_t SystemRandomInt(int32_t n) {
  if (n <= 0) return 0;
  const uint32_t range = static_cast<uint32_t>(n);
  // Reject the top values that would make some results more likely.
  const uint32_t limit = UINT32_MAX - UINT32_MAX % range;
  uint32_t v;
  do SystemRandomBytes(&v, sizeof v);
  while (v >= limit);
  return static_cast<int32_t>(v % range);
}

double SystemRandomFloat() {
  uint64_t v;
  SystemRandomBytes(&v, sizeof v);
  // 53 random bits are scaled into [0, 1).
  return static_cast<double>(v >> 11) * 0x1.0p-53;
}

}  // namespace kyn
