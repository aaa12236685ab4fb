// The pages that the client shows as they are: the announcement page
// ("/SOFT/Main.html") and the side advert ("/SOFT/pop.html") on the notice
// host, and the live-TV page ("/images/img/100/") on the TV host. GBK HTML.
//
// Settings: page.<path>  replaces the page at <path> with the given HTML
#pragma once

#include <string>
#include <string_view>

#include "sandbox/service.h"

namespace vexo::sandbox {

class NoticeService : public Service {
 public:
  NoticeService() : Service("notice", "NoticeHost", false) {}
  void AddRoutes(httplib::Server& server) override;
};

class TvService : public Service {
 public:
  TvService() : Service("tv", "TvHost", false) {}
  void AddRoutes(httplib::Server& server) override;
};

}  // namespace vexo::sandbox
