// The five torrent-search providers, played from files: a folder per
// provider with a page per file, DIR/<provider number>/<page number>.html,
// so that new page layouts can be dropped in without rebuilding anything.
// The keyword does not choose the file; a page without a file answers 404.
// Admin keys for a provider having a bad day: "status" (answers every page
// with that error status), "no_rows" = "1" (a page that lists nothing).
#pragma once

#include <filesystem>
#include <mutex>
#include <string>
#include <string_view>

#include "sandbox/service.h"

namespace vexo::sandbox {

class Sandbox;

class ProviderService : public Service {
 public:
  // The admin API's key that points the service at another DIR (a relative
  // one lies beside the start folder, in tests/fixtures).
  static constexpr std::string_view kFolderKey = "folder";

  ProviderService(int number, std::string name, std::string hostConstant);

  void AddRoutes(httplib::Server& server) override;
  // Back to the folder it started with.
  void Reset() override;
  void Set(std::string_view key, std::string_view value) override;

  // The folder of a fresh start (the --providers option); also the current one.
  void SetStartFolder(const std::filesystem::path& folder);
  std::filesystem::path Folder() const;
  int Number() const { return number_; }

 private:
  int number_;
  mutable std::mutex folderMutex_;
  std::filesystem::path startFolder_, folder_;
};

// The page a request target asks provider 1 to 5 for: "1" for a first-page
// address, N for a further page's; empty when the target is neither, or N is
// not a whole number.
std::string PageOfTarget(int provider, std::string_view target);

// The fixture pages of the source tree the sandbox was built from.
std::filesystem::path DefaultProvidersFolder();

// Points every provider service of the sandbox at DIR, as its start folder.
void SetProvidersFolder(Sandbox& sandbox, const std::filesystem::path& folder);

}  // namespace vexo::sandbox
