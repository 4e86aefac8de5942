/*
 * Checks the helpers that cut work into runs and carry the runs out, possibly at the same time.
 * Bounds hold one more entry than there are runs: run k goes from entry k up to, but not
 * including, entry k + 1.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/system/InParts.h"

namespace {

TEST(PartBounds, SplitsByWeightAndGivesEveryRunAnItem) {
    struct Case {
        const char* what;
        std::vector<std::size_t> weights;
        std::size_t parts;
        std::vector<std::size_t> bounds;
    } cases[] = {
        {"equal weights", {1, 1, 1, 1, 1, 1}, 3, {0, 2, 4, 6}},
        {"one heavy item first", {10, 1, 1, 1, 1}, 2, {0, 1, 5}},
        {"one heavy item last", {1, 1, 1, 1, 10}, 2, {0, 4, 5}},
        {"more parts than items", {1, 1}, 5, {0, 1, 2}},
        {"one part", {3, 4}, 1, {0, 2}},
        {"no items", {}, 4, {0, 0}},
        {"no parts", {1, 2}, 0, {0, 2}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<std::size_t> ends;
        std::size_t total = 0;
        // The callback gives the total weight up to and including item i, not the item's own
        // weight. With the heavy item last, the ends are 1, 2, 3, 4, 14 and half is 7; cutting
        // after the item that crosses it would empty the second run, so the cut stays at 4.
        for (std::size_t weight : c.weights) ends.push_back(total += weight);
        EXPECT_EQ(platform::partBounds(c.weights.size(), c.parts, [&](std::size_t i) { return ends[i]; }),
                  c.bounds);
    }
}

TEST(RunInParts, RunsEveryPartOnceAndThrowsAPartsFailureAfterAllHaveEnded) {
    std::vector<std::atomic<int>> runs(5);
    platform::runInParts(5, [&](std::size_t k) { ++runs[k]; });
    for (const auto& count : runs) EXPECT_EQ(count.load(), 1);

    std::atomic<int> ended{0};
    EXPECT_THROW(platform::runInParts(4,
                                      [&](std::size_t k) {
                                          // Counted before the throw, so the failing part is
                                          // included in the four.
                                          ++ended;
                                          if (k == 2) throw std::runtime_error("part 2");
                                      }),
                 std::runtime_error);
    EXPECT_EQ(ended.load(), 4);
}

TEST(PartsForThisMachine, TestsMayChooseTheCount) {
    platform::setPartsForTests(3);
    EXPECT_EQ(platform::partsForThisMachine(), 3u);
    // Zero lifts the override, which would otherwise carry over into later tests.
    platform::setPartsForTests(0);
    EXPECT_GE(platform::partsForThisMachine(), 1u);
    EXPECT_LE(platform::partsForThisMachine(), 8u);
}

}  // namespace
