// Comparing two elements by what they hold, for the save-and-open tests.
#pragma once

#include <tuple>

#include <gtest/gtest.h>

#include "model/project_tables.h"
#include "model/element.h"
#include "model/nodes.h"
#include "model/structures.h"

namespace lomira::testing {

// Every table the elements write their input into.
inline constexpr TTable TDataModule1::*kTables[] = {
    &TDataModule1::CDSHyd, &TDataModule1::CDSNet, &TDataModule1::CDSKEZ, &TDataModule1::CDSEbw,
    &TDataModule1::CDSKlg, &TDataModule1::CDSOma, &TDataModule1::CDSEst, &TDataModule1::CDSCON,
    &TDataModule1::CDSREG, &TDataModule1::CDSPAR, &TDataModule1::CDSETA, &TDataModule1::CDSAEK,
    &TDataModule1::CDSKOS, &TDataModule1::CDSAEO, &TDataModule1::CDSHRU, &TDataModule1::CDSVFL,
    &TDataModule1::CDSVBE, &TDataModule1::CDSVMU, &TDataModule1::CDSVRI, &TDataModule1::CDSVSC};

// Compares what two elements hold: their table records, what the records leave out, and the
// design results of the export.
inline void ExpectSameElement(const TElement& a, const TElement& b) {
  EXPECT_EQ(a.ClassName(), b.ClassName());
  TDataModule1 da;
  TDataModule1 db;
  a.SaveToTables(da);
  b.SaveToTables(db);
  for (auto table : kTables) {
    EXPECT_TRUE((da.*table).SameContent(db.*table)) << (da.*table).Name();
  }
  EXPECT_EQ(a.Memo, b.Memo);
  EXPECT_EQ(a.Script, b.Script);
  EXPECT_EQ(a.ExportValues("|"), b.ExportValues("|"));
  EXPECT_EQ(a.Sum.ExportValues("|"), b.Sum.ExportValues("|"));
  if (const auto* sa = dynamic_cast<const TBauwerk*>(&a)) {
    const auto& sb = dynamic_cast<const TBauwerk&>(b);
    EXPECT_EQ(std::tie(sa->QM, sa->MaxQKUE, sa->V, sa->Nebenschluss, sa->rkrit, sa->Ased,
                       sa->O2DefizitBUE, sa->O2DefizitKUE, sa->xDI),
              std::tie(sb.QM, sb.MaxQKUE, sb.V, sb.Nebenschluss, sb.rkrit, sb.Ased, sb.O2DefizitBUE,
                       sb.O2DefizitKUE, sb.xDI));
  }
  if (const auto* na = dynamic_cast<const TNET*>(&a)) {
    const auto& nb = dynamic_cast<const TNET&>(b);
    EXPECT_EQ(std::tie(na->crCSB, na->ckCSB, na->ctAFS63, na->ckAFS63),
              std::tie(nb.crCSB, nb.ckCSB, nb.ctAFS63, nb.ckAFS63));
    EXPECT_EQ(na->DesignRain.n, nb.DesignRain.n);
  }
}

}  // namespace lomira::testing
