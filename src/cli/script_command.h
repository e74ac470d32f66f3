// lomira21-cli script: work with control script files (".L3s") without a project.
#pragma once

#include <CLI/CLI.hpp>

#include <memory>

#include "command.h"

namespace lomira::cli {

// Adds "script check FILE.L3s".
std::unique_ptr<TCliCommand> AddScriptCommand(CLI::App& app);

}  // namespace lomira::cli
