/*
 * Checks the peer certificate of a Schannel connection with the Windows certificate chain engine.
 * It takes the certificate from the security context that curl holds, builds a chain that must be
 * valid for server authentication, then runs the SSL chain policy against the host named in the
 * effective URL. A connection on another TLS backend, or with no TLS session, yields an empty
 * answer. Each failure comes back as text, with the system's error code in hexadecimal where there
 * is one.
 */
#include "update/ServerCertificate.h"

#define WIN32_LEAN_AND_MEAN
#define SECURITY_WIN32
#include <windows.h>
#include <schannel.h>
#include <security.h>
#include <wincrypt.h>

#include <cstdio>
#include <memory>

#include "platform/Windows1252.h"

namespace ostv {
namespace {

// Takes the host from the effective URL with curl's URL parser, so redirects are followed to the
// host actually reached. Each byte is widened as it stands, so the name is carried over unchanged
// only where it is ASCII. Any failure returns an empty name.
std::wstring HostOf(CURL* easy)
{
    char* url = nullptr;
    if (curl_easy_getinfo(easy, CURLINFO_EFFECTIVE_URL, &url) != CURLE_OK || !url)
        return {};
    std::wstring host;
    CURLU* parsed = curl_url();
    char* part = nullptr;
    if (parsed && curl_url_set(parsed, CURLUPART_URL, url, 0) == CURLUE_OK &&
        curl_url_get(parsed, CURLUPART_HOST, &part, 0) == CURLUE_OK) {
        std::string name = part;
        // The chain policy is given the bare address, so the brackets around an IPv6 literal are
        // stripped.
        if (name.size() > 2 && name.front() == '[' && name.back() == ']')  // an IPv6 address
            name = name.substr(1, name.size() - 2);
        for (const char c : name)
            host.push_back(static_cast<wchar_t>(static_cast<unsigned char>(c)));
        curl_free(part);
    }
    curl_url_cleanup(parsed);
    return host;
}

// Looked up when a certificate is checked, not imported: Wine sets up every security package
// (TLS, Kerberos, NTLM) when secur32 is loaded, which took a good part of the start-up of a
// program that needs it only while updating; curl has loaded it by then.
using QueryContextAttributesFunction = SECURITY_STATUS(SEC_ENTRY*)(PCtxtHandle, unsigned long, void*);

// The static lambda runs once per process, so a missing library or entry point is also remembered
// as null for later calls. The module handle is never freed, and the search is limited to the
// system directory.
QueryContextAttributesFunction QueryContextAttributesFromSecur32()
{
    static const auto function = [] {
        const HMODULE secur32 = LoadLibraryExW(L"secur32.dll", nullptr, LOAD_LIBRARY_SEARCH_SYSTEM32);
        return secur32 ? reinterpret_cast<QueryContextAttributesFunction>(
                             reinterpret_cast<void*>(GetProcAddress(secur32, "QueryContextAttributesW")))
                       : nullptr;
    }();
    return function;
}

// Fixed-width hexadecimal with eight digits, so code 5 gives "0x00000005"; the 16-byte buffer
// holds these 10 characters and the terminator.
std::string Hex(DWORD code)
{
    char text[16];
    std::snprintf(text, sizeof text, "0x%08lX", static_cast<unsigned long>(code));
    return text;
}

}  // namespace

std::string UntrustedServerCertificate(CURL* easy)
{
    curl_tlssessioninfo* session = nullptr;
    // For the Schannel backend, curl's internals pointer is the connection's security context
    // handle; every other backend returns empty here, leaving the check to curl.
    if (curl_easy_getinfo(easy, CURLINFO_TLS_SSL_PTR, &session) != CURLE_OK || !session ||
        session->backend != CURLSSLBACKEND_SCHANNEL || !session->internals)
        return {};  // no TLS on this connection
    auto* context = static_cast<CtxtHandle*>(session->internals);

    const QueryContextAttributesFunction queryContextAttributes = QueryContextAttributesFromSecur32();
    if (!queryContextAttributes)
        return "the server's certificate cannot be read (secur32.dll is missing)";
    PCCERT_CONTEXT certificate = nullptr;
    // The certificate context returned here belongs to the caller, hence the owner that frees it
    // on every path below.
    if (queryContextAttributes(context, SECPKG_ATTR_REMOTE_CERT_CONTEXT, &certificate) != SEC_E_OK || !certificate)
        return "the server showed no certificate";
    const std::unique_ptr<const CERT_CONTEXT, decltype(&CertFreeCertificateContext)> owned(
        certificate, &CertFreeCertificateContext);

    // With a single identifier and OR matching, the chain must allow the server-authentication
    // usage.
    LPSTR serverAuth[] = {const_cast<LPSTR>(szOID_PKIX_KP_SERVER_AUTH)};
    CERT_CHAIN_PARA chainPara{};
    chainPara.cbSize = sizeof chainPara;
    chainPara.RequestedUsage.dwType = USAGE_MATCH_TYPE_OR;
    chainPara.RequestedUsage.Usage.cUsageIdentifier = 1;
    chainPara.RequestedUsage.Usage.rgpszUsageIdentifier = serverAuth;
    PCCERT_CHAIN_CONTEXT chain = nullptr;
    // The null engine is the default one, backed by the system's trust store. The certificate's
    // own store is passed as extra material, so intermediates the server sent can complete the
    // chain.
    if (!CertGetCertificateChain(nullptr, certificate, nullptr, certificate->hCertStore, &chainPara, 0, nullptr,
                                 &chain))
        return "the server's certificate chain cannot be built (" + Hex(GetLastError()) + ")";
    const std::unique_ptr<const CERT_CHAIN_CONTEXT, decltype(&CertFreeCertificateChain)> ownedChain(
        chain, &CertFreeCertificateChain);

    // `host` must outlive the policy call, because pwszServerName points into its buffer.
    std::wstring host = HostOf(easy);
    SSL_EXTRA_CERT_CHAIN_POLICY_PARA ssl{};
    ssl.cbSize = sizeof ssl;
    ssl.dwAuthType = AUTHTYPE_SERVER;
    ssl.pwszServerName = host.data();
    CERT_CHAIN_POLICY_PARA policy{};
    policy.cbSize = sizeof policy;
    policy.pvExtraPolicyPara = &ssl;
    CERT_CHAIN_POLICY_STATUS status{};
    status.cbSize = sizeof status;
    // A false return means the policy could not be evaluated at all; the verdict itself arrives in
    // status.dwError.
    if (!CertVerifyCertificateChainPolicy(CERT_CHAIN_POLICY_SSL, chain, &policy, &status))
        return "the server's certificate cannot be checked (" + Hex(GetLastError()) + ")";
    if (status.dwError != 0)
        return "the server's certificate is not trusted (" + Hex(status.dwError) + ")";
    return {};
}

}  // namespace ostv
