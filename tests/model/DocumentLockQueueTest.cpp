// The document's lock serves its takers in the order they came, lets one that gives up leave
// its place without stopping the ones behind it, and lets the next in line work while the one
// before it still holds the lock. (Each taker here is a thread with its own open lock file, as
// each app process has.)
#include <fcntl.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

#include "ModelTestSupport.h"
#include "model/store/DocumentLock.h"

namespace {

using namespace std::chrono_literals;
using model::DocumentLock;

class DocumentLockQueue : public ::testing::Test {
protected:
    void SetUp() override { model_test::writeText(document, "[]"); }

    // The tickets drawn so far: the eight bytes after the change count in the lock file.
    std::uint64_t ticketsDrawn() const {
        const int fd = ::open(model::documentLockFile(document).c_str(), O_RDONLY);
        std::uint64_t tickets = 0;
        if (fd >= 0) {
            if (::pread(fd, &tickets, sizeof tickets, sizeof(std::uint64_t)) != static_cast<ssize_t>(sizeof tickets)) {
                tickets = 0;
            }
            ::close(fd);
        }
        return tickets;
    }

    // Whether `done` came to hold within half a minute (far more than it takes): a queue that
    // never moves fails the test rather than hanging it.
    template <typename Condition>
    static bool cameTrue(Condition done) {
        const auto deadline = std::chrono::steady_clock::now() + 30s;
        while (!done()) {
            if (std::chrono::steady_clock::now() > deadline) return false;
            std::this_thread::sleep_for(1ms);
        }
        return true;
    }

    model_test::TempDir folder{"lock-queue"};
    std::filesystem::path document = folder.path() / "search.json";
};

TEST_F(DocumentLockQueue, TakersAreServedInTheOrderTheyCame) {
    std::optional<DocumentLock> first;
    ASSERT_EQ(DocumentLock::take(document, 1s, first), DocumentLock::Outcome::held);
    constexpr int kTakers = 8;
    std::mutex mutex;
    std::vector<int> served;
    std::vector<std::thread> takers;
    for (int i = 0; i < kTakers; ++i) {
        takers.emplace_back([&, i] {
            std::optional<DocumentLock> lock;
            if (DocumentLock::take(document, 30s, lock) != DocumentLock::Outcome::held) return;
            std::lock_guard guard(mutex);
            served.push_back(i);
        });
        // The next taker comes only once this one has its place in the queue.
        EXPECT_TRUE(cameTrue([&] { return ticketsDrawn() == static_cast<std::uint64_t>(i) + 2; }));
    }
    first.reset();
    for (auto& taker : takers) taker.join();
    EXPECT_EQ(served, (std::vector<int>{0, 1, 2, 3, 4, 5, 6, 7}));
}

TEST_F(DocumentLockQueue, OneWhoGivesUpLeavesItsPlaceAndTheOnesBehindAreStillServed) {
    std::optional<DocumentLock> first;
    ASSERT_EQ(DocumentLock::take(document, 1s, first), DocumentLock::Outcome::held);
    std::atomic<int> impatient{-1};
    std::atomic<int> patient{-1};
    std::thread givesUp([&] {
        std::optional<DocumentLock> lock;
        impatient = static_cast<int>(DocumentLock::take(document, 50ms, lock));
    });
    EXPECT_TRUE(cameTrue([&] { return ticketsDrawn() == 2; }));
    std::thread waits([&] {
        std::optional<DocumentLock> lock;
        patient = static_cast<int>(DocumentLock::take(document, 30s, lock));
    });
    EXPECT_TRUE(cameTrue([&] { return ticketsDrawn() == 3; }));
    // The impatient one gives up while the first still holds the lock: its wait ends, no hang.
    givesUp.join();
    EXPECT_EQ(impatient, static_cast<int>(DocumentLock::Outcome::busy));
    first.reset();
    waits.join();
    EXPECT_EQ(patient, static_cast<int>(DocumentLock::Outcome::held));
}

TEST_F(DocumentLockQueue, TheNextInLineWorksWhileTheOneBeforeStillHoldsTheLock) {
    std::optional<DocumentLock> first;
    ASSERT_EQ(DocumentLock::take(document, 1s, first), DocumentLock::Outcome::held);
    std::atomic<bool> firstHolds{true};
    std::atomic<bool> workedWhileHeld{false};
    std::atomic<bool> worked{false};
    std::atomic<int> outcome{-1};
    std::thread next([&] {
        std::optional<DocumentLock> lock;
        outcome = static_cast<int>(DocumentLock::take(document, 30s, lock, [&] {
            workedWhileHeld = firstHolds.load();
            worked = true;
        }));
    });
    EXPECT_TRUE(cameTrue([&] { return worked.load(); }));
    firstHolds = false;
    first.reset();
    next.join();
    EXPECT_TRUE(workedWhileHeld);
    EXPECT_EQ(outcome, static_cast<int>(DocumentLock::Outcome::held));
}

}  // namespace
