// CRC-32 against zlib and a vector summing loop, CRC-16 against the one-byte
// table loop, SHA-1 against OpenSSL, and the ASCII85 coder's throughput between memory streams.
#define OPENSSL_SUPPRESS_DEPRECATED
#include <benchmark/benchmark.h>
#include <openssl/sha.h>
#include <zlib.h>

#if defined(__x86_64__)
#include <immintrin.h>
#endif

#include <cstring>
#include <random>

#include "kyn/dstruct/checksum_paths.h"
#include "kyn/dstruct/checksums.h"

namespace {

const kyn::TBytes& Data(size_t n) {
  static kyn::TBytes data = [] {
    kyn::TBytes d(size_t(256) << 20);
    std::mt19937_64 gen(42);
    for (size_t i = 0; i + 8 <= d.size(); i += 8) {
      const uint64_t v = gen();
      std::memcpy(d.data() + i, &v, 8);
    }
    return d;
  }();
  (void)n;
  return data;
}

constexpr size_t k256M = size_t(256) << 20;
constexpr size_t k16M = size_t(16) << 20;

// CRC-32 on an in-cache buffer and on one far larger than any cache. The
// "sum" baseline adds the same bytes as 64-bit words with vector
// instructions: it reads the buffer as fast as the machine allows, so the
// ratio to it shows how close the CRC runs to that limit.
constexpr size_t kInCache = size_t(64) << 10;

uint64_t SumWordsPlain(const uint8_t* p, size_t n) {
  uint64_t s[4] = {0, 0, 0, 0};
  size_t i = 0;
  for (; i + 32 <= n; i += 32)
    for (size_t k = 0; k < 4; ++k) {
      uint64_t v;
      std::memcpy(&v, p + i + 8 * k, 8);
      s[k] += v;
    }
  for (; i < n; ++i) s[0] += p[i];
  return s[0] + s[1] + s[2] + s[3];
}

#if defined(__x86_64__)
// Four independent 256-bit accumulators, 128 bytes per step, so that the
// loop is bound by the loads and not by the additions' latency.
__attribute__((target("avx2"))) uint64_t SumWordsAvx2(const uint8_t* p, size_t n) {
  __m256i s0 = _mm256_setzero_si256(), s1 = s0, s2 = s0, s3 = s0;
  size_t i = 0;
  for (; i + 128 <= n; i += 128) {
    s0 = _mm256_add_epi64(s0, _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p + i)));
    s1 = _mm256_add_epi64(s1, _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p + i + 32)));
    s2 = _mm256_add_epi64(s2, _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p + i + 64)));
    s3 = _mm256_add_epi64(s3, _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p + i + 96)));
  }
  const __m256i s = _mm256_add_epi64(_mm256_add_epi64(s0, s1), _mm256_add_epi64(s2, s3));
  alignas(32) uint64_t lanes[4];
  _mm256_store_si256(reinterpret_cast<__m256i*>(lanes), s);
  // The compiler was seen to leave this out here; without it the upper halves
  // of the vector registers stay in use for whatever runs next.
  _mm256_zeroupper();
  return lanes[0] + lanes[1] + lanes[2] + lanes[3] + SumWordsPlain(p + i, n - i);
}
#endif

uint64_t SumWords(const uint8_t* p, size_t n) {
#if defined(__x86_64__)
  if (__builtin_cpu_supports("avx2")) return SumWordsAvx2(p, n);
#endif
  return SumWordsPlain(p, n);
}

