// Random values from the operating system's cryptographic source (getrandom),
// for values that must not be predictable, such as passwords. Independent of
// the process-wide generator in random.h. A failure of the source raises
// std::system_error; the functions never fall back to a weaker source.
#pragma once

#include <cstddef>
#include <cstdint>

namespace kyn {

// Fills Buffer with Count random bytes.
void SystemRandomBytes(void* Buffer, size_t Count);
// Uniform integer in 0..n-1 (without modulo bias); 0 for n <= 0.
int32_t SystemRandomInt(int32_t n);
// Uniform float in [0, 1) with 53 random bits.
double SystemRandomFloat();

}  // namespace kyn
