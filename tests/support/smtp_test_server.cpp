/*
 * Starts the Python SMTP server as a child process and reads back what it records. The constructor
 * adds the shared certificate options unless the caller passed its own, then spawns python3 with
 * one pipe as its standard output and another as its standard input. It blocks until the child
 * writes its listening port as the first line. The write end of the stdin pipe stays open in life_
 * until the destructor, which also kills and reaps the child. events() rereads the events file in
 * the object's own temporary folder on each call, so it sees everything recorded up to that
 * moment.
 */
#include "tests/support/smtp_test_server.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <stdexcept>

// Passed to posix_spawn so the child inherits this process's environment, including the
// SSL_CERT_FILE the constructor may have just set.
extern char** environ;

namespace velk::test {
namespace {

// Falls back to the current folder when VELK_SOURCE_DIR is unset, so a test run from elsewhere
// needs it set for the script to be found.
std::string script_path() {
  const char* source = std::getenv("VELK_SOURCE_DIR");
  return std::string(source ? source : ".") + "/tests/support/smtp_server.py";
}

// Turns each %XX into the byte with that hexadecimal value, so "a%09b" gives a, tab, b. A '%' with
// fewer than two characters after it is kept as it is: in "50%" the check i + 2 < size fails.
std::string percent_decoded(const std::string& text) {
  std::string out;
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '%' && i + 2 < text.size()) {
      out += static_cast<char>(std::stoi(text.substr(i + 1, 2), nullptr, 16));
      // Together with the loop's ++i this moves past the '%' and both hex digits.
      i += 2;
    } else {
      out += text[i];
    }
  }
  return out;
}

}  // namespace

SmtpTestServer::SmtpTestServer(std::vector<std::string> options, Tls tls) : implicit_tls_(tls == Tls::Implicit) {
  // When the caller passes --tls-cert, no shared certificate is added and SSL_CERT_FILE is left as
  // it is.
  const bool own_certificate = std::find(options.begin(), options.end(), "--tls-cert") != options.end();
  if (tls != Tls::None && !own_certificate) {
    const std::string& certs = shared_loopback_certificate();
    options.insert(options.end(), {"--tls-cert", certs + "/cert.pem", "--tls-key", certs + "/key.pem"});
    // Sets SSL_CERT_FILE for this whole process and the programs it starts, so TLS clients in the
    // test trust the self-signed loopback certificate.
    setenv("SSL_CERT_FILE", (certs + "/cert.pem").c_str(), 1);
  }
  // Appended after the caller's options, so it applies whichever certificate is used.
  if (implicit_tls_) options.push_back("--implicit-tls");
  int out[2];
  // O_CLOEXEC keeps these ends out of any other program this process execs; the dup2 onto
  // descriptors 0 and 1 gives the child copies without that flag.
  if (pipe2(out, O_CLOEXEC) != 0) throw std::runtime_error("pipe");
  // The server's standard input: it ends when this process does, however
  // it ends (a death test's _exit included), and the server goes with it.
  int life[2];
  if (pipe2(life, O_CLOEXEC) != 0) throw std::runtime_error("pipe");
  // Only the write end is kept; while it stays open the server's stdin does not reach end of file,
  // which --until-stdin-ends waits for.
  life_ = life[1];
  std::vector<std::string> args = {"/usr/bin/python3", script_path(), "--record", dir_.native() + "/events",
                                   "--until-stdin-ends"};
  args.insert(args.end(), options.begin(), options.end());
  std::vector<char*> argv;
  // argv points into the strings of args, which must outlive the posix_spawn call below.
  for (std::string& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, life[0], 0);
  posix_spawn_file_actions_adddup2(&actions, out[1], 1);
  // Nothing else of this process (a death test's pipe above all) stays
  // open in the server.
  posix_spawn_file_actions_addclosefrom_np(&actions, 3);
  // argv[0] is a full path because posix_spawn, unlike posix_spawnp, does not search PATH.
  const int rc = posix_spawn(&pid_, argv[0], &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  ::close(out[1]);
  ::close(life[0]);
  if (rc != 0) {
    ::close(out[0]);
    throw std::runtime_error("cannot start smtp_server.py");
  }
  // The first line is the port, written once the server listens.
  std::string line;
  // The port line is read one byte at a time so nothing after it is consumed. Because out[1] was
  // closed above, a child that exits without writing gives end of file and an empty line instead
  // of blocking.
  char c;
  while (::read(out[0], &c, 1) == 1 && c != '\n') line += c;
  ::close(out[0]);
  // atoi gives 0 for an empty or non-numeric line, which the check below turns into an error.
  port_ = std::atoi(line.c_str());
  if (port_ <= 0) throw std::runtime_error("smtp_server.py did not start (is python3-aiosmtpd installed?)");
}

// Kills and reaps the child so no zombie remains; closing life_ then also ends its standard input.
SmtpTestServer::~SmtpTestServer() {
  if (pid_ > 0) {
    kill(pid_, SIGKILL);
    waitpid(pid_, nullptr, 0);
  }
  if (life_ >= 0) ::close(life_);
}

std::string SmtpTestServer::address() const {
  return (implicit_tls_ ? "smtps://127.0.0.1:" : "smtp://127.0.0.1:") + std::to_string(port_);
}

// Each line of the events file is tab-separated: the event name, then key=value fields with
// percent-encoded values. With name "mail", the line "mail<TAB>subject=Hi%20there" gives one map
// {subject: "Hi there"}. A file that does not exist yet gives an empty result.
std::vector<std::map<std::string, std::string>> SmtpTestServer::events(const std::string& name) const {
  std::vector<std::map<std::string, std::string>> found;
  std::ifstream in(dir_.native() + "/events");
  for (std::string line; std::getline(in, line);) {
    std::istringstream fields(line);
    std::string field;
    std::getline(fields, field, '\t');
    if (field != name) continue;
    std::map<std::string, std::string> event;
    while (std::getline(fields, field, '\t')) {
      const size_t eq = field.find('=');
      // A later field with the same key replaces the earlier one in the map.
      event[field.substr(0, eq)] = percent_decoded(field.substr(eq + 1));
    }
    found.push_back(std::move(event));
  }
  return found;
}

void make_loopback_certificate(const std::string& dir) {
  // The folder is put in single quotes for the shell, so spaces in the path are kept. The output
  // is discarded and only the exit status is checked.
  const std::string command = "openssl req -x509 -newkey ec -pkeyopt ec_paramgen_curve:prime256v1 -nodes -days 2 "
                              "-subj /CN=127.0.0.1 -addext subjectAltName=IP:127.0.0.1 -keyout '" +
                              dir + "/key.pem' -out '" + dir + "/cert.pem' >/dev/null 2>&1";
  if (std::system(command.c_str()) != 0) throw std::runtime_error("openssl could not make a certificate");
}

const std::string& shared_loopback_certificate() {
  // Function-local statics: the folder and its certificate are made on the first call and kept
  // until the process exits. The comma expression runs make_loopback_certificate for its effect
  // only. If it throws, made stays uninitialised and the next call tries again.
  static TempDir dir;
  static const bool made = (make_loopback_certificate(dir.native()), true);
  (void)made;
  return dir.native();
}

}  // namespace velk::test
