#pragma once

#include <memory>

#include "platform/storyboard/ClassRegistry.h"
#include "platform/foundation/NSTimer.h"
#include "platform/ui/UIImageView.h"
#include "platform/ui/UIViewController.h"

namespace closet {

// The mock camera: the shutter shows a flash picture for one second, then hands the same
// jacket photo to the add-item form.
class CameraViewController : public platform::UIViewController {
public:
    platform::UIImageView* cameraImageView = nullptr;

    static void bind(platform::ClassBinder<CameraViewController>& b) {
        b.outlet("cameraImageView", &CameraViewController::cameraImageView);
        b.action("clickedPhotoButton", &CameraViewController::clickedPhotoButton);
        b.action("pressedExit", &CameraViewController::pressedExit);
    }

    void viewWillAppear(bool animated) override;
    void viewWillDisappear(bool animated) override;

    void clickedPhotoButton(platform::UIView* sender);
    void timeToMoveOn();
    void pressedExit(platform::UIView* sender);

private:
    // The capture waiting for its timer; a shutter tap meanwhile is ignored.
    std::shared_ptr<platform::NSTimer> pendingCapture_;
    // The stack whose bar this screen hid: a pop takes the screen off the stack before its
    // viewWillDisappear, so navigationController() is empty by then.
    std::weak_ptr<platform::UIViewController> hiddenBarStack_;
};

}  // namespace closet
