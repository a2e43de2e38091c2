#include "tests/support/loopback_http_server.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <time.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <memory>
#include <stdexcept>

namespace velk::test {
namespace {

// Open connections beyond this are accepted and closed at once.
constexpr std::size_t kMaxConnections = 64;
// 1 MiB cap on both the buffered input and a declared Content-Length; either one over it closes
// the connection.
constexpr std::size_t kMaxRequestBytes = 1 << 20;
// Also how often a rate-limited reply is re-checked and how quickly the loop notices stopping_ if
// the wake byte is missed.
constexpr int kPollMilliseconds = 50;

// ASCII-only case folding for header names; bytes outside A-Z must match exactly.
bool same_letters(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; };
    if (lower(a[i]) != lower(b[i])) return false;
  }
  return true;
}

// Strips spaces and tabs at both ends, and a stray '\r' only at the end.
std::string trim(std::string_view s) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r')) s.remove_suffix(1);
  return std::string(s);
}

// Parses the head of a request (request line and headers, without the blank
// line). False when it is not HTTP.
bool parse_head(std::string_view head, RecordedRequest& request) {
  // With no "\r\n" the whole head is the request line and the header loop below never runs.
  std::size_t line_end = head.find("\r\n");
  std::string_view line = head.substr(0, line_end);
  std::size_t first = line.find(' ');
  std::size_t second = first == std::string_view::npos ? first : line.find(' ', first + 1);
  // Needs two spaces in the request line; "GET /" alone is rejected and the connection is dropped.
  if (second == std::string_view::npos) return false;
  request.method = std::string(line.substr(0, first));
  request.target = std::string(line.substr(first + 1, second - first - 1));
  request.version = std::string(line.substr(second + 1));
  while (line_end != std::string_view::npos) {
    head.remove_prefix(line_end + 2);
    line_end = head.find("\r\n");
    std::string_view header = head.substr(0, line_end);
    std::size_t colon = header.find(':');
    // Lines without a colon are skipped rather than failing the request.
    if (colon == std::string_view::npos) continue;
    request.headers.emplace_back(trim(header.substr(0, colon)), trim(header.substr(colon + 1)));
  }
  return true;
}

// <chrono> is left out: its "µs" has no GBK form, and the sources are GBK.
double monotonic_seconds() {
  timespec now{};
  ::clock_gettime(CLOCK_MONOTONIC, &now);
  return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) / 1e9;
}

// The announced length may exceed the body sent: a 10-byte body in half_body mode announces 10 but
// carries 5 bytes, so a client sees a short read.
std::string serialise(const HttpReply& reply, std::size_t announced_length, std::string_view body) {
  std::string out = "HTTP/1.1 " + std::to_string(reply.status) + " " + reply.reason + "\r\n";
  for (const auto& [name, value] : reply.headers) out += name + ": " + value + "\r\n";
  out += "Content-Length: " + std::to_string(announced_length) + "\r\n";
  out += "Connection: close\r\n\r\n";
  out.append(body);
  return out;
}

}  // namespace

// Status and reason keep HttpReply's defaults; only the content type and body are set here.
HttpReply HttpReply::ok(std::string body, std::string content_type) {
  HttpReply reply;
  reply.headers.emplace_back("Content-Type", std::move(content_type));
  reply.body = std::move(body);
  return reply;
}

HttpReply HttpReply::with_status(int status, std::string body) {
  HttpReply reply = ok(std::move(body));
  reply.status = status;
  // Only 404 and 5xx get a real reason phrase; e.g. 416 gets "Status" unless the caller overrides
  // it, as ranged does.
  reply.reason = status == 404 ? "Not Found" : status >= 500 ? "Server Error" : "Status";
  return reply;
}

// No body, so serialise announces Content-Length: 0.
HttpReply HttpReply::redirect(std::string location, int status) {
  HttpReply reply;
  reply.status = status;
  reply.reason = "Found";
  reply.headers.emplace_back("Location", std::move(location));
  return reply;
}

HttpReply HttpReply::half_body(std::string full_body) {
  HttpReply reply = ok(std::move(full_body));
  reply.mode = Mode::half_body;
  return reply;
}

