// The Authenticode check with OpenSSL, judging files as Windows does: the PE
// image digest, the PKCS#7 signature over the indirect data that carries it,
// the signer's chain to the given roots, its code-signing use and the pin.
#include <openssl/evp.h>
#include <openssl/objects.h>
#include <openssl/pkcs7.h>
#include <openssl/x509.h>
#include <openssl/x509v3.h>

#include <memory>
#include <optional>
#include <string>

#include "platform/files.h"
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

constexpr const char* kIndirectDataOid = "1.3.6.1.4.1.311.2.1.4";  // SPC_INDIRECT_DATA_OBJID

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
  if (!md || EVP_MD_get_size(md) != static_cast<int>(digest->content.size())) return std::nullopt;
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

bool SignerIsPinned(PKCS7* p7) {
  STACK_OF(X509)* signers = PKCS7_get0_signers(p7, nullptr, 0);
  if (!signers) return false;
  bool pinned = false;
  if (sk_X509_num(signers) == 1) {
    X509* signer = sk_X509_value(signers, 0);
    pinned =
        (X509_get_extended_key_usage(signer) & XKU_CODE_SIGN) != 0 && IsPinnedSigner(PublicKeyHash(signer));
  }
  sk_X509_free(signers);
  return pinned;
}

StorePtr TrustedRoots() {
  StorePtr store(X509_STORE_new());
  if (!store || X509_STORE_load_file(store.get(), VEXO_CODE_SIGNING_ROOTS) != 1) return nullptr;
  // The signer's code-signing use is checked on its own (SignerIsPinned);
  // PKCS7_verify would otherwise ask for e-mail protection.
  X509_STORE_set_purpose(store.get(), X509_PURPOSE_ANY);
  return store;
}

}  // namespace

bool IsVendorSigned(std::string_view gbkPath) {
  const std::optional<std::string> file = platform::ReadFileBytes(gbkPath);
  if (!file) return false;
  const auto layout = ReadPeSignatureLayout(*file);
  if (!layout) return false;
  const std::string_view blob = PeSignatureBlob(*file, *layout);
  const unsigned char* p = reinterpret_cast<const unsigned char*>(blob.data());
  Pkcs7Ptr p7(blob.empty() ? nullptr : d2i_PKCS7(nullptr, &p, static_cast<long>(blob.size())));
  if (!p7) return false;
  const auto indirect = ReadIndirectData(p7.get());
  if (!indirect) return false;
  const auto digest = ImageDigest(*file, *layout, indirect->md);
  if (!digest || *digest != indirect->digest) return false;
  StorePtr roots = TrustedRoots();
  if (!roots) return false;
  BioPtr content(
      BIO_new_mem_buf(indirect->signedContent.data(), static_cast<int>(indirect->signedContent.size())));
  if (!content || PKCS7_verify(p7.get(), nullptr, roots.get(), content.get(), nullptr, PKCS7_BINARY) != 1)
    return false;
  return SignerIsPinned(p7.get());
}

}  // namespace vexo
