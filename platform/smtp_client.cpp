/*
 * Sends one mail to an SMTP server. parse_smtp_server turns the configured address into host, port
 * and TLS mode. SmtpClient::send then runs one Dialogue under its mutex: connect, greeting, EHLO,
 * STARTTLS unless TLS was implicit, authentication, MAIL FROM, RCPT TO, DATA and QUIT. Connection
 * holds a non-blocking socket and, once TLS starts, an OpenSSL session whose custom BIO sends with
 * MSG_NOSIGNAL; each wait is bounded by a silence limit that the Dialogue changes per step.
 * Replies are split into lines from a receive buffer with bounds on line length and line count.
 * The result says whether the mail may have been delivered when its end went out but no answer
 * came back.
 */
#include "platform/smtp_client.h"

#include <arpa/inet.h>
#include <netdb.h>
#include <openssl/err.h>
#include <openssl/ssl.h>
#include <openssl/x509v3.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

namespace velk {
namespace {

// Applies to each resolved address in turn, so a name with several addresses may take longer in
// total.
constexpr int kConnectTimeoutMs = 10000;
// Bounds on what a server may send back, so a broken or hostile one cannot
// grow a reply without end.
constexpr size_t kLongestReplyLine = 4096;
// With kLongestReplyLine, this bounds how much a single reply can make the client keep.
constexpr size_t kMostReplyLines = 100;

std::string system_error(const char* what, int error) { return std::string(what) + ": " + std::strerror(error); }

// Only the earliest queued OpenSSL error is reported; the queue is then cleared so that a later
// failure does not pick up stale entries.
std::string tls_error(const char* what) {
  const unsigned long code = ERR_get_error();
  ERR_clear_error();
  if (code == 0) return what;
  char text[256];
  ERR_error_string_n(code, text, sizeof text);
  return std::string(what) + ": " + text;
}

// ---------------------------------------------------------------- socket BIO

// TLS records go through send() with MSG_NOSIGNAL: a peer that closes in the
// middle of a write must end the send with an error, not the process with
// SIGPIPE.
int bio_write(BIO* bio, const char* data, int length) {
  // The socket descriptor is stored as the BIO's data pointer. Setting the retry flag on EAGAIN or
  // EINTR makes SSL report WANT_WRITE, and Connection then polls and calls again.
  BIO_clear_retry_flags(bio);
  const ssize_t n = ::send(static_cast<int>(reinterpret_cast<intptr_t>(BIO_get_data(bio))), data,
                           static_cast<size_t>(length), MSG_NOSIGNAL);
  if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR)) BIO_set_retry_write(bio);
  return static_cast<int>(n);
}

// recv returning 0 passes through as 0, which OpenSSL treats as the peer having closed.
int bio_read(BIO* bio, char* data, int length) {
  BIO_clear_retry_flags(bio);
  const ssize_t n = ::recv(static_cast<int>(reinterpret_cast<intptr_t>(BIO_get_data(bio))), data,
                           static_cast<size_t>(length), 0);
  if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR)) BIO_set_retry_read(bio);
  return static_cast<int>(n);
}

// Nothing is buffered here, so flush succeeds at once; every other control request reports 0.
long bio_ctrl(BIO*, int command, long, void*) { return command == BIO_CTRL_FLUSH ? 1 : 0; }

// Without the init flag OpenSSL refuses to read or write through the BIO.
int bio_create(BIO* bio) {
  BIO_set_init(bio, 1);
  return 1;
}

// Built once (function-local static initialisation is thread-safe) and shared by all connections;
// it is never freed.
const BIO_METHOD* socket_bio_method() {
  static BIO_METHOD* method = [] {
    BIO_METHOD* m = BIO_meth_new(BIO_get_new_index() | BIO_TYPE_SOURCE_SINK, "velk smtp socket");
    BIO_meth_set_write(m, bio_write);
    BIO_meth_set_read(m, bio_read);
    BIO_meth_set_ctrl(m, bio_ctrl);
    BIO_meth_set_create(m, bio_create);
    return m;
  }();
  return method;
}

bool is_ip_literal(const std::string& host) {
  unsigned char address[sizeof(in6_addr)];
  return inet_pton(AF_INET, host.c_str(), address) == 1 || inet_pton(AF_INET6, host.c_str(), address) == 1;
}

// ---------------------------------------------------------------- connection

