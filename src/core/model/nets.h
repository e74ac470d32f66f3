// Sewer nets and their sub-areas: TKEZ with TKEM (combined), TKES (foul water), TKER (storm
// water), the sub-area record TAE and the storage cascade TSpeiKa they route with.
#pragma once

#include <string>
#include <vector>

#include "model/cascade.h"
#include "model/element.h"

namespace lomira {

// A sub-area of a net or a single area (table CDSAEK).
struct TAE {
  std::string Bezeichnung;
  double AE = 0;     // area, ha
  int B = 0;         // degree of sealing, %
  double PSIm = 1;   // fD: runoff coefficient of the sealed part (table field PSI)
  int Kategorie = 2; // area category 1..3 (AFS63 yield)
  double AEb() const { return B * AE / 100.0; }  // sealed area, ha
  bool operator==(const TAE&) const = default;
};

// Sums over a list of sub-areas.
struct TAreaSums {
  double AEK = 0;         // Σ AE, ha
  double AEb1 = 0;        // sealed area of category 1, ha
  double AEb2 = 0;
  double AEb3 = 0;
  double AEb = 0;         // AEb1 + AEb2 + AEb3, ha
  double AEbPSIm = 0;     // Σ AEb·PSIm, ha
  double B() const;       // AEb / AEK · 100, %
  double PSIm() const;    // AEbPSIm / AEb
};
TAreaSums SumAreas(const std::vector<TAE>& areas);

// Writes the sub-areas as rows of CDSAEK for the current master record.
void SaveAreas(TDataModule1& dm, const std::vector<TAE>& areas);
// Reads the CDSAEK rows of the current master record.
std::vector<TAE> LoadAreas(TDataModule1& dm);

// A saved start state (event replays): two values.
struct TStartCondition {
  double Value1 = 0;
  double Value2 = 0;
};

// Base of the sewer nets. Input fields are those of the CDSKEZ record.
class TKEZ : public TElement {
 public:
  TKEZ();
  LOMIRA_ELEMENT_CLASS(TKEZ)

  // --- input
  double AEK = 0;     // catchment area of old-format projects, ha (saved as the area sum)
  int B = 0;          // degree of sealing, % (saved as computed from the sub-areas)
  double NGM = 1;     // mean terrain-slope group, 1..4
  double Q1 = 0;      // design inflow used with the time-coefficient option, l/s
  double WS = 120;    // water use, l/(E·d)
  double ED = 0;      // population density, E/ha (foul-water net: inhabitants)
  double X = 12;      // hours per day of the daily mean, h
  double QG = 0;      // commercial runoff rate, l/(s·ha) (foul-water net: l/s)
  double AG = 8;      // working hours, h/d
  double BG = 220;    // working days, d/a
  double QF = 0;      // infiltration-water rate, l/(s·ha) (foul-water net: l/s)
  double PQRT24 = 0;  // rain water in the dry-weather flow, % of QS24
  // Domestic and commercial concentrations: BSB, NH4, AFS, CSB in mg/l, PHQ = pH, ALK in
  // mmol/l derived from the pH as max(0, 2·(pH − 6)); Q, TIC, DO2 = 0.
  TParameter CH;
  TParameter CG;
  double TF = 15;         // flow time, min
  double PSIa = 0.3;      // initial runoff coefficient
  double PSIb = 0.9;      // final runoff coefficient (PSIe)
  double MV = -1;         // depression storage, mm (0: none, negative: computed)
  double BV = 0.3;        // wetting loss, mm (negative: default)
  double K = 0;           // cascade storage constant, min (0: computed)
  int N = 3;              // number of cascade storages (−1: default)
  int SWGL = 0;           // index of the sewage daily hydrograph
  int FWGL = 0;           // index of the infiltration-water annual hydrograph
  double O2Defizit = 10;  // oxygen deficit of the discharge, %
  double chT = 15;        // domestic wastewater temperature, °C
  double cgT = 15;        // commercial wastewater temperature, °C
  std::vector<TAE> Areas;  // sub-areas

  // --- design results (Calculate)
  double AEb1 = 0, AEb2 = 0, AEb3 = 0, AEb = 0;  // sealed areas, ha
  double PSIm = 0;     // sealed-area weighted runoff coefficient
  double PSI = 0;      // peak runoff coefficient from the coefficient table
  double CRAFS63 = 0;  // AFS63 concentration of rain runoff, mg/l
  double QH24 = 0, QG24 = 0, QFDesign = 0, QTx = 0;  // dry-weather flows for the run, l/s

  // --- run state
  TState RunoffState;
  double WetCapacity = 0;  // remaining wetting capacity, mm
  double Fill = 0;         // filled fraction of the depression storage
  double PrevFill = 0;
  double MVeff = 0, BVeff = 0;  // effective depression storage and wetting loss, mm
  double LossRate = 0;     // (PSIb − PSIa) / MVeff, 1/mm
  double RainFactor = 1;
  TSpeiKa Cascade;
  std::vector<TStartCondition> EventStarts;

  // The alkalinity of a concentration set from its pH: max(0, 2·(pH − 6)) mmol/l.
  static double AlkalinityFromPH(double pH);

  void ResetRunState() override;
  std::string ExportHeader(std::string_view sep) const override;
  std::string ExportValues(std::string_view sep) const override;
  void SaveToTables(TDataModule1& dm) const override;
  void AssignFrom(const TElement& other) override;
  void LoadFields(TDataModule1& dm) override;
};

class TKEM : public TKEZ {
 public:
  LOMIRA_ELEMENT_CLASS(TKEM)
};

class TKES : public TKEZ {
 public:
  LOMIRA_ELEMENT_CLASS(TKES)
};

class TKER : public TKEZ {
 public:
  LOMIRA_ELEMENT_CLASS(TKER)
};

}  // namespace lomira
