// The generated networks of the benchmarks: groups of ten components around one gauge, one
// treatment plant and one discharge point, laid out on a grid so that a drawing of them looks
// like a real one; and the process's CPU time and peak memory.
#pragma once

#include <sys/resource.h>

#include <algorithm>
#include <string>

#include "model/design_rain.h"
#include "model/discharge_point.h"
#include "model/element.h"
#include "model/k7model.h"
#include "model/nets.h"
#include "model/rain_gauge.h"
#include "model/structures.h"

namespace lomira::bench {

inline constexpr const char* kRainFile =
    LOMIRA_SOURCE_DIR "/examples/Regen/Goerlitz_01684_1993-2020.REG";

inline void SetNet(TCadShape* shape, TCadShape* gauge, TCadShape* river, double area,
                   int sealed) {
  auto* net = static_cast<TKEZ*>(ElementOf(shape));
  net->Areas.assign(1, TAE{});
  net->Areas[0].AE = area;
  net->Areas[0].B = sealed;
  net->ED = 60;
  net->TF = 15;
  shape->SetKUE(gauge);
  if (river != nullptr && shape->TypeCode() != "KES") shape->SetGEW(river);
}

inline void SetStructure(TCadShape* shape, TCadShape* river, double throttle, int volume) {
  auto* s = static_cast<TBauwerk*>(ElementOf(shape));
  s->QM = throttle;
  s->V = volume;
  shape->SetKUE(river);
  shape->SetGEW(river);
}

// A network of about `components` components: groups of ten (three combined nets, a foul
// net, a storm net, a storage tank, an overflow, a settling tank, a local measure and a
// connector) around one gauge given by its rain file, one treatment plant and one discharge
// point. Groups sit in rows of twenty cells of 400 × 300 m. Returns the number of elements
// that step.
inline int BuildNetwork(TK7Model& model, int components, const std::string& rainFile = kRainFile) {
  auto add = [&](const char* code, const std::string& name, double x, double y) {
    return model.AddComponent(code, name, x, y);
  };
  add("NET", kProjectNodeName, 0, 0);
  TCadShape* gauge = add("REG", "Regenschreiber", -300, 0);
  static_cast<TREG*>(ElementOf(gauge))->SetFileName(rainFile);
  TCadShape* river = add("EST", "Einleitung", -300, -600);
  {
    // A small river; the run refuses a reach without slope.
    auto* est = static_cast<TEST*>(ElementOf(river));
    est->AE0 = 60;
    est->SpendeMNQ = 3;
    est->SpendeHQ1 = 100;
    est->BSO = 3.5;
    est->BWSP = 8;
    est->HB = 1.4;
    est->HMNQ = 0.15;
    est->VMNQ = 0.3;
    est->SOLO = 184.6;
    est->SOLU = 182.9;
    est->LEN = 1500;
  }
  TCadShape* plant = add("KLG", "Klaeranlage", -300, -300);
  plant->SetParent(river);
  const int groups = std::max(1, components / 10);
  for (int g = 0; g < groups; ++g) {
    const std::string n = std::to_string(g);
    const double x0 = 400.0 * (g % 20);
    const double y0 = 300.0 * (g / 20);
    TCadShape* tank = add("RUB", "RUEB " + n, x0 + 100, y0 + 100);
    TCadShape* overflow = add("RU", "RUE " + n, x0 + 200, y0 + 100);
    TCadShape* settling = add("RKB", "RKB " + n, x0 + 300, y0 + 100);
    TCadShape* measure = add("OMA", "OMA " + n, x0 + 300, y0);
    TCadShape* connector = add("CON", "CON " + n, x0 + 150, y0);
    SetStructure(tank, river, 20, 800);
    SetStructure(overflow, river, 30, 0);
    SetStructure(settling, river, 15, 300);
    SetStructure(measure, river, 10, 200);
    tank->SetParent(connector);
    overflow->SetParent(connector);
    settling->SetParent(measure);
    measure->SetParent(river);
    connector->SetParent(plant);
    for (int k = 0; k < 3; ++k) {
      TCadShape* net = add("KEM", "MW " + n + "." + std::to_string(k), x0 + 70.0 * k, y0 + 220);
      SetNet(net, gauge, river, 8 + k, 45);
      net->SetParent(k == 1 ? overflow : tank);
    }
    TCadShape* foul = add("KES", "SW " + n, x0, y0 + 50);
    SetNet(foul, gauge, nullptr, 12, 0);
    foul->SetParent(connector);
    TCadShape* storm = add("KER", "RW " + n, x0 + 300, y0 + 220);
    SetNet(storm, gauge, river, 6, 60);
    storm->SetParent(settling);
  }
  model.Recalculate();
  model.Recalculate();
  return static_cast<int>(model.ComputationOrder().Elements.size());
}

// CPU seconds of the process (user and system): stable when other work shares the machine.
inline double CpuSeconds() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return static_cast<double>(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
         static_cast<double>(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) * 1e-6;
}

inline long PeakRssKiB() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return usage.ru_maxrss;
}

}  // namespace lomira::bench
