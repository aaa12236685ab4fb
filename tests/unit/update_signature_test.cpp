// The signature table: of a small program signed in every way and crafted in
// every way an attacker can reach without the vendor's key, only the copies
// the pinned vendor signed under the trusted test root, whole, pass. Natively
// this is the OpenSSL check, under Wine WinVerifyTrust with our own checks.
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>

#include "platform/held_file.h"
#include "test_paths.h"
#include "update/updater/code_signature.h"
#include "update/updater/pe_image.h"
#include "update/updater/pe_layout.h"

namespace vexo {
namespace {

const std::filesystem::path kSigned = VEXO_SIGNED_TEST_DIR;

using test::GbkPath;

std::string ReadAll(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

std::uint32_t U32At(const std::string& file, std::size_t at) {
  const auto* p = reinterpret_cast<const unsigned char*>(file.data() + at);
  return p[0] | p[1] << 8 | p[2] << 16 | static_cast<std::uint32_t>(p[3]) << 24;
}

void PutU32(std::string& file, std::size_t at, std::uint32_t value) {
  for (int i = 0; i < 4; ++i) file[at + i] = static_cast<char>(value >> (8 * i) & 0xff);
}

// The attacker's edits of a vendor-signed file. None of them touches a byte
// that a digest covers: the directory entry of the certificate table, the
// WIN_CERTIFICATE header and what follows the signature are outside every
// digest, so each file still "verifies" unless the table's shape is judged.
struct Table {
  std::size_t entry;   // the directory entry: address, then size
  std::size_t offset;  // the table
  std::uint32_t length;
};

Table TableOf(const std::string& file) {
  const std::size_t optional = U32At(file, 0x3c) + 24;
  const bool pe32 = file[optional] == 0x0b && file[optional + 1] == 0x01;
  const std::size_t entry = optional + (pe32 ? 96 : 112) + 4 * 8;
  return {entry, U32At(file, entry), U32At(file, U32At(file, entry))};
}

// The table and its one entry grow by `extra`, which follows the signature.
std::string GrowEntry(std::string file, const std::string& extra) {
  const Table t = TableOf(file);
  file += extra;
  PutU32(file, t.entry + 4, static_cast<std::uint32_t>(file.size() - t.offset));
  PutU32(file, t.offset, t.length + static_cast<std::uint32_t>(extra.size()));
  return file;
}

// The table grows by a second WIN_CERTIFICATE that carries `payload`.
std::string SecondEntry(std::string file, const std::string& payload) {
  const Table t = TableOf(file);
  std::string entry(8, '\0');
  PutU32(entry, 0, static_cast<std::uint32_t>(8 + payload.size()));
  entry[4] = 0x00, entry[5] = 0x02, entry[6] = 0x02, entry[7] = 0x00;
  entry += payload;
  entry.resize((entry.size() + 7) / 8 * 8, '\0');
  file += entry;
  PutU32(file, t.entry + 4, static_cast<std::uint32_t>(file.size() - t.offset));
  return file;
}

// The optional header's CheckSum set to `value`.
std::string Checksum(std::string file, std::uint32_t value) {
  PutU32(file, U32At(file, 0x3c) + 24 + 64, value);
  return file;
}

// The last padding byte after the signature made non-zero.
std::string DirtyPadding(std::string file) {
  file.back() = 'X';
  return file;
}

// The entry's dwLength set to `length` (the table stays as it is).
std::string EntryLength(std::string file, std::uint32_t length) {
  PutU32(file, TableOf(file).offset, length);
  return file;
}

// A whole program's worth of bytes that no digest covers.
const std::string kPayload = "MZ" + std::string(4096, 'P');

// What the updater takes in place of a client of version `running`.
bool Accepted(const std::filesystem::path& path, const std::optional<FileVersion>& running) {
  platform::HeldFile held;
  return held.Open(GbkPath(path)) && IsAcceptableUpdate(held, running);
}

// Every way a downloaded program can come, as one table that both builds
// judge alike: natively the OpenSSL check, under Wine WinVerifyTrust and
// our own checks. The signed copies come from osslsigncode (signed at build
// time with the test keys and its own time-stamp authority, which stamps
// 2017, 2019 or 2041, or stamped anew now by OpenSSL's; how each is made is
// in tools/codesign/sign-test-programs.sh); the crafted ones are made here
// from the vendor-signed copy. The running client has the version of the
// signed copy.
TEST(CodeSignature, OneTableOfSignedCraftedAndRefusedPrograms) {
  ASSERT_TRUE(std::filesystem::exists(kSigned / "sample-signed.exe"))
      << "the signed test programs were not made";
  const std::string good = ReadAll(kSigned / "sample-signed.exe");
  const std::string stamped = ReadAll(kSigned / "sample-expired-stamped.exe");
  ASSERT_EQ(good.size() % 8, 0u);
  const Table table = TableOf(good);
  ASSERT_EQ(table.offset + ((table.length + 7) / 8 * 8), good.size());
  const std::size_t padding = (table.length + 7) / 8 * 8 - table.length;
  const std::optional<FileVersion> running = ReadPeFileVersion(good);
  ASSERT_TRUE(running.has_value()) << "the signed test program has no version resource";
  const std::uint32_t checksum = U32At(good, U32At(good, 0x3c) + 24 + 64);
  ASSERT_NE(checksum, 0u) << "the signer wrote no checksum";
  static const struct {
    const char* file;
    bool accepted;
    const char* why;
  } kFiles[] = {
      {"sample-signed.exe", true, "the vendor's signer, pinned, under the test root"},
      {"sample-stamped.exe", true, "the same, with a valid time stamp"},
      {"sample-expired-stamped.exe", true, "expired in 2018, time-stamped in 2017 while valid"},
      {"sample-tampered.exe", false, "one byte of the signed image changed"},
      {"sample-unsigned.exe", false, "no signature at all"},
      {"sample-other.exe", false, "another signer under the same trusted root"},
      {"sample-untrusted.exe", false, "the vendor's key, certified by an untrusted root"},
      {"sample-md5.exe", false, "MD5 image digest"},
      {"sample-sha1.exe", false, "SHA-1 image digest"},
      {"sample-certsign.exe", false, "signer's keyUsage is keyCertSign only"},
      {"sample-mail.exe", false, "signer is for e-mail, not code signing"},
      {"sample-expired.exe", false, "signer expired, no time stamp"},
      {"sample-expired-late-stamped.exe", false, "signer expired, time-stamped after it expired"},
      {"sample-expired-stamped-tampered.exe", false, "time-stamped, one byte of the image changed"},
      {"sample-dll.exe", false, "a DLL (x64, GUI), signed by the vendor"},
      {"sample-console.exe", false, "an x64 console program, signed by the vendor"},
      {"sample-pe32.exe", false, "a 32-bit (i386) GUI program, signed by the vendor"},
      {"sample-older.exe", false, "signed by the vendor, its version resource one lower than the client's"},
      {"sample-ca.exe", false, "the vendor's key in a CA certificate (CA:TRUE, keyCertSign)"},
      {"sample-ca-flag.exe", false, "the vendor's key in a CA certificate (CA:TRUE only)"},
      {"sample-certsign-too.exe", false, "the vendor's key, end entity, but also keyCertSign"},
      {"sample-pathlen.exe", false, "the vendor's key below a CA under one with pathlen 0"},
      {"sample-name-constraint.exe", false, "the vendor's key outside its CA's permitted names"},
      {"sample-future-stamped.exe", false, "signer valid from 2040, time-stamped in 2041"},
      {"sample-now-stamped.exe", true, "time-stamped now by an authority signing with SHA-256"},
      {"sample-sha1-authority-stamped.exe", false, "time-stamped now by an authority signing with SHA-1"},
      {"sample-md5-authority-stamped.exe", false, "time-stamped now by an authority signing with MD5"},
      {"sample-sha1-stamped.exe", false, "signer expired, time-stamped in 2017 with SHA-1"},
      {"sample-md5-stamped.exe", false, "signer expired, time-stamped in 2017 with MD5"},
      {"sample-extra-cert.exe", false, "another signer's certificate added to the vendor's bag"},
      {"sample-nested.exe", false, "another signer's signature nested in the vendor's"},
      {"sample-blob.exe", false, "an unauthenticated blob in the vendor's signer info"},
      {"no-such-file.exe", false, "missing"},
  };
  const struct {
    const char* name;
    std::string bytes;
    bool accepted;
  } kCrafted[] = {
      {"copy", good, true},
      {"checksum-zero", Checksum(good, 0), true},
      {"checksum-changed", Checksum(good, checksum + 1), false},
      {"appended", good + kPayload, false},
      {"grown-entry", GrowEntry(good, std::string(padding, '\0') + kPayload), false},
      {"grown-entry-zeros", GrowEntry(good, std::string(8, '\0')), false},
      {"second-entry", SecondEntry(good, kPayload), false},
      {"second-entry-stamped", SecondEntry(stamped, kPayload), false},
      {"dirty-padding", padding > 0 ? DirtyPadding(good) : good + "X", false},
      {"length-past-table", EntryLength(good, table.length + 8), false},
      {"length-short", EntryLength(good, table.length - static_cast<std::uint32_t>(padding) - 8), false},
  };
  const std::filesystem::path dir = std::filesystem::temp_directory_path() / "vexo-signature-table";
  std::filesystem::remove_all(dir);
  std::filesystem::create_directories(dir);
  for (const auto& c : kCrafted) {
    std::ofstream(dir / (std::string(c.name) + ".exe"), std::ios::binary) << c.bytes;
    EXPECT_EQ(Accepted(dir / (std::string(c.name) + ".exe"), running), c.accepted) << "crafted " << c.name;
  }
  for (const auto& c : kFiles) {
    EXPECT_EQ(Accepted(kSigned / c.file, running), c.accepted) << c.file << ": " << c.why;
    // IsVendorSigned judges the file alone: the older release is signed.
    const bool older = std::string_view(c.file) == "sample-older.exe";
    EXPECT_EQ(IsVendorSigned(GbkPath(kSigned / c.file)), c.accepted || older) << c.file << ": " << c.why;
  }
  // With no version known for the running client, the older release is taken.
  EXPECT_TRUE(Accepted(kSigned / "sample-older.exe", std::nullopt));
  std::filesystem::remove_all(dir);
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
