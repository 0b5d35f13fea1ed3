// What the processor offers, for choosing between a loop's vector forms and its portable
// one. A feature counts only where the processor has it and the system saves its registers;
// the answer never changes during a run, and nothing is probed here.
//
// Why not __builtin_cpu_supports: using it links in libgcc's own probe of the processor,
// which runs before main with about ten CPUID instructions, and in a virtual machine each
// CPUID is a trap to the hypervisor (4.4 us here): 40 to 80 us a run, for a program whose
// whole run is a few milliseconds. glibc (2.33 on) has made the same probe at start-up
// anyway and keeps what it found, and that is what cpuHas reads. Elsewhere it falls back on
// the builtin: with another C library, and with clang, which does not take glibc's header
// in C++ (it declares C's _Bool).
#pragma once

#if defined(__x86_64__) && defined(__GNUC__) && !defined(__clang__) && defined(__has_include)
#if __has_include(<sys/platform/x86.h>)
#include <sys/platform/x86.h>
#define DC_CPU_FROM_LIBC 1
#endif
#endif

namespace dc {

enum class CpuFeature {
    Popcnt,
    Avx2,
    Bmi1,
    Bmi2,
    Avx512F,
    Avx512Bw,
    Avx512Vl,
    Avx512Vbmi,
    Avx512Vbmi2,
};

inline bool cpuHas(CpuFeature feature) {
#if defined(DC_CPU_FROM_LIBC)
    switch (feature) {
        case CpuFeature::Popcnt:
            return CPU_FEATURE_ACTIVE(POPCNT);
        case CpuFeature::Avx2:
            return CPU_FEATURE_ACTIVE(AVX2);
        case CpuFeature::Bmi1:
            return CPU_FEATURE_ACTIVE(BMI1);
        case CpuFeature::Bmi2:
            return CPU_FEATURE_ACTIVE(BMI2);
        case CpuFeature::Avx512F:
            return CPU_FEATURE_ACTIVE(AVX512F);
        case CpuFeature::Avx512Bw:
            return CPU_FEATURE_ACTIVE(AVX512BW);
        case CpuFeature::Avx512Vl:
            return CPU_FEATURE_ACTIVE(AVX512VL);
        case CpuFeature::Avx512Vbmi:
            return CPU_FEATURE_ACTIVE(AVX512_VBMI);
        case CpuFeature::Avx512Vbmi2:
            return CPU_FEATURE_ACTIVE(AVX512_VBMI2);
    }
    return false;
#elif defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
    switch (feature) {
        case CpuFeature::Popcnt:
            return __builtin_cpu_supports("popcnt");
        case CpuFeature::Avx2:
            return __builtin_cpu_supports("avx2");
        case CpuFeature::Bmi1:
            return __builtin_cpu_supports("bmi");
        case CpuFeature::Bmi2:
            return __builtin_cpu_supports("bmi2");
        case CpuFeature::Avx512F:
            return __builtin_cpu_supports("avx512f");
        case CpuFeature::Avx512Bw:
            return __builtin_cpu_supports("avx512bw");
        case CpuFeature::Avx512Vl:
            return __builtin_cpu_supports("avx512vl");
        case CpuFeature::Avx512Vbmi:
            return __builtin_cpu_supports("avx512vbmi");
        case CpuFeature::Avx512Vbmi2:
            return __builtin_cpu_supports("avx512vbmi2");
    }
    return false;
#else
    static_cast<void>(feature);
    return false;
#endif
}

// The feature's name as compilers spell it in target attributes ("avx512vbmi2"), for messages.
constexpr const char* cpuFeatureName(CpuFeature feature) {
    switch (feature) {
        case CpuFeature::Popcnt:
            return "popcnt";
        case CpuFeature::Avx2:
            return "avx2";
        case CpuFeature::Bmi1:
            return "bmi";
        case CpuFeature::Bmi2:
            return "bmi2";
        case CpuFeature::Avx512F:
            return "avx512f";
        case CpuFeature::Avx512Bw:
            return "avx512bw";
        case CpuFeature::Avx512Vl:
            return "avx512vl";
        case CpuFeature::Avx512Vbmi:
            return "avx512vbmi";
        case CpuFeature::Avx512Vbmi2:
            return "avx512vbmi2";
    }
    return "?";
}

// Whether the processor offers every one of `features`.
template <typename... Features>
bool cpuHasAll(Features... features) {
    return (cpuHas(features) && ...);
}

// The forms of a loop that comes in vector forms: the widest this processor has (Best), the
// portable one, or one asked for by name (tests and benchmarks). Each loop says what its
// AVX-512 and AVX2 forms need; formToRun gives the form to run, a form the processor lacks
// giving way to the best one it has below it.
enum class VectorForm { Best, Portable, Avx2, Avx512 };

constexpr VectorForm formToRun(VectorForm asked, bool hasAvx512, bool hasAvx2) {
    if ((asked == VectorForm::Best || asked == VectorForm::Avx512) && hasAvx512)
        return VectorForm::Avx512;
    if (asked != VectorForm::Portable && hasAvx2) return VectorForm::Avx2;
    return VectorForm::Portable;
}

}  // namespace dc
