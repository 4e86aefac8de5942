/*
 * Keeps the form's photo list with the index of the one shown, and turns that list into stored
 * image references on saving. Edits keep the index inside the list, or at 0 when it is empty.
 * Storing is all or nothing: one failed write takes back the files written before it.
 */
#include "closet/FormPhotos.h"

#include <utility>

#include "model/ImageRetriever.h"

namespace closet {

void FormPhotos::reset(std::vector<FormPhoto> photos) {
    photos_ = std::move(photos);
    shown_ = 0;
}

std::optional<std::string_view> FormPhotos::add(FormPhoto photo) {
    if (photos_.size() >= kMostPhotos) return kTooManyPhotosMessage;
    photos_.push_back(std::move(photo));
    shown_ = photos_.size() - 1;
    return std::nullopt;
}

std::optional<std::string_view> FormPhotos::removeShown() {
    // Also catches an empty list, where the erase and the size minus one below would be invalid.
    if (photos_.size() <= 1) return kLastPhotoMessage;
    photos_.erase(photos_.begin() + static_cast<std::ptrdiff_t>(shown_));
    // Removing the last of three leaves index 2 past the end, so it drops to 1; removing an
    // earlier one shows the photo that followed it.
    if (shown_ >= photos_.size()) shown_ = photos_.size() - 1;
    return std::nullopt;
}

void FormPhotos::moveShownEarlier() {
    if (shown_ == 0 || shown_ >= photos_.size()) return;
    std::swap(photos_[shown_ - 1], photos_[shown_]);
    --shown_;
}

void FormPhotos::step(int by) {
    if (photos_.empty()) return;
    // Signed arithmetic lets a step back from 0 reach -1 and be clamped to 0 instead of wrapping
    // to a huge index.
    const long long last = static_cast<long long>(photos_.size()) - 1;
    long long target = static_cast<long long>(shown_) + by;
    shown_ = static_cast<std::size_t>(target < 0 ? 0 : target > last ? last : target);
}

std::optional<std::vector<std::string>> storePhotos(std::span<const FormPhoto> photos,
                                                    std::vector<std::string>& written) {
    const model::ImageRetriever store;
    std::vector<std::string> references;
    for (const FormPhoto& photo : photos) {
        if (photo.reference) {
            references.push_back(*photo.reference);
            continue;
        }
        // The store passes over names already taken, so each photo gets a file of its own.
        const std::optional<std::string> saved = store.saveImage(photo.image);
        if (!saved) {
            // This removes every file named in the list, so callers should pass it in empty.
            removeStoredPhotos(written);
            written.clear();
            return std::nullopt;
        }
        // The bare name is what removal takes; the item gets the URL form.
        written.push_back(*saved);
        references.push_back(store.savedImageURL(*saved));
    }
    return references;
}

void removeStoredPhotos(const std::vector<std::string>& written) {
    const model::ImageRetriever store;
    for (const std::string& name : written) store.removeSavedImage(name);
}

}  // namespace closet
