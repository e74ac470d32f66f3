// Infiltration elements: TVersickerung with surface TVFL, basin TVBE, swale TVMU, trench TVRI
// and shaft TVSC. Their inputs are those of their tables; the design is theirs to compute.
#pragma once

#include <array>
#include <optional>
#include <string>
#include <vector>

#include "base/error.h"
#include "model/project_tables.h"
#include "data/table.h"
#include "model/element.h"
#include "model/table_io.h"

namespace lomira {

struct TSpenden;

// One row of an infiltration form's result list ("Ergebnisse"): caption, symbol, unit and
// the value as the form shows it, and the number behind it.
struct TVersickerungsErgebnis {
  std::string Bezeichnung;
  std::string Symbol;
  std::string Einheit;
  std::string Wert;
  double Zahl = 0;  // the value behind Wert, in Einheit
};

// One row of the rain list ("Regen"): the duration ("5 min" … "72 h"), the row's intensity
// and the required infiltration rate, as numbers and as shown ("%8.2f").
struct TVersickerungsRegen {
  std::string Dauer;
  double D = 0;       // duration, min
  double r = 0;       // rain intensity, l/(s·ha)
  double QSerf = 0;   // required infiltration rate, l/s
  std::string RText;
  std::string QSerfText;
};

// The chart "Sickerleistung QS [l/s]" over "Regendauer D [min]": the series "erforderlich"
// (one point per duration, labelled with the duration in minutes) and "vorhanden" (the
// available rate at every duration).
struct TVersickerungsGrafik {
  std::array<double, 18> D{};            // durations, min
  std::array<double, 18> Erforderlich{};  // Q_s,erf(D), l/s
  std::array<double, 18> Vorhanden{};     // Q_s,m, l/s
  std::array<std::string, 18> Labels;     // "5", "10", … "4320"
};

// The duration text of the rain list for a duration in minutes: "5 min" … "45 min" below one
// hour, whole or decimal hours from there on ("1 h", "1,5 h", … "72 h").
std::string RainDurationText(double minutes);

// The design (Calculate) dimensions the facility for A_u, the reduced area for infiltration
// of the collector. In the run the facilities neither infiltrate nor store: the base Step
// passes the current record on unchanged.
// Input shared by the facility kinds.
struct TVersickerungInput {
  std::string Regen = "Reinhold (n=0,1)";  // design rain row in the rain table
  double FZ = 1.2;                         // surcharge factor f_Z
  bool operator==(const TVersickerungInput&) const = default;
};

class TVersickerung : public TElement, public TVersickerungInput {
 public:
  LOMIRA_ELEMENT_CLASS(TVersickerung)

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
  // The row named Regen in the model's rain table (case-insensitive), or the error
  // "Die Regenreihe \"…\" ist nicht vorhanden." (also without a model).
  TResult<const TSpenden*> RainRow() const;

  // Fills Rates 1..18 and QSerf for the contributing area a in ha from the row's intensities,
  // Volume and FZ: Q_s,erf(D) = max(0, a·r(D) − 1000·V / (60·D·f_Z)), QSerf the largest. The
  // rates are 0 when the row named Regen is missing; then its error is returned.
  TResult<void> RequiredRates(double a);
  void RequiredRates(const TSpenden& row, double a);

  // The result rows of the form's "Ergebnisse" list (after Calculate).
  virtual std::vector<TVersickerungsErgebnis> Ergebnisse() const = 0;
  // The rain list of the "Regen" tab: one row per duration of the row named Regen (empty
  // for the surface infiltration and when the row is missing).
  virtual std::vector<TVersickerungsRegen> RegenListe() const;
  // The chart of required against available rate (all zero for the surface infiltration).
  TVersickerungsGrafik Grafik() const;

  // The binding rows of Regen and FZ; rainTable is the column of Regen in the kind's table
  // (without name: the table keeps neither), fileRain its field in the file row.
  static std::vector<TFieldBinding<TVersickerungInput>> RainBindingRows(
      const TNamedColumn& rainTable, const char* fileRain);

