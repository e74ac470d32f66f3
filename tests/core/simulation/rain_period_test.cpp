// The period the gauges' rain files cover together, from the headers of the small test files.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "model/k7model.h"
#include "model/rain_gauge.h"
#include "simulation/rain_period.h"

namespace lomira {
namespace {

// Adds the hour as a fraction of a day to the date's value, so Day(2010, 6, 15, 10) lies 10/24 of
// a day after midnight of 15.6.2010.
TDateTime Day(int y, int m, int d, int hour = 0) { return *EncodeDate(y, m, d) + hour / 24.0; }

// Each case builds a model of the project node and one gauge per file, placed 10 apart on x. It
// checks whether a common period is found and, if so, its start and end to within 1e-8 days. A
// file that cannot be read drops out and leaves the other file's period. Two files whose periods
// do not meet, or no gauge at all, give no period.
TEST(RainPeriod, CommonPeriodOfTheGaugesFiles) {
  // layout_l_5min: days 1.1.2000 to 3.1.2000, so up to midnight before 4.1.2000;
  // layout_m_5min: 31.12.2000 00:00 to 1.1.2001 00:00; layout_m_1min: 15.6.2010 10:00 to 12:00.
  struct TCase {
    const char* what;
    std::vector<std::string> files;
    bool found;
    TDateTime start, end;
  };
  const TCase cases[] = {
      {"Tage", {"layout_l_5min.REG"}, true, Day(2000, 1, 1), Day(2000, 1, 4)},
      {"Minuten", {"layout_m_1min.REG"}, true, Day(2010, 6, 15, 10), Day(2010, 6, 15, 12)},
      {"unlesbar und Tage", {"gibt-es-nicht.REG", "layout_l_5min.REG"}, true, Day(2000, 1, 1), Day(2000, 1, 4)},
      {"ohne Überschneidung", {"layout_l_5min.REG", "layout_m_5min.REG"}, false, 0, 0},
      {"ohne Regenschreiber", {}, false, 0, 0},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.what);
    TKostraList kostra = TKostraList::BuiltIn();
    TK7Model model("Regen", kostra);
    model.AddComponent("NET", kProjectNodeName, 0, 0);
    int x = 0;
    for (const std::string& file : c.files) {
      auto* gauge = dynamic_cast<TREG*>(ElementOf(model.AddComponent("REG", "Regen " + std::to_string(x), x, 0)));
      ASSERT_NE(gauge, nullptr);
      gauge->SetFileName(file);
      x += 10;
    }
    // File names are resolved against the rain folder of the test data.
    const auto period = CommonRainPeriod(model, LOMIRA_TEST_DATA_DIR "/rain");
    ASSERT_EQ(period.has_value(), c.found);
    if (!period) continue;
    EXPECT_NEAR(period->Start, c.start, 1e-8);
    EXPECT_NEAR(period->End, c.end, 1e-8);
  }
}

}  // namespace
}  // namespace lomira
