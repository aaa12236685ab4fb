// The Authenticode check with OpenSSL, judging files as Windows does: the PE
// image digest, the PKCS#7 signature over the indirect data that carries it,
// the signer's chain to the given roots at the time its RFC 3161 time stamp
// names (else now), its key and code-signing use as an end entity and the
// pin; no unsigned attribute but the one time stamp and no certificate off
// the signer's and the stamp's chains.
#include <openssl/evp.h>
#include <openssl/objects.h>
#include <openssl/pkcs7.h>
#include <openssl/ts.h>
#include <openssl/x509.h>
#include <openssl/x509v3.h>

#include <algorithm>
#include <cstdint>
#include <ctime>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "update/updater/code_signature.h"
#include "update/updater/pe_layout.h"
#include "update/updater/signer_pin.h"

namespace vexo {
namespace {

template <class T, void (*Free)(T*)>
struct Deleter {
  void operator()(T* p) const { Free(p); }
};
using Pkcs7Ptr = std::unique_ptr<PKCS7, Deleter<PKCS7, PKCS7_free>>;
using StorePtr = std::unique_ptr<X509_STORE, Deleter<X509_STORE, X509_STORE_free>>;
using BioPtr = std::unique_ptr<BIO, Deleter<BIO, BIO_free_all>>;
using MdCtxPtr = std::unique_ptr<EVP_MD_CTX, Deleter<EVP_MD_CTX, EVP_MD_CTX_free>>;
using TsVerifyPtr = std::unique_ptr<TS_VERIFY_CTX, Deleter<TS_VERIFY_CTX, TS_VERIFY_CTX_free>>;
using TstInfoPtr = std::unique_ptr<TS_TST_INFO, Deleter<TS_TST_INFO, TS_TST_INFO_free>>;

constexpr const char* kIndirectDataOid = "1.3.6.1.4.1.311.2.1.4";     // SPC_INDIRECT_DATA_OBJID
constexpr const char* kRfc3161CounterSign = "1.3.6.1.4.1.311.3.3.1";  // szOID_RFC3161_counterSign

std::string OidText(const ASN1_OBJECT* object) {
  char text[80] = {};
  return OBJ_obj2txt(text, sizeof text, object, 1) > 0 ? std::string(text) : std::string();
}

// MD5 and SHA-1 can be collided: only SHA-256 and stronger bind the image.
bool IsStrongDigest(const EVP_MD* md) {
  const int type = md ? EVP_MD_get_type(md) : NID_undef;
  return type == NID_sha256 || type == NID_sha384 || type == NID_sha512;
}

// One DER element: its tag, where its content begins, how long it is.
struct Der {
  int tag = 0;
  std::string_view content;
  std::string_view rest;  // what follows the element
};

std::optional<Der> ReadDer(std::string_view in) {
  const unsigned char* p = reinterpret_cast<const unsigned char*>(in.data());
  const unsigned char* start = p;
  long length = 0;
  int tag = 0, cls = 0;
  const int info = ASN1_get_object(&p, &length, &tag, &cls, static_cast<long>(in.size()));
  if (info & 0x80 || info & 0x01) return std::nullopt;  // an error, or an indefinite length
  const std::size_t header = static_cast<std::size_t>(p - start);
  if (length < 0 || static_cast<std::size_t>(length) > in.size() - header) return std::nullopt;
  return Der{tag, in.substr(header, static_cast<std::size_t>(length)), in.substr(header + length)};
}

struct SignedDigest {
  const EVP_MD* md = nullptr;
  std::string digest;
  std::string_view signedContent;  // the indirect data without its own tag and length
};

// SpcIndirectDataContent ::= SEQUENCE { data SEQUENCE, messageDigest
// DigestInfo ::= SEQUENCE { AlgorithmIdentifier, OCTET STRING } }.
std::optional<SignedDigest> ReadIndirectData(PKCS7* p7) {
  if (!PKCS7_type_is_signed(p7) || !p7->d.sign || !p7->d.sign->contents) return std::nullopt;
  PKCS7* inner = p7->d.sign->contents;
  char oid[64] = {};
  if (OBJ_obj2txt(oid, sizeof oid, inner->type, 1) <= 0 || std::string(oid) != kIndirectDataOid)
    return std::nullopt;
  const ASN1_TYPE* other = inner->d.other;
  if (!other || other->type != V_ASN1_SEQUENCE) return std::nullopt;
  const std::string_view der(reinterpret_cast<const char*>(other->value.sequence->data),
                             static_cast<std::size_t>(other->value.sequence->length));
  const auto indirect = ReadDer(der);
  if (!indirect || indirect->tag != V_ASN1_SEQUENCE) return std::nullopt;
  const auto data = ReadDer(indirect->content);
  const auto digestInfo = data ? ReadDer(data->rest) : std::nullopt;
  const auto algorithm = digestInfo ? ReadDer(digestInfo->content) : std::nullopt;
  const auto digest = algorithm ? ReadDer(algorithm->rest) : std::nullopt;
  const auto algorithmOid = algorithm ? ReadDer(algorithm->content) : std::nullopt;
  if (!digest || digest->tag != V_ASN1_OCTET_STRING || !algorithmOid || algorithmOid->tag != V_ASN1_OBJECT)
    return std::nullopt;
  const unsigned char* p = reinterpret_cast<const unsigned char*>(algorithm->content.data());
  ASN1_OBJECT* object = d2i_ASN1_OBJECT(nullptr, &p, static_cast<long>(algorithm->content.size()));
  if (!object) return std::nullopt;
  const EVP_MD* md = EVP_get_digestbyobj(object);
  ASN1_OBJECT_free(object);
  if (!IsStrongDigest(md) || EVP_MD_get_size(md) != static_cast<int>(digest->content.size()))
    return std::nullopt;
  return SignedDigest{md, std::string(digest->content), indirect->content};
}

// The image digest as Authenticode defines it for a file whose certificate
// table ends it: everything but the checksum, the table's directory entry and
// the table itself.
std::optional<std::string> ImageDigest(std::string_view file, const PeSignatureLayout& layout,
                                       const EVP_MD* md) {
  MdCtxPtr ctx(EVP_MD_CTX_new());
  if (!ctx || EVP_DigestInit_ex(ctx.get(), md, nullptr) != 1) return std::nullopt;
  const auto add = [&](std::size_t from, std::size_t to) {
    return EVP_DigestUpdate(ctx.get(), file.data() + from, to - from) == 1;
  };
  if (!add(0, layout.checksumOffset) || !add(layout.checksumOffset + 4, layout.securityEntryOffset) ||
      !add(layout.securityEntryOffset + 8, layout.certificateOffset))
    return std::nullopt;
  unsigned char out[EVP_MAX_MD_SIZE];
  unsigned int size = 0;
  if (EVP_DigestFinal_ex(ctx.get(), out, &size) != 1) return std::nullopt;
  return std::string(reinterpret_cast<const char*>(out), size);
}

// SHA-256 of the certificate's public key info, raw.
std::string PublicKeyHash(X509* cert) {
  unsigned char* der = nullptr;
  const int length = i2d_X509_PUBKEY(X509_get_X509_PUBKEY(cert), &der);
  if (length <= 0) return {};
  unsigned char hash[32];
  unsigned int size = 0;
  const bool ok = EVP_Digest(der, static_cast<std::size_t>(length), hash, &size, EVP_sha256(), nullptr) == 1;
  OPENSSL_free(der);
  return ok ? std::string(reinterpret_cast<const char*>(hash), size) : std::string();
}

// The one signer info of the signature; null when there are none or more.
PKCS7_SIGNER_INFO* OnlySignerInfo(PKCS7* p7) {
  STACK_OF(PKCS7_SIGNER_INFO)* infos = PKCS7_get_signer_info(p7);
  return infos && sk_PKCS7_SIGNER_INFO_num(infos) == 1 ? sk_PKCS7_SIGNER_INFO_value(infos, 0) : nullptr;
}

// The signer's certificate may sign (keyUsage, when it says, includes
// digitalSignature), is meant for code signing (an extendedKeyUsage that
// names it), is an end entity's and is the pinned one.
bool SignerIsPinned(X509* signer) {
  const std::uint32_t flags = X509_get_extension_flags(signer);
  const bool maySign = !(flags & EXFLAG_KUSAGE) || (X509_get_key_usage(signer) & KU_DIGITAL_SIGNATURE);
  const bool codeSigning = (flags & EXFLAG_XKUSAGE) && (X509_get_extended_key_usage(signer) & XKU_CODE_SIGN);
  // A CA's certificate, even with the pinned key, signs certificates, not programs.
  const bool endEntity =
      !(flags & EXFLAG_CA) && !((flags & EXFLAG_KUSAGE) && (X509_get_key_usage(signer) & KU_KEY_CERT_SIGN));
  return maySign && codeSigning && endEntity && IsPinnedSigner(PublicKeyHash(signer));
}

// The one signer's certificate of a signature; null when there are none or more.
X509* OnlySignerCertificate(PKCS7* p7) {
  STACK_OF(X509)* signers = PKCS7_get0_signers(p7, nullptr, 0);
  X509* signer = sk_X509_num(signers) == 1 ? sk_X509_value(signers, 0) : nullptr;
  sk_X509_free(signers);
  return signer;
}

StorePtr LoadRoots() {
  StorePtr store(X509_STORE_new());
  if (!store || X509_STORE_load_file(store.get(), VEXO_CODE_SIGNING_ROOTS) != 1) return nullptr;
  return store;
}

StorePtr TrustedRoots() {
  StorePtr store = LoadRoots();
  // The signer's code-signing use is checked on its own (SignerIsPinned);
  // PKCS7_verify would otherwise ask for e-mail protection.
  if (store) X509_STORE_set_purpose(store.get(), X509_PURPOSE_ANY);
  return store;
}

// The certificates a signature carries (in its bag and in its time stamp's)
// and the chains that may use them: a carried certificate on neither the
// signer's nor the time-stamp authority's chain is bytes nobody vouches for.
struct Certificates {
  std::vector<std::string> carried;
  std::vector<std::string> chains;

