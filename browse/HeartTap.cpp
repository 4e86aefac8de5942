/*
 * Toggles an item's saved state through the model and, only when the result is SaveFailed,
 * presents an alert with one button on the given screen. Other results return without showing
 * anything.
 */
#include "browse/HeartTap.h"

#include <string>

#include "model/SavedItems.h"
#include "platform/ui/UIAlertController.h"

namespace browse {

void saveOrForgetFrom(platform::UIViewController& screen, std::int64_t itemId) {
    if (model::toggleSaved(itemId) != model::SaveToggle::SaveFailed) return;
    auto alert = platform::UIAlertController::alertControllerWithTitle(
        std::string(model::kSaveFailedText), "", platform::UIAlertControllerStyleAlert);
    alert->addAction(platform::UIAlertAction::actionWithTitle("Ok", platform::UIAlertActionStyleDefault, nullptr));
    screen.presentViewController(alert, true);
}

}  // namespace browse
