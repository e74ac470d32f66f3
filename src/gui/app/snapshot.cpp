/*
 * Captures a drawing as its shape rows plus a copy of the element behind each shape, and puts such
 * a capture back into a model. SnapshotCommand holds a before and an after capture, restoring one
 * on undo and the other on redo. Restore reloads the rows, then copies the element data back by
 * shape name.
 */
#include "app/snapshot.h"

#include "cad/shapes.h"
#include "model/element.h"
#include "model/k7model.h"

namespace lomira::gui {

DrawingSnapshot DrawingSnapshot::Capture(const TK7Model& model) {
  DrawingSnapshot s;
  s.rows = model.ToShapeRows();
  for (int i = 0; i < model.Count(); ++i) {
    const TCadShape* shape = model.Items(i);
    const TElement* e = ElementOf(shape);
    if (!e) continue;
    // The copy comes from CreateElement with the same type code, so the snapshot owns its own
    // element; shapes without an element are skipped here, though their rows still restore.
    std::shared_ptr<TElement> copy = CreateElement(e->TypeCode());
    if (!copy) continue;
    copy->AssignFrom(*e);
    s.elements.emplace_back(shape->Name, std::move(copy));
  }
  return s;
}

void DrawingSnapshot::Restore(TK7Model& model) const {
  // The selection is kept as a name and looked up again after the rows are reloaded.
  const std::string selectedName = model.SelectedEntry() ? model.SelectedEntry()->Name : std::string();
  const int changes = model.ModificationCount;
  model.Loading = true;
  // The rows came from this drawing, so every type code is known and the load cannot fail.
  (void)model.FromRows(nullptr, rows);
  for (const auto& [name, element] : elements) {
    if (TElement* e = ElementOf(model.FindByName(name))) e->AssignFrom(*element);
  }
  model.Loading = false;
  // The count is based on the value from before the load, so whatever the load did to it, one
  // restore adds exactly one modification.
  model.ModificationCount = changes + 1;
  TCadShape* entry = selectedName.empty() ? nullptr : model.FindByName(selectedName);
  // When nothing was selected or the named shape is gone, the first shape is selected; an empty
  // drawing selects nullptr.
  if (entry == nullptr && model.Count() > 0) entry = model.Items(0);
  model.SelectEntry(entry);
  model.DesignSystem();
  model.CollectUpstream(entry);
}

SnapshotCommand::SnapshotCommand(const QString& text, TK7Model* model, DrawingSnapshot before,
                                 DrawingSnapshot after, std::function<void()> changed)
    : QUndoCommand(text),
      model_(model),
      before_(std::move(before)),
      after_(std::move(after)),
      changed_(std::move(changed)) {}

void SnapshotCommand::undo() {
  before_.Restore(*model_);
  // Cleared so that the next redo restores after_ instead of returning early.
  applied_ = false;
  if (changed_) changed_();
}

void SnapshotCommand::redo() {
  if (applied_) return;  // the change is already in the drawing when the command is pushed
  after_.Restore(*model_);
  applied_ = true;
  if (changed_) changed_();
}

}  // namespace lomira::gui
