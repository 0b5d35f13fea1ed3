// Heap tuning for one run of the program: a hint, with no effect on any result.
//
// The run allocates a few lists of a megabyte or two, frees some and allocates others, and
// touches most of what it allocates once. In a virtual machine a freshly touched 4 KiB page
// costs a fault and a clear, about 2 us: at the largest input that is a tenth of the run.
// prepareHeap keeps freed memory in the heap for reuse, and backs the part of the heap that
// the run can be expected to fill (see expectedHeapBytes in cli.hpp) with 2 MiB pages where the
// system offers them, one fault where there would be 512. It works with glibc on Linux and
// does nothing elsewhere, nor under the address sanitizer, whose allocator replaces glibc's.
#pragma once

#include <cstdint>

namespace dc {

// Call once, before the run allocates its lists, with the bytes the run can be expected to
// fill (0 if unknown). Nothing fails: where a step is not available it is skipped.
void prepareHeap(int64_t expectedBytes);

}  // namespace dc