  void Carry(STACK_OF(X509) * certs) {
    for (int i = 0; i < sk_X509_num(certs); ++i) carried.push_back(Der(sk_X509_value(certs, i)));
  }
  // The chain of `cert` to a root of `roots`, from the certificates of `pool`.
  bool AddChain(X509* cert, STACK_OF(X509) * pool, X509_STORE* roots) {
    std::unique_ptr<X509_STORE_CTX, Deleter<X509_STORE_CTX, X509_STORE_CTX_free>> ctx(X509_STORE_CTX_new());
    if (!ctx || X509_STORE_CTX_init(ctx.get(), roots, cert, pool) != 1 || X509_verify_cert(ctx.get()) != 1)
      return false;
    STACK_OF(X509)* chain = X509_STORE_CTX_get0_chain(ctx.get());
    for (int i = 0; i < sk_X509_num(chain); ++i) chains.push_back(Der(sk_X509_value(chain, i)));
    return true;
  }
  bool AllCarriedOnChains() const {
    for (const std::string& cert : carried)
      if (std::find(chains.begin(), chains.end(), cert) == chains.end()) return false;
    return true;
  }

 private:
  static std::string Der(X509* cert) {
    unsigned char* der = nullptr;
    const int length = i2d_X509(cert, &der);
    std::string out = length > 0 ? std::string(reinterpret_cast<const char*>(der), length) : std::string();
    OPENSSL_free(der);
    return out;
  }
};

// The time of the signer info's RFC 3161 time stamp when it has one that
// holds: signed by a time-stamp authority under the trusted roots, over the
// signature's own value. nullopt when there is none or it does not hold.
// The stamp's certificates and its authority's chain go into `certificates`.
std::optional<std::time_t> TimeStamp(PKCS7_SIGNER_INFO* info, Certificates& certificates) {
  STACK_OF(X509_ATTRIBUTE)* attributes = info->unauth_attr;
  const ASN1_TYPE* value = nullptr;
  for (int i = 0; i < sk_X509_ATTRIBUTE_num(attributes); ++i) {
    X509_ATTRIBUTE* attribute = sk_X509_ATTRIBUTE_value(attributes, i);
    if (OidText(X509_ATTRIBUTE_get0_object(attribute)) == kRfc3161CounterSign &&
        X509_ATTRIBUTE_count(attribute) == 1)
      value = X509_ATTRIBUTE_get0_type(attribute, 0);
  }
  if (!value || value->type != V_ASN1_SEQUENCE) return std::nullopt;
  const unsigned char* p = value->value.sequence->data;
  Pkcs7Ptr token(d2i_PKCS7(nullptr, &p, value->value.sequence->length));
  TsVerifyPtr verify(TS_VERIFY_CTX_new());
  StorePtr roots = LoadRoots();
  TstInfoPtr tst(token ? PKCS7_to_TS_TST_INFO(token.get()) : nullptr);
  if (!token || !verify || !roots || !tst) return std::nullopt;
  // The stamped hash binds the signature, and the authority's signature
  // binds the time, only when neither hash can be collided.
  const X509_ALGOR* imprint = TS_MSG_IMPRINT_get_algo(TS_TST_INFO_get_msg_imprint(tst.get()));
  PKCS7_SIGNER_INFO* authority = OnlySignerInfo(token.get());
  std::tm when{};
  if (!imprint || !IsStrongDigest(EVP_get_digestbyobj(imprint->algorithm)) || !authority ||
      !IsStrongDigest(EVP_get_digestbyobj(authority->digest_alg->algorithm)) ||
      ASN1_TIME_to_tm(TS_TST_INFO_get_time(tst.get()), &when) != 1)
    return std::nullopt;
  // A time still to come is no time a signature can have been made at.
  if (timegm(&when) > std::time(nullptr)) return std::nullopt;
  // The authority's chain is judged at the time it stamped, as Authenticode
  // (and the Windows build) judges it.
  X509_VERIFY_PARAM_set_time(X509_STORE_get0_param(roots.get()), timegm(&when));
  const ASN1_OCTET_STRING* signature = info->enc_digest;
  BIO* data = BIO_new_mem_buf(signature->data, signature->length);
  if (!data) return std::nullopt;
  TS_VERIFY_CTX_set_flags(verify.get(), TS_VFY_VERSION | TS_VFY_SIGNATURE | TS_VFY_DATA);
  TS_VERIFY_CTX_set_data(verify.get(), data);              // owned by the context from here
  TS_VERIFY_CTX_set_store(verify.get(), roots.release());  // likewise
  if (TS_RESP_verify_token(verify.get(), token.get()) != 1) return std::nullopt;
  StorePtr chainRoots = LoadRoots();
  X509* authorityCert = OnlySignerCertificate(token.get());
  if (!chainRoots || !authorityCert) return std::nullopt;
  X509_VERIFY_PARAM_set_time(X509_STORE_get0_param(chainRoots.get()), timegm(&when));
  X509_STORE_set_purpose(chainRoots.get(), X509_PURPOSE_ANY);
  if (!certificates.AddChain(authorityCert, token->d.sign->cert, chainRoots.get())) return std::nullopt;
  certificates.Carry(token->d.sign->cert);
  return timegm(&when);
}

}  // namespace

bool HasVendorSignature(const platform::HeldFile&, const std::string& file) {
  const auto layout = ReadPeSignatureLayout(file);
  if (!layout) return false;
  const std::string_view blob = PeSignatureBlob(file, *layout);
  const unsigned char* p = reinterpret_cast<const unsigned char*>(blob.data());
  Pkcs7Ptr p7(blob.empty() ? nullptr : d2i_PKCS7(nullptr, &p, static_cast<long>(blob.size())));
  if (!p7) return false;
  const auto indirect = ReadIndirectData(p7.get());
  PKCS7_SIGNER_INFO* info = OnlySignerInfo(p7.get());
  if (!indirect || !info) return false;
  const EVP_MD* signerDigest = EVP_get_digestbyobj(info->digest_alg->algorithm);
  if (!IsStrongDigest(signerDigest)) return false;
  const auto digest = ImageDigest(file, *layout, indirect->md);
  if (!digest || *digest != indirect->digest) return false;
  StorePtr roots = TrustedRoots();
  if (!roots) return false;
  // The unauthenticated attributes are bytes the vendor did not sign: only
  // one may be there, a time stamp that holds.
  Certificates certificates;
  const std::optional<std::time_t> stamped = TimeStamp(info, certificates);
  const int unsignedAttributes = sk_X509_ATTRIBUTE_num(info->unauth_attr);
  if (unsignedAttributes > 1 || (unsignedAttributes == 1 && !stamped)) return false;
  // A valid time stamp fixes when the signer's chain had to be valid: a
  // release stays good after the vendor's certificate has expired.
  if (stamped) X509_VERIFY_PARAM_set_time(X509_STORE_get0_param(roots.get()), *stamped);
  BioPtr content(
      BIO_new_mem_buf(indirect->signedContent.data(), static_cast<int>(indirect->signedContent.size())));
  if (!content || PKCS7_verify(p7.get(), nullptr, roots.get(), content.get(), nullptr, PKCS7_BINARY) != 1)
    return false;
  X509* signer = OnlySignerCertificate(p7.get());
  if (!signer || !certificates.AddChain(signer, p7->d.sign->cert, roots.get())) return false;
  certificates.Carry(p7->d.sign->cert);
  return certificates.AllCarriedOnChains() && SignerIsPinned(signer);
}

}  // namespace vexo
