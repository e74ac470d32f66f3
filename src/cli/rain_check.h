// The rain-gauge check as the command line shows it.
#pragma once

#include <string>

namespace lomira {
class TK7Model;
}

namespace lomira::cli {

// Prints the findings of the rain-gauge check of the project file's model to stderr, one
// tab-separated line each (severity, gauge, text), as `simulate` prints the pre-run check.
// False when a finding is an error ("Fehler!"), which would stop a run.
bool PrintRainGaugeCheck(const TK7Model& model, const std::string& projectFile);

}  // namespace lomira::cli
