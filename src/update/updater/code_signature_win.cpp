// The Authenticode check through WinVerifyTrust and our own checks on what
// it found: one signer, SHA-256 or stronger digests, the signer's key and
// code-signing use, its chain to a root the system trusts at the time its
// time stamp names (else now), the pin on its public key, and the shape of
// the certificate table (ReadPeSignatureLayout: no room for bytes that no
// digest covers).
#include <windows.h>
// These need the types of windows.h first.
#include <softpub.h>
#include <wincrypt.h>
#include <wintrust.h>
// The subject interface's types need those of wincrypt.h.
#include <mssip.h>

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

// MD5 and SHA-1 can be collided: only SHA-256 and stronger bind the image.
bool IsStrongDigest(LPCSTR oid) {
  if (!oid) return false;
  const std::string_view text(oid);
  return text == szOID_NIST_sha256 || text == szOID_NIST_sha384 || text == szOID_NIST_sha512;
}

// The certificate may sign (keyUsage, when it says, includes
// digitalSignature) and names code signing among its extended key usages.
bool MaySignCode(PCCERT_CONTEXT cert) {
  BYTE usage = 0;
  if (::CertGetIntendedKeyUsage(X509_ASN_ENCODING, cert->pCertInfo, &usage, 1) &&
      !(usage & CERT_DIGITAL_SIGNATURE_KEY_USAGE))
    return false;
  DWORD size = 0;
  if (!::CertGetEnhancedKeyUsage(cert, CERT_FIND_EXT_ONLY_ENHKEY_USAGE_FLAG, nullptr, &size) || size == 0)
    return false;
  std::string buffer(size, '\0');
  auto* usages = reinterpret_cast<CERT_ENHKEY_USAGE*>(buffer.data());
  if (!::CertGetEnhancedKeyUsage(cert, CERT_FIND_EXT_ONLY_ENHKEY_USAGE_FLAG, usages, &size)) return false;
  for (DWORD i = 0; i < usages->cUsageIdentifier; ++i)
    if (std::string_view(usages->rgpszUsageIdentifier[i]) == szOID_PKIX_KP_CODE_SIGNING) return true;
  return false;
}

// The signer's chain built and judged again by the base policy at `when`: a
// root the system does not trust is refused here even where WinVerifyTrust
// lets it pass (Wine's does), and the signer must be meant for code signing.
bool ChainsToTrustedRoot(PCCERT_CONTEXT signer, FILETIME when) {
  LPSTR codeSigning[] = {const_cast<LPSTR>(szOID_PKIX_KP_CODE_SIGNING)};
  CERT_CHAIN_PARA para{};
  para.cbSize = sizeof para;
  para.RequestedUsage.dwType = USAGE_MATCH_TYPE_AND;
  para.RequestedUsage.Usage.cUsageIdentifier = 1;
  para.RequestedUsage.Usage.rgpszUsageIdentifier = codeSigning;
  PCCERT_CHAIN_CONTEXT chain = nullptr;
  if (!::CertGetCertificateChain(nullptr, signer, &when, signer->hCertStore, &para, 0, nullptr, &chain))
    return false;
  CERT_CHAIN_POLICY_PARA policy{};
  policy.cbSize = sizeof policy;
  CERT_CHAIN_POLICY_STATUS status{};
  status.cbSize = sizeof status;
  const bool ok =
      ::CertVerifyCertificateChainPolicy(CERT_CHAIN_POLICY_BASE, chain, &policy, &status) &&
      status.dwError == 0 &&
      (chain->TrustStatus.dwErrorStatus & (CERT_TRUST_IS_UNTRUSTED_ROOT | CERT_TRUST_IS_NOT_VALID_FOR_USAGE |
                                           CERT_TRUST_IS_PARTIAL_CHAIN | CERT_TRUST_IS_NOT_TIME_VALID)) == 0;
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
    result_ = ::WinVerifyTrust(static_cast<HWND>(INVALID_HANDLE_VALUE), &action, &data_);
  }
  ~TrustCheck() {
    data_.dwStateAction = WTD_STATEACTION_CLOSE;
    GUID action = WINTRUST_ACTION_GENERIC_VERIFY_V2;
    ::WinVerifyTrust(static_cast<HWND>(INVALID_HANDLE_VALUE), &action, &data_);
  }
  TrustCheck(const TrustCheck&) = delete;
  TrustCheck& operator=(const TrustCheck&) = delete;

  LONG Result() const { return result_; }
  CRYPT_PROVIDER_DATA* Provider() const { return ::WTHelperProvDataFromStateData(data_.hWVTStateData); }
  // The one signer of the signature; null when there are none or more.
  CRYPT_PROVIDER_SGNR* OnlySigner() const {
    CRYPT_PROVIDER_DATA* provider = Provider();
    if (!provider || provider->csSigners != 1) return nullptr;
    return ::WTHelperGetProvSignerFromChain(provider, 0, FALSE, 0);
  }
  // The image digest's algorithm as the signed indirect data names it.
  LPCSTR ImageDigestAlgorithm() const {
    CRYPT_PROVIDER_DATA* provider = Provider();
    if (!provider || !provider->pPDSip || !provider->pPDSip->psIndirectData) return nullptr;
    return provider->pPDSip->psIndirectData->DigestAlgorithm.pszObjId;
  }

 private:
  WINTRUST_FILE_INFO file_{};
  WINTRUST_DATA data_{};
  LONG result_ = TRUST_E_NOSIGNATURE;
};

}  // namespace

bool IsVendorSigned(std::string_view gbkPath) {
  const std::optional<std::string> file = platform::ReadFileBytes(gbkPath);
  if (!file || !ReadPeSignatureLayout(*file)) return false;
  const std::u16string wide = platform::MultiByteToWide(platform::kCodePageGb18030, gbkPath);
  const TrustCheck check(std::wstring(wide.begin(), wide.end()));
  if (check.Result() != ERROR_SUCCESS) return false;
  CRYPT_PROVIDER_SGNR* signer = check.OnlySigner();
  if (!signer || !signer->psSigner || !IsStrongDigest(check.ImageDigestAlgorithm()) ||
      !IsStrongDigest(signer->psSigner->HashAlgorithm.pszObjId))
    return false;
  CRYPT_PROVIDER_CERT* first = ::WTHelperGetProvCertFromChain(signer, 0);
  const PCCERT_CONTEXT cert = first ? first->pCert : nullptr;
  // The trust provider's time: a valid time stamp's time, else now.
  return cert && MaySignCode(cert) && IsPinnedSigner(PublicKeyHash(cert)) &&
         ChainsToTrustedRoot(cert, signer->sftVerifyAsOf);
}

}  // namespace vexo