 protected:
  // The start of every Calculate: Sum and Parameters from the collector, results and
  // Messages cleared. Returns A_u, the reduced area for infiltration, ha.
  double BeginDesign(const TElement& collector);
  // Step 1 of the design for the area a; a missing rain row becomes a note in Messages.
  void DesignRates(double a);
};

// What the facility kinds share: their row in the kind's own table (keyed by the master ID,
// table Kind::kTable), copies and comparison of the input struct Input and of Regen and FZ,
// all by the kind's binding table Kind::Bindings().
template <class Kind, class Input>
class TVersickerungKind : public TVersickerung, public Input {
 public:
  void SaveToTables(TDataModule1& dm) const override {
    TElement::SaveToTables(dm);
    TTable& t = dm.*Kind::kTable;
    table_io::AppendKeyed(t, dm.CDSHyd);
    PutBound(static_cast<const Kind&>(*this), Kind::Bindings(), t);
    t.Post();
  }
  void AssignFrom(const TElement& other) override {
    TElement::AssignFrom(other);
    AssignInput<TVersickerungInput>(static_cast<Kind&>(*this), other);
    AssignInput<Input>(static_cast<Kind&>(*this), other);
  }
  // Reads the kind's row; without one the input stays as it is.
  void LoadFields(TDataModule1& dm) override {
    TElement::LoadFields(dm);
    TTable& t = dm.*Kind::kTable;
    if (table_io::LocateKeyed(t, dm.CDSHyd)) GetBound(static_cast<Kind&>(*this), Kind::Bindings(), t);
  }
  bool SameInput(const TElement& other) const override {
    const Kind& self = static_cast<const Kind&>(*this);
    return TElement::SameInput(other) && SameInputAs<TVersickerungInput>(self, other) &&
           SameInputAs<Input>(self, other);
  }
  const std::vector<TBoundField<TElement>>& InputFields() const override {
    return BoundFieldsOf<Kind>();
  }
};

struct TVFLInput {
  double KF = 0.0002;  // permeability, m/s
  double N = 0.2;      // frequency, 1/a (shown only)
  double R = 204.6;    // design rain, l/(s·ha)
  int D = 10;          // rain duration, min
  bool operator==(const TVFLInput&) const = default;
};

class TVFL : public TVersickerungKind<TVFL, TVFLInput> {
 public:
  LOMIRA_ELEMENT_CLASS(TVFL)
  static constexpr TTable TDataModule1::*kTable = &TDataModule1::CDSVFL;
  static const TBindings<TVFL>& Bindings();
  // The columns of the kind's project table: the bound fields and the columns beside them.
  static TFieldList TableFields();
  double FirstPermeability() const override { return KF; }

  // A_s = A_u·10000 / (10^7·KF / (2·R) − 1), m²; 0 when KF or R is 0. Negative when the
  // soil is too tight for surface infiltration at that intensity.
  void Calculate(const TElement& collector) override;
  std::vector<TVersickerungsErgebnis> Ergebnisse() const override;
  std::vector<TVersickerungsRegen> RegenListe() const override { return {}; }
};

struct TVBEInput {
  double FA = 1;
  double LS = 0;
  double BS = 0;
  double M = 0;
  double Z = 1;
  double KFS = 0.0001;  // permeability, m/s
  double KFB = 0.0001;  // m/s
  bool Vorreinigung = false;  // pre-treatment
  bool operator==(const TVBEInput&) const = default;
};

class TVBE : public TVersickerungKind<TVBE, TVBEInput> {
 public:
  LOMIRA_ELEMENT_CLASS(TVBE)
  static constexpr TTable TDataModule1::*kTable = &TDataModule1::CDSVBE;
  static const TBindings<TVBE>& Bindings();
  // The columns of the kind's project table: the bound fields and the columns beside them.
  static TFieldList TableFields();

  // --- design results besides Area (bottom A_s) and Volume
  double Au = 0;      // connected impervious area, ha
  double Lo = 0;      // length at the top, m
  double Bo = 0;      // width at the top, m
  double Ao = 0;      // area at the top (water level), m²
  double Ab = 0;      // slope area, m²
  double QSmin = 0;   // minimum infiltration rate (bottom), l/s
  double QSmax = 0;   // maximum infiltration rate (bottom and slopes), l/s

