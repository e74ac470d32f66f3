// The charts of the receiving water at a discharge point. The assessment of a run, one
// definition for the result view on screen and the run report on paper: the flow against the
// return period, the event extremes and means of O2 and NH3 against the limits of the three
// frequency classes, the yearly AFS63 loads and concentrations against their means and limits.
// The design: O2, NH3-N and AFS63 in the river per rain-runoff class, the diagrams of the
// discharge point's sheet.
#pragma once

#include <array>
#include <string_view>

#include "report/chart.h"
#include "simulation/assessment.h"

namespace lomira {

// Title: the discharge point's name. Series "MAXQ" and "QE" (the sorted event values at their
// return periods, marks), "Ausgleich MAXQ" and "Ausgleich QE" (the fitted curves) and
// "HQ2pnat" (the allowed flood).
TChart FlowAssessmentChart(const TFlowAssessment& flow, std::string_view name);

// O2 and NH3: the chart "Ereignis-Extremwerte" (series "EG" per event number and the three
// extreme limits) and "Ereignis-Mittelwerte" (series "m" over the event duration and the three
// mean-limit curves for 1 … 72 h). AFS63: "Frachten AFS63" and "mittlere Konzentrationen", the
// calendar years with "Jahresmittelwert" and "Grenzwert".
std::array<TChart, 2> QualityAssessmentCharts(const TQualityAssessment& quality);

// The three diagrams of the discharge point's sheet after the design pass: "O2" (the lowest
// oxygen content along the reach), "NH3-N" and "AFS" (the river's AFS63 concentration below
// the discharge) over the ten rain-runoff classes, captioned "qrab [l/(s*ha)]" and
// "  [mg/l]", each point with its value.
std::array<TChart, 3> DischargePointClassCharts(const TEST& point);

}  // namespace lomira
