// Infiltration elements: TVersickerung with surface TVFL, basin TVBE, swale TVMU, trench TVRI
// and shaft TVSC. Their inputs are those of their tables; the design is theirs to compute.
#pragma once

#include <array>
#include <optional>
#include <string>

#include "data/table.h"
#include "model/element.h"

namespace lomira {

class TVersickerung : public TElement {
 public:
  LOMIRA_ELEMENT_CLASS(TVersickerung)

  // --- input
  std::string Regen = "Reinhold (n=0,1)";  // design rain row in the rain table
  double FZ = 1.2;                         // surcharge factor f_Z

  // --- design results
  double Area = 0;    // infiltration area A_s, m²
  double Volume = 0;  // storage volume V, m³
  double QSerf = 0;   // largest required infiltration rate, l/s
  // Entry 0: the available (mean) infiltration rate, l/s; entries 1..18 the required rate for
  // the 18 durations of the rain table.
  std::array<double, 19> Rates{};

  // The type's main permeability, m/s (KF; the basin's KFS).
  virtual double FirstPermeability() const = 0;
  // Frequency n of the row named Regen in the model's rain table, or nothing.
  std::optional<double> RainFrequency() const;

  void AssignFrom(const TElement& other) override;
  void LoadFields(TDataModule1& dm) override;

 protected:
  // Appends the type's row to its table (keyed by the master ID) and writes Regen and FZ.
  TTable& AppendRow(TDataModule1& dm, TTable& t, const char* rainField) const;
  // Makes the type's row current; false when there is none (then nothing is read).
  bool LocateRow(TDataModule1& dm, TTable& t, const char* rainField);
};

class TVFL : public TVersickerung {
 public:
  LOMIRA_ELEMENT_CLASS(TVFL)
  double KF = 0.0002;  // permeability, m/s
  double N = 0.2;
  double R = 204.6;    // design rain, l/(s·ha)
  int D = 10;          // rain duration, min
  double FirstPermeability() const override { return KF; }
  void SaveToTables(TDataModule1& dm) const override;
  void AssignFrom(const TElement& other) override;
  void LoadFields(TDataModule1& dm) override;
};

class TVBE : public TVersickerung {
 public:
  LOMIRA_ELEMENT_CLASS(TVBE)
  double FA = 1;
  double LS = 0;
  double BS = 0;
  double M = 0;
  double Z = 1;
  double KFS = 0.0001;  // permeability, m/s
  double KFB = 0.0001;  // m/s
  bool Vorreinigung = false;  // pre-treatment
  double FirstPermeability() const override { return KFS; }
  void SaveToTables(TDataModule1& dm) const override;
  void AssignFrom(const TElement& other) override;
  void LoadFields(TDataModule1& dm) override;
};

class TVMU : public TVersickerung {
 public:
  LOMIRA_ELEMENT_CLASS(TVMU)
  double KF = 0.00005;  // m/s
  double L = 0;
  double B = 0;
  double Z = 0;
  double M = 0;
  double FirstPermeability() const override { return KF; }
  void SaveToTables(TDataModule1& dm) const override;
  void AssignFrom(const TElement& other) override;
  void LoadFields(TDataModule1& dm) override;
};

class TVRI : public TVersickerung {
 public:
  LOMIRA_ELEMENT_CLASS(TVRI)
  double KF = 0.00008;  // m/s
  double LR = 35.5;     // m
  double BR = 2.5;      // m
  double HR = 1.0;      // m
  double SR = 0.35;
  double DI = 0;
  double DA = 0;
  double AAUS = 0;
  int A = 0;
  double FirstPermeability() const override { return KF; }
  void SaveToTables(TDataModule1& dm) const override;
  void AssignFrom(const TElement& other) override;
  void LoadFields(TDataModule1& dm) override;
};

class TVSC : public TVersickerung {
 public:
  LOMIRA_ELEMENT_CLASS(TVSC)
  double KF = 0.00005;   // m/s
  double KFF = 0.00035;  // m/s
  double HR = 2.34;      // m
  double DI = 1.0;       // m
  double DA = 1.2;       // m
  double HF = 0;         // m
  double HS = 0;         // m
  double FirstPermeability() const override { return KF; }
  void SaveToTables(TDataModule1& dm) const override;
  void AssignFrom(const TElement& other) override;
  void LoadFields(TDataModule1& dm) override;
};

}  // namespace lomira
