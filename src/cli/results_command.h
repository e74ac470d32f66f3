// lomira21-cli results: prints a table of a saved result set.
#pragma once

#include <CLI/CLI.hpp>

#include <memory>

#include "command.h"

namespace lomira::cli {

// Adds "results BASE.S21 TABLE [--filter TEXT]".
std::unique_ptr<TCliCommand> AddResultsCommand(CLI::App& app);

}  // namespace lomira::cli
