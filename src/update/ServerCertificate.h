#pragma once
// The server's certificate checked against the system's trust store once a TLS connection
// stands, before the request goes out. On Windows curl's Schannel leaves this to the system's
// security package, and Wine's does not check at all; the check here makes it the same
// everywhere ostrevan.exe runs. Elsewhere curl's own verification does it (nothing to add).
#include <curl/curl.h>

#include <string>

namespace ostv {

// Empty when the connection is no TLS connection or its certificate is trusted for the host
// it was asked for; otherwise why it is not.
std::string UntrustedServerCertificate(CURL* easy);

}  // namespace ostv
