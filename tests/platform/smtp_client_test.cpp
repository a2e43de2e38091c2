// The SMTP client against a real SMTP server on loopback (aiosmtpd): the
// choice of authentication, the HELO fallback, silence, refusals, STARTTLS
// with a trusted and an untrusted certificate, and the mail as a reader
// parses it.
#include "platform/smtp_client.h"

#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdlib>
#include <thread>

#include "platform/codepage.h"
#include "tests/support/smtp_test_server.h"
#include "tests/support/temp_dir.h"

namespace velk {
namespace {

using test::SmtpTestServer;

// Drives SmtpClient against a loopback SmtpTestServer that is started with command-line options,
// then checks what that server recorded through events(kind), where each event is a map of string
// fields. The helpers build a fixed mail and send it through a new client that uses the one test
// account and a 2000 ms default timeout. send_through keeps only the error text, so an empty
// string means the mail was sent. The SmtpTls fixture makes a loopback certificate for each test
// and restores SSL_CERT_FILE afterwards, because each TLS test points that variable at the
// certificate the client should trust.
constexpr char kUser[] = "sender@example.com";
constexpr char kPassword[] = "kdupzem8607";

// The default subject and body hold non-ASCII text, and the body has a CR LF in it, so every send
// covers both header encoding and body line breaks; from and reply_to are the login account.
MailMessage sample_mail(const Text& subject = "你好，Velk") {
  MailMessage mail;
  mail.subject = subject;
  mail.body = "反馈内容：abc\r\n用户联系123";
  mail.from = kUser;
  mail.to = {"inbox@example.com"};
  mail.reply_to = kUser;
  return mail;
}

// Each call builds a new client, so no connection state carries over between sends; connect's
// return value is ignored and the tests read only send's SmtpResult.
SmtpResult send_for_result(const std::string& server, const MailMessage& mail = sample_mail(), int timeout_ms = 2000) {
  SmtpClient client;
  client.connect({server, kUser, kPassword, timeout_ms});
  return client.send(mail);
}

// The tests take an empty error string to mean a successful send.
Text send_through(const std::string& server, const MailMessage& mail = sample_mail(), int timeout_ms = 2000) {
  return send_for_result(server, mail, timeout_ms).error;
}

// Adds the account the server accepts; servers built without this helper have no account that
// matches kUser and kPassword.
std::vector<std::string> with_account(std::vector<std::string> options) {
  options.insert(options.end(), {"--user", kUser, "--password", kPassword});
  return options;
}

TEST(SmtpAddress, HostAndPortWithPort25WhenNoneIsNamed) {
  const struct {
    const char* server;
    bool ok;
    const char* host;
    int port;
    // Defaults to false so that the plain rows can leave it out; only the two accepted smtps rows
    // set it.
    bool implicit_tls = false;
  } cases[] = {
      {"smtps://smtp.example.com", true, "smtp.example.com", 465, true},
      {"smtps://127.0.0.1:2465", true, "127.0.0.1", 2465, true},
      {"smtps://", false, "", 0},
      {"smtp://smtp.example.com:25", true, "smtp.example.com", 25},
      {"smtp://127.0.0.1:2525", true, "127.0.0.1", 2525},
      {"smtp://mail.example.com", true, "mail.example.com", 25},
      {"mail.example.com:587", true, "mail.example.com", 587},
      {"smtp://[::1]:2500", true, "::1", 2500},
      {"smtp://[::1]", true, "::1", 25},
      {"smtp://", false, "", 0},
      {"smtp://host:", false, "", 0},
      {"smtp://host:0", false, "", 0},
      {"smtp://host:65536", false, "", 0},
      {"smtp://host:2x", false, "", 0},
      {"smtp://[::1", false, "", 0},
  };
  for (const auto& c : cases) {
    SmtpServerAddress address;
    EXPECT_EQ(parse_smtp_server(c.server, address), c.ok) << c.server;
    // Host, port and TLS are compared only for strings the parser accepts.
    if (c.ok) {
      EXPECT_EQ(address.host, c.host) << c.server;
      EXPECT_EQ(address.port, c.port) << c.server;
      EXPECT_EQ(address.implicit_tls, c.implicit_tls) << c.server;
    }
  }
}

// LOGIN is chosen whenever the server offers it, in either order, PLAIN only when it is offered
// alone, and no mechanism at all when none is offered, in which case the send still succeeds. When
// EHLO is refused the client falls back to HELO.
TEST(SmtpExchange, AuthenticatesWithWhatTheServerOffersLoginFirst) {
  using Tls = SmtpTestServer::Tls;
  const struct {
    const char* offered;  // --auth
    bool reject_ehlo;
    const char* hello;           // the greeting the server saw last
    const char* mechanism;       // "" when the client must not authenticate
    // Defaults to STARTTLS, so every row that leaves it out must upgrade the connection before
    // AUTH and MAIL.
    Tls tls = Tls::Starttls;
  } cases[] = {
      {"LOGIN,PLAIN", false, "EHLO", "LOGIN"},
      {"PLAIN,LOGIN", false, "EHLO", "LOGIN"},
      {"PLAIN", false, "EHLO", "PLAIN"},
      {"LOGIN", false, "EHLO", "LOGIN"},
      {"", false, "EHLO", ""},
      {"LOGIN,PLAIN", false, "EHLO", "LOGIN", Tls::Implicit},
      // HELO offers no extensions, STARTTLS neither: only inside smtps.
      {"LOGIN,PLAIN", true, "HELO", "", Tls::Implicit},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.offered) + (c.reject_ehlo ? " EHLO rejected" : "") +
                 (c.tls == Tls::Implicit ? " smtps" : ""));
    std::vector<std::string> options = {"--auth", c.offered};
    if (c.reject_ehlo) options.push_back("--reject-ehlo");
    SmtpTestServer server(with_account(options), c.tls);
    EXPECT_EQ(send_through(server.address()), "");
    // The last greeting is the one checked, because under STARTTLS the client greets once before
    // the upgrade and again after it.
    const auto hellos = server.events("hello");
    ASSERT_FALSE(hellos.empty());
    EXPECT_EQ(hellos.back().at("command"), c.hello);
    // The greeting must name the local host; the buffer is zero-filled and gethostname gets one
    // byte less than its size, so the name stays terminated even when it is truncated.
    char host[256] = {};
    gethostname(host, sizeof host - 1);
    EXPECT_EQ(hellos.back().at("name"), host);
    const auto auths = server.events("auth");
    if (*c.mechanism) {
      ASSERT_EQ(auths.size(), 1u);
      EXPECT_EQ(auths[0].at("mechanism"), c.mechanism);
      EXPECT_EQ(auths[0].at("login"), kUser);
      EXPECT_EQ(auths[0].at("password"), kPassword);
      // The server must see credentials only over TLS, in every row that authenticates.
      EXPECT_EQ(auths[0].at("tls"), "1");
    } else {
      EXPECT_TRUE(auths.empty());
    }
    const auto mails = server.events("mail");
    ASSERT_EQ(mails.size(), 1u);
    // The mail itself also travels inside TLS in every row, including the rows that send no AUTH.
    EXPECT_EQ(mails[0].at("tls"), "1");
  }
}

