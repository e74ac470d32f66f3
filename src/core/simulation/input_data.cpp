// The input-data rows of a run, one group per element kind.
#include "simulation/input_data.h"

#include <array>
#include <optional>

#include "base/numeric.h"
#include "cad/shapes.h"
#include "data/row_writer.h"
#include "model/discharge_point.h"
#include "model/element.h"
#include "model/nets.h"
#include "model/nodes.h"
#include "model/structures.h"

namespace lomira {
namespace {

// A null shape gives an empty name, so a missing link leaves its column empty instead of failing.
std::string NameOf(const TCadShape* shape) { return shape ? shape->Name : std::string(); }

// A class code of one or more digits ("1" … "7", "0" … "2") as integer; a text that is no
// such number ("?") gives none, and its column stays empty.
std::optional<int> ClassNumber(std::string_view text) {
  // At most four digits are allowed, so the value stays at most 9999 and cannot overflow an int.
  // For example, "12" gives 1 * 10 + 2 = 12, while "" and "?" give none.
  if (text.empty() || text.size() > 4) return std::nullopt;
  int value = 0;
  for (char c : text) {
    if (c < '0' || c > '9') return std::nullopt;
    value = value * 10 + (c - '0');
  }
  return value;
}

// Only the numbers 0 to 3 index the four texts; "4" or "?" gives an empty view. For example, "2"
// gives texts[2]. The returned view points into the caller's string literals, not into the array,
// so it stays valid after the temporary array is gone.
std::string_view CodeText(std::string_view code, const std::array<std::string_view, 4>& texts) {
  const std::optional<int> n = ClassNumber(code);
  if (!n || *n > 3) return {};
  return texts[static_cast<std::size_t>(*n)];
}

// Every element writes one row here. A net (TKEZ) writes the KUE link under Regenschreiber and the
// GEW link under Gewaesserzuordnung. Every other element writes the same two links under
// Klaerueberlauf and Beckenueberlauf.
void SystemRow(TDataModule2& store, const TElement& e) {
  const TCadShape* shape = e.Shape;
  const std::string kue = NameOf(shape ? shape->KUE() : nullptr);
  const std::string gew = NameOf(shape ? shape->GEW() : nullptr);
  const bool net = dynamic_cast<const TKEZ*>(&e) != nullptr;
  TRowWriter(store.Table("CDSBilSystem"))
      .S("Element", e.Name())
      .S("Typ", e.TypeCode())
      .S("Folgeelement", NameOf(shape ? shape->Parent() : nullptr))
      .S(net ? "Regenschreiber" : "Klaerueberlauf", kue)
      .S(net ? "Gewaesserzuordnung" : "Beckenueberlauf", gew);
}

// s holds the net's own sums and c the collector's upstream sums. The net's own share is their
// difference: for example, s.QT24() 12 and c.QT24() 4 give QT24 8. Each non-built area column is
// the total minus the reduced area, such as AEK - AEb.
void NetRows(TDataModule2& store, const TKEZ& net, const TSUM& c) {
  const std::string name = net.Name();
  const TSUM& s = net.Sum;
  const TAreaSums areas = SumAreas(net.Areas);
  TRowWriter(store.Table("CDSBilFlaechen"))
      .S("Element", name)
      .S("Typ", net.TypeCode())
      .F("A_EK", net.AEK)
      .F("A_RED", net.AEb)
      .F("A_NB", net.AEK - net.AEb)
      .F("A_U", areas.AEbPSIm)
      .F("MV", net.MVeff)
      .F("K", net.Cascade.K)
      .F("TF", net.TF)
      .F("QT24", s.QT24() - c.QT24())
      .F("SUM_AE_K", s.SumAE)
      .F("SUM_A_RED", s.SumAEbK7)
      .F("SUM_A_NB", s.SumAEK7 - s.SumAEbK7)
      .F("SUM_A_U", s.FDSum)
      .F("SUM_TF", s.lTF)
      .F("SUM_QT24", s.QT24())
      .I("SWGL", int64_t{net.SWGL})
      .I("FWGL", int64_t{net.FWGL})
      .I("n", int64_t{net.Cascade.n})
      .F("BV", net.BVeff);

  const bool combined = dynamic_cast<const TKEM*>(&net) != nullptr;
  const bool foul = dynamic_cast<const TKES*>(&net) != nullptr;
  // A combined net's yields are per ha (shown as _qg, _qf); a foul-water net's are flows.
  if (combined || foul) {
    // Each quantity goes into one of two columns, and the other column gets 0. A combined net
    // fills ED, _qg and _qf. A foul-water net fills QG and QF, and E as its own sum minus the
    // collector's.
    TRowWriter(store.Table("CDSKEZTW"))
        .S("Element", name)
        .F("ED", combined ? net.ED : 0)
        .F("E", combined ? 0 : s.E - c.E)
        .F("X", net.X)
        .F("WS", net.WS)
        .F("_qg", combined ? net.QG : 0)
        .F("QG", combined ? 0 : net.QG)
        .F("AG", net.AG)
        .F("BG", net.BG)
        .F("_qf", combined ? net.QF : 0)
        .F("QF", combined ? 0 : net.QF)
        .I("SWGL", int64_t{net.SWGL})
        .I("FWGL", int64_t{net.FWGL});
  }
  // This row is written for every net that is not foul-water, so it covers combined nets and any
  // other TKEZ kind.
  if (!foul) {
    TRowWriter(store.Table("CDSKEZRW"))
        .S("Element", name)
        .F("AEK", net.AEK)
        .I("B", int64_t{net.B})
        .F("NGM", net.NGM)
        .F("TF", net.TF)
        .F("K", net.K)
        .I("N", int64_t{net.N})
        .F("PSI", net.PSIb)
        .F("PSIa", net.PSIa)
        .F("MV", net.MV)
        .F("BV", net.BV);
  }
  // The concentration row is written for every net kind.
  TRowWriter(store.Table("CDSKEZC"))
      .S("Element", name)
      .F("CHBSB", net.CH.BSB)
      .F("CHNH4", net.CH.NH4)
      .F("CHCSB", net.CH.CSB)
      .F("CHALK", net.CH.ALK)
      .F("CHPH", net.CH.PHQ)
      .F("CHAFS", net.CH.AFS)
      .F("CGBSB", net.CG.BSB)
      .F("CGNH4", net.CG.NH4)
      .F("CGAFS", net.CG.AFS)
      .F("CGPH", net.CG.PHQ)
      .F("CGALK", net.CG.ALK)
      .F("CGCSB", net.CG.CSB);
}

// The area columns a structure or discharge point takes from its collector.
void CollectorAreas(TRowWriter& row, const TSUM& c) {
  // All these columns come from the collector's sums, not from the element. The non-built areas
  // are again the total minus the reduced area.
  row.F("A_EK", c.AE)
      .F("A_RED", c.AEb)
      .F("A_NB", c.AE - c.AEb)
      .F("A_U", c.AUVers)
      .F("TF", c.SumTF)
      .F("SUM_AE_K", c.SumAE)
      .F("SUM_A_RED", c.SumAEb)
      .F("SUM_A_NB", c.SumAE - c.SumAEb)
      .F("SUM_A_U", c.FDSum)
      .F("SUM_TF", c.lTF);
}

// The braces end the first writer's lifetime before the CDSBilBauwerke writer is made.
void StructureRows(TDataModule2& store, const TBauwerk& b, const TSUM& c) {
  const std::string name = b.Name();
  {
    TRowWriter row(store.Table("CDSBilFlaechen"));
    row.S("Element", name).S("Typ", b.TypeCode());
    CollectorAreas(row, c);
    row.F("QT24", c.QT24direkt).F("SUM_QT24", c.QT24());
  }
  // VSR is the volume per reduced area, rounded; for example, V 300 and AEb 2.0 give 150. SUMVSR
  // uses the structure's summed volume over the collector's summed reduced area.
  TRowWriter(store.Table("CDSBilBauwerke"))
      .S("Element", name)
      .S("Typ", b.TypeCode())
      .I("V", int64_t{b.V})
      .I("VSR", Round(SafeDivide(b.V, c.AEb)))
      .F("QD", b.QM)
      .I("SUMV", int64_t{b.Sum.VSum})
      .I("SUMVSR", Round(SafeDivide(b.Sum.VSum, c.SumAEb)))
      .F("MAXQKUE", b.MaxQKUE)
      .B("NS", b.Nebenschluss);
  // Only local measures (TOMA) write a treatment row. BSB, NH4, AFS and CSB are multiplied by 100
  // (for example, 0.35 becomes 35), while PH and ALK are written as stored.
  if (const auto* oma = dynamic_cast<const TOMA*>(&b)) {
    const TParameter& t = oma->Treatment;
    TRowWriter(store.Table("CDSOMAETA"))
        .S("Element", name)
        .F("BSB", t.BSB * 100)
        .F("NH4", t.NH4 * 100)
        .F("AFS", t.AFS * 100)
        .F("CSB", t.CSB * 100)
        .F("PH", t.PHQ)
        .F("ALK", t.ALK);
  }
}

// Unlike a structure, a discharge point takes K and n from its HQ1 cascade. QT24 here comes from
// the collector, while SUM_QT24 comes from the point's own sums.
void DischargePointRows(TDataModule2& store, const TEST& est, const TSUM& c) {
  const std::string name = est.Name();
  {
    TRowWriter row(store.Table("CDSBilFlaechen"));
    row.S("Element", name).S("Typ", est.TypeCode());
    CollectorAreas(row, c);
    row.F("K", est.CascadeHQ1.K)
        .I("n", int64_t{est.CascadeHQ1.n})
        .F("QT24", c.QT24())
        .F("SUM_QT24", est.Sum.QT24());
  }
  {
    TRowWriter row(store.Table("CDSBilBauwerke"));
    row.S("Element", name).S("Typ", est.TypeCode());
    // Without throttling, V and VSR are written as 0 and QD as kUnthrottledOutflow. SUMVSR here
    // divides by c.SumAEbK7, whereas a structure divides by SumAEb.
    if (est.Abflussdrosselung) {
      row.I("V", int64_t{est.V}).I("VSR", Round(SafeDivide(est.V, c.AEb))).F("QD", est.QM);
    } else {
      row.I("V", int64_t{0}).I("VSR", int64_t{0}).F("QD", kUnthrottledOutflow);
    }
    row.I("SUMV", int64_t{c.VSum})
        .I("SUMVSR", Round(SafeDivide(c.VSum, c.SumAEbK7)))
        .F("MAXQKUE", est.MaxQKUE)
        .B("NS", est.Nebenschluss);
  }
  TRowWriter(store.Table("CDSESTHydaulik"))
      .S("Element", name)
      .F("SohleOben", est.SOLO)
      .F("SohleUnten", est.SOLU)
      .F("Länge", est.LEN)
      .F("Sohlbreite", est.BSO)
      .F("Boeschungshoehe", est.HB)
      .F("Spiegelbreite", est.BWSP)
      .F("KST", est.KST)
      .F("hMNQ", est.HMNQ)
      .F("vMNQ", est.VMNQ)
      .I("Volumen", int64_t{est.V})
      .F("QD", est.QM);
  TRowWriter(store.Table("CDSESTHydrologie"))
      .S("Element", name)
      .F("AEO", est.AE0)
      .F("MNq", est.SpendeMNQ)
      .F("Hq1", est.SpendeHQ1)
      .F("Quellabstand", est.LQUELL)
      .F("x", est.X)
      .B("Quelle", est.QUELLE)
      .B("Quellauf", est.QUELLLAUF)
      .B("Temporaer", est.TEMPORAER)
      .B("Organisch", est.ORGANISCH)
      .B("Stau", est.STAU)
      .B("Salmoniden", est.Salmoniden)
      .S("Lage", est.LAGE == 1 ? "Mittelgebirge" : "Tiefland");
  // ClassNumber yields no value for a non-numeric code, which leaves the integer column empty.
  TRowWriter(store.Table("CDSWBP1"))
      .S("Element", name)
      .I("StrukturO", ClassNumber(est.WBP1StrukturO))
      .I("StrukturU", ClassNumber(est.WBP1StrukturU))
      .S("Aufwanderhindernisse", MigrationBarrierText(est.WBP1Aufwander))
      .S("AufUndAbwanderhindernisse", MigrationBarrierText(est.WBP1AufUndAb))
      .B("ZusammenflussO", est.WBP1ZuflussO)
      .B("ZusammenflussU", est.WBP1ZuflussU)
      .F("Punkte", est.WBPPunkte)
      .F("n", est.WBPN);
  const TParameter& bg = est.Background;
  // Each quality value is the background parameter divided by its Q; for example, BSB 6 with Q 2
  // gives 3. Temperatur is always 0. This table uses the lower-case name cdsEstGuete and the key
  // column Name instead of Element.
  TRowWriter(store.Table("cdsEstGuete"))
      .S("Name", name)
      .F("Temperatur", 0)
      .F("pH", SafeDivide(bg.PHQ, bg.Q))
      .F("Alkalinitaet", SafeDivide(bg.ALK, bg.Q))
      .F("BSB5", SafeDivide(bg.BSB, bg.Q))
      .F("NH4", SafeDivide(bg.NH4, bg.Q))
      .F("AFS", SafeDivide(bg.AFS, bg.Q))
      .S("Eutroph", EutrophText(est.EUTROPH))
      .S("Gueteklasse", est.GUETE)
      .I("StrukturGK", ClassNumber(est.STRUKTUR))
      .I("WBPVerfahren", ClassNumber(est.WBP_ERHOBEN));
}

// KC and KK are always 0. One CDSBilHRU row is written per unit, in list order, and none is
// written when there are no HRUs.
void CatchmentRows(TDataModule2& store, const TAEO& aeo) {
  const std::string name = aeo.Name();
  TRowWriter(store.Table("CDSBilAEO"))
      .S("Element", name)
      .F("KC", 0)
      .F("KG", aeo.kB)
      .F("KD", aeo.kD)
      .F("KK", 0);
  for (const THRU& unit : aeo.HRUs) {
    TRowWriter(store.Table("CDSBilHRU"))
        .S("Element", name)
        .S("Bezeichnung", unit.Bezeichnung)
        .F("AE", unit.AE)
        .F("CN", unit.CN);
  }
}

// The effluent values are written as stored, with no scaling, unlike the TOMA treatment row.
void PlantRow(TDataModule2& store, const TKLG& plant) {
  const TParameter& e = plant.Effluent;
  TRowWriter(store.Table("CDSKLGETA"))
      .S("Element", plant.Name())
      .F("BSB", e.BSB)
      .F("NH4", e.NH4)
      .F("AFS", e.AFS)
      .F("PH", e.PHQ)
      .F("ALK", e.ALK)
      .F("CSB", e.CSB);
}

}  // namespace

std::string_view MigrationBarrierText(std::string_view code) {
  return CodeText(code, {"keine", "geringe Intensität", "mittlere Intensität", "hohe Intensität"});
}

std::string_view EutrophText(std::string_view code) {
  return CodeText(code, {"keine", "zu vermuten", "in Abschnitten", "deutlich erkennbar"});
}

// The kind tests run in this order, and only the first match writes its rows. An element matching
// none of them gets only its system row and, possibly, a script row.
void WriteInputData(TDataModule2& store, const TElement& element, const TElement& collector) {
  const TSUM& c = collector.Sum;
  SystemRow(store, element);
  if (const auto* aeo = dynamic_cast<const TAEO*>(&element)) {
    CatchmentRows(store, *aeo);
  } else if (const auto* net = dynamic_cast<const TKEZ*>(&element)) {
    NetRows(store, *net, c);
  } else if (const auto* est = dynamic_cast<const TEST*>(&element)) {
    DischargePointRows(store, *est, c);
  } else if (const auto* structure = dynamic_cast<const TBauwerk*>(&element)) {
    StructureRows(store, *structure, c);
  } else if (const auto* plant = dynamic_cast<const TKLG*>(&element)) {
    PlantRow(store, *plant);
  }
  // A script row is written only when the joined script text is not empty. Aktiv comes from
  // BoolWord.
  const std::string script = JoinLines(element.Script);
  if (!script.empty()) {
    TRowWriter(store.Table("CDSScripts"))
        .S("Element", element.Name())
        .S("Script", script)
        .S("Aktiv", BoolWord(element.ScriptActive));
  }
}

}  // namespace lomira
