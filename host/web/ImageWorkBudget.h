#pragma once

// Bounds the image work the web host does for requests at once, whatever is sent: decoding an
// uploaded photo and encoding a picture for the page each take a slot and reserve the memory
// their pixels need (width x height x 4 bytes, from the header or the image, before anything
// is allocated).
//
// Decisions:
// - At most `slots` pieces of work run together, and what they reserve stays within `bytes`.
//   A 77 KB JPEG may declare 8000 x 5000 pixels (160 MB to decode): thirty-two of them at once
//   would otherwise cost five gigabytes.
// - A request that finds no room waits its turn, up to `maxWait`, then is refused (the caller
//   answers 503): a flood costs a queue of waiting workers, never memory.
// - One budget for uploads and pictures alike: both hold pixel buffers of the same size.

#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <mutex>
#include <optional>

namespace host::web {

struct ImageWorkLimits {
    std::size_t slots = 2;
    std::uint64_t bytes = std::uint64_t{512} * 1024 * 1024;
    // Below the main loop's timeout, so that a photo that got its turn late is still answered
    // within seconds.
    std::chrono::milliseconds maxWait{3000};
};

class ImageWorkBudget {
public:
    // Held while the work runs; gives its slot and memory back when destroyed.
    class Ticket {
    public:
        Ticket(Ticket&& other) noexcept : budget_(other.budget_), bytes_(other.bytes_) { other.budget_ = nullptr; }
        Ticket& operator=(Ticket&&) = delete;
        ~Ticket();

    private:
        friend class ImageWorkBudget;
        Ticket(ImageWorkBudget* budget, std::uint64_t bytes) : budget_(budget), bytes_(bytes) {}
        ImageWorkBudget* budget_;
        std::uint64_t bytes_;
    };

    explicit ImageWorkBudget(ImageWorkLimits limits = {}) : limits_(limits) {}

    // Any thread. A ticket for work that needs `bytes`, once a slot and the memory are free;
    // nothing when they were not free within maxWait, or when `bytes` is more than the whole
    // budget.
    std::optional<Ticket> reserve(std::uint64_t bytes);

    const ImageWorkLimits& limits() const { return limits_; }

    // The memory width x height pixels of four bytes need.
    static std::uint64_t pixelBytes(std::uint64_t width, std::uint64_t height) { return width * height * 4; }

private:
    void release(std::uint64_t bytes);

    const ImageWorkLimits limits_;
    std::mutex mutex_;
    std::condition_variable freed_;
    std::size_t running_ = 0;
    std::uint64_t reserved_ = 0;
};

}  // namespace host::web
