// The individual paths behind the checksum functions, for the sources that
// choose between them and for tests.
#pragma once

#include <cstddef>
#include <cstdint>

namespace kyn::detail {

uint32_t Crc32Slice8(uint32_t Crc, const uint8_t* Data, size_t Len);
uint16_t Crc16Slice16(uint16_t Crc, const uint8_t* Data, size_t Len);
bool Crc32HasClmul();
// Only to be called when Crc32HasClmul() is true.
uint32_t Crc32Clmul(uint32_t Crc, const uint8_t* Data, size_t Len);
// 512-bit carry-less multiplication (VPCLMULQDQ with AVX-512).
bool Crc32HasVpclmul();
// Only to be called when Crc32HasVpclmul() is true.
uint32_t Crc32Vpclmul(uint32_t Crc, const uint8_t* Data, size_t Len);
// 256-bit carry-less multiplication (VPCLMULQDQ with AVX2), for processors
// that have it without AVX-512.
bool Crc32HasVpclmul256();
// Only to be called when Crc32HasVpclmul256() is true.
uint32_t Crc32Vpclmul256(uint32_t Crc, const uint8_t* Data, size_t Len);

bool Sha1HasShaNi();
void Sha1BlocksPortable(uint32_t State[5], const uint8_t* Data, size_t Blocks);
// Only to be called when Sha1HasShaNi() is true.
void Sha1BlocksShaNi(uint32_t State[5], const uint8_t* Data, size_t Blocks);
// The SHA instructions for the rounds, AVX-512 vector instructions for the
// message schedule.
bool Sha1HasShaNiVec();
// Only to be called when Sha1HasShaNiVec() is true.
void Sha1BlocksShaNiVec(uint32_t State[5], const uint8_t* Data, size_t Blocks);

}  // namespace kyn::detail
