// Undo by snapshots: the shape rows of a drawing together with copies of its elements' input,
// taken before and after an editing command and put back on undo and redo.
#pragma once

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "cad/rows.h"

namespace lomira {

class TK7Model;
class TElement;

// A drawing as it stands: every shape as its row (attributes, links by name, selection mark)
// and every component's element input (with its location fields) as a detached copy.
struct TDrawingSnapshot {
  std::vector<TShapeRow> rows;
  std::vector<std::pair<std::string, std::shared_ptr<TElement>>> elements;  // by shape name

  static TDrawingSnapshot Capture(const TK7Model& model);
  // Replaces the drawing's shapes and elements by the snapshot and runs the design pass.
  void Restore(TK7Model& model) const;
  // Same shapes, attributes, links and selection (element input not compared).
  bool SameDrawing(const TDrawingSnapshot& other) const { return rows == other.rows; }
  // Same drawing and, shape by shape, the same element input: what an undo step must tell
  // apart.
  bool SameContent(const TDrawingSnapshot& other) const;
};

}  // namespace lomira
