#pragma once

#include <cstdint>
#include <string_view>

#include "closet/NewItem.h"

namespace closet {

// The form's Save for an item the current user already lends: the same checks as a new item,
// then every entry of the current user that holds this id in its closet takes the new name,
// price, category, size and description (id, owner, photo and loan state stay), currentUser() is reselected
// and the document written. A failed save puts users() and currentUser() back as they were.
// Status ItemGone (a stale form: another save removed the item) changes nothing.
// `photos` (when there are any) become the item's photos in that order; the new ones are written
// as files, which a failed save removes again. No photos keeps the item's own.
SaveNewItemOutcome saveEditedItem(std::int64_t itemId, std::string_view name, std::string_view priceText,
                                  std::string_view categoryTitle, std::string_view sizeTitle,
                                  std::string_view descriptionText = {}, std::span<const FormPhoto> photos = {});

enum class DeleteOutcome {
    // The item left the current user's closet and the document is written.
    Deleted,
    // The current user's closet holds no item with this id. Nothing changed.
    NotFound,
    // The item is out on loan; it can be deleted once it is returned. Nothing changed.
    LentOut,
    // The document could not be written; users() and currentUser() are as they were before.
    SaveFailed,
    // Another app lent the item out since this app last read the document: the records are
    // read again and the delete refused. Nothing changed.
    BorrowedMeanwhile,
};

inline constexpr std::string_view kDeleteAlertTitle = "Delete this item?";
inline constexpr std::string_view kDeleteLentOutNote = "You can delete it once it is returned.";
inline constexpr std::string_view kDeleteNotFoundTitle = "This item is no longer in your closet.";
inline constexpr std::string_view kDeleteBorrowedMeanwhileTitle =
    "Someone has just borrowed this. You can delete it once it is returned.";
inline constexpr std::string_view kDeleteSaveFailedTitle = "The item could not be deleted. Please try again.";

// Takes the item with this id out of every closet entry of the current user and writes the
// document; an item that is lent out stays.
DeleteOutcome deleteItem(std::int64_t itemId);

}  // namespace closet
