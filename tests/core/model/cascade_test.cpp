#include "model/cascade.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <random>
#include <vector>

namespace lomira {
namespace {

TSpeiKa Cascade(int n, double k, double dt) {
  TSpeiKa c;
  c.Setup(n, k);
  c.Init(dt);
  return c;
}

TEST(TSpeiKa, SingleStorageMatchesTheLinearStorageSolution) {
  // Constant inflow I from an empty storage: Q(t) = I·(1 − exp(−t/K)); after the inflow
  // stops the outflow recedes as exp(−t/K). K = 10 min, steps of 5 min, scale 3.
  TSpeiKa c = Cascade(1, 10, 5);
  EXPECT_DOUBLE_EQ(c.b, std::exp(-0.5));
  EXPECT_DOUBLE_EQ(c.g, 1 - std::exp(-0.5));
  const double inflow = 2.0, scale = 3.0;
  double y = 0;
  for (int step = 1; step <= 12; ++step) {
    y = c.Route(scale, inflow);
    SCOPED_TRACE(step);
    EXPECT_NEAR(y, scale * inflow * (1 - std::exp(-step * 5.0 / 10.0)), 1e-12);
  }
  const double peak = y;
  for (int step = 1; step <= 6; ++step) {
    SCOPED_TRACE(step);
    EXPECT_NEAR(c.Route(scale, 0), peak * std::exp(-step * 0.5), 1e-12);
  }
  EXPECT_EQ(c.LastInput(), 0.0);
}

TEST(TSpeiKa, TwoStorageImpulseResponse) {
  // n = 2, b = e^−1, g = (1 − b)²/2: y0 = g; y1 = g·1 (previous input) + 2b·y0 = g·(1 + 2b);
  // y2 = 2b·y1 − b²·y0.
  TSpeiKa c = Cascade(2, 5, 5);
  const double b = std::exp(-1.0);
  const double g = (1 - b) * (1 - b) / 2;
  EXPECT_NEAR(c.Route(1, 1), 0.199788, 1e-6);
  EXPECT_DOUBLE_EQ(c.LastInput(), 1);
  EXPECT_NEAR(c.Route(1, 0), 0.346784, 1e-6);
  EXPECT_NEAR(c.Route(1, 0), 2 * b * g * (1 + 2 * b) - b * b * g, 1e-12);
}

TEST(TSpeiKa, RoutedPlusStoredVolumeEqualsInflow) {
  for (int n : {1, 2, 3, 5, 10}) {
    for (double k : {1.0, 4.75, 30.0}) {
      SCOPED_TRACE(testing::Message() << "n=" << n << " K=" << k);
      TSpeiKa c = Cascade(n, k, 5);
      std::mt19937 random(12345);
      std::uniform_real_distribution<double> rain(0.0, 4.0);
      const double scale = 2.5;  // e.g. a paved area
      double in = 0, out = 0;
      for (int step = 0; step < 200; ++step) {
        const double x = step % 7 < 3 ? rain(random) : 0.0;  // wet and dry spells
        in += scale * x;
        out += c.Route(scale, x);
        // Every storage holds a non-negative volume, so the cascade never releases more
        // than it received.
        ASSERT_GE(c.StoredVolume(), -1e-9 * in) << "step " << step;
        ASSERT_NEAR(out + c.StoredVolume(), in, 1e-9 * in + 1e-12) << "step " << step;
      }
      // Draining empties the cascade: everything that went in comes out, which holds only
      // when the routing coefficients add up to a gain of exactly 1.
      for (int step = 0; step < 4000; ++step) out += c.Route(scale, 0);
      EXPECT_NEAR(out, in, 1e-9 * in);
      EXPECT_NEAR(c.StoredVolume(), 0.0, 1e-9 * in);
    }
  }
}

TEST(TSpeiKa, SingleStorageHoldsItsDiscreteStorageVolume) {
  // For y(t) = b·y(t−1) + (1 − b)·x(t) the volume balance S(t) = S(t−1) + x − y is solved
  // by S = b/(1 − b)·y: the discrete form of S = K·Q.
  TSpeiKa c = Cascade(1, 10, 5);
  const double b = std::exp(-0.5);
  for (double x : {1.0, 3.0, 0.0, 2.0, 0.0, 0.0}) {
    const double y = c.Route(1, x);
    EXPECT_NEAR(c.StoredVolume(), b / (1 - b) * y, 1e-12);
  }
}

// The binomial recurrence of the cascade, step by step as written in its definition.
struct TRecurrence {
  int n;
  double b, g;
  std::vector<double> x, y;  // most recent last
  double Route(double in) {
    x.push_back(in);
    double out = 0;
    const auto c = [](int m, int k) {
      return std::tgamma(m + 1.0) / std::tgamma(k + 1.0) / std::tgamma(m - k + 1.0);
    };
    for (int i = 0; i < n && i < static_cast<int>(x.size()); ++i)
      out += g * c(n - 1, i) * x[x.size() - 1 - i];
    for (int k = 1; k <= n && k <= static_cast<int>(y.size()); ++k)
      out -= c(n, k) * std::pow(-b, k) * y[y.size() - k];
    y.push_back(out);
    return out;
  }
};

TEST(TSpeiKa, StorageByStorageEqualsTheBinomialRecurrence) {
  for (int n : {2, 3, 4}) {
    SCOPED_TRACE(n);
    TSpeiKa c = Cascade(n, 6, 5);
    TRecurrence r{n, c.b, c.g, {}, {}};
    std::mt19937 random(7);
    std::uniform_real_distribution<double> rain(0.0, 2.0);
    for (int step = 0; step < 60; ++step) {
      const double x = step < 20 ? rain(random) : 0.0;
      ASSERT_NEAR(c.Route(1, x), r.Route(x), 1e-12) << "step " << step;
    }
  }
}

TEST(TSpeiKa, LongSlowCascadeStaysStable) {
  // Ten storages of 120 min at 5-minute steps: the binomial recurrence diverges here.
  TSpeiKa c = Cascade(10, 120, 5);
  double in = 0, out = 0;
  for (int step = 0; step < 100; ++step) {
    in += 1;
    out += c.Route(1, 1);
  }
  for (int step = 0; step < 20000; ++step) {
    const double y = c.Route(1, 0);
    ASSERT_GE(y, 0.0);
    out += y;
  }
  EXPECT_NEAR(out, in, 1e-9 * in);
}

TEST(TSpeiKa, DegenerateParametersStaySound) {
  // No storage constant: no retention, the input passes in the same step.
  TSpeiKa none = Cascade(1, 0, 5);
  EXPECT_DOUBLE_EQ(none.Route(2, 3), 6);
  EXPECT_DOUBLE_EQ(none.Route(2, 0), 0);
  // Storage counts outside 1..30 are limited, so the histories are never overrun.
  TSpeiKa zero = Cascade(0, 5, 5);
  EXPECT_EQ(zero.n, 1);
  TSpeiKa many = Cascade(45, 60, 5);
  EXPECT_EQ(many.n, TSpeiKa::kMaxStorages);
  double out = 0;
  for (int step = 0; step < 50; ++step) out += many.Route(1, 1);
  EXPECT_TRUE(std::isfinite(out));
}

TEST(TSpeiKa, CascadeAtRestGivesTheSameBitsAsRoutingEveryStorage) {
  // After a shower the storages drain until a step without input no longer changes them;
  // Route then skips the storages. A cascade that must route every step (its rest state
  // forgotten each time) gives the same bits.
  for (const double k : {5.0, 12.0, 100.0}) {
    SCOPED_TRACE(k);
    TSpeiKa fast;
    fast.Setup(3, k);
    fast.Init(2.5);
    TSpeiKa full = fast;
    bool rested = false;
    for (int step = 0; step < 400000; ++step) {
      const double input = step < 5 ? 2.0 : (step == 300000 ? 1.0 : 0.0);
      full.RestKnown = false;
      const double a = fast.Route(3.5, input);
      const double b = full.Route(3.5, input);
      ASSERT_EQ(std::bit_cast<uint64_t>(a), std::bit_cast<uint64_t>(b)) << "step " << step;
      ASSERT_EQ(std::bit_cast<uint64_t>(fast.StoredVolume()),
                std::bit_cast<uint64_t>(full.StoredVolume()));
      rested = rested || fast.RestKnown;
    }
    EXPECT_TRUE(rested);
    for (int i = 0; i < fast.n; ++i) EXPECT_EQ(fast.U[i], full.U[i]);
  }
}

TEST(TSpeiKa, DrainedCascadeEndsEmptyWithoutSubnormalTrace) {
  // A slow cascade (b > 0.5) used to keep handing on the smallest subnormal numbers for
  // ever. It now ends exactly empty, reaches rest, and what it released until then is the
  // inflow up to rounding.
  for (const double k : {3.0, 12.0, 100.0}) {
    SCOPED_TRACE(k);
    TSpeiKa c = Cascade(3, k, 2.5);
    double released = 0;
    int lastFlow = -1;
    for (int step = 0; step < 200000; ++step) {
      const double out = c.Route(3.5, step < 5 ? 2.0 : 0.0);
      ASSERT_TRUE(out == 0.0 || std::fabs(out) >= 1e-20) << "step " << step << ": " << out;
      if (out != 0.0) lastFlow = step;
      released += out;
    }
    EXPECT_LT(lastFlow, 100000);
    EXPECT_TRUE(c.RestKnown);
    for (int i = 0; i < c.n; ++i) EXPECT_EQ(c.U[i], 0.0);
    EXPECT_NEAR(released, 5 * 2.0 * 3.5, 1e-12);
  }
}

}  // namespace
}  // namespace lomira
