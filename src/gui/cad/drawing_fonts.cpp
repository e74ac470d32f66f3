/*
 * Registers Liberation face files with Qt's font database and maps the three families that project
 * files name onto them. installDrawingFonts builds the folder list and delegates to
 * installDrawingFontsFrom, which looks up every face-and-style file in folder order and reports
 * the files it never found. drawingFamily gives painting code the substitute name directly.
 */
#include "cad/drawing_fonts.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QFont>
#include <QFontDatabase>
#include <QSet>

namespace lomira::gui {

namespace {

struct Face {
  const char* family;      // as project files name it
  const char* substitute;  // the metric-compatible free face
  const char* filePrefix;  // its files: prefix + "-Regular.ttf" and so on
};

constexpr Face kFaces[] = {
    {"Arial", "Liberation Sans", "LiberationSans"},
    {"Times New Roman", "Liberation Serif", "LiberationSerif"},
    {"Courier New", "Liberation Mono", "LiberationMono"},
};

constexpr const char* kStyles[] = {"-Regular.ttf", "-Bold.ttf", "-Italic.ttf", "-BoldItalic.ttf"};

}  // namespace

QStringList installDrawingFonts() {
  QStringList folders;
  // applicationDirPath needs an application object, so the program folder is searched only when
  // one exists.
  if (QCoreApplication::instance()) {
    folders << QCoreApplication::applicationDirPath() + QStringLiteral("/fonts");
  }
  folders << QStringLiteral("/usr/share/fonts/truetype/liberation2")
          << QStringLiteral("/usr/share/fonts/truetype/liberation");
  return installDrawingFontsFrom(folders);
}

QStringList installDrawingFontsFrom(const QStringList& candidates) {
  static QSet<QString> registered;  // file names already added to the font database
  QStringList missing;
  for (const Face& face : kFaces) {
    for (const char* style : kStyles) {
      const QString fileName = QLatin1String(face.filePrefix) + QLatin1String(style);
      bool found = false;
      for (const QString& folder : candidates) {
        const QString path = QDir(folder).filePath(fileName);
        if (!QFileInfo::exists(path)) continue;
        // The static set skips files registered by an earlier call. When Qt rejects a file
        // (negative id), the search goes on in later folders.
        if (registered.contains(fileName) || QFontDatabase::addApplicationFont(path) >= 0) {
          registered.insert(fileName);
          found = true;
          break;
        }
      }
      if (!found) missing << fileName;
    }
    // The substitution is installed even when some of the face's files are missing.
    QFont::insertSubstitution(QLatin1String(face.family), QLatin1String(face.substitute));
  }
  return missing;
}

QString drawingFamily(const QString& name) {
  for (const Face& face : kFaces) {
    if (name.compare(QLatin1String(face.family), Qt::CaseInsensitive) == 0) {
      return QLatin1String(face.substitute);
    }
  }
  return name;
}

}  // namespace lomira::gui