// The subject is long enough to need several encoded words, and the server decodes it the way a
// mail reader does. The client must send gbk text/plain as base64 with MIME 1.0, with the headers
// in a fixed order and the envelope taken from from and to. No body line may exceed 76 characters,
// the MIME base64 line limit.
TEST(SmtpExchange, TheMailReadsBackAsWrittenInAMailReader) {
  SmtpTestServer server(with_account({}));
  const Text subject = "浏览器的新闻面板打不开，请帮忙看看。这段话够长，要分成几个编码字";
  ASSERT_EQ(send_through(server.address(), sample_mail(subject)), "");
  const auto mails = server.events("mail");
  ASSERT_EQ(mails.size(), 1u);
  const auto& mail = mails[0];
  // The expected values go through gbk_to_utf8 so they match the UTF-8 text the server reports
  // after it decodes the gbk charset.
  EXPECT_EQ(mail.at("subject"), gbk_to_utf8(subject));
  EXPECT_EQ(mail.at("body"), gbk_to_utf8("反馈内容：abc\r\n用户联系123"));
  EXPECT_EQ(mail.at("charset"), "gbk");
  EXPECT_EQ(mail.at("content_type"), "text/plain");
  EXPECT_EQ(mail.at("transfer_encoding"), "base64");
  EXPECT_EQ(mail.at("mime_version"), "1.0");
  EXPECT_EQ(mail.at("from"), kUser);
  EXPECT_EQ(mail.at("to"), "inbox@example.com");
  EXPECT_EQ(mail.at("reply_to"), kUser);
  EXPECT_EQ(mail.at("envelope_from"), kUser);
  EXPECT_EQ(mail.at("recipients"), "inbox@example.com");
  EXPECT_EQ(mail.at("header_names"),
            "From,To,Subject,Date,Reply-To,MIME-Version,Content-Type,Content-Transfer-Encoding");
  EXPECT_LE(std::stoi(mail.at("longest_body_line")), 76);
}

