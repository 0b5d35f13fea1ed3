// Inlining hints for the hot loops: a helper written once but used at several places in a
// loop must be inlined at each for the loop to keep its state in registers, and a loop kept
// out of line keeps its registers to itself. Compilers that do not take the hints still get
// correct code.
#pragma once

#if defined(__GNUC__) || defined(__clang__)
#define DC_ALWAYS_INLINE __attribute__((always_inline))
#define DC_NOINLINE __attribute__((noinline))
#else
#define DC_ALWAYS_INLINE
#define DC_NOINLINE
#endif
