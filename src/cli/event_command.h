// lomira21-cli event and calibrate: the event view's table and the calibration aid's measures
// without a window.
#pragma once

#include <CLI/CLI.hpp>

#include <memory>

#include "command.h"

namespace lomira::cli {

// Adds "event PROJECT.L21 --from D --to D --component NAME --event N [--days K]".
std::unique_ptr<TCliCommand> AddEventCommand(CLI::App& app);
// Adds "calibrate PROJECT.L21 --component NAME MEASURED.MGL [--save COMPUTED.MGL]".
std::unique_ptr<TCliCommand> AddCalibrateCommand(CLI::App& app);

}  // namespace lomira::cli
