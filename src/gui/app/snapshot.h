// Undo commands over drawing snapshots (the snapshot itself is core's TDrawingSnapshot).
#pragma once

#include <QString>
#include <QUndoCommand>

#include <functional>

#include "project/drawing_snapshot.h"

namespace lomira {
class TK7Model;
}  // namespace lomira

namespace lomira::gui {

using DrawingSnapshot = TDrawingSnapshot;

// One editing command on the undo stack. It is pushed after the change was made, so its first
// redo does nothing; later redos and undos put the snapshots back and call `changed`.
//
// A command with a merge key (say, the component and field a form edits) takes a following
// command with the same key into itself, so that typing into one field is one undo step; a
// merged command that ends where it began drops off the stack.
class SnapshotCommand : public QUndoCommand {
 public:
  SnapshotCommand(const QString& text, TK7Model* model, DrawingSnapshot before, DrawingSnapshot after,
                  std::function<void()> changed, QString mergeKey = {});
  void undo() override;
  void redo() override;
  int id() const override;
  bool mergeWith(const QUndoCommand* other) override;

 private:
  TK7Model* model_;
  DrawingSnapshot before_;
  DrawingSnapshot after_;
  std::function<void()> changed_;
  QString mergeKey_;
  bool applied_ = true;
};

}  // namespace lomira::gui
