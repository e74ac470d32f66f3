// Undo by snapshots: the shape rows of a drawing together with copies of its elements' input
// data, taken before and after an editing command and put back on undo and redo.
#pragma once

#include <QUndoCommand>

#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "cad/rows.h"

namespace lomira {
class TK7Model;
class TElement;
}  // namespace lomira

namespace lomira::gui {

// A drawing as it stands: every shape as its row (attributes, links by name, selection mark)
// and every component's element input as a detached copy.
struct DrawingSnapshot {
  std::vector<TShapeRow> rows;
  std::vector<std::pair<std::string, std::shared_ptr<TElement>>> elements;  // by shape name

  static DrawingSnapshot Capture(const TK7Model& model);
  // Replaces the drawing's shapes and elements by the snapshot and runs the design pass.
  void Restore(TK7Model& model) const;
  // Same shapes, attributes, links and selection (element data are not compared).
  bool SameDrawing(const DrawingSnapshot& other) const { return rows == other.rows; }
};

// One editing command on the undo stack. It is pushed after the change was made, so its first
// redo does nothing; later redos and undos put the snapshots back and call `changed`.
class SnapshotCommand : public QUndoCommand {
 public:
  SnapshotCommand(const QString& text, TK7Model* model, DrawingSnapshot before, DrawingSnapshot after,
                  std::function<void()> changed);
  void undo() override;
  void redo() override;

 private:
  TK7Model* model_;
  DrawingSnapshot before_;
  DrawingSnapshot after_;
  std::function<void()> changed_;
  bool applied_ = true;
};

}  // namespace lomira::gui
