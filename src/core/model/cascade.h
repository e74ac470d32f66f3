// The storage cascade: n equal linear storages that route a net's runoff or a river reach.
#pragma once

#include <array>

namespace lomira {

// n equal linear storages with storage constant K, routed once per time step. With
// b = exp(−Δt/K) and the gain g = (1 − b)^n / 2^(n−1), the output of a step is
//   y = g·scale·Σ_{i=0}^{n−1} C(n−1, i)·x(t−i) − Σ_{k=1}^{n} C(n, k)·(−b)^k·y(t−k),
// the first storage with its own step input, the others with the mean of two inputs. Its
// steady-state gain is 1, so the cascade passes on every volume it receives. For n = 1 it is
// y(t) = b·y(t−1) + (1 − b)·scale·x(t). Plain record; routing allocates nothing.
struct TSpeiKa {
  static constexpr int kMaxStorages = 30;  // limit of the binomial table

  int n = 1;     // number of storages, 1..30
  double K = 1;  // storage constant, min
  double b = 0;  // exp(−Δt/K)
  double g = 1;  // (1 − b)^n / 2^(n−1)
  std::array<double, kMaxStorages> X{};  // past outputs, X[n−1] the most recent
  std::array<double, kMaxStorages> Y{};  // past inputs, Y[n−1] the most recent

  // Sets the number of storages (limited to 1..30) and the storage constant in minutes.
  void Setup(int storages, double storageConstant);
  // Prepares a run with the step dtMinutes: b, g, and both histories zeroed. A storage
  // constant that is not positive (or not a number) means no retention: b = 0.
  void Init(double dtMinutes);
  // Routes the input of one step (times scale) and returns the output of the step.
  double Route(double scale, double input);
  // The most recent input (unscaled).
  double LastInput() const { return Y[static_cast<std::size_t>(n - 1)]; }
  // Volume held in the cascade now: what it will still release if no more input comes,
  // for inputs that were all routed with this scale. Computed from the histories; it loses
  // precision when (1 − b)^n becomes tiny (many storages, K much longer than the step).
  double StoredVolume(double scale) const;
};

}  // namespace lomira
