// The hydrological system model: components, name rules, design pass, run order, summary.
#include "model/k7model.h"

#include <algorithm>
#include <map>
#include <unordered_set>

#include "base/codec.h"
#include "base/text.h"
#include "data/atomic_file.h"
#include "model/nets.h"
#include "model/nodes.h"
#include "model/rain_gauge.h"
#include "model/discharge_point.h"
#include "model/structures.h"

namespace lomira {

// Keeps the address of kostra, not a copy.
TK7Model::TK7Model(std::string name, const TKostraList& kostra, TCadView* view)
    : TCadModel(std::move(name), view), kostra_(&kostra) {}

TK7Model::~TK7Model() {
  // Free the shapes while the model's own members still exist.
  Clear();
}

// --- component list ----------------------------------------------------------------------

void TK7Model::SelectEntry(TCadShape* shape) { selectedEntry_ = shape; }

// Inserts at upper_bound under a case-insensitive compare, so the list stays sorted and an equal
// name goes after the existing ones. Duplicates are not refused here; CheckName does that. A null
// shape is ignored.
void TK7Model::AddToElementList(TCadShape* shape) {
  if (!shape) return;
  TElementListEntry entry{shape->Name, shape};
  auto pos = std::upper_bound(elementList_.begin(), elementList_.end(), entry,
                              [](const TElementListEntry& a, const TElementListEntry& b) {
                                return CompareTextIgnoringCase(a.Name, b.Name) < 0;
                              });
  elementList_.insert(pos, std::move(entry));
}

void TK7Model::RemoveFromElementList(const TCadShape* shape) {
  // Removes every entry for this shape and clears the selection if it pointed there, so
  // SelectedEntry never keeps a shape about to be freed.
  std::erase_if(elementList_, [&](const TElementListEntry& e) { return e.Shape == shape; });
  if (selectedEntry_ == shape) selectedEntry_ = nullptr;
}

int TK7Model::ElementListIndexOf(std::string_view name) const {
  // A linear scan, despite the sorted list; returns the first case-insensitive match.
  for (std::size_t i = 0; i < elementList_.size(); ++i) {
    if (SameTextIgnoringCase(elementList_[i].Name, name)) return static_cast<int>(i);
  }
  return -1;
}

// --- components --------------------------------------------------------------------------

TNET* TK7Model::CurrentNet() const {
  // The node is expected at item 0; if item 0 has no element or is not a TNET, nullptr results.
  if (Count() == 0) return nullptr;
  return dynamic_cast<TNET*>(ElementOf(Items(0)));
}

void TK7Model::SetupNode(TNET& node) {
  // A new node starts with the first row of the program's rain table.
  if (Kostra().Count() > 0) {
    node.SetDesignRain(Kostra().Item(0));
    node.Derive();
  }
}

void TK7Model::BindElement(TCadShape& shape, std::unique_ptr<TElement> element) {
  // Sets the back pointer before the shape takes ownership; a null element just clears the shape's
  // element.
  if (element) element->Shape = &shape;
  shape.Element = std::move(element);
}

TCadShape* TK7Model::AddShapeAt(const std::string& code, const std::string& name, double x,
                                double y) {
  TCadShape* s = TCadModel::AddShapeAt(code, name, x, y);
  // Non-component shapes return as created, without a list entry. A component code with no element
  // class still gets an entry, but no element.
  if (!s || !s->IsComponent()) return s;
  if (std::unique_ptr<TElement> e = CreateElement(code)) {
    if (auto* node = dynamic_cast<TNET*>(e.get())) SetupNode(*node);
    BindElement(*s, std::move(e));
  }
  AddToElementList(s);
  return s;
}

// Compares three table sets. design holds the built-in defaults, project the same tables with the
// project's defaults text applied, and own the element's current values. A field is copied only
// where the project's default expression differs from the built-in one, and it takes the value of
// the record project just appended.
void TK7Model::TakeNewComponentDefaults(TElement& element, const std::string& code, const std::string& name) {
  // The fields whose default the project changed (F4, ".DEF") take the value a record appended
  // with those defaults gets; everything else (sub-areas, built-in values) stays as it is.
  TDataModule1 design;
  TDataModule1 project;
  project.ApplyDefaultsText(Tables.DefaultsText());
  // If no record can be appended for this code, the element is left unchanged.
  if (!project.AppendElement(name, code)) return;
  // The keyed table of an infiltration kind gets no row from AppendElement: one with the
  // project's defaults is made here (after the basin's own new-record values, so that a
  // default rain row chosen with F4 wins over the built-in one).
  TTable* detail = project.DetailTable(code);
  // Only a detail table distinct from the code's main table gets this extra row. Field 0 is set to
  // the ID of the appended main record, tying the row to that record.
  if (detail && detail != project.GetTable(code)) {
    detail->Append();
    for (int i = 0; i < detail->FieldCount(); ++i) (void)project.ApplyDefault(*detail, i);
    detail->SetUnchecked(0, project.CDSHyd.Value("ID"));
    detail->Post();
  }
  TDataModule1 own;
  element.SaveToTables(own);
  // Moves to the last main record, whose ID is used to locate detail rows.
  own.CDSHyd.Last();
  bool changed = false;
  // Positions to first: the main table is already current, a detail table with a master goes to
  // its first row, and any other is located by ID. If nothing is found, the table is left alone.
  const auto take = [&changed, &own](const TTable* from, const TTable* pristine, TTable* to) {
    if (!from || !pristine || !to || !from->HasCurrent()) return;
    if (to != &own.CDSHyd) {
      if (to->Master()) to->First();
      else if (!to->Locate("ID", own.CDSHyd.Value("ID"))) return;
    }
    if (!to->HasCurrent()) return;
    for (int i = 0; i < from->FieldCount(); ++i) {
      if (from->Field(i).defaultExpression == pristine->Field(i).defaultExpression) continue;
      to->Edit();
      to->SetUnchecked(i, from->Value(i));
      changed = true;
    }
    to->Post();
  };
  take(&project.CDSHyd, &design.CDSHyd, &own.CDSHyd);
  take(detail, design.DetailTable(code), own.DetailTable(code));
  // The element is reloaded only when at least one field changed, so a project without changed
  // defaults keeps the new element exactly as created.
  if (changed) element.LoadFields(own);
}

TCadShape* TK7Model::AddComponent(const std::string& code, const std::string& name, double x,
                                  double y) {
  // Code and name are normalised once, so the table record, the shape and the element all see the
  // same values.
  const std::string c = NormaliseTypeCode(code);
  const std::string n(TrimBlanks(name));
  const bool isNode = c == "NET";
  // One project node per model, always at position 0.
  if (isNode && ProjectNode()) return nullptr;
  Tables.AppendElement(n, c);
  TCadShape* s = AddShapeAt(c, n, x, y);
  if (!s) return nullptr;
  if (isNode) {
    // Moving the node to index 0 is what CurrentNet, DeleteShape and Recalculate rely on; the node
    // is also hidden in the drawing.
    MoveToIndex(s, 0);
    s->Visible = false;
  } else {
    if (TElement* e = ElementOf(s)) TakeNewComponentDefaults(*e, c, n);
    // Every other new component flows into item 0 by default. Count is at least 1 here, so the
    // test only keeps s from becoming its own parent.
    if (Count() > 0 && Items(0) != s) s->SetParent(Items(0));
  }
  ++ModificationCount;
  SelectEntry(s);
  return s;
}

void TK7Model::DeleteShape(TCadShape* s) {
  // Refuses null, shapes not in this model and the project node, so item 0 stays in place. The
  // list entry goes before the base class frees the shape.
  if (!s || IndexOf(s) < 0 || s == ProjectNode()) return;
  RemoveFromElementList(s);
  TCadModel::DeleteShape(s);
}

void TK7Model::DeleteComponent(TCadShape* shape) {
  // Repeats DeleteShape's checks, so ModificationCount rises only for an actual deletion.
  if (!shape || IndexOf(shape) < 0 || shape == ProjectNode()) return;
  DeleteShape(shape);
  ++ModificationCount;
}

void TK7Model::DeleteSelected() {
  // Deletes from the end while the last shape is selected and more than one shape remains;
  // selected shapes before an unselected one stay. The count comparison ends the loop if a
  // deletion left the count unchanged.
  while (Count() > 1 && Items(Count() - 1)->Selected) {
    const int before = Count();
    DeleteComponent(Items(Count() - 1));
    if (Count() == before) break;
  }
  if (Count() == 0) return;
  TCadShape* first = Items(0);
  SelectEntry(first);
  // The design runs on the changed network before the node's upstream is collected, so SystemSum
  // holds the redesigned values.
  DesignSystem();
  CollectUpstream(first);
}

void TK7Model::RenameComponent(TCadShape* shape, const std::string& newName) {
  if (!shape) return;
  ++ModificationCount;
  RemoveFromElementList(shape);
  // The name is trimmed but not checked; the entry is re-added so the list stays sorted under the
  // new name.
  shape->Name = std::string(TrimBlanks(newName));
  AddToElementList(shape);
  SelectEntry(shape);
}

std::string TK7Model::CheckName(const std::string& proposed) const {
  const std::string_view name = TrimBlanks(proposed);
  // Checks run in this order and only the first failure is reported.
  if (name.empty()) return "Sie müssen eine Elementbezeichnung eingeben!";
  // Length counts UTF-8 characters, not bytes, so a 31-character name with umlauts passes.
  if (Utf8Length(name) > kMaxElementNameLength) {
    return "Die Länge des Element-Namens ist auf 31 Zeichen begrenzt!";
  }
  if (name.front() == '~') return "Der Element-Name darf nicht mit dem Zeichen \"~\" beginnen!";
  // The duplicate test ignores case and also matches the name of any existing component, including
  // one being renamed.
  if (ElementListIndexOf(name) >= 0) return "Ein Element mit diesem Namen existiert bereits!";
  return {};
}

std::string TK7Model::FindComponent(const std::string& name) {
  const int i = ElementListIndexOf(name);
  if (i < 0) return "Element " + name + " nicht gefunden!";
  TCadShape* s = elementList_[static_cast<std::size_t>(i)].Shape;
  SelectEntry(s);
  // Clears the drawing's selection first, so afterwards only this component is selected.
  DeselectAll();
  Select(s);
  ScrollIntoView(s);
  CollectUpstream(s);
  return {};
}

TElement* TK7Model::SelectedElement() const { return ElementOf(selectedEntry_); }

void TK7Model::Clear() {
  TCadModel::Clear();
  elementList_.clear();
  selectedEntry_ = nullptr;
  // SystemSum is dropped, so it is nullptr again, as before the first collection.
  SystemSum.reset();
  UnresolvedLinks.clear();
}

std::unique_ptr<TCadModel> TK7Model::CreateClipboardModel() const {
  // The clipboard model shares the rain table and the view, so pasted nodes are set up with the
  // same rain rows.
  return std::make_unique<TK7Model>("Zwischenablage", Kostra(), View);
}

void TK7Model::CopyElementData(const TCadShape& from, TCadShape& to) {
  const TElement* source = ElementOf(&from);
  if (!source) return;
  TElement* target = ElementOf(&to);
  // A target without an element, or with one of another class, gets a fresh element of the
  // source's type code before values are copied. If none can be created, the target is left
  // unchanged.
  if (!target || target->ClassName() != source->ClassName()) {
    std::unique_ptr<TElement> e = CreateElement(source->TypeCode());
    if (!e) return;
    target = e.get();
    BindElement(to, std::move(e));
  }
  target->AssignFrom(*source);
}

void TK7Model::AfterSplitLink() {
  // After a link is split, the whole system is recalculated once from item 0.
  if (Count() > 0) Recalculate(Items(0));
}

// --- design ------------------------------------------------------------------------------

namespace {

// A structure whose KÜ and BÜ parts contribute separately: overflow structures and local
// measures (not the discharge point).
const TBauwerk* OverflowParts(const TElement* e) {
  // The discharge point is ruled out first; any other TBauwerk contributes its KÜ and BÜ parts
  // separately.
  if (dynamic_cast<const TEST*>(e)) return nullptr;
  return dynamic_cast<const TBauwerk*>(e);
}

void PostOrderInto(TCadShape* root, std::unordered_set<const TCadShape*>& visited,
                   std::vector<TCadShape*>& out) {
  // Marks root as visited before the loop. A shape already visited, including in an earlier call
  // sharing the set as Recalculate does, adds nothing.
  if (!root || !visited.insert(root).second) return;
  // Explicit stack of (shape, next upstream index): long chains cannot exhaust the call stack.
  std::vector<std::pair<TCadShape*, int>> stack{{root, 0}};
  while (!stack.empty()) {
    // s and next refer to the back element. next is advanced before emplace_back, which may
    // reallocate, and neither is used again in that pass.
    auto& [s, next] = stack.back();
    if (next < s->Count()) {
      TCadShape* k = s->Items(next++);
      if (k && visited.insert(k).second) stack.emplace_back(k, 0);
    } else {
      // A shape is emitted only after all its upstream items are done; for A fed by B and C the
      // order is B, C, A.
      out.push_back(s);
      stack.pop_back();
    }
  }
}

}  // namespace

std::vector<TCadShape*> TK7Model::PostOrder(TCadShape* root) {
  std::unordered_set<const TCadShape*> visited;
  std::vector<TCadShape*> out;
  PostOrderInto(root, visited, out);
  return out;
}

void TK7Model::CollectUpstream(TCadShape* s) {
  if (!s || !s->IsComponent()) return;
  // Each collection replaces SystemSum with a new empty element, so sums from earlier collections
  // never accumulate.
  SystemSum = std::make_unique<TElement>();
  SystemSum->ModelRef = this;
  if (dynamic_cast<TCadREG*>(s)) return;  // a gauge collects nothing
  TElement& sum = *SystemSum;
  std::unordered_set<const TCadShape*> marked;
  // Each upstream shape counts once even if it appears in Inflows several times, for example when
  // its Parent and KUE both point here.
  for (TCadShape* k : s->Inflows()) {
    if (!k || !k->IsComponent() || !marked.insert(k).second) continue;
    const TElement* e = ElementOf(k);
    if (!e) continue;
    const bool gauge = dynamic_cast<const TCadREG*>(k) != nullptr;
    const bool connector = dynamic_cast<const TCON*>(e) != nullptr;
    const TBauwerk* parts = OverflowParts(e);
    if (connector) {
      // A connector adds its sums once, whichever of its links point here.
      if (k->Parent() == s || k->KUE() == s || k->GEW() == s) e->AddTo(sum);
    } else {
      // A Parent link adds the whole element (gauges excepted), a KUE link only the structure's KÜ
      // part and a GEW link only its BÜ part. A non-structure linked by KUE or GEW adds nothing
      // here.
      if (k->Parent() == s && !gauge) e->AddTo(sum);
      if (k->KUE() == s && parts) parts->OverflowKU->AddTo(sum);
      if (k->GEW() == s && parts) parts->OverflowBU->AddTo(sum);
    }
    // The three K7 area sums are added directly for GEW links, connectors and discharge points, on
    // top of whatever AddTo added.
    if (k->GEW() == s || connector || dynamic_cast<const TEST*>(e)) {
      sum.Sum.SumAEK7 += e->Sum.SumAEK7;
      sum.Sum.SumAEbK7 += e->Sum.SumAEbK7;
      sum.Sum.FDSumK7 += e->Sum.FDSumK7;
    }
  }
}

void TK7Model::CalculateShape(TCadShape* s) {
  if (!s || !s->IsComponent()) return;
  CollectUpstream(s);
  // CollectUpstream fills SystemSum first; the element is then designed from its inflows' current
  // values.
  if (TElement* e = ElementOf(s); e && SystemSum) e->Calculate(*SystemSum);
}

void TK7Model::Recalculate(TCadShape* start) {
  if (Count() == 0) return;
  TCadShape* root = Items(0);
  if (!start) start = root;
  // The post-order from the root is needed in both branches; for another start it forms the first
  // part of the order.
  std::vector<TCadShape*> order = PostOrder(root);
  if (start == root) {
    for (TCadShape* s : order) CalculateShape(s);
    return;
  }
  // Everything downstream of the start shape, then calculated in upstream-first order, each
  // once (also shapes that the project node does not reach).
  std::unordered_set<const TCadShape*> affected;
  // Walks downstream along Parent, KUE and GEW; the affected set stops cycles and skips null
  // links.
  std::vector<TCadShape*> todo{start};
  while (!todo.empty()) {
    TCadShape* s = todo.back();
    todo.pop_back();
    if (!s || !affected.insert(s).second) continue;
    todo.push_back(s->Parent());
    todo.push_back(s->KUE());
    todo.push_back(s->GEW());
  }
  // Shapes the root does not reach are appended in post-order from each affected shape, in model
  // order. visited is reused, so no shape appears twice.
  std::unordered_set<const TCadShape*> visited(order.begin(), order.end());
  for (int i = 0; i < Count(); ++i) {
    if (affected.count(Items(i))) PostOrderInto(Items(i), visited, order);
  }
  for (TCadShape* s : order) {
    // Only affected shapes are calculated, each after its inflows. For a chain A→B→node started at
    // A, the affected set is A, B and the node, and they run in that order.
    if (affected.count(s)) CalculateShape(s);
  }
}

void TK7Model::DesignSystem() {
  Recalculate();
  Recalculate();
}

void TK7Model::MoveToCoordinates() {
  for (TCadShape* s : SelectedShapes()) {
    const TElement* e = ElementOf(s);
    if (!s->IsComponent() || !e) continue;
    // RW and HW both 0 means no coordinates, so the shape stays where it is.
    if (e->Sum.RW == 0 && e->Sum.HW == 0) continue;
    // Size is kept: a 20×10 shape moved to RW 3500, HW 5800 ends at 3520, 5810.
    const double w = s->X2 - s->X1, h = s->Y2 - s->Y1;
    s->X1 = e->Sum.RW;
    s->Y1 = e->Sum.HW;
    s->X2 = s->X1 + w;
    s->Y2 = s->Y1 + h;
  }
}

// --- run order ---------------------------------------------------------------------------

TRunOrder TK7Model::ComputationOrder() const {
  TRunOrder order;
  if (Count() == 0) return order;
  // Shapes that are not components or have no element are left out. Gauges go to their own list,
  // and both lists keep the post-order.
  for (TCadShape* s : PostOrder(Items(0))) {
    if (!s->IsComponent()) continue;
    TElement* e = ElementOf(s);
    if (!e) continue;
    if (auto* gauge = dynamic_cast<TREG*>(e)) {
      order.Gauges.push_back(gauge);
    } else {
      order.Elements.push_back(e);
    }
  }
  return order;
}

// --- export ------------------------------------------------------------------------------

std::string TK7Model::ClassText(const std::string& typeCode) {
  static const std::map<std::string, std::string> texts = {
      {"NET", "Siedlungsgebiet"},     {"KEM", "MW-Netz"},
      {"KER", "MW-Netz"},             {"KES", "SW-Netz"},
      {"RUB", "Regenüberlaufbecken"}, {"RU", "Regenüberlauf"},
      {"RKB", "Regenklärbecken"},     {"KLG", "Kläranlage"},
      {"OMA", "ortspez. Maßnahme"},   {"EST", "Einleitungsstelle"},
      {"CON", "Connector"}};
  auto it = texts.find(typeCode);
  // Unknown codes give the code itself, so "RKB" becomes "Regenklärbecken" but "XYZ" stays "XYZ".
  return it == texts.end() ? typeCode : it->second;
}

std::string TK7Model::ExportSummary() const {
  const std::string tab = "\t";
  std::string out;
  auto line = [&](const std::string& l) {
    out += l;
    out += "\r\n";
  };
  auto section = [&](const std::string& title) {
    line("");
    line(title);
  };
  // Summary sections follow model order, not the alphabetical list, and include only component
  // shapes that have an element.
  std::vector<const TElement*> elements;
  for (int i = 0; i < Count(); ++i) {
    if (const TElement* e = ElementOf(Items(i)); e && Items(i)->IsComponent()) {
      elements.push_back(e);
    }
  }

  section("Systemübersicht");
  line("ELEMENT" + tab + "FOLGEELEMENT" + tab + "KLASSE" + tab + TSUM::ExportHeader(tab));
  for (const TElement* e : elements) {
    // A component without a successor shows "-".
    const TElement* next = e->Successor();
    line(e->Name() + tab + (next ? next->Name() : std::string("-")) + tab +
         ClassText(e->TypeCode()) + tab + e->Sum.ExportValues(tab));
  }

  // One section per class, in the order the classes first occur.
  std::vector<std::string> classes;
  // Classes are collected in order of first occurrence, giving one section each.
  for (const TElement* e : elements) {
    if (std::find(classes.begin(), classes.end(), e->ClassName()) == classes.end()) {
      classes.push_back(e->ClassName());
    }
  }
  for (const std::string& cls : classes) {
    bool first = true;
    for (const TElement* e : elements) {
      if (e->ClassName() != cls) continue;
      if (first) {
        const std::string header = e->ExportHeader(tab);
        // A class whose first element gives an empty header gets no section, and all its elements
        // are skipped.
        if (header.empty()) break;
        section("Elementdaten " + ClassText(e->TypeCode()));
        line(header);
        first = false;
      }
      line(e->Name() + tab + e->ExportValues(tab));
    }
  }

  section("Parametersätze");
  line(TParameter::ExportHeader(tab));
  for (const TElement* e : elements) {
    // One row per parameter set of each element, with the set's rain rate in front.
    for (int i = 0; i < TParameterArray::kCount; ++i) {
      line(e->Name() + tab + ExportNumber(TParameterArray::RainRate(i)) + tab +
           e->Parameters.Item(i).ExportValues(tab));
    }
  }

  section("Teilflächen");
  line("Element" + tab + "Bezeichnung" + tab + "AE" + tab + "B" + tab + "fD" + tab + "AEb" + tab +
       "Kategorie");
  for (const TElement* e : elements) {
    // Only TKEZ nets contribute rows, one per sub-area; a net without areas adds none.
    const auto* net = dynamic_cast<const TKEZ*>(e);
    if (!net) continue;
    for (const TAE& a : net->Areas) {
      line(e->Name() + tab + a.Bezeichnung + tab + ExportNumber(a.AE) + tab + std::to_string(a.B) +
           tab + ExportNumber(a.PSIm) + tab + ExportNumber(a.AEb()) + tab +
           std::to_string(a.Kategorie));
    }
  }

  section("Regenspenden");
  std::string header = "Name" + tab + "n";
  // Durations are written as whole numbers in the column names, so 15 gives R15.
  for (double d : kRainDurations) header += tab + "R" + std::to_string(static_cast<int>(d));
  line(header);
  // Without a project node the rain section has only its header line.
  if (const TNET* node = CurrentNet()) {
    std::string row = node->DesignRain.Name + tab + ExportNumber(node->DesignRain.n);
    for (double r : node->DesignRain.R) row += tab + ExportNumber(r);
    line(row);
  }
  return out;
}

TResult<void> TK7Model::ExportSummaryToFile(const std::string& path) const {
  // The text is built as UTF-8 and converted to Windows-1252 only for the file, which
  // WriteFileAtomically replaces as a whole.
  return WriteFileAtomically(path, Utf8ToCp1252(ExportSummary()));
}

}  // namespace lomira
