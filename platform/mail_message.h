#pragma once
// A plain-text mail as it travels in an SMTP DATA section: its header lines
// and its body in Base64, in the system code page, labelled "GBK": the
// narrower "gb2312" would make readers garble the characters only GBK has
// (繁, 喆).
#include <ctime>
#include <string_view>
#include <vector>

#include "platform/text.h"

namespace velk {

struct MailMessage {
  Text subject;
  Text body;
  Text from;       // the sender's address, e.g. "feedback@example.com"
  std::vector<Text> to, cc, bcc;
  Text reply_to;
};

// Base64 of `bytes` in one line, no line breaks.
Text base64_encode(std::string_view bytes);
// Base64 of `bytes` in lines of at most `line_length` characters, each ended
// by CR LF (the empty input gives the empty text).
Text base64_lines(std::string_view bytes, size_t line_length = 76);

// "us-ascii" when no byte of `body` is above 127, else "GBK".
Text mail_charset(std::string_view body);

// The value of the Subject header. Printable ASCII stands as it is; a
// subject with a byte above 127 or any control character (a line break
// above all, which would start a header of its own) becomes RFC 2047
// encoded words "=?GBK?B?...?=" holding at most 62 Base64 characters
// each, the second and later on continuation lines (CR LF and a blank). A
// word never splits a double-byte character. So does a plain subject too
// long for one SMTP line.
Text encode_subject(std::string_view subject);

// "%a, %d %b %Y %H:%M:%S +hhmm" with English day and month names whatever
// the locale, for local time `local` whose offset from UTC is
// `utc_offset_seconds` (east positive).
Text format_mail_date(const std::tm& local, long utc_offset_seconds);
// The same for the moment `when` in the process's time zone.
Text format_mail_date(std::time_t when);

// The DATA section without its final "." line: From, To, Subject, Date,
// Reply-To, MIME-Version, Content-Type, Content-Transfer-Encoding, an empty
// line and the body in Base64 lines of 76. Lines end in CR LF. Cc is
// written when there are copy recipients; blind copies never appear.
Text compose_mail(const MailMessage& mail, const Text& date);

}  // namespace velk
