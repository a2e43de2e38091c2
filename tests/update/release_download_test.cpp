// The installer download against a real HTTP server on loopback: a whole
// file, a resume that continues where the last run stopped (Range with
// If-Range), a server that ignores ranges or changed the file, a file longer
// or shorter than announced, a stalled or silent server, no server, and the
// proxy named by the environment.
#include "update/release_download.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "platform/files.h"
#include "tests/support/loopback_http_server.h"
#include "tests/support/temp_dir.h"

namespace velk {
namespace {

using test::HttpReply;
using test::LoopbackHttpServer;
using test::RecordedRequest;

// 300 KB that differ from byte to byte, so a splice at the wrong place shows.
std::string installer_bytes(std::size_t size = 300 * 1024, unsigned seed = 7) {
  std::string bytes(size, '\0');
  unsigned state = seed;
  for (char& c : bytes) {
    state = state * 1103515245u + 12345u;
    c = static_cast<char>(state >> 16);
  }
  return bytes;
}

class Download : public ::testing::Test {
 protected:
  DownloadJob job(const std::string& path, uint64_t size) {
    DownloadJob j;
    j.url = server_.url(path);
    j.partial_path = dir_.path("VelkSetup.partial");
    j.size = size;
    j.connect_timeout_ms = 3000;
    j.stall_seconds = 1;
    return j;
  }
  DownloadReport run(const DownloadJob& j) {
    progress_.clear();
    return DownloadToPartial(j, [this](uint64_t have) { progress_.push_back(have); });
  }
  std::string partial() const { return read_file(dir_.path("VelkSetup.partial")); }
  bool partial_exists() const { return std::ifstream(dir_.native() + "/VelkSetup.partial").good(); }
  void leave_partial(const std::string& bytes, const std::string& validator) {
    std::ofstream(dir_.native() + "/VelkSetup.partial", std::ios::binary) << bytes;
    if (!validator.empty()) std::ofstream(dir_.native() + "/VelkSetup.partial.validator") << validator;
  }
  // Serves `body` as a static file server would, ranges included.
  void serve_file(const std::string& path, const std::string& body, const std::string& etag = "\"v1\"") {
    server_.on(path, [body, etag](const RecordedRequest& r) { return HttpReply::ranged(r, body, etag); });
  }

