// The user manual ("Hilfe → Inhalt"): the Markdown pages of docs/hilfe in a browser window.
#pragma once

#include <QString>

class QWidget;

namespace lomira::gui {

// The start page of the manual: the installed copy (<prefix>/share/lomira21/hilfe) or, in a
// build tree, the one in the sources. Empty when neither exists.
QString HelpIndexPath();

// Opens (or raises) the manual window at its start page, or at page ("bauwerke.md") of the
// manual's folder; a message when no manual is found.
void ShowHelp(QWidget* parent, const QString& page = {});

// The manual window at the page of a component's type code ("RUB", "KEM", ...).
void ShowComponentHelp(QWidget* parent, const QString& typeCode);

}  // namespace lomira::gui
