// The hydrological system model TK7Model: the drawing whose component shapes own elements,
// with the component operations, the name rules, the design pass and the run order.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "base/error.h"
#include "cad/model.h"
#include "model/project_tables.h"
#include "model/design_rain.h"
#include "model/element.h"
#include "model/hydrographs.h"
#include "script/interpreter.h"

namespace lomira {

class TNET;
class TREG;

// The name of the project node.
inline constexpr const char* kProjectNodeName = "geschlossenes Siedlungsgebiet";
// The longest component name, in characters.
inline constexpr std::size_t kMaxElementNameLength = 31;

// An entry of the alphabetical component list.
struct TElementListEntry {
  std::string Name;
  TCadShape* Shape = nullptr;
};

// A link the project file named to a component it does not hold; the link was dropped when
// the file was read.
struct TUnresolvedLink {
  std::string Component;  // the component whose link it was
  std::string Link;       // "Folgeelement", "Verbindung KUE zu", "Verbindung GEW zu"
  std::string Target;     // the name the file gave
};

// The computation order of a run: gauges and the other elements, each in post-order from the
// project node (every element after all elements that feed it).
struct TRunOrder {
  std::vector<TREG*> Gauges;
  std::vector<TElement*> Elements;
};

class TK7Model : public TCadModel {
 public:
  // kostra: the program's rain table; it must outlive the model.
  TK7Model(std::string name, const TKostraList& kostra, TCadView* view = nullptr);
  ~TK7Model() override;

  // --- project data owned by the model
  // The project's tables: field defaults of the project and the records of the component
  // whose editor is open.
  TDataModule1 Tables;
  // The project's hydrograph lists (nets index them by position).
  TSWGanglinien SWGanglinien = TSWGanglinien::BuiltIn();
  TFWGanglinien FWGanglinien = TFWGanglinien::BuiltIn();
  const TKostraList& Kostra() const { return *kostra_; }
  // The one script interpreter of the project, shared by all components: the pre-run check
  // compiles and test-runs with it, the run executes with it, a form's check button uses it.
  TbbInterpreter Interpreter;

  int ModificationCount = 0;        // raised by every editing action
  bool Loading = false;             // set while a file is read (no recalculation)
  bool OlderFormatImport = false;   // set while an older project is imported
  // Links of the last file read that named no component (emptied with the model).
  std::vector<TUnresolvedLink> UnresolvedLinks;
  // The collector of the last upstream collection (CollectUpstream); nullptr before the first.
  std::unique_ptr<TElement> SystemSum;

  // --- component list (alphabetical, without regard to case)
  const std::vector<TElementListEntry>& ElementList() const { return elementList_; }
  // The selected entry's shape, or nullptr.
  TCadShape* SelectedEntry() const { return selectedEntry_; }
  void SelectEntry(TCadShape* shape);
  // Adds an entry for a component read from a file or pasted (kept sorted).
  void AddToElementList(TCadShape* shape);
  int ElementListIndexOf(std::string_view name) const;  // case-insensitive, -1 if absent

  // --- components
  // The project node element (item 0), or nullptr.
  TNET* CurrentNet() const;
  // Appends the table records, creates element and shape of the normalised code at (x, y),
  // links the component to the project node (unless it is the node), counts the change and
  // selects its list entry. A new component's inputs are the project's defaults for new
  // components (F4 in the forms, the ".DEF" file), else the design defaults. A code without
  // element class gives a shape without element; an unknown shape code or a second project node
  // gives nullptr.
  TCadShape* AddComponent(const std::string& code, const std::string& name, double x, double y);
  // Creates a shape; a component shape gets the element of its code (a project node the
  // first row of the rain table) and a list entry. Used for pasted and inserted shapes.
  TCadShape* AddShapeAt(const std::string& code, const std::string& name, double x,
                        double y) override;
  // Binds an element to a shape (both ways); the shape takes ownership.
  void BindElement(TCadShape& shape, std::unique_ptr<TElement> element);
  // Unlinks the component (Parent links to it go to the project node, KUE/GEW are cleared),
  // removes it from the list and frees shape and element. The project node stays.
  void DeleteComponent(TCadShape* shape);
  void DeleteShape(TCadShape* s) override;
  // Deletes the selected block at the end of the list, then selects the project node,
  // recalculates twice and collects its upstream.
  void DeleteSelected() override;
  // Renames a component and its list entry (the name is trimmed; check it with CheckName).
  void RenameComponent(TCadShape* shape, const std::string& newName);
  // The refusal message for a proposed name, or "" when it is acceptable.
  std::string CheckName(const std::string& proposed) const;
  // Selects the named component in list and drawing, scrolls to it and collects its upstream.
  // Returns "Element <name> nicht gefunden!" when there is none, else "".
  std::string FindComponent(const std::string& name);
  // The element of the selected list entry, or nullptr.
  TElement* SelectedElement() const;
  // Frees every shape and element and clears the list.
  void ClearModel() { Clear(); }
  void Clear() override;

  // --- design
  // The design pass. From the project node (or nullptr): every component in post-order,
  // upstream first. From another shape: that shape and everything downstream of it (Parent,
  // KUE, GEW), each once and after its recalculated inflows.
  void Recalculate(TCadShape* start = nullptr);
  // The design of the whole system, as it runs after opening, importing, switching projects and
  // every editing command that changes the network: `Recalculate` from the project node twice.
  // The project node is the root and so calculated last, yet the elements upstream read what its
  // design sets (runoff coefficients from the design rain, the project's oxygen saturation) and
  // what downstream shapes summed up; the first pass brings those values up to date, the second
  // calculates every element with them. Values no longer change after the second pass, so a third
  // one gives the same bits.
  void DesignSystem();
  // A fresh SystemSum with the contributions of every shape linking to s (not for rain gauges:
  // they get an empty collector).
  void CollectUpstream(TCadShape* s);
  // Moves every selected component at the end of the list whose RW or HW is not 0 to
  // (RW, HW), keeping its size.
  void MoveToCoordinates();

  // --- run order
  TRunOrder ComputationOrder() const;
  // The shapes reachable upstream from root, each once, every shape after its upstream list
  // (iterative; damaged link cycles cannot make it loop).
  static std::vector<TCadShape*> PostOrder(TCadShape* root);

  // --- export
  // The system summary (tab-separated, CR LF line ends, UTF-8).
  std::string ExportSummary() const;
  // Writes the summary in Windows-1252 to a file (replaced atomically).
  TResult<void> ExportSummaryToFile(const std::string& path) const;
  // Class text of a type code in the summary ("MW-Netz", ...); the code itself otherwise.
  static std::string ClassText(const std::string& typeCode);

 protected:
  std::unique_ptr<TCadModel> CreateClipboardModel() const override;
  void CopyElementData(const TCadShape& from, TCadShape& to) override;
  void AfterSplitLink() override;

 private:
  void TakeNewComponentDefaults(TElement& element, const std::string& code, const std::string& name);
  void RemoveFromElementList(const TCadShape* shape);
  void CalculateShape(TCadShape* s);
  void SetupNode(TNET& node);

  const TKostraList* kostra_;
  std::vector<TElementListEntry> elementList_;
  TCadShape* selectedEntry_ = nullptr;
};

// The computation order of a run on a model (TK7Model::ComputationOrder).
inline TRunOrder ComputationOrder(const TK7Model& model) { return model.ComputationOrder(); }

}  // namespace lomira
