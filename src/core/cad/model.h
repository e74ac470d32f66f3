// The drawing: the ordered shape list of a project with selection, links under the drainage
// rules, editing of the selection, clipboard and the conversion to and from table rows.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "base/error.h"
#include "cad/rows.h"
#include "cad/shapes.h"
#include "cad/view.h"

namespace lomira {

enum class TNudgeKey { Left, Up, Right, Down };

class TCadModel {
 public:
  // view may be nullptr; until one is set the drawing maps through its own Settings.
  explicit TCadModel(std::string name, TCadView* view = nullptr);
  virtual ~TCadModel();
  TCadModel(const TCadModel&) = delete;
  TCadModel& operator=(const TCadModel&) = delete;

  // The view used for all mapping: View when set, else Settings.
  const TCadView& CurrentView() const { return View ? *View : Settings; }
  TCadView& CurrentView() { return View ? *View : Settings; }

  // --- creation and lookup --------------------------------------------------------------
  // Creates a shape of type code with its lower-left corner at the world point of the pixel.
  virtual TCadShape* AddShape(const std::string& code, const std::string& name, int px, int py);
  // The same at a world point; appends unselected. nullptr for an unknown code.
  virtual TCadShape* AddShapeAt(const std::string& code, const std::string& name, double x,
                                double y);
  // Appends an existing shape (unselected) and takes ownership.
  TCadShape* Append(std::unique_ptr<TCadShape> shape);
  int Count() const { return static_cast<int>(shapes_.size()); }
  TCadShape* Items(int i) const { return shapes_.at(static_cast<std::size_t>(i)).get(); }
  int IndexOf(const TCadShape* s) const;
  // First shape whose name equals name exactly (case-sensitive), or nullptr.
  TCadShape* FindByName(const std::string& name) const;
  // A shape whose name equals name without regard to case (umlauts included).
  bool NameExists(const std::string& name) const;
  // Item 0 when it is the project node (TCadNET), else nullptr.
  TCadShape* ProjectNode() const;
  // The shape under a pick rectangle (screen), scanning from the top of the list.
  TCadShape* ShapeAt(const TRect& rect) const;
  TWorldBounds GetBounds(bool selectedOnly) const;

  // --- selection ------------------------------------------------------------------------
  void Select(TCadShape* s);
  void Deselect(TCadShape* s);
  void ToggleSelect(TCadShape* s);
  void SelectAll();
  void DeselectAll();
  bool AnySelected() const;
  // The selected block, from the last shape backwards.
  std::vector<TCadShape*> SelectedShapes() const;
  void SelectInWindow(const TRect& rect);
  void SelectCrossing(const TRect& rect);

  // --- links ----------------------------------------------------------------------------
  // Each returns the refusal messages in the order they arose (the caller shows each after a
  // warning beep); refusals by the rules are silent.
  std::vector<std::string> ConnectParent(TCadShape* target);
  std::vector<std::string> ConnectKUE(TCadShape* target, bool all);
  std::vector<std::string> ConnectBUE(TCadShape* target, bool all);
  std::vector<std::string> ConnectGEW(TCadShape* target, bool all);
  std::vector<std::string> ConnectREG(TCadShape* target, bool all);
  void ReleaseParent();
  void ReleaseInflows();
  void ReleaseKUE();
  void ReleaseGEW();
  void ReleaseAll();
  // Inserts a connector (or marker point) into a link of every selected shape: 1 follow-on,
  // 2 overflow, 3 water body, 4 tank overflow, 5 rain gauge.
  void SplitLink(int mode);

  // Follow-on and overflow rules (connectors are transparent).
  static bool ParentAllowed(const TCadShape* target, const TCadShape* source);
  static bool OverflowAllowed(const TCadShape* target, const TCadShape* source);

  // --- editing of the selection ---------------------------------------------------------
  void SetDirectionSelected(int d);
  void RotateSelected();
  void MirrorSelectedH();
  void MirrorSelectedV();
  void MoveSelected(int dx, int dy);
  void DragSelected(int dx, int dy);
  void NudgeSelected(TNudgeKey key, bool grow);
  void SendToBack();
  // Unlinks s from everything (inflow Parent links go to the project node), removes and frees
  // it. The project node itself is never deleted.
  virtual void DeleteShape(TCadShape* s);
  virtual void DeleteSelected();
  TShapeCounter CountSelected() const;

  // --- visibility -----------------------------------------------------------------------
  void HideComponents();
  void HideGraphics();
  void HideUnconnected();
  void HideSelectedWithUpstream();
  void ShowAll();
  // Moves the origin so that s comes into the view when it is outside.
  void ScrollIntoView(const TCadShape* s);

  // --- clipboard ------------------------------------------------------------------------
  // A new drawing "Zwischenablage" holding copies of the selection (reverse order) with the
  // links that stay inside the selection.
  std::unique_ptr<TCadModel> CopySelection();
  // Adds copies of the clipboard shapes with unique names and their links mapped to the new
  // shapes; returns the new shapes in clipboard order.
  std::vector<TCadShape*> Paste(const TCadModel& clipboard);

  // --- rows -----------------------------------------------------------------------------
  std::vector<TShapeRow> ToShapeRows() const;
  TModRow ToModRow() const;
  // Replaces the shapes by those of the rows (two passes: shapes, then links by name) and
  // restores the settings when mod is given. Problems that are mended go to protocol (German
  // lines); an unknown type code stops the load with an error.
  TResult<void> FromRows(const TModRow* mod, const std::vector<TShapeRow>& rows,
                         std::vector<std::string>* protocol = nullptr);
  // Restores the drawing's settings (Settings, DrawingFont, options) from a settings row:
  // origin and zoom directly (invalid values are kept out and reported), the grid through
  // the checking setters.
  void ApplyModRow(const TModRow& row, std::vector<std::string>* protocol = nullptr);
  // Removes and frees every shape (the hydrological drawing also frees its elements).
  virtual void Clear();

  std::string Name;
  TCadView* View = nullptr;
  TCadFont DrawingFont;
  TCadView Settings;
  bool AutoOeffnen = false;
  bool AmRaster = false;
  // Names of the components chosen for printing, in print order (stored in the ".PRL" file).
  std::vector<std::string> PrintSelection;

 protected:
  // Creates the empty drawing that receives a copy of the selection.
  virtual std::unique_ptr<TCadModel> CreateClipboardModel() const;
  // Copies the element data of a component (copy and paste); the base has none.
  virtual void CopyElementData(const TCadShape& /*from*/, TCadShape& /*to*/) {}
  // Runs after SplitLink (the hydrological drawing recalculates there).
  virtual void AfterSplitLink() {}
  // Removes s from the list and returns ownership; links are not touched.
  std::unique_ptr<TCadShape> Detach(TCadShape* s);
  void MoveToIndex(TCadShape* s, int index);

 private:
  void ClearShapes();
  std::vector<std::unique_ptr<TCadShape>> shapes_;
};

// Component-name comparison without regard to case (umlauts included).
bool SameNameIgnoringCase(const std::string& a, const std::string& b);

}  // namespace lomira