// The traditional and rare characters here, which the test name takes to be covered only by GBK,
// must come through encoding and decoding unchanged.
TEST(SmtpExchange, CharactersOnlyGbkHasReadBackInAMailReader) {
  SmtpTestServer server(with_account({}));
  MailMessage mail = sample_mail("繁體字：喆");
  mail.body = "反馈内容：繁體字，喆，镕";
  ASSERT_EQ(send_through(server.address(), mail), "");
  const auto mails = server.events("mail");
  ASSERT_EQ(mails.size(), 1u);
  EXPECT_EQ(mails[0].at("subject"), gbk_to_utf8("繁體字：喆"));
  EXPECT_EQ(mails[0].at("body"), gbk_to_utf8("反馈内容：繁體字，喆，镕"));
}

TEST(SmtpExchange, ASlowGreetingAndASlowAnswerToTheMailAreWaitedFor) {
  // Each after 3 s, past the 2 s the other replies get.
  SmtpTestServer server(with_account({"--greeting-delay", "3", "--data-delay", "3"}));
  // A clean success also means a definite outcome, so maybe_delivered must be false.
  const SmtpResult result = send_for_result(server.address());
  EXPECT_TRUE(result.sent()) << result.error;
  EXPECT_FALSE(result.maybe_delivered);
  EXPECT_EQ(server.events("mail").size(), 1u);
}

// The connection is dropped after the whole message has gone out, so sent() is false, yet
// maybe_delivered is true and the server really did store the mail. A 554 reply to the data is the
// contrasting case.
TEST(SmtpExchange, ALineDroppedAfterTheWholeMailLeavesTheOutcomeUnknown) {
  SmtpTestServer server(with_account({"--drop-after-data"}));
  const SmtpResult result = send_for_result(server.address());
  EXPECT_FALSE(result.sent());
  EXPECT_TRUE(result.maybe_delivered) << result.error;
  EXPECT_EQ(server.events("mail").size(), 1u) << "the server did store it";
  // A refusal of the mail is a clear answer: it was not delivered.
  SmtpTestServer refusing(with_account({"--data-reply", "554 5.7.1 message refused"}));
  const SmtpResult refused = send_for_result(refusing.address());
  EXPECT_FALSE(refused.sent());
  EXPECT_FALSE(refused.maybe_delivered);
}

