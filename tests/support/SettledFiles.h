#pragma once

// For test programs that link the model library.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <optional>
#include <thread>
#include <vector>

#include "model/store/FileIdentity.h"

namespace testsupport {

// Waits until the files' identities prove their content on their own: the file system's
// timestamp tick has passed since each was last changed (model::settledAt).
inline void waitUntilSettled(const std::vector<std::filesystem::path>& paths) {
    for (const auto& path : paths) {
        while (true) {
            const std::optional<model::FileIdentity> identity = model::identityOf(path);
            ASSERT_TRUE(identity) << path;
            if (model::settledAt(*identity, model::realTimeNow())) break;
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
    }
}

}  // namespace testsupport
