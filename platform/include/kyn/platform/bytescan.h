// Counting bytes in memory, for readers that work on raw blocks of a file
// instead of character by character.
#pragma once

#include <cstddef>

namespace kyn {

// The number of bytes equal to Byte among the Size bytes at Data.
size_t CountByte(const void* Data, size_t Size, unsigned char Byte);

}  // namespace kyn
