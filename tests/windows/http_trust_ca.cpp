// Makes the sandbox's test authority (a PEM certificate read from standard
// input) a trusted root of the Wine prefix it runs in, and of nothing else.
// tools/wine/test.sh runs it before the tests that talk TLS to the sandbox.
#include <windows.h>

// wincrypt.h needs the types of windows.h first.
#include <wincrypt.h>

#include <cstdio>
#include <iostream>
#include <iterator>
#include <string>
#include <vector>

int main() {
  const std::string pem((std::istreambuf_iterator<char>(std::cin)), std::istreambuf_iterator<char>());
  DWORD size = 0;
  if (pem.empty() || !CryptStringToBinaryA(pem.data(), static_cast<DWORD>(pem.size()),
                                           CRYPT_STRING_BASE64HEADER, nullptr, &size, nullptr, nullptr)) {
    std::fputs("http_trust_ca: no PEM certificate on standard input\n", stderr);
    return 1;
  }
  std::vector<BYTE> der(size);
  if (!CryptStringToBinaryA(pem.data(), static_cast<DWORD>(pem.size()), CRYPT_STRING_BASE64HEADER, der.data(),
                            &size, nullptr, nullptr))
    return 1;
  int added = 0;
  for (const DWORD location : {CERT_SYSTEM_STORE_CURRENT_USER, CERT_SYSTEM_STORE_LOCAL_MACHINE}) {
    HCERTSTORE store = CertOpenStore(CERT_STORE_PROV_SYSTEM_W, 0, 0, location, L"Root");
    if (!store) continue;
    if (CertAddEncodedCertificateToStore(store, X509_ASN_ENCODING, der.data(), size,
                                         CERT_STORE_ADD_REPLACE_EXISTING, nullptr))
      ++added;
    CertCloseStore(store, 0);
  }
  if (added == 0) {
    std::fputs("http_trust_ca: the Root store took no certificate\n", stderr);
    return 1;
  }
  return 0;
}
