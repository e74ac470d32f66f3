/*
 * Runs the DWD rain import as two file dialogs, one ImportDwdRain call and a message box. The
 * inputs are asked for first and the output name second; cancelling either returns an empty string
 * before anything is imported.
 */
#include "dialogs/rain_import_dialog.h"

#include <QFileDialog>
#include <QFileInfo>
#include <QMessageBox>

#include <string>
#include <vector>

#include "simulation/dwd_rain.h"

namespace lomira::gui {

QString ImportDwdRainInteractively(QWidget* parent, const QString& startFolder) {
  const QString title = QStringLiteral("Regenreihe importieren (DWD)");
  const QStringList inputs = QFileDialog::getOpenFileNames(
      parent, title, startFolder,
      QStringLiteral("DWD-Stationsdaten (*.zip *.txt);;Alle Dateien (*)"));
  if (inputs.isEmpty()) return {};
  // The save dialog starts in the folder of the first chosen input.
  const QString out = QFileDialog::getSaveFileName(
      parent, QStringLiteral("Regendatei speichern"), QFileInfo(inputs.front()).absolutePath(),
      QStringLiteral("Regendateien (*.REG);;Alle Dateien (*)"));
  if (out.isEmpty()) return {};
  std::vector<std::string> files;
  for (const QString& input : inputs) files.push_back(input.toStdString());
  const TResult<TDwdSeries> series = ImportDwdRain(files, out.toStdString(), {});
  if (!series) {
    QString text = QString::fromStdString(series.error().message);
    if (series.error().line > 0 && !text.contains(QStringLiteral("Zeile"))) {
      text += QStringLiteral(" (Zeile %1)").arg(series.error().line);
    }
    QMessageBox::warning(parent, title, text);
    return {};
  }
  QMessageBox::information(parent, title,
                           QString::fromStdString(RainImportSummary(*series)) +
                               QStringLiteral("\nRegendatei: %1\nLückenliste: %2")
                                   .arg(out, QString::fromStdString(GapListPathFor(out.toStdString()))));
  return out;
}

}  // namespace lomira::gui
