/*
 * Counts the bytes of a buffer equal to one value: with SSE2 sixteen at a time, in rounds of
 * per-lane counters, and the bytes left over one by one.
 */
#include "kyn/platform/bytescan.h"

#include <algorithm>
#include <cstdint>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace kyn {

size_t CountByte(const void* Data, size_t Size, unsigned char Byte) {
  const auto* p = static_cast<const unsigned char*>(Data);
  size_t count = 0, i = 0;
#if defined(__SSE2__)
  // Each equal byte subtracts -1 from its lane; the lanes are summed before
  // they can overflow (255 blocks).
  const __m128i needle = _mm_set1_epi8(static_cast<char>(Byte));
  const __m128i zero = _mm_setzero_si128();
  while (i + 16 <= Size) {
    __m128i lanes = zero;
    const size_t blocks = std::min<size_t>((Size - i) / 16, 255);
    for (size_t b = 0; b < blocks; ++b, i += 16) {
      const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + i));
      lanes = _mm_sub_epi8(lanes, _mm_cmpeq_epi8(v, needle));
    }
    const __m128i sums = _mm_sad_epu8(lanes, zero);
    // The sum of absolute differences against zero gives the two 8-lane totals, in 16-bit words 0
    // and 4.
    count += static_cast<size_t>(_mm_cvtsi128_si32(sums)) + static_cast<size_t>(_mm_extract_epi16(sums, 4));
  }
#endif
  // This loop is the whole count when SSE2 is absent or fewer than 16 bytes remain.
  for (; i < Size; ++i) count += p[i] == Byte;
  return count;
}

}  // namespace kyn
