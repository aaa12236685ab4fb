// The vendor's update bulletin ("/update/bulletin.html", UTF-8) and the
// downloads it points at, on the bulletin host.
//
// Settings:
//   name, version, status, address, notes   the bulletin's fields; an address
//       beginning with "/" is a path on this host (default
//       "/update/files/vexo-signed.exe"); version defaults to "Ver 1.3.5"
//       (the client's own: no question unless a test asks for one)
//   page      replaces the whole bulletin page (UTF-8)
//   folder    where "/update/files/NAME" is read from (default: the build's
//             signed test programs)
//   hold N    a download stops after N bytes until `hold` is set again:
//             to "cut" it breaks off there, to anything else it goes on
// "/update/bytes/N" serves N filler bytes (progress without a program file).
#pragma once

#include <condition_variable>
#include <mutex>
#include <string_view>

#include "sandbox/service.h"

namespace vexo::sandbox {

class BulletinService : public Service {
 public:
  BulletinService() : Service("bulletin", "BulletinUrl", false) {}
  void AddRoutes(httplib::Server& server) override;
  void Set(std::string_view key, std::string_view value) override;
  void Reset() override;

  // Blocks a held download until its hold is changed; false after `limitMs`.
  bool WaitWhileHeld(const std::string& hold, int limitMs);

 private:
  std::mutex holdMutex_;
  std::condition_variable holdChanged_;
};

}  // namespace vexo::sandbox
