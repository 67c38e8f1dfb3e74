// A small random source whose sequence is fixed by its seed on every platform and library, so a
// seed and a case number name one case for good.
#pragma once

#include <cstdint>
#include <vector>

namespace fuzz {

class Rng {
 public:
  explicit Rng(uint64_t seed) : state_(seed) {}

  uint64_t next() {  // splitmix64
    uint64_t z = (state_ += 0x9E3779B97F4A7C15ull);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
  }
  // In [lo, hi]; the tiny modulo bias does not matter here.
  int between(int lo, int hi) {
    return lo + static_cast<int>(next() % (static_cast<uint64_t>(static_cast<int64_t>(hi) - lo) + 1));
  }
  double unit() { return static_cast<double>(next() >> 11) * 0x1.0p-53; }  // [0, 1)
  double uniform(double lo, double hi) { return lo + (hi - lo) * unit(); }
  bool chance(double probability) { return unit() < probability; }
  template <typename T>
  const T& pick(const std::vector<T>& values) {
    return values[static_cast<size_t>(between(0, static_cast<int>(values.size()) - 1))];
  }

 private:
  uint64_t state_;
};

// The generator of one case: independent of every other case of the seed.
inline Rng caseRng(uint64_t seed, uint64_t index) {
  Rng mix(seed ^ (index * 0xD1B54A32D192ED03ull));
  return Rng(mix.next());
}

}  // namespace fuzz
