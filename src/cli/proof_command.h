// lomira21-cli proof: the design proof of every component (or one) as tab-separated rows.
#pragma once

#include <CLI/CLI.hpp>

#include <memory>

#include "command.h"

namespace lomira::cli {

// Adds "proof PROJECT.L21 [COMPONENT]".
std::unique_ptr<TCliCommand> AddProofCommand(CLI::App& app);

}  // namespace lomira::cli