// A non-blocking TCP connection, in the clear or inside TLS; every wait is
// bounded by the silence limit.
class Connection {
 public:
  explicit Connection(int silence_ms) : silence_ms_(silence_ms) {}
  // The silence after which a read or write gives up, from now on.
  void set_silence_ms(int ms) { silence_ms_ = ms; }
  // SSL_free also frees the BIO attached by SSL_set_bio; the context and then the socket go after
  // it.
  ~Connection() {
    if (ssl_) SSL_free(ssl_);
    if (ctx_) SSL_CTX_free(ctx_);
    if (fd_ >= 0) ::close(fd_);
  }
  Connection(const Connection&) = delete;
  Connection& operator=(const Connection&) = delete;

  // Addresses are tried in resolver order and the first that connects wins. The returned error is
  // that of the last attempt, or "no address" when the list is empty.
  std::string open(const std::string& host, int port) {
    addrinfo hints{};
    hints.ai_family = AF_UNSPEC;
    hints.ai_socktype = SOCK_STREAM;
    addrinfo* found = nullptr;
    const std::string service = std::to_string(port);
    if (int rc = getaddrinfo(host.c_str(), service.c_str(), &hints, &found); rc != 0)
      return "cannot resolve " + host + ": " + gai_strerror(rc);
    std::string error = "no address for " + host;
    for (addrinfo* a = found; a; a = a->ai_next) {
      error = try_connect(*a);
      if (error.empty()) break;
    }
    freeaddrinfo(found);
    return error;
  }

  // TLS over the open connection, the server verified as `host`.
  std::string start_tls(const std::string& host) {
    // In the exchange this runs at most once per Connection: at connect time for smtps, or after
    // STARTTLS only while no TLS is running.
    ctx_ = SSL_CTX_new(TLS_client_method());
    if (!ctx_) return tls_error("TLS context");
    SSL_CTX_set_min_proto_version(ctx_, TLS1_2_VERSION);
    // The system's trust store; OpenSSL reads SSL_CERT_FILE and SSL_CERT_DIR
    // here when they are set.
    if (SSL_CTX_set_default_verify_paths(ctx_) != 1) return tls_error("trust store");
    // With SSL_VERIFY_PEER the handshake fails unless the chain verifies against the trust store
    // and the peer check set below.
    SSL_CTX_set_verify(ctx_, SSL_VERIFY_PEER, nullptr);
    ssl_ = SSL_new(ctx_);
    if (!ssl_) return tls_error("TLS session");
    // An IP host is checked against the certificate's IP addresses; a name is sent as SNI and
    // checked against the certificate's names.
    if (is_ip_literal(host)) {
      if (X509_VERIFY_PARAM_set1_ip_asc(SSL_get0_param(ssl_), host.c_str()) != 1) return tls_error("TLS peer address");
    } else {
      SSL_set_tlsext_host_name(ssl_, host.c_str());
      if (SSL_set1_host(ssl_, host.c_str()) != 1) return tls_error("TLS peer name");
    }
    // One BIO serves both directions, and SSL_set_bio makes the session its owner.
    BIO* bio = BIO_new(socket_bio_method());
    if (!bio) return tls_error("TLS socket");
    BIO_set_data(bio, reinterpret_cast<void*>(static_cast<intptr_t>(fd_)));
    SSL_set_bio(ssl_, bio, bio);
    // On the non-blocking socket SSL_connect returns WANT_READ or WANT_WRITE until data moves.
    // Each such wait gets the full silence limit, so the whole handshake may take longer than one
    // limit.
    for (;;) {
      // SSL_get_error reads the error queue, so it must hold nothing from earlier calls.
      ERR_clear_error();
      const int rc = SSL_connect(ssl_);
      if (rc == 1) break;
      const int why = SSL_get_error(ssl_, rc);
      if (why == SSL_ERROR_WANT_READ || why == SSL_ERROR_WANT_WRITE) {
        if (!wait_for(why == SSL_ERROR_WANT_READ ? POLLIN : POLLOUT, silence_ms_))
          return "no TLS handshake within " + std::to_string(silence_ms_) + " ms";
        continue;
      }
      // The verify result is looked at first so that a rejected certificate gives its own reason
      // instead of a generic handshake error.
      const long verified = SSL_get_verify_result(ssl_);
      if (verified != X509_V_OK)
        return std::string("server certificate not trusted: ") + X509_verify_cert_error_string(verified);
      return tls_error("TLS handshake failed");
    }
    tls_ = true;
    return {};
  }

  bool tls() const { return tls_; }

