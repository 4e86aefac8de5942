#pragma once

// The choice a photo road offers a person: the mock camera or the photo library, then Cancel.
// Camera runs the screen's own `openCamera` (each screen takes the photo back its own way); the
// library's picker reports to the screen as its delegate. The sheet holds the screen weakly.

#include <memory>
#include <string>

#include "platform/ui/UIAlertController.h"
#include "platform/ui/UIImagePickerController.h"
#include "platform/ui/UIViewController.h"

namespace closet {

template <class Screen>
void presentPhotoSourceSheet(Screen& screen, std::string title, void (Screen::*openCamera)()) {
    auto sheet = platform::UIAlertController::alertControllerWithTitle(
        std::move(title), "Take a picture or select one from your library.",
        platform::UIAlertControllerStyleActionSheet);
    std::weak_ptr<platform::UIViewController> weakScreen = screen.weak_from_this();
    sheet->addAction(platform::UIAlertAction::actionWithTitle(
        "Camera", platform::UIAlertActionStyleDefault, [weakScreen, openCamera](platform::UIAlertAction*) {
            if (auto self = std::static_pointer_cast<Screen>(weakScreen.lock())) ((*self).*openCamera)();
        }));
    sheet->addAction(platform::UIAlertAction::actionWithTitle(
        "Photo Library", platform::UIAlertActionStyleDefault, [weakScreen](platform::UIAlertAction*) {
            auto self = std::static_pointer_cast<Screen>(weakScreen.lock());
            if (!self) return;
            auto picker = std::make_shared<platform::UIImagePickerController>();
            picker->setDelegate(self.get());
            picker->setSourceType(platform::UIImagePickerControllerSourceTypePhotoLibrary);
            self->presentViewController(picker, true);
        }));
    sheet->addAction(platform::UIAlertAction::actionWithTitle("Cancel", platform::UIAlertActionStyleCancel));
    screen.presentViewController(sheet, true);
}

}  // namespace closet
