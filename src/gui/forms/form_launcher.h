// What the main window does with the component forms: opening the editor of a shape (one undo
// step on "OK"), filling the result bar with the lists of the selected component, and the
// picture of a form for the --edit option.
#pragma once

#include <QString>

#include <functional>

class QDialog;

namespace lomira {
class TCadShape;
class TElement;
class TK7Model;
}  // namespace lomira

namespace lomira::gui {

class ComponentForm;
class MainController;
class MainWindow;

// The editor of shape (or, without one, of the last selected shape, else of the project node):
// a component opens its form, modal through the controller's dialog hook; "OK" is one undo step
// "Editieren <name>". A graphic shape opens the graphic properties instead.
void openEditor(MainController& controller, TCadShape* shape);

// Called with every component form shown, before it runs (tests fill in fields through it).
void setFormObserver(std::function<void(ComponentForm&)> observer);

// The result bar: the lists of the component (side 1, "Abfluss") or of its upstream collector
// (side 0, "Zufluss"), each row caption, value and unit; overflow structures add their proof,
// the discharge point its own list; the memo "Fehlerhinweise" shows the component's messages.
void fillResultBar(MainWindow& window, TK7Model& model, const TElement* element, int side);

// Opens the project's component name in its form, renders the main window with the form on it
// into file and returns the exit status: 0, or 1 with a German message on stderr when the
// component does not exist or the picture could not be written.
// With tab, the input or result tab of that title is shown (the first one found).
int grabComponentForm(MainController& controller, const QString& name, const QString& file,
                      const QString& tab = {});

}  // namespace lomira::gui
