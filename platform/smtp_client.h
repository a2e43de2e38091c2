#pragma once
// A small SMTP client: one mail per connection, with the AUTH extension and
// STARTTLS.
//
// The exchange: TLS from the start for an smtps:// server; greeting 220;
// EHLO with the local host name (HELO when the server rejects EHLO);
// STARTTLS, with the server's certificate verified against the system's
// trust store (and the file named by SSL_CERT_FILE) and the host name, then
// EHLO again inside TLS; AUTH LOGIN when offered, else AUTH PLAIN, else no
// authentication, the credentials answered by 235; MAIL FROM, RCPT TO for
// every recipient, DATA, the mail, "." and 250; QUIT. Nothing goes in the
// clear: a server reached without TLS that offers no STARTTLS gets QUIT
// and the send fails.
//
// Every reply is awaited for at most `reply_timeout_ms` of silence, except
// the greeting and the reply to the end of the mail, which a busy server
// may take minutes over (RFC 5321 4.5.3.2 suggests 5 and 10 minutes): those
// are awaited for `greeting_timeout_ms` and `data_end_timeout_ms`. A reply
// ends at its first line whose code is followed by a blank (or by the end
// of the line). A server that offers STARTTLS but fails the handshake or
// the verification is given no credentials and no mail.
#include <mutex>

#include "platform/mail_message.h"
#include "platform/text.h"

namespace velk {

struct SmtpAccount {
  Text server;  // "smtp://host:port" (port 25 when none is named) or "smtps://host:port" (465)
  Text user;
  Text password;
  int reply_timeout_ms = 2000;
  int greeting_timeout_ms = 5 * 60 * 1000;
  int data_end_timeout_ms = 10 * 60 * 1000;
};

// How a send ended: `error` is empty when the server accepted the mail.
// When the whole mail had gone out but no answer to its end came (the
// server went silent or closed the connection), the server may have stored
// it: `maybe_delivered` says so, and a second send may deliver it twice.
struct SmtpResult {
  Text error;
  bool maybe_delivered = false;
  bool sent() const { return error.empty(); }
};

class SmtpClient {
 public:
  // Remembers the account; the connection is opened by send().
  void connect(const SmtpAccount& account);
  // Sends one mail. One send at a time: a second caller waits.
  SmtpResult send(const MailMessage& mail);

 private:
  std::mutex mutex_;
  SmtpAccount account_;
};

struct SmtpServerAddress {
  Text host;
  int port = 25;
  bool implicit_tls = false;  // smtps://: TLS from the connection's start
};

// "smtp://host:port" (or "host:port", "host", "[::1]:2525") split into host
// and port, port 25 when none is named; "smtps://host:port" the same with
// TLS from the start, port 465 when none is named. False for a text that
// names no host or a port that is not a number from 1 to 65535.
bool parse_smtp_server(const Text& server, SmtpServerAddress& address);

}  // namespace velk
