#pragma once
// The whole file at a file system path, for tests and benchmarks to compare
// with what they expect; empty when it cannot be read.
#include <fstream>
#include <sstream>
#include <string>

namespace velk::test {

inline std::string slurp(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

}  // namespace velk::test
