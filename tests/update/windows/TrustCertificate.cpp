// Puts a certificate made for the test run into the prefix's root store, or takes it out
// again. Run as a process of its own: Wine reads the root store when a process starts.
// usage: ostv_trust_certificate add|remove CERT.pem
#define WIN32_LEAN_AND_MEAN
#include <windows.h>
#include <wincrypt.h>

#include <fstream>
#include <iterator>
#include <string>

int main(int argc, char** argv)
{
    if (argc != 3)
        return 2;
    std::ifstream in(argv[2], std::ios::binary);
    const std::string pem((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    DWORD size = 0;
    CryptStringToBinaryA(pem.c_str(), 0, CRYPT_STRING_BASE64HEADER, nullptr, &size, nullptr, nullptr);
    std::string der(size, '\0');
    if (size == 0 || !CryptStringToBinaryA(pem.c_str(), 0, CRYPT_STRING_BASE64HEADER,
                                           reinterpret_cast<BYTE*>(der.data()), &size, nullptr, nullptr))
        return 1;
    const HCERTSTORE store = CertOpenSystemStoreA(0, "ROOT");
    if (!store)
        return 1;
    PCCERT_CONTEXT cert = nullptr;
    bool ok = CertAddEncodedCertificateToStore(store, X509_ASN_ENCODING, reinterpret_cast<const BYTE*>(der.data()),
                                               size, CERT_STORE_ADD_REPLACE_EXISTING, &cert) != FALSE;
    if (ok && std::string(argv[1]) == "remove")
        ok = CertDeleteCertificateFromStore(cert) != FALSE;
    else if (cert)
        CertFreeCertificateContext(cert);
    CertCloseStore(store, 0);
    return ok ? 0 : 1;
}
