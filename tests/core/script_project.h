// A small scripted project the tests of control scripts share: a storm-water net into a storage
// tank, rain from a test series at 5-minute steps.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "model/k7model.h"
#include "model/nets.h"
#include "model/nodes.h"
#include "model/rain_gauge.h"
#include "model/structures.h"

namespace lomira {

inline const std::filesystem::path kRainFile = std::filesystem::path(LOMIRA_TEST_DATA_DIR) / "simulation" / "skript_regen_5min.REG";

// Storm-water net "Netz" (5 ha sealed, no dry weather) -> storage tank "Becken" (100 m³,
// throttle 20 l/s) -> project node, in steps of 5 minutes; both overflows of the tank go to the node. The gauge
// "Regenschreiber" brings 18 mm on 1 June 2003 10:00-11:00 and 6 mm until 11:30.
struct TScriptProject {
  TKostraList kostra = TKostraList::BuiltIn();
  TK7Model model{"Skript", kostra};
  TCadShape* node = nullptr;
  TCadShape* tankShape = nullptr;
  TCadShape* netShape = nullptr;
  TKEZ* net = nullptr;
  TBauwerk* tank = nullptr;

  TScriptProject() {
    node = model.AddComponent("NET", kProjectNodeName, 0, 0);
    TCadShape* gauge = model.AddComponent("REG", "Regenschreiber", 10, 0);
    static_cast<TREG*>(ElementOf(gauge))->FileName = kRainFile.string();
    tankShape = model.AddComponent("RUB", "Becken", 20, 0);
    tankShape->SetGEW(node);
    tankShape->SetKUE(node);
    tank = static_cast<TBauwerk*>(ElementOf(tankShape));
    tank->V = 100;
    tank->QM = 20;
    netShape = model.AddComponent("KER", "Netz", 30, 0);
    netShape->SetParent(tankShape);
    netShape->SetKUE(gauge);
    netShape->SetGEW(node);
    net = static_cast<TKEZ*>(ElementOf(netShape));
    net->Areas = {TAE{"A", 10, 50, 1.0, 2}};
    net->K = 5;  // storage constant of 5 minutes: the run steps in 5 minutes
    model.Recalculate();
  }

  void SetScript(TElement& e, std::vector<std::string> lines) {
    e.Script = std::move(lines);
    e.ScriptActive = true;
  }
};

}  // namespace lomira
