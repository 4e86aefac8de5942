/*
 * Splits a weighted list into contiguous runs and works on them in parallel. partsForThisMachine
 * suggests a count, partBounds places the boundaries and runInParts runs the parts. partBounds may
 * return fewer runs than asked for, so the number of runs is the size of its result less one.
 */
#include "platform/system/InParts.h"

#include <sched.h>

#include <algorithm>
#include <atomic>
#include <exception>
#include <future>
#include <system_error>

namespace platform {

namespace {

std::atomic<std::size_t>& partsForTests() {
    static std::atomic<std::size_t> parts{0};
    return parts;
}

}  // namespace

std::size_t partsForThisMachine() {
    if (const std::size_t forced = partsForTests().load(); forced > 0) return forced;
    cpu_set_t allowed;
    CPU_ZERO(&allowed);
    // If the affinity cannot be read, the machine counts as one core.
    const int cores = ::sched_getaffinity(0, sizeof allowed, &allowed) == 0 ? CPU_COUNT(&allowed) : 1;
    return static_cast<std::size_t>(std::clamp(cores, 1, 8));
}

void setPartsForTests(std::size_t parts) { partsForTests().store(parts); }

std::vector<std::size_t> partBounds(std::size_t count, std::size_t parts,
                                    const std::function<std::size_t(std::size_t)>& endOf) {
    std::vector<std::size_t> bounds{0};
    if (count == 0 || parts <= 1) {
        bounds.push_back(count);
        return bounds;
    }
    // Weights 1, 3, 5, 1 have the ends 1, 4, 9, 10. For two parts the share is 5, first reached by
    // item 2. Ending before it misses the share by 1, ending after it by 4, so the bounds are 0,
    // 2, 4.
    const std::size_t total = endOf(count - 1);
    std::size_t at = 0;
    for (std::size_t k = 1; k < parts; ++k) {
        // The first item that ends at or past k parts' share goes to this run or the next,
        // whichever ends the run nearer that share; a run never ends empty.
        const std::size_t share = total * k / parts;
        std::size_t low = at;
        std::size_t high = count;
        while (low < high) {
            const std::size_t middle = low + (high - low) / 2;
            if (endOf(middle) < share) {
                low = middle + 1;
            } else {
                high = middle;
            }
        }
        if (low == count) break;
        std::size_t bound = low + 1;
        if (low > at && share - endOf(low - 1) < endOf(low) - share) bound = low;
        // The closing push_back adds count itself, so stopping here avoids an empty last run.
        if (bound >= count) break;
        bounds.push_back(bound);
        at = bound;
    }
    bounds.push_back(count);
    return bounds;
}

void runInParts(std::size_t parts, const std::function<void(std::size_t)>& work) {
    std::vector<std::future<void>> others;
    std::vector<std::size_t> here{0};  // the parts run on the caller's thread
    for (std::size_t k = 1; k < parts; ++k) {
        try {
            others.push_back(std::async(std::launch::async, work, k));
        } catch (const std::system_error&) {
            here.push_back(k);  // no thread to be had: the part is done here instead
        }
    }
    std::exception_ptr failure;
    for (std::size_t k : here) {
        // With zero parts, the 0 placed in the list beforehand must not run.
        if (k >= parts) break;
        try {
            work(k);
        } catch (...) {
            if (!failure) failure = std::current_exception();
        }
    }
    // Every future is collected even after a failure, so no part is still running when the
    // exception leaves. The first failure met is kept, and parts run on this thread come first.
    for (std::future<void>& other : others) {
        try {
            other.get();
        } catch (...) {
            if (!failure) failure = std::current_exception();
        }
    }
    if (failure) std::rethrow_exception(failure);
}

}  // namespace platform
