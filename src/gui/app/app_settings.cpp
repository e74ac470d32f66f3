/*
 * Keeps the recent projects, the last folder of each dialog kind and the main window's geometry
 * and state in QSettings. Each call opens a fresh QSettings, so reads see the latest writes.
 * Recent entries are filtered to existing files on both reading and writing.
 */
#include "app/app_settings.h"

#include <QDir>
#include <QFileInfo>
#include <QSettings>

namespace lomira::gui {

namespace {

const QString kRecentKey = QStringLiteral("RecentProjects");
// Folder keys are this group plus the dialog kind, e.g. "Folders/Export".
const QString kFolderGroup = QStringLiteral("Folders/");
const QString kGeometryKey = QStringLiteral("MainWindow/geometry");
const QString kStateKey = QStringLiteral("MainWindow/state");

// A directory at the path does not count.
bool IsExistingFile(const QString& path) {
  const QFileInfo info(path);
  return info.exists() && info.isFile();
}

}  // namespace

QStringList AppSettings::recentProjects() const {
  QStringList shown;
  for (const QString& path : QSettings().value(kRecentKey).toStringList()) {
    if (IsExistingFile(path)) shown.append(path);
  }
  return shown;
}

void AppSettings::addRecentProject(const QString& path) {
  // Cleaning makes "dir/../p.L21" and its plain absolute form one entry, so the duplicate is
  // dropped.
  const QString absolute = QDir::cleanPath(QFileInfo(path).absoluteFilePath());
  QStringList list{absolute};
  for (const QString& old : QSettings().value(kRecentKey).toStringList()) {
    if (old != absolute && IsExistingFile(old)) list.append(old);
  }
  while (list.size() > kMaxRecentProjects) list.removeLast();
  QSettings().setValue(kRecentKey, list);
}

void AppSettings::clearRecentProjects() { QSettings().remove(kRecentKey); }

QString AppSettings::lastFolder(const QString& kind) const {
  const QString folder = QSettings().value(kFolderGroup + kind).toString();
  if (!folder.isEmpty() && QFileInfo(folder).isDir()) return folder;
  return QDir::homePath();
}

void AppSettings::setLastFolder(const QString& kind, const QString& folder) {
  QSettings().setValue(kFolderGroup + kind, QDir::cleanPath(QFileInfo(folder).absoluteFilePath()));
}

QByteArray AppSettings::windowGeometry() const { return QSettings().value(kGeometryKey).toByteArray(); }

QByteArray AppSettings::windowState() const { return QSettings().value(kStateKey).toByteArray(); }

void AppSettings::setWindowGeometry(const QByteArray& geometry, const QByteArray& state) {
  QSettings settings;
  settings.setValue(kGeometryKey, geometry);
  settings.setValue(kStateKey, state);
}

}  // namespace lomira::gui
