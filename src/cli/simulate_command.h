// lomira21-cli simulate: the long-term simulation of a project without a window.
#pragma once

#include <CLI/CLI.hpp>

#include <memory>

#include "command.h"

namespace lomira::cli {

// Adds "simulate PROJECT.L21 --from DATE --to DATE [--save BASE.S21] [--print TABLE]...
// [--quiet]".
std::unique_ptr<TCliCommand> AddSimulateCommand(CLI::App& app);

}  // namespace lomira::cli
