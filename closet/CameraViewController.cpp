/*
 * Plays a one-second capture and delivers a fixed picture by one of two routes: to the function
 * waiting in cameraPhotoTaker after popping back, or through pickedImage and a segue to the
 * add-item form. The pending timer ties the methods together: the shutter starts it, its firing
 * clears it and leaving by the exit button cancels it. The navigation bar is hidden while the
 * screen is showing.
 */
#include "closet/CameraViewController.h"

#include <utility>

#include "closet/AddItemState.h"
#include "model/AppState.h"
#include "platform/graphics/UIColor.h"
#include "platform/graphics/UIImage.h"
#include "platform/ui/UINavigationController.h"
#include "platform/ui/PopBack.h"

namespace closet {

void CameraViewController::viewWillAppear(bool animated) {
    UIViewController::viewWillAppear(animated);
    view()->setBackgroundColor(platform::UIColor::blackColor());
    if (auto* navigation = navigationController()) {
        navigation->setNavigationBarHidden(true, animated);
        hiddenBarStack_ = navigation->weak_from_this();
    }
}

void CameraViewController::viewWillDisappear(bool animated) {
    UIViewController::viewWillDisappear(animated);
    auto stack = std::dynamic_pointer_cast<platform::UINavigationController>(hiddenBarStack_.lock());
    // The remembered stack comes first; navigationController() is only the fallback when that
    // stack is gone or was not recorded.
    if (auto* navigation = stack ? stack.get() : navigationController()) {
        navigation->setNavigationBarHidden(false, animated);
    }
}

void CameraViewController::clickedPhotoButton(platform::UIView*) {
    if (pendingCapture_ && pendingCapture_->isValid()) return;
    cameraImageView->setImage(platform::UIImage::imageNamed("jeanJacketFlash"));
    pendingCapture_ = platform::NSTimer::scheduledTimerWithTimeInterval(
        1.0, std::static_pointer_cast<CameraViewController>(shared_from_this()),
        &CameraViewController::timeToMoveOn, false);
}

void CameraViewController::timeToMoveOn() {
    pendingCapture_.reset();
    const platform::UIImagePtr photo = platform::UIImage::imageNamed("jeanJacketFinal");
    // The exchange empties the shared slot before the function runs, so one request receives one
    // photo, and a new request made inside the call is not wiped.
    if (auto take = std::exchange(cameraPhotoTaker(), nullptr)) {
        platform::popBack(navigationController(), 1, true);
        take(photo);
        return;
    }
    model::pickedImage() = photo;
    performSegueWithIdentifier("toAddItemPage", this);
}

// A capture still waiting would otherwise fire after the screen is gone: it would overwrite
// the picked photo and try to open the form from a screen that is no longer shown.
void CameraViewController::pressedExit(platform::UIView*) {
    if (pendingCapture_) {
        pendingCapture_->invalidate();
        pendingCapture_.reset();
    }
    // A function left here would receive the photo of a later, unrelated capture.
    cameraPhotoTaker() = nullptr;
    platform::popBack(navigationController(), 1, true);
}

}  // namespace closet
