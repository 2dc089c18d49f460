// The sort rank of the 8-bit characters that the string array sorts by, for
// its sources and tests.
#pragma once

#include <array>
#include <cstdint>

namespace kyn::detail {

// Sort rank of each 8-bit character: bytes compare by rank exactly as their
// widened, lower-cased (A-Z) UTF-16 code units compare. Ranks run from 1.
const std::array<uint8_t, 256>& StrArrayByteRank();

}  // namespace kyn::detail
