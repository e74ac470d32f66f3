// The discharge point TEST at a receiving water: its input fields, design values, table
// record and run behaviour (mixing, flood basin, river reach and water quality).
#pragma once

#include <string>

#include "model/structures.h"

namespace lomira {

// Input fields of a discharge point (record CDSEst). QD and Volumen of the record are held
// in QM and V of the structure. PH is the background pH as entered (without the
// eutrophication raise).
struct TESTInput {
  // --- input: reach and cross-section
  double KST = 25;    // Strickler value, m^(1/3)/s
  double BSO = 0;     // bed width, m
  double BWSP = 0;    // water-surface width at bank height, m
  double HB = 0;      // bank height, m
  double HMNQ = 0;    // depth at mean low flow, m
  double VMNQ = 0;    // velocity at mean low flow, m/s
  double SOLO = 0;    // bed level upstream, m a.s.l.
  double SOLU = 0;    // bed level downstream, m a.s.l.
  double LEN = 0;     // reach length, m
  // --- input: hydrology
  double AE0 = 0;        // natural catchment area, km²
  double SpendeMNQ = 0;  // table field _MNQ: low-flow yield MNq, l/(s·km²)
  double SpendeHQ1 = 0;  // table field _HQ1: natural one-year flood yield, l/(s·km²)
  double LQUELL = 0;     // distance from the source, m
  double X = 0.1;        // allowed relative exceedance HQ2pnat/HQ1pnat − 1
  int LAGE = 0;          // 0 Tiefland, 1 Mittelgebirge
  bool Abflussdrosselung = false;  // discharge throttled (QM, V)
  // --- input: protection needs
  bool QUELLE = false, QUELLLAUF = false, TEMPORAER = false, ORGANISCH = false, STAU = false,
       Salmoniden = false;
  std::string GUETE = "?";     // water quality class
  std::string STRUKTUR = "?";  // structure class
  std::string EUTROPH = "0";   // eutrophication class digit
  // --- input: background at mean low flow (mg/l; pH; mmol/l; °C)
  double BSB = 5, NH4 = 0.3, AFS = 15, CSB = 10, PH = 7, ALK = 2, T = 20;
  // --- input: assessment and recolonisation
  int SO = 300, SU = 300, LO = 0, SOEH = 0, SUEH = 0, SUEH2 = 0;
  std::string DIVERSITAETO = "0", DIVERSITAETU = "0", STRUKTURENO = "0", STRUKTURENU = "0",
              MAKROPHYTENO = "0", MAKROPHYTENU = "0", AUFUNDABO = "0", AUFUNDABU = "0",
              AUFWANDER = "0", ZUSAMMENFLUESSEO = "0", ZUSAMMENFLUESSEU = "0",
              SUBSTRATO = "0", SUBSTRATU = "0", WBP_ERHOBEN = "0";
  double N = 0.5;
  std::string WBP1StrukturO = "?", WBP1StrukturU = "?", WBP1AufUndAb = "0",
              WBP1Aufwander = "0";
  bool WBP1ZuflussO = false, WBP1ZuflussU = false;

};

// Discharge point at a receiving water. (No user-declared constructor: GoogleTest's TEST
// macro would swallow "TEST(" in test files that include this header after gtest.h.)
class TEST : public TBauwerk, public TESTInput {
 public:
  LOMIRA_ELEMENT_CLASS(TEST)

  // --- design results (Calculate)
  TParameter Background;  // the river at mean low flow (l/s and loads), pH raised
  double WBPPunkte = 0;   // recolonisation points
  double WBPN = 0;        // recolonisation factor

  // MNQ = AE0·MNq and HQ1pnat = AE0·Hq1, l/s.
  double MNQ() const { return AE0 * SpendeMNQ; }
  double HQ1() const { return AE0 * SpendeHQ1; }
  // The pH raise for eutrophication: 0.5 for "1" or "2", 1.0 for "3", else 0.
  double EutrophPHRaise() const;
  // Background deficit share: 0.2 for "1" or "2", 0.4 for "3", else 0.
  double EutrophDeficitShare() const;

  std::string ExportHeader(std::string_view sep) const override;
  std::string ExportValues(std::string_view sep) const override;
  void SaveToTables(TDataModule1& dm) const override;
  void AssignFrom(const TElement& other) override;
  void LoadFields(TDataModule1& dm) override;
};

}  // namespace lomira
