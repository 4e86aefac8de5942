#include "platform/system/HugePages.h"

#include <sys/mman.h>

#include <cstdint>

namespace platform {
namespace {

constexpr std::uintptr_t kHugePage = 2u << 20;
// Below this a buffer holds too few whole huge pages to be worth a system call.
constexpr std::size_t kWorthItFrom = 4u << 20;

}  // namespace

void preferHugePages(const void* data, std::size_t size) {
#if defined(MADV_HUGEPAGE)
    if (data == nullptr || size < kWorthItFrom) return;
    const auto begin = reinterpret_cast<std::uintptr_t>(data);
    const std::uintptr_t first = (begin + kHugePage - 1) & ~(kHugePage - 1);
    const std::uintptr_t last = (begin + size) & ~(kHugePage - 1);
    if (last <= first) return;
    // Only a hint: an error leaves the memory as it was.
    (void)::madvise(reinterpret_cast<void*>(first), last - first, MADV_HUGEPAGE);
#else
    (void)data;
    (void)size;
#endif
}

void handBackPages(void* data, std::size_t size) {
    constexpr std::uintptr_t kPage = 4096;
    if (data == nullptr) return;
    const auto begin = reinterpret_cast<std::uintptr_t>(data);
    const std::uintptr_t first = (begin + kPage - 1) & ~(kPage - 1);
    const std::uintptr_t last = (begin + size) & ~(kPage - 1);
    if (last <= first) return;
    // An error leaves the pages in place, which is only memory kept.
    (void)::madvise(reinterpret_cast<void*>(first), last - first, MADV_DONTNEED);
}

}  // namespace platform
