#pragma once
// Small figures the benchmarks share.
#include <algorithm>
#include <vector>

namespace velk::bench {

// The middle one of some measurements (the upper one of the two middle
// ones for an even count).
inline double median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v[v.size() / 2];
}

}  // namespace velk::bench
