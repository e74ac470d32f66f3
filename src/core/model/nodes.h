// The project node TNET, the treatment plant TKLG, the connector TCON, the natural catchment
// TAEO with its response units THRU, and the single area TAEK.
#pragma once

#include <string>
#include <vector>

#include "data/table.h"
#include "model/design_rain.h"
#include "model/element.h"
#include "model/nets.h"

namespace lomira {

// The project node "geschlossenes Siedlungsgebiet": project-wide values read by all elements.
class TNET : public TElement {
 public:
  TNET();
  LOMIRA_ELEMENT_CLASS(TNET)

  static constexpr double CSBRain = 107;       // CSB of rain runoff, mg/l
  static constexpr double CSBEffluent = 70;    // CSB of treatment-plant effluent, mg/l
  static constexpr double AFSDryWeather = 150; // AFS63 of dry-weather flow, mg/l
  static constexpr double AFSEffluent = 15;    // AFS63 of treatment-plant effluent, mg/l

  // --- input (CDSNet)
  std::string NUMMER = "1";
  std::string PROJEKTNAME = "Projekt 1";
  std::string AUFTRAGGEBER = "Stadt A";
  std::string VARIANTE = "Variante 1";
  TDatum DATUM = TDatum::Today();
  double HNA = 800;    // mean annual rainfall, mm
  double PSIA = 0.7;   // annual runoff coefficient
  int ZEBEV = 0;       // rain-runoff method digit (1: design inflow Q1 of the nets)
  bool NAM = false;    // water-balance model of the natural catchments on
  double cS = 0.667;   // soil storage adjustment
  double cI = 0.05;    // interception storage size
  double cM = 2.74;    // snow melt factor, mm/(d·°C)
  double CrBSB = 20;   // rain-water BSB5, mg/l
  double CRNH4 = 5;    // rain-water N, mg/l
  double CRPH = 7.4;   // rain-water pH
  double CRALK = 2.8;  // rain-water alkalinity, mmol/l
  double dnBSB = 10;   // rain-water BSB5 of the detailed proof, mg/l
  double dnNH4 = 2;    // rain-water N of the detailed proof, mg/l
  double crDO2 = 10;   // rain-runoff oxygen deficit, % of saturation
  double crT = 20;     // project water temperature, °C
  double mNN = 0;      // mean ground level, m above sea level
  // Selection settings stored with the project file.
  int crCSB = 0;
  int ckCSB = 0;
  int ctAFS63 = 0;
  int ckAFS63 = 0;
  TSpenden DesignRain;  // design rain row

  // --- derived (Derive)
  double O2SatProject = 0;  // O2Saturation(crT, mNN), mg/l
  double PKaProject = 0;    // PKaNH4(crT)
  TParameter CR;            // rain-runoff concentrations; DO2 as deficit in mg/l
  TParameter dN;            // rain-water concentrations of the detailed proof
  TAbflussbeiwerte Coefficients;  // coefficient working row of the design rain

  // Recomputes the derived values from the input.
  void Derive();
  // Takes over a design rain row and forms the coefficient working row.
  void SetDesignRain(const TSpenden& row);

  std::string ExportHeader(std::string_view sep) const override;
  std::string ExportValues(std::string_view sep) const override;
  void SaveToTables(TDataModule1& dm) const override;
  void AssignFrom(const TElement& other) override;
  void LoadFields(TDataModule1& dm) override;
};

// Treatment plant: replaces the concentrations of what flows through by its effluent's.
class TKLG : public TElement {
 public:
  TKLG();
  LOMIRA_ELEMENT_CLASS(TKLG)

  // Effluent concentrations (Q = 0): BSB, NH4 in mg/l, PHQ = pH, ALK in mmol/l, AFS = 15,
  // CSB = 70, DO2 = the oxygen deficit in % of saturation, TIC = 0.
  TParameter Effluent;
  TFrachten Output;  // run: the effluent of the current step

  void ResetRunState() override;
  std::string ExportHeader(std::string_view sep) const override;
  std::string ExportValues(std::string_view sep) const override;
  void SaveToTables(TDataModule1& dm) const override;
  void AssignFrom(const TElement& other) override;
  void LoadFields(TDataModule1& dm) override;
};

// Connector: delays its inflow by a flow time.
class TCON : public TElement {
 public:
  LOMIRA_ELEMENT_CLASS(TCON)

  double TF = 0;  // flow time, min
  std::vector<TFrachten> DelayLine;  // run: records in circulation

  void ResetRunState() override;
  std::string ExportHeader(std::string_view sep) const override;
  std::string ExportValues(std::string_view sep) const override;
  void SaveToTables(TDataModule1& dm) const override;
  void AssignFrom(const TElement& other) override;
  void LoadFields(TDataModule1& dm) override;
};

// A hydrological response unit of a natural catchment (rows of CDSHRU).
struct THRU {
  std::string Bezeichnung;
  double AE = 0;  // area, ha
  double CN = 0;  // curve number for average moisture, 0..99
  // run state
  double CN1 = 0;           // curve number for dry conditions
  double S1 = 0;            // maximum retention for dry conditions, mm
  double Interception = 0;  // mm
  double Soil = 0;          // mm
  TStartCondition StepStart;
  std::vector<TStartCondition> EventStarts;
};

// Natural (non-urban) catchment.
class TAEO : public TElement {
 public:
  LOMIRA_ELEMENT_CLASS(TAEO)

  double kB = 1;  // storage constant of the groundwater stores, d
  double kD = 1;  // storage constant of the catchment store, d
  std::vector<THRU> HRUs;

  // run state
  double Snow = 0;     // mm
  double Store = 0;    // m³
  double AreaSum = 0;  // ha
  TStartCondition StepStart;
  std::vector<TStartCondition> EventStarts;

  void ResetRunState() override;
  void SaveToTables(TDataModule1& dm) const override;
  void AssignFrom(const TElement& other) override;
  void LoadFields(TDataModule1& dm) override;
};

// Single area: adds its sub-areas to the design sums.
class TAEK : public TElement {
 public:
  LOMIRA_ELEMENT_CLASS(TAEK)

  std::vector<TAE> Areas;

  void SaveToTables(TDataModule1& dm) const override;
  void AssignFrom(const TElement& other) override;
  void LoadFields(TDataModule1& dm) override;
};

}  // namespace lomira