  // A partial write drops what was taken and loops. The silence limit restarts after every piece
  // of progress, so it bounds stalls, not the whole transfer. Under TLS a write may need to read
  // first, hence the POLLIN wait.
  std::string write_all(std::string_view data) {
    while (!data.empty()) {
      ssize_t n;
      int wait_event = POLLOUT;
      if (tls_) {
        size_t written = 0;
        ERR_clear_error();
        const int rc = SSL_write_ex(ssl_, data.data(), data.size(), &written);
        n = rc == 1 ? static_cast<ssize_t>(written) : -1;
        if (n < 0) {
          const int why = SSL_get_error(ssl_, rc);
          if (why != SSL_ERROR_WANT_READ && why != SSL_ERROR_WANT_WRITE) return tls_error("TLS write failed");
          wait_event = why == SSL_ERROR_WANT_READ ? POLLIN : POLLOUT;
        }
      } else {
        n = ::send(fd_, data.data(), data.size(), MSG_NOSIGNAL);
        if (n < 0 && errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR)
          return system_error("write failed", errno);
      }
      if (n > 0) {
        data.remove_prefix(static_cast<size_t>(n));
        continue;
      }
      if (!wait_for(wait_event, silence_ms_)) return "the server took nothing for " + std::to_string(silence_ms_) + " ms";
    }
    return {};
  }

  // Appends what arrives to `into`. Empty text: something arrived.
  std::string read_some(std::string& into) {
    char chunk[4096];
    for (;;) {
      ssize_t n;
      int wait_event = POLLIN;
      if (tls_) {
        size_t got = 0;
        ERR_clear_error();
        const int rc = SSL_read_ex(ssl_, chunk, sizeof chunk, &got);
        n = rc == 1 ? static_cast<ssize_t>(got) : -1;
        if (n < 0) {
          const int why = SSL_get_error(ssl_, rc);
          // ZERO_RETURN is the peer's orderly TLS close.
          if (why == SSL_ERROR_ZERO_RETURN) return "the server closed the connection";
          if (why != SSL_ERROR_WANT_READ && why != SSL_ERROR_WANT_WRITE) return tls_error("TLS read failed");
          wait_event = why == SSL_ERROR_WANT_READ ? POLLIN : POLLOUT;
        }
      } else {
        n = ::recv(fd_, chunk, sizeof chunk, 0);
        if (n == 0) return "the server closed the connection";
        if (n < 0 && errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR)
          return system_error("read failed", errno);
      }
      if (n > 0) {
        into.append(chunk, static_cast<size_t>(n));
        return {};
      }
      if (!wait_for(wait_event, silence_ms_)) return "no reply within " + std::to_string(silence_ms_) + " ms";
    }
  }

 private:
  // A non-blocking connect answers EINPROGRESS; writability then signals the end, and SO_ERROR
  // tells success from failure. fd_ is set before wait_for because wait_for polls fd_.
  // SOCK_CLOEXEC keeps the socket out of programs this process starts.
  std::string try_connect(const addrinfo& a) {
    const int fd = ::socket(a.ai_family, a.ai_socktype | SOCK_NONBLOCK | SOCK_CLOEXEC, a.ai_protocol);
    if (fd < 0) return system_error("socket", errno);
    if (::connect(fd, a.ai_addr, a.ai_addrlen) != 0 && errno != EINPROGRESS) {
      const int error = errno;
      ::close(fd);
      return system_error("connect failed", error);
    }
    fd_ = fd;
    if (!wait_for(POLLOUT, kConnectTimeoutMs)) {
      ::close(fd_);
      fd_ = -1;
      return "connect timed out";
    }
    int error = 0;
    socklen_t length = sizeof error;
    if (getsockopt(fd_, SOL_SOCKET, SO_ERROR, &error, &length) != 0) error = errno;
    if (error != 0) {
      ::close(fd_);
      fd_ = -1;
      return system_error("connect failed", error);
    }
    return {};
  }

  // EINTR restarts the poll with the full timeout again. Zero (timeout) or an error gives false;
  // POLLERR or POLLHUP count as ready, so the following call reports the failure.
  bool wait_for(int event, int timeout_ms) {
    pollfd p{fd_, static_cast<short>(event), 0};
    for (;;) {
      const int rc = ::poll(&p, 1, timeout_ms);
      if (rc < 0 && errno == EINTR) continue;
      return rc > 0;
    }
  }

