// The event view's groups, columns and event entries.
#include "views/event_view.h"

#include <gtest/gtest.h>

#include "simulation/results.h"

namespace lomira {
namespace {

TDateTime At(int y, int m, int d, int h = 0, int n = 0) { return *EncodeDateTime(y, m, d, h, n, 0); }

TEST(EventView, GroupsColumnsAndKeptChoice) {
  EXPECT_EQ(EventGroups(TEventKind::DischargePoint, false).size(), 4u);
  EXPECT_EQ(EventGroups(TEventKind::Net, true).size(), 9u);
  const auto gew = EventColumns(TEventKind::DischargePoint, false, 0);
  ASSERT_EQ(gew.size(), 10u);
  EXPECT_EQ(gew[0].Label, "Q [l/s]");
  EXPECT_EQ(gew[1].Label, "O2 [mg/l]");
  EXPECT_EQ(gew[2].Format, "###,##0.000");
  EXPECT_EQ(gew[9].Label, "TWasser [°C]");
  const auto rain = EventColumns(TEventKind::RainGauge, false, 0);
  EXPECT_EQ(rain[0].Label, "N [mm]");
  EXPECT_EQ(rain[0].Format, "##0.00000");
  EXPECT_EQ(EventColumns(TEventKind::Structure, false, 4)[0].Label, "Inhalt [cbm]");
  EXPECT_EQ(EventColumns(TEventKind::Structure, true, 6)[3].Label, "BÜ [mmol/l]");
  // Switching from a discharge point (13 graph groups) to a net (9) keeps position 7, not 11.
  EXPECT_EQ(KeepGroup(7, EventGroups(TEventKind::Net, true).size()), 7);
  EXPECT_EQ(KeepGroup(11, EventGroups(TEventKind::Net, true).size()), 0);
  TEreignis e;
  e.Start = At(2019, 6, 3, 14, 5);
  e.End = At(2019, 6, 4, 2, 0);
  EXPECT_EQ(EventEntry(3, e), "3 - 03.06.2019 14:05 - 04.06.2019 02:00");
}

// The event list and the period come from the store, so that a loaded result set serves the
// event view as a fresh run does. The report writes two-digit years: 93 is 1993 in 2026.
TEST(EventView, EventsAndPeriodOfTheStore) {
  TDataModule2 store;
  EXPECT_FALSE(StoredRunPeriod(store, 2026));
  store.AddReport("Bilanzierungsbeginn", "01.01.93 00:00:00");
  store.AddReport("Bilanzierungsende", "01.01.21 00:00:00");
  TTable& events = store.Table("CDSEreignisse");
  events.Append();
  (void)events.SetValue("Nr.", int32_t{1});
  (void)events.SetFloat("Beginn", At(1993, 1, 5, 10, 0));
  (void)events.SetFloat("Ende", At(1993, 1, 5, 16, 30));
  events.Post();
  const auto period = StoredRunPeriod(store, 2026);
  ASSERT_TRUE(period);
  EXPECT_EQ(period->Start, At(1993, 1, 1));
  EXPECT_EQ(period->End, At(2021, 1, 1));
  const auto list = StoredEvents(store);
  ASSERT_EQ(list.size(), 1u);
  EXPECT_EQ(list[0].Start, At(1993, 1, 5, 10, 0));
  EXPECT_DOUBLE_EQ(list[0].Duration, 6.5);
}

}  // namespace
}  // namespace lomira
