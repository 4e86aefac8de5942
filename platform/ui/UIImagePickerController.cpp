/*
 * Passes a picked image or a cancel from the host to the delegate, or dismisses the picker when
 * there is no delegate. Both entry points return false unless the picker is being presented.
 */
#include "platform/ui/UIImagePickerController.h"

namespace platform {

void UIImagePickerControllerDelegate::imagePickerControllerDidCancel(UIImagePickerController* picker) {
    // A delegate that overrides this has to dismiss the picker itself.
    if (picker) picker->dismissViewControllerAnimated(true);
}

bool UIImagePickerController::isSourceTypeAvailable(int sourceType) {
    return sourceType == UIImagePickerControllerSourceTypePhotoLibrary ||
           sourceType == UIImagePickerControllerSourceTypeSavedPhotosAlbum;
}

bool UIImagePickerController::userPickedImage(UIImagePtr image) {
    if (!presentingViewController()) return false;
    // The delegate may dismiss the picker and drop the last reference to it while this method is
    // still running.
    auto keepSelf = weak_from_this().lock();
    UIImagePickerInfo info;
    if (image) {
        info[UIImagePickerControllerOriginalImage] = image;
        // No editing step takes place, so both keys hold the same image.
        if (allowsEditing_) info[UIImagePickerControllerEditedImage] = image;
    }
    if (delegate_) {
        delegate_->imagePickerControllerDidFinishPickingMediaWithInfo(this, info);
    } else {
        dismissViewControllerAnimated(true);
    }
    return true;
}

bool UIImagePickerController::userCancelled() {
    if (!presentingViewController()) return false;
    auto keepSelf = weak_from_this().lock();
    if (delegate_) {
        delegate_->imagePickerControllerDidCancel(this);
    } else {
        dismissViewControllerAnimated(true);
    }
    return true;
}

}  // namespace platform
