// The pages a play loads: the external cloud-play page on the play-api host
// ("/playapi.php?method=high&u=<link>") and the cloud's own player page on the
// cloud-api host (".../guanjia_play.html?path=<path>&md5=<md5>"). Both keep
// the link they were given, decoded, in order.
//
// Settings of play-api: popups  how many pop-up windows the play page opens
// by script (3); a query option "popups=N" overrides it for one page.
#pragma once

#include <mutex>
#include <string>
#include <vector>

#include "sandbox/service.h"

namespace vexo::sandbox {

class CloudService;

// The links given to the play pages, decoded (UTF-8), oldest first.
class PlayedLinks {
 public:
  void Add(std::string link);
  std::vector<std::string> All() const;
  void Clear();

 private:
  mutable std::mutex mutex_;
  std::vector<std::string> links_;
};

class PlayApiService : public Service {
 public:
  PlayApiService() : Service("play-api", "PlayApiHost", false) {}
  void AddRoutes(httplib::Server& server) override;
  void Reset() override;
  PlayedLinks played;
};

// The player page of the cloud's file service: answers for a file of the
// account whose path and md5 both match, with an error page otherwise.
void AddCloudPlayerRoute(httplib::Server& server, CloudService& cloud, PlayedLinks& played);

}  // namespace vexo::sandbox
