#pragma once

#include <cstddef>

namespace platform {

// Asks the kernel to back the whole 2 MiB blocks inside [data, data + size) with 2 MiB pages
// (transparent huge pages, which this system grants on request). On the VMs the app runs on,
// the first touch of each 4 KiB page costs 12-14 us, so filling a fresh 34 MiB buffer spends
// 100-400 ms in page faults; in 2 MiB pages it is a few milliseconds. Call it on a large
// buffer before it is first written. Only a hint: nothing happens on a small range, and a
// refusal changes nothing.
void preferHugePages(const void* data, std::size_t size);

// Hands the whole 4 KiB pages inside [data, data + size) of a buffer the caller owns back to
// the system, so they no longer count as the process's memory. Their content is lost: the next
// read gives zeros. Only for a part of a buffer that is never read again before it is written.
void handBackPages(void* data, std::size_t size);

}  // namespace platform
