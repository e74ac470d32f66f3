// The event view's groups, columns and recording.
#include "views/event_view.h"

#include <algorithm>

#include <fmt/format.h>

#include "base/formats.h"
#include "base/numbers.h"
#include "base/numeric.h"
#include "cad/shapes.h"
#include "data/table.h"
#include "model/k7model.h"
#include "model/discharge_point.h"
#include "model/nets.h"
#include "model/nodes.h"
#include "model/rain_gauge.h"
#include "model/run_context.h"
#include "model/structures.h"
#include "script/values.h"
#include "simulation/results.h"
#include "simulation/run_results.h"

namespace lomira {

namespace {

// The first column of the event tables: the step's date and time.
TFieldDef TimeField() {
  // The time column holds the step's date-time as a number, shown with the date-time display
  // format.
  TFieldDef zeit;
  zeit.name = "Zeit";
  zeit.type = TFieldType::Float;
  zeit.displayFormat = std::string(kDateTimeDisplay);
  return zeit;
}

// Appended after the flow group "Abfluss", these take group positions 1..6, which are the numbers
// Substance and SubstanceTitle use. For a net, "Mulden" and "Summe Q" follow at 7 and 8.
const std::vector<std::string> kSubstanceGroups = {"BSB5", "NH4", "AFS63", "CSB", "ph-Wert",
                                                   "Alkalinität"};

std::vector<std::string> WithSubstances(std::vector<std::string> head,
                                        const std::vector<std::string>& tail = {}) {
  head.insert(head.end(), kSubstanceGroups.begin(), kSubstanceGroups.end());
  head.insert(head.end(), tail.begin(), tail.end());
  return head;
}

// Table columns: the display label appends the unit.
std::string TableLabel(const std::string& name) {
  static const char* const kFlows[] = {"Q", "MNQ", "HQ1 pnat", "HQ2 pnat", "MNQ + QE",
                                       "HQ1 ist", "HQ1 ist + QE"};
  // Any name not listed here is a concentration: "BSB5" becomes "BSB5 [mg/l]", "Q" becomes "Q
  // [l/s]".
  if (name == "N" || name == "pot. V") return name + " [mm]";
  for (const char* f : kFlows) {
    if (name == f) return name + " [l/s]";
  }
  if (name == "v") return name + " [m/s]";
  if (name == "Alk") return name + " [mmol/l]";
  if (name == "pH") return name + " [-]";
  if (name == "Inhalt") return name + " [cbm]";
  if (name == "h" || name == "hm") return name + " [m]";
  if (name == "tc") return name + " [h]";
  if (name == "k2") return name + " [1/h]";
  if (name == "TLuftTag" || name == "TLuft" || name == "TWasser") return name + " [°C]";
  return name + " [mg/l]";
}

std::string TableFormat(const std::string& name) {
  // Small quantities get three decimals and precipitation five; everything else gets two.
  if (name == "v" || name == "h" || name == "hm" || name == "k2" || name == "tc" || name == "NH3") {
    return "###,##0.000";
  }
  if (name == "N") return "##0.00000";
  return "###,##0.00";
}

std::vector<TEventColumn> Table(std::initializer_list<const char*> names) {
  std::vector<TEventColumn> columns;
  // Name keeps the bare name, which heads the text export. Label carries the unit and becomes the
  // table's field name.
  for (const char* n : names) columns.push_back({n, TableLabel(n), TableFormat(n)});
  return columns;
}

std::vector<TEventColumn> Series(std::initializer_list<const char*> titles) {
  std::vector<TEventColumn> columns;
  for (const char* t : titles) columns.push_back({t, t, "###,##0.000"});
  return columns;
}

const std::vector<TEventColumn>& LoadColumns() {
  // Built once on first use and shared by every caller.
  static const std::vector<TEventColumn> c = Table({"Q", "BSB5", "NH4", "AFS63", "CSB", "pH", "Alk"});
  return c;
}

// The substance series of a group position past the flow group (1 = BSB5 … 6 = Alkalinität).
const char* SubstanceTitle(int substance) {
  static const char* const kTitles[] = {"BSB5 [mg/l]", "NH4 + Norg [mg/l]", "AFS63 [mg/l]",
                                        "CSB [mg/l]",  "pH-Wert [-]",       "Alkalinität [mmol/l]"};
  // Out-of-range positions are clamped: 0 shows the BSB5 title and 9 shows the alkalinity title.
  return kTitles[std::clamp(substance, 1, 6) - 1];
}

const char* SubstanceUnit(int substance) {
  // Only pH (5) and alkalinity (6) differ from mg/l.
  return substance == 5 ? "[-]" : substance == 6 ? "[mmol/l]" : "[mg/l]";
}

// The record holds pH weighted by flow, so dividing by Q recovers it. A record without flow
// reports 0.
double PH(const TFrachten& f) { return f.Q > 0 ? f.ResolvedPHQ() * SafeReciprocal(f.Q) : 0.0; }

// Concentration of substance 1..6 (BSB5, NH4, AFS63, CSB, pH, alkalinity) of a record.
double Substance(const TFrachten& f, int substance) {
  // Any other number, including 0 (the flow group), yields 0.
  switch (substance) {
    case 1: return f.ConcBSB();
    case 2: return f.ConcNH4();
    case 3: return f.ConcAFS();
    case 4: return f.ConcCSB();
    case 5: return PH(f);
    case 6: return f.ConcALK();
    default: return 0;
  }
}

// Q (as given) and the six concentrations.
void LoadValues(const TFrachten& f, double q, std::span<double> out) {
  // out needs at least seven slots: Q at 0, then BSB5, NH4, AFS63, CSB, pH, Alk at 1..6, in the
  // order of LoadColumns.
  out[0] = q;
  for (int s = 1; s <= 6; ++s) out[static_cast<std::size_t>(s)] = Substance(f, s);
}

// The index follows the table groups: 0 Zufluss, 1 Drossel (the outflow), 2 BÜ, 3 KÜ, anything
// else the storage. Indexes 2 and 3 dereference the overflow pointers without a check.
const TFrachten& StructureRecord(const TBauwerk& b, int which) {
  switch (which) {
    case 0: return b.State.Current;
    case 1: return b.Outflow.Current;
    case 2: return b.OverflowBU->State.Current;
    case 3: return b.OverflowKU->State.Current;
    default: return b.Storage.Current;
  }
}

}  // namespace

TEventKind EventKindOf(const TElement& e) {
  // The checks run in this order and the first match decides the kind.
  if (dynamic_cast<const TEST*>(&e)) return TEventKind::DischargePoint;
  if (dynamic_cast<const TBauwerk*>(&e)) return TEventKind::Structure;
  if (dynamic_cast<const TNET*>(&e)) return TEventKind::ProjectNode;
  if (dynamic_cast<const TREG*>(&e)) return TEventKind::RainGauge;
  if (dynamic_cast<const TKEZ*>(&e)) return TEventKind::Net;
  if (dynamic_cast<const TAEO*>(&e)) return TEventKind::NaturalCatchment;
  if (dynamic_cast<const TKLG*>(&e)) return TEventKind::Plant;
  return TEventKind::Other;
}

// The returned list's positions are the group numbers that EventColumns and SampleEventValues take
// for the same kind and mode.
std::vector<std::string> EventGroups(TEventKind kind, bool graph) {
  if (!graph) {
    switch (kind) {
      case TEventKind::DischargePoint: return {"Gewässer", "Speicher", "Hydraulik", "Abflüsse"};
      case TEventKind::Structure: return {"Zufluss", "Drossel", "BÜ", "KÜ", "Speicher"};
      case TEventKind::ProjectNode: return {"Abfluss", "globale Variablen"};
      default: return {"Abfluss"};
    }
  }
  switch (kind) {
    case TEventKind::DischargePoint:
      return {"Abfluss HQ1", "Abfluss MNQ", "Sauerstoff", "Ammoniak", "AFS63", "CSB", "ph-Wert",
              "Alkalinität", "v", "h", "k2", "Dosis NH3", "Temperatur"};
    case TEventKind::Structure:
      return {"Abfluss", "BSB5", "NH4", "AFS63", "CSB", "ph-Wert", "Alkalinität", "Speicher"};
    case TEventKind::Net: return WithSubstances({"Abfluss"}, {"Mulden", "Summe Q"});
    case TEventKind::NaturalCatchment: return {"Abfluss"};
    case TEventKind::RainGauge: return {"Regen/pot. Verdunstung"};
    default: return WithSubstances({"Abfluss"});
  }
}

// A selection survives a change of component only if it is still in range: previous 5 with 4
// groups gives 0, and −1 gives 0.
int KeepGroup(int previous, std::size_t count) {
  return previous >= 0 && static_cast<std::size_t>(previous) < count ? previous : 0;
}

// The columns must match, position by position and in count, what SampleEventValues writes for the
// same kind, mode and group.
std::vector<TEventColumn> EventColumns(TEventKind kind, bool graph, int group) {
  if (!graph) {
    switch (kind) {
      case TEventKind::DischargePoint:
        switch (group) {
          case 0: return Table({"Q", "O2", "NH3", "AFS63", "CSB", "pH", "Alk", "TLuftTag", "TLuft", "TWasser"});
          case 1: return Table({"Inhalt", "BSB5", "NH4", "AFS63", "CSB", "pH", "Alk"});
          case 2: return Table({"Q", "v", "h", "hm", "k2", "tc"});
          default: return Table({"MNQ", "HQ1 pnat", "HQ2 pnat", "MNQ + QE", "HQ1 ist", "HQ1 ist + QE"});
        }
      case TEventKind::Structure:
        if (group == 4) return Table({"Inhalt", "BSB5", "NH4", "AFS63", "CSB", "pH", "Alk"});
        return LoadColumns();
      case TEventKind::RainGauge: return Table({"N", "pot. V"});
      case TEventKind::ProjectNode:
        // MakeEventRecording gives this case a TGlobalsRecording, which builds its columns from
        // the variables it finds.
        if (group == 1) return {};  // the global variables: known only while the run goes
        return LoadColumns();
      default: return LoadColumns();
    }
  }
  switch (kind) {
    case TEventKind::DischargePoint:
      switch (group) {
        case 0: return Series({"Grenzwert [l/s]", "HQ1,ist [l/s]", "HQ1,ist + QE [l/s]"});
        case 1: return Series({"MNQ + QE [l/s]", "MNQ [l/s]", "QE [l/s]"});
        case 2: return Series({"O2-Sättigung [mg/l]", "Temperatur [°C]", "O2-Konzentration [mg/l]", "O2-Defizit [mg/l]"});
        case 3: return Series({"Grenzwert [mg/l]", "NH3 [mg/l]"});
        case 4: return Series({"AFS63 [mg/l]"});
        case 5: return Series({"CSB [mg/l]"});
        case 6: return Series({"pH-Wert [-]"});
        case 7: return Series({"Alkalinität [mmol/l]"});
        case 8: return Series({"Fließgeschwindigkeit v [m/s]"});
        case 9: return Series({"Fließtiefe h [m]"});
        case 10: return Series({"Wiederbelüftung k2 [1/h]"});
        case 11: return Series({"kumulierter Grenzwert [g]", "kumulierte Dosis [g]"});
        // Covers group 12 (Temperatur) and every higher number.
        default: return Series({"Tagesmittel Luft [°C]", "Luft [°C]", "Wasser [°C]"});
      }
    case TEventKind::Structure: {
      if (group == 0) {
        return Series({"QD [l/s]", "Speicher [m3]", "Zufluss [l/s]", "QBUE [l/s]", "QKUE [l/s]"});
      }
      // Group 7 is "Speicher". Groups 1..6 are the substances, whose unit comes from
      // SubstanceUnit.
      if (group == 7) return Series({"Volumen [cbm]", "Inhalt [cbm]"});
      const std::string unit = SubstanceUnit(group);
      std::vector<TEventColumn> c;
      // This order must stay the same as the order array in SampleEventValues.
      for (const char* t : {"Drossel", "Speicher", "Zufluss", "BÜ", "KÜ"}) {
        const std::string title = std::string(t) + " " + unit;
        c.push_back({title, title, "###,##0.000"});
      }
      return c;
    }
    case TEventKind::NaturalCatchment: return Series({"Q [l/s]", "SD [mm]"});
    case TEventKind::RainGauge: return Series({"pot. Verdunstung [mm/min]", "N [mm/min]"});
    case TEventKind::Net:
      if (group == 7) return Series({"Muldenvolumen [mm]", "Abfluss [mm]", "Muldenzustand [mm]"});
      if (group == 8) return Series({"Summe Q [cbm]"});
      // Other net groups share the general layout: 0 is the flows, 1..6 the substances.
      [[fallthrough]];
    default: {
      if (group == 0) return Series({"Q [l/s]", "QT [l/s]"});
      const std::string title = SubstanceTitle(group);
      return {{title, title, "###,##0.000"}};
    }
  }
}

void SampleEventValues(const TElement& e, TEventKind kind, bool graph, int group,
                       const TStepContext& run, std::span<double> out) {
  // Example: 1.5 m³ in a 300 s step gives 1.5 · 1000 / 300 = 5 l/s.
  const double toFlow = 1000.0 * SafeReciprocal(run.StepSeconds);  // m³ per step -> l/s
  if (kind == TEventKind::RainGauge) {
    const TFrachten& c = e.State.Current;
    const double rain = c.Q, evaporation = c.BSB;  // mm in the step
    if (!graph) {
      out[0] = rain;
      out[1] = evaporation;
    } else {
      // The graph shows mm per minute: 0.5 mm in a 5-minute step gives 0.1. Evaporation comes
      // first to follow the series' column order.
      const double perMinute = SafeReciprocal(run.StepMinutes);
      out[0] = evaporation * perMinute;
      out[1] = rain * perMinute;
    }
    return;
  }
  if (kind == TEventKind::DischargePoint) {
    const auto& d = static_cast<const TEST&>(e);
    const TFrachten& m = d.RiverMix;
    const double river = m.Q * toFlow;
    // qe is the river flow above MNQ, never negative: river 120 and MNQ 100 give 20, river 80
    // gives 0.
    const double qe = std::max(river - d.MNQ(), 0.0);
    // NH3 concentration is the step's load over the river mix volume.
    const double nh3 = d.NH3Load * SafeReciprocal(m.Q);
    // o2 is the deficit (saturation minus measured), and it is what the table's "O2" column
    // receives.
    const double o2 = run.OxygenSaturation - m.ConcDO2();
    if (!graph) {
      switch (group) {
        case 0: {
          const double v[] = {river, o2, nh3, m.ConcAFS(), m.ConcCSB(), PH(m), m.ConcALK(),
                              run.DailyAirTemperature, run.AirTemperature, run.WaterTemperature};
          std::copy(std::begin(v), std::end(v), out.begin());
          return;
        }
        case 1: LoadValues(d.Storage.Current, d.Storage.Current.Q, out); return;
        case 2: {
          const TAbflussParameter& s = d.StretchNow;
          // K2 is divided by 24 and TKrit multiplied by 24 to give the columns' [1/h] and [h].
          const double v[] = {river, s.V, s.H, s.HM, s.K2 / 24.0, s.TKrit * 24.0};
          std::copy(std::begin(v), std::end(v), out.begin());
          return;
        }
        default: {
          // Positions follow the table's columns: MNQ, HQ1 pnat, HQ2 pnat (here (1 + X) · HQ1),
          // MNQ + QE (here the river flow), HQ1 ist, HQ1 ist + QE.
          const double v[] = {d.MNQ(), d.HQ1(), (1 + d.X) * d.HQ1(), river, d.HQ1ist(),
                              d.HQ1ist() + qe};
          std::copy(std::begin(v), std::end(v), out.begin());
          return;
        }
      }
    }
    switch (group) {
      case 0: out[0] = (1 + d.X) * d.HQ1(); out[1] = d.HQ1ist(); out[2] = d.HQ1ist() + qe; return;
      case 1: out[0] = river; out[1] = d.MNQ(); out[2] = qe; return;
      case 2:
        out[0] = run.OxygenSaturation; out[1] = run.WaterTemperature; out[2] = o2;
        out[3] = m.ConcDO2();
        return;
      // The limit series is the constant 0.1 mg/l, drawn beside the computed NH3.
      case 3: out[0] = 0.1; out[1] = nh3; return;
      case 4: out[0] = m.ConcAFS(); return;
      case 5: out[0] = m.ConcCSB(); return;
      case 6: out[0] = PH(m); return;
      case 7: out[0] = m.ConcALK(); return;
      case 8: out[0] = d.StretchNow.V; return;
      case 9: out[0] = d.StretchNow.H; return;
      case 10: out[0] = d.StretchNow.K2 / 24.0; return;
      case 11:
        // Per step: the NH3 load (g) and the flow volume of the discharge (m³); the recording
        // turns them into the running sums.
        out[0] = d.NH3Load;
        out[1] = d.State.Current.Q;
        return;
      default:
        out[0] = run.DailyAirTemperature; out[1] = run.AirTemperature;
        out[2] = run.WaterTemperature;
        return;
    }
  }
  if (kind == TEventKind::Structure) {
    const auto& b = static_cast<const TBauwerk&>(e);
    if (!graph) {
      const TFrachten& f = StructureRecord(b, group);
      // The storage group (4) is a volume and keeps its value; the flow records are converted to
      // l/s.
      LoadValues(f, group == 4 ? f.Q : f.Q * toFlow, out);
      return;
    }
    if (group == 0) {
      out[0] = b.Outflow.Current.Q * toFlow;
      // The storage content stays in m³, matching "Speicher [m3]".
      out[1] = b.Storage.Current.Q;
      out[2] = b.State.Current.Q * toFlow;
      out[3] = b.OverflowBU->State.Current.Q * toFlow;
      out[4] = b.OverflowKU->State.Current.Q * toFlow;
    } else if (group == 7) {
      out[0] = b.V;
      out[1] = b.Storage.Current.Q;
    } else {
      // Drossel, Speicher, Zufluss, BÜ, KÜ.
      const int order[] = {1, 4, 0, 2, 3};
      for (std::size_t i = 0; i < 5; ++i) out[i] = Substance(StructureRecord(b, order[i]), group);
    }
    return;
  }
  // Every remaining kind reads the component's own state record.
  const TFrachten& f = e.State.Current;
  if (!graph) {
    LoadValues(f, f.Q * toFlow, out);
    return;
  }
  if (kind == TEventKind::NaturalCatchment) {
    out[0] = f.Q * toFlow;
    out[1] = static_cast<const TAEO&>(e).Snow;
    return;
  }
  if (kind == TEventKind::Net && group == 7) {
    const auto& net = static_cast<const TKEZ&>(e);
    out[0] = net.MVeff;
    out[1] = net.RunoffState.Current.EffectiveDepth;
    out[2] = net.HeldSurfaceWater();
    return;
  }
  if (kind == TEventKind::Net && group == 8) {
    out[0] = f.Q;  // the recording sums it
    return;
  }
  // Group 0 shows total flow beside its dry-weather part, both in l/s.
  if (group == 0) {
    out[0] = f.Q * toFlow;
    out[1] = f.DryWeather() * toFlow;
    return;
  }
  // Groups 1..6 give that substance's concentration; any other number gives 0 through Substance.
  out[0] = Substance(f, group);
}

std::string EventEntry(int number, const TEreignis& event) {
  // Gives, for example, "3 - 01.06.2020 14:00 - 01.06.2020 18:30", with dates in the dd.mm.yyyy
  // hh:nn pattern.
  return fmt::format("{} - {} - {}", number, FormatDateTime("dd.mm.yyyy hh:nn", event.Start),
                     FormatDateTime("dd.mm.yyyy hh:nn", event.End));
}

std::string EventCaption(const std::string& component, const std::string& entry) {
  return component + ": Ereignis " + entry;
}

std::vector<std::string> HydrologicalComponents(const TK7Model& model) {
  std::vector<std::string> names;
  for (int i = 0; i < model.Count(); ++i) {
    const TCadShape* s = model.Items(i);
    // Only component shapes that resolve to an element are offered.
    if (s != nullptr && s->IsComponent() && ElementOf(s) != nullptr) names.push_back(s->Name);
  }
  return names;
}

std::vector<TEreignis> StoredEvents(const TDataModule2& store) {
  std::vector<TEreignis> events;
  const TTable& t = store.Table("CDSEreignisse");
  const int begin = t.FieldIndex("Beginn"), end = t.FieldIndex("Ende");
  for (const TRecord& row : t.Rows()) {
    const auto* b = std::get_if<double>(&row.values[static_cast<std::size_t>(begin)]);
    const auto* e = std::get_if<double>(&row.values[static_cast<std::size_t>(end)]);
    // A row whose start or end is not a number is skipped.
    if (b == nullptr || e == nullptr) continue;
    TEreignis ev;
    ev.Start = *b;
    ev.End = *e;
    // Duration is in hours: 90 minutes between start and end gives 1.5.
    ev.Duration = double(DateTimeToSeconds(*e) - DateTimeToSeconds(*b)) / 3600.0;
    events.push_back(ev);
  }
  return events;
}

std::optional<TStoredPeriod> StoredRunPeriod(const TDataModule2& store, int currentYear) {
  const TTable& t = store.Table("CDSReport");
  const int s1 = t.FieldIndex("S1"), s2 = t.FieldIndex("S2");
  std::optional<TDateTime> start, end;
  for (const TRecord& row : t.Rows()) {
    const auto* key = std::get_if<std::string>(&row.values[static_cast<std::size_t>(s1)]);
    const auto* value = std::get_if<std::string>(&row.values[static_cast<std::size_t>(s2)]);
    if (key == nullptr || value == nullptr) continue;
    // The first parsable value of each key wins. An unparsable one leaves the slot open for a
    // later row.
    if (*key == "Bilanzierungsbeginn" && !start) {
      if (auto v = StrToDateTime(*value, currentYear)) start = *v;
    } else if (*key == "Bilanzierungsende" && !end) {
      if (auto v = StrToDateTime(*value, currentYear)) end = *v;
    }
  }
  // Without both a start and an end there is no period.
  if (!start || !end) return std::nullopt;
  return TStoredPeriod{*start, *end};
}

TStepTable::TStepTable(std::vector<TEventColumn> columns, TDateTime from, TDateTime to)
    : from_(DateTimeToSeconds(from)), to_(DateTimeToSeconds(to)), columns_(std::move(columns)) {}

void TStepTable::ReserveRows(int stepSeconds) {
  // Reserves only on the first call; later samples find the capacity set and return at once.
  if (times_.capacity() != 0) return;
  // One row per step across the span, plus two to spare: one hour at 300 s steps gives 12 + 2 = 14
  // rows. A step of zero counts as 1 s.
  const auto rows = static_cast<std::size_t>((to_ - from_) / std::max(stepSeconds, 1) + 2);
  times_.reserve(rows);
  values_.reserve(rows * columns_.size());
}

bool TStepTable::AppendRow(int64_t seconds, const double* values) {
  if (times_.size() == times_.capacity()) return false;  // never beyond what was reserved
  times_.push_back(seconds);
  // Copies exactly as many values as there are columns, so the caller's array must hold that many.
  values_.insert(values_.end(), values, values + columns_.size());
  return true;
}

TDateTime TStepTable::Time(std::size_t row) const { return SecondsToDateTime(times_[row]); }

TEventRecording::TEventRecording(TEventKind kind, bool graph, int group, TDateTime from,
                                 TDateTime to)
    : TStepTable(EventColumns(kind, graph, group), from, to), kind_(kind), graph_(graph), group_(group) {}

void TEventRecording::Sample(const TElement& element, const TSimulation& run) {
  const TStepContext& c = run.Context;
  ReserveRows(c.StepSeconds);
  // Slots the group does not fill stay zero.
  double v[kMaxEventColumns] = {};
  SampleEventValues(element, kind_, graph_, group_, c, v);
  if (graph_ && kind_ == TEventKind::DischargePoint && group_ == 11) {
    const auto& d = static_cast<const TEST&>(element);
    const double river = d.RiverMix.Q * 1000.0 * SafeReciprocal(c.StepSeconds);
    // The dose counts from the first step in which the river runs below its natural one-year
    // flood without the sealed area (HQ1ist): the flood has passed and the ammonia stays.
    if (river < d.HQ1ist()) doseStarted_ = true;
    if (doseStarted_) {
      // steps counts every row since the run began, this one included, not just the rows since the
      // dose started. Example: three rows recorded with 0.25 h steps gives 4 · 0.25 = 1, so the
      // limit grows by (1.5 + 0.025) · volume.
      const double steps = static_cast<double>(RowCount() + 1);
      dose_ += v[0];
      doseLimit_ += (1.5 * SafeReciprocal(steps * c.StepHours) + 0.025) * v[1];
    }
    // From here on the two columns carry the running limit and dose; before the dose starts both
    // stay 0.
    v[0] = doseLimit_;
    v[1] = dose_;
  }
  if (graph_ && kind_ == TEventKind::Net && group_ == 8) {
    // Turns the per-step volumes into a running total.
    sumQ_ += v[0];
    v[0] = sumQ_;
  }
  // Each row is stamped with the run's clock, which is the start of the step.
  AppendRow(run.ClockSeconds(), v);
}

namespace {

std::vector<TEventColumn> MarkedColumns(const std::vector<std::string>& names) {
  std::vector<TEventColumn> c;
  // Names past kMaxMarkedSeries get no column.
  for (std::size_t i = 0; i < names.size() && i < kMaxMarkedSeries; ++i) {
    c.push_back({names[i], names[i], "###,##0.000"});
  }
  return c;
}

}  // namespace

TMarkedRecording::TMarkedRecording(const std::vector<std::string>& names, TDateTime from, TDateTime to)
    : TStepTable(MarkedColumns(names), from, to) {
  // Entries are added only while the size is below the capacity, so the list never reallocates
  // during a run. Components beyond it are matched by name at every step.
  known_.reserve(kMaxMarkedSeries);
}

std::vector<std::string> TMarkedRecording::Names() const {
  std::vector<std::string> names;
  for (const TEventColumn& c : columns_) names.push_back(c.Name);
  return names;
}

void TMarkedRecording::Sample(const TElement& element, const TSimulation& run) {
  const TStepContext& c = run.Context;
  ReserveRows(c.StepSeconds);
  int series = -1;
  // Components are recognized by address. A component without a column is stored with −1, so later
  // steps end at the next check.
  for (const auto& [e, k] : known_) {
    if (e == &element) series = k;
  }
  if (series < 0) {
    // Once per component: its series by name.
    const std::string name = element.Name();
    for (std::size_t k = 0; k < columns_.size(); ++k) {
      if (columns_[k].Name == name) series = static_cast<int>(k);
    }
    if (known_.size() < known_.capacity()) known_.emplace_back(&element, series);
    if (series < 0) return;
  }
  if (series < 0) return;
  // The first marked component sampled in a step opens a zero row; the others sampled at the same
  // clock write into that row.
  if (LastTime() != run.ClockSeconds()) {
    const double zeros[kMaxMarkedSeries] = {};
    // Once the reserved rows are used up, further steps are dropped.
    if (!AppendRow(run.ClockSeconds(), zeros)) return;
  }
  // A structure contributes its outflow (the throttle); any other component contributes its state.
  const TFrachten& out = dynamic_cast<const TBauwerk*>(&element)
                             ? static_cast<const TBauwerk&>(element).Outflow.Current
                             : element.State.Current;
  // 0.6 m³ in a 60 s step gives 10 l/s.
  LastRow()[series] = out.Q * (1000.0 * SafeReciprocal(c.StepSeconds));  // as the groups convert
}

TTable TStepTable::ToTable() const {
  // The table's fields use the labels with units, while Text uses the bare names.
  TFieldList fields{TimeField()};
  for (const TEventColumn& c : columns_) {
    TFieldDef f;
    f.name = c.Label;
    f.type = TFieldType::Float;
    f.displayFormat = c.Format;
    fields.push_back(f);
  }
  TTable table("Ganglinie", fields);
  for (std::size_t r = 0; r < RowCount(); ++r) {
    TRecord row;
    row.values.emplace_back(Time(r));
    for (std::size_t c = 0; c < columns_.size(); ++c) row.values.emplace_back(Value(r, c));
    table.AppendRow(std::move(row));
  }
  table.First();
  return table;
}

std::string_view CutToCharacters(std::string_view text, std::size_t characters) {
  std::size_t count = 0;
  for (std::size_t i = 0; i < text.size(); ++i) {
    // A character starts at every byte that is not a UTF-8 continuation byte.
    if ((static_cast<unsigned char>(text[i]) & 0xC0) != 0x80 && count++ == characters) {
      return text.substr(0, i);
    }
  }
  return text;
}

// There are no fixed columns, so AppendRow stores only the time. The variables live in their own
// columns.
TGlobalsRecording::TGlobalsRecording(TDateTime from, TDateTime to) : TStepTable({}, from, to) {}

void TGlobalsRecording::Sample(const TElement& element, const TSimulation& run) {
  const auto* node = dynamic_cast<const TNET*>(&element);
  // Only project nodes carry script variables; samples of other components are ignored.
  if (node == nullptr) return;
  ReserveRows(run.Context.StepSeconds);
  const double none = 0;
  // The zero is never copied (there are no fixed columns); it only provides a valid pointer. A
  // full table ends the sample here.
  if (!AppendRow(run.ClockSeconds(), &none)) return;
  const std::size_t row = RowCount() - 1;
  // New columns reserve as many cells as the time list holds, so they do not reallocate either.
  const std::size_t capacity = TimesCapacity();
  // Both lists are sorted the same way and the store only grows during a run, so the known
  // columns are a subsequence of the store.
  std::size_t column = 0;
  for (const TbbVariable& v : node->ScriptVariables.Entries()) {
    // A name missing at this position is a variable new to the store. With known {a, c} and a
    // store of {a, b, c}, b is inserted at 1, and its cells for the earlier rows stay empty.
    if (column >= names_.size() || names_[column] != v.name) {
      names_.insert(names_.begin() + static_cast<std::ptrdiff_t>(column), v.name);
      TColumn fresh;
      fresh.Cells.reserve(capacity);
      fresh.Cells.resize(row);  // the rows before the variable existed stay empty
      variables_.insert(variables_.begin() + static_cast<std::ptrdiff_t>(column), std::move(fresh));
    }
    TColumn& c = variables_[column];
    const bool number = !v.value.IsText();
    const auto kind = static_cast<std::uint8_t>(v.value.kind);
    // Reuses the previous cell only when the previous step held the same kind of number with the
    // same value, and this column has a cell for every earlier row and none yet for this one.
    if (number && c.LastIsNumber && c.LastKind == kind && c.LastNumber == v.value.num && c.Cells.size() == row &&
        row > 0) {
      c.Cells.push_back(c.Cells.back());  // unchanged: no printing in the step
    } else {
      c.Cells.emplace_back();
      TCell& cell = c.Cells.back();
      // Texts are copied as they are; numbers and dates print as the scripts print them.
      const std::string printed = number ? ScriptToText(v.value, TScriptLocale{}) : std::string();
      std::string_view text = CutToCharacters(number ? std::string_view(printed) : std::string_view(v.value.text),
                                              kGlobalTextChars);
      // The text is held to kGlobalTextChars characters and also to the cell's byte capacity.
      text = CutToCharacters(text.substr(0, std::min(text.size(), cell.Bytes.size())), kGlobalTextChars);
      std::copy(text.begin(), text.end(), cell.Bytes.begin());
      cell.Size = static_cast<std::uint8_t>(text.size());
    }
    // Remembers this step's value for the next step's comparison.
    c.LastIsNumber = number;
    c.LastKind = kind;
    c.LastNumber = v.value.num;
    ++column;
  }
  // A variable missing in this step (the store was emptied) keeps an empty cell.
  for (TColumn& c : variables_) {
    // A column that got no cell this step receives an empty one. Clearing LastIsNumber makes the
    // value print again when it returns.
    if (c.Cells.size() <= row) {
      c.Cells.resize(row + 1);
      c.LastIsNumber = false;
    }
  }
}

std::string_view TGlobalsRecording::Cell(std::size_t row, std::size_t column) const {
  const TCell& c = variables_[column].Cells[row];
  return {c.Bytes.data(), c.Size};
}

TTable TGlobalsRecording::ToTable() const {
  TFieldList fields{TimeField()};
  for (const std::string& name : names_) {
    TFieldDef f;
    f.name = name;
    f.type = TFieldType::String;
    // The string field is as wide as the character limit of a cell.
    f.width = static_cast<int>(kGlobalTextChars);
    fields.push_back(f);
  }
  TTable table("Ganglinie", fields);
  for (std::size_t r = 0; r < RowCount(); ++r) {
    TRecord row;
    row.values.emplace_back(Time(r));
    for (std::size_t c = 0; c < names_.size(); ++c) row.values.emplace_back(std::string(Cell(r, c)));
    table.AppendRow(std::move(row));
  }
  table.First();
  return table;
}

std::string TGlobalsRecording::Text() const {
  std::string out = "Zeit";
  for (const std::string& name : names_) {
    out += '\t';
    out += name;
  }
  out += '\n';
  for (std::size_t r = 0; r < RowCount(); ++r) {
    // Rows begin with the ISO date-time and then tab-separated cells, matching the header line.
    out += FormatIsoDateTime(Time(r));
    for (std::size_t c = 0; c < names_.size(); ++c) {
      out += '\t';
      out += Cell(r, c);
    }
    out += '\n';
  }
  return out;
}

std::unique_ptr<TStepTable> MakeEventRecording(TEventKind kind, bool graph, int group, TDateTime from,
                                               TDateTime to) {
  // Only the table mode's global-variables group of a project node records script variables; every
  // other choice records fixed columns.
  if (kind == TEventKind::ProjectNode && !graph && group == 1) {
    return std::make_unique<TGlobalsRecording>(from, to);
  }
  return std::make_unique<TEventRecording>(kind, graph, group, from, to);
}

std::string TStepTable::Text() const {
  std::string out = "Zeit";
  for (const TEventColumn& c : columns_) {
    out += '\t';
    out += c.Name;
  }
  out += '\n';
  for (std::size_t r = 0; r < RowCount(); ++r) {
    out += FormatIsoDateTime(Time(r));
    for (std::size_t c = 0; c < columns_.size(); ++c) {
      out += '\t';
      // Each number is written in round-trip form, not in its column's display format.
      out += FormatRoundTrip(Value(r, c));
    }
    out += '\n';
  }
  return out;
}

}  // namespace lomira
