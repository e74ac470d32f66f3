// Opening the component forms from the main window, the result bar and the form pictures.
#include "forms/form_launcher.h"

#include <QApplication>
#include <QPainter>
#include <QPixmap>
#include <QPlainTextEdit>
#include <QTabBar>
#include <QTabWidget>
#include <QTreeWidget>
#include <QUndoStack>

#include <cstdio>
#include <memory>

#include "app/main_controller.h"
#include "app/main_window.h"
#include "cad/cad_view_widget.h"
#include "app/snapshot.h"
#include "design/result_lists.h"
#include "forms/component_form.h"
#include "forms/form_lists.h"
#include "forms/form_session.h"
#include "model/k7model.h"
#include "project/user_address.h"
#include "simulation/run_control.h"
#include "tools/tool_commands.h"

namespace lomira::gui {

namespace {

QString Q(const std::string& s) { return QString::fromStdString(s); }

std::function<void(ComponentForm&)>& Observer() {
  static std::function<void(ComponentForm&)> observer;
  return observer;
}

TCadShape* EditorShape(TK7Model& m, TCadShape* shape) {
  if (shape && m.IndexOf(shape) >= 0) return shape;
  const auto selected = m.SelectedShapes();
  if (!selected.empty()) return selected.back();
  return m.ProjectNode();
}

void FillList(QTreeWidget* list, const TResultList& rows) {
  list->clear();
  for (const TResultBarRow& r : rows) {
    auto* item = new QTreeWidgetItem(list, {Q(r.Caption), Q(r.Text), Q(r.Unit)});
    item->setTextAlignment(1, Qt::AlignRight | Qt::AlignVCenter);
  }
}

// A structure's proof in the three columns of the result bar; a symbol goes with its caption.
TResultList ProofList(const TElement& e) {
  TResultList rows;
  for (const auto& r : OwnResultTable(e).Rows) {
    TResultBarRow row;
    row.Caption = r[1].empty() ? r[0] : r[0] + " " + r[1];
    row.Text = r[2];
    row.Unit = r[3];
    rows.push_back(std::move(row));
  }
  return rows;
}

}  // namespace

void setFormObserver(std::function<void(ComponentForm&)> observer) { Observer() = std::move(observer); }

void openEditor(MainController& controller, TCadShape* shape) {
  TK7Model* m = controller.model();
  if (!m) return;
  // A form writes its inputs into the model at every keystroke: not while a run reads it.
  if (const auto refusal = EditRefusal(*m)) {
    controller.hooks().warn(Q(*refusal));
    return;
  }
  TCadShape* s = EditorShape(*m, shape);
  if (!s) return;
  if (!s->IsComponent() || !ElementOf(s)) {
    controller.graphicProperties();
    return;
  }
  // The result bar follows the component being edited.
  if (m->SelectedEntry() != s) {
    const int entry = m->ElementListIndexOf(s->Name);
    if (entry >= 0) controller.chooseEntry(entry);
  }
  const DrawingSnapshot before = DrawingSnapshot::Capture(*m);
  const int changes = m->ModificationCount;
  // The street list of tab "Lage" comes from the street file when the project has none yet.
  const TAppPaths& paths = controller.session().Paths();
  if (m->Tables.CDSStrassen.TotalCount() == 0) (void)LoadStrassen(paths, m->Tables.CDSStrassen);
  TFormSession session(*m, *s);
  ComponentForm form(session, FormFor(session.TypeCode()), &controller.window());
  form.appPaths = paths;
  form.askText = [&controller](const QString& title, const QString& label) {
    return controller.hooks().askText ? controller.hooks().askText(title, label, QString()) : std::nullopt;
  };
  QObject::connect(&form, &ComponentForm::recalculated, &controller, [&controller] { controller.refreshResults(); });
  form.warn = controller.hooks().warn;
  MainWindow& w = controller.window();
  form.setFlowSideTitle(w.TabControl1->tabText(w.resultSide()));
  form.toggleFlowSide = [&w] {
    w.TabControl1->setCurrentIndex(1 - w.resultSide());  // the window refreshes its result bar
    return w.TabControl1->tabText(w.resultSide());
  };
  form.newHydrograph = [&controller, m](TGanglinienArt art) { return ExecGanglinienEditor(controller, *m, art); };
  // The rows renamed in the rain dialog are renamed in the form's records too, so that
  // "Abbrechen" does not go back to a row name that no longer exists.
  form.chooseRainRow = [&controller, &session](const QString& row) {
    std::vector<TKostraUmbenennung> renamed;
    std::optional<QString> chosen = ChooseRainRow(controller, row, &renamed);
    if (chosen) session.FollowRainRenames(renamed);
    return chosen;
  };
  if (Observer()) Observer()(form);
  const int result = controller.hooks().execDialog(form);
  // The title blocks show the project node's number, name, variant, client and date.
  if (result == QDialog::Accepted && session.Closed() && s == m->ProjectNode()) RefillTitleBlocks(controller, *m);
  if (result == QDialog::Accepted && session.Closed() && m->ModificationCount != changes) {
    DrawingSnapshot after = DrawingSnapshot::Capture(*m);
    controller.undoStack()->push(new SnapshotCommand(QStringLiteral("Editieren ") + Q(s->Name), m, before,
                                                     std::move(after), [&controller] { controller.refreshAll(); }));
  }
  if (m->IndexOf(s) >= 0) m->CollectUpstream(s);
  controller.refreshAll();
}

void fillResultBar(MainWindow& w, TK7Model& model, const TElement* e, int side) {
  QTreeWidget* lists[] = {w.ListViewRW,  w.ListViewRUEB, w.ListViewTW,  w.ListViewEST,
                          w.ListViewRUE, w.ListViewRKB,  w.ListViewNET, w.ListViewKEZ};
  for (QTreeWidget* list : lists) list->clear();
  w.Memo1->clear();
  if (!e) return;
  const std::string code = e->TypeCode();
  // "Zufluss" shows what arrives from upstream; the component's own lists belong to its outflow.
  const TElement* shown = e;
  if (side == 0 && e->Shape) {
    model.CollectUpstream(e->Shape);
    if (model.SystemSum) shown = model.SystemSum.get();
  }
  const TResultBar bar = ResultBarFor(*shown);
  FillList(w.ListViewTW, bar.ShowDryWeather ? bar.DryWeather : TResultList{});
  FillList(w.ListViewRW, bar.ShowRainWater ? bar.RainWater : TResultList{});
  FillList(w.ListViewKEZ, bar.Net);
  FillList(w.ListViewNET, bar.Project);
  QTreeWidget* own = nullptr;
  if (shown == e) {
    if (code == "RUB") own = w.ListViewRUEB;
    if (code == "RU") own = w.ListViewRUE;
    if (code == "RKB") own = w.ListViewRKB;
    if (code == "EST") own = w.ListViewEST;
    if (own) FillList(own, code == "EST" ? bar.Own : ProofList(*e));
  }
  // Only the lists that have rows are offered.
  QTreeWidget* first = nullptr;
  for (QTreeWidget* list : lists) {
    const int i = w.ResultTabs->indexOf(list);
    const bool used = list->topLevelItemCount() > 0;
    w.ResultTabs->setTabVisible(i, used);
    if (used && !first) first = list;
  }
  QStringList notes;
  for (const std::string& line : e->Messages) notes.append(Q(line));
  w.Memo1->setPlainText(notes.join(QLatin1Char('\n')));
  QWidget* current = w.ResultTabs->currentWidget();
  const bool currentShown = current == w.Memo1 || (w.ResultTabs->isTabVisible(w.ResultTabs->indexOf(current)));
  if (own && own->topLevelItemCount() > 0) {
    if (current != w.Memo1) w.ResultTabs->setCurrentWidget(own);
  } else if (!currentShown && first) {
    w.ResultTabs->setCurrentWidget(first);
  }
}

int grabComponentForm(MainController& controller, const QString& name, const QString& file, const QString& tab) {
  TK7Model* m = controller.model();
  const int entry = m ? m->ElementListIndexOf(name.toStdString()) : -1;
  TCadShape* shape = entry >= 0 ? m->ElementList()[static_cast<std::size_t>(entry)].Shape : nullptr;
  if (!shape || !ElementOf(shape)) {
    std::fprintf(stderr, "Komponente \"%s\" ist im Projekt nicht vorhanden.\n", qPrintable(name));
    return 1;
  }
  QApplication::processEvents();
  controller.view().zoomAll();
  controller.chooseEntry(entry);
  bool saved = false;
  // The form is shown instead of run: grabbed on top of the main window, then cancelled.
  const auto hooks = controller.hooks().execDialog;
  controller.hooks().execDialog = [&](QDialog& dialog) {
    // The window is taken before the form shows, then the form is drawn on it.
    controller.view().zoomAll();
    controller.refreshAll();
    QApplication::processEvents();
    QPixmap window = controller.window().grab();
    if (auto* f = qobject_cast<ComponentForm*>(&dialog); f && !tab.isEmpty()) {
      for (QTabWidget* tabs : {f->inputTabs(), f->resultTabs()}) {
        for (int i = 0; i < tabs->count(); ++i) {
          if (tabs->tabText(i) == tab) tabs->setCurrentIndex(i);
        }
      }
    }
    dialog.show();
    QApplication::processEvents();
    const QPixmap form = dialog.grab();
    {
      QPainter p(&window);
      const QPoint at((window.width() - form.width()) / 2, std::max(0, (window.height() - form.height()) / 2));
      p.fillRect(QRect(at, form.size()).adjusted(-1, -1, 1, 1), Qt::darkGray);
      p.drawPixmap(at, form);
    }
    saved = window.save(file);
    dialog.reject();
    return static_cast<int>(QDialog::Rejected);
  };
  openEditor(controller, shape);
  controller.hooks().execDialog = hooks;
  if (!saved) {
    std::fprintf(stderr, "Bildschirmfoto konnte nicht gespeichert werden: %s\n", qPrintable(file));
    return 1;
  }
  return 0;
}

}  // namespace lomira::gui
