#pragma once

// For test programs that link the model library.
#include <gtest/gtest.h>

#include "model/AppState.h"
#include "platform/foundation/NSBundle.h"
#include "tests/support/TempDir.h"

namespace testsupport {

// A test whose main bundle is a folder of its own, with the app's state reset around it.
class BundleTest : public ::testing::Test {
protected:
    void SetUp() override {
        model::resetAppState();
        platform::NSBundle::setMainBundleDirectory(bundle.path());
    }
    void TearDown() override {
        platform::NSBundle::setMainBundleDirectory({});
        model::resetAppState();
    }

    TempDir bundle{"bundle"};
};

}  // namespace testsupport
