#pragma once

// Work over a long list split into contiguous parts, one thread each, for the few passes over a
// whole document that the person waits for (its first reading, the catalogue's preparation).

#include <cstddef>
#include <functional>
#include <vector>

namespace platform {

// How many parts such work is split into: one per core the process may run on, at most 8.
std::size_t partsForThisMachine();
// Tests split such work into `parts` whatever the machine has; 0 gives the machine's own count
// back.
void setPartsForTests(std::size_t parts);

// Where `count` items split into at most `parts` contiguous runs of about equal weight:
// run k is [bounds[k], bounds[k + 1]). `endOf(i)` is the total weight of items [0, i + 1),
// never decreasing (the end of item i's bytes in a text, say). Every run holds at least one
// item; no items give one empty run.
std::vector<std::size_t> partBounds(std::size_t count, std::size_t parts,
                                    const std::function<std::size_t(std::size_t)>& endOf);

// Runs `work(k)` for every k in [0, parts), each on a thread of its own (the first on the
// caller's), and returns once all have returned. An exception from any part is thrown again
// here, after every part has ended.
void runInParts(std::size_t parts, const std::function<void(std::size_t)>& work);

}  // namespace platform
