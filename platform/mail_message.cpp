/*
 * Builds the text of a plain-text mail for an SMTP DATA section. compose_mail writes the header
 * lines, encoding the subject with encode_subject and dating the mail with whatever date text the
 * caller passes. It then adds a blank line and the body, Base64-encoded by base64_lines into CR LF
 * lines, with mail_charset choosing the label.
 */
#include "platform/mail_message.h"

#include <openssl/evp.h>

#include <cstdio>

#include "platform/codepage.h"

namespace velk {
namespace {

// Base64 characters an encoded word of the subject holds at most, and the
// bytes that fill them (Base64 turns 3 bytes into 4 characters).
constexpr size_t kWordBase64Max = 62;
// 62 / 4 * 3 = 45 bytes, which encode to exactly 60 Base64 characters, inside the 62-character
// word limit.
constexpr size_t kWordBytesMax = kWordBase64Max / 4 * 3;
// An SMTP text line holds at most 998 characters before its CR LF.
constexpr size_t kLongestLine = 998;

// Tab and every other control byte count as not plain, so such a subject is always sent encoded.
bool is_plain_ascii(std::string_view text) {
  for (unsigned char c : text)
    if (c < 0x20 || c >= 0x7F) return false;
  return true;
}

Text join_addresses(const std::vector<Text>& addresses) {
  Text out;
  for (const Text& a : addresses) {
    if (!out.empty()) out += ", ";
    out += a;
  }
  return out;
}

}  // namespace

// The output is sized to 4 * ceil(n / 3): 5 bytes give 8 characters, the last one "=" padding;
// EVP_EncodeBlock writes exactly that many, without line breaks.
Text base64_encode(std::string_view bytes) {
  Text out(4 * ((bytes.size() + 2) / 3), '\0');
  if (bytes.empty()) return out;
  const int written = EVP_EncodeBlock(reinterpret_cast<unsigned char*>(out.data()),
                                      reinterpret_cast<const unsigned char*>(bytes.data()),
                                      static_cast<int>(bytes.size()));
  out.resize(static_cast<size_t>(written));
  return out;
}

// The reserve allows 2 bytes of CR LF per full line plus one more for a short last line.
Text base64_lines(std::string_view bytes, size_t line_length) {
  const Text encoded = base64_encode(bytes);
  Text out;
  out.reserve(encoded.size() + encoded.size() / line_length * 2 + 2);
  for (size_t at = 0; at < encoded.size(); at += line_length) {
    out.append(encoded, at, line_length);
    out += "\r\n";
  }
  return out;
}

Text mail_charset(std::string_view body) {
  for (unsigned char c : body)
    if (c > 127) return "GBK";
  return "us-ascii";
}

Text encode_subject(std::string_view subject) {
  // "Subject: " is 9 characters, so a plain subject of up to 989 characters fits one line
  // unchanged.
  if (is_plain_ascii(subject) && subject.size() + sizeof("Subject: ") - 1 <= kLongestLine) return Text(subject);
  Text out;
  size_t at = 0;
  while (at < subject.size()) {
    // As many whole characters as fit in one word.
    size_t end = at;
    while (end < subject.size()) {
      // A lead byte at the very end has no second byte and is taken as one byte. A 200-byte
      // all-GBK subject gives words of 44 bytes (22 characters; a 23rd would make 46 > 45), so
      // four full words and one of 24 bytes.
      const size_t width = is_gbk_lead_byte(static_cast<unsigned char>(subject[end])) && end + 1 < subject.size() ? 2 : 1;
      if (end + width - at > kWordBytesMax) break;
      end += width;
    }
    // Each word after the first starts a folded continuation line.
    if (!out.empty()) out += "\r\n ";
    out += "=?GBK?B?" + base64_encode(subject.substr(at, end - at)) + "?=";
    at = end;
  }
  return out;
}

Text format_mail_date(const std::tm& local, long utc_offset_seconds) {
  static constexpr const char* kDays[] = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
  static constexpr const char* kMonths[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                            "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
  // Out-of-range weekday or month fields fall back to index 0 (Sun, Jan) instead of reading
  // outside the tables.
  const int day = local.tm_wday >= 0 && local.tm_wday < 7 ? local.tm_wday : 0;
  const int month = local.tm_mon >= 0 && local.tm_mon < 12 ? local.tm_mon : 0;
  // The sign comes from the whole offset, so -00:30 stays west of UTC and
  // -03:30 does not come out as "-03-30".
  const long minutes = (utc_offset_seconds < 0 ? -utc_offset_seconds : utc_offset_seconds) / 60;
  char out[64];
  // Offset 28800 gives 480 minutes and "+0800"; offset -1800 gives 30 minutes with sign '-', so
  // "-0030".
  std::snprintf(out, sizeof out, "%s, %02d %s %04d %02d:%02d:%02d %c%02ld%02ld", kDays[day], local.tm_mday,
                kMonths[month], local.tm_year + 1900, local.tm_hour, local.tm_min, local.tm_sec,
                utc_offset_seconds < 0 ? '-' : '+', minutes / 60, minutes % 60);
  return out;
}

// tm_gmtoff, filled by localtime_r, holds the zone's offset in seconds east of UTC, including
// daylight saving.
Text format_mail_date(std::time_t when) {
  std::tm local{};
  localtime_r(&when, &local);
  return format_mail_date(local, local.tm_gmtoff);
}

// The date is passed in so the caller fixes the moment; Bcc recipients are never written into the
// headers.
Text compose_mail(const MailMessage& mail, const Text& date) {
  Text out;
  out += "From: " + mail.from + "\r\n";
  out += "To: " + join_addresses(mail.to) + "\r\n";
  if (!mail.cc.empty()) out += "Cc: " + join_addresses(mail.cc) + "\r\n";
  out += "Subject: " + encode_subject(mail.subject) + "\r\n";
  out += "Date: " + date + "\r\n";
  out += "Reply-To: " + mail.reply_to + "\r\n";
  out += "MIME-Version: 1.0\r\n";
  out += "Content-Type: text/plain; charset=\"" + mail_charset(mail.body) + "\"\r\n";
  out += "Content-Transfer-Encoding: base64\r\n";
  out += "\r\n";
  out += base64_lines(mail.body);
  return out;
}

}  // namespace velk
