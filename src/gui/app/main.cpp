// Program start of the desktop program lomira21.
#include <QApplication>
#include <QCommandLineParser>
#include <QFileDialog>
#include <QLocale>
#include <QMessageBox>
#include <QTimer>

#include <cstdio>
#include <memory>

#include "app/main_window.h"
#include "cad/cad_view_widget.h"
#include "cad/demo_drawing.h"
#include "cad/drawing_export.h"
#include "cad/model.h"

namespace {

using lomira::gui::CadViewWidget;
using lomira::gui::MainWindow;

void ShowExportResult(MainWindow& window, const lomira::gui::ExportResult& result) {
  if (!result.ok()) {
    QApplication::beep();
    QMessageBox::warning(&window, QStringLiteral("Export"), result.error);
  } else if (result.reduced) {
    QMessageBox::information(
        &window, QStringLiteral("Export"),
        QStringLiteral("Das Bild wurde verkleinert, damit es höchstens %1 × %1 Pixel groß ist.")
            .arg(lomira::gui::kMaxBitmapSide));
  }
}

// The view commands of the menus that need nothing but the view and the drawing.
void ConnectViewCommands(MainWindow& window, CadViewWidget& view) {
  lomira::TCadView& v = view.view();
  const std::pair<QAction*, bool lomira::TCadView::*> flags[] = {
      {window.Ansicht_Abfluss, &lomira::TCadView::ShowParent},
      {window.Ansicht_KUE, &lomira::TCadView::ShowKUE},
      {window.Ansicht_BUE, &lomira::TCadView::ShowBUE},
      {window.Ansicht_GEW, &lomira::TCadView::ShowGEW},
      {window.Ansicht_REG, &lomira::TCadView::ShowREG},
      {window.Ansicht_Raster, &lomira::TCadView::ShowGrid}};
  for (const auto& [action, flag] : flags) {
    v.*flag = action->isChecked();
    QObject::connect(action, &QAction::toggled, &view, [&v, flag = flag](bool on) {
      v.*flag = on;
      v.Repaint();
    });
  }
  QObject::connect(window.Zoom_Gesamt, &QAction::triggered, &view, [&view] { view.zoomAll(); });
  QObject::connect(window.Zoom_Markierte, &QAction::triggered, &view,
                   [&view] { view.zoomSelected(); });
  for (QAction* action : window.Zoom_Prozent) {
    QObject::connect(action, &QAction::triggered, &view,
                     [&view, action] { view.setZoomPercent(action->data().toInt()); });
  }
  auto toClipboard = [&window, &view](lomira::gui::ExportKind kind) {
    if (!view.model()) return;
    ShowExportResult(window, lomira::gui::ExportDrawingToClipboard(*view.model(), view.view(), kind,
                                                                   &view.pictures()));
  };
  QObject::connect(window.Export_Metadatei, &QAction::triggered, &view,
                   [toClipboard] { toClipboard(lomira::gui::ExportKind::Vector); });
  QObject::connect(window.Export_Bitmap, &QAction::triggered, &view,
                   [toClipboard] { toClipboard(lomira::gui::ExportKind::Bitmap); });
  QObject::connect(window.Export_Datei, &QAction::triggered, &view, [&window, &view] {
    if (!view.model()) return;
    const QString file = QFileDialog::getSaveFileName(
        &window, QStringLiteral("Export"), QString(),
        QStringLiteral("SVG-Grafik (*.svg);;PNG-Bild (*.png);;BMP-Bild (*.bmp)"));
    if (file.isEmpty()) return;
    ShowExportResult(window, lomira::gui::ExportDrawingToFile(*view.model(), view.view(), file,
                                                              &view.pictures()));
  });
  // The status bar follows the mouse and every change of the view.
  auto lastMouse = std::make_shared<QPoint>();
  auto showStatus = [&window, &view, lastMouse] {
                     const QPoint at = *lastMouse;
                     lomira::gui::StatusValues s;
                     s.mouseX = view.worldAt(at).x();
                     s.mouseY = view.worldAt(at).y();
                     s.zoom = view.view().Zoom;
                     lomira::TCadModel* m = view.model();
                     const lomira::TCadShape* shape = view.shapeAt(at);
                     if (shape) {
                       s.elementName = QString::fromStdString(shape->Name);
                       s.x1 = shape->X1;
                       s.y1 = shape->Y1;
                       s.x2 = shape->X2;
                       s.y2 = shape->Y2;
                     } else if (m && m->ProjectNode()) {
                       s.elementName = QString::fromStdString(m->ProjectNode()->Name);
                     }
                     if (m) {
                       s.selectedCount = static_cast<int>(m->SelectedShapes().size());
                       s.shapeCount = m->Count() - (m->ProjectNode() ? 1 : 0);
                     }
                     window.setStatusValues(s);
  };
  QObject::connect(&view, &CadViewWidget::mouseMoved, &window,
                   [showStatus, lastMouse](const lomira::gui::CadMouseEvent& e) {
                     *lastMouse = e.screen;
                     showStatus();
                   });
  QObject::connect(&view, &CadViewWidget::viewChanged, &window, showStatus);
}

}  // namespace

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  QApplication::setApplicationName(QStringLiteral("Lomira21"));
  QApplication::setOrganizationName(QStringLiteral("Lomira21"));
  QApplication::setApplicationVersion(QStringLiteral(LOMIRA_VERSION));
  QGuiApplication::setDesktopFileName(QStringLiteral("de.lomira21.Lomira21"));
  // Numbers follow the user's locale; without a configured one the German form is used, which
  // every text of the program assumes (decimal comma).
  if (QLocale::system().language() == QLocale::C) QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));

  QCommandLineParser parser;
  parser.setApplicationDescription(QStringLiteral("QRT Lomira21"));
  parser.addHelpOption();
  parser.addVersionOption();
  QCommandLineOption screenshot(QStringLiteral("screenshot"),
                                QStringLiteral("Fenster als PNG-Datei speichern und beenden."),
                                QStringLiteral("datei"));
  parser.addOption(screenshot);
  QCommandLineOption demo(QStringLiteral("demo"),
                          QStringLiteral("Eine Beispielzeichnung zeigen."));
  parser.addOption(demo);
  parser.addPositionalArgument(QStringLiteral("projekt"), QStringLiteral("Zu öffnende Projektdatei (.L21)"));
  parser.process(app);

  lomira::gui::MainWindow window;

  // The drawing shown until the project code takes over: a new, empty project or the sample.
  auto drawing = std::make_unique<lomira::TCadModel>(parser.isSet(demo) ? "Beispiel" : "Neu");
  if (parser.isSet(demo)) {
    lomira::gui::BuildDemoDrawing(*drawing);
  } else {
    drawing->AddShapeAt("NET", "geschlossenes Siedlungsgebiet", 0, 0);
  }
  auto* view = new CadViewWidget;
  auto* navigator = new lomira::gui::CadNavigatorWidget(view);
  window.setDrawingView(view);
  window.setNavigatorView(navigator);
  view->setModel(drawing.get());
  ConnectViewCommands(window, *view);
  if (parser.isSet(demo)) window.setDrawingName(QStringLiteral("Beispiel"));
  window.show();
  if (parser.isSet(demo)) QTimer::singleShot(0, view, [view] { view->zoomAll(); });

  const QStringList projects = parser.positionalArguments();
  if (!projects.isEmpty()) {
    const QString project = projects.first();
    QTimer::singleShot(0, &window, [&window, project]() { emit window.projectOpenRequested(project); });
  }

  if (parser.isSet(screenshot)) {
    const QString file = parser.value(screenshot);
    QTimer::singleShot(300, &window, [&window, file]() {
      const bool ok = window.grab().save(file);
      if (!ok) std::fprintf(stderr, "Bildschirmfoto konnte nicht gespeichert werden: %s\n", qPrintable(file));
      QApplication::exit(ok ? 0 : 1);
    });
  }
  const int rc = QApplication::exec();
  view->setModel(nullptr);
  return rc;
}
