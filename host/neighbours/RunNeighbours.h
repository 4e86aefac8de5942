#pragma once

// `lendrobe --neighbours`: the gateway of a household or a building (see Gateway.h).

#include <filesystem>

#include "host/web/RunOptions.h"

namespace host::neighbours {

// Prepares the bundle and documents as the single-person app does, holds the bundle's lock,
// serves until SIGINT or SIGTERM. `appProgram` is what each person's app runs. Returns the
// exit code.
int runNeighbours(const web::RunOptions& options, const std::filesystem::path& shippedBundle,
                  const std::filesystem::path& appProgram);

}  // namespace host::neighbours
