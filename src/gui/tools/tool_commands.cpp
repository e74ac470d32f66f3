// The design tools' menu commands and what they change in the open projects.
#include "tools/tool_commands.h"

#include <QAction>
#include <QApplication>
#include <QDialog>

#include "app/main_controller.h"
#include "app/main_window.h"
#include "cad/shapes.h"
#include "design/kostra_editor.h"
#include "model/element.h"
#include "model/k7model.h"
#include "model/nodes.h"
#include "project/user_address.h"
#include "tools/address_dialog.h"
#include "tools/ganglinien_dialog.h"
#include "tools/kostra_dialog.h"
#include "tools/regio_dialog.h"
#include "tools/upn_window.h"

namespace lomira::gui {

namespace {

// Converts core strings to QString as UTF-8.
QString Q(const std::string& text) { return QString::fromStdString(text); }

// Collects the model items that carry an element; items for which ElementOf gives null are
// skipped.
std::vector<TElement*> ElementsOf(TK7Model& model) {
  std::vector<TElement*> elements;
  for (int i = 0; i < model.Count(); ++i)
    if (TElement* e = ElementOf(model.Items(i))) elements.push_back(e);
  return elements;
}

// If the address cannot be loaded, an empty TAdresse is used without a warning, unlike
// ApplyUserData.
TAdresse CurrentAddress(MainController& controller) {
  const auto loaded = LoadAdresse(controller.session().Paths());
  return loaded ? *loaded : TAdresse{};
}

void Recalculate(TK7Model& model) {
  // Twice, as after every change of design data: the second pass sees the first's sums.
  model.Recalculate();
  model.Recalculate();
}

// The address is saved before it is applied. If saving fails, no open project is changed. Each
// project's address table is refilled, but its modification count rises only when at least one
// title block was filled.
void EditAddress(MainController& controller, QWidget* parent) {
  TProjectSession& session = controller.session();
  AddressDialog dialog(CurrentAddress(controller), parent);
  if (controller.hooks().execDialog(dialog) != QDialog::Accepted) return;
  const TAdresse address = dialog.address();
  if (auto saved = SaveAdresse(session.Paths(), address); !saved) {
    controller.hooks().warn(Q(saved.error().message));
    return;
  }
  for (int i = 0; i < session.Count(); ++i) {
    TK7Model& model = *session.Project(i).Model;
    FillAddressTable(model.Tables.CDSAdresse, address);
    if (FillTitleBlocks(model, address) > 0) ++model.ModificationCount;
  }
  controller.refreshAll();
}

// The design rain comes from the current project node, else from the table's first row, else from
// an empty TSpenden.
void OpenRegio(MainController& controller, QWidget* parent) {
  TK7Model* model = controller.model();
  const TNET* node = model ? model->CurrentNet() : nullptr;
  const TKostraList& table = controller.session().Kostra();
  TSpenden rain = node ? node->DesignRain : (table.Count() > 0 ? table.Item(0) : TSpenden{});
  RegioDialog dialog(rain, parent);
  dialog.warn = [&controller](const QString& text) { controller.hooks().warn(text); };
  controller.hooks().execDialog(dialog);
}

}  // namespace

// told is static, so a failed address load is reported at most once per program run. The model
// still gets an empty address. The street list is loaded only into an empty table, and a load
// failure is ignored.
void ApplyUserData(MainController& controller, TK7Model& model) {
  const TAppPaths& paths = controller.session().Paths();
  const auto address = LoadAdresse(paths);
  if (!address) {
    static bool told = false;
    if (!told) controller.hooks().warn(Q(address.error().message));
    told = true;
  }
  if (model.Tables.CDSStrassen.TotalCount() == 0) (void)LoadStrassen(paths, model.Tables.CDSStrassen);
  const TAdresse a = address ? *address : TAdresse{};
  FillAddressTable(model.Tables.CDSAdresse, a);
  FillTitleBlocks(model, a);
}

int RefillTitleBlocks(MainController& controller, TK7Model& model) {
  return FillTitleBlocks(model, CurrentAddress(controller));
}

namespace {

// After "OK" in the rain dialog: renamed rows are followed, project nodes take their rows'
// values (the current project's node the chosen row when nodeTakesChoice), and every changed
// project is recalculated.
void TakeRainTableChanges(MainController& controller, const KostraDialog& dialog, bool nodeTakesChoice) {
  // Each open project goes through the same steps: apply the renames to its elements, then update
  // its node's copy of the row. A project is recalculated only if something changed.
  TProjectSession& session = controller.session();
  TK7Model* current = controller.model();
  TKostraList& table = session.Kostra();
  for (int i = 0; i < session.Count(); ++i) {
    TK7Model& model = *session.Project(i).Model;
    int changed = FollowRainRenames(dialog.renames(), ElementsOf(model));
    // A project node keeps a copy of its row: it takes the row's values as they are now.
    if (TNET* projectNode = model.CurrentNet()) {
      // Only the current project and only with nodeTakesChoice switches to the chosen row; the
      // others look up their own row by name.
      const bool chosen = nodeTakesChoice && &model == current;
      const TSpenden* row = table.Find(chosen ? dialog.result().toStdString() : projectNode->DesignRain.Name);
      // A row is copied only if Name, n or R differs. If no row is found, the node is left
      // unchanged. For example, a node on row "A" whose n was edited takes the new values and
      // counts as one change.
      if (row && (row->Name != projectNode->DesignRain.Name || row->n != projectNode->DesignRain.n ||
                  row->R != projectNode->DesignRain.R)) {
        projectNode->SetDesignRain(*row);
        ++changed;
      }
    }
    if (changed > 0) {
      ++model.ModificationCount;
      Recalculate(model);
    }
  }
}

}  // namespace

// Without a current project node, the dialog opens with an empty name.
bool EditRainTable(MainController& controller) {
  TK7Model* current = controller.model();
  TNET* node = current ? current->CurrentNet() : nullptr;
  const QString given = node ? Q(node->DesignRain.Name) : QString();
  KostraDialog dialog(controller.session().Kostra(), given, &controller.window());
  dialog.warn = [&controller](const QString& text) { controller.hooks().warn(text); };
  if (controller.hooks().execDialog(dialog) != QDialog::Accepted) return false;
  TakeRainTableChanges(controller, dialog, true);
  controller.refreshAll();
  return true;
}

std::optional<QString> ChooseRainRow(MainController& controller, const QString& rowName,
                                     std::vector<TKostraUmbenennung>* renamed) {
  // Uses the active modal widget as parent, so the dialog stacks above the form that opened it.
  KostraDialog dialog(controller.session().Kostra(), rowName, QApplication::activeModalWidget());
  dialog.warn = [&controller](const QString& text) { controller.hooks().warn(text); };
  if (controller.hooks().execDialog(dialog) != QDialog::Accepted) return std::nullopt;
  TakeRainTableChanges(controller, dialog, false);
  if (renamed) *renamed = dialog.renames();
  return dialog.result();
}

// Tagesgang edits the SW list and every other kind edits the FW list. The model counts as modified
// whenever the dialog is accepted.
int ExecGanglinienEditor(MainController& controller, TK7Model& model, TGanglinienArt art) {
  std::unique_ptr<GanglinienDialog> dialog =
      art == TGanglinienArt::Tagesgang
          ? std::make_unique<GanglinienDialog>(model.SWGanglinien, &controller.window())
          : std::make_unique<GanglinienDialog>(model.FWGanglinien, &controller.window());
  dialog->warn = [&controller](const QString& text) { controller.hooks().warn(text); };
  if (controller.hooks().execDialog(*dialog) != QDialog::Accepted) return -1;
  ++model.ModificationCount;
  return dialog->added();
}

// The controller is the context object of every connection, so the connections end when the
// controller is destroyed.
void ConnectToolCommands(MainWindow& window, MainController& controller) {
  MainController* c = &controller;
  QWidget* parent = &window;
  QObject::connect(window.action(u"Zusaetzlich_RegenEditor"), &QAction::triggered, c, [c] { EditRainTable(*c); });
  QObject::connect(window.action(u"Zusaetzlich_Regio"), &QAction::triggered, c, [c, parent] { OpenRegio(*c, parent); });
  QObject::connect(window.action(u"Zusaetzlich_UPN"), &QAction::triggered, c, [parent] { ShowUpnRechner(parent); });
  QObject::connect(window.action(u"Kunde_Adresse"), &QAction::triggered, c, [c, parent] { EditAddress(*c, parent); });
  // The hydrograph editor from the menu adds to the current project's lists.
  const auto hydrograph = [c](TGanglinienArt art) {
    // Refreshes only when there is a current model and the editor returned a position, which
    // happens only after acceptance.
    if (TK7Model* model = c->model(); model && ExecGanglinienEditor(*c, *model, art) >= 0) c->refreshAll();
  };
  QObject::connect(window.action(u"Zusaetzlich_GanglinienSW"), &QAction::triggered, c,
                   [hydrograph] { hydrograph(TGanglinienArt::Tagesgang); });
  QObject::connect(window.action(u"Zusaetzlich_GanglinienFW"), &QAction::triggered, c,
                   [hydrograph] { hydrograph(TGanglinienArt::Jahresgang); });
  // Marks each of the six connected actions as no longer pending.
  for (QAction* action : {window.action(u"Zusaetzlich_RegenEditor"), window.action(u"Zusaetzlich_Regio"), window.action(u"Zusaetzlich_UPN"),
                          window.action(u"Kunde_Adresse"), window.action(u"Zusaetzlich_GanglinienSW"),
                          window.action(u"Zusaetzlich_GanglinienFW")})
    MainWindow::markPending(action, false);
}

}  // namespace lomira::gui
