#pragma once
// The generator's random numbers: a fixed-seed Mersenne twister with draws of its own making, so
// that the same seed gives the same hospital with any standard library (the library's
// distributions are free to differ between implementations).
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <random>
#include <vector>

namespace generator {

class Rng {
 public:
  explicit Rng(std::uint64_t seed) : engine_(seed) {}

  // [0, 1)
  double uniform() { return double(engine_() >> 11) * 0x1.0p-53; }
  // [0, n), n > 0
  std::int64_t below(std::int64_t n) { return std::min(n - 1, std::int64_t(uniform() * double(n))); }
  // [lo, hi]
  std::int64_t between(std::int64_t lo, std::int64_t hi) { return lo + below(hi - lo + 1); }
  bool chance(double p) { return uniform() < p; }
  // A normal draw (Box-Muller).
  double normal(double mean, double sd) {
    const double u = 1.0 - uniform();
    return mean + sd * std::sqrt(-2.0 * std::log(u)) * std::cos(6.283185307179586 * uniform());
  }
  template <class T, std::size_t N>
  const T& pick(const T (&items)[N]) {
    return items[below(std::int64_t(N))];
  }
  template <class T>
  const T& pick(const std::vector<T>& items) {
    return items[std::size_t(below(std::int64_t(items.size())))];
  }
  std::uint64_t bits() { return engine_(); }

 private:
  std::mt19937_64 engine_;
};

// A draw of 0..n-1 with the given weights.
class Weighted {
 public:
  Weighted() = default;
  explicit Weighted(const std::vector<double>& weights) {
    double sum = 0;
    for (double w : weights) cumulative_.push_back(sum += w);
  }
  // Weights 1/(rank+1)^s: a few very common, a long tail (Zipf).
  static Weighted Zipf(std::size_t n, double s) {
    std::vector<double> w(n);
    for (std::size_t i = 0; i < n; ++i) w[i] = 1.0 / std::pow(double(i + 1), s);
    return Weighted(w);
  }
  int operator()(Rng& rng) const {
    const double x = rng.uniform() * cumulative_.back();
    return int(std::upper_bound(cumulative_.begin(), cumulative_.end(), x) - cumulative_.begin());
  }
  std::size_t size() const { return cumulative_.size(); }

 private:
  std::vector<double> cumulative_;
};

}  // namespace generator
