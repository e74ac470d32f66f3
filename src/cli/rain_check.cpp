// The rain-gauge check on the command line.
#include "rain_check.h"

#include <cstdio>
#include <filesystem>

#include "command.h"
#include "simulation/rain_coverage.h"

namespace lomira::cli {

bool PrintRainGaugeCheck(const TK7Model& model, const std::string& projectFile) {
  const std::filesystem::path folder = ProjectFolder(projectFile);
  std::string text;
  bool ok = true;
  // Findings are gathered into one string and written with a single fwrite, so the lines reach
  // stderr as one unbroken block.
  for (const TRainFinding& f : CheckRainGauges(model, folder)) {
    text += f.Severity + '\t' + f.Subject + '\t' + f.Text + '\n';
    // Only the exact severity text "Fehler!" fails the check; any other severity is printed but
    // leaves the result true.
    if (f.Severity == "Fehler!") ok = false;
  }
  std::fwrite(text.data(), 1, text.size(), stderr);
  return ok;
}

}  // namespace lomira::cli
