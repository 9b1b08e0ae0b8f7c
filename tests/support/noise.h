// Gaussian white noise from a fixed seed, a stand-in record for the tests
// whose result must hold whatever the record's shape (bits of one path
// against another, sums against their terms).
#pragma once

#include <cstddef>
#include <cstdint>
#include <random>
#include <vector>

namespace rvtmatch {

template <typename T>
std::vector<T> GaussianNoise(uint32_t seed, size_t n, T sigma) {
  std::mt19937 gen(seed);
  std::normal_distribution<T> draw(T(0), sigma);
  std::vector<T> x(n);
  for (T& v : x) v = draw(gen);
  return x;
}

}  // namespace rvtmatch