TEST(SmtpExchange, ALineBreakInTheSubjectInjectsNoHeaderAndNoRecipient) {
  SmtpTestServer server(with_account({}));
  const Text subject = "hello\r\nBcc: attacker@example.net\r\nX-Injected: yes";
  ASSERT_EQ(send_through(server.address(), sample_mail(subject)), "");
  const auto mails = server.events("mail");
  ASSERT_EQ(mails.size(), 1u);
  EXPECT_EQ(mails[0].at("recipients"), "inbox@example.com");
  EXPECT_EQ(mails[0].at("bcc"), "");
  EXPECT_EQ(mails[0].at("header_names").find("X-Injected"), std::string::npos);
  EXPECT_EQ(mails[0].at("subject"), subject);
}

// Four kinds of failure, and each must give a non-empty error: a refused message, a bad password,
// a closed port and a name that does not resolve.
TEST(SmtpExchange, FailuresAreReportedNeverTakenForSuccess) {
  {
    SCOPED_TRACE("554 on the mail data");
    SmtpTestServer server(with_account({"--data-reply", "554 5.7.1 message refused"}));
    const Text error = send_through(server.address());
    EXPECT_NE(error, "");
    // The server's reply code must appear in the error text.
    EXPECT_NE(error.find("554"), std::string::npos) << error;
  }
  {
    SCOPED_TRACE("wrong password");
    SmtpTestServer server({"--user", kUser, "--password", "another"});
    EXPECT_NE(send_through(server.address()), "");
    // A failed login stops the exchange before MAIL, so the server stores nothing.
    EXPECT_TRUE(server.events("mail").empty());
  }
  {
    SCOPED_TRACE("nothing listens");
    // A port that was free a moment ago.
    const int s = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof a;
    ASSERT_EQ(bind(s, reinterpret_cast<sockaddr*>(&a), sizeof a), 0);
    getsockname(s, reinterpret_cast<sockaddr*>(&a), &length);
    close(s);
    // ntohs turns the port from network byte order into the number used in the address.
    EXPECT_NE(send_through("smtp://127.0.0.1:" + std::to_string(ntohs(a.sin_port))), "");
  }
  {
    SCOPED_TRACE("a host that does not resolve");
    // The .invalid top-level domain is reserved and never resolves.
    EXPECT_NE(send_through("smtp://no-such-host.invalid:25"), "");
  }
}

// The server never answers, so the error must name the limit in milliseconds and the time waited
// must reach that limit.
TEST(SmtpExchange, AServerThatStopsAnsweringIsGivenUpAfterTheSilenceLimit) {
  SmtpTestServer server({"--silent"});
  const auto start = std::chrono::steady_clock::now();
  const Text error = send_through(server.address(), sample_mail(), 2000);
  const auto waited = std::chrono::steady_clock::now() - start;
  EXPECT_NE(error, "");
  EXPECT_NE(error.find("2000 ms"), std::string::npos) << error;
  // Not before the silence limit; the upper bound only catches a hang.
  EXPECT_GE(waited, std::chrono::milliseconds(2000));
  EXPECT_LT(waited, std::chrono::seconds(60));
}

// Writes cert.pem and key.pem into a temporary directory when it is built, and saves SSL_CERT_FILE
// so the destructor can put it back; each test sets that variable to choose which certificate the
// client trusts.
class SmtpTls : public ::testing::Test {
 protected:
  SmtpTls() {
    test::make_loopback_certificate(certs_.native());
    const char* before = std::getenv("SSL_CERT_FILE");
    if (before) saved_ = before;
  }
  ~SmtpTls() override {
    // An empty saved value is treated as unset, so a variable that was set to an empty string
    // comes back unset.
    if (saved_.empty())
      unsetenv("SSL_CERT_FILE");
    else
      setenv("SSL_CERT_FILE", saved_.c_str(), 1);
  }
  std::vector<std::string> tls_options() const {
    return with_account({"--tls-cert", certs_.native() + "/cert.pem", "--tls-key", certs_.native() + "/key.pem"});
  }
  // Lives for the whole test, so the certificate files remain on disk while the server runs.
  test::TempDir certs_;
  std::string saved_;
};

