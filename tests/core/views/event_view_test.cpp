// The event view's groups, columns and event entries.
#include "views/event_view.h"

#include <gtest/gtest.h>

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

}  // namespace
}  // namespace lomira
