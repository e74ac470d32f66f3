// The storage cascade: n equal linear storages that route a net's runoff or a river reach.
#pragma once

#include <array>

namespace lomira {

// n equal linear storages with storage constant K, routed once per time step. With
// b = exp(−Δt/K) and the gain g = (1 − b)^n / 2^(n−1) the cascade is the filter
//   y(t) = g·Σ_{i=0}^{n−1} C(n−1, i)·x(t−i) − Σ_{k=1}^{n} C(n, k)·(−b)^k·y(t−k)
// (x = scaled input): a first storage y1(t) = b·y1(t−1) + (1 − b)·x(t) followed by n − 1
// storages fed with the mean of their inflow over the step. It is evaluated storage by
// storage, not through the binomial recurrence: that recurrence has an n-fold pole at b and
// loses all precision (it even diverges) for long cascades with K much longer than the step.
// The steady-state gain is 1, so the cascade passes on every volume it receives. Plain
// record; routing allocates nothing.
struct TSpeiKa {
  static constexpr int kMaxStorages = 30;

  int n = 1;     // number of storages, 1..30
  double K = 1;  // storage constant, min
  double b = 0;  // exp(−Δt/K)
  double g = 1;  // (1 − b)^n / 2^(n−1), the gain of the whole cascade on the input
  std::array<double, kMaxStorages> U{};  // outflow of each storage in the last step
  double lastInput = 0;                  // the most recent input, unscaled
  double Stored = 0;                     // volume held: Σ scale·input − Σ output since Init
  // The storages are in a state that a step without input leaves unchanged (the last Route
  // had no input and changed none of them, and nothing has changed them since): Route then
  // skips them. A drained cascade (every storage's outflow below 1e-20 without input) is
  // emptied to exactly 0 and so ends in such a state. Whoever changes U, n or b otherwise
  // clears the flag (Setup and Init do).
  bool RestKnown = false;

  // Sets the number of storages (limited to 1..30) and the storage constant in minutes.
  void Setup(int storages, double storageConstant);
  // Prepares a run with the step dtMinutes: b, g, and the cascade emptied. A storage
  // constant that is not positive (or not a number) means no retention: b = 0.
  void Init(double dtMinutes);
  // Routes the input of one step, multiplied by scale as it enters, and returns the
  // output of the step.
  double Route(double scale, double input);
  // The most recent input (unscaled).
  double LastInput() const { return lastInput; }
  // Volume held in the cascade now (scaled inputs minus outputs since Init): what it will
  // still release if no more input comes.
  double StoredVolume() const { return Stored; }
};

}  // namespace lomira
