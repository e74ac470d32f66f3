/*
 * Keeps a project's drawing as one ordered list of owned shapes, in which item 0 may be the
 * project node and the methods here keep the selected shapes together as a block at the end.
 * Select moves a shape to the end and Deselect puts it just before that block, so SelectedShapes,
 * AnySelected, GetBounds, DeleteSelected and the hide commands only need to walk backwards from
 * the last shape. The link commands first refuse self-links and cycles through CheckLink, then
 * judge the type codes with the rule tables through Decide, which sees through connectors. The
 * clipboard and FromRows build new shapes first and then remap their links through a map or by
 * name.
 */
#include "cad/model.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <string_view>
#include <unordered_set>

#include "base/codec.h"
#include "base/numeric.h"
#include "base/text.h"

namespace lomira {

namespace {

// This is a substring search, not a token match: a code that is part of a listed code also matches
// (for example "RU" inside "RUB"), and an empty code never matches.
bool CodeIn(const std::string& code, std::string_view list) {
  return !code.empty() && list.find(code) != std::string_view::npos;
}

bool IsNet(const TCadShape* s) { return dynamic_cast<const TCadKEZ*>(s) != nullptr; }

// Rule table for the follow-on (Parent) link, keyed by the target's type code; a target code not
// listed refuses every source.
bool ParentRule(const TCadShape& target, const TCadShape& source) {
  const std::string tc = target.TypeCode();
  const std::string sc = source.TypeCode();
  if (tc == "EST") return CodeIn(sc, "KLG,KER,OMA,CON,RKB,EST,AEO");
  if (CodeIn(tc, "VFL,VBE,VMU,VRI,VSC")) return CodeIn(sc, "AEK");
  if (tc == "KER") return CodeIn(sc, "KLG,KER,OMA,CON,RKB,AEO");
  if (tc == "RKB") return CodeIn(sc, "KER,OMA,CON,RKB");
  if (tc == "OMA") return CodeIn(sc, "KEM,KER,KES,OMA,RU,RKB,RUB,CON,AEOKLG");
  if (CodeIn(tc, "RU,RUB,KLG,KES,KEM")) return CodeIn(sc, "KEM,KER,KES,OMA,RU,RKB,RUB,CON,AEO");
  if (CodeIn(tc, "REC,RRE,CIR,YON,RAU,DOT")) return CodeIn(sc, "REC,RRE,CIR,YON,RAU,DOT");
  if (tc == "NET") return source.IsComponent();
  return false;
}

// Rule table for overflow links; only the listed source codes may overflow into the listed target
// codes.
bool OverflowRule(const TCadShape& target, const TCadShape& source) {
  const std::string tc = target.TypeCode();
  const std::string sc = source.TypeCode();
  if (CodeIn(tc, "KEM,KER,KES,OMA,RU,RKB,RUB,EST,KLG,CON")) return CodeIn(sc, "RUB,RKB,OMA,RU,EST");
  if (CodeIn(tc, "REC,RRE,CIR,YON,RAU,DOT")) return CodeIn(sc, "YON");
  return false;
}

using TRule = bool (*)(const TCadShape&, const TCadShape&);

// A connector source with inflows is judged by its inflow shapes, each of them.
bool SourceAllowed(const TCadShape& target, const TCadShape& source, TRule rule,
                   std::unordered_set<const TCadShape*>& seen) {
  // For example, for target EST and a connector with inflows of codes KER and REC, KER passes but
  // REC is not in EST's list, so the whole connector is refused.
  if (dynamic_cast<const TCadCON*>(&source) && !source.Inflows().empty()) {
    // A connector met a second time counts as allowed, so a cycle of connectors cannot recurse
    // forever.
    if (!seen.insert(&source).second) return true;  // already being judged
    for (const TCadShape* k : source.Inflows()) {
      if (!SourceAllowed(target, *k, rule, seen)) return false;
    }
    return true;
  }
  return rule(target, source);
}

// Walks up from a connector target along Parent to the first non-connector. For example, CON whose
// Parent is EST with source KER ends at EST, where "KER" is listed, so the result is true.
bool Decide(const TCadShape* target, const TCadShape* source, TRule rule) {
  std::unordered_set<const TCadShape*> seenTargets;
  while (target && dynamic_cast<const TCadCON*>(target)) {
    // A connector chain that loops back on itself refuses the link.
    if (!seenTargets.insert(target).second) return false;
    target = target->Parent();
  }
  // A connector chain that ends without a parent allows any source, even before the source is
  // checked for null.
  if (!target) return true;
  if (!source) return false;
  std::unordered_set<const TCadShape*> seenSources;
  return SourceAllowed(*target, *source, rule, seenSources);
}

// The receiving water of a net is a discharge point (or the project node, which older
// projects name when no discharge point follows); a connector in between is transparent and
// is followed along its water-body link, or else its follow-on link.
bool IsWaterTarget(const TCadShape* t) {
  if (dynamic_cast<const TCadNET*>(t)) return true;
  std::unordered_set<const TCadShape*> seen;
  while (t && dynamic_cast<const TCadCON*>(t)) {
    if (!seen.insert(t).second) return false;
    // The water-body link is preferred; Parent is only followed when a connector has no GEW.
    t = t->GEW() ? t->GEW() : t->Parent();
  }
  return dynamic_cast<const TCadEST*>(t) != nullptr;
}

std::string SelfMessage(const TCadShape& s) {
  return "Element " + s.Name + " kann nicht mit sich selbst verbunden werden.";
}

std::string CycleMessage(const TCadShape& s, const TCadShape& found) {
  return "Element " + s.Name + " kann nicht mit eigenem Vorgänger Element " + found.Name +
         " verbunden werden.";
}

// Checks self-link and cycle; returns false (with a message) when the link is impossible.
bool CheckLink(TCadShape& s, TCadShape* target, std::vector<std::string>& messages) {
  // Each refusal adds exactly one message, so the returned list has at most one line per selected
  // shape.
  if (&s == target) {
    messages.push_back(SelfMessage(s));
    return false;
  }
  // IsUpstream returns the upstream shape it found, which names the predecessor in the message.
  if (const TCadShape* found = s.IsUpstream(target)) {
    messages.push_back(CycleMessage(s, *found));
    return false;
  }
  return true;
}

// The first maxChars characters of a UTF-8 text.
std::string Utf8Prefix(const std::string& s, std::size_t maxChars) {
  // n counts characters while DecodeUtf8 moves pos, so the cut falls on a character boundary and
  // never splits a multi-byte sequence.
  std::size_t pos = 0, n = 0;
  while (pos < s.size() && n < maxChars) {
    DecodeUtf8(s, pos);
    ++n;
  }
  return s.substr(0, pos);
}

// Upper limit, in characters, for names built by Paste, suffix included.
constexpr std::size_t kMaxNameLength = 31;

}  // namespace

bool SameNameIgnoringCase(const std::string& a, const std::string& b) {
  return SameTextIgnoringCase(a, b);
}

TCadModel::TCadModel(std::string name, TCadView* view) : Name(std::move(name)), View(view) {}

TCadModel::~TCadModel() { ClearShapes(); }

// Popping from the back frees the shapes in reverse order of the list.
void TCadModel::ClearShapes() {
  // Last first, so that every destructor finds the rest of the drawing intact.
  while (!shapes_.empty()) shapes_.pop_back();
}

void TCadModel::Clear() { ClearShapes(); }

// --- creation and lookup ---------------------------------------------------------------

TCadShape* TCadModel::Append(std::unique_ptr<TCadShape> shape) {
  // Ownership moves into shapes_; the returned raw pointer stays valid until the shape is removed
  // or the model is cleared.
  shape->Model = this;
  shape->Selected = false;
  shapes_.push_back(std::move(shape));
  return shapes_.back().get();
}

TCadShape* TCadModel::AddShapeAt(const std::string& code, const std::string& name, double x,
                                 double y) {
  std::unique_ptr<TCadShape> s = CreateShape(code);
  if (!s) return nullptr;
  // CreateShape supplies the default size; only the corner moves, so width and height are kept.
  // For example, a 10 by 4 box placed at (100, 50) spans (100, 50) to (110, 54).
  const double w = s->X2 - s->X1, h = s->Y2 - s->Y1;
  s->X1 = x;
  s->Y1 = y;
  s->X2 = x + w;
  s->Y2 = y + h;
  // Arcs get ResetArcPoints after their box has moved.
  if (auto a = dynamic_cast<TCadArc*>(s.get())) a->ResetArcPoints();
  s->Name = name;
  return Append(std::move(s));
}

TCadShape* TCadModel::AddShape(const std::string& code, const std::string& name, int px,
                               int py) {
  const TCadView& v = CurrentView();
  // Pixel coordinates are turned into world coordinates through CurrentView, that is View when
  // set, else Settings.
  return AddShapeAt(code, name, v.WorldX(px), v.WorldY(py));
}

int TCadModel::IndexOf(const TCadShape* s) const {
  for (std::size_t i = 0; i < shapes_.size(); ++i) {
    if (shapes_[i].get() == s) return static_cast<int>(i);
  }
  return -1;
}

TCadShape* TCadModel::FindByName(const std::string& name) const {
  for (const auto& s : shapes_) {
    if (s->Name == name) return s.get();
  }
  return nullptr;
}

bool TCadModel::NameExists(const std::string& name) const {
  return std::any_of(shapes_.begin(), shapes_.end(),
                     [&](const auto& s) { return SameNameIgnoringCase(s->Name, name); });
}

// Only item 0 is checked; a TCadNET anywhere else is not the project node.
TCadShape* TCadModel::ProjectNode() const {
  if (shapes_.empty()) return nullptr;
  return dynamic_cast<TCadNET*>(shapes_.front().get());
}

TCadShape* TCadModel::ShapeAt(const TRect& rect) const {
  // Scanning from the back tests the topmost shapes first, so selected shapes win a pick.
  for (auto it = shapes_.rbegin(); it != shapes_.rend(); ++it) {
    const TCadShape* s = it->get();
    const bool pickedLikeComponent =
        s->IsComponent() || dynamic_cast<const TCadTEX*>(s) || dynamic_cast<const TCadIMP*>(s) ||
        dynamic_cast<const TCadDOT*>(s) || s->Name == "Ausschnitt";
    bool hit;
    if (pickedLikeComponent) {
      hit = s->HitRect(rect);
    } else {
      // Other shapes are hit on a handle near the pick corner (only while selected), by lying
      // inside the rectangle, or by crossing it.
      hit = (s->Selected && s->HandleAt({rect.left + 2, rect.top + 2}) >= 0) ||
            s->BoxInsideRect(rect) || s->CrossesRect(rect);
    }
    if (hit) return it->get();
  }
  return nullptr;
}

TWorldBounds TCadModel::GetBounds(bool selectedOnly) const {
  TWorldBounds b;
  for (auto it = shapes_.rbegin(); it != shapes_.rend(); ++it) {
    const TCadShape* s = it->get();
    // Because the selected shapes form the tail of the list, the first unselected shape ends the
    // selected-only scan.
    if (selectedOnly && !s->Selected) break;
    if (!s->Visible) continue;
    b.Widen(s->GetExtent());
  }
  return b;
}

// --- selection -------------------------------------------------------------------------

std::unique_ptr<TCadShape> TCadModel::Detach(TCadShape* s) {
  const int i = IndexOf(s);
  if (i < 0) return nullptr;
  // Links stay untouched; the caller must keep or clear them.
  std::unique_ptr<TCadShape> owned = std::move(shapes_[static_cast<std::size_t>(i)]);
  shapes_.erase(shapes_.begin() + i);
  return owned;
}

void TCadModel::MoveToIndex(TCadShape* s, int index) {
  std::unique_ptr<TCadShape> owned = Detach(s);
  if (!owned) return;
  // The index is clamped after the removal, so with 5 shapes an index of 10 becomes 4, which puts
  // the shape at the end.
  index = std::clamp(index, 0, Count());
  shapes_.insert(shapes_.begin() + index, std::move(owned));
}

void TCadModel::Select(TCadShape* s) {
  const int i = IndexOf(s);
  // i <= 0 refuses both a shape not in the list and item 0, so the first item is never selected. A
  // shape that is already selected is still moved to the end.
  if (i <= 0) return;
  s->Selected = true;
  MoveToIndex(s, Count());
}

void TCadModel::Deselect(TCadShape* s) {
  if (!s || IndexOf(s) < 0) return;
  s->Selected = false;
  // With one shape or none there is nothing to reorder; the flag alone is cleared.
  if (Count() <= 1) return;
  std::unique_ptr<TCadShape> owned = Detach(s);
  // Walks back over the selected tail. For example, [N, A, B*, C*] with C deselected: after the
  // detach k goes from 3 to 2, and C goes in at 2, giving [N, A, C, B*].
  int k = Count();
  while (k > 1 && shapes_[static_cast<std::size_t>(k - 1)]->Selected) --k;
  k = std::max(k, 1);
  shapes_.insert(shapes_.begin() + std::min(k, Count()), std::move(owned));
}

void TCadModel::ToggleSelect(TCadShape* s) {
  if (!s) return;
  if (s->Selected) {
    Deselect(s);
  } else {
    Select(s);
  }
}

void TCadModel::SelectAll() {
  while (Count() > 1 && !Items(1)->Selected) Select(Items(1));
}

void TCadModel::DeselectAll() {
  while (Count() > 0 && shapes_.back()->Selected) {
    TCadShape* last = shapes_.back().get();
    Deselect(last);
    // With one shape left Deselect only clears its flag, so the loop ends here.
    if (Count() == 1) break;
  }
}

// Item 0 is never counted, since Select never selects it.
bool TCadModel::AnySelected() const { return Count() >= 2 && shapes_.back()->Selected; }

std::vector<TCadShape*> TCadModel::SelectedShapes() const {
  std::vector<TCadShape*> out;
  // The result runs from the last shape backwards and stops at index 1 or at the first unselected
  // shape.
  for (int i = Count() - 1; i >= 1 && Items(i)->Selected; --i) out.push_back(Items(i));
  return out;
}

void TCadModel::SelectInWindow(const TRect& rect) {
  // Hits are collected first because Select reorders shapes_ while it runs.
  std::vector<TCadShape*> hits;
  for (const auto& s : shapes_) {
    if (s->Visible && s->BoxInsideRect(rect)) hits.push_back(s.get());
  }
  for (TCadShape* s : hits) Select(s);
}

void TCadModel::SelectCrossing(const TRect& rect) {
  std::vector<TCadShape*> hits;
  for (const auto& s : shapes_) {
    if (s->Visible && (s->BoxInsideRect(rect) || s->CrossesRect(rect) || s->HitRect(rect)))
      hits.push_back(s.get());
  }
  for (TCadShape* s : hits) Select(s);
}

// --- links -----------------------------------------------------------------------------

bool TCadModel::ParentAllowed(const TCadShape* target, const TCadShape* source) {
  // Connectors as targets are followed to their real target, and connectors as sources are judged
  // by their inflows (see Decide).
  return Decide(target, source, ParentRule);
}

bool TCadModel::OverflowAllowed(const TCadShape* target, const TCadShape* source) {
  return Decide(target, source, OverflowRule);
}

std::vector<std::string> TCadModel::ConnectParent(TCadShape* target) {
  std::vector<std::string> messages;
  for (TCadShape* s : SelectedShapes()) {
    // A refused rule check adds no message; only a self-link or a cycle reports one.
    if (!CheckLink(*s, target, messages)) continue;
    if (ParentAllowed(target, s)) s->SetParent(target);
  }
  return messages;
}

std::vector<std::string> TCadModel::ConnectKUE(TCadShape* target, bool all) {
  std::vector<std::string> messages;
  // A rain-gauge target is refused without a message; ConnectREG makes that link.
  if (dynamic_cast<TCadREG*>(target)) return messages;
  std::vector<TCadShape*> shapes = SelectedShapes();
  // Without all only the first entry of SelectedShapes is kept, which is the last shape in the
  // list.
  if (!all && shapes.size() > 1) shapes.erase(shapes.begin() + 1, shapes.end());
  for (TCadShape* s : shapes) {
    if (!CodeIn(s->TypeCode(), "RUB,RKB,RU,OMA,EST,YON")) continue;
    if (!CheckLink(*s, target, messages)) continue;
    if (OverflowAllowed(target, s)) s->SetKUE(target);
  }
  return messages;
}

std::vector<std::string> TCadModel::ConnectBUE(TCadShape* target, bool all) {
  std::vector<std::string> messages;
  std::vector<TCadShape*> shapes = SelectedShapes();
  if (!all && shapes.size() > 1) shapes.erase(shapes.begin() + 1, shapes.end());
  for (TCadShape* s : shapes) {
    const std::string code = s->TypeCode();
    // The extra test is needed because the substring search would let "RU" through by way of
    // "RUB".
    if (!CodeIn(code, "RUB,RKB,OMA") || code == "RU") continue;
    if (!CheckLink(*s, target, messages)) continue;
    if (OverflowAllowed(target, s)) s->SetGEW(target);
  }
  return messages;
}

std::vector<std::string> TCadModel::ConnectGEW(TCadShape* target, bool all) {
  std::vector<std::string> messages;
  std::vector<TCadShape*> shapes = SelectedShapes();
  if (!all && shapes.size() > 1) shapes.erase(shapes.begin() + 1, shapes.end());
  for (TCadShape* s : shapes) {
    if (!IsNet(s)) continue;
    // A net links only to a water target, that is a project node or a discharge point reached
    // through connectors.
    if (CheckLink(*s, target, messages) && IsWaterTarget(target)) s->SetGEW(target);
  }
  return messages;
}

std::vector<std::string> TCadModel::ConnectREG(TCadShape* target, bool all) {
  std::vector<std::string> messages;
  std::vector<TCadShape*> shapes = SelectedShapes();
  if (!all && shapes.size() > 1) shapes.erase(shapes.begin() + 1, shapes.end());
  for (TCadShape* s : shapes) {
    if (!IsNet(s)) continue;
    // The rain gauge of a net is stored in its KUE link.
    if (CheckLink(*s, target, messages) && dynamic_cast<TCadREG*>(target)) s->SetKUE(target);
  }
  return messages;
}

void TCadModel::ReleaseParent() {
  TCadShape* node = ProjectNode();
  for (TCadShape* s : SelectedShapes()) {
    // A shape that already has the project node as parent is skipped. If the project node is
    // refused, the shape is left without a parent.
    if (s->Parent() != node && !s->SetParent(node)) s->SetParent(nullptr);
  }
}

void TCadModel::ReleaseInflows() {
  for (TCadShape* s : SelectedShapes()) s->DetachInflows();
}

void TCadModel::ReleaseKUE() {
  for (TCadShape* s : SelectedShapes()) s->ClearKUE();
}

void TCadModel::ReleaseGEW() {
  for (TCadShape* s : SelectedShapes()) s->ClearGEW();
}

void TCadModel::ReleaseAll() {
  for (TCadShape* s : SelectedShapes()) s->DisconnectAll();
}

void TCadModel::SplitLink(int mode) {
  const TCadView& v = CurrentView();
  auto centre = [&](const TCadShape* s) {
    // Screen centre of a shape, used as the anchor when it has no connection point for the mode.
    return TPoint{v.ScreenX(s->CentreX()), v.ScreenY(s->CentreY())};
  };
  for (TCadShape* s : SelectedShapes()) {
    TCadShape* old = nullptr;
    std::optional<TPoint> a, b;
    switch (mode) {
      case 1: old = s->Parent(); a = s->OutPoint(); if (old) b = old->InPoint(); break;
      case 2: old = s->KUE(); a = s->KuePoint(); if (old) b = old->InPoint(); break;
      case 3: old = s->GEW(); a = s->OutPoint(); if (old) b = old->InPoint(); break;
      case 4: old = s->GEW(); a = s->BuePoint(); if (old) b = old->InPoint(); break;
      case 5: old = s->KUE(); a = s->OutPoint(); if (old) b = old->OutPoint(); break;
      default: break;
    }
    if (!old) continue;
    const TPoint pa = a.value_or(centre(s));
    const TPoint pb = b.value_or(centre(old));
    const std::string code = dynamic_cast<TCadDOT*>(s) ? "DOT" : "CON";
    std::string name;
    // Takes the first free name of the form CON.n or DOT.n (compared without case), starting at n
    // = 1.
    for (int n = 1;; ++n) {
      name = code + "." + std::to_string(n);
      if (!NameExists(name)) break;
    }
    // For example, anchors (100, 40) and (200, 80) give the midpoint (150, 60), so the new shape
    // is placed from pixel (144, 66).
    const int mx = (pa.x + pb.x) / 2, my = (pa.y + pb.y) / 2;
    TCadShape* c = AddShape(code, name, mx - 6, my + 6);
    if (!c) continue;
    // The link the shape had is split in two: shape to new connector, then new connector to the
    // old target, using the same kind of link.
    switch (mode) {
      case 1:
        s->SetParent(c);
        c->SetParent(old);
        break;
      case 2:
      case 5:
        s->SetKUE(c);
        c->SetKUE(old);
        break;
      default:
        s->SetGEW(c);
        c->SetGEW(old);
        break;
    }
    // New connectors join the selection, but the loop walks the list SelectedShapes gave before it
    // began, so they are not split again in this call.
    Select(c);
  }
  AfterSplitLink();
}

// --- editing of the selection ----------------------------------------------------------

void TCadModel::SetDirectionSelected(int d) {
  for (TCadShape* s : SelectedShapes()) s->SetDirection(d);
}

void TCadModel::RotateSelected() {
  for (TCadShape* s : SelectedShapes()) s->Rotate();
}

void TCadModel::MirrorSelectedH() {
  for (TCadShape* s : SelectedShapes()) s->HGespiegelt = !s->HGespiegelt;
}

void TCadModel::MirrorSelectedV() {
  for (TCadShape* s : SelectedShapes()) s->VGespiegelt = !s->VGespiegelt;
}

void TCadModel::MoveSelected(int dx, int dy) {
  for (TCadShape* s : SelectedShapes()) s->MoveBy(dx, dy);
}

void TCadModel::DragSelected(int dx, int dy) {
  for (TCadShape* s : SelectedShapes()) s->DragTree(dx, dy);
  // Visited is reset on every shape, not only the selected ones, once all drags are done.
  for (const auto& s : shapes_) s->Visited = false;
}

void TCadModel::NudgeSelected(TNudgeKey key, bool grow) {
  // One nudge is worth the view's Zoom in world units.
  const double step = CurrentView().Zoom;
  for (TCadShape* s : SelectedShapes()) {
    if (s->IsComponent()) continue;
    // Growing moves the edge on the key's side outwards; Up raises Y2 and Down lowers Y1.
    if (grow) {
      switch (key) {
        case TNudgeKey::Left: s->X1 -= step; break;
        case TNudgeKey::Up: s->Y2 += step; break;
        case TNudgeKey::Right: s->X2 += step; break;
        case TNudgeKey::Down: s->Y1 -= step; break;
      }
    } else {
      // Shrinking moves the opposite edge inwards, and only on an axis with nonzero extent. For
      // example, X1 = 0, X2 = 10 with step 2 and Left gives X2 = 8.
      const bool xs = s->X1 != s->X2, ys = s->Y1 != s->Y2;
      switch (key) {
        case TNudgeKey::Left: if (xs) s->X2 -= step; break;
        case TNudgeKey::Up: if (ys) s->Y1 += step; break;
        case TNudgeKey::Right: if (xs) s->X1 += step; break;
        case TNudgeKey::Down: if (ys) s->Y2 -= step; break;
      }
    }
  }
}

void TCadModel::SendToBack() {
  while (AnySelected()) {
    TCadShape* last = shapes_.back().get();
    last->Selected = false;
    // Each shape taken from the end goes to index 1, before the one placed earlier, so [N, x, A*,
    // B*] becomes [N, A, B, x] with their order kept.
    MoveToIndex(last, 1);
  }
}

void TCadModel::DeleteShape(TCadShape* s) {
  // Null, foreign shapes and the project node are ignored.
  if (!s || IndexOf(s) < 0 || s == ProjectNode()) return;
  TCadShape* node = ProjectNode();
  // The inflows are copied before the loop unlinks them.
  const std::vector<TCadShape*> inflows = s->Inflows();
  for (TCadShape* k : inflows) {
    if (k->KUE() == s) k->ClearKUE();
    if (k->GEW() == s) k->ClearGEW();
    // Follow-on inflows are handed to the project node; if it refuses them, they are left without
    // a parent.
    if (k->Parent() == s && !k->SetParent(node)) k->SetParent(nullptr);
  }
  // The shape's own outgoing links are cleared before it is freed.
  s->SetParent(nullptr);
  s->ClearKUE();
  s->ClearGEW();
  std::unique_ptr<TCadShape> owned = Detach(s);
  owned.reset();
}

void TCadModel::DeleteSelected() {
  while (Count() > 1 && shapes_.back()->Selected) {
    TCadShape* last = shapes_.back().get();
    const int before = Count();
    DeleteShape(last);
    if (Count() == before) break;  // a shape that cannot be deleted ends the loop
  }
}

TShapeCounter TCadModel::CountSelected() const {
  TShapeCounter counter;
  for (const TCadShape* s : SelectedShapes()) counter.Add(*s);
  return counter;
}

// --- visibility ------------------------------------------------------------------------

namespace {

// Pointers are copied up front because Deselect reorders the list during the loop; item 0 is
// skipped by the callers.
std::vector<TCadShape*> Snapshot(const TCadModel& m, int from) {
  std::vector<TCadShape*> out;
  for (int i = from; i < m.Count(); ++i) out.push_back(m.Items(i));
  return out;
}

}  // namespace

void TCadModel::HideComponents() {
  for (TCadShape* s : Snapshot(*this, 1)) {
    if (!s->IsComponent()) continue;
    s->Visible = false;
    // Hidden shapes also leave the selection.
    if (s->Selected) Deselect(s);
  }
}

void TCadModel::HideGraphics() {
  for (TCadShape* s : Snapshot(*this, 1)) {
    if (s->IsComponent()) continue;
    s->Visible = false;
    if (s->Selected) Deselect(s);
  }
}

void TCadModel::HideUnconnected() {
  const TCadView& v = CurrentView();
  for (TCadShape* s : Snapshot(*this, 1)) {
    if (!s->IsComponent()) continue;
    const bool structure =
        dynamic_cast<TCadEBW*>(s) != nullptr || dynamic_cast<TCadOMA*>(s) != nullptr;
    // A missing link only counts when the view shows that kind of link: Parent for every
    // component, KUE and GEW for EBW and OMA shapes, GEW for nets.
    const bool incomplete = (!s->Parent() && v.ShowParent) ||
                            (structure && ((!s->KUE() && v.ShowKUE) || (!s->GEW() && v.ShowBUE))) ||
                            (IsNet(s) && !s->GEW() && v.ShowGEW);
    if (!incomplete) continue;
    s->Visible = false;
    if (s->Selected) Deselect(s);
  }
}

void TCadModel::HideSelectedWithUpstream() {
  while (AnySelected()) {
    // The last selected shape is the root. It is deselected inside the walk and so leaves the
    // block, which lets the outer loop move on.
    TCadShape* root = shapes_.back().get();
    std::vector<TCadShape*> stack{root};
    std::unordered_set<TCadShape*> seen{root};
    while (!stack.empty()) {
      TCadShape* s = stack.back();
      stack.pop_back();
      s->Visible = false;
      if (s->Selected) Deselect(s);
      for (TCadShape* k : s->Inflows()) {
        // Only inflows whose follow-on link points to s are followed, that is the follow-on tree
        // upstream; seen keeps each shape to one visit.
        if (k->Parent() == s && seen.insert(k).second) stack.push_back(k);
      }
    }
  }
}

void TCadModel::ShowAll() {
  // Item 0 is left as it is.
  for (int i = 1; i < Count(); ++i) Items(i)->Visible = true;
}

void TCadModel::ScrollIntoView(const TCadShape* s) {
  if (!s || IndexOf(s) <= 0 || !s->Visible) return;
  TCadView& v = CurrentView();
  // The test rectangle is the whole control in pixels; a shape that touches it in any way stays
  // where it is.
  const TRect rect{0, 0, v.ControlWidth, v.ControlHeight};
  if (s->BoxInsideRect(rect) || s->CrossesRect(rect) || s->HitRect(rect)) return;
  const double r = v.ReciprocalZoom();
  // Puts the shape's corner (X1, Y1) in the middle. For example, with ControlWidth 800 and a
  // reciprocal zoom of 0.5, the origin is placed 200 world units left of X1.
  v.SetOrigin(s->X1 - v.ControlWidth * r / 2, s->Y1 - v.ControlHeight * r / 2);
}

// --- clipboard -------------------------------------------------------------------------

std::unique_ptr<TCadModel> TCadModel::CreateClipboardModel() const {
  // The clipboard shares this drawing's View pointer and does not own it.
  return std::make_unique<TCadModel>("Zwischenablage", View);
}

std::unique_ptr<TCadModel> TCadModel::CopySelection() {
  std::unique_ptr<TCadModel> clip = CreateClipboardModel();
  std::map<const TCadShape*, TCadShape*> copies;
  const std::vector<TCadShape*> selected = SelectedShapes();
  for (TCadShape* s : selected) {
    TCadShape* c = clip->AddShapeAt(s->TypeCode(), s->Name, s->X1, s->Y1);
    if (!c) continue;
    c->Assign(*s);
    CopyElementData(*s, *c);
    copies[s] = c;
  }
  // A link target outside the selection, or a null link, maps to nullptr, so those links are
  // dropped in the copy.
  auto mapped = [&](const TCadShape* t) -> TCadShape* {
    auto it = copies.find(t);
    return it == copies.end() ? nullptr : it->second;
  };
  for (const auto& [s, c] : copies) {
    c->SetParent(mapped(s->Parent()));
    c->SetKUE(mapped(s->KUE()));
    c->SetGEW(mapped(s->GEW()));
  }
  return clip;
}

std::vector<TCadShape*> TCadModel::Paste(const TCadModel& clipboard) {
  std::vector<TCadShape*> pasted;
  std::map<const TCadShape*, TCadShape*> copies;
  for (int i = 0; i < clipboard.Count(); ++i) {
    const TCadShape* cs = clipboard.Items(i);
    std::string name = cs->Name;
    // Each try builds the name anew from the clipboard name. For example, "Haltung" taken becomes
    // "Haltung.1", then "Haltung.2", each cut to 31 characters.
    for (int j = 1; NameExists(name); ++j) {
      // Keep within the name length a component name may have.
      std::string suffix = std::to_string(j);
      suffix.insert(0, 1, '.');
      const std::size_t room =
          kMaxNameLength > suffix.size() ? kMaxNameLength - suffix.size() : 0;
      name = Utf8Prefix(cs->Name, room) + suffix;
    }
    TCadShape* n = AddShapeAt(cs->TypeCode(), name, cs->X1, cs->Y1);
    if (!n) continue;
    n->Assign(*cs);
    CopyElementData(*cs, *n);
    // Every pasted shape first follows the project node; the node != n test prevents a self-link
    // when a pasted TCadNET itself became item 0 of an empty drawing.
    if (TCadShape* node = ProjectNode(); node && node != n) n->SetParent(node);
    copies[cs] = n;
    pasted.push_back(n);
  }
  for (const auto& [cs, n] : copies) {
    for (auto [from, set] :
         {std::pair{cs->Parent(), &TCadShape::SetParent}, std::pair{cs->KUE(), &TCadShape::SetKUE},
          std::pair{cs->GEW(), &TCadShape::SetGEW}}) {
      auto it = copies.find(from);
      // Only links that stay inside the clipboard override the defaults; a null or outside target
      // is skipped.
      if (it != copies.end()) (n->*set)(it->second);
    }
  }
  return pasted;
}

// --- rows ------------------------------------------------------------------------------

std::vector<TShapeRow> TCadModel::ToShapeRows() const {
  std::vector<TShapeRow> rows;
  rows.reserve(shapes_.size());
  // The rows follow list order, item 0 included.
  for (const auto& s : shapes_) rows.push_back(ShapeToRow(*s));
  return rows;
}

TModRow TCadModel::ToModRow() const {
  TModRow r;
  // Settings is stored, not CurrentView, so an attached View's state is not written.
  const TCadView& v = Settings;
  r.OrgX = v.OrgX;
  r.OrgY = v.OrgY;
  r.Zoom = v.Zoom;
  r.GridMinor = v.GridMinor;
  r.GridMajor = v.GridMajor;
  r.GridColor = v.GridColor;
  r.ShowParent = v.ShowParent;
  r.ShowKUE = v.ShowKUE;
  r.ShowGEW = v.ShowGEW;
  r.FontCharSet = DrawingFont.CharSet;
  r.FontColor = DrawingFont.Color;
  r.FontSize = DrawingFont.Size;
  r.FontName = DrawingFont.Name;
  r.FontStyle = FontStyleText(DrawingFont);
  r.SelPenColor = v.SelPen.Color;
  r.SelPenMode = v.SelPen.Mode;
  r.SelPenWidth = v.SelPen.Width;
  r.AutoOeffnen = AutoOeffnen;
  r.AmRaster = AmRaster;
  r.ShowBUE = v.ShowBUE;
  r.ShowREG = v.ShowREG;
  r.ShowGrid = v.ShowGrid;
  return r;
}

void TCadModel::ApplyModRow(const TModRow& r, std::vector<std::string>* protocol) {
  TCadView& v = Settings;
  // The origin is taken only when both coordinates are finite.
  if (std::isfinite(r.OrgX) && std::isfinite(r.OrgY)) {
    v.lOrgX(r.OrgX);
    v.lOrgY(r.OrgY);
  } else if (protocol) {
    protocol->push_back("Ungültiger Ursprung der Zeichnung; der Ursprung wird beibehalten.");
  }
  // Zooms outside the open range (1e-17, 1e6) are rejected.
  if (r.Zoom > 1e-17 && r.Zoom < 1000000) {
    v.lZoom(r.Zoom);
  } else if (protocol) {
    protocol->push_back("Ungültiger Zoomfaktor der Zeichnung; der Zoomfaktor wird beibehalten.");
  }
  v.SetGridMinor(r.GridMinor);
  v.SetGridMajor(r.GridMajor);
  v.SetGridColor(r.GridColor);
  v.ShowParent = r.ShowParent;
  v.ShowKUE = r.ShowKUE;
  v.ShowGEW = r.ShowGEW;
  // These three fields are applied only when the row carries them; otherwise the current value
  // stays.
  if (r.ShowBUE) v.ShowBUE = *r.ShowBUE;
  if (r.ShowREG) v.ShowREG = *r.ShowREG;
  if (r.ShowGrid) v.ShowGrid = *r.ShowGrid;
  DrawingFont.CharSet = r.FontCharSet;
  DrawingFont.Color = r.FontColor;
  DrawingFont.Size = r.FontSize;
  DrawingFont.Name = r.FontName;
  SetFontStyleText(DrawingFont, r.FontStyle);
  v.SelPen.Color = r.SelPenColor;
  v.SelPen.Mode = r.SelPenMode;
  v.SelPen.Width = r.SelPenWidth;
  AutoOeffnen = r.AutoOeffnen;
  AmRaster = r.AmRaster;
}

TResult<void> TCadModel::FromRows(const TModRow* mod, const std::vector<TShapeRow>& rows,
                                  std::vector<std::string>* protocol) {
  Clear();
  if (mod) ApplyModRow(*mod, protocol);
  std::vector<TCadShape*> created;
  created.reserve(rows.size());
  for (std::size_t i = 0; i < rows.size(); ++i) {
    const TShapeRow& row = rows[i];
    TCadShape* s = AddShapeAt(row.Typ, row.Name, row.X1, row.Y1);
    if (!s) {
      // Clearing again means a failed load leaves an empty drawing, not a partial one; the row
      // number in the error is 1-based.
      Clear();
      return Fehler(TFehlerKind::Reference,
                    "Unbekannter Zeichnungstyp \"" + row.Typ + "\" in Zeile " + std::to_string(i + 1) + " (\"" +
                        row.Name + "\").",
                    {}, static_cast<int>(i + 1));
    }
    ApplyRow(*s, row);
    created.push_back(s);
  }
  for (TCadShape* s : created) {
    // The first TCadNET moves to index 0 so that ProjectNode finds it.
    if (dynamic_cast<TCadNET*>(s)) {
      MoveToIndex(s, 0);
      break;
    }
  }
  TCadShape* node = ProjectNode();
  // Links by name; an unknown name leaves the link empty. A link that would close a cycle
  // (only in a damaged file) is not made; a component then follows the project node.
  for (std::size_t i = 0; i < rows.size(); ++i) {
    // created[i] belongs to rows[i], because every row either made a shape or ended the load.
    TCadShape* s = created[i];
    auto link = [&](const std::string& name, bool (TCadShape::*set)(TCadShape*)) {
      // An unknown name gives nullptr, so the setter just clears the link.
      TCadShape* t = name.empty() ? nullptr : FindByName(name);
      if ((s->*set)(t)) return true;
      if (protocol) {
        protocol->push_back("Die Verbindung von " + s->Name + " zu " + name +
                            " würde einen Kreislauf schließen und wurde entfernt.");
      }
      (s->*set)(nullptr);
      return false;
    };
    // A component whose follow-on link failed falls back to the project node, and if that also
    // fails it gets no parent.
    if (!link(rows[i].Parent, &TCadShape::SetParent) && s->IsComponent() && node != s &&
        !s->SetParent(node)) {
      s->SetParent(nullptr);
    }
    link(rows[i].KUE, &TCadShape::SetKUE);
    link(rows[i].GEW, &TCadShape::SetGEW);
  }
  if (node) node->Selected = false;
  // Shapes that come out of loading selected are moved to the end with their order kept, which
  // restores the selected block; the project node stays at index 0.
  std::stable_partition(shapes_.begin() + (node ? 1 : 0), shapes_.end(),
                        [](const auto& s) { return !s->Selected; });
  return {};
}

}  // namespace lomira
