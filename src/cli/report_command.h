// lomira21-cli report and export: component sheets and run reports as PDF, the project
// workbook as .xlsx.
#pragma once

#include <CLI/CLI.hpp>

#include <memory>

#include "command.h"

namespace lomira::cli {

// Adds "report PROJECT.L21 --pdf OUT.pdf [--component NAME]... [--results RUN.S21]".
std::unique_ptr<TCliCommand> AddReportCommand(CLI::App& app);
// Adds "export PROJECT.L21 --xlsx OUT.xlsx".
std::unique_ptr<TCliCommand> AddExportCommand(CLI::App& app);

}  // namespace lomira::cli
