// The inflow of a storage tank that the tests of its proof rows and of its sheets share:
// QHx 16, QGx 3, QF 1 (QTx 20, QSx 19); QH24 8, QG24 1 (QT24 10); 20 ha of which 10 ha sealed,
// all of category I, f_D 1, NG_m 1.5 (30/20); 50 m³ storage upstream; dry weather at
// CSB 600 mg/l (6000 g/s over 10 l/s).
#pragma once

#include "model/element.h"
#include "model/k7model.h"

namespace lomira::test {

inline void SetStorageTankInflow(TElement& collector, TK7Model& model) {
  collector.ModelRef = &model;
  TSUM& z = collector.Sum;
  z.QHx = 16;
  z.QGx = 3;
  z.QF = 1;
  z.QH24 = 8;
  z.QG24 = 1;
  z.SumAE = 20;
  z.NGMSum = 30;
  z.SumAEb = 10;
  z.FDSum = 10;
  z.SumAEb1 = 10;
  z.SumV = 50;
  collector.Parameters.Item(0).Q = 10;
  collector.Parameters.Item(0).CSB = 6000;
}

}  // namespace lomira::test
