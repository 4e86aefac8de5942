#include "browse/DocumentCheckAhead.h"

#include <filesystem>
#include <optional>

#include "model/store/DocumentStore.h"
#include "model/store/DocumentText.h"
#include "model/store/FileIdentity.h"
#include "platform/foundation/RunLoop.h"

namespace browse {
namespace {

// After the file system's timestamp tick, with room: a comparison started sooner proves the
// content only at that moment, and the next check would compare again.
constexpr double kMarginSeconds = 0.01;

}  // namespace

void checkDocumentAhead() {
    const std::optional<std::filesystem::path> document = model::userDocumentLocation();
    if (!document) return;
    const std::optional<model::FileIdentity> identity = model::identityOf(*document);
    if (!identity) return;
    const double delay = static_cast<double>(identity->slackNanoseconds) / 1e9 + kMarginSeconds;
    platform::RunLoop::main().addTimer(delay, 0, false, [path = *document] { model::textInFileOf(path); });
}

}  // namespace browse
