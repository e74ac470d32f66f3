/*
 * Captures a drawing for undo and redo and puts it back. Capture stores the model's shape rows
 * and, for each shape that has an element, a fresh element of the same type code holding a copy of
 * that element's input, keyed by shape name in model item order. Restore reloads the rows, copies
 * each stored input back into the element found under the same name, and then restores the
 * selection and reruns the design pass. SameContent compares two snapshots row by row and then
 * element by element at equal positions, so both must come from Capture.
 */
#include "project/drawing_snapshot.h"

#include "cad/shapes.h"
#include "model/element.h"
#include "model/k7model.h"

namespace lomira {

namespace {

// The element's input, with the location fields AssignFrom leaves to the target (a pasted
// copy keeps its own).
void CopyInput(TElement& to, const TElement& from) {
  // AssignFrom leaves the four Sum location fields to the target, so they are copied afterwards;
  // without this a restored element would keep the location of whatever element had its name.
  to.AssignFrom(from);
  to.Sum.RW = from.Sum.RW;
  to.Sum.HW = from.Sum.HW;
  to.Sum.GELAENDE = from.Sum.GELAENDE;
  to.Sum.STRASSE = from.Sum.STRASSE;
}

}  // namespace

TDrawingSnapshot TDrawingSnapshot::Capture(const TK7Model& model) {
  TDrawingSnapshot s;
  s.rows = model.ToShapeRows();
  for (int i = 0; i < model.Count(); ++i) {
    const TCadShape* shape = model.Items(i);
    const TElement* e = ElementOf(shape);
    // Shapes without an element, and type codes for which CreateElement yields nothing, are left
    // out, so elements can be shorter than the shape list.
    if (!e) continue;
    std::shared_ptr<TElement> copy = CreateElement(e->TypeCode());
    if (!copy) continue;
    CopyInput(*copy, *e);
    s.elements.emplace_back(shape->Name, std::move(copy));
  }
  return s;
}

void TDrawingSnapshot::Restore(TK7Model& model) const {
  // The selection is remembered by name because FromRows replaces the shapes and any pointer taken
  // before it would no longer be valid.
  const std::string selectedName = model.SelectedEntry() ? model.SelectedEntry()->Name : std::string();
  const int changes = model.ModificationCount;
  model.Loading = true;
  // The rows came from this drawing, so every type code is known and the load cannot fail.
  (void)model.FromRows(nullptr, rows);
  for (const auto& [name, element] : elements) {
    if (TElement* e = ElementOf(model.FindByName(name))) CopyInput(*e, *element);
  }
  model.Loading = false;
  // Whatever FromRows and the copies counted, a restore ends as exactly one change more than
  // before it.
  model.ModificationCount = changes + 1;
  TCadShape* entry = selectedName.empty() ? nullptr : model.FindByName(selectedName);
  // If the selected name is gone or nothing was selected, the first item is selected, and it stays
  // null only in an empty model.
  if (entry == nullptr && model.Count() > 0) entry = model.Items(0);
  model.SelectEntry(entry);
  model.DesignSystem();
  model.CollectUpstream(entry);
}

bool TDrawingSnapshot::SameContent(const TDrawingSnapshot& other) const {
  // The cheap row comparison runs first; elements are then compared pairwise by index, which
  // relies on both snapshots listing the shapes in the same order.
  if (!SameDrawing(other) || elements.size() != other.elements.size()) return false;
  for (std::size_t i = 0; i < elements.size(); ++i) {
    const auto& [name, e] = elements[i];
    const auto& [otherName, o] = other.elements[i];
    if (name != otherName || !e->SameInput(*o)) return false;
  }
  return true;
}

}  // namespace lomira
