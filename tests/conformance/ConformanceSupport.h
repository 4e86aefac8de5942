#pragma once

#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "platform/foundation/Console.h"
#include "tests/support/ConsoleCapture.h"
#include "tests/support/Files.h"
#include "tests/support/TempDir.h"

namespace conformance {

// The public JSON parsing cases: y_ must be accepted, n_ refused, i_ either way.
inline std::filesystem::path suiteDirectory() { return testsupport::jsonTestSuiteDirectory(); }

struct SuiteCase {
    std::string name;
    std::string bytes;
};

using testsupport::readText;

// Every case, sorted by name so a failure report reads the same on every run.
inline std::vector<SuiteCase> suiteCases() {
    std::vector<SuiteCase> cases;
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator(suiteDirectory(), error)) {
        if (entry.path().extension() == ".json") {
            cases.push_back({entry.path().filename().string(), readText(entry.path())});
        }
    }
    std::sort(cases.begin(), cases.end(), [](const SuiteCase& a, const SuiteCase& b) { return a.name < b.name; });
    return cases;
}

using ScratchBundle = testsupport::TempDir;
using ConsoleLines = testsupport::ConsoleCapture;

}  // namespace conformance