  test::TempDir dir_;
  LoopbackHttpServer server_;
  std::vector<uint64_t> progress_;
};

TEST_F(Download, AWholeFileLandsInThePartialFileWithItsValidator) {
  const std::string body = installer_bytes();
  serve_file("/update/VelkSetup", body);
  const DownloadReport report = run(job("/update/VelkSetup", body.size()));
  EXPECT_EQ(report.end, DownloadEnd::complete) << report.detail;
  EXPECT_EQ(report.status, 200);
  EXPECT_EQ(report.resumed_from, 0u);
  EXPECT_EQ(partial(), body);
  EXPECT_EQ(read_file(dir_.path("VelkSetup.partial.validator")), "\"v1\"");
  ASSERT_FALSE(progress_.empty());
  EXPECT_EQ(progress_.back(), body.size());
  EXPECT_TRUE(std::is_sorted(progress_.begin(), progress_.end()));
  EXPECT_FALSE(server_.requests()[0].has_header("Range"));
}

TEST_F(Download, ACutDownloadResumesWhereItStoppedWithRangeAndIfRange) {
  const std::string body = installer_bytes();
  HttpReply cut = HttpReply::half_body(body);
  cut.headers.emplace_back("ETag", "\"v1\"");
  server_.on("/update/VelkSetup", cut);
  DownloadReport first = run(job("/update/VelkSetup", body.size()));
  EXPECT_EQ(first.end, DownloadEnd::broken_off) << first.detail;
  const std::string kept = partial();
  ASSERT_GT(kept.size(), 0u);
  ASSERT_LT(kept.size(), body.size());
  EXPECT_EQ(kept, body.substr(0, kept.size()));

  serve_file("/update/VelkSetup", body);
  DownloadReport second = run(job("/update/VelkSetup", body.size()));
  EXPECT_EQ(second.end, DownloadEnd::complete) << second.detail;
  EXPECT_EQ(second.status, 206);
  EXPECT_EQ(second.resumed_from, kept.size());
  const RecordedRequest resumed = server_.requests().back();
  EXPECT_EQ(resumed.header("Range"), "bytes=" + std::to_string(kept.size()) + "-");
  EXPECT_EQ(resumed.header("If-Range"), "\"v1\"");
  EXPECT_EQ(partial(), body);
  ASSERT_FALSE(progress_.empty());
  EXPECT_EQ(progress_.front(), kept.size());  // the bar starts where the file stands
}

// A partial file the server will not continue is thrown away and the file
// comes again from its first byte; nothing of the old bytes survives.
TEST_F(Download, AServerThatWillNotContinueGivesTheWholeFileAgain) {
  const std::string body = installer_bytes();
  const std::string stale = installer_bytes(1000, 99);  // bytes of another file
  const struct {
    const char* what;
    std::string validator;
    HttpReply (*reply)(const RecordedRequest&, const std::string&);
  } cases[] = {
      {"ranges ignored", "\"v1\"",
       [](const RecordedRequest&, const std::string& b) { return HttpReply::ok(b, "application/octet-stream"); }},
      {"file changed (If-Range fails)", "\"old\"",
       [](const RecordedRequest& r, const std::string& b) { return HttpReply::ranged(r, b, "\"v2\""); }},
      {"no validator kept", "",
       [](const RecordedRequest& r, const std::string& b) { return HttpReply::ranged(r, b, "\"v1\""); }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    leave_partial(stale, c.validator);
    auto reply = c.reply;
    server_.on("/f", [reply, body](const RecordedRequest& r) { return reply(r, body); });
    const DownloadReport report = run(job("/f", body.size()));
    EXPECT_EQ(report.end, DownloadEnd::complete) << report.detail;
    EXPECT_EQ(report.status, 200);
    EXPECT_EQ(partial(), body);
    std::remove((dir_.native() + "/VelkSetup.partial.validator").c_str());
  }
  // Without a validator no Range is sent at all.
  EXPECT_FALSE(server_.requests().back().has_header("Range"));
}

TEST_F(Download, ARangePastTheServersFileStartsOverOnce) {
  const std::string body = installer_bytes(5000);
  leave_partial(installer_bytes(4000, 3), "\"v1\"");
  serve_file("/f", body.substr(0, 3000));  // the server's file is shorter now
  const DownloadReport report = run(job("/f", body.size()));
  // 416, then the whole (shorter) file: the announced size is not met.
  EXPECT_EQ(report.end, DownloadEnd::shorter_than_announced);
  ASSERT_EQ(server_.request_count("/f"), 2u);
  EXPECT_TRUE(server_.requests()[0].has_header("Range"));
  EXPECT_FALSE(server_.requests()[1].has_header("Range"));
  EXPECT_EQ(partial(), body.substr(0, 3000));
}

TEST_F(Download, AFileLongerThanAnnouncedIsStoppedAndDeleted) {
  const std::string body = installer_bytes();
  serve_file("/f", body + "tail");
  const DownloadReport report = run(job("/f", body.size()));
  EXPECT_EQ(report.end, DownloadEnd::longer_than_announced);
  EXPECT_FALSE(partial_exists());
  ASSERT_FALSE(progress_.empty());
  EXPECT_LE(progress_.back(), body.size());  // never a byte past the announced size
}

TEST_F(Download, EndsThatAreNotAWholeFile) {
  const std::string body = installer_bytes(100 * 1024);
  server_.on("/short", HttpReply::ok(body.substr(0, 1000), "application/octet-stream"));
  server_.on("/missing", HttpReply::with_status(404, "no such file"));
  server_.on("/stalls", HttpReply::stall_after_half(body));
  server_.on("/silent", HttpReply::never_answer());
  const struct {
    const char* path;
    DownloadEnd end;
    std::size_t kept;  // bytes left in the partial file
  } cases[] = {
      {"/short", DownloadEnd::shorter_than_announced, 1000},
      {"/missing", DownloadEnd::server_refused, 0},
      {"/stalls", DownloadEnd::stalled, body.size() / 2},
      {"/silent", DownloadEnd::stalled, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.path);
    std::remove((dir_.native() + "/VelkSetup.partial").c_str());
    const DownloadReport report = run(job(c.path, body.size()));
    EXPECT_EQ(report.end, c.end) << report.detail;
    EXPECT_EQ(partial(), body.substr(0, c.kept));  // an error page never lands in the file
  }
}

TEST_F(Download, NoServerIsNoConnection) {
  DownloadJob j = job("/f", 10);
  {
    LoopbackHttpServer gone;
    j.url = gone.url("/f");
  }  // its port is closed now
  EXPECT_EQ(run(j).end, DownloadEnd::no_connection);
}

TEST_F(Download, ALinkWhereThePartialFileGoesIsNotFollowed) {
  const std::string body = installer_bytes(2000);
  serve_file("/f", body);
  std::ofstream(dir_.native() + "/precious") << "the user's file";
  std::filesystem::create_symlink(dir_.native() + "/precious", dir_.native() + "/VelkSetup.partial");
  EXPECT_EQ(run(job("/f", body.size())).end, DownloadEnd::disk_error);
  EXPECT_EQ(read_file(dir_.path("precious")), "the user's file");
  EXPECT_EQ(server_.requests().size(), 0u);
}

TEST_F(Download, AnEarlierRunsWholeFileIsNotFetchedAgain) {
  const std::string body = installer_bytes(2000);
  leave_partial(body, "\"v1\"");
  const DownloadReport report = run(job("/f", body.size()));
  EXPECT_EQ(report.end, DownloadEnd::complete);
  EXPECT_EQ(server_.requests().size(), 0u);
}

TEST_F(Download, TheProxyOfTheEnvironmentCarriesTheTransfer) {
  // The proxy is a loopback server that answers for the vendor's host.
  const std::string body = installer_bytes(4000);
  serve_file("http://vendor.invalid/update/VelkSetup", body);
  DownloadJob j = job("/unused", body.size());
  j.url = "http://vendor.invalid/update/VelkSetup";
  setenv("http_proxy", server_.base_url().c_str(), 1);
  unsetenv("no_proxy");
  unsetenv("NO_PROXY");
  const DownloadReport report = run(j);
  unsetenv("http_proxy");
  EXPECT_EQ(report.end, DownloadEnd::complete) << report.detail;
  ASSERT_EQ(server_.requests().size(), 1u);
  EXPECT_EQ(server_.requests()[0].target, "http://vendor.invalid/update/VelkSetup");
  EXPECT_EQ(partial(), body);
}

}  // namespace
}  // namespace velk
