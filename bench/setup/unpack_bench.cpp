// The installer's unpack of its payload beside Info-ZIP's, in one run:
//   - UnpackArchive (minizip, every file through a temporary name, all
//     flushed with one sync of the file system, then renamed) into an
//     empty folder;
//   - the baseline: `unzip -o -q PAYLOAD -d FOLDER` into another empty one.
// Alternating, so both see the same page cache and disk. Usage:
//   build/bench/setup/setup_unpack_bench build/payload/qz7.zip [runs]
#include <thread>  // steady_clock (<chrono> itself does not build with the GBK execution set)
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "bench/support/velk_tree_run.h"
#include "setup/zip_unpack.h"
#include "tests/support/temp_dir.h"

namespace {

using Clock = std::chrono::steady_clock;

double seconds_since(Clock::time_point t) { return std::chrono::duration<double>(Clock::now() - t).count(); }

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: %s PAYLOAD.zip [runs]\n", argv[0]);
    return 2;
  }
  const std::string payload = argv[1];
  const int runs = argc > 2 ? std::atoi(argv[2]) : 7;
  velk::test::TempDir dir;
  std::vector<double> ours, unzip;
  for (int i = 0; i < runs; ++i) {
    const std::string a = dir.native() + "/velk-" + std::to_string(i), b = dir.native() + "/unzip-" + std::to_string(i);
    std::filesystem::create_directory(b);

    auto t0 = Clock::now();
    const velk::UnpackResult result = velk::UnpackArchive(payload, a);
    ours.push_back(seconds_since(t0));
    if (!result.ok) {
      std::fprintf(stderr, "UnpackArchive: %s\n", result.error.c_str());
      return 1;
    }

    t0 = Clock::now();
    if (std::system(("unzip -o -q '" + payload + "' -d '" + b + "'").c_str()) != 0) return 1;
    unzip.push_back(seconds_since(t0));
    std::printf("run %d: UnpackArchive %.0f ms (%d files), unzip %.0f ms\n", i + 1, ours.back() * 1e3,
                result.files, unzip.back() * 1e3);
    std::filesystem::remove_all(a);
    std::filesystem::remove_all(b);
  }
  const double o = velk::bench::median(ours), u = velk::bench::median(unzip);
  std::printf("payload %.1f MB, median of %d: UnpackArchive %.0f ms, unzip -o -q %.0f ms, ratio %.2f (goal <= 1.2)\n",
              std::filesystem::file_size(payload) / 1e6, runs, o * 1e3, u * 1e3, o / u);
  return 0;
}
