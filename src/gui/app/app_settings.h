// Per-user settings of the desktop program: recently opened projects and the last folders used.
#pragma once

#include <QString>
#include <QStringList>

namespace lomira::gui {

// Reads and writes the user's settings through QSettings (organisation and application name
// of the running QApplication). Every call goes straight to the store, so two windows see
// each other's changes.
class AppSettings {
 public:
  static constexpr int kMaxRecentProjects = 8;

  // The recently opened projects, newest first, only those that still exist as files.
  QStringList recentProjects() const;
  // Puts `path` (made absolute) at the front; drops duplicates and vanished files, keeps at most
  // kMaxRecentProjects entries.
  void addRecentProject(const QString& path);
  void clearRecentProjects();

  // The folder last used for a kind of file dialog ("Projekt", "Export", ...); the home folder
  // when none was stored or the stored one no longer exists.
  QString lastFolder(const QString& kind) const;
  void setLastFolder(const QString& kind, const QString& folder);

  QByteArray windowGeometry() const;
  QByteArray windowState() const;
  void setWindowGeometry(const QByteArray& geometry, const QByteArray& state);
};

}  // namespace lomira::gui
