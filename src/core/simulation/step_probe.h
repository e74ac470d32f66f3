// What looks at one component after each step of a run (event view, calibration aid,
// animation recording).
#pragma once

namespace lomira {

class TElement;
class TSimulation;

// Called from the run's per-step path: implementations write into storage they reserved
// beforehand.
class TStepProbe {
 public:
  virtual ~TStepProbe() = default;
  // The component has stepped; its records of the step are still in place. The run's clock
  // is the step's start.
  virtual void Sample(const TElement& element, const TSimulation& run) = 0;
};

}  // namespace lomira