  int silence_ms_;
  int fd_ = -1;
  SSL_CTX* ctx_ = nullptr;
  SSL* ssl_ = nullptr;
  bool tls_ = false;
};

// ---------------------------------------------------------------- dialogue

struct Reply {
  int code = 0;
  std::vector<std::string> lines;  // the text after each line's code
};

// What an EHLO reply offers.
struct Extensions {
  bool starttls = false;
  bool auth_login = false;
  bool auth_plain = false;
};

// ASCII only; other bytes stay as they are.
std::string upper(std::string text) {
  for (char& c : text)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  return text;
}

// "AUTH=LOGIN PLAIN" has '=' at index 4, so mechanisms becomes " LOGIN PLAIN " and both flags are
// set. The spaces around it make the searches match whole words only, so "XLOGIN" sets nothing.
Extensions extensions_of(const Reply& ehlo) {
  Extensions ext;
  // The first line greets; each further line names one extension.
  for (size_t i = 1; i < ehlo.lines.size(); ++i) {
    const std::string line = upper(ehlo.lines[i]);
    if (line == "STARTTLS") ext.starttls = true;
    // "AUTH LOGIN PLAIN" and the older "AUTH=LOGIN PLAIN".
    if (line.size() > 4 && line.compare(0, 4, "AUTH") == 0 && (line[4] == ' ' || line[4] == '=')) {
      std::string mechanisms = " " + line.substr(5) + " ";
      for (char& c : mechanisms)
        if (c == '\t') c = ' ';
      if (mechanisms.find(" LOGIN ") != std::string::npos) ext.auth_login = true;
      if (mechanisms.find(" PLAIN ") != std::string::npos) ext.auth_plain = true;
    }
  }
  return ext;
}

// Lines starting with "." get one more, so no line of the mail ends it.
std::string dot_stuffed(std::string_view data) {
  std::string out;
  out.reserve(data.size() + 16);
  bool line_start = true;
  for (char c : data) {
    if (line_start && c == '.') out += '.';
    out += c;
    line_start = c == '\n';
  }
  return out;
}

// One byte is kept back so the name stays NUL-terminated even if gethostname truncates without
// terminating it.
std::string local_host_name() {
  char name[256] = {};
  if (gethostname(name, sizeof name - 1) != 0 || name[0] == '\0') return "localhost";
  return name;
}

// One Dialogue per send: it refers to the account and owns the connection and the bytes received
// but not yet read as lines.
class Dialogue {
 public:
  explicit Dialogue(const SmtpAccount& account) : account_(account), connection_(account.reply_timeout_ms) {}

  // exchange sets maybe_delivered once the mail's end has been written; run resets it when
  // result.sent() holds, so it is left set only when a failure came after that point.
  SmtpResult run(const MailMessage& mail) {
    SmtpResult result;
    result.error = exchange(mail, result.maybe_delivered);
    if (result.sent()) result.maybe_delivered = false;
    return result;
  }

