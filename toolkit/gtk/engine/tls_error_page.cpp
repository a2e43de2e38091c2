/*
 * Builds a self-contained HTML page as one string. The host, each fault line and both link targets
 * go through GLib's markup escaping; faults become one list item per certificate flag set, in the
 * table's order, and the style is inline. The caller chooses where the two links lead.
 */
#include "toolkit/gtk/engine/tls_error_page.h"

#include <glib.h>

#include <vector>

#include "toolkit/gtk/engine/engine_texts.h"

namespace velk::tk {

namespace {

std::string escaped(const std::string& text) {
  // Escapes &, <, >, quotes and apostrophes, so a host or URI cannot add markup or leave its href
  // attribute.
  gchar* e = g_markup_escape_text(text.c_str(), -1);
  std::string out = e;
  g_free(e);
  return out;
}

// What is wrong with the certificate, in words: one line per fault.
std::vector<std::string> certificate_faults(GTlsCertificateFlags errors) {
  struct Fault {
    GTlsCertificateFlags flag;
    const char8_t* words;
  };
  // The order here is the order of the list items on the page.
  static constexpr Fault kFaults[] = {
      {G_TLS_CERTIFICATE_UNKNOWN_CA, u8"证书不是由受信任的机构签发的（可能是自签名证书）。"},
      {G_TLS_CERTIFICATE_BAD_IDENTITY, u8"证书不属于这个网站的地址。"},
      {G_TLS_CERTIFICATE_NOT_ACTIVATED, u8"证书还没有生效。"},
      {G_TLS_CERTIFICATE_EXPIRED, u8"证书已经过期。"},
      {G_TLS_CERTIFICATE_REVOKED, u8"证书已被吊销。"},
      {G_TLS_CERTIFICATE_INSECURE, u8"证书使用了不安全的算法。"},
      {G_TLS_CERTIFICATE_GENERIC_ERROR, u8"证书无法验证。"},
  };
  std::vector<std::string> faults;
  // Example: errors = UNKNOWN_CA | EXPIRED gives two items, the authority line first.
  for (const Fault& f : kFaults)
    if (errors & f.flag) faults.emplace_back(utf8(f.words));
  // Zero or only unlisted flags still yield the generic line, so the list is never empty.
  if (faults.empty()) faults.emplace_back(utf8(u8"证书无法验证。"));
  return faults;
}

}  // namespace

std::string TlsErrorPage(const std::string& host, GTlsCertificateFlags errors, const std::string& back_uri,
                         const std::string& continue_uri) {
  std::string faults;
  for (const std::string& fault : certificate_faults(errors)) faults += "<li>" + escaped(fault) + "</li>";
  const std::string h = escaped(host);
  // The fixed texts around the host carry the bold markup themselves and are not escaped; only h
  // and the URIs are, and h appears twice, in the heading sentence and in the continue link.
  return std::string("<!DOCTYPE html><html lang=\"zh-CN\"><head><meta charset=\"utf-8\"><title>") +
         utf8(u8"连接不安全") + "</title><style>"
         "body{font-family:sans-serif;background:#f6f6f6;color:#222;margin:0}"
         "main{max-width:640px;margin:80px auto;padding:32px;background:#fff;border-top:6px solid #c62828}"
         "h1{font-size:24px;margin:0 0 16px}li{margin:4px 0}"
         "a{display:inline-block;margin:24px 16px 0 0;padding:8px 16px;border-radius:4px;text-decoration:none}"
         "#back{background:#1565c0;color:#fff}#continue{color:#c62828;border:1px solid #c62828}"
         "</style></head><body><main><h1>" +
         utf8(u8"此连接不安全") + "</h1><p>" + utf8(u8"无法确认 <b>") + h +
         utf8(u8"</b> 的身份：") + "</p><ul>" + faults + "</ul><p>" +
         utf8(u8"有人可能在冒充这个网站，窃取您输入的密码或其他信息。") + "</p>" + "<a id=\"back\" href=\"" +
         escaped(back_uri) + "\">" + utf8(u8"返回安全的地方") + "</a><a id=\"continue\" href=\"" +
         escaped(continue_uri) + "\">" + utf8(u8"我了解风险，继续前往 ") + h + utf8(u8"（仅限本次运行）") +
         "</a></main></body></html>";
}

}  // namespace velk::tk
