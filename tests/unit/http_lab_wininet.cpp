// The wire cases through WinINet under Wine, against the sandbox that
// tools/wine/test.sh runs natively on the host profile's fixed ports; its
// authority is trusted inside the test prefix only.
#include <windows.h>
// after windows.h
#include <psapi.h>
#include <wininet.h>

#include <string>
#include <vector>

#include "app/hosts.h"
#include "http_lab.h"
#include "web/encoding.h"

namespace vexo::test {
namespace {

// Points the wire tests at a sandbox running outside this process, so ports come from the host
// constants and build macros, and request counts are fetched over HTTP from its admin port. Cache
// use, CPU time and peak memory are read from Windows calls about this machine and process.
// WinInetLab holds no state of its own. PortOf takes what follows the last colon.
std::string PortOf(std::string_view hostConstant) {
  return std::string(hostConstant.substr(hostConstant.rfind(':') + 1));
}

class WinInetLab final : public HttpLab {
 public:
  std::string HttpBase() const override { return "http://127.0.0.1:" + PortOf(hosts::CloudApiHost); }
  std::string HttpsBase() const override { return "https://localhost:" + PortOf(hosts::PassportHost); }
  std::string ProxyHostPort() const override { return "127.0.0.1:" + PortOf(hosts::PortalHost); }
  int HostilePort() const override { return VEXO_SANDBOX_HOSTILE_PORT; }
  NulInHeaders NulHandling() const override {
    // Only Wine's ntdll has this export.
    const bool wine = GetProcAddress(GetModuleHandleW(L"ntdll.dll"), "wine_get_version") != nullptr;
    // Tests use this to choose their expected result or to skip, since under Wine the cut text
    // looks like a whole header.
    return wine ? NulInHeaders::kCutUnseen : NulInHeaders::kKept;
  }
  int CountRequests(std::string_view needle) override {
    const Text count = HttpFetchText("http://127.0.0.1:" + std::to_string(VEXO_SANDBOX_ADMIN_PORT) +
                                     "/admin/count?needle=" + UrlEncode(needle));
    // No answer from the admin port becomes -1, which can't pass for a count of zero.
    return count.empty() ? -1 : std::stoi(count);
  }
  TransportFactory Transport(TransportOptions options) const override {
    return [options] { return MakePlatformTransport(options); };
  }
  TransportFactory UntrustingTransport() const override { return nullptr; }
  std::uint64_t CacheBytes(std::string_view needle) const override {
    std::uint64_t bytes = 0;
    // Each entry is a struct followed by the strings it points to, so the buffer is far larger
    // than the struct: 4096 * 8 = 32768 bytes.
    std::vector<std::uint64_t> room(4096);  // aligned room for an entry and its texts
    DWORD size = static_cast<DWORD>(room.size() * sizeof(std::uint64_t));
    auto* entry = reinterpret_cast<INTERNET_CACHE_ENTRY_INFOA*>(room.data());
    HANDLE find = FindFirstUrlCacheEntryA(nullptr, entry, &size);
    // An empty cache also gives no handle, and counts as 0 bytes.
    if (!find) return 0;
    do {
      // The URL pointer may be null, so it is tested before a string_view is built from it.
      if (entry->lpszSourceUrlName &&
          std::string_view(entry->lpszSourceUrlName).find(needle) != std::string_view::npos)
        bytes += (static_cast<std::uint64_t>(entry->dwSizeHigh) << 32) | entry->dwSizeLow;
      // The call before wrote the entry's own size here; without the reset the next call would be
      // told the buffer is only that big.
      size = static_cast<DWORD>(room.size() * sizeof(std::uint64_t));
    } while (FindNextUrlCacheEntryA(find, entry, &size));
    FindCloseUrlCache(find);
    return bytes;
  }
};

}  // namespace

std::chrono::milliseconds ProcessCpuTime() {
  FILETIME created, ended, kernel, user;
  if (!GetProcessTimes(GetCurrentProcess(), &created, &ended, &kernel, &user)) return {};
  const auto units = [](const FILETIME& t) {
    return (static_cast<std::uint64_t>(t.dwHighDateTime) << 32) | t.dwLowDateTime;
  };
  // FILETIME counts in 100 ns units, 10000 to the millisecond. Kernel and user time are added
  // before dividing, so only one remainder is lost.
  return std::chrono::milliseconds((units(kernel) + units(user)) / 10000);
}

std::uint64_t PeakMemoryBytes() {
  PROCESS_MEMORY_COUNTERS counters{};
  // The call reads cb to learn the struct's size, so it must be set first.
  counters.cb = sizeof(counters);
  return GetProcessMemoryInfo(GetCurrentProcess(), &counters, sizeof(counters)) ? counters.PeakWorkingSetSize
                                                                                : 0;
}

HttpLab& Lab() {
  static WinInetLab lab;
  return lab;
}

}  // namespace vexo::test
