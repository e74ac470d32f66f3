// The period the rain files of a model's gauges cover together: the simulation window's first
// proposal for a run.
#pragma once

#include <filesystem>
#include <optional>

#include "base/datetime.h"

namespace lomira {

class TK7Model;

struct TRainPeriod {
  TDateTime Start = 0;  // midnight of the first day (or the stated start time)
  TDateTime End = 0;    // end of the last day: midnight after it (or the stated end time)
};

// The period every rain gauge's file covers: the latest start and the earliest end of the
// periods stated in their headers. A file with dates only (layout L) covers its last day whole.
// Nothing when the model has no gauge with a readable file or the periods do not overlap.
std::optional<TRainPeriod> CommonRainPeriod(const TK7Model& model, const std::filesystem::path& projectFolder);

}  // namespace lomira