 private:
  // The whole exchange; `data_sent` is set once the mail's end has gone out.
  std::string exchange(const MailMessage& mail, bool& data_sent) {
    SmtpServerAddress server;
    if (!parse_smtp_server(account_.server, server)) return "bad mail server address '" + account_.server + "'";
    if (std::string e = connection_.open(server.host, server.port); !e.empty()) return e;
    // smtps://: TLS from the first byte (RFC 8314).
    if (server.implicit_tls) {
      if (std::string e = connection_.start_tls(server.host); !e.empty()) return e;
    }
    // The greeting gets its own limit, and the reply limit is restored before the result is
    // checked, so every later step uses reply_timeout_ms. An smtps handshake before this uses the
    // reply limit.
    connection_.set_silence_ms(account_.greeting_timeout_ms);
    std::string greeting = expect(220, "greeting");
    connection_.set_silence_ms(account_.reply_timeout_ms);
    if (!greeting.empty()) return greeting;
    Extensions ext;
    if (std::string e = hello(ext); !e.empty()) return e;
    if (!connection_.tls()) {
      // The credentials and the user's words never cross in the clear: a
      // server without STARTTLS (or one whose offer was stripped on the
      // way) gets neither.
      if (!ext.starttls) {
        quit();
        return "the mail server offers no STARTTLS: nothing is sent in the clear";
      }
      // The server must answer 220 before TLS starts; any other code ends the exchange.
      if (std::string e = command("STARTTLS", 220); !e.empty()) return e;
      // Nothing may have come after the go-ahead: bytes sent in the clear
      // would otherwise be taken as replies from inside TLS.
      if (!buffer_.empty()) return "the server sent data in the clear after STARTTLS";
      // EHLO is sent again inside TLS and ext is overwritten, so only what the server offers over
      // the encrypted channel decides authentication.
      if (std::string e = connection_.start_tls(server.host); !e.empty()) return e;
      if (std::string e = hello(ext); !e.empty()) return e;
    }
    if (std::string e = authenticate(ext); !e.empty()) return e;
    if (std::string e = command("MAIL FROM:<" + mail.from + ">", 250); !e.empty()) return e;
    // Recipients go in To, Cc, Bcc order, and the first refusal ends the whole exchange before
    // DATA, so nothing is sent.
    for (const auto* list : {&mail.to, &mail.cc, &mail.bcc}) {
      for (const Text& recipient : *list) {
        if (std::string e = send_line("RCPT TO:<" + recipient + ">"); !e.empty()) return e;
        std::optional<Reply> r;
        if (std::string e = read_reply(r); !e.empty()) return e;
        // 251: not local, will be forwarded; accepted as well.
        if (r->code != 250 && r->code != 251) return refused("RCPT TO", *r);
      }
    }
    if (std::string e = command("DATA", 354); !e.empty()) return e;
    std::string data = dot_stuffed(compose_mail(mail, format_mail_date(std::time(nullptr))));
    // The final "." must stand on a line of its own, so a CR LF is added first when the text does
    // not already end with one.
    data += data.ends_with("\r\n") ? ".\r\n" : "\r\n.\r\n";
    if (std::string e = connection_.write_all(data); !e.empty()) return e;
    // Set only after the whole text has been written; a write that fails partway leaves it false.
    data_sent = true;
    // A refusal is a clear answer; silence or a dropped line is not.
    connection_.set_silence_ms(account_.data_end_timeout_ms);
    std::optional<Reply> end;
    if (std::string e = read_reply(end); !e.empty()) return e;
    connection_.set_silence_ms(account_.reply_timeout_ms);
    // A clear refusal means the mail was not taken, so the maybe-delivered mark is withdrawn.
    if (end->code != 250) {
      data_sent = false;
      return refused("end of data", *end);
    }
    // The mail is taken; how the server answers QUIT changes nothing.
    quit();
    return {};
  }

  // The reply is read only when QUIT went out, and any error in either step is dropped.
  void quit() {
    if (send_line("QUIT").empty()) {
      std::optional<Reply> ignored;
      read_reply(ignored);
    }
  }

  // EHLO, or HELO when the server rejects EHLO (no extensions then).
  std::string hello(Extensions& ext) {
    const std::string name = local_host_name();
    if (std::string e = send_line("EHLO " + name); !e.empty()) return e;
    std::optional<Reply> r;
    if (std::string e = read_reply(r); !e.empty()) return e;
    if (r->code == 250) {
      ext = extensions_of(*r);
      return {};
    }
    ext = {};
    return command("HELO " + name, 250);
  }

  // LOGIN is used when offered, even if PLAIN is also offered. PLAIN sends "\0user\0password" in
  // Base64 with an empty authorization identity. The final step's error is labelled "credentials"
  // so the encoded password never appears in the message.
  std::string authenticate(const Extensions& ext) {
    if (ext.auth_login) {
      if (std::string e = command("AUTH LOGIN", 334); !e.empty()) return e;
      if (std::string e = command(base64_encode(account_.user), 334); !e.empty()) return e;
      return command(base64_encode(account_.password), 235, "credentials");
    }
    if (ext.auth_plain) {
      if (std::string e = command("AUTH PLAIN", 334); !e.empty()) return e;
      const std::string token = std::string(1, '\0') + account_.user + std::string(1, '\0') + account_.password;
      return command(base64_encode(token), 235, "credentials");
    }
    return {};  // nothing offered: the exchange goes on unauthenticated
  }

  // Sends `line` and expects `code`; `what` names the step in the error
  // (credentials are never repeated there).
  std::string command(const std::string& line, int code, const char* what = nullptr) {
    if (std::string e = send_line(line); !e.empty()) return e;
    return expect(code, what ? what : line.c_str());
  }

  std::string expect(int code, const std::string& what) {
    std::optional<Reply> r;
    if (std::string e = read_reply(r); !e.empty()) return e;
    if (r->code != code) return refused(what, *r);
    return {};
  }

