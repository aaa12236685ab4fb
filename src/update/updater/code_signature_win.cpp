// The Authenticode check through WinVerifyTrust, the signer's chain to a
// root the system trusts, the pin on the signer's public key, and the rule
// that nothing may follow the certificate table (bytes there are covered by
// no digest).
#include <windows.h>
// These need the types of windows.h first.
#include <softpub.h>
#include <wincrypt.h>
#include <wintrust.h>

#include <optional>
#include <string>

#include "platform/codepage.h"
#include "platform/files.h"
#include "update/updater/code_signature.h"
#include "update/updater/pe_layout.h"
#include "update/updater/signer_pin.h"

namespace vexo {
namespace {

// SHA-256 of the certificate's public key info, raw.
std::string PublicKeyHash(PCCERT_CONTEXT cert) {
  unsigned char hash[32];
  DWORD size = sizeof hash;
  if (!::CryptHashPublicKeyInfo(0, CALG_SHA_256, 0, X509_ASN_ENCODING, &cert->pCertInfo->SubjectPublicKeyInfo,
                                hash, &size))
    return {};
  return std::string(reinterpret_cast<const char*>(hash), size);
}

// The signer's chain built and judged again by the base policy: a root the
// system does not trust is refused here even where WinVerifyTrust lets it
// pass (Wine's does), and the signer must be meant for code signing.
bool ChainsToTrustedRoot(PCCERT_CONTEXT signer) {
  LPSTR codeSigning[] = {const_cast<LPSTR>(szOID_PKIX_KP_CODE_SIGNING)};
  CERT_CHAIN_PARA para{};
  para.cbSize = sizeof para;
  para.RequestedUsage.dwType = USAGE_MATCH_TYPE_AND;
  para.RequestedUsage.Usage.cUsageIdentifier = 1;
  para.RequestedUsage.Usage.rgpszUsageIdentifier = codeSigning;
  PCCERT_CHAIN_CONTEXT chain = nullptr;
  if (!::CertGetCertificateChain(nullptr, signer, nullptr, signer->hCertStore, &para, 0, nullptr, &chain))
    return false;
  CERT_CHAIN_POLICY_PARA policy{};
  policy.cbSize = sizeof policy;
  CERT_CHAIN_POLICY_STATUS status{};
  status.cbSize = sizeof status;
  const bool ok =
      ::CertVerifyCertificateChainPolicy(CERT_CHAIN_POLICY_BASE, chain, &policy, &status) &&
      status.dwError == 0 &&
      (chain->TrustStatus.dwErrorStatus &
       (CERT_TRUST_IS_UNTRUSTED_ROOT | CERT_TRUST_IS_NOT_VALID_FOR_USAGE | CERT_TRUST_IS_PARTIAL_CHAIN)) == 0;
  ::CertFreeCertificateChain(chain);
  return ok;
}

class TrustCheck {
 public:
  explicit TrustCheck(const std::wstring& path) {
    file_.cbStruct = sizeof file_;
    file_.pcwszFilePath = path.c_str();
    data_.cbStruct = sizeof data_;
    data_.dwUIChoice = WTD_UI_NONE;
    data_.fdwRevocationChecks = WTD_REVOKE_NONE;
    data_.dwUnionChoice = WTD_CHOICE_FILE;
    data_.pFile = &file_;
    data_.dwStateAction = WTD_STATEACTION_VERIFY;
    data_.dwProvFlags = WTD_REVOCATION_CHECK_NONE;
    GUID action = WINTRUST_ACTION_GENERIC_VERIFY_V2;
    trusted_ = ::WinVerifyTrust(static_cast<HWND>(INVALID_HANDLE_VALUE), &action, &data_) == ERROR_SUCCESS;
  }
  ~TrustCheck() {
    data_.dwStateAction = WTD_STATEACTION_CLOSE;
    GUID action = WINTRUST_ACTION_GENERIC_VERIFY_V2;
    ::WinVerifyTrust(static_cast<HWND>(INVALID_HANDLE_VALUE), &action, &data_);
  }
  TrustCheck(const TrustCheck&) = delete;
  TrustCheck& operator=(const TrustCheck&) = delete;

  bool Trusted() const { return trusted_; }
  // The certificate that made the signature; null when unknown.
  PCCERT_CONTEXT Signer() const {
    CRYPT_PROVIDER_DATA* provider = ::WTHelperProvDataFromStateData(data_.hWVTStateData);
    CRYPT_PROVIDER_SGNR* signer =
        provider ? ::WTHelperGetProvSignerFromChain(provider, 0, FALSE, 0) : nullptr;
    CRYPT_PROVIDER_CERT* cert = signer ? ::WTHelperGetProvCertFromChain(signer, 0) : nullptr;
    return cert ? cert->pCert : nullptr;
  }

 private:
  WINTRUST_FILE_INFO file_{};
  WINTRUST_DATA data_{};
  bool trusted_ = false;
};

}  // namespace

bool IsVendorSigned(std::string_view gbkPath) {
  const std::optional<std::string> file = platform::ReadFileBytes(gbkPath);
  if (!file || !ReadPeSignatureLayout(*file)) return false;
  const std::u16string wide = platform::MultiByteToWide(platform::kCodePageGbk, gbkPath);
  const TrustCheck check(std::wstring(wide.begin(), wide.end()));
  if (!check.Trusted()) return false;
  const PCCERT_CONTEXT signer = check.Signer();
  return signer && IsPinnedSigner(PublicKeyHash(signer)) && ChainsToTrustedRoot(signer);
}

}  // namespace vexo