void Crc32Kyn(benchmark::State& st) {
  const size_t n = static_cast<size_t>(st.range(0));
  const kyn::TBytes& d = Data(n);
  for (auto _ : st) benchmark::DoNotOptimize(kyn::CRC32ofBuffer(d, static_cast<int32_t>(n)));
  st.SetBytesProcessed(static_cast<int64_t>(st.iterations() * n));
}
void Crc32Zlib(benchmark::State& st) {
  const size_t n = static_cast<size_t>(st.range(0));
  const kyn::TBytes& d = Data(n);
  for (auto _ : st) benchmark::DoNotOptimize(crc32(0, d.data(), static_cast<uInt>(n)));
  st.SetBytesProcessed(static_cast<int64_t>(st.iterations() * n));
}
void Crc32Sum(benchmark::State& st) {
  const size_t n = static_cast<size_t>(st.range(0));
  const kyn::TBytes& d = Data(n);
  for (auto _ : st) benchmark::DoNotOptimize(SumWords(d.data(), n));
  st.SetBytesProcessed(static_cast<int64_t>(st.iterations() * n));
}
BENCHMARK(Crc32Kyn)->Name("crc32/kyn")->Arg(kInCache)->Arg(k256M)->Unit(benchmark::kMicrosecond);
BENCHMARK(Crc32Zlib)->Name("crc32/zlib")->Arg(kInCache)->Arg(k256M)->Unit(benchmark::kMicrosecond);
BENCHMARK(Crc32Sum)->Name("crc32/sum")->Arg(kInCache)->Arg(k256M)->Unit(benchmark::kMicrosecond);

// The 256-bit path that processors without AVX-512 take, measured on any
// processor that has it, against the same summing loop.
void Crc32Kyn256(benchmark::State& st) {
  const size_t n = static_cast<size_t>(st.range(0));
  const kyn::TBytes& d = Data(n);
  if (!kyn::detail::Crc32HasVpclmul256()) {
    st.SkipWithError("no 256-bit carry-less multiplication on this processor");
    return;
  }
  for (auto _ : st) benchmark::DoNotOptimize(kyn::detail::Crc32Vpclmul256(0xFFFFFFFFu, d.data(), n));
  st.SetBytesProcessed(static_cast<int64_t>(st.iterations() * n));
}
BENCHMARK(Crc32Kyn256)->Name("crc32_avx2/kyn")->Arg(kInCache)->Arg(k256M)->Unit(benchmark::kMicrosecond);
BENCHMARK(Crc32Sum)->Name("crc32_avx2/sum")->Arg(kInCache)->Arg(k256M)->Unit(benchmark::kMicrosecond);

template <kyn::TCRC16Mode Mode>
void Crc16Kyn(benchmark::State& st) {
  const kyn::TBytes& d = Data(k16M);
  for (auto _ : st) benchmark::DoNotOptimize(kyn::CRC16ofBuffer(d, static_cast<int32_t>(k16M), Mode));
  st.SetBytesProcessed(static_cast<int64_t>(st.iterations() * k16M));
}
template <kyn::TCRC16Mode Mode>
void Crc16Bytewise(benchmark::State& st) {
  const kyn::TBytes& d = Data(k16M);
  for (auto _ : st) {
    uint16_t crc = Mode == kyn::crcCCITT ? 0xFFFF : 0;
    for (size_t i = 0; i < k16M; ++i) crc = kyn::CalcNextCRC16(d[i], crc);
    benchmark::DoNotOptimize(crc);
  }
  st.SetBytesProcessed(static_cast<int64_t>(st.iterations() * k16M));
}
BENCHMARK(Crc16Kyn<kyn::crcZModem>)->Name("crc16_zmodem/kyn")->Unit(benchmark::kMillisecond);
BENCHMARK(Crc16Bytewise<kyn::crcZModem>)->Name("crc16_zmodem/bytewise")->Unit(benchmark::kMillisecond);
BENCHMARK(Crc16Kyn<kyn::crcCCITT>)->Name("crc16_ccitt/kyn")->Unit(benchmark::kMillisecond);
BENCHMARK(Crc16Bytewise<kyn::crcCCITT>)->Name("crc16_ccitt/bytewise")->Unit(benchmark::kMillisecond);

// Leaves the upper halves of the vector registers in use, as code built for
// AVX that does not clear them before returning does. Code that mixes the
// older and the newer instruction encodings can run a hundred times slower in
// that state; each SHA-1 pass starts from it.
void DirtyUpperState() {
#if defined(__x86_64__)
  static const bool avx = __builtin_cpu_supports("avx");
  if (avx) asm volatile("vpxor %%ymm15, %%ymm15, %%ymm15" ::: "xmm15");
#endif
}

