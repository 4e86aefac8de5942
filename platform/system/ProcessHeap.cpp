#include "platform/system/ProcessHeap.h"

#include <cstdlib>  // defines __GLIBC__ on glibc systems

#if defined(__GLIBC__)
#include <malloc.h>
#endif

namespace platform {

bool keepFreedHeapForReuse() {
#if defined(__GLIBC__)
    constexpr int kTrimThreshold = 256 << 20;
    constexpr int kMmapThreshold = 32 << 20;  // glibc's largest allowed value on 64-bit
    return mallopt(M_TRIM_THRESHOLD, kTrimThreshold) == 1 && mallopt(M_MMAP_THRESHOLD, kMmapThreshold) == 1;
#else
    return false;
#endif
}

}  // namespace platform
