// The updater's download beside curl's, from the same loopback server, in
// one run:
//   - VelkUpdate, with its progress window shown: a 100 MB release (a signed
//     manifest naming a shell script padded to 100 MB) fetched, verified and
//     started;
//   - the baseline: `curl -s -o FILE URL` of the same file.
// Both are timed by the server, from the request of the file read to the
// reply's last byte written, so neither program's start, the manifest or
// the checksum counts in the throughput. Run under an X display:
//   xvfb-run -a -s "-screen 0 1920x1080x24" build/bench/update/update_download_bench build/tree [runs] [MB]
#include <spawn.h>
#include <sys/wait.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "bench/support/velk_tree_run.h"
#include "tests/support/loopback_http_server.h"
#include "tests/support/slurp.h"
#include "tests/support/temp_dir.h"

extern char** environ;

namespace {

using velk::bench::median;
using velk::test::FinishedReply;
using velk::test::HttpReply;
using velk::test::LoopbackHttpServer;

bool shell(const std::string& command) { return std::system(command.c_str()) == 0; }

using velk::test::slurp;

// The exit status of a program run to its end.
int run_to_end(const std::string& program) {
  pid_t pid = 0;
  char* argv[] = {const_cast<char*>(program.c_str()), nullptr};
  if (posix_spawn(&pid, program.c_str(), nullptr, nullptr, argv, environ) != 0) return -1;
  int status = 0;
  waitpid(pid, &status, 0);
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// MB/s of the last finished reply of the file.
double last_throughput(const LoopbackHttpServer& server, std::size_t bytes) {
  const std::vector<FinishedReply> done = server.finished_replies();
  for (auto it = done.rbegin(); it != done.rend(); ++it) {
    if (it->path == "/update/VelkSetup") return bytes / 1e6 / (it->finished_s - it->received_s);
  }
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: %s TREE [runs] [MB]\n", argv[0]);
    return 2;
  }
  const int runs = argc > 2 ? std::atoi(argv[2]) : 5;
  const std::size_t megabytes = argc > 3 ? std::strtoul(argv[3], nullptr, 10) : 100;
  velk::bench::VelkTreeRun tree(argv[1]);
  const std::string root = tree.dir.native(), keys = root + "/bench-keys";
  std::filesystem::create_directory(keys);
  const std::string marker = root + "/installer-ran";

  // The release: a script that leaves a mark, padded to the size.
  std::string installer = "#!/bin/sh\ntouch '" + marker + "'\nexit 0\n#";
  installer.resize(megabytes * 1000 * 1000 - 1, 'x');
  installer += "\n";
  std::ofstream(keys + "/VelkSetup", std::ios::binary) << installer;
  if (!shell("openssl genpkey -algorithm ed25519 -out " + keys + "/v.key && openssl pkey -in " + keys +
             "/v.key -pubout -out '" + root + "/EcVelk/update-key.pem' && sha256sum " + keys +
             "/VelkSetup | cut -c1-64 > " + keys + "/sha")) {
    std::fprintf(stderr, "cannot make the bench key\n");
    return 1;
  }
  const std::string ini = "[update]\r\nversion=2.1\r\nsize=" + std::to_string(installer.size()) +
                          "\r\nsha256=" + slurp(keys + "/sha").substr(0, 64) + "\r\nfile=VelkSetup\r\n";
  std::ofstream(keys + "/latest.ini", std::ios::binary) << ini;
  shell("openssl pkeyutl -sign -rawin -inkey " + keys + "/v.key -in " + keys + "/latest.ini -out " + keys +
        "/latest.ini.sig");
  LoopbackHttpServer& server = tree.vendor;
  server.on("/update/latest.ini", HttpReply::ok(ini, "text/plain"));
  server.on("/update/latest.ini.sig", HttpReply::ok(slurp(keys + "/latest.ini.sig"), "text/plain"));
  server.on("/update/VelkSetup", HttpReply::ok(installer, "application/octet-stream"));
  std::filesystem::remove(keys + "/VelkSetup");

  std::vector<double> updater, curl;
  for (int i = 0; i < runs; ++i) {
    std::filesystem::remove(root + "/curl-copy");
    if (!shell("curl -s -o '" + root + "/curl-copy' " + server.url("/update/VelkSetup"))) return 1;
    curl.push_back(last_throughput(server, installer.size()));

    std::filesystem::remove(root + "/EcVelk/VelkSetup");
    std::filesystem::remove(marker);
    const int code = run_to_end(root + "/EcVelk/VelkUpdate");
    if (code != 0 || !std::filesystem::exists(marker)) {
      std::fprintf(stderr, "VelkUpdate ended with %d and %s the installer\n", code,
                   std::filesystem::exists(marker) ? "started" : "did not start");
      return 1;
    }
    updater.push_back(last_throughput(server, installer.size()));
    std::printf("run %d: VelkUpdate %.0f MB/s, curl %.0f MB/s\n", i + 1, updater.back(), curl.back());
  }
  const double u = median(updater), c = median(curl);
  std::printf("%zu MB download, median of %d: VelkUpdate %.0f MB/s, curl -o %.0f MB/s, ratio %.2f (goal >= 0.9)\n",
              megabytes, runs, u, c, u / c);
  return 0;
}
