// lomira21-cli rain import: measured rain of the German Weather Service into a rain file.
#pragma once

#include <CLI/CLI.hpp>

#include <memory>

#include "command.h"

namespace lomira::cli {

// Adds "rain import INPUT... --out FILE.REG [--from D --to D] [--interval 5|1]".
std::unique_ptr<TCliCommand> AddRainCommand(CLI::App& app);

}  // namespace lomira::cli
