// The volume balance of a whole run on a small system with real nets and tanks: the rain on
// the sealed areas must come out again as runoff, losses and surface storage, whatever the
// tanks still hold at the end and whatever left the system over an overflow without target.
// The discharge point's class name is the name of GoogleTest's test macro: include the model
// before the macro exists.
#include "model/discharge_point.h"
#include "model/structures.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "base/datetime.h"
#include "base/formats.h"
#include "cad/shapes.h"
#include "model/k7model.h"
#include "model/nets.h"
#include "model/rain_gauge.h"
#include "simulation/results.h"
#include "simulation/run_results.h"
#include "simulation/simulation.h"

namespace lomira {
namespace {

// 30.12.2002 to 02.01.2003: 24 mm on 31.12.2002 from 10:00, 6 mm on 01.01.2003 from 14:00.
const std::string kRainFile =
    std::string(LOMIRA_TEST_DATA_DIR) + "/simulation/jahreswechsel_5min.REG";

TDateTime At(int year, int month, int day) { return EncodeDate(year, month, day).value(); }

// The report's number in S2 (German form with " cbm"), or NaN when the row is missing.
double ReportNumber(const TTable& report, std::string_view s1) {
  for (const TRecord& r : report.Rows()) {
    const auto* key = std::get_if<std::string>(&r.values[report.FieldIndex("S1")]);
    if (key == nullptr || *key != s1) continue;
    std::string text = std::get<std::string>(r.values[report.FieldIndex("S2")]);
    text = text.substr(0, text.find(' '));
    std::erase(text, '.');
    return TextToFloat(text, std::nan(""));
  }
  return std::nan("");
}

struct TBalanceCase {
  const char* what;
  int tankVolume;     // m³
  bool overflowLinked;  // KÜ and BÜ lead to the river
};

TEST(Balance, RainComesOutAgainWhateverTheTanksHoldAndSendAway) {
  const TBalanceCase cases[] = {
      {"Becken leert sich bis zum Ende", 100, true},
      {"Becken ohne Überlaufziel, voll am Ende", 2000, false},
      {"Überlauf ohne Ziel", 50, false},
  };
  for (const TBalanceCase& c : cases) {
    SCOPED_TRACE(c.what);
    const TKostraList kostra = TKostraList::BuiltIn();
    TK7Model model("Bilanz", kostra);
    model.AddComponent("NET", kProjectNodeName, 0, 0);
    TCadShape* gauge = model.AddComponent("REG", "Regenschreiber", 10, 0);
    static_cast<TREG*>(ElementOf(gauge))->SetFileName(kRainFile);
    TCadShape* river = model.AddComponent("EST", "Bach", 20, 0);
    auto* est = static_cast<TEST*>(ElementOf(river));
    est->AE0 = 60;
    est->SpendeMNQ = 3;
    est->SpendeHQ1 = 100;
    est->BSO = 3.5;
    est->BWSP = 8;
    est->HB = 1.4;
    est->HMNQ = 0.15;
    est->VMNQ = 0.3;
    est->SOLO = 184.6;
    est->SOLU = 182.9;
    est->LEN = 1500;
    TCadShape* plant = model.AddComponent("KLG", "Kläranlage", 30, 0);
    plant->SetParent(river);
    TCadShape* tank = model.AddComponent("RUB", "RÜB", 40, 0);
    auto* structure = static_cast<TBauwerk*>(ElementOf(tank));
    structure->QM = 5;
    structure->V = c.tankVolume;
    tank->SetParent(plant);
    if (c.overflowLinked) {
      tank->SetKUE(river);
      tank->SetGEW(river);
    }
    for (int k = 0; k < 2; ++k) {
      TCadShape* shape = model.AddComponent("KEM", "Netz " + std::to_string(k), 50, 10.0 * k);
      auto* net = static_cast<TKEZ*>(ElementOf(shape));
      net->Areas.assign(1, TAE{});
      net->Areas[0].AE = 6 + k;
      net->Areas[0].B = 50;
      net->ED = 60;
      net->TF = 15;
      shape->SetKUE(gauge);
      shape->SetGEW(river);
      shape->SetParent(tank);
    }
    model.Recalculate();
    model.Recalculate();

    TDataModule2 store;
    TResultRecorder recorder(store);
    recorder.BeginRun();
    TSimulation run(model, recorder);
    const auto outcome = run.Run(At(2002, 12, 31), At(2003, 1, 2), {});
    ASSERT_TRUE(outcome) << outcome.error().message;
    ASSERT_EQ(outcome->Status, TRunStatus::Finished);

    const TTable& report = store.Table("CDSReport");
    const double p = ReportNumber(report, "Brutto-Niederschlag");
    const double error = ReportNumber(report, "Volumenfehler/Systeminhalt");
    const double content = ReportNumber(report, "  davon Restinhalt Speicher");
    const double transfer = ReportNumber(report, "  davon Überleitung extern");
    ASSERT_GT(p, 100);
    if (c.tankVolume == 2000) {
      EXPECT_GT(content, 1);
    }
    if (!c.overflowLinked && c.tankVolume == 50) {
      EXPECT_GT(transfer, 10);
    }
    // Rounding only: the report shows nine decimals.
    EXPECT_NEAR(error, 0, 1e-6 * p) << "Inhalt " << content << ", extern " << transfer;
  }
}

}  // namespace
}  // namespace lomira
