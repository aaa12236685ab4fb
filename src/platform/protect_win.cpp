// Data protection for the current user (DPAPI), without any user interface.
#include <windows.h>

// wincrypt.h needs the types of windows.h first.
#include <wincrypt.h>

#include <climits>

#include "platform/protect.h"

namespace vexo::platform {
namespace {

// Frees what DPAPI allocated for an output blob, on every path.
struct LocalBlob {
  DATA_BLOB blob{0, nullptr};
  LocalBlob() = default;
  LocalBlob(const LocalBlob&) = delete;
  LocalBlob& operator=(const LocalBlob&) = delete;
  ~LocalBlob() {
    if (blob.pbData) ::LocalFree(blob.pbData);
  }
  std::string Bytes() const { return std::string(reinterpret_cast<const char*>(blob.pbData), blob.cbData); }
};

DATA_BLOB InputBlob(std::string_view bytes) {
  DATA_BLOB in;
  in.cbData = static_cast<DWORD>(bytes.size());
  in.pbData = reinterpret_cast<BYTE*>(const_cast<char*>(bytes.data()));
  return in;
}

}  // namespace

std::optional<std::string> ProtectForUser(std::string_view plain) {
  if (plain.size() > UINT_MAX / 2) return std::nullopt;
  DATA_BLOB in = InputBlob(plain);
  LocalBlob out;
  if (!::CryptProtectData(&in, L"", nullptr, nullptr, nullptr, CRYPTPROTECT_UI_FORBIDDEN, &out.blob))
    return std::nullopt;
  return out.Bytes();
}

std::optional<std::string> UnprotectForUser(std::string_view sealed) {
  if (sealed.empty() || sealed.size() > UINT_MAX / 2) return std::nullopt;
  DATA_BLOB in = InputBlob(sealed);
  LocalBlob out;
  if (!::CryptUnprotectData(&in, nullptr, nullptr, nullptr, nullptr, CRYPTPROTECT_UI_FORBIDDEN, &out.blob))
    return std::nullopt;
  return out.Bytes();
}

}  // namespace vexo::platform