  double FirstPermeability() const override { return KFS; }
  // Bottom permeability in effect: KFS with pre-treatment, KFS/5 without, m/s.
  double EffectiveBottomPermeability() const { return Vorreinigung ? KFS : KFS / 5; }
  void Calculate(const TElement& collector) override;
  std::vector<TVersickerungsErgebnis> Ergebnisse() const override;
};

struct TVMUInput {
  double KF = 0.00005;  // m/s
  double L = 0;
  double B = 0;
  double Z = 0;
  double M = 0;
  bool operator==(const TVMUInput&) const = default;
};

class TVMU : public TVersickerungKind<TVMU, TVMUInput> {
 public:
  LOMIRA_ELEMENT_CLASS(TVMU)
  static constexpr TTable TDataModule1::*kTable = &TDataModule1::CDSVMU;
  static const TBindings<TVMU>& Bindings();
  // The columns of the kind's project table: the bound fields and the columns beside them.
  static TFieldList TableFields();

  // --- design results besides Area (= ASi) and Volume
  double Au = 0;       // connected impervious area, ha
  double Lo = 0;       // length at the top, m
  double Bo = 0;       // width at the top, m
  double AUnten = 0;   // bottom area, m²
  double AOben = 0;    // area at the top, m²
  double ASi = 0;      // infiltration area (mean of bottom and top), m²
  double TE = 0;       // emptying time 2·Z/KF, h

  double FirstPermeability() const override { return KF; }
  // The rates are required for A_u + A_Si/10000: the swale also receives the rain on itself.
  void Calculate(const TElement& collector) override;
  std::vector<TVersickerungsErgebnis> Ergebnisse() const override;
};

struct TVRIInput {
  double KF = 0.00008;  // m/s
  double LR = 35.5;     // m
  double BR = 2.5;      // m
  double HR = 1.0;      // m
  double SR = 0.35;
  double DI = 0;
  double DA = 0;
  double AAUS = 0;
  int A = 0;
  bool operator==(const TVRIInput&) const = default;
};

class TVRI : public TVersickerungKind<TVRI, TVRIInput> {
 public:
  LOMIRA_ELEMENT_CLASS(TVRI)
  static constexpr TTable TDataModule1::*kTable = &TDataModule1::CDSVRI;
  static const TBindings<TVRI>& Bindings();
  // The columns of the kind's project table: the bound fields and the columns beside them.
  static TFieldList TableFields();

  // --- design results besides Area and Volume
  double Au = 0;            // connected impervious area, ha
  double SRR = 0;           // storage coefficient of trench and pipes s_RR
  double BRs = 0;           // effective infiltration width, m
  double Auslassflaeche = 0;  // total outlet area of the pipes A·AAUS·LR, dm²

  double FirstPermeability() const override { return KF; }
  void Calculate(const TElement& collector) override;
  std::vector<TVersickerungsErgebnis> Ergebnisse() const override;
};

struct TVSCInput {
  double KF = 0.00005;   // m/s
  double KFF = 0.00035;  // m/s
  double HR = 2.34;      // m
  double DI = 1.0;       // m
  double DA = 1.2;       // m
  double HF = 0;         // m
  double HS = 0;         // m
  bool operator==(const TVSCInput&) const = default;
};

class TVSC : public TVersickerungKind<TVSC, TVSCInput> {
 public:
  LOMIRA_ELEMENT_CLASS(TVSC)
  static constexpr TTable TDataModule1::*kTable = &TDataModule1::CDSVSC;
  static const TBindings<TVSC>& Bindings();
  // The columns of the kind's project table: the bound fields and the columns beside them.
  static TFieldList TableFields();

  // --- design results besides Area and Volume
  double Au = 0;     // connected impervious area, ha
  double KFFerf = 0; // required permeability of the filter layer, m/s
  double HSA = 0;    // required shaft depth type A, m
  double HSB = 0;    // required shaft depth type B, m
  double HFerf = 0;  // required depth to groundwater, m

  double FirstPermeability() const override { return KF; }
  void Calculate(const TElement& collector) override;
  std::vector<TVersickerungsErgebnis> Ergebnisse() const override;
};

}  // namespace lomira
