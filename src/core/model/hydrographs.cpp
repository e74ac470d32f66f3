// Dry-weather daily hydrographs and infiltration-water annual hydrographs.
#include "model/hydrographs.h"

namespace lomira {

TSWGanglinien TSWGanglinien::BuiltIn() {
  TSWGanglinien list;
  TSWGanglinie balanced{"ausgeglichen", {}};
  balanced.H.fill(1.0);
  list.Append(balanced);
  list.Append({"Dorf,  <=  5.000 E", {0, 0,   0,   0.1, 0.6, 1.6, 1.9, 1.3, 1.1, 0.8, 1, 1.9,
                                      3, 2.5, 1.6, 0.8, 0.7, 1.3, 1.8, 1.5, 0.4, 0.1, 0, 0}});
  list.Append({"Kleinstadt,  5.000 - 10.000 E",
               {0,   0,   0.1, 0.2, 0.4, 1.1, 1.2, 1.1, 0.9, 0.7, 1.1, 1.7,
                2.4, 2.2, 1.7, 1.4, 1.4, 1.6, 1.6, 1.3, 0.9, 0.5, 0.3, 0.2}});
  list.Append({"Mittelstadt,  10.000 - 50.000 E",
               {0.2, 0.2, 0.2, 0.3, 0.6, 0.9, 1.1, 1.3, 1.3, 1.4, 1.6, 1.8,
                2,   1.8, 1.4, 1.2, 1.1, 1.1, 1.1, 1.2, 1,   0.7, 0.3, 0.2}});
  list.Append({"größere Stadt,  50.000 - 250.000 E",
               {0.4, 0.3, 0.3, 0.5, 0.7, 0.9, 1,   1.1, 1.2, 1.3, 1.4, 1.6,
                1.7, 1.6, 1.4, 1.3, 1.2, 1.1, 1.2, 1,   0.9, 0.8, 0.6, 0.5}});
  list.Append(
      {"Großstadt,  > 250.000 E", {0.6, 0.5, 0.6, 0.7, 0.9, 1,   1, 1.1, 1.1, 1.2, 1.3, 1.4,
                                   1.5, 1.4, 1.3, 1.1, 1.1, 1.1, 1, 0.9, 0.9, 0.8, 0.8, 0.7}});
  return list;
}

double TSWGanglinien::Factor(int index, int hour) const {
  if (!IsValidIndex(index)) return 1.0;
  const int h = ((hour % 24) + 24) % 24;
  return items_[static_cast<std::size_t>(index)].H[static_cast<std::size_t>(h)];
}

TFWGanglinien TFWGanglinien::BuiltIn() {
  TFWGanglinien list;
  TFWGanglinie balanced{"ausgeglichen", {}};
  balanced.H.fill(1.0);
  list.Append(balanced);
  return list;
}

double TFWGanglinien::Factor(int index, int month) const {
  if (!IsValidIndex(index)) return 1.0;
  const int m = (((month - 1) % 12) + 12) % 12;
  return items_[static_cast<std::size_t>(index)].H[static_cast<std::size_t>(m)];
}

}  // namespace lomira
