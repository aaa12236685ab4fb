// The Authenticode check through WinVerifyTrust and our own checks on what
// it found: one signer, SHA-256 or stronger digests, the signer's key and
// code-signing use as an end entity, its chain without error to a root the
// system trusts at the time its time stamp names (else now), the pin on its
// public key, and no bytes that no digest covers: the shape of the
// certificate table (ReadPeSignatureLayout), no unsigned attribute but the
// one time stamp, no certificate off the signer's and the stamp's chains.
#include <windows.h>
// These need the types of windows.h first.
#include <softpub.h>
#include <wincrypt.h>
#include <wintrust.h>
// The subject interface's types need those of wincrypt.h.
#include <mssip.h>

#include <algorithm>
#include <optional>
#include <string>
#include <vector>

#include "platform/files.h"
#include "update/updater/code_signature.h"
#include "update/updater/der_reader.h"
#include "update/updater/pe_layout.h"
#include "update/updater/signer_pin.h"

namespace vexo {
namespace {

constexpr const char* kRfc3161CounterSign = "1.3.6.1.4.1.311.3.3.1";  // szOID_RFC3161_counterSign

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
// digitalSignature) and names `purpose` among its extended key usages.
bool MaySignFor(PCCERT_CONTEXT cert, std::string_view purpose) {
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
    if (std::string_view(usages->rgpszUsageIdentifier[i]) == purpose) return true;
  return false;
}

// An end entity's certificate: not a CA's (basic constraints) and not for
// signing certificates (keyUsage).
bool IsEndEntity(PCCERT_CONTEXT cert) {
  BYTE usage = 0;
  if (::CertGetIntendedKeyUsage(X509_ASN_ENCODING, cert->pCertInfo, &usage, 1) &&
      (usage & CERT_KEY_CERT_SIGN_KEY_USAGE))
    return false;
  const CERT_EXTENSION* extension = ::CertFindExtension(szOID_BASIC_CONSTRAINTS2, cert->pCertInfo->cExtension,
                                                        cert->pCertInfo->rgExtension);
  if (!extension) return true;
  CERT_BASIC_CONSTRAINTS2_INFO info{};
  DWORD size = sizeof info;
  return ::CryptDecodeObject(X509_ASN_ENCODING, X509_BASIC_CONSTRAINTS2, extension->Value.pbData,
                             extension->Value.cbData, 0, &info, &size) &&
         !info.fCA;
}

std::string Encoded(PCCERT_CONTEXT cert) {
  return std::string(reinterpret_cast<const char*>(cert->pbCertEncoded), cert->cbCertEncoded);
}

// The certificates a signature carries (in its bag and in its time stamp's)
// and the chains that may use them: a carried certificate on neither the
// signer's nor the time-stamp authority's chain is bytes nobody vouches for.
struct Certificates {
  std::vector<std::string> carried;
  std::vector<std::string> chains;

