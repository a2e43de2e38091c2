#pragma once
// Runs tests/support/smtp_server.py, a real SMTP server (aiosmtpd) on
// 127.0.0.1, for one test, and reads back what it recorded:
//
//   SmtpTestServer server({"--auth", "PLAIN", "--user", "u", "--password", "p"});
//   account.server = server.address();
//
// By default it offers STARTTLS with a loopback certificate made once per
// test process, which the process then trusts through SSL_CERT_FILE
// (programs the test starts inherit it). Tls::Implicit serves smtps
// (address() says so), Tls::None a server in the clear. A server given its
// own --tls-cert leaves SSL_CERT_FILE to the test.
//   ... send ...
//   auto mails = server.events("mail");
//   mails[0].at("subject");   // decoded by Python's email package, UTF-8
//
// The server is killed when the object goes, and ends by itself when the
// test process ends.
#include <sys/types.h>

#include <map>
#include <string>
#include <vector>

#include "tests/support/temp_dir.h"

namespace velk::test {

class SmtpTestServer {
 public:
  // Options of smtp_server.py (see its header). Throws std::runtime_error
  // when the server does not start.
  enum class Tls { Starttls, Implicit, None };
  explicit SmtpTestServer(std::vector<std::string> options = {}, Tls tls = Tls::Starttls);
  ~SmtpTestServer();
  SmtpTestServer(const SmtpTestServer&) = delete;
  SmtpTestServer& operator=(const SmtpTestServer&) = delete;

  int port() const { return port_; }
  // "smtp://127.0.0.1:<port>" ("smtps://" with Tls::Implicit)
  std::string address() const;
  // The recorded events of that name, in order, each as its fields.
  std::vector<std::map<std::string, std::string>> events(const std::string& name) const;

 private:
  TempDir dir_;
  pid_t pid_ = -1;
  int port_ = 0;
  int life_ = -1;  // the write end of the server's standard input
  bool implicit_tls_ = false;
};

// A self-signed certificate for 127.0.0.1 made with the openssl command:
// cert.pem and key.pem in `dir`. Throws when openssl fails.
void make_loopback_certificate(const std::string& dir);

// The folder of the process's shared loopback certificate (cert.pem,
// key.pem), made on first use.
const std::string& shared_loopback_certificate();

}  // namespace velk::test
