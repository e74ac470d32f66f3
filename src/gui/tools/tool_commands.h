// The menu commands of the design tools: rain table, regionalisation, calculator, address; and
// the hydrograph editor for the net forms.
#pragma once

#include <QString>

#include <optional>
#include <vector>

#include "design/ganglinien_editor.h"

class QWidget;

namespace lomira {
class TK7Model;
struct TKostraUmbenennung;
}

namespace lomira::gui {

class MainController;
class MainWindow;

// Connects "Regen-Editor", "&Regionalisierungs-Rechner", "&UPN-Rechner" and "&Adresse
// editieren..." and enables them.
void ConnectToolCommands(MainWindow& window, MainController& controller);

// Gives a model just opened or created the user's address and street list and fills its
// title blocks. A damaged address file is reported once through the controller's hooks.
void ApplyUserData(MainController& controller, TK7Model& model);

// Fills the model's title blocks again from the user's address and its project node (after the
// project node's form closed with "OK"). Returns the number of title blocks filled.
int RefillTitleBlocks(MainController& controller, TK7Model& model);

// "Regen-Editor": the rain dialog on the program's table, opened with the project node's
// design rain. After "OK" the users of renamed rows follow them, every open project node takes
// its row's new values, the current project takes the chosen row as its design rain, and the
// current project is recalculated. Returns true after "OK".
bool EditRainTable(MainController& controller);

// "Reihe..." of an infiltration form: the rain dialog on the program's table opened with the
// component's row name. After "OK" the users of renamed rows follow them, every open project
// node takes its row's new values and the changed projects are recalculated, as after
// "Regen-Editor"; returns the chosen row's name and, when renamed is given, the rows renamed
// (for the open form, whose records still hold the old names). Nothing after "Abbrechen".
std::optional<QString> ChooseRainRow(MainController& controller, const QString& rowName,
                                     std::vector<TKostraUmbenennung>* renamed = nullptr);

// The hydrograph editor on the model's list of that kind (the net form's "neu >>" buttons).
// Returns the position of the appended hydrograph, or -1 after "&Abbrechen".
int ExecGanglinienEditor(MainController& controller, TK7Model& model, TGanglinienArt art);

}  // namespace lomira::gui
