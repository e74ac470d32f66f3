// The input check of the commands that read a project's values (summary, proof): every value
// outside its field's range and every link to a missing component goes to the standard error.
#pragma once

#include <string>

namespace lomira {
class TK7Model;
}

namespace lomira::cli {

// Prints one line per fault ("lomira21-cli: <file>: <component>: <text>"); true when there
// was none.
bool ReportInputFaults(const TK7Model& model, const std::string& project);

}  // namespace lomira::cli
