// The mail as it goes into SMTP DATA: Base64 lines, the charset, the
// subject's encoded words, the date and the header order.
#include "platform/mail_message.h"

#include <gtest/gtest.h>
#include <openssl/evp.h>

#include <clocale>
#include <ctime>
#include <boost/regex.hpp>
#include <sstream>

#include "platform/codepage.h"

namespace velk {
namespace {

// Decodes with OpenSSL, whose output counts padding as decoded bytes. For "YWI=" the buffer gets 3
// bytes and n is 3. With one '=' the result is cut to the 2 bytes "ab".
std::string base64_decoded(const std::string& text) {
  // Empty input returns early, before any size arithmetic on it.
  if (text.empty()) return {};
  std::string out(text.size() / 4 * 3, '\0');
  const int n = EVP_DecodeBlock(reinterpret_cast<unsigned char*>(out.data()),
                                reinterpret_cast<const unsigned char*>(text.data()), static_cast<int>(text.size()));
  EXPECT_GE(n, 0) << "not Base64: " << text;
  out.resize(static_cast<size_t>(std::max(n, 0)));
  // EVP_DecodeBlock counts the padding as zero bytes.
  const size_t padding = text.size() - text.find_last_not_of('=') - 1;
  out.resize(out.size() - padding);
  return out;
}

// Splits on CRLF only. A final CRLF adds no empty line, and a lone LF stays inside its line:
// "a\r\nb\r\n" gives {"a", "b"}.
std::vector<std::string> lines_of(const std::string& text) {
  std::vector<std::string> lines;
  size_t at = 0;
  while (at < text.size()) {
    size_t end = text.find("\r\n", at);
    if (end == std::string::npos) end = text.size();
    lines.push_back(text.substr(at, end - at));
    // Skips both bytes of the CRLF. With no CRLF left, at passes the end and the loop stops.
    at = end + 2;
  }
  return lines;
}

TEST(MailBase64, LinesOf76EndInCrLfAndDecodeToTheInput) {
  // 57 input bytes encode to exactly 76 characters, so 56, 57, 58 and 114 test just under, at and
  // over one and two full lines.
  for (size_t length : {0u, 1u, 2u, 3u, 56u, 57u, 58u, 114u, 1000u}) {
    std::string bytes;
    // The stepping pattern spreads the input over many byte values, including those above 127.
    for (size_t i = 0; i < length; ++i) bytes += static_cast<char>((i * 37 + 11) & 0xFF);
    const Text encoded = base64_lines(bytes);
    SCOPED_TRACE(length);
    if (length == 0) {
      EXPECT_EQ(encoded, "");
      continue;
    }
    ASSERT_TRUE(encoded.ends_with("\r\n"));
    const auto lines = lines_of(encoded);
    std::string joined;
    for (size_t i = 0; i < lines.size(); ++i) {
      // Every line but the last must be exactly 76 characters; the last may be shorter.
      if (i + 1 < lines.size()) {
        EXPECT_EQ(lines[i].size(), 76u);
      }
      EXPECT_LE(lines[i].size(), 76u);
      EXPECT_EQ(lines[i].find('\n'), std::string::npos);
      joined += lines[i];
    }
    EXPECT_EQ(base64_decoded(joined), bytes);
  }
  EXPECT_EQ(base64_encode("abc"), "YWJj");
  EXPECT_EQ(base64_encode("ab"), "YWI=");
}

// 0x7F still gives us-ascii; the first byte above 127 switches the answer to GBK.
TEST(MailCharset, Gb2312OnlyWhenAByteIsAbove127) {
  const struct {
    const char* body;
    const char* charset;
  } cases[] = {
      {"", "us-ascii"},
      {"plain text\r\nline two", "us-ascii"},
      {"\x7F", "us-ascii"},
      {"\x80", "GBK"},
      {"反馈内容：abc", "GBK"},
      {"abc 用", "GBK"},
  };
  for (const auto& c : cases) EXPECT_EQ(mail_charset(c.body), c.charset) << c.body;
}

// The subject header's value turned back into bytes as a reader would:
// encoded words decoded and joined, the folding between them dropped.
std::string subject_read_back(const Text& value) {
  // Each folded line must be one whole encoded word in the GBK charset with B encoding, nothing
  // else.
  static const boost::regex word(R"(^=\?GBK\?B\?([A-Za-z0-9+/=]*)\?=$)");
  std::string bytes;
  const auto lines = lines_of(value);
  for (size_t i = 0; i < lines.size(); ++i) {
    std::string line = lines[i];
    // A continuation line begins with one blank, which is removed before matching.
    if (i > 0) {
      EXPECT_EQ(line.substr(0, 1), " ") << "a continuation line must begin with a blank";
      line.erase(0, 1);
    }
    boost::smatch m;
    if (!boost::regex_match(line, m, word)) {
      ADD_FAILURE() << "not an encoded word: " << line;
      continue;
    }
    EXPECT_LE(line.size(), 75u);
    EXPECT_LE(m[1].length(), 62);
    const std::string piece = base64_decoded(m[1]);
    // No word ends inside a double-byte character.
    size_t at = 0;
    while (at < piece.size()) at += is_gbk_lead_byte(static_cast<unsigned char>(piece[at])) ? 2 : 1;
    EXPECT_EQ(at, piece.size()) << "a word splits a character";
    bytes += piece;
  }
  return bytes;
}

TEST(MailSubject, PlainAsciiStandsAsWrittenEverythingElseIsEncodedWords) {
  // Plain printable ASCII is returned unchanged, and the empty subject stays empty.
  EXPECT_EQ(encode_subject("abc"), "abc");
  EXPECT_EQ(encode_subject(""), "");
  EXPECT_EQ(encode_subject("Velk crashes on start-up (v2.0)"), "Velk crashes on start-up (v2.0)");

  std::string long_chinese;
  for (int i = 0; i < 40; ++i) long_chinese += "浏览器很好用";
  // Each input must come back as encoded words: non-ASCII text, line breaks followed by header
  // text, tab and bell control bytes, and 1200 bytes too long for one SMTP line.
  const Text encoded_inputs[] = {
      "你好",
      "abc 用户",
      long_chinese,
      long_chinese + "x",  // shifts the characters by one byte against the words
      "line one\r\nBcc: attacker@example.net",
      "你好\nTo: attacker@example.net",
      "tab\there",
      "bell\x07",
      std::string(1200, 'a'),  // too long for one SMTP line
  };
  for (const Text& subject : encoded_inputs) {
    SCOPED_TRACE(subject.substr(0, 40));
    const Text value = encode_subject(subject);
    EXPECT_TRUE(value.starts_with("=?GBK?B?"));
    // Decoding and joining the words must give back the exact subject bytes.
    EXPECT_EQ(subject_read_back(value), subject);
    // The only line breaks are the folding ones.
    for (size_t at = value.find('\n'); at != std::string::npos; at = value.find('\n', at + 1)) {
      ASSERT_GT(at, 0u);
      EXPECT_EQ(value[at - 1], '\r');
      ASSERT_LT(at + 1, value.size());
      EXPECT_EQ(value[at + 1], ' ');
    }
  }
}

// The weekday is passed in, not computed; std::tm counts it from 0 for Sunday, and months from 0.
std::tm moment(int year, int month, int day, int hour, int minute, int second, int weekday) {
  std::tm t{};
  t.tm_year = year - 1900;
  t.tm_mon = month - 1;
  t.tm_mday = day;
  t.tm_hour = hour;
  t.tm_min = minute;
  t.tm_sec = second;
  t.tm_wday = weekday;
  return t;
}

TEST(MailDate, EnglishNamesAndTheOffsetWithItsOwnSign) {
  const struct {
    std::tm local;
    long offset;
    const char* expected;
  } cases[] = {
      {moment(2026, 12, 12, 19, 5, 3, 6), 8 * 3600, "Sat, 12 Dec 2026 19:05:03 +0800"},
      {moment(2027, 1, 4, 0, 0, 0, 1), 0, "Mon, 04 Jan 2027 00:00:00 +0000"},
      {moment(2026, 6, 30, 23, 59, 59, 2), -(3 * 3600 + 30 * 60), "Tue, 30 Jun 2026 23:59:59 -0330"},
      {moment(2026, 3, 1, 8, 7, 6, 0), -30 * 60, "Sun, 01 Mar 2026 08:07:06 -0030"},
      {moment(2026, 9, 9, 12, 0, 0, 3), 5 * 3600 + 45 * 60, "Wed, 09 Sep 2026 12:00:00 +0545"},
  };
  for (const auto& c : cases) EXPECT_EQ(format_mail_date(c.local, c.offset), c.expected);
}

TEST(MailDate, StaysEnglishUnderAChineseLocale) {
  // scripts/install-deps makes this locale; without it the test proves
  // nothing, so it fails instead of passing quietly.
  const std::string before = std::setlocale(LC_ALL, nullptr);
  ASSERT_NE(std::setlocale(LC_ALL, "zh_CN.UTF-8"), nullptr) << "the zh_CN.UTF-8 locale is missing";
  // 2026-12-12 is a Saturday; the locale itself names it otherwise.
  std::tm saturday = moment(2026, 12, 12, 10, 0, 0, 6);
  char local_name[64];
  // What the locale itself prints for the day and month, kept to prove the locale took effect.
  std::strftime(local_name, sizeof local_name, "%a %b", &saturday);
  const Text date = format_mail_date(saturday, 8 * 3600);
  // The locale is restored before any expectation, so other tests run under the old one.
  std::setlocale(LC_ALL, before.c_str());
  EXPECT_STRNE(local_name, "Sat Dec") << "the locale did not take";
  EXPECT_EQ(date, "Sat, 12 Dec 2026 10:00:00 +0800");
  // The moment-of-now form has the same shape.
  EXPECT_TRUE(boost::regex_match(format_mail_date(std::time(nullptr)),
                                 boost::regex(R"((Mon|Tue|Wed|Thu|Fri|Sat|Sun), \d\d (Jan|Feb|Mar|Apr|May|Jun|Jul|Aug|Sep|Oct|Nov|Dec) \d{4} \d\d:\d\d:\d\d [+-]\d{4})")));
}

TEST(MailCompose, HeadersInTheirOrderThenTheBodyInBase64) {
  MailMessage mail;
  mail.subject = "你好";
  mail.body = "反馈内容：abc\r\n用户联系123";
  mail.from = "sender@example.com";
  mail.to = {"inbox@example.com"};
  mail.bcc = {"hidden@example.com"};
  mail.reply_to = "sender@example.com";
  // The date is passed as text, so the composed mail is the same on every run.
  const Text data = compose_mail(mail, "Sat, 12 Dec 2026 10:00:00 +0800");
  const auto lines = lines_of(data);
  const std::vector<std::string> header = {
      "From: sender@example.com",
      "To: inbox@example.com",
      "Subject: " + encode_subject("你好"),
      "Date: Sat, 12 Dec 2026 10:00:00 +0800",
      "Reply-To: sender@example.com",
      "MIME-Version: 1.0",
      "Content-Type: text/plain; charset=\"GBK\"",
      "Content-Transfer-Encoding: base64",
      "",
  };
  // At least one body line must follow the blank line that ends the header.
  ASSERT_GE(lines.size(), header.size() + 1);
  for (size_t i = 0; i < header.size(); ++i) EXPECT_EQ(lines[i], header[i]);
  std::string body;
  // The Base64 body lines are joined without their line ends before decoding.
  for (size_t i = header.size(); i < lines.size(); ++i) body += lines[i];
  EXPECT_EQ(base64_decoded(body), mail.body);
  // The blind copy address must not appear anywhere in the data, headers included.
  EXPECT_EQ(data.find("hidden"), std::string::npos) << "a blind copy shows in the mail";
  EXPECT_TRUE(data.ends_with("\r\n"));
}

}  // namespace
}  // namespace velk