// SHA-1 in cache (the block function alone) and over the large buffer.
void Sha1Kyn(benchmark::State& st) {
  const size_t n = static_cast<size_t>(st.range(0));
  const kyn::TBytes& d = Data(n);
  for (auto _ : st) {
    DirtyUpperState();
    kyn::TSHA1Context ctx;
    ctx.Update(d.data(), n);
    benchmark::DoNotOptimize(ctx.Final());
  }
  st.SetBytesProcessed(static_cast<int64_t>(st.iterations() * n));
}
void Sha1OpenSSL(benchmark::State& st) {
  const size_t n = static_cast<size_t>(st.range(0));
  const kyn::TBytes& d = Data(n);
  unsigned char md[SHA_DIGEST_LENGTH];
  for (auto _ : st) {
    DirtyUpperState();
    SHA1(d.data(), n, md);
    benchmark::DoNotOptimize(md);
  }
  st.SetBytesProcessed(static_cast<int64_t>(st.iterations() * n));
}
BENCHMARK(Sha1Kyn)->Name("sha1/kyn")->Arg(kInCache)->Arg(k256M)->Unit(benchmark::kMicrosecond);
BENCHMARK(Sha1OpenSSL)->Name("sha1/openssl")->Arg(kInCache)->Arg(k256M)->Unit(benchmark::kMicrosecond);

// The SHA-NI path with the message schedule on the SHA unit, which processors
// without AVX-512 take, measured on any processor that has it, against the
// same OpenSSL call. It hashes the blocks only, without the padding block
// that OpenSSL's call adds: one block in 1025 at 64 KiB.
void Sha1KynShaNi(benchmark::State& st) {
  const size_t n = static_cast<size_t>(st.range(0));
  const kyn::TBytes& d = Data(n);
  if (!kyn::detail::Sha1HasShaNi()) {
    st.SkipWithError("no SHA instructions on this processor");
    return;
  }
  for (auto _ : st) {
    DirtyUpperState();
    uint32_t state[5] = {0x67452301u, 0xEFCDAB89u, 0x98BADCFEu, 0x10325476u, 0xC3D2E1F0u};
    kyn::detail::Sha1BlocksShaNi(state, d.data(), n / 64);
    benchmark::DoNotOptimize(state);
  }
  st.SetBytesProcessed(static_cast<int64_t>(st.iterations() * n));
}
BENCHMARK(Sha1KynShaNi)->Name("sha1_shani/kyn")->Arg(kInCache)->Arg(k256M)->Unit(benchmark::kMicrosecond);
BENCHMARK(Sha1OpenSSL)->Name("sha1_shani/openssl")->Arg(kInCache)->Arg(k256M)->Unit(benchmark::kMicrosecond);

// ASCII85 between memory streams; bytes_processed counts the bytes read
// from the source (raw bytes when encoding, coded characters when decoding).
void Ascii85Encode(benchmark::State& st) {
  const kyn::TBytes& d = Data(k16M);
  kyn::TMemoryStream src, dst;
  src.WriteBuffer(d.data(), static_cast<int64_t>(k16M));
  for (auto _ : st) {
    src.SetPosition(0);
    dst.SetPosition(0);
    kyn::EncodeASCII85(src, dst);
  }
  st.SetBytesProcessed(static_cast<int64_t>(st.iterations() * k16M));
}
void Ascii85Decode(benchmark::State& st) {
  const kyn::TBytes& d = Data(k16M);
  kyn::TMemoryStream raw, coded, dst;
  raw.WriteBuffer(d.data(), static_cast<int64_t>(k16M));
  raw.SetPosition(0);
  kyn::EncodeASCII85(raw, coded);
  const int64_t codedSize = coded.Size();
  for (auto _ : st) {
    coded.SetPosition(0);
    dst.SetPosition(0);
    benchmark::DoNotOptimize(kyn::DecodeASCII85(coded, dst));
  }
  st.SetBytesProcessed(st.iterations() * codedSize);
}
BENCHMARK(Ascii85Encode)->Name("ascii85_encode/kyn")->Unit(benchmark::kMillisecond);
BENCHMARK(Ascii85Decode)->Name("ascii85_decode/kyn")->Unit(benchmark::kMillisecond);

}  // namespace
