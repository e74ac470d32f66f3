// The result views in the main window: "Ereignis-Grafik" and "Ereignis-Tabelle" of the
// component pop-up menu, "&Modell-Abgleich", and "Animations-Objekt ..." and "Animation" in the
// simulation menu. Open event windows follow the project: a new run refreshes them, a deleted
// component or a closed project closes them.
#pragma once

namespace lomira::gui {

class MainController;
class SimulationWindow;

void InstallResultViews(MainController& controller, SimulationWindow& simulation);

}  // namespace lomira::gui
