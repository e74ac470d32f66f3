#include "input_check.h"

#include "command.h"
#include "model/input_ranges.h"
#include "model/k7model.h"

namespace lomira::cli {

bool ReportInputFaults(const TK7Model& model, const std::string& project) {
  const std::vector<TInputFault> faults = InputFaults(model);
  for (const TInputFault& f : faults) PrintError(project + ": " + f.Component + ": " + f.Text);
  return faults.empty();
}

}  // namespace lomira::cli
