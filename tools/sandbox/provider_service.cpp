/*
 * Imitates search providers by serving stored pages from disk. PageOfTarget undoes a provider's
 * address scheme to find the page asked for; the route handler then reads that page from the
 * provider's numbered subfolder, puts the provider's own host into it and sends it. Settings can
 * make it answer an error status or a page without results before any file is read. The folder in
 * use can be changed through Set and goes back on Reset; folderMutex_ guards it, since handlers
 * run on server threads.
 */
#include "sandbox/provider_service.h"

#include <httplib.h>

#include <fstream>
#include <sstream>

#include "sandbox/sandbox.h"
#include "sandbox/services.h"

namespace vexo::sandbox {
namespace {

// Each provider's addresses around the encoded keyword K and the page N.
struct AddressScheme {
  std::string_view firstBefore, firstAfter;        // first page: before K, after K
  std::string_view furtherBefore, furtherBetween;  // further page: before K, between K and N
  std::string_view route;                          // the path pattern the server routes here
};

// Indexed by provider number minus one. httplib matches the route against the path without the
// query, so the third entry routes "/" alone and its keyword is read from the full target.
constexpr AddressScheme kSchemes[] = {
    {"/search/", "/", "/search/", "/", R"(/search/[\s\S]*)"},
    {"/search/", "", "/search/", "/currentPage/", R"(/search/[\s\S]*)"},
    {"/?keyword=", "", "/?keyword=", "&page=", "/"},
    {"/s/?q=", "&f=_all&m=yes", "/s/index.php?q=", "&m=&f=_all&s=&p=", R"(/s/(index\.php)?)"},
    {"/search/", "", "/search/", "/", R"(/search/[\s\S]*)"},
};

// An encoded keyword holds no "/", "&" or "?".
size_t KeywordEnd(std::string_view rest) {
  const size_t end = rest.find_first_of("/&?");
  return end == std::string_view::npos ? rest.size() : end;
}

// Lets a minus sign through, so "-1" counts, but "-" and "" do not. Allowing nothing but digits
// after it also keeps the page name from naming another folder.
bool IsWholeNumber(std::string_view text) {
  if (!text.empty() && text[0] == '-') text.remove_prefix(1);
  if (text.empty()) return false;
  for (char c : text)
    if (c < '0' || c > '9') return false;
  return true;
}

// An empty optional means that the file could not be opened; an empty file gives an empty string,
// which is served as a page.
std::optional<std::string> ReadPage(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  if (!in) return std::nullopt;
  std::ostringstream bytes;
  bytes << in.rdbuf();
  return bytes.str();
}

// The fixture pages name each provider's host as the default profile has it
// ("127.0.0.1:18091" ...); a build on another port base gets its own host.
void NameOwnHost(std::string& page, int number, std::string_view ownHost) {
  // For provider 3 the port is 18090 + 3 = 18093. The search goes on behind each inserted host, so
  // inserted text is not searched again.
  const std::string fixtureHost = "127.0.0.1:" + std::to_string(18090 + number);
  if (ownHost.empty() || ownHost == fixtureHost) return;
  for (size_t at = page.find(fixtureHost); at != std::string::npos; at = page.find(fixtureHost, at + ownHost.size()))
    page.replace(at, fixtureHost.size(), ownHost);
}

}  // namespace

std::string PageOfTarget(int provider, std::string_view target) {
  if (provider < 1 || provider > static_cast<int>(std::size(kSchemes))) return {};
  const AddressScheme& s = kSchemes[provider - 1];
  // The further form is tried first. For provider 4, "/s/index.php?q=abc&m=&f=_all&s=&p=3" leaves
  // "&m=&f=_all&s=&p=3" behind the keyword and gives "3".
  if (target.starts_with(s.furtherBefore)) {
    std::string_view rest = target.substr(s.furtherBefore.size());
    rest.remove_prefix(KeywordEnd(rest));
    if (rest.starts_with(s.furtherBetween)) {
      const std::string_view page = rest.substr(s.furtherBetween.size());
      // For provider 1 "/search/abc/" is the first page yet fits the further form with no number,
      // so an empty page falls through to the test below.
      if (!page.empty()) return IsWholeNumber(page) ? std::string(page) : std::string();
    }
  }
  if (target.starts_with(s.firstBefore)) {
    std::string_view rest = target.substr(s.firstBefore.size());
    rest.remove_prefix(KeywordEnd(rest));
    if (rest == s.firstAfter) return "1";
  }
  return {};
}

std::filesystem::path DefaultProvidersFolder() {
  return VEXO_PROVIDER_PAGES;
}

// Members are initialised in the order of their declaration, so startFolder_ must be declared
// before folder_.
ProviderService::ProviderService(int number, std::string name, std::string hostConstant)
    : Service(std::move(name), std::move(hostConstant), false),
      number_(number),
      startFolder_(DefaultProvidersFolder()),
      folder_(startFolder_) {}

void ProviderService::AddRoutes(httplib::Server& server) {
  if (number_ < 1 || number_ > static_cast<int>(std::size(kSchemes))) return;
  server.Get(
      std::string(kSchemes[number_ - 1].route), [this](const httplib::Request& req, httplib::Response& res) {
        // A provider having a bad day, as the admin API sets it: an error
        // status, or a page on which no result is listed.
        if (const int status = SettingNumber("status"); status != 0 && status != 200) {
          res.status = status;
          res.set_content("<html><body>Service Unavailable</body></html>", "text/html");
          return;
        }
        if (Setting("no_rows") == "1") {
          res.set_content("<html><body><p>Nothing was found.</p></body></html>", "text/html; charset=utf-8");
          return;
        }
        const std::string page = PageOfTarget(number_, req.target);
        std::optional<std::string> bytes =
            page.empty() ? std::nullopt : ReadPage(Folder() / std::to_string(number_) / (page + ".html"));
        if (!bytes) {
          res.status = 404;
          return;
        }
        NameOwnHost(*bytes, number_, HostConstantValue(HostConstant()));
        res.set_content(*bytes, "text/html; charset=utf-8");
      });
}

void ProviderService::Reset() {
  Service::Reset();
  std::lock_guard lock(folderMutex_);
  folder_ = startFolder_;
}

// With the start folder at tests/fixtures/a, the value "b" means tests/fixtures/b and lasts until
// Reset or the next change.
void ProviderService::Set(std::string_view key, std::string_view value) {
  Service::Set(key, value);
  if (key != kFolderKey) return;
  std::filesystem::path folder{std::string(value)};
  std::lock_guard lock(folderMutex_);
  // A relative folder lies beside the start folder (tests/fixtures).
  folder_ = folder.is_relative() ? startFolder_.parent_path() / folder : folder;
}

// Changes what Reset goes back to, unlike Set, which moves the current folder alone.
void ProviderService::SetStartFolder(const std::filesystem::path& folder) {
  std::lock_guard lock(folderMutex_);
  startFolder_ = folder;
  folder_ = folder;
}

std::filesystem::path ProviderService::Folder() const {
  std::lock_guard lock(folderMutex_);
  return folder_;
}

void SetProvidersFolder(Sandbox& sandbox, const std::filesystem::path& folder) {
  for (int n = 1; n <= static_cast<int>(std::size(kSchemes)); ++n)
    if (auto* provider = dynamic_cast<ProviderService*>(sandbox.Find("provider" + std::to_string(n))))
      provider->SetStartFolder(folder);
}

}  // namespace vexo::sandbox
