#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "closet/FormPhotos.h"
#include "model/Records.h"

namespace closet {

enum class NewItemStatus {
    // The item is in the current user's closet and the document is written.
    Saved,
    // A detail is missing: the form shows its warning.
    MissingDetails,
    // The price is not a price (readPrice): the form says how to write one.
    InvalidPrice,
    // users() has no entry for the current user, so there is no closet to add to.
    OwnerUnknown,
    // The document could not be written; the item is taken out of users() again.
    SaveFailed,
    // The item being changed is no longer in the current user's closet (a stale form).
    ItemGone,
    // The description is longer than kLongestDescription characters.
    DescriptionTooLong,
    // The description holds a control character (anything below a space but a tab or a new line).
    DescriptionUnreadable,
    // More photos than an item holds (kMostPhotos), or none.
    TooManyPhotos,
    // A new photo could not be written as a file; none of this save's photo files is left.
    PhotosNotSaved,
};

struct SaveNewItemOutcome {
    NewItemStatus status = NewItemStatus::MissingDetails;
    // How many screens the form goes back after a save: 2 past the mock camera, else 1.
    // 0 when the form stays open.
    int levelsToPop = 0;
};

// The titles the two choice buttons start with; still showing one means nothing was chosen.
inline constexpr std::string_view kCategoryButtonTitle = "Category";
inline constexpr std::string_view kSizeButtonTitle = "Size";
// The catalogue photo the mock camera always hands to the form.
inline constexpr std::string_view kCameraImageName = "jeanJacketFinal";

inline constexpr std::string_view kOwnerUnknownMessage =
    "Your profile could not be found, so the item cannot be added.";
inline constexpr std::string_view kSaveFailedMessage =
    "Your item could not be saved. Please try again.";
inline constexpr std::string_view kInvalidPriceMessage = "Enter the price per day as a number, like 4.50";
inline constexpr std::string_view kItemGoneMessage =
    "This item is no longer in your closet, so it cannot be changed.";

inline constexpr std::string_view kDescriptionTooLongMessage = "The description can be up to 2,000 characters.";
inline constexpr std::string_view kDescriptionUnreadableMessage =
    "The description holds a character that cannot be saved. Remove it and try again.";

// The most characters (Unicode code points) an item's description may hold.
inline constexpr std::size_t kLongestDescription = 2000;

// The highest daily price the form takes.
inline constexpr double kHighestPrice = 100000;

// The text the form's warning label shows for an outcome; nothing keeps the label's own text.
std::optional<std::string_view> messageFor(NewItemStatus status);

inline constexpr std::string_view kNegativePriceMessage = "The price can't be negative";

// What the form's warning says for a refusal: the details still missing, named in the order
// of the form ("Add a name and a size"); for a price that is no price, that it can't be
// negative when it is a negative number, else how to write one; otherwise messageFor's text.
std::string formWarning(NewItemStatus status, std::string_view name, std::string_view priceText,
                        std::string_view categoryTitle, std::string_view sizeTitle);

// The price the Price field holds: a plain decimal number from 0 to kHighestPrice, with a "."
// or a "," before its fraction ("4.50", "12,50", "7", ".5"), spaces around it and a leading
// "$" allowed. Nothing for anything else: signs, exponents, hexadecimal, "inf", other words.
std::optional<double> readPrice(std::string_view priceText);

// Why the form's details cannot make an item (a detail missing, a price that is no price), or
// nothing when they can.
std::optional<NewItemStatus> detailsRefusal(std::string_view name, std::string_view priceText,
                                            std::string_view categoryTitle, std::string_view sizeTitle,
                                            std::string_view descriptionText = {});

// The description an item keeps from the form's text: the text without the spaces and new
// lines around it, or nothing when that leaves nothing (the item then has no description).
std::optional<std::string> descriptionToStore(std::string_view descriptionText);

// The id a new item gets: 1 + the number of closet items of all users, unless an item of any
// closet or borrowed list already has that id; then 1 + the largest id in use.
std::int64_t nextItemId(const std::vector<model::a_User>& users);

// The form's Save: checks the details, stores the photos that are not files yet, adds the new
// item to the current user's entry in users() and writes the document. imageCounter() is raised
// only after a save that wrote; a save that fails removes the photo files it wrote. No photos
// means the one the flow picked (the photo library's, or the mock camera's).
SaveNewItemOutcome saveNewItem(std::string_view description, std::string_view priceText,
                               std::string_view categoryTitle, std::string_view sizeTitle,
                               std::string_view descriptionText = {}, std::span<const FormPhoto> photos = {});

// The flow's picked photo as the form's first photo.
FormPhoto pickedFormPhoto();

// An item's "image" and "photos" from the references of its photos in order: the first is the
// image, the rest (if any) its further photos.
void setPhotoReferences(model::Item& item, const std::vector<std::string>& references);

// The form's Back button: how many screens to go back (prints "true" on the camera path).
int backLevels();

}  // namespace closet
