/*
 * Turns a widget into PNG bytes through grab() and into SVG bytes by painting it onto a
 * QSvgGenerator that writes to an in-memory buffer. Those bytes go either to the clipboard or,
 * through saveWidgetPicture, to a file, with the format picked by the extension and the file
 * written atomically. attachChartMenu rebuilds the entry list from ChartMenu on every right click.
 * Each action asks source.picture() for the widget only when it fires.
 */
#include "events/chart_export_menu.h"

#include <QApplication>
#include <QBuffer>
#include <QClipboard>
#include <QMenu>
#include <QMimeData>
#include <QPainter>
#include <QSvgGenerator>
#include <QWidget>

#include "data/atomic_file.h"
#include "views/chart_export.h"

namespace lomira::gui {

QByteArray widgetPng(QWidget& widget) {
  QByteArray bytes;
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::WriteOnly);
  widget.grab().save(&buffer, "PNG");
  return bytes;
}

QByteArray widgetSvg(QWidget& widget, const QString& title) {
  QByteArray bytes;
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::WriteOnly);
  QSvgGenerator svg;
  svg.setOutputDevice(&buffer);
  // Size and view box are both the widget's pixel size, so drawing coordinates map one to one.
  svg.setSize(widget.size());
  svg.setViewBox(QRect(QPoint(0, 0), widget.size()));
  svg.setTitle(title);
  svg.setDescription(QStringLiteral("QRT Lomira21"));
  QPainter painter(&svg);
  // Only DrawChildren is passed, so the widget's window background is not painted into the
  // drawing.
  widget.render(&painter, QPoint(), QRegion(), QWidget::DrawChildren);
  // Ending the painter completes the SVG output before the bytes are returned.
  painter.end();
  return bytes;
}

void copyWidgetBitmap(QWidget& widget) { QApplication::clipboard()->setImage(widget.grab().toImage()); }

void copyWidgetMetafile(QWidget& widget, const QString& title) {
  // Holds both the SVG and a bitmap; the clipboard takes ownership of the mime data.
  auto* data = new QMimeData;
  data->setData(QStringLiteral("image/svg+xml"), widgetSvg(widget, title));
  data->setImageData(widget.grab().toImage());
  QApplication::clipboard()->setMimeData(data);
}

bool saveWidgetPicture(QWidget& widget, const QString& file, const QString& title, UiHooks& hooks) {
  QByteArray bytes;
  switch (ChartFileKindOf(file.toStdString())) {
    case TChartFileKind::Png: bytes = widgetPng(widget); break;
    case TChartFileKind::Svg: bytes = widgetSvg(widget, title); break;
    // Nothing is written for an unknown extension; the warning explains why.
    case TChartFileKind::Invalid:
      hooks.warn(QString::fromUtf8(kInvalidChartFile));
      return false;
  }
  if (auto ok = WriteFileAtomically(file.toStdString(), std::string_view(bytes.constData(), static_cast<std::size_t>(bytes.size())));
      !ok) {
    hooks.warn(QString::fromStdString(ok.error().message));
    return false;
  }
  return true;
}

void attachChartMenu(QWidget* area, ChartMenuSource source, UiHooks hooks) {
  area->setContextMenuPolicy(Qt::CustomContextMenu);
  QObject::connect(area, &QWidget::customContextMenuRequested, area, [area, source, hooks](const QPoint& at) mutable {
    // Rebuilt on every click, so whether the chart is shown and holds points reflects its current
    // state; an empty list means no menu.
    const auto entries = ChartMenu(source.shown(), source.hasPoints());
    if (entries.empty()) return;  // the chart is hidden: no menu
    QMenu menu(area);
    menu.setObjectName(QStringLiteral("GrafikMenue"));
    for (const TChartMenuEntry& e : entries) {
      QAction* action = menu.addAction(QString::fromStdString(e.Text));
      action->setEnabled(e.Enabled);
      // Each action copies the source, the hooks and its own kind, so the handler works without
      // the loop variables.
      QObject::connect(action, &QAction::triggered, area, [source, hooks, kind = e.Action]() mutable {
        QWidget* picture = source.picture();
        // When there is no widget to draw, the action does nothing.
        if (picture == nullptr) return;
        switch (kind) {
          case TChartMenuAction::Bitmap: copyWidgetBitmap(*picture); break;
          case TChartMenuAction::Metafile: copyWidgetMetafile(*picture, source.title()); break;
          case TChartMenuAction::Save: {
            const QString file = hooks.saveFileName(QStringLiteral("Grafik speichern"), QString::fromUtf8(kChartFileFilter));
            if (!file.isEmpty()) saveWidgetPicture(*picture, file, source.title(), hooks);
            break;
          }
        }
      });
    }
    hooks.popup(menu, area->mapToGlobal(at));
  });
}

}  // namespace lomira::gui
