// Run time of the long-term simulation: generated networks of 10, 100 and 1000 components
// over ten years of the measured Görlitz series at 5-minute steps.
#include <benchmark/benchmark.h>
#include <sys/resource.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <string>

#include "base/datetime.h"
#include "model/design_rain.h"
#include "model/discharge_point.h"
#include "model/element.h"
#include "model/k7model.h"
#include "model/nets.h"
#include "model/rain_gauge.h"
#include "model/structures.h"
#include "simulation/simulation.h"

namespace lomira {
namespace {

constexpr const char* kRainFile = LOMIRA_SOURCE_DIR "/examples/Regen/Goerlitz_01684_1993-2020.REG";

TCadShape* Add(TK7Model& model, const char* code, const std::string& name) {
  return model.AddComponent(code, name, 0, 0);
}

void SetNet(TCadShape* shape, TCadShape* gauge, TCadShape* river, double area, int sealed) {
  auto* net = static_cast<TKEZ*>(ElementOf(shape));
  net->Areas.assign(1, TAE{});
  net->Areas[0].AE = area;
  net->Areas[0].B = sealed;
  net->ED = 60;
  net->TF = 15;
  shape->SetKUE(gauge);
  if (river != nullptr && shape->TypeCode() != "KES") shape->SetGEW(river);
}

void SetStructure(TCadShape* shape, TCadShape* river, double throttle, int volume) {
  auto* s = static_cast<TBauwerk*>(ElementOf(shape));
  s->QM = throttle;
  s->V = volume;
  shape->SetKUE(river);
  shape->SetGEW(river);
}

// A network of about `components` components: groups of ten (three combined nets, a foul
// net, a storm net, a storage tank, an overflow, a settling tank, a local measure and a
// connector) around one gauge, one treatment plant and one discharge point. Returns the
// number of elements that step.
int BuildNetwork(TK7Model& model, int components) {
  Add(model, "NET", kProjectNodeName);
  TCadShape* gauge = Add(model, "REG", "Regenschreiber");
  static_cast<TREG*>(ElementOf(gauge))->SetFileName(kRainFile);
  TCadShape* river = Add(model, "EST", "Einleitung");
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
  TCadShape* plant = Add(model, "KLG", "Klaeranlage");
  plant->SetParent(river);
  const int groups = std::max(1, components / 10);
  for (int g = 0; g < groups; ++g) {
    const std::string n = std::to_string(g);
    TCadShape* tank = Add(model, "RUB", "RUEB " + n);
    TCadShape* overflow = Add(model, "RU", "RUE " + n);
    TCadShape* settling = Add(model, "RKB", "RKB " + n);
    TCadShape* measure = Add(model, "OMA", "OMA " + n);
    TCadShape* connector = Add(model, "CON", "CON " + n);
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
      TCadShape* net = Add(model, "KEM", "MW " + n + "." + std::to_string(k));
      SetNet(net, gauge, river, 8 + k, 45);
      net->SetParent(k == 1 ? overflow : tank);
    }
    TCadShape* foul = Add(model, "KES", "SW " + n);
    SetNet(foul, gauge, nullptr, 12, 0);
    foul->SetParent(connector);
    TCadShape* storm = Add(model, "KER", "RW " + n);
    SetNet(storm, gauge, river, 6, 60);
    storm->SetParent(settling);
  }
  model.Recalculate();
  model.Recalculate();
  return static_cast<int>(model.ComputationOrder().Elements.size());
}

double CpuSeconds() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return static_cast<double>(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
         static_cast<double>(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) * 1e-6;
}

long PeakRssKiB() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return usage.ru_maxrss;
}

void BM_Simulation(benchmark::State& state) {
  const TKostraList kostra = TKostraList::BuiltIn();
  const TDateTime start = *EncodeDate(2001, 1, 1);
  const TDateTime end = *EncodeDate(2011, 1, 1);
  for (auto _ : state) {
    state.PauseTiming();
    TK7Model model("Benchmark", kostra);
    const int elements = BuildNetwork(model, static_cast<int>(state.range(0)));
    TCollectingRecorder recorder;
    TSimulation run(model, recorder);
    state.ResumeTiming();

    const auto t0 = std::chrono::steady_clock::now();
    const double cpu0 = CpuSeconds();
    auto outcome = run.Run(start, end, [](TDateTime, int) { return true; });
    const auto t1 = std::chrono::steady_clock::now();
    const double cpu1 = CpuSeconds();
    if (!outcome || outcome->Status != TRunStatus::Finished) {
      for (const auto& row : recorder.ErrorRows) {
        std::fprintf(stderr, "%s\t%s\t%s\n", row.S1.c_str(), row.S2.c_str(), row.S3.c_str());
      }
      state.SkipWithError(outcome ? outcome->Message.c_str() : outcome.error().message.c_str());
      return;
    }
    const double ns = std::chrono::duration<double, std::nano>(t1 - t0).count();
    const double steps = static_cast<double>(run.Context.StepCount);
    state.counters["components"] = elements;
    state.counters["steps"] = steps;
    state.counters["ns_per_component_step"] = ns / (steps * elements);
    // The same on the process's CPU time: stable when other work shares the machine.
    state.counters["cpu_ns_per_component_step"] = (cpu1 - cpu0) * 1e9 / (steps * elements);
    state.counters["peak_rss_MiB"] = PeakRssKiB() / 1024.0;
  }
}

BENCHMARK(BM_Simulation)->Arg(10)->Arg(100)->Arg(1000)->Iterations(1)->Unit(benchmark::kSecond);

}  // namespace
}  // namespace lomira
