// cpuHas against the compiler's own probe of the processor, feature by feature: a wrong
// answer would send a loop to instructions the processor lacks (a crash), or keep it from
// ones it has (a slow run that every other test would pass).
#include "cpu.hpp"

#include <gtest/gtest.h>

namespace {

using dc::CpuFeature;

#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
TEST(Cpu, AgreesWithTheCompilersProbe) {
    struct Case {
        CpuFeature feature;
        bool builtin;
        const char* name;
    };
    const Case cases[] = {
        {CpuFeature::Popcnt, __builtin_cpu_supports("popcnt") != 0, "popcnt"},
        {CpuFeature::Avx2, __builtin_cpu_supports("avx2") != 0, "avx2"},
        {CpuFeature::Bmi1, __builtin_cpu_supports("bmi") != 0, "bmi"},
        {CpuFeature::Bmi2, __builtin_cpu_supports("bmi2") != 0, "bmi2"},
        {CpuFeature::Avx512F, __builtin_cpu_supports("avx512f") != 0, "avx512f"},
        {CpuFeature::Avx512Bw, __builtin_cpu_supports("avx512bw") != 0, "avx512bw"},
        {CpuFeature::Avx512Vl, __builtin_cpu_supports("avx512vl") != 0, "avx512vl"},
        {CpuFeature::Avx512Vbmi, __builtin_cpu_supports("avx512vbmi") != 0, "avx512vbmi"},
        {CpuFeature::Avx512Vbmi2, __builtin_cpu_supports("avx512vbmi2") != 0, "avx512vbmi2"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(dc::cpuHas(c.feature), c.builtin) << c.name;
        // The name that messages give is the one the compiler's probe takes.
        EXPECT_STREQ(dc::cpuFeatureName(c.feature), c.name);
    }
}
#endif

}  // namespace
