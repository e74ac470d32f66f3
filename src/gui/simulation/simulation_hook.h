// The simulation window in the main window: "Simulation" → "Langzeitsimulation", result sets
// from "Datei → Öffnen", the locked undo while a run reads the model.
#pragma once

#include <QString>

namespace lomira::gui {

class MainController;
class SimulationWindow;

// Creates the simulation window for the controller's projects and enables its menu entry.
SimulationWindow* InstallSimulation(MainController& controller);

// A file of a saved result set (extension ".S21", any case).
bool IsResultSetFile(const QString& fileName);

}  // namespace lomira::gui