  // Example: "RCPT TO answered 550 no such user", using the last line of the reply text.
  static std::string refused(const std::string& what, const Reply& r) {
    return what + " answered " + std::to_string(r.code) + (r.lines.empty() ? "" : " " + r.lines.back());
  }

  std::string send_line(const std::string& line) { return connection_.write_all(line + "\r\n"); }

  // "250-hello", "250-STARTTLS", "250 AUTH LOGIN" give code 250 and lines {"hello", "STARTTLS",
  // "AUTH LOGIN"}. A space after the code, or a bare three-digit line, ends the reply; a hyphen
  // continues it. Continuation lines must repeat the same code.
  std::string read_reply(std::optional<Reply>& out) {
    Reply reply;
    for (;;) {
      std::string line;
      if (std::string e = read_line(line); !e.empty()) return e;
      if (line.size() < 3 || !isdigit(static_cast<unsigned char>(line[0])) ||
          !isdigit(static_cast<unsigned char>(line[1])) || !isdigit(static_cast<unsigned char>(line[2])) ||
          (line.size() > 3 && line[3] != ' ' && line[3] != '-'))
        return "malformed reply line";
      const int code = std::stoi(line.substr(0, 3));
      if (!reply.lines.empty() && code != reply.code) return "reply lines with different codes";
      reply.code = code;
      reply.lines.push_back(line.size() > 4 ? line.substr(4) : std::string());
      if (line.size() == 3 || line[3] == ' ') break;
      // The limit is checked only while the reply continues, so a reply can hold up to
      // kMostReplyLines lines.
      if (reply.lines.size() >= kMostReplyLines) return "reply too long";
    }
    out = std::move(reply);
    return {};
  }

  // A bare LF also ends a line, and one trailing CR is dropped. Bytes after the line stay in
  // buffer_ for the next call; the STARTTLS step relies on this by checking that buffer_ is empty.
  std::string read_line(std::string& line) {
    for (;;) {
      const size_t end = buffer_.find('\n');
      if (end != std::string::npos) {
        line = buffer_.substr(0, end);
        if (!line.empty() && line.back() == '\r') line.pop_back();
        buffer_.erase(0, end + 1);
        return {};
      }
      if (buffer_.size() > kLongestReplyLine) return "reply line too long";
      if (std::string e = connection_.read_some(buffer_); !e.empty()) return e;
    }
  }

  const SmtpAccount& account_;
  Connection connection_;
  std::string buffer_;  // received, not yet read as lines
};

}  // namespace

bool parse_smtp_server(const Text& server, SmtpServerAddress& address) {
  std::string rest = server;
  bool implicit_tls = false;
  if (rest.compare(0, 7, "smtp://") == 0) {
    rest.erase(0, 7);
  } else if (rest.compare(0, 8, "smtps://") == 0) {
    rest.erase(0, 8);
    implicit_tls = true;
  }
  Text host;
  while (!rest.empty() && rest.back() == '/') rest.pop_back();
  std::string port_text;
  if (!rest.empty() && rest[0] == '[') {  // [v6 address]:port
    const size_t close = rest.find(']');
    if (close == std::string::npos) return false;
    host = rest.substr(1, close - 1);
    if (close + 1 < rest.size()) {
      if (rest[close + 1] != ':') return false;
      port_text = rest.substr(close + 2);
      if (port_text.empty()) return false;
    }
  } else {
    const size_t colon = rest.rfind(':');
    host = rest.substr(0, colon);
    if (colon != std::string::npos) {
      port_text = rest.substr(colon + 1);
      if (port_text.empty()) return false;
    }
  }
  if (host.empty()) return false;
  int port = implicit_tls ? 465 : 25;
  if (!port_text.empty()) {
    // At most five digits, so stoi cannot overflow before the range check.
    if (port_text.size() > 5 || port_text.find_first_not_of("0123456789") != std::string::npos) return false;
    port = std::stoi(port_text);
    if (port < 1 || port > 65535) return false;
  }
  address = {host, port, implicit_tls};
  return true;
}

// Stores the account only; no network traffic happens until send.
void SmtpClient::connect(const SmtpAccount& account) {
  std::lock_guard lock(mutex_);
  account_ = account;
}

// The mutex is held for the whole dialogue, so sends run one at a time, and connect waits until a
// running send finishes before the account that send refers to changes.
SmtpResult SmtpClient::send(const MailMessage& mail) {
  std::lock_guard lock(mutex_);
  return Dialogue(account_).run(mail);
}

}  // namespace velk
