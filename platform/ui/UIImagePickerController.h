#pragma once

// The photo picker: presented modally; a host reports a picked photo or a cancel, which goes
// to the delegate. The delegate dismisses the picker itself (without a delegate, a cancel
// dismisses it). The info always holds the original image; the edited image only when
// editing is allowed.

#include <map>
#include <memory>
#include <string>

#include "platform/graphics/UIImage.h"
#include "platform/ui/UIViewController.h"

namespace platform {

class UIImagePickerController;

enum UIImagePickerControllerSourceType {
    UIImagePickerControllerSourceTypePhotoLibrary = 0,
    UIImagePickerControllerSourceTypeCamera = 1,
    UIImagePickerControllerSourceTypeSavedPhotosAlbum = 2,
};

using UIImagePickerInfo = std::map<std::string, UIImagePtr>;
inline const std::string UIImagePickerControllerOriginalImage = "UIImagePickerControllerOriginalImage";
inline const std::string UIImagePickerControllerEditedImage = "UIImagePickerControllerEditedImage";

class UIImagePickerControllerDelegate {
public:
    virtual ~UIImagePickerControllerDelegate() = default;
    virtual void imagePickerControllerDidFinishPickingMediaWithInfo(UIImagePickerController* picker,
                                                                    const UIImagePickerInfo& info) {
        (void)picker;
        (void)info;
    }
    virtual void imagePickerControllerDidCancel(UIImagePickerController* picker);
};

class UIImagePickerController : public UIViewController {
public:
    UIImagePickerController() = default;
    std::string className() const override { return "UIImagePickerController"; }

    static bool isSourceTypeAvailable(int sourceType);

    int sourceType() const { return sourceType_; }
    void setSourceType(int sourceType) { sourceType_ = sourceType; }
    bool allowsEditing() const { return allowsEditing_; }
    void setAllowsEditing(bool allows) { allowsEditing_ = allows; }
    UIImagePickerControllerDelegate* delegate() const { return delegate_; }
    void setDelegate(UIImagePickerControllerDelegate* delegate) { delegate_ = delegate; }

    // A person picked a photo (null: a file that could not be read, reported with no image).
    // False when the picker is not on screen.
    bool userPickedImage(UIImagePtr image);
    bool userCancelled();

private:
    int sourceType_ = UIImagePickerControllerSourceTypePhotoLibrary;
    bool allowsEditing_ = false;
    UIImagePickerControllerDelegate* delegate_ = nullptr;
};

}  // namespace platform
