// The main of every GoogleTest program: the tests, then every thread the app started is
// joined before main returns and static values are destroyed.
#include <gtest/gtest.h>

#include "platform/foundation/BackgroundThreads.h"

int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    const int result = RUN_ALL_TESTS();
    platform::stopBackgroundThreads();
    return result;
}
