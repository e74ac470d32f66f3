// The faces drawings are painted with: metric-compatible free faces for the families project
// files name (Arial, Times New Roman, Courier New), registered from their files so that a
// drawing looks the same on every machine, whatever other fonts are installed.
#pragma once

#include <QString>
#include <QStringList>

namespace lomira::gui {

// Registers the faces (regular, bold, italic, bold italic of Liberation Sans, Serif and Mono)
// from the program folder's "fonts" or the system's font folders and installs the
// substitutions of the named families. Returns the face files found nowhere (empty when all
// are registered); drawings then fall back to what the system offers.
QStringList installDrawingFonts();
// The same, looking for each face file in the given folders, in order. Registers each face
// once, however often it is called.
QStringList installDrawingFontsFrom(const QStringList& folders);

// The family a drawing font is painted with: the free face for Arial, Times New Roman and
// Courier New (any letter case), the name itself otherwise.
QString drawingFamily(const QString& name);

}  // namespace lomira::gui
