#pragma once
// The page shown in place of a site whose certificate fails: which host,
// what is wrong, a way back, and an explicit way on to that host for this
// run only. Nothing is accepted without that click.
#include <gio/gio.h>

#include <string>

namespace velk::tk {

// `back_uri` and `continue_uri` are the addresses its two links go to.
std::string TlsErrorPage(const std::string& host, GTlsCertificateFlags errors, const std::string& back_uri,
                         const std::string& continue_uri);

}  // namespace velk::tk
