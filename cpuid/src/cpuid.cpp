// The processor operations: CPUID, the flags-register ID bit and the
// time-stamp counter on x86; the decoding lives in decode.cpp.
#include "kyn/cpuid/cpuid.h"

#include <chrono>

#if defined(__x86_64__) || defined(__i386__)
#define KYN_CPUID_X86 1
#include <cpuid.h>
#include <x86intrin.h>
#else
#define KYN_CPUID_X86 0
#endif

#include "kyn/platform/system.h"

namespace kyn {

namespace {

#if KYN_CPUID_X86

// Copies the flags register, writes it back with bit 21 (the ID flag) flipped, reads it again and
// then restores the original value. CPUID exists when the flipped bit stayed flipped, so the
// result is true exactly when before and after differ in that bit.
bool IDBitToggles() {
  unsigned long before = 0, after = 0;
#if defined(__x86_64__)
  // The pushes stay clear of the 128-byte red zone below the stack pointer,
  // where the compiler may keep locals. The original flags are put back.
  asm volatile(
      "sub $128, %%rsp\n\t"
      "pushfq\n\t"
      "pop %0\n\t"
      "mov %0, %1\n\t"
      "xor $0x200000, %1\n\t"
      "push %1\n\t"
      "popfq\n\t"
      "pushfq\n\t"
      "pop %1\n\t"
      "push %0\n\t"
      "popfq\n\t"
      "add $128, %%rsp"
      : "=&r"(before), "=&r"(after)
      :
      : "cc");
#else
  asm volatile(
      "pushfl\n\t"
      "pop %0\n\t"
      "mov %0, %1\n\t"
      "xor $0x200000, %1\n\t"
      "push %1\n\t"
      "popfl\n\t"
      "pushfl\n\t"
      "pop %1\n\t"
      "push %0\n\t"
      "popfl"
      : "=&r"(before), "=&r"(after)
      :
      : "cc");
#endif
  return ((before ^ after) & 0x200000UL) != 0;
}

// Always asks for subleaf 0, so leaves that have subleaves report their first one.
TCPUIDRegs ExecCPUID(uint32_t Leaf) {
  unsigned a = 0, b = 0, c = 0, d = 0;
  __cpuid_count(Leaf, 0, a, b, c, d);
  return {a, b, c, d};
}

uint64_t ReadCounter() { return __rdtsc(); }

// Milliseconds of the steady clock, which wall-clock adjustments cannot move backwards; the speed
// measurement uses it as its tick source.
uint64_t MonotonicMs() {
  const auto now = std::chrono::steady_clock::now().time_since_epoch();
  return static_cast<uint64_t>(std::chrono::duration_cast<std::chrono::milliseconds>(now).count());
}

#else

// Without x86 no support is reported, so CPUIDQuery throws before this empty executor is ever
// called.
bool IDBitToggles() { return false; }
TCPUIDRegs ExecCPUID(uint32_t) { return {}; }

#endif

uint32_t SignatureWord() { return CPUIDQuery(cpuidLeafSignature).EAX; }
TCPUSignatureFields Fields() { return CPUSignatureFields(SignatureWord()); }

}  // namespace

bool CPU_IDSupport() { return IDBitToggles(); }

// Each call repeats the flags-register test and the highest-leaf query before it runs Leaf.
TCPUIDRegs CPUIDQuery(uint32_t Leaf, int32_t Repeat) {
  return CPUIDQuery(Leaf, Repeat, CPU_IDSupport(), ExecCPUID);
}

int32_t CPU_Count() { return ProcessorCount(); }

String CPU_VendorString() { return CPUVendorText(CPUIDQuery(cpuidLeafVendor)); }
uint32_t CPU_Signature() { return SignatureWord(); }
uint32_t CPU_FeatureSet() { return CPUIDQuery(cpuidLeafSignature).EDX; }
uint32_t CPU_ExtendedFeatureSet() { return CPUIDQuery(cpuidLeafExtFeatures).EDX; }
// Brand index: the low byte of EBX from the signature leaf.
int32_t CPU_BrandID() { return static_cast<int32_t>(CPUIDQuery(cpuidLeafSignature).EBX & 0xFF); }

int32_t CPU_Type() { return Fields().Type; }
int32_t CPU_Family() { return Fields().Family; }
int32_t CPU_ExFamily() { return Fields().ExFamily; }
int32_t CPU_Model() { return Fields().Model; }
int32_t CPU_ExModel() { return Fields().ExModel; }
int32_t CPU_Stepping() { return Fields().Stepping; }
// A processor type field of 1 marks an OverDrive part.
bool CPU_OverDrive() { return Fields().Type == 1; }

// Divides, multiplies back and subtracts; any nonzero remainder is reported as the division flaw.
bool CPU_FDIVBugPresent() {
  // volatile keeps the compiler from folding the division at build time.
  volatile double x = 4195835.0;
  volatile double y = 3145727.0;
  const double r = x / y * y - x;
  return r != 0.0;
}

// Both reads use the signature leaf; the text takes EAX from the first and EDX and ECX from the
// second, giving 24 hex digits.
String CPU_SerialNumber() {
  const TCPUIDRegs first = CPUIDQuery(cpuidLeafSignature);
  const TCPUIDRegs second = CPUIDQuery(cpuidLeafSignature);
  return CPUSerialNumberText(first, second);
}

// The three brand leaves give 48 characters, which CPUMarketNameText trims and checks.
String CPU_MarketName() {
  const TCPUIDRegs b1 = CPUIDQuery(cpuidLeafBrand1);
  const TCPUIDRegs b2 = CPUIDQuery(cpuidLeafBrand2);
  const TCPUIDRegs b3 = CPUIDQuery(cpuidLeafBrand3);
  return CPUMarketNameText(b1, b2, b3);
}

float CPU_Speed(uint32_t MeasureMs) {
#if KYN_CPUID_X86
  return CPUSpeedMeasure(MeasureMs, {MonotonicMs, ReadCounter});
#else
  (void)MeasureMs;
  // Off x86 there is no time-stamp counter, so the speed reads 0.
  return 0.0f;
#endif
}

}  // namespace kyn