  bool AllCarriedOnChains() const {
    for (const std::string& cert : carried)
      if (std::find(chains.begin(), chains.end(), cert) == chains.end()) return false;
    return true;
  }
};

// Chain errors that say only that revocation could not be checked: no
// revocation list is asked for.
constexpr DWORD kRevocationUnknown = CERT_TRUST_REVOCATION_STATUS_UNKNOWN | CERT_TRUST_IS_OFFLINE_REVOCATION;

// The signer's chain built and judged again by the base policy at `when`: a
// root the system does not trust is refused here even where WinVerifyTrust
// lets it pass (Wine's does), the chain must be meant for `purpose`, and
// any other error of the chain (a broken name constraint or path length,
// say) refuses it too.
bool ChainsToTrustedRoot(PCCERT_CONTEXT signer, FILETIME when, LPCSTR purpose, Certificates& certificates) {
  LPSTR usage[] = {const_cast<LPSTR>(purpose)};
  CERT_CHAIN_PARA para{};
  para.cbSize = sizeof para;
  para.RequestedUsage.dwType = USAGE_MATCH_TYPE_AND;
  para.RequestedUsage.Usage.cUsageIdentifier = 1;
  para.RequestedUsage.Usage.rgpszUsageIdentifier = usage;
  PCCERT_CHAIN_CONTEXT chain = nullptr;
  if (!::CertGetCertificateChain(nullptr, signer, &when, signer->hCertStore, &para, 0, nullptr, &chain))
    return false;
  CERT_CHAIN_POLICY_PARA policy{};
  policy.cbSize = sizeof policy;
  CERT_CHAIN_POLICY_STATUS status{};
  status.cbSize = sizeof status;
  const bool ok = ::CertVerifyCertificateChainPolicy(CERT_CHAIN_POLICY_BASE, chain, &policy, &status) &&
                  status.dwError == 0 && (chain->TrustStatus.dwErrorStatus & ~kRevocationUnknown) == 0 &&
                  chain->cChain == 1;
  if (ok)
    for (DWORD i = 0; i < chain->rgpChain[0]->cElement; ++i)
      certificates.chains.push_back(Encoded(chain->rgpChain[0]->rgpElement[i]->pCertContext));
  ::CertFreeCertificateChain(chain);
  return ok;
}

constexpr DWORD kEncoding = X509_ASN_ENCODING | PKCS_7_ASN_ENCODING;

FILETIME Now() {
  FILETIME now{};
  ::GetSystemTimeAsFileTime(&now);
  return now;
}

struct MessageHandle {
  HCRYPTMSG h;
  ~MessageHandle() {
    if (h) ::CryptMsgClose(h);
  }
};
struct StoreHandle {
  HCERTSTORE h;
  ~StoreHandle() {
    if (h) ::CertCloseStore(h, 0);
  }
};
struct CertificateHandle {
  PCCERT_CONTEXT c;
  ~CertificateHandle() {
    if (c) ::CertFreeCertificateContext(c);
  }
};

// Every certificate the message's store holds goes into `carried`.
bool CarryCertificates(HCRYPTMSG message, Certificates& certificates) {
  const StoreHandle store{::CertOpenStore(CERT_STORE_PROV_MSG, kEncoding, 0, 0, message)};
  if (!store.h) return false;
  for (PCCERT_CONTEXT cert = ::CertEnumCertificatesInStore(store.h, nullptr); cert;
       cert = ::CertEnumCertificatesInStore(store.h, cert))
    certificates.carried.push_back(Encoded(cert));
  return true;
}

std::optional<std::string> MessageParam(HCRYPTMSG message, DWORD type) {
  DWORD size = 0;
  if (!::CryptMsgGetParam(message, type, 0, nullptr, &size)) return std::nullopt;
  std::string out(size, '\0');
  if (!::CryptMsgGetParam(message, type, 0, out.data(), &size)) return std::nullopt;
  out.resize(size);
  return out;
}

// The hash of `data` by one of the strong algorithms, by its OID.
std::optional<std::string> StrongHash(std::string_view oid, std::string_view data) {
  const ALG_ID algorithm = oid == szOID_NIST_sha256   ? CALG_SHA_256
                           : oid == szOID_NIST_sha384 ? CALG_SHA_384
                           : oid == szOID_NIST_sha512 ? CALG_SHA_512
                                                      : 0;
  HCRYPTPROV provider = 0;
  if (!algorithm || !::CryptAcquireContextW(&provider, nullptr, nullptr, PROV_RSA_AES, CRYPT_VERIFYCONTEXT))
    return std::nullopt;
  std::optional<std::string> result;
  HCRYPTHASH hash = 0;
  if (::CryptCreateHash(provider, algorithm, 0, 0, &hash)) {
    BYTE value[64];
    DWORD size = sizeof value;
    if (::CryptHashData(hash, reinterpret_cast<const BYTE*>(data.data()), static_cast<DWORD>(data.size()),
                        0) &&
        ::CryptGetHashParam(hash, HP_HASHVAL, value, &size, 0))
      result = std::string(reinterpret_cast<const char*>(value), size);
    ::CryptDestroyHash(hash);
  }
  ::CryptReleaseContext(provider, 0);
  return result;
}

const CRYPT_ATTRIBUTE* FindAttribute(const CRYPT_ATTRIBUTES& attributes, std::string_view oid) {
  for (DWORD i = 0; i < attributes.cAttr; ++i)
    if (attributes.rgAttr[i].pszObjId && oid == attributes.rgAttr[i].pszObjId &&
        attributes.rgAttr[i].cValue == 1)
      return &attributes.rgAttr[i];
  return nullptr;
}

std::string_view BlobText(const CRYPT_DATA_BLOB& blob) {
  return {reinterpret_cast<const char*>(blob.pbData), blob.cbData};
}

// The time of the signer's RFC 3161 time stamp when it has one that holds:
// one signer, a time-stamp authority under a trusted root at that time, its
// signature over the TSTInfo, and the TSTInfo's imprint the hash of the
// signature's own value. nullopt when there is none or it does not hold
// (the trust provider does not judge these stamps everywhere: Wine's not).
// The stamp's certificates and its authority's chain go into `certificates`.
std::optional<FILETIME> TimeStampTime(const CMSG_SIGNER_INFO& signer, Certificates& certificates) {
  const CRYPT_ATTRIBUTE* attribute = FindAttribute(signer.UnauthAttrs, kRfc3161CounterSign);
  if (!attribute) return std::nullopt;
  const MessageHandle message{::CryptMsgOpenToDecode(kEncoding, 0, 0, 0, nullptr, nullptr)};
  const CRYPT_DATA_BLOB& token = attribute->rgValue[0];
  if (!message.h || !::CryptMsgUpdate(message.h, token.pbData, token.cbData, TRUE)) return std::nullopt;
  DWORD signers = 0;
  DWORD size = sizeof signers;
  if (!::CryptMsgGetParam(message.h, CMSG_SIGNER_COUNT_PARAM, 0, &signers, &size) || signers != 1)
    return std::nullopt;
  auto content = MessageParam(message.h, CMSG_CONTENT_PARAM);
  const auto certificateInfo = MessageParam(message.h, CMSG_SIGNER_CERT_INFO_PARAM);
  const auto signerInfo = MessageParam(message.h, CMSG_SIGNER_INFO_PARAM);
  const StoreHandle store{::CertOpenStore(CERT_STORE_PROV_MSG, kEncoding, 0, 0, message.h)};
  if (!content || !certificateInfo || !signerInfo || !store.h) return std::nullopt;
  const CertificateHandle authority{::CertGetSubjectCertificateFromStore(
      store.h, kEncoding, reinterpret_cast<PCERT_INFO>(const_cast<char*>(certificateInfo->data())))};
  if (!authority.c || !::CryptMsgControl(message.h, 0, CMSG_CTRL_VERIFY_SIGNATURE, authority.c->pCertInfo))
    return std::nullopt;
  // Some decoders hand the TSTInfo back still wrapped in its OCTET STRING.
  if (const auto wrapped = ReadDerItem(*content); wrapped && wrapped->tag == 0x04 && wrapped->rest.empty())
    content = std::string(wrapped->content);
  // The authority signed its attributes; they must name this TSTInfo.
  const auto* info = reinterpret_cast<const CMSG_SIGNER_INFO*>(signerInfo->data());
  const std::string_view hashOid = info->HashAlgorithm.pszObjId ? info->HashAlgorithm.pszObjId : "";
  const CRYPT_ATTRIBUTE* digest = FindAttribute(info->AuthAttrs, szOID_RSA_messageDigest);
  const auto digestValue = digest ? ReadDerItem(BlobText(digest->rgValue[0])) : std::nullopt;
  const auto contentHash = StrongHash(hashOid, *content);
  if (!digestValue || digestValue->tag != 0x04 || !contentHash || digestValue->content != *contentHash)
    return std::nullopt;
  const auto stamp = ReadTimeStampInfo(*content);
  const auto signatureHash =
      stamp ? StrongHash(stamp->imprintAlgorithm, BlobText(signer.EncryptedHash)) : std::nullopt;
  if (!signatureHash || *signatureHash != stamp->imprint) return std::nullopt;
  SYSTEMTIME at{};
  at.wYear = static_cast<WORD>(stamp->year);
  at.wMonth = static_cast<WORD>(stamp->month);
  at.wDay = static_cast<WORD>(stamp->day);
  at.wHour = static_cast<WORD>(stamp->hour);
  at.wMinute = static_cast<WORD>(stamp->minute);
  at.wSecond = static_cast<WORD>(stamp->second > 59 ? 59 : stamp->second);
  FILETIME when{};
  if (!::SystemTimeToFileTime(&at, &when)) return std::nullopt;
  // A time still to come is no time a signature can have been made at.
  const FILETIME now = Now();
  if (::CompareFileTime(&when, &now) > 0) return std::nullopt;
  if (!MaySignFor(authority.c, szOID_PKIX_KP_TIMESTAMP_SIGNING) ||
      !ChainsToTrustedRoot(authority.c, when, szOID_PKIX_KP_TIMESTAMP_SIGNING, certificates) ||
      !CarryCertificates(message.h, certificates))
    return std::nullopt;
  return when;
}

class TrustCheck {
 public:
  // The file is read through `file`, the handle that holds it.
  TrustCheck(const std::wstring& path, HANDLE file) {
    file_.cbStruct = sizeof file_;
    file_.pcwszFilePath = path.c_str();
    file_.hFile = file;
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

bool HasVendorSignature(const platform::HeldFile& held, const std::string& file) {
  const auto layout = ReadPeSignatureLayout(file);
  if (!layout) return false;
  const TrustCheck check(platform::ToFsPath(held.Path()).wstring(),
                         reinterpret_cast<HANDLE>(held.NativeHandle()));
  CRYPT_PROVIDER_SGNR* signer = check.OnlySigner();
  if (!signer || !signer->psSigner || !IsStrongDigest(check.ImageDigestAlgorithm()) ||
      !IsStrongDigest(signer->psSigner->HashAlgorithm.pszObjId))
    return false;
  // A valid time stamp fixes when the signer's chain had to be valid: a
  // release stays good after the vendor's certificate has expired. Only
  // the expiry may then stand in the trust provider's way.
  Certificates certificates;
  const std::optional<FILETIME> stamped = TimeStampTime(*signer->psSigner, certificates);
  if (check.Result() != ERROR_SUCCESS && !(stamped && check.Result() == CERT_E_EXPIRED)) return false;
  // The unauthenticated attributes are bytes the vendor did not sign: only
  // one may be there, a time stamp that holds.
  const DWORD unsignedAttributes = signer->psSigner->UnauthAttrs.cAttr;
  if (unsignedAttributes > 1 || (unsignedAttributes == 1 && !stamped)) return false;
  CRYPT_PROVIDER_CERT* first = ::WTHelperGetProvCertFromChain(signer, 0);
  const PCCERT_CONTEXT cert = first ? first->pCert : nullptr;
  const std::string_view blob = PeSignatureBlob(file, *layout);
  const MessageHandle message{::CryptMsgOpenToDecode(kEncoding, 0, 0, 0, nullptr, nullptr)};
  return cert && MaySignFor(cert, szOID_PKIX_KP_CODE_SIGNING) && IsEndEntity(cert) &&
         IsPinnedSigner(PublicKeyHash(cert)) &&
         ChainsToTrustedRoot(cert, stamped ? *stamped : Now(), szOID_PKIX_KP_CODE_SIGNING, certificates) &&
         message.h &&
         ::CryptMsgUpdate(message.h, reinterpret_cast<const BYTE*>(blob.data()),
                          static_cast<DWORD>(blob.size()), TRUE) &&
         CarryCertificates(message.h, certificates) && certificates.AllCarriedOnChains();
}

}  // namespace vexo