HttpReply HttpReply::never_answer() {
  HttpReply reply;
  reply.mode = Mode::never_answer;
  return reply;
}

HttpReply HttpReply::stall_after_half(std::string full_body) {
  HttpReply reply = ok(std::move(full_body));
  reply.mode = Mode::stall_after_half;
  return reply;
}

HttpReply HttpReply::ranged(const RecordedRequest& request, const std::string& body, const std::string& etag) {
  HttpReply reply = ok(body, "application/octet-stream");
  reply.headers.emplace_back("ETag", etag);
  reply.headers.emplace_back("Accept-Ranges", "bytes");
  const std::string range = request.header("Range");
  const bool validator_holds = !request.has_header("If-Range") || request.header("If-Range") == etag;
  if (range.rfind("bytes=", 0) != 0 || range.back() != '-' || !validator_holds) return reply;
  const std::size_t start = std::strtoull(range.c_str() + 6, nullptr, 10);
  if (start >= body.size()) {
    reply = with_status(416, "");
    reply.reason = "Range Not Satisfiable";
    reply.headers.emplace_back("Content-Range", "bytes */" + std::to_string(body.size()));
    return reply;
  }
  reply.status = 206;
  reply.reason = "Partial Content";
  reply.headers.emplace_back("Content-Range", "bytes " + std::to_string(start) + "-" +
                                                  std::to_string(body.size() - 1) + "/" +
                                                  std::to_string(body.size()));
  reply.body = body.substr(start);
  return reply;
}

// "/a?b=1" gives "/a"; a target without '?' is returned whole.
std::string RecordedRequest::path() const { return target.substr(0, target.find('?')); }

// First match wins; an absent header and an empty one both return "", so has_header is what tells
// them apart.
std::string RecordedRequest::header(std::string_view name) const {
  for (const auto& [key, value] : headers) {
    if (same_letters(key, name)) return value;
  }
  return std::string();
}

bool RecordedRequest::has_header(std::string_view name) const {
  for (const auto& entry : headers) {
    if (same_letters(entry.first, name)) return true;
  }
  return false;
}

// Lives only on the server thread, so needs no locking; its destructor closes the socket when
// serve erases it.
struct LoopbackHttpServer::Connection {
  enum class State { reading, writing, holding };
  int fd = -1;
  State state = State::reading;
  std::string input;
  std::string output;
  std::size_t written = 0;
  std::size_t head_bytes = 0;       // of output: sent without a rate
  std::size_t bytes_per_second = 0;  // of the body; 0: at once
  bool hold_when_written = false;    // keep the connection open afterwards
  FinishedReply timing;              // path and received_s from the start
  double started = 0;  // monotonic seconds
  bool done = false;  // to be closed

  // How much of `output` may have gone by now.
  std::size_t allowed() const {
    // Example: head_bytes 100, rate 1000 B/s, 0.5 s since start gives 600 bytes, capped at the
    // output size; the head goes out unthrottled.
    if (bytes_per_second == 0) return output.size();
    const double seconds = monotonic_seconds() - started;
    return std::min(output.size(), head_bytes + static_cast<std::size_t>(seconds * bytes_per_second));
  }
  ~Connection() {
    if (fd >= 0) ::close(fd);
  }
};

