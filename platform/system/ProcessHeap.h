#pragma once

namespace platform {

// The app holds its whole document in memory and replaces it on every read (hundreds of
// thousands of small records for a large closet). glibc gives freed heap memory back to the
// system as soon as a little is free at the top, so every read faulted the same pages in
// again; this keeps up to 256 MiB of freed memory for the next allocations and lets blocks
// of up to 32 MiB come from the heap instead of their own mappings. Call once, first thing
// in main. Returns false where the allocator does not take these settings.
bool keepFreedHeapForReuse();

}  // namespace platform
