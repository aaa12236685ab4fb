// The signature table: of a small program signed in every way, only the copy
// the pinned vendor signed under the trusted test root passes. Natively this
// is the OpenSSL check, under Wine WinVerifyTrust with the pin.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>

#include "test_paths.h"
#include "update/updater/code_signature.h"
#include "update/updater/pe_layout.h"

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

// A cut-off download or a file that only looks like a program is refused
// without reading past its end.
TEST(CodeSignature, CutOffAndBogusFilesHaveNoSignatureLayout) {
  std::ifstream in(kSigned / "sample-signed.exe", std::ios::binary);
  const std::string file((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  ASSERT_TRUE(ReadPeSignatureLayout(file).has_value());
  for (size_t size = 0; size < file.size(); size += 61)
    EXPECT_FALSE(ReadPeSignatureLayout(std::string_view(file).substr(0, size)).has_value()) << size;
  std::string bogus = file.substr(0, 0x40);
  bogus[0x3c] = '\xff';  // the PE header "lies" far past the end
  bogus[0x3f] = '\x7f';
  EXPECT_FALSE(ReadPeSignatureLayout(bogus).has_value());
  EXPECT_FALSE(ReadPeSignatureLayout("MZ").has_value());
}

}  // namespace
}  // namespace vexo
