// The common period of the gauges' rain files.
#include "simulation/rain_period.h"

#include <algorithm>
#include <cmath>

#include "model/k7model.h"
#include "model/rain_gauge.h"
#include "simulation/rain_series.h"

namespace lomira {

std::optional<TRainPeriod> CommonRainPeriod(const TK7Model& model, const std::filesystem::path& projectFolder) {
  std::optional<TRainPeriod> common;
  for (int i = 0; i < model.Count(); ++i) {
    const auto* gauge = dynamic_cast<const TREG*>(ElementOf(model.Items(i)));
    if (!gauge) continue;
    TRainSeries series;
    if (!series.OpenSeries(ResolveRainFile(projectFolder, gauge->FileName))) continue;
    const TRainHeader& h = series.Header();
    TRainPeriod p{h.FirstDate, h.LastDate};
    // Layout L names days; its last day counts to its end.
    if (h.Layout == 'L' && std::floor(p.End) == p.End) p.End += 1;
    if (!common) {
      common = p;
    } else {
      common->Start = std::max(common->Start, p.Start);
      common->End = std::min(common->End, p.End);
    }
  }
  if (common && common->End <= common->Start) return std::nullopt;
  return common;
}

}  // namespace lomira
