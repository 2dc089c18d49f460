// kyn cpu: identification and clock speed of the processor.
#include <cstdint>
#include <iomanip>
#include <iostream>
#include <memory>
#include <ostream>
#include <sstream>
#include <string>

#include "cli.h"
#include "kyn/cpuid.h"

namespace {

using kyn::cli::U8;

// Short tags of the feature bits, in bit order (the TCPUFeatures names
// without their prefix).
constexpr const char* kFeatureTags[32] = {
    "fpu",  "vme",  "de",   "pse",    "tsc",     "msr",       "pae",  "mce",
    "cx8",  "apic", "sepamd", "sep",  "mtrr",    "pge",       "mca",  "cmov",
    "pat",  "pse36", "serial", "clflush", "reserved1", "dts", "acpi", "mmx",
    "xsr",  "simd", "simd2", "ss",    "reserved2", "tm",      "ia64", "3dnow"};

// Text the processor reports, with control characters shown as '.'.
std::string Printable(const kyn::String& s) {
  // Works on a copy so the caller's string is untouched; every UTF-16 unit below 32 becomes '.',
  // so a NUL or other control code in the reported text prints as a dot.
  kyn::String t = s;
  for (char16_t& c : t)
    if (c < 32) c = u'.';
  return U8(t);
}

// Hex text of v with a width of 8 passed to IntToHexStr, used for the signature and both feature
// masks.
std::string Hex8(uint32_t v) { return U8(kyn::IntToHexStr(v, 8)); }

void Line(std::ostream& out, const std::string& label, const std::string& value) {
  // The label and its colon are padded to 20 columns. A longer label pushes the value right and is
  // never cut. std::left stays set on the stream after this call, while setw applies only to the
  // next output.
  out << std::left << std::setw(20) << (label + ":") << value << '\n';
}

void PrintSignature(std::ostream& out) {
  // The signature is read once and decoded from that same value, so the hex line and the field
  // lines always describe one reading.
  const uint32_t sig = kyn::CPU_Signature();
  const kyn::TCPUSignatureFields f = kyn::CPUSignatureFields(sig);
  Line(out, "Signature", Hex8(sig));
  Line(out, "  Stepping", std::to_string(f.Stepping));
  Line(out, "  Model", std::to_string(f.Model));
  Line(out, "  Family", std::to_string(f.Family));
  Line(out, "  Type", std::to_string(f.Type));
  Line(out, "  Extended model", std::to_string(f.ExModel));
  Line(out, "  Extended family", std::to_string(f.ExFamily));
  Line(out, "  OverDrive", kyn::CPU_OverDrive() ? "yes" : "no");
}

void PrintFeatures(std::ostream& out) {
  const uint32_t features = kyn::CPU_FeatureSet();
  Line(out, "Features", Hex8(features) + "  ([x] = present)");
  // One row per bit, 0 to 31, matching the 32 entries of kFeatureTags. The cast treats each
  // TCPUFeatures value as its bit number.
  for (int bit = 0; bit < 32; ++bit) {
    const auto ft = static_cast<kyn::TCPUFeatures>(bit);
    // std::right for the bit number and std::left for the tag are both sticky, so each row sets
    // both again. A row looks like "  [x]  4 tsc       " followed by the long name.
    out << "  [" << (kyn::CPUHasFeature(features, ft) ? 'x' : ' ') << "] " << std::right << std::setw(2) << bit
        << ' ' << std::left << std::setw(10) << kFeatureTags[bit] << U8(kyn::String(kyn::CPUFeatureNames[ft]))
        << '\n';
  }
  // The extended set is shown only as a hex mask, with no per-bit breakdown.
  Line(out, "Extended features", Hex8(kyn::CPU_ExtendedFeatureSet()));
}

std::string Mhz(float mhz) {
  std::ostringstream s;
  // Fixed notation with one decimal, so 2893.47 prints as "2893.5 MHz".
  s << std::fixed << std::setprecision(1) << mhz << " MHz";
  return s.str();
}

// speedMs is -1 when --speed was not given, and then no measurement is made.
void RunCpu(int64_t speedMs) {
  std::ostream& out = std::cout;
  // Without CPUID only the FDIV check, the processor count and the optional speed are printed.
  if (kyn::CPU_IDSupport()) {
    Line(out, "Vendor", Printable(kyn::CPU_VendorString()));
    PrintSignature(out);
    Line(out, "Market name", Printable(kyn::CPU_MarketName()));
    Line(out, "Brand index", std::to_string(kyn::CPU_BrandID()));
    Line(out, "Serial number", U8(kyn::CPU_SerialNumber()));
    PrintFeatures(out);
  } else {
    Line(out, "CPUID", "not supported");
  }
  Line(out, "FDIV fault", kyn::CPU_FDIVBugPresent() ? "present" : "absent");
  Line(out, "Processors", std::to_string(kyn::CPU_Count()));
  // A given --speed is range-checked to 1 to 60000, so a non-negative value always fits in the
  // uint32_t cast.
  if (speedMs >= 0) {
    const float mhz = kyn::CPU_Speed(static_cast<uint32_t>(speedMs));
    Line(out, "Speed", Mhz(mhz) + " (measured over " + std::to_string(speedMs) + " ms)");
  }
}

const bool registered = kyn::cli::RegisterFamily("cpu", [](CLI::App& app) {
  auto* sub = app.add_subcommand("cpu", "Processor identification, features and clock speed");
  // The value sits in a shared_ptr so that both the option binding and the callback, which holds a
  // copy of the pointer, see the same storage after this lambda returns.
  auto speed = std::make_shared<int64_t>(-1);
  sub->add_option("--speed", *speed,
                  "Also measure the clock rate over MS milliseconds (1 to 60000; 100 or more for a steady value)")
      ->type_name("MS")
      ->check(CLI::Range(int64_t{1}, int64_t{60000}));
  sub->callback([speed] {
    try {
      RunCpu(*speed);
    } catch (const kyn::EKYNCpuIdError& e) {
      // A CPUID library error becomes a CLI failure carrying its message and the error exit
      // status.
      throw kyn::cli::Failure(e.what(), kyn::cli::kExitError);
    }
  });
});

const bool demo = kyn::cli::RegisterDemo(80, "CPU", [](kyn::cli::DemoContext& ctx) {
  std::ostream& out = ctx.out;
  if (!kyn::CPU_IDSupport()) {
    out << "This processor has no CPUID instruction.\n";
  } else {
    const kyn::TCPUSignatureFields f = kyn::CPUSignatureFields(kyn::CPU_Signature());
    // The demo prints vendor and market name on one line, then a one-line signature decode.
    out << "Vendor " << Printable(kyn::CPU_VendorString()) << ", \"" << Printable(kyn::CPU_MarketName())
        << "\"\n";
    out << "Signature " << Hex8(kyn::CPU_Signature()) << ": family " << f.Family << " (extended " << f.ExFamily
        << "), model " << f.Model << " (extended " << f.ExModel << "), stepping " << f.Stepping << '\n';
    const uint32_t features = kyn::CPU_FeatureSet();
    out << "Features:";
    // Only the set bits are listed, by their short tag.
    for (int bit = 0; bit < 32; ++bit)
      if (kyn::CPUHasFeature(features, static_cast<kyn::TCPUFeatures>(bit))) out << ' ' << kFeatureTags[bit];
    out << '\n';
  }
  out << "Processors: " << kyn::CPU_Count() << '\n';
  // The demo always measures over a fixed 50 ms.
  out << "Clock rate over 50 ms: " << Mhz(kyn::CPU_Speed(50)) << '\n';
});

}  // namespace
