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

// Two combined nets (6 and 7 ha, half sealed, 60 E/ha) drain into a tank that throttles to a
// plant at a river; with overflowLinked the tank's KÜ and BÜ lead to the river too, else they
// leave the modelled system.
struct TBalanceSystem {
  TKostraList kostra = TKostraList::BuiltIn();
  TK7Model model{"Bilanz", kostra};
  TBauwerk* tank = nullptr;

  TBalanceSystem(double tankVolume, double throttle, bool overflowLinked) {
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
    TCadShape* tankShape = model.AddComponent("RUB", "RÜB", 40, 0);
    tank = static_cast<TBauwerk*>(ElementOf(tankShape));
    tank->QM = throttle;
    tank->V = tankVolume;
    tankShape->SetParent(plant);
    if (overflowLinked) {
      tankShape->SetKUE(river);
      tankShape->SetGEW(river);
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
      shape->SetParent(tankShape);
    }
    model.Recalculate();
    model.Recalculate();
  }

  // Runs the period and returns the report table (empty when the run failed).
  TTable Run(TDateTime from, TDateTime to) {
    TDataModule2 store;
    TResultRecorder recorder(store);
    recorder.BeginRun();
    TSimulation run(model, recorder);
    const auto outcome = run.Run(from, to, {});
    EXPECT_TRUE(outcome) << (outcome ? std::string() : outcome.error().message);
    if (!outcome || outcome->Status != TRunStatus::Finished) {
      ADD_FAILURE() << "run did not finish";
      return TTable("leer", TFieldList{});
    }
    return store.Table("CDSReport");
  }
};

TEST(Balance, RainComesOutAgainWhateverTheTanksHoldAndSendAway) {
  const TBalanceCase cases[] = {
      {"Becken leert sich bis zum Ende", 100, true},
      {"Becken ohne Überlaufziel, voll am Ende", 2000, false},
      {"Überlauf ohne Ziel", 50, false},
  };
  for (const TBalanceCase& c : cases) {
    SCOPED_TRACE(c.what);
    TBalanceSystem system(c.tankVolume, 5, c.overflowLinked);
    const TTable report = system.Run(At(2002, 12, 31), At(2003, 1, 2));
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
    // Rounding only: the report shows three decimals.
    EXPECT_NEAR(error, 0, 1e-6 * p) << "Inhalt " << content << ", extern " << transfer;
  }
}

// The rows of the balance of paved areas: every "davon" row is a part of QR of paved areas
// (storm water only), the dry-weather flow that left the system has its own row, and the
// rows add up, with the volume error as their difference.
TEST(Balance, DavonRowsArePartsOfTheirWholeAndDryWeatherTransferStandsApart) {
  // The tank (5 m³) throttles 0,1 l/s and its overflows leave the system. Dry weather: 13 ha ·
  // 60 E/ha · 120 l/(E·d) = 93,6 m³ a day come in, 0,1 l/s · 86400 s = 8,64 m³ leave through
  // the throttle; the run starts a day before the balance period, so the tank is full when it
  // begins: 93,6 − 8,64 = 84,96 m³ of sewage a day leave the system over the overflows.
  struct TCase {
    const char* what;
    TDateTime from, to;
    bool rain;
  } cases[] = {
      {"ein Tag ohne Regen", At(2002, 12, 30), At(2002, 12, 31), false},
      {"Regen an zwei Tagen", At(2002, 12, 31), At(2003, 1, 2), true},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.what);
    TBalanceSystem system(5, 0.1, false);
    const TTable report = system.Run(c.from, c.to);
    const double qr = ReportNumber(report, "= QR befestigter Flächen");
    const double stored = ReportNumber(report, "  davon Restinhalt Speicher");
    const double away = ReportNumber(report, "  davon Überleitung extern");
    const double losses = ReportNumber(report, "+ Verdunstung und Versickerung");
    const double hollows = ReportNumber(report, "+ Restinhalt Mulden");
    const double load = ReportNumber(report, "= Niederschlagsbelastung");
    const double p = ReportNumber(report, "Brutto-Niederschlag");
    const double error = ReportNumber(report, "Volumenfehler/Systeminhalt");
    const double dry = ReportNumber(report, "Trockenwetterabfluss extern");
    for (double v : {qr, stored, away, losses, hollows, load, p, error, dry}) ASSERT_FALSE(std::isnan(v));
    // Parts of the whole.
    EXPECT_GE(stored, 0);
    EXPECT_GE(away, 0);
    EXPECT_LE(stored + away, qr + 0.001);
    // The rows add up (three decimals each).
    EXPECT_NEAR(qr + losses + hollows, load, 0.002);
    EXPECT_NEAR(load + error, p, 0.002);
    if (c.rain) {
      EXPECT_GT(qr, 1000);
      EXPECT_GT(away, 100);
      EXPECT_NEAR(error, 0, 1e-6 * p);
      EXPECT_GT(dry, 80);
    } else {
      EXPECT_EQ(p, 0);
      EXPECT_NEAR(qr, 0, 0.001);
      EXPECT_NEAR(stored, 0, 0.001);
      EXPECT_NEAR(away, 0, 0.001);
      EXPECT_NEAR(dry, 84.96, 0.01);
    }
  }
}

TEST(Balance, VolumeErrorShowsItsSize) {
  const struct {
    double value;
    const char* text;
  } cases[] = {
      {0, "0,000"},
      {-1.4e-08, "-1,4e-08"},        // would read 0,000 with three decimals
      {0.00042, "4,2e-04"},
      {-0.001, "-0,001"},
      {1234.5678, "1.234,568"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(BalanceErrorText(c.value), c.text);
  }
}

}  // namespace
}  // namespace lomira
