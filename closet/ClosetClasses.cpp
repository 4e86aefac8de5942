/*
 * Ties the storyboard class names of the closet screens and cells to their C++ types.
 */
#include "closet/ClosetClasses.h"

#include "closet/AddItemViewController.h"
#include "closet/BorrowedCell.h"
#include "closet/BorrowedItemDetailViewController.h"
#include "closet/CameraViewController.h"
#include "closet/ClosetViewController.h"
#include "closet/HistoryCell.h"
#include "closet/HistoryViewController.h"
#include "closet/ItemCell.h"
#include "closet/LentItemViewController.h"
#include "platform/storyboard/ClassRegistry.h"

namespace closet {

// A screen goes through registerViewController and a cell through registerView. The strings are
// independent of the C++ names: renaming a class leaves its storyboard name alone, while a changed
// string has to be changed in the storyboard as well.
void registerClosetClasses() {
    platform::registerViewController<ClosetViewController>("ClosetViewController");
    platform::registerViewController<LentItemViewController>("LentItemViewController");
    platform::registerViewController<BorrowedItemDetailViewController>("BorrowedItemDetailViewController");
    platform::registerViewController<CameraViewController>("CameraViewController");
    platform::registerViewController<AddItemViewController>("AddItemViewController");
    platform::registerView<ItemCell>("ItemCell");
    platform::registerView<BorrowedCell>("BorrowedCell");
    platform::registerViewController<HistoryViewController>("HistoryViewController");
    platform::registerView<HistoryCell>("HistoryCell");
}

}  // namespace closet