// With the server's own certificate trusted, STARTTLS succeeds, LOGIN is used inside TLS and the
// mail follows over TLS.
TEST_F(SmtpTls, CredentialsGoOnlyInsideTlsWithATrustedCertificate) {
  setenv("SSL_CERT_FILE", (certs_.native() + "/cert.pem").c_str(), 1);
  SmtpTestServer server(tls_options());
  EXPECT_EQ(send_through(server.address()), "");
  const auto auths = server.events("auth");
  ASSERT_EQ(auths.size(), 1u);
  EXPECT_EQ(auths[0].at("tls"), "1");
  EXPECT_EQ(auths[0].at("mechanism"), "LOGIN");
  const auto mails = server.events("mail");
  ASSERT_EQ(mails.size(), 1u);
  EXPECT_EQ(mails[0].at("tls"), "1");
  // EHLO again inside TLS.
  EXPECT_EQ(server.events("hello").size(), 2u);
}

// Nothing in the clear: a server that offers no STARTTLS (or whose offer was
// stripped on the way) and one whose "TLS" after the go-ahead is not TLS
// get neither the credentials nor the mail.
TEST(SmtpNoClearText, AServerWithoutStarttlsGetsNoCredentialsAndNoMail) {
  // The server offers AUTH with no STARTTLS. The client must stop after its first EHLO with an
  // error that names STARTTLS, and send neither AUTH nor MAIL.
  SmtpTestServer server(with_account({}), SmtpTestServer::Tls::None);  // AUTH offered in the clear
  const Text error = send_through(server.address());
  EXPECT_NE(error.find("STARTTLS"), std::string::npos) << error;
  EXPECT_EQ(server.events("hello").size(), 1u);
  EXPECT_TRUE(server.events("auth").empty());
  EXPECT_TRUE(server.events("mail").empty());
}

TEST(SmtpNoClearText, GarbageAfterTheStarttlsGoAheadEndsTheSend) {
  // After the STARTTLS go-ahead the server sends bytes that are not a TLS handshake. Each line the
  // server heard is cut to its first 8 characters: the first must begin with EHLO, the second must
  // be STARTTLS, and no AUTH or MAIL may follow.
  SmtpTestServer server({"--starttls-garbage"}, SmtpTestServer::Tls::None);
  const Text error = send_through(server.address());
  EXPECT_NE(error, "");
  std::vector<std::string> heard;
  for (const auto& line : server.events("line")) heard.push_back(line.at("text").substr(0, 8));
  ASSERT_GE(heard.size(), 2u);
  EXPECT_EQ(heard[0].substr(0, 5), "EHLO ");
  EXPECT_EQ(heard[1], "STARTTLS");
  for (const std::string& line : heard) {
    EXPECT_NE(line.substr(0, 4), "AUTH");
    EXPECT_NE(line.substr(0, 4), "MAIL");
  }
}

// Trusting a different self-signed certificate must make the handshake fail with an error that
// mentions the certificate, and the server must receive neither credentials nor mail.
TEST_F(SmtpTls, AnUntrustedCertificateGetsNoCredentialsAndNoMail) {
  // Another self-signed certificate is trusted, not the server's.
  test::TempDir other;
  test::make_loopback_certificate(other.native());
  setenv("SSL_CERT_FILE", (other.native() + "/cert.pem").c_str(), 1);
  SmtpTestServer server(tls_options());
  const Text error = send_through(server.address());
  EXPECT_NE(error, "");
  EXPECT_NE(error.find("certificate"), std::string::npos) << error;
  EXPECT_TRUE(server.events("auth").empty());
  EXPECT_TRUE(server.events("mail").empty());
}

}  // namespace
}  // namespace velk
