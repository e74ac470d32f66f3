// "Regenreihe importieren (DWD)...": DWD station files chosen by the user become a rain file.
#pragma once

#include <QString>

class QWidget;

namespace lomira::gui {

// Asks for the DWD files (zip or produkt_*.txt) and the rain file to write, imports them as
// 5-minute series and shows the summary. Returns the written rain file, empty when the user
// cancelled or the import failed (then a message names file and line; nothing is written).
QString ImportDwdRainInteractively(QWidget* parent, const QString& startFolder = {});

}  // namespace lomira::gui
