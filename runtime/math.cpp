// Sorting and the square root.
#include "runtime/runtime.h"

#include <cmath>
#include <cstdlib>

extern "C" {

// Thin wrappers over the C library's qsort and sqrt; the order of elements that compare equal is
// not kept.
void RtSort(void* pBase, size_t cElements, size_t cbElement,
            int (*pfnCompare)(const void*, const void*)) {
    if (cElements < 2 || cbElement == 0) return;
    std::qsort(pBase, cElements, cbElement, pfnCompare);
}

// A negative d gives NaN.
double RtSqrt(double d) {
    return std::sqrt(d);
}

}  // extern "C"
