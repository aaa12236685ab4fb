// The signature table: of a small program signed in every way, only the copy
// the pinned vendor signed under the trusted test root passes. Natively this
// is the OpenSSL check, under Wine WinVerifyTrust with the pin.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>

#include "test_paths.h"
#include "update/updater/code_signature.h"

namespace vexo {
namespace {

const std::filesystem::path kSigned = VEXO_SIGNED_TEST_DIR;

using test::GbkPath;

TEST(CodeSignature, OnlyTheVendorsSignatureUnderATrustedRootPasses) {
  ASSERT_TRUE(std::filesystem::exists(kSigned / "sample-signed.exe"))
      << "the signed test programs were not made";
  static const struct {
    const char* file;
    bool accepted;
  } kCases[] = {
      {"sample-signed.exe", true},      // the vendor's signer, pinned, under the test root
      {"sample-tampered.exe", false},   // one byte of the signed image changed
      {"sample-unsigned.exe", false},   // no signature at all
      {"sample-other.exe", false},      // another signer under the same trusted root
      {"sample-untrusted.exe", false},  // the vendor's key, certified by an untrusted root
      {"no-such-file.exe", false},
  };
  for (const auto& c : kCases) EXPECT_EQ(IsVendorSigned(GbkPath(kSigned / c.file)), c.accepted) << c.file;
}

// Bytes after the signature are covered by no digest: the file is refused.
TEST(CodeSignature, BytesAppendedAfterTheSignatureAreRefused) {
  const std::filesystem::path copy = std::filesystem::temp_directory_path() / "vexo-appended-signed.exe";
  std::filesystem::copy_file(kSigned / "sample-signed.exe", copy,
                             std::filesystem::copy_options::overwrite_existing);
  EXPECT_TRUE(IsVendorSigned(GbkPath(copy)));
  {
    std::ofstream out(copy, std::ios::binary | std::ios::app);
    out << "MZ appended payload";
  }
  EXPECT_FALSE(IsVendorSigned(GbkPath(copy)));
  std::filesystem::remove(copy);
}

}  // namespace
}  // namespace vexo