LoopbackHttpServer::LoopbackHttpServer() {
  listener_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
  if (listener_ < 0) throw std::runtime_error("loopback server: no socket");
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  // Port 0 lets the kernel choose; getsockname below reads back which one.
  address.sin_port = 0;  // a free port
  socklen_t length = sizeof address;
  if (::bind(listener_, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
      ::listen(listener_, 64) != 0 ||
      ::getsockname(listener_, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
    ::close(listener_);
    throw std::runtime_error("loopback server: cannot listen on 127.0.0.1");
  }
  port_ = ntohs(address.sin_port);
  int pipe_ends[2];
  // The pipe lets the destructor wake poll at once instead of waiting out its timeout.
  if (::pipe2(pipe_ends, O_CLOEXEC | O_NONBLOCK) != 0) {
    ::close(listener_);
    throw std::runtime_error("loopback server: no pipe");
  }
  wake_read_ = pipe_ends[0];
  wake_write_ = pipe_ends[1];
  // Started last, so serve sees a listener and pipe that are already set up.
  thread_ = std::thread([this] { serve(); });
}

LoopbackHttpServer::~LoopbackHttpServer() {
  stopping_ = true;
  char byte = 0;
  // Wakes poll; stopping_ alone would be seen only after the next timeout.
  [[maybe_unused]] ssize_t ignored = ::write(wake_write_, &byte, 1);
  // Joined before closing the descriptors so serve never polls a closed fd.
  thread_.join();
  ::close(listener_);
  ::close(wake_read_);
  ::close(wake_write_);
}

std::string LoopbackHttpServer::base_url() const { return "http://127.0.0.1:" + std::to_string(port_); }

std::string LoopbackHttpServer::url(std::string_view path) const { return base_url() + std::string(path); }

void LoopbackHttpServer::on(const std::string& path, HttpReply reply) {
  // Each request gets its own copy of the reply; registering a path again replaces the earlier
  // handler.
  on(path, Handler([reply = std::move(reply)](const RecordedRequest&) { return reply; }));
}

void LoopbackHttpServer::on(const std::string& path, Handler handler) {
  std::lock_guard lock(mutex_);
  handlers_[path] = std::move(handler);
}

std::vector<RecordedRequest> LoopbackHttpServer::requests() const {
  std::lock_guard lock(mutex_);
  return requests_;
}

std::size_t LoopbackHttpServer::request_count(std::string_view path) const {
  std::lock_guard lock(mutex_);
  std::size_t count = 0;
  for (const RecordedRequest& request : requests_) count += request.path() == path;
  return count;
}

std::vector<FinishedReply> LoopbackHttpServer::finished_replies() const {
  std::lock_guard lock(mutex_);
  return finished_;
}

// Every request is recorded, including those that end in 404.
HttpReply LoopbackHttpServer::reply_for(const RecordedRequest& request) {
  Handler handler;
  {
    std::lock_guard lock(mutex_);
    requests_.push_back(request);
    // An exact target, query included, wins over a handler registered for the bare path.
    auto found = handlers_.find(request.target);
    if (found == handlers_.end()) found = handlers_.find(request.path());
    if (found != handlers_.end()) handler = found->second;
  }
  // Called outside the lock so that a handler may script the server.
  return handler ? handler(request) : HttpReply::with_status(404, "not found");
}

void LoopbackHttpServer::start_reply(Connection& connection) {
  // Called whenever the input holds a blank line; if the body is still short it returns and is
  // called again on the next read.
  const std::size_t head_end = connection.input.find("\r\n\r\n");
  RecordedRequest request;
  if (!parse_head(std::string_view(connection.input).substr(0, head_end), request)) {
    connection.done = true;
    return;
  }
  std::size_t body_length = 0;
  if (std::string length = request.header("Content-Length"); !length.empty()) {
    body_length = std::strtoul(length.c_str(), nullptr, 10);
  }
  if (body_length > kMaxRequestBytes) {
    connection.done = true;
    return;
  }
  if (connection.input.size() < head_end + 4 + body_length) return;  // body still coming
  request.body = connection.input.substr(head_end + 4, body_length);

  HttpReply reply = reply_for(request);
  switch (reply.mode) {
    case HttpReply::Mode::never_answer:
      // No output is built: the connection stays open with nothing sent until the peer closes or
      // the server stops.
      connection.state = Connection::State::holding;
      return;
    case HttpReply::Mode::half_body:
      connection.output = serialise(reply, reply.body.size(), std::string_view(reply.body).substr(0, reply.body.size() / 2));
      break;
    case HttpReply::Mode::stall_after_half:
      connection.output = serialise(reply, reply.body.size(), std::string_view(reply.body).substr(0, reply.body.size() / 2));
      connection.hold_when_written = true;
      break;
    case HttpReply::Mode::normal:
      connection.output = serialise(reply, reply.body.size(),
                                    reply.cut_after > 0 ? std::string_view(reply.body).substr(0, reply.cut_after)
                                                        : std::string_view(reply.body));
      break;
  }
  connection.timing.path = request.path();
  connection.timing.received_s = monotonic_seconds();
  // Serialising with an empty body yields exactly the head of output, since the announced length
  // is the same.
  connection.head_bytes = serialise(reply, reply.body.size(), "").size();
  connection.bytes_per_second = reply.bytes_per_second;
  connection.started = monotonic_seconds();
  connection.state = Connection::State::writing;
}

void LoopbackHttpServer::handle_readable(Connection& connection) {
  char buffer[16384];
  ssize_t got = ::recv(connection.fd, buffer, sizeof buffer, 0);
  // EAGAIN and EINTR are not errors; a zero read means the peer closed.
  if (got == 0 || (got < 0 && errno != EAGAIN && errno != EINTR)) {
    connection.done = true;
    return;
  }
  // Input arriving while writing or holding is read and discarded, keeping the socket drained.
  if (got < 0 || connection.state != Connection::State::reading) return;
  connection.input.append(buffer, static_cast<std::size_t>(got));
  if (connection.input.size() > kMaxRequestBytes) {
    connection.done = true;
  } else if (connection.input.find("\r\n\r\n") != std::string::npos) {
    start_reply(connection);
  }
}

void LoopbackHttpServer::serve() {
  std::vector<std::unique_ptr<Connection>> connections;
  while (!stopping_) {
    std::vector<pollfd> polled;
    // Slot 0 is the wake pipe and slot 1 the listener, so connection i sits at i + 2 below.
    polled.push_back({wake_read_, POLLIN, 0});
    polled.push_back({listener_, POLLIN, 0});
    for (const auto& connection : connections) {
      short events = POLLIN;
      if (connection->state == Connection::State::writing) {
        // A connection with nothing yet allowed asks for no events; it is re-checked after the
        // poll timeout, which paces the rate.
        events = connection->written < connection->allowed() ? POLLOUT : 0;  // a slowed reply waits its turn
      }
      polled.push_back({connection->fd, events, 0});
    }
    if (::poll(polled.data(), polled.size(), kPollMilliseconds) < 0 && errno != EINTR) break;
    if (polled[0].revents != 0) break;  // woken to stop

    for (std::size_t i = 0; i < connections.size(); ++i) {
      Connection& connection = *connections[i];
      short revents = polled[i + 2].revents;
      if (revents == 0) continue;
      // A writing connection tries to send on any event, including POLLHUP or POLLERR, and a
      // failing send marks it done.
      if (connection.state == Connection::State::writing) {
        const std::size_t allowed = connection.allowed();
        if (connection.written >= allowed) continue;
        ssize_t sent = ::send(connection.fd, connection.output.data() + connection.written,
                              allowed - connection.written, MSG_NOSIGNAL);
        if (sent > 0) connection.written += static_cast<std::size_t>(sent);
        if (sent < 0 && errno != EAGAIN && errno != EINTR) {
          connection.done = true;
        } else if (connection.written == connection.output.size()) {
          connection.timing.finished_s = monotonic_seconds();
          {
            std::lock_guard lock(mutex_);
            // Recorded under the lock because finished_replies reads it from the test thread.
            finished_.push_back(connection.timing);
          }
          if (connection.hold_when_written) {
            connection.state = Connection::State::holding;
          } else {
            connection.done = true;
          }
        }
      } else if (revents & (POLLIN | POLLHUP | POLLERR)) {
        handle_readable(connection);
      }
    }
    // Erasing destroys each done Connection, which closes its socket.
    std::erase_if(connections, [](const auto& connection) { return connection->done; });

    // At most one accept per loop, done after erasure so slots just freed can be used.
    if (polled[1].revents & POLLIN) {
      int fd = ::accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC | SOCK_NONBLOCK);
      if (fd >= 0) {
        auto connection = std::make_unique<Connection>();
        connection->fd = fd;
        // A connection over the cap is dropped here; its unique_ptr closes the fd.
        if (connections.size() < kMaxConnections) connections.push_back(std::move(connection));
      }
    }
  }
}

}  // namespace velk::test
