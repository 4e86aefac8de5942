// jemalloc reads these settings when it starts, before main.
//
// The app holds its whole document as hundreds of thousands of small records and replaces
// them on every read. On these virtual machines each first touch of a fresh 4 KiB page costs
// 12-14 µs, so decoding a 35 MB document spent most of its time in page faults. The heap is
// therefore kept in transparent huge pages (one fault per 2 MiB), freed memory is kept for 30 s
// for the next read instead of being handed back at once, and a background thread does the
// handing back so the main loop never waits on it. One arena: nearly every allocation is the
// main thread's, and an arena per thread would each hold huge pages of their own (a small
// document's app then took 61 MiB instead of 37). No separate arena for large blocks: large
// buffers come from the same arena as everything else (a million items' first start took
// 3.3 s instead of 4-5 s when this was chosen).
extern "C" {
// NOLINTNEXTLINE: the name and type are jemalloc's.
const char* malloc_conf =
    "thp:always,metadata_thp:auto,background_thread:true,dirty_decay_ms:30000,muzzy_decay_ms:0,narenas:1,"
    "oversize_threshold:0";
}
