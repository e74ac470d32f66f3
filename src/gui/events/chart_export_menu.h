// The pop-up menu of the result charts ("Als Bitmap in Zwischenablage exportieren", "Als
// Metafile in Zwischenablage exportieren", "Speichern..."): a bitmap is a PNG picture, a
// metafile an SVG drawing.
#pragma once

#include <QByteArray>
#include <QString>

#include <functional>

#include "app/ui_hooks.h"

class QWidget;

namespace lomira::gui {

// The widget drawn as a PNG picture and as an SVG drawing.
QByteArray widgetPng(QWidget& widget);
QByteArray widgetSvg(QWidget& widget, const QString& title);

// To the clipboard: the PNG picture, or the SVG drawing (with the picture beside it for
// programs that take no SVG).
void copyWidgetBitmap(QWidget& widget);
void copyWidgetMetafile(QWidget& widget, const QString& title);

// "Speichern...": .png or .svg by the extension (any case), written to a temporary file and
// renamed over the target; any other extension: "Ungültiges Dateiformat". False when nothing
// was written (the message was shown).
bool saveWidgetPicture(QWidget& widget, const QString& file, const QString& title, UiHooks& hooks);

// What the menu of one chart needs: the widget that is drawn, whether it is shown now (the
// event view's table mode hides it and the menu does not open) and whether it holds points.
struct ChartMenuSource {
  std::function<QWidget*()> picture;
  std::function<bool()> shown;
  std::function<bool()> hasPoints;
  std::function<QString()> title;
};

// Opens the pop-up menu of a chart on a right click on `area`.
void attachChartMenu(QWidget* area, ChartMenuSource source, UiHooks hooks);

}  // namespace lomira::gui
