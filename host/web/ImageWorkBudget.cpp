#include "host/web/ImageWorkBudget.h"

namespace host::web {

ImageWorkBudget::Ticket::~Ticket() {
    if (budget_) budget_->release(bytes_);
}

std::optional<ImageWorkBudget::Ticket> ImageWorkBudget::reserve(std::uint64_t bytes) {
    if (bytes > limits_.bytes) return std::nullopt;
    std::unique_lock lock(mutex_);
    const bool room = freed_.wait_for(lock, limits_.maxWait, [&] {
        return running_ < limits_.slots && reserved_ + bytes <= limits_.bytes;
    });
    if (!room) return std::nullopt;
    ++running_;
    reserved_ += bytes;
    return Ticket(this, bytes);
}

void ImageWorkBudget::release(std::uint64_t bytes) {
    {
        std::lock_guard lock(mutex_);
        --running_;
        reserved_ -= bytes;
    }
    // Work of any size may be waiting: each looks again whether it fits now.
    freed_.notify_all();
}

}  // namespace host::web
