// The sandbox's own certificate authority, made at test time: never a key
// that ships. The server certificate names localhost and 127.0.0.1.
#pragma once

#include <filesystem>
#include <optional>

namespace vexo::sandbox {

struct TestCa {
  std::filesystem::path caCert;      // ca.pem: what a client trusts
  std::filesystem::path serverCert;  // server.pem
  std::filesystem::path serverKey;   // server.key
};

// The authority in `dir`, made there first when missing; nullopt when it
// cannot be made (no openssl program, folder not writable).
std::optional<TestCa> EnsureTestCa(const std::filesystem::path& dir);

}  // namespace vexo::sandbox
